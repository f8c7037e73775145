/*
 * Lets the user darken or lighten a photo's edges with an amount, a size and one of four blend
 * types. Sliders, radio buttons, presets and loading meet in onParameterChanged(), which either
 * shows the untouched source for an amount of 0 or starts a run. The blend type lives in a member
 * that has to agree with the checked radio button, while amount and size are read from their
 * sliders. Closing and applying go through onButtonClicked().
 */
#include "editor/basic/EditorPropertyVignette.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterVignetteWorker.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

CoSliderBox* makeSlider(const QString& label, double minimum, double stop, double maximum, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    // The stop lies between the two ends: amount runs from 0 to 100 with 50 as its stop, size from
    // -100 to 100 with 0.
    box->setRange(minimum, stop, maximum);
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertyVignette::EditorPropertyVignette(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterVignetteWorker)
{
    setActionName(QStringLiteral("Vignette"));
    m_amount = makeSlider(tr("amount"), 0, 50, 100, contentFrame());
    m_size = makeSlider(tr("size"), -100, 0, 100, contentFrame());
    for (CoSliderBox* box : {m_amount, m_size}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyVignette::onParameterChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_amount, m_size});

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    m_blendGroup = new QButtonGroup(this);
    // QT_TR_NOOP marks the texts for the translation tools, and tr() looks them up when the
    // buttons are made. The position in this array becomes the button id and the stored
    // "blendType", so reordering it would change the meaning of saved actions.
    const char* const keys[4] = {QT_TR_NOOP("color/black"), QT_TR_NOOP("color/white"), QT_TR_NOOP("brush/dodge"),
                                 QT_TR_NOOP("brush/burn")};
    for (int id = 0; id < 4; ++id) {
        auto* button = new QRadioButton(tr(keys[id]), contentFrame());
        m_blendGroup->addButton(button, id);
        // Fills two rows of two: id 2 goes to row 1, column 0, and id 3 to row 1, column 1.
        grid->addWidget(button, id / 2, id % 2);
    }
    m_blendGroup->button(0)->setChecked(true);
    contentLayout()->addLayout(grid);
    // qOverload picks the variant of the signal that carries the button id. It reports clicks and
    // not setChecked(), so checking a button in code starts no run.
    connect(m_blendGroup, qOverload<int>(&QButtonGroup::buttonClicked), this,
            &EditorPropertyVignette::onBlendTypeButtonClicked);

    addCompareButton(1);
    addPresetsButton();
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {presetsButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyVignette::onButtonClicked);
    }
}

EditorPropertyVignette::~EditorPropertyVignette()
{
    // The worker is in use by a run until stopRuns() has ended it, so deleting comes second.
    stopRuns();
    delete m_worker;
}

void EditorPropertyVignette::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyVignette::deactivate()
{
    // Drops the page's hold on the result, so its pixels aren't kept while the page is inactive.
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyVignette::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Vignette"), QVariantMap());
    property.setText(tr("filter/vignette"));
    property[QStringLiteral("amount")] = m_amount->value();
    property[QStringLiteral("size")] = m_size->value();
    property[QStringLiteral("blendType")] = m_blendType;
    return property;
}

void EditorPropertyVignette::loadActionProperty()
{
    m_worker->resetPreset();
    m_worker->setImageSize(sourceImageSize());
    ActionProperty property = actionProperty();
    if (property.parameters().isEmpty())
        property = m_worker->presetProperty();
    // The id must be one of the four buttons, because button() returns null for an unknown id and
    // the next line uses it unchecked. A stored 7 becomes 3, -1 becomes 0, and a missing key gives
    // 0.
    m_blendType = std::clamp(property.value(QStringLiteral("blendType")).toInt(), 0, 3);
    m_blendGroup->button(m_blendType)->setChecked(true);
    // Blocking keeps the first setValue() from starting a run with the new amount and the old
    // size.
    for (CoSliderBox* box : {m_amount, m_size})
        box->blockSignals(true);
    m_amount->setValue(property.value(QStringLiteral("amount")).toInt());
    m_size->setValue(property.value(QStringLiteral("size")).toInt());
    for (CoSliderBox* box : {m_amount, m_size})
        box->blockSignals(false);
    onParameterChanged();
}

void EditorPropertyVignette::onParameterChanged()
{
    // Without an apply button the method does nothing at all, not even a preview.
    CoIconButton* apply = applyButton();
    if (!apply)
        return;
    // An amount of 0 leaves the photo unchanged, so no run is started and the source itself
    // becomes the result. Apply is switched off here unless the history flag is set.
    if (m_amount->value() <= 0) {
        if (!historyFlag())
            apply->setEnabled(false);
        m_resultImage = sourceImage();
        setPreviewImage(m_resultImage);
        return;
    }
    // Undoes the disabling above once the amount is over 0 again.
    apply->setEnabled(true);
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertyVignette::onBlendTypeButtonClicked(int id)
{
    // Clicking the button that is already checked still emits the signal; returning here saves a
    // run with the same settings.
    if (id == m_blendType || id < 0 || id > 3)
        return;
    m_blendType = id;
    onParameterChanged();
}

void EditorPropertyVignette::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyVignette::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

QList<QAction*> EditorPropertyVignette::presetMenuActions(QObject* parent)
{
    const QList<QAction*> actions = presetActions(m_worker, parent, QString(), QString(), false);
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const ActionProperty level = actionPropertyFromAction(action);
        action->setCheckable(true);
        // The blend type is left out of the comparison, so an entry stays ticked whichever blend
        // is chosen. Slider fractions are dropped: 50.8 matches a level of 50.
        action->setChecked(level.value(QStringLiteral("amount")).toInt() == int(m_amount->value()) &&
                           level.value(QStringLiteral("size")).toInt() == int(m_size->value()));
    }
    return actions;
}

void EditorPropertyVignette::choosePreset(const QAction* action)
{
    if (!action)
        return;
    const ActionProperty level = actionPropertyFromAction(action);
    for (CoSliderBox* box : {m_amount, m_size})
        box->blockSignals(true);
    // Amount and size come from the preset, while the current blend type stays as the user set it.
    m_amount->setValue(level.value(QStringLiteral("amount")).toInt());
    m_size->setValue(level.value(QStringLiteral("size")).toInt());
    for (CoSliderBox* box : {m_amount, m_size})
        box->blockSignals(false);
    onParameterChanged();
}

void EditorPropertyVignette::onButtonClicked()
{
    // The cast gives null when the slot is called directly or by another kind of sender, and
    // nothing happens then.
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button)
        return;
    // The menu code gets two callbacks, one that builds the actions for a given parent and one
    // that takes the chosen action.
    if (button == presetsButton())
        execPresetsMenu([this](QObject* parent) { return presetMenuActions(parent); },
                        [this](const QAction* action) { choosePreset(action); });
    else if (button == cancelButton())
        closePage();
    else if (button == applyButton())
        apply(historyFlag() ? QImage() : m_resultImage.copy());
}
