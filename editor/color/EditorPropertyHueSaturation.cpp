/*
 * Edits hue, saturation and lightness shifts for a master channel and six colour ranges, with a
 * preview run after a change. m_channels holds the values of all seven channels, while the sliders
 * show only the one chosen in m_channelBox: syncSliders copies from the array to the sliders, and
 * the change slots copy back. processNow packs the whole state with buildActionProperty and passes
 * it on with the source image. startProcessing gives a run to the worker, and processFinished
 * keeps its result in m_result for Apply.
 */
#include "editor/color/EditorPropertyHueSaturation.h"

#include "common/pickers/CoHueSlider.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterHueSaturationWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Four degrees per channel. The last pair of a colour is the first pair of the next one: reds end
// with 15 and 45, and yellows begin with them. Reds run across 0 on the hue circle, so the numbers
// of a row need not ascend. The master row is all zeros, as it has no range.
const int DefaultRanges[EditorPropertyHueSaturation::ChannelCount][4] = {
    {0, 0, 0, 0},         {315, 345, 15, 45},   {15, 45, 75, 105},    {75, 105, 135, 165},
    {135, 165, 195, 225}, {195, 225, 255, 285}, {255, 285, 315, 345},
};

QFrame* addSeparator(QVBoxLayout* layout, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    return line;
}

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label, double minimum, double maximum)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    if (minimum < 0)
        box->setRange(minimum, 0, maximum);
    else
        box->setRange(minimum, maximum);
    layout->addWidget(box);
    return box;
}

// Builds the parameter keys of a channel: "hue" and 3 give "hue3". Saved actions depend on this
// form.
QString indexed(const char* key, int channel)
{
    return QString::fromLatin1(key) + QString::number(channel);
}

} // namespace

EditorPropertyHueSaturation::EditorPropertyHueSaturation(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterHueSaturationWorker)
{
    setActionName(QStringLiteral("HueSaturatioin"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_channelBox = new QComboBox(content);
    // The position of an entry is its channel number, which also indexes m_channels and
    // DefaultRanges and ends the saved keys, so the order here must not change on its own.
    for (const char* key : {"color/master", "color/reds", "color/yellows", "color/greens", "color/cyans", "color/blues",
                            "color/magentas"})
        m_channelBox->addItem(tr(key));
    WheelEventEater::instance()->attachComboBox(m_channelBox);
    row->addWidget(m_channelBox);
    layout->addLayout(row);
    // Connected after the entries are in: the first addItem makes index 0 current and emits the
    // signal, and the slot would then reach slider boxes that do not exist yet.
    connect(m_channelBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorPropertyHueSaturation::onChannelButtonClicked);

    m_hueSlider = new CoHueSlider(content);
    m_hueSlider->hide();
    layout->addWidget(m_hueSlider);
    connect(m_hueSlider, &CoHueSlider::hueChanged, this, &EditorPropertyHueSaturation::onHueChanged);

    addSeparator(layout, content);
    m_hue = addBox(layout, content, tr("color/hue"), -180, 180);
    m_saturation = addBox(layout, content, tr("color/saturation"), -100, 100);
    m_lightness = addBox(layout, content, tr("color/lightness"), -100, 100);
    addSeparator(layout, content);
    m_amount = addBox(layout, content, tr("amount"), 0, 100);
    m_amount->setDefaultValue(100);
    m_amount->setValue(100);
    for (CoSliderBox* box : {m_hue, m_saturation, m_lightness, m_amount})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyHueSaturation::onSliderBoxValueChanged);
    CoSliderBox::alignSpinBoxWidths({m_hue, m_saturation, m_lightness, m_amount});

    addCompareButton(1);
    addResetButton();
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()})
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyHueSaturation::onButtonClicked);
    }
    resetValues();
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyHueSaturation::~EditorPropertyHueSaturation()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

// An index outside 0 to 6 is clamped: 9 gives the magentas, -1 the master row.
const int* EditorPropertyHueSaturation::defaultRange(int channel)
{
    return DefaultRanges[qBound(0, channel, ChannelCount - 1)];
}

