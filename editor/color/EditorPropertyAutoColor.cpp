/*
 * Runs a page that sends the photo through the auto-colour worker, with one threshold slider as
 * its main control. Slider, mode, check box and preset changes lead to processNow, which packs the
 * controls into a property and starts a run on a copy of the source. A successful run replaces
 * m_result, the image Apply hands on. The mode buttons and the two check boxes are made only in
 * testing mode, so their pointers are otherwise null and must be tested before use.
 */
#include "editor/color/EditorPropertyAutoColor.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterAutocolorWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Serves as the slider's default and as the value shown when the page opens on an action without
// parameters.
constexpr int kOpeningThreshold = 50;

// Ties a radio button to the worker: id is its number in the button group, label is marked for
// translation here and translated when the button is made, and mode is the text sent in the
// property.
struct ModeRow {
    int id;
    const char* label;
    const char* mode;
};

// The worker's white-balance methods offered in testing mode; "retinex" has no row.
const ModeRow kModes[] = {
    {0, QT_TRANSLATE_NOOP("EditorPropertyAutoColor", "Auto White-Banance"), "awb"},
    {1, QT_TRANSLATE_NOOP("EditorPropertyAutoColor", "AWB Gray"), "gray"},
    {2, QT_TRANSLATE_NOOP("EditorPropertyAutoColor", "AWB YUV"), "yuv"},
    {3, QT_TRANSLATE_NOOP("EditorPropertyAutoColor", "AWB QM"), "qm"},
    {4, QT_TRANSLATE_NOOP("EditorPropertyAutoColor", "AWB XYZ"), "awbxyz"},
    {5, QT_TRANSLATE_NOOP("EditorPropertyAutoColor", "Auto Color (PhotoShop)"), "awbps"},
};

// A stored threshold: actions come from outside, so NaN reads as 0 and the rest is held to the
// slider's range before it becomes an int.
int storedThreshold(const QVariant& value)
{
    const double v = value.toDouble();
    // Infinity is caught here too and gives 0, not 100. Of the finite values, 130 is held to 100
    // and 49.5 rounds to 50.
    if (!std::isfinite(v))
        return 0;
    return int(std::lround(std::clamp(v, 0.0, 100.0)));
}

} // namespace

EditorPropertyAutoColor::EditorPropertyAutoColor(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    setActionName(QStringLiteral("AutoColor"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    if (isTestingMode()) {
        layout->addWidget(new QLabel(tr("type"), content));
        auto* modes = new QVBoxLayout;
        modes->setSpacing(0);
        modes->setContentsMargins(11, 0, 0, 0);
        layout->addLayout(modes);
        m_modeGroup = new QButtonGroup(this);
        for (const ModeRow& row : kModes) {
            auto* radio = new QRadioButton(tr(row.label), content);
            radio->setCheckable(true);
            modes->addWidget(radio);
            m_modeGroup->addButton(radio, row.id);
            // m_modeIndex starts at 0, so the first row opens checked, matching the "awb" that
            // buildActionProperty falls back to.
            radio->setChecked(row.id == m_modeIndex);
        }
        connect(m_modeGroup, &QButtonGroup::idClicked, this, &EditorPropertyAutoColor::onModeButtonClicked);
        m_levelBox = new QCheckBox(tr("filter/autolevel"), content);
        m_contrastBox = new QCheckBox(tr("filter/autocontrast"), content);
        for (QCheckBox* box : {m_levelBox, m_contrastBox}) {
            box->setChecked(false);
            layout->addWidget(box);
            connect(box, &QCheckBox::stateChanged, this, &EditorPropertyAutoColor::onSliderBoxValueChanged);
        }
    }

    m_threshold = new CoSliderBox(false, content);
    m_threshold->setSliderType(CoSlider::Bar);
    m_threshold->setLabel(tr("threshold"));
    m_threshold->setRange(0, 50, 100);
    m_threshold->setTracking(false);
    m_threshold->setDefaultValue(kOpeningThreshold);
    m_threshold->setValue(kOpeningThreshold);
    layout->addWidget(m_threshold);
    // Connected after the opening value is set, so that setting it starts no run; the worker is
    // not made until further down.
    connect(m_threshold, &CoSliderBox::valueChanged, this, &EditorPropertyAutoColor::onSliderBoxValueChanged);

    addCompareButton(1);
    addPresetsButton();
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {presetsButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyAutoColor::onButtonClicked);
    }
    m_worker = new FilterAutocolorWorker;
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyAutoColor::~EditorPropertyAutoColor()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyAutoColor::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyAutoColor::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// Outside testing mode the mode is "awb" and the keys "autolevel" and "autocontrast" are left out
// altogether, not sent as false. In testing mode the checked id picks the row, so id 3 sends "qm";
// with nothing checked the id is -1, no row matches and "awb" stays.
ActionProperty EditorPropertyAutoColor::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("AutoColor"), QVariantMap());
    property.setText(tr("filter/autocolor"));
    QString mode = QStringLiteral("awb");
    if (m_modeGroup) {
        const int checked = m_modeGroup->checkedId();
        for (const ModeRow& row : kModes)
            if (row.id == checked)
                mode = QString::fromLatin1(row.mode);
    }
    property[QStringLiteral("mode")] = mode;
    property[QStringLiteral("threshold")] = m_threshold->value();
    if (m_levelBox && m_contrastBox) {
        property[QStringLiteral("autolevel")] = m_levelBox->isChecked();
        property[QStringLiteral("autocontrast")] = m_contrastBox->isChecked();
    }
    return property;
}

