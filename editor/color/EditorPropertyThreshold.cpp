/*
 * Runs a threshold page with two modes: a fixed level, or an adaptive one governed by radius and
 * tolerance. For a photo with no chosen level yet, the page can ask the worker to find one:
 * buildActionProperty() sends -1 and the address of a slot in m_foundSlots, and processFinished()
 * reads the slot and moves the slider. Every change goes through onValueChanged(), which decides
 * on that request, builds the property and starts the run. The state is carried by
 * m_autoThreshold, where -1 means not known yet, and by m_autoRequest, which is raised for a
 * single build.
 */
#include "editor/color/EditorPropertyThreshold.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterThresholdWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label, bool decimal)
{
    auto* box = new CoSliderBox(decimal, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

} // namespace

EditorPropertyThreshold::EditorPropertyThreshold(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterThresholdWorker)
{
    setActionName(QStringLiteral("Threshold"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    m_adaptive = new QCheckBox(text("filteroption/adaptive"), content);
    layout->addWidget(m_adaptive);
    m_amount = addBox(layout, content, text("amount"), false);
    m_amount->setRange(1, {20, 100}, 200);
    m_threshold = addBox(layout, content, text("threshold"), false);
    m_threshold->setRange(1, 100, 254);
    m_tolerance = addBox(layout, content, text("tolerance"), false);
    m_tolerance->setRange(1, 20);

    // Denoise and blur sit in their own container under the "more" button, and moreButtonToggled()
    // shows or hides the two together.
    auto* extra = new QWidget(content);
    auto* extraLayout = new QVBoxLayout(extra);
    extraLayout->setContentsMargins(0, 0, 0, 0);
    extraLayout->setSpacing(layout->spacing());
    addMoreButton(extraLayout);
    m_denoise = new QCheckBox(text("filter/denoise"), extra);
    extraLayout->addWidget(m_denoise);
    m_blur = addBox(extraLayout, extra, text("filter/blur"), true);
    m_blur->setRange(0, 10, 100);
    layout->addWidget(extra);

    // The check boxes report clicked, which setChecked() does not emit, so setting them from code
    // starts no run.
    connect(m_adaptive, &QCheckBox::clicked, this, &EditorPropertyThreshold::onValueChanged);
    connect(m_denoise, &QCheckBox::clicked, this, &EditorPropertyThreshold::onValueChanged);
    for (CoSliderBox* box : {m_amount, m_threshold, m_tolerance, m_blur})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyThreshold::onValueChanged);
    CoSliderBox::alignSpinBoxWidths({m_amount, m_threshold, m_tolerance, m_blur});

    addCompareButton(1);
    addPresetsButton();
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        for (CoIconButton* button : {presetsButton(), cancelButton(), applyButton()})
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyThreshold::onButtonClicked);
    }
    setToggleButtonsChecked(false);
    setMaskEnabled(true);
}

EditorPropertyThreshold::~EditorPropertyThreshold()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyThreshold::activate()
{
    EditorPropertyWidget::activate();
    // Full size: the automatic threshold is found on the photo's own histogram.
    preparePreviewSource(false);
}

void EditorPropertyThreshold::deactivate()
{
    m_result = QImage();
    // The worker lives as long as the page, so what it cached for this photo is dropped on
    // leaving, and again when a property is loaded.
    m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyThreshold::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Threshold"), QVariantMap());
    property.setText(text("threshold"));
    property.insert({{QStringLiteral("adaptive"), m_adaptive->isChecked()},
                     {QStringLiteral("threshold"), m_threshold->value()},
                     {QStringLiteral("radius"), m_amount->value()},
                     {QStringLiteral("delta"), m_tolerance->value()},
                     {QStringLiteral("median"), m_denoise->isChecked()},
                     {QStringLiteral("blur"), m_blur->value()}});
    // Both conditions are needed: no level is known yet, and onValueChanged() is asking for one
    // right now. Any other build sends the slider's own number.
    if (m_autoThreshold == -1 && m_autoRequest) {
        property[QStringLiteral("threshold")] = -1;
        // The slot starts at -1 so that processFinished() can tell whether a level was written.
        m_foundSlots.push_back(-1);
        // The worker gets the raw address of the new element, so the container must never move its
        // elements when others are added or erased while a run is under way.
        property[QStringLiteral("threshold_buf")] = QVariant::fromValue(static_cast<void*>(&m_foundSlots.back()));
    } else {
        // Recording the slider's number ends the automatic search: m_autoThreshold is no longer
        // -1, so later builds come here too.
        m_autoThreshold = int(m_threshold->value());
    }
    return property;
}

void EditorPropertyThreshold::loadActionProperty()
{
    m_worker->resetCache(QVariant());
    // Puts the page back to having no known level, which lets onValueChanged() at the end ask for
    // an automatic one.
    m_autoThreshold = -1;
    m_worker->resetPreset();
    m_worker->setImageSize(sourceImage().size());
    ActionProperty property = m_worker->presetProperty();
    // Denoise and blur of the preset are noted before a saved property can replace it; they are
    // compared with the loaded controls further down.
    const bool median = property.value(QStringLiteral("median")).toBool();
    const double blur = property.value(QStringLiteral("blur")).toDouble();
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty())
        property = saved;

    blockChildSignals(this, true);
    m_adaptive->setChecked(property.value(QStringLiteral("adaptive")).toBool());
    // Stored maps are outside input: a number that is not finite keeps the slider where it is.
    const auto setBox = [&](CoSliderBox* box, const char* key, bool whole) {
        // Whole boxes drop the fraction, so a stored 137.8 loads as 137. The clamp before the cast
        // keeps the number within int.
        const double v = property.value(QLatin1String(key)).toDouble();
        if (std::isfinite(v))
            box->setValue(whole ? double(int(std::clamp(v, -1e6, 1e6))) : v);
    };
    setBox(m_threshold, "threshold", true);
    setBox(m_amount, "radius", true);
    setBox(m_tolerance, "delta", true);
    m_denoise->setChecked(property.value(QStringLiteral("median")).toBool());
    setBox(m_blur, "blur", false);
    blockChildSignals(this, false);

    // The extra controls are switched on when denoise or blur differs from the preset, so a
    // setting that affects the picture is not left out of sight.
    setToggleButtonsChecked(!(m_denoise->isChecked() == median && m_blur->value() == blur));
    // Needed here because onValueChanged() refreshes the visibility only when a check box or the
    // blur sent the signal, which is not so in a direct call.
    updateVisibility();
    onValueChanged();
}