void EditorPropertyHueSaturation::activate()
{
    EditorPropertyWidget::activate();
    // Every committed change re-processes: previews work on a screen-sized copy.
    preparePreviewSource(true);
}

void EditorPropertyHueSaturation::deactivate()
{
    m_result = QImage();
    // For a colour channel this shows the range slider again through syncSliders, so the hide has
    // to follow it.
    resetValues();
    m_hueSlider->hide();
    EditorPropertyWidget::deactivate();
}

// A range that differs from its default counts as a change even with all three shifts at 0. The
// index is not checked and must lie in 0 to 6.
bool EditorPropertyHueSaturation::isModified(int channel) const
{
    const Channel& c = m_channels[channel];
    if (c.hue != 0 || c.saturation != 0 || c.lightness != 0)
        return true;
    for (int i = 0; i < 4; ++i)
        if (c.range[i] != DefaultRanges[channel][i])
            return true;
    return false;
}

int EditorPropertyHueSaturation::firstModifiedChannel() const
{
    for (int i = 0; i < ChannelCount; ++i)
        if (isModified(i))
            return i;
    return -1;
}

void EditorPropertyHueSaturation::syncSliders(int channel)
{
    if (channel < 0 || channel >= ChannelCount)
        return;
    const Channel& c = m_channels[channel];
    // With signals on, setting the hue would run onSliderBoxValueChanged, which stores all three
    // boxes in the current channel. On a switch from a channel with saturation 10 to one with hue
    // 30 and saturation 20, the stored 20 would become 10 before it was ever shown.
    for (CoSliderBox* box : {m_hue, m_saturation, m_lightness})
        box->blockSignals(true);
    m_hue->setValue(c.hue);
    m_saturation->setValue(c.saturation);
    m_lightness->setValue(c.lightness);
    for (CoSliderBox* box : {m_hue, m_saturation, m_lightness})
        box->blockSignals(false);
    if (channel == 0) {
        m_hueSlider->hide();
    } else {
        m_hueSlider->blockSignals(true);
        m_hueSlider->setRange(c.range[0], c.range[1], c.range[2], c.range[3]);
        m_hueSlider->blockSignals(false);
        m_hueSlider->show();
    }
}

// Compare and Reset need a changed channel, while Apply is also enabled when historyFlag() is set.
// The result is false as well when there is no apply button.
bool EditorPropertyHueSaturation::updateButtons()
{
    if (!applyButton())
        return false;
    const bool modified = firstModifiedChannel() >= 0;
    for (CoIconButton* button : {compareButton(), resetButton()})
        if (button)
            button->setEnabled(modified);
    applyButton()->setEnabled(modified || historyFlag());
    return modified;
}

// Resets the channels and leaves the amount alone. Buttons and preview are not refreshed here, so
// the Reset branch in onButtonClicked does both afterwards.
void EditorPropertyHueSaturation::resetValues()
{
    for (int i = 0; i < ChannelCount; ++i) {
        m_channels[i] = Channel();
        for (int k = 0; k < 4; ++k)
            m_channels[i].range[k] = DefaultRanges[i][k];
    }
    syncSliders(m_channelBox->currentIndex());
    if (editorArea())
        showSourceHistogram();
}

void EditorPropertyHueSaturation::loadValues(const QVariantMap& parameters)
{
    // The value 7 marks an action that holds all channels. With any other number, or none, the
    // channels keep what they had and only the amount is read.
    if (parameters.value(QStringLiteral("channel")).toInt() == ChannelCount) {
        for (int i = 0; i < ChannelCount; ++i) {
            Channel& c = m_channels[i];
            c.hue = parameters.value(indexed("hue", i)).toInt();
            c.saturation = parameters.value(indexed("saturation", i)).toInt();
            c.lightness = parameters.value(indexed("lightness", i)).toInt();
            if (i == 0)
                continue;
            // The position comes first in the key and the channel second: hr2_1 is the third
            // degree of the reds, 15 by default.
            for (int k = 0; k < 4; ++k)
                c.range[k] = parameters.value(QStringLiteral("hr%1_%2").arg(k).arg(i)).toInt();
        }
    }
    // An action without an amount keeps the full effect rather than none.
    m_amount->blockSignals(true);
    m_amount->setValue(parameters.value(QStringLiteral("opacity"), 100).toDouble());
    m_amount->blockSignals(false);
}