// Opens at the default threshold and replaces it when the action carries parameters. The slider's
// signals are blocked meanwhile, so the two setValue calls start no runs and processNow starts the
// only one.
void EditorPropertyAutoColor::loadActionProperty()
{
    m_threshold->blockSignals(true);
    m_threshold->setValue(kOpeningThreshold);
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty())
        m_threshold->setValue(storedThreshold(saved.value(QStringLiteral("threshold"))));
    m_threshold->blockSignals(false);
    processNow();
}

void EditorPropertyAutoColor::processNow()
{
    const QImage source = sourceImage();
    // Without a source there is nothing to run on. The deep copy gives the run pixels of its own,
    // not shared with the page's image.
    if (!source.isNull())
        processImage(source.copy(), buildActionProperty(false));
}

void EditorPropertyAutoColor::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyAutoColor::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // A failed or empty run leaves the earlier result and preview in place.
    if (filterResult == 0 && !result.isNull()) {
        m_result = result;
        setPreviewImage(result);
    }
    // Reached after a failed run as well, so that the task is ended whatever the outcome.
    if (isProcessing())
        finishTask();
}

QList<QAction*> EditorPropertyAutoColor::presetMenuActions(QObject* parent)
{
    const QList<QAction*> actions =
        presetActions(m_worker, parent, QStringLiteral("AutoColor"), tr("filter/autocolor"), false);
    // The slider value is cut to a whole number before it is compared, and an entry is ticked only
    // on an exact match. With the slider between two presets no entry is ticked.
    const int shown = int(m_threshold->value());
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        action->setCheckable(true);
        action->setChecked(actionPropertyFromAction(action).value(QStringLiteral("threshold")).toInt() == shown);
    }
    return actions;
}

void EditorPropertyAutoColor::choosePreset(const QAction* action)
{
    if (!action)
        return;
    const ActionProperty level = actionPropertyFromAction(action);
    // Without the block, setValue could start a run through valueChanged, and processNow below
    // would start a second one for the same value.
    m_threshold->blockSignals(true);
    m_threshold->setValue(storedThreshold(level.value(QStringLiteral("threshold"))));
    m_threshold->blockSignals(false);
    processNow();
}

void EditorPropertyAutoColor::onSliderBoxValueChanged()
{
    processNow();
}

void EditorPropertyAutoColor::onModeButtonClicked(int id)
{
    // A click on the method already chosen changes nothing.
    if (id == m_modeIndex)
        return;
    // Kept only to notice a repeated click; the mode that is sent comes from the group, whose
    // checked button has already changed when this slot runs.
    m_modeIndex = id;
    processNow();
}

void EditorPropertyAutoColor::onButtonClicked()
{
    // The menu's entries are built by the callback, so their ticks follow the slider's value at
    // that moment.
    if (sender() == presetsButton())
        execPresetsMenu([this](QObject* parent) { return presetMenuActions(parent); },
                        [this](const QAction* action) { choosePreset(action); });
    else if (sender() == cancelButton())
        closePage();
    else if (sender() == applyButton())
        apply(m_result);
}