void EditorPropertyThreshold::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyThreshold::processFinished(const QImage& image, const ActionProperty& property, int filterResult)
{
    // The run is over: its slot is written no more.
    const void* slot = property.value(QStringLiteral("threshold_buf")).value<void*>();
    // A run with a fixed level has no "threshold_buf", so the pointer is null and the loop does
    // not start. Otherwise the address finds the slot belonging to this very run, even if several
    // are waiting.
    for (auto it = m_foundSlots.begin(); slot && it != m_foundSlots.end(); ++it) {
        if (&*it == slot) {
            // A level is taken over only from a successful run that wrote one; a slot still at -1
            // leaves m_autoThreshold as it was.
            if (*it != -1 && filterResult == 0)
                m_autoThreshold = *it;
            // The slot goes whatever the outcome, so failed runs leave none behind. The loop must
            // stop here, as the iterator is no longer valid.
            m_foundSlots.erase(it);
            break;
        }
    }
    if (filterResult == 0) {
        m_result = image;
        setPreviewImage(image);
        // An adaptive run leaves the holder at -1: the slider keeps its value then.
        if (m_autoThreshold != -1 && int(m_threshold->value()) != m_autoThreshold) {
            // The picture already uses this level. If the search found 137, the slider moves to
            // 137 silently; its signal would start the same run again.
            m_threshold->blockSignals(true);
            m_threshold->setValue(m_autoThreshold);
            m_threshold->blockSignals(false);
        }
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyThreshold::moreButtonToggled(int, bool on)
{
    m_denoise->setVisible(on);
    m_blur->setVisible(on);
}

void EditorPropertyThreshold::updateVisibility()
{
    // Everything is shown first and the unused part hidden after, so the outcome does not depend
    // on the mode before. Adaptive keeps amount and tolerance, fixed keeps the threshold.
    m_amount->show();
    m_tolerance->show();
    m_threshold->show();
    if (presetsButton())
        presetsButton()->setEnabled(true);
    if (m_adaptive->isChecked()) {
        m_threshold->hide();
    } else {
        m_amount->hide();
        m_tolerance->hide();
        if (presetsButton())
            presetsButton()->setEnabled(false);
    }
    // Blur cannot be edited while denoise is on, though its value still goes into the property.
    m_blur->setEnabled(!m_denoise->isChecked());
}

void EditorPropertyThreshold::onValueChanged()
{
    QObject* from = sender();
    if (from == m_adaptive || from == m_denoise || from == m_blur)
        updateVisibility();
    // An automatic level is asked for only on a page that is not standalone and has no history
    // flag set.
    if (!isStandalone() && !historyFlag())
        m_autoRequest = true;
    const ActionProperty property = buildActionProperty(false);
    // Lowered straight after the build, so a property built from elsewhere holds the slider's
    // number and not -1 with a pointer into this page.
    m_autoRequest = false;
    processImage(sourceImage(), property);
}

QList<QAction*> EditorPropertyThreshold::presetMenuActions(QObject* parent)
{
    const QList<QAction*> actions = presetActions(m_worker, parent, QString(), QString(), false);
    for (QAction* action : actions) {
        // Separators carry no preset, so they get no check mark.
        if (action->isSeparator())
            continue;
        const ActionProperty level = actionPropertyFromAction(action);
        action->setCheckable(true);
        // A preset is ticked when both its numbers match the boxes as whole numbers, so a radius
        // of 20.6 counts as 20.
        action->setChecked(int(level.value(QStringLiteral("radius")).toDouble()) == int(m_amount->value()) &&
                           int(level.value(QStringLiteral("delta")).toDouble()) == int(m_tolerance->value()));
    }
    return actions;
}

void EditorPropertyThreshold::choosePreset(const QAction* action)
{
    if (!action)
        return;
    const ActionProperty level = actionPropertyFromAction(action);
    // Two boxes change but one run is wanted, so both stay silent and onValueChanged() is called
    // once at the end.
    m_amount->blockSignals(true);
    m_amount->setValue(level.value(QStringLiteral("radius")).toDouble());
    m_amount->blockSignals(false);
    m_tolerance->blockSignals(true);
    m_tolerance->setValue(level.value(QStringLiteral("delta")).toDouble());
    m_tolerance->blockSignals(false);
    onValueChanged();
}

void EditorPropertyThreshold::onButtonClicked()
{
    QObject* from = sender();
    // The menu gets two callbacks: one makes the actions under the parent it is given, ticked
    // according to the current boxes, and the other loads the chosen one.
    if (from == presetsButton())
        execPresetsMenu([this](QObject* parent) { return presetMenuActions(parent); },
                        [this](const QAction* action) { choosePreset(action); });
    else if (from == cancelButton())
        closePage();
    else if (from == applyButton())
        apply(m_result);
}
