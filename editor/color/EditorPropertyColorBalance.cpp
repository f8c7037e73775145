/*
 * Edits nine colour shifts, three channels in each of three tone ranges, through just three
 * sliders. m_values holds all nine; the sliders show the row of the current tab, so syncSliders()
 * copies a row out and onSliderBoxValueChanged() copies it back. Changes that leave a non-zero
 * value request a preview, which the worker computes and processFinished() keeps in m_result. When
 * every value is zero no worker result is used: the source image itself becomes the result. The
 * page owns the worker and stops its runs before deleting it.
 */
#include "editor/color/EditorPropertyColorBalance.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/color/FilterColorBalanceWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Indexed by channel, in the same order as m_boxes and the second index of m_values. These words
// are part of the saved keys, so changing one makes earlier settings unreadable.
const char* const ValueKeys[3] = {"red", "green", "blue"};

// Builds the saved key from channel name and range number: channel 1 in range 2 gives "green2".
// Saving and loading both use it, which keeps the two in step. The channel must be 0 to 2.
QString keyOf(int channel, int range)
{
    return QString::fromLatin1(ValueKeys[channel]) + QString::number(range);
}

} // namespace

EditorPropertyColorBalance::EditorPropertyColorBalance(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterColorBalanceWorker)
{
    setActionName(QStringLiteral("ColorBalance"));
    QVBoxLayout* layout = contentLayout();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);

    m_tabs = new CoTabWidget(0, contentFrame());
    m_tabs->addTab(0, tr("highlights/shadows"));
    m_tabs->addTab(1, tr("highlights/midtones"));
    m_tabs->addTab(2, tr("highlights/highlights"));
    // Starts on the midtones, the same tab loadActionProperty() falls back to when no value is
    // set.
    m_tabs->setCurrentId(1, true);
    layout->addWidget(m_tabs);
    connect(m_tabs, &CoTabWidget::valueChanged, this, &EditorPropertyColorBalance::onTabSelected);

    // Row order is channel order, because row i becomes m_boxes[i]: a positive first slider means
    // more red, a negative one more cyan.
    const struct {
        const char* label;
        const char* suffix;
        const char* style;
    } setups[3] = {{"color/cyan", "color/red", "cyan-red"},
                   {"color/magenta", "color/green", "magenta-green"},
                   {"color/yellow", "color/blue", "yellow-blue"}};
    for (int i = 0; i < 3; ++i) {
        auto* box = new CoSliderBox(false, contentFrame());
        box->setSliderType(CoSlider::Bar);
        box->setRange(-100, 0, 100);
        box->setLabel(tr(setups[i].label));
        box->setSuffix(tr(setups[i].suffix));
        box->slider()->setProperty("_style", QString::fromLatin1(setups[i].style));
        layout->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyColorBalance::onSliderBoxValueChanged);
        m_boxes[i] = box;
    }
    m_preserve = new QCheckBox(tr("filteroption/preserveluminosity"), contentFrame());
    layout->addWidget(m_preserve);
    // The check box shares the sliders' slot, so toggling it also copies the three sliders into
    // the current range, which leaves those values as they were.
    connect(m_preserve, &QCheckBox::stateChanged, this, &EditorPropertyColorBalance::onSliderBoxValueChanged);

    addCompareButton(1);
    addResetButton();
    addCancelButton();
    addApplyButton();
    // Apply stands for the whole button row here: without it none of the three is connected.
    if (applyButton()) {
        for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()})
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyColorBalance::onButtonClicked);
    }
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyColorBalance::~EditorPropertyColorBalance()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyColorBalance::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyColorBalance::deactivate()
{
    m_result = QImage();
    // Clears the stored values but not the sliders; loadActionProperty() brings the two together
    // again when settings are loaded.
    resetValues();
    EditorPropertyWidget::deactivate();
}

// Looks at the nine shifts alone. The preserve-luminosity box does not count as a change, so
// ticking it with all shifts at zero starts no preview.
bool EditorPropertyColorBalance::hasChanges() const
{
    for (const auto& range : m_values)
        for (int value : range)
            if (value != 0)
                return true;
    return false;
}

// Returns whether any shift is set, which callers use to decide on a preview. It also has a side
// effect: at neutral values it puts the source image back as result and preview, so no run is
// needed for that case.
bool EditorPropertyColorBalance::updateButtons()
{
    const bool changed = hasChanges();
    // Without an Apply button the caller still gets the answer, but neither the preview nor a
    // button is touched.
    if (!applyButton())
        return changed;
    if (!changed) {
        m_result = sourceImage();
        setPreviewImage(m_result);
    }
    if (compareButton())
        compareButton()->setEnabled(changed);
    if (resetButton())
        resetButton()->setEnabled(changed);
    // The history flag keeps Apply enabled at neutral values too, so a recorded step can be set
    // back to zero.
    applyButton()->setEnabled(changed || historyFlag());
    return changed;
}

