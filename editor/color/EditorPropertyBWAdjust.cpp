/*
 * Runs a black-and-white page with six colour weights and an optional tint. Changes to the
 * controls meet in onSliderBoxValueChanged, which packs them into a property and starts a run; the
 * finished image is kept in m_result for Apply. Saved actions and presets go the other way through
 * loadValues, which fills the controls silently, so its callers start the run themselves. The tint
 * colour outlives the page: it is read from the configuration store on construction and written
 * back on deactivation.
 */
#include "editor/color/EditorPropertyBWAdjust.h"

#include "common/pickers/CoColorButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterBWAdjustWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// Index i means the same colour here, in kWeightLabels and in m_weights, so the order must stay in
// step: index 2 is "green", labelled "color/greens". These strings are also the keys of saved
// actions and presets.
const char* const kWeightKeys[] = {"red", "yellow", "green", "cyan", "blue", "magenta"};
const char* const kWeightLabels[] = {"color/reds", "color/yellows", "color/greens",
                                     "color/cyans", "color/blues", "color/magentas"};

QString tintColorKey()
{
    return QStringLiteral("Editor/FilterBWAdjust.Color");
}

QColor storedTintColor()
{
    const QColor fallback(72, 61, 46);
    const QColor stored = CoConfigStore::value(tintColorKey(), fallback).value<QColor>();
    // Going through rgb() drops any stored transparency, so the colour comes back opaque; a stored
    // value that is no valid colour gives the fallback.
    return stored.isValid() ? QColor(stored.rgb()) : fallback;
}

} // namespace

EditorPropertyBWAdjust::EditorPropertyBWAdjust(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterBWAdjustWorker)
{
    setActionName(QStringLiteral("BWAdjust"));
    QWidget* content = contentFrame();
    for (const char* label : kWeightLabels) {
        auto* box = new CoSliderBox(false, content);
        box->setSliderType(CoSlider::Bar);
        box->setTracking(false);
        box->setLabel(tr(label) + QStringLiteral(" (%)"));
        box->setRange(-200, 300);
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyBWAdjust::onSliderBoxValueChanged);
        // Appended in label order, which is what lets the other methods look up a box's key by its
        // index.
        m_weights.append(box);
    }
    CoSliderBox::alignSpinBoxWidths(m_weights);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    m_tint = new QCheckBox(tr("color/tint"), content);
    grid->addWidget(m_tint, 0, 0);
    connect(m_tint, &QCheckBox::clicked, this, &EditorPropertyBWAdjust::onTintClicked);
    m_color = new CoColorButton(content);
    m_color->setAlphaEnabled(false);
    m_color->setTracking(false);
    m_color->setColor(storedTintColor());
    m_color->setVisible(false);
    grid->addWidget(m_color, 0, 1);
    // Connected after the stored colour is set, so that filling the button does not start a run
    // while the page is being built.
    connect(m_color, &CoColorButton::colorChanged, this, &EditorPropertyBWAdjust::onSliderBoxValueChanged);
    contentLayout()->addLayout(grid);

    addCompareButton(1);
    addPresetsButton();
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    if (applyButton()) {
        connect(presetsButton(), &QAbstractButton::clicked, this, &EditorPropertyBWAdjust::onButtonClicked);
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyBWAdjust::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyBWAdjust::onButtonClicked);
    }

    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyBWAdjust::~EditorPropertyBWAdjust()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyBWAdjust::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyBWAdjust::deactivate()
{
    // Written whenever the page is deactivated, whether or not the result was applied, so the next
    // page opens with this colour.
    CoConfigStore::setValue(tintColorKey(), m_color->color());
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyBWAdjust::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("BWAdjust"), QVariantMap());
    property.setText(tr("filter/bw"));
    // Stored as an unsigned number with the alpha bits forced on: the fallback 72, 61, 46 becomes
    // 0xff483d2e. It is sent even while tint is off.
    property[QStringLiteral("color")] = uint(m_color->color().rgb() | 0xff000000u);
    for (int i = 0; i < m_weights.size(); ++i)
        property[QLatin1String(kWeightKeys[i])] = m_weights[i]->value();
    property[QStringLiteral("tint")] = m_tint->isChecked();
    return property;
}

// Fills the controls from an action or preset. A missing weight becomes 0, but a missing colour
// leaves the button as it is. Signals of the child widgets are blocked so that the setters do not
// each start a run on half-loaded values.
void EditorPropertyBWAdjust::loadValues(const ActionProperty& property)
{
    blockChildSignals(this, true);
    for (int i = 0; i < m_weights.size(); ++i)
        m_weights[i]->setValue(property.valueOr(QLatin1String(kWeightKeys[i]), 0).toInt());
    m_tint->setChecked(property.valueOr(QStringLiteral("tint"), false).toBool());
    if (property.contains(QStringLiteral("color")))
        m_color->setColor(QColor::fromRgb(QRgb(property.value(QStringLiteral("color")).toUInt() | 0xff000000u)));
    blockChildSignals(this, false);
    // setChecked does not send clicked, so onTintClicked will not run and the colour button's
    // visibility has to be brought in line here.
    m_color->setVisible(m_tint->isChecked());
}

void EditorPropertyBWAdjust::loadActionProperty()
{
    // Must come before presetProperty below, so that an action without parameters opens on the
    // worker's reset preset and not on one left from earlier use.
    m_worker->resetPreset();
    m_worker->setImageSize(sourceImageSize());
    ActionProperty property = actionProperty();
    if (property.parameters().isEmpty())
        property = m_worker->presetProperty();
    loadValues(property);
    onSliderBoxValueChanged();
}

void EditorPropertyBWAdjust::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyBWAdjust::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyBWAdjust::onSliderBoxValueChanged()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyBWAdjust::onTintClicked()
{
    m_color->setVisible(m_tint->isChecked());
    onSliderBoxValueChanged();
}

// Compares the six weights alone, cut to whole numbers. Tint and colour do not count, so a preset
// stays ticked after tint is switched on, while a single weight of 41 against 40 unticks it.
bool EditorPropertyBWAdjust::presetMatches(const ActionProperty& level) const
{
    for (int i = 0; i < m_weights.size(); ++i) {
        if (level.value(QLatin1String(kWeightKeys[i])).toInt() != int(m_weights[i]->value()))
            return false;
    }
    return true;
}

QList<QAction*> EditorPropertyBWAdjust::presetMenuActions(QObject* parent)
{
    const QList<QAction*> actions = presetActions(m_worker, parent, QString(), QString(), false);
    for (QAction* action : actions) {
        // Separators carry no preset and must not become checkable.
        if (action->isSeparator())
            continue;
        action->setCheckable(true);
        action->setChecked(presetMatches(actionPropertyFromAction(action)));
    }
    return actions;
}

void EditorPropertyBWAdjust::choosePreset(const QAction* action)
{
    if (!action)
        return;
    // The level carries no "tint", so choosing one switches tint off and keeps the colour.
    loadValues(actionPropertyFromAction(action));
    // Needed because loadValues changed the controls with their signals blocked, so nothing has
    // started a run yet.
    onSliderBoxValueChanged();
}

void EditorPropertyBWAdjust::onButtonClicked()
{
    // One slot serves the three bottom buttons, told apart by the sender; Apply hands over the
    // last result that was kept.
    if (sender() == presetsButton())
        execPresetsMenu([this](QObject* parent) { return presetMenuActions(parent); },
                        [this](const QAction* action) { choosePreset(action); });
    else if (sender() == cancelButton())
        closePage();
    else if (sender() == applyButton())
        apply(m_result);
}