ActionProperty EditorPropertyHueSaturation::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("HueSaturatioin"), QVariantMap());
    property.setText(tr("color/huesaturation"));
    property[QStringLiteral("channel")] = int(ChannelCount);
    bool process = false;
    for (int i = 0; i < ChannelCount; ++i) {
        const Channel& c = m_channels[i];
        property[indexed("hue", i)] = c.hue;
        property[indexed("saturation", i)] = c.saturation;
        property[indexed("lightness", i)] = c.lightness;
        // Set by a shift that is not 0. A moved range alone leaves it unset, although isModified
        // counts that as a change.
        process = process || c.hue != 0 || c.saturation != 0 || c.lightness != 0;
        if (i == 0)
            continue;
        for (int k = 0; k < 4; ++k)
            property[QStringLiteral("hr%1_%2").arg(k).arg(i)] = c.range[k];
    }
    property[QStringLiteral("process")] = process ? 1 : 0;
    property[QStringLiteral("opacity")] = m_amount->value();
    return property;
}

// Saved values are laid over fresh defaults, then the first changed channel is shown. If only hue2
// is saved as 20, the page opens on the yellows.
void EditorPropertyHueSaturation::loadActionProperty()
{
    m_channelBox->blockSignals(true);
    m_channelBox->setCurrentIndex(0);
    m_channelBox->blockSignals(false);
    m_hueSlider->hide();
    m_amount->blockSignals(true);
    m_amount->setValue(100);
    m_amount->blockSignals(false);
    resetValues();
    const QVariantMap saved = actionProperty().parameters();
    if (!saved.isEmpty()) {
        loadValues(saved);
        const int first = firstModifiedChannel();
        if (first >= 0) {
            m_channelBox->blockSignals(true);
            m_channelBox->setCurrentIndex(first);
            m_channelBox->blockSignals(false);
        }
    }
    // The slot of the combo box was kept quiet above, so its steps are done here, once, with the
    // final values.
    syncSliders(m_channelBox->currentIndex());
    updateButtons();
    processNow();
}

void EditorPropertyHueSaturation::processNow()
{
    const QImage source = sourceImage();
    if (!source.isNull())
        processImage(source, buildActionProperty(false));
}

void EditorPropertyHueSaturation::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

// A failed or empty run leaves the earlier result and preview standing, but the task is still
// finished.
void EditorPropertyHueSaturation::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    if (filterResult == 0 && !result.isNull()) {
        m_result = result;
        setPreviewImage(result);
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyHueSaturation::onChannelButtonClicked(int index)
{
    syncSliders(index);
    updateButtons();
    processNow();
}

void EditorPropertyHueSaturation::onGroupButtonClicked(int) {}

void EditorPropertyHueSaturation::onValueChanged() {}

// The shifts go to the current channel, cut toward zero: -12.7 is stored as -12. The amount box
// lands here too; its value is read straight from the box in buildActionProperty.
void EditorPropertyHueSaturation::onSliderBoxValueChanged()
{
    const int index = m_channelBox->currentIndex();
    if (index >= 0 && index < ChannelCount) {
        Channel& c = m_channels[index];
        c.hue = int(m_hue->value());
        c.saturation = int(m_saturation->value());
        c.lightness = int(m_lightness->value());
    }
    updateButtons();
    processNow();
}

void EditorPropertyHueSaturation::onHueChanged()
{
    const int index = m_channelBox->currentIndex();
    // Index 0 is left out because the master channel has no range to read back.
    if (index > 0 && index < ChannelCount) {
        Channel& c = m_channels[index];
        m_hueSlider->range(c.range[0], c.range[1], c.range[2], c.range[3]);
    }
    updateButtons();
    processNow();
}

void EditorPropertyHueSaturation::onButtonClicked()
{
    if (sender() == resetButton()) {
        resetValues();
        updateButtons();
        processNow();
    } else if (sender() == cancelButton()) {
        closePage();
    } else if (sender() == applyButton()) {
        apply(m_result);
    }
}