void EditorPropertyColorBalance::syncSliders(int range)
{
    // Ids outside the three ranges would index past m_values, so they are ignored.
    if (range < 0 || range > 2)
        return;
    for (int channel = 0; channel < 3; ++channel) {
        // Signals stay blocked while a box is set, because the slot reads all three boxes at once.
        // Switching to a range holding 10, 20, 30 with the boxes at 0, a signal from the first box
        // would store 10, 0, 0 and lose the other two.
        m_boxes[channel]->blockSignals(true);
        m_boxes[channel]->setValue(m_values[range][channel]);
        m_boxes[channel]->blockSignals(false);
    }
}

void EditorPropertyColorBalance::resetValues()
{
    for (auto& range : m_values)
        for (int& value : range)
            value = 0;
    if (editorArea())
        showSourceHistogram();
}

// Writes all nine values, zeros included, plus the check box, whichever tab is showing.
ActionProperty EditorPropertyColorBalance::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("ColorBalance"), QVariantMap());
    property.setText(tr("filter/colorbalance"));
    for (int range = 0; range < 3; ++range)
        for (int channel = 0; channel < 3; ++channel)
            property[keyOf(channel, range)] = m_values[range][channel];
    property[QStringLiteral("preserve_luminosity")] = m_preserve->isChecked();
    return property;
}

void EditorPropertyColorBalance::refreshPreview()
{
    processCurrentSettings();
}

void EditorPropertyColorBalance::loadActionProperty()
{
    // Starts from zeros, so an action without saved parameters gives a neutral page.
    resetValues();
    // Keeps the check box from running the slot while loading; the sliders still show old numbers
    // at this point, and the slot would write them into m_values.
    blockChildSignals(this, true);
    const QVariantMap saved = actionProperty().parameters();
    int shown = -1;
    if (!saved.isEmpty()) {
        for (int range = 0; range < 3; ++range) {
            for (int channel = 0; channel < 3; ++channel) {
                // A missing key reads as 0, the neutral value.
                m_values[range][channel] = saved.value(keyOf(channel, range)).toInt();
                // Remembers the first range that holds a shift, so the page opens where there is
                // something to see. If "blue2" is the one non-zero value, shown becomes 2 and the
                // highlights tab opens.
                if (m_values[range][channel] != 0 && shown < 0)
                    shown = range;
            }
        }
        m_preserve->setChecked(saved.value(QStringLiteral("preserve_luminosity")).toBool());
    } else {
        m_preserve->setChecked(false);
    }
    blockChildSignals(this, false);
    const int tab = shown >= 0 ? shown : 1;
    m_tabs->setCurrentId(tab, true);
    // Called directly, so the sliders are right even if the tab was already current.
    syncSliders(tab);
    updateButtons();
    requestPreview();
}

void EditorPropertyColorBalance::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyColorBalance::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // A preview that was still running when the values went back to neutral must not replace
    // the source shown since.
    if (filterResult == 0 && !result.isNull() && hasChanges()) {
        m_result = result;
        setPreviewImage(result);
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyColorBalance::onTabSelected(int id)
{
    syncSliders(id);
    updateButtons();
}

void EditorPropertyColorBalance::onSliderBoxValueChanged()
{
    // The sliders belong to the current tab, so one row of m_values is rewritten and the other two
    // keep their shifts.
    const int range = m_tabs->currentId();
    if (range >= 0 && range <= 2) {
        for (int channel = 0; channel < 3; ++channel)
            m_values[range][channel] = int(m_boxes[channel]->value());
    }
    // updateButtons() has already put the source back when all shifts are zero, so a run is
    // requested for real changes only.
    if (updateButtons())
        requestPreview();
}

void EditorPropertyColorBalance::onButtonClicked()
{
    if (isProcessing())
        return;
    if (sender() == resetButton()) {
        // The values are cleared before syncSliders() because the sliders are filled from them.
        // All three ranges go to zero, not just the visible one, while the check box keeps its
        // state.
        resetValues();
        updateButtons();
        syncSliders(m_tabs->currentId());
        updateButtons();
        requestPreview();
    } else if (sender() == cancelButton()) {
        closePage();
    } else if (sender() == applyButton()) {
        apply(m_result);
    }
}
