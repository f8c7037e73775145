/*
 * Edits a table of nine colour ranges by four inks through only four ink sliders, which show the
 * row of the range picked in the combo box. m_values is the real state: onSliderBoxValueChanged()
 * writes the sliders into the current row, and syncSliders() copies a row back to them.
 * buildActionProperty() sends the whole table to the worker with the amount and the method, and
 * processFinished() keeps the image in m_result. When the table is all zero, updateButtons() makes
 * the source itself the result. Code that changes the table must bring sliders, buttons and
 * preview up to date afterwards.
 */
#include "editor/color/EditorPropertySelectiveColor.h"

#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterSelectiveColorWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QtNumeric>
#include <QVBoxLayout>

namespace {

// The order is the column order of m_values and m_inks. Stored maps use these names too, so a new
// name or order would no longer match them.
const char* const InkKeys[4] = {"cyan", "magenta", "yellow", "black"};

void addSeparator(QVBoxLayout* layout, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
}

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

// Builds the key of one table cell, for example "yellow" and 2 give "yellow2", the yellow ink in
// the greens.
QString indexed(const char* key, int channel)
{
    return QString::fromLatin1(key) + QString::number(channel);
}

// Stored maps are outside input: values are brought into the slider's range, and anything that
// is not a finite number reads as 0.
double storedValue(const QVariantMap& parameters, const QString& key, double minimum, double maximum)
{
    // A missing key yields an invalid variant, which converts to 0. With limits of -100 and 100, a
    // stored 250 becomes 100.
    const double v = parameters.value(key).toDouble();
    return qIsFinite(v) ? qBound(minimum, v, maximum) : 0.0;
}

} // namespace

EditorPropertySelectiveColor::EditorPropertySelectiveColor(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterSelectiveColorWorker)
{
    setActionName(QStringLiteral("SelectiveColor"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_channelBox = new QComboBox(content);
    // An item's position is its row in m_values and the digit in the stored keys, from reds at 0
    // to blacks at 8. Reordering the list would give stored maps another meaning.
    for (const char* key : {"color/reds", "color/yellows", "color/greens", "color/cyans", "color/blues",
                            "color/magentas", "color/whites", "color/neutrals", "color/blacks"})
        m_channelBox->addItem(tr(key));
    WheelEventEater::instance()->attachComboBox(m_channelBox);
    row->addWidget(m_channelBox);
    layout->addLayout(row);
    // Connected after the items are in, because adding the first item to an empty combo box moves
    // the current index from -1 to 0. An earlier connection would reach syncSliders() while m_inks
    // still holds null pointers.
    connect(m_channelBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorPropertySelectiveColor::onChannelButtonClicked);

    addSeparator(layout, content);
    const char* const labels[4] = {"color/cyan", "color/magenta", "color/yellow", "color/black"};
    for (int i = 0; i < 4; ++i) {
        m_inks[i] = addBox(layout, content, tr(labels[i]) + QStringLiteral(" (%)"));
        m_inks[i]->setRange(-100, 0, 100);
    }
    addSeparator(layout, content);
    m_amount = addBox(layout, content, tr("amount"));
    m_amount->setRange(0, 100);
    m_amount->setDefaultValue(100);
    m_amount->setValue(100);
    for (CoSliderBox* box : {m_inks[0], m_inks[1], m_inks[2], m_inks[3], m_amount})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertySelectiveColor::onSliderBoxValueChanged);
    CoSliderBox::alignSpinBoxWidths({m_inks[0], m_inks[1], m_inks[2], m_inks[3], m_amount});

    auto* methods = new QHBoxLayout;
    m_method = new QButtonGroup(this);
    m_relative = new QRadioButton(tr("filteroption/relative"), content);
    m_absolute = new QRadioButton(tr("filteroption/absolute"), content);
    m_method->addButton(m_relative, 0);
    m_method->addButton(m_absolute, 1);
    m_relative->setChecked(true);
    methods->addWidget(m_relative);
    methods->addWidget(m_absolute);
    layout->addLayout(methods);
    // idClicked follows clicks, not setChecked(), so choosing a method from code starts no run.
    connect(m_method, &QButtonGroup::idClicked, this,
            &EditorPropertySelectiveColor::onGroupButtonClicked);

    addCompareButton(1);
    addResetButton();
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()})
            connect(button, &QAbstractButton::clicked, this, &EditorPropertySelectiveColor::onButtonClicked);
    }
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertySelectiveColor::~EditorPropertySelectiveColor()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertySelectiveColor::activate()
{
    EditorPropertyWidget::activate();
    // Every committed change re-processes: previews work on a screen-sized copy.
    preparePreviewSource(true);
}

void EditorPropertySelectiveColor::deactivate()
{
    // The image and the table are both cleared on leaving, so no edit is carried over to the next
    // photo.
    m_result = QImage();
    resetValues();
    EditorPropertyWidget::deactivate();
}

// Returns the lowest row holding a non-zero ink, or -1 if there is none. Callers use it both as a
// test for edits and to choose the range to show: with only a cyan of 10 in the blues, it returns
// 4. The amount and the method do not count as edits.
int EditorPropertySelectiveColor::firstModifiedChannel() const
{
    for (int i = 0; i < ChannelCount; ++i)
        for (int k = 0; k < 4; ++k)
            if (m_values[i][k] != 0)
                return i;
    return -1;
}

void EditorPropertySelectiveColor::syncSliders(int channel)
{
    // A combo box without a current item reports -1, which must not index the table.
    if (channel < 0 || channel >= ChannelCount)
        return;
    for (int k = 0; k < 4; ++k) {
        // The signals must be held back here. The slot behind valueChanged copies all four sliders
        // into the current row, so after the first setValue() it would overwrite the new range's
        // other three inks with those of the range just left.
        m_inks[k]->blockSignals(true);
        m_inks[k]->setValue(m_values[channel][k]);
        m_inks[k]->blockSignals(false);
    }
}

// Returns true when the table has an edit and the page has its buttons. Without buttons it returns
// before touching m_result or the preview.
bool EditorPropertySelectiveColor::updateButtons()
{
    if (!applyButton())
        return false;
    const bool modified = firstModifiedChannel() >= 0;
    for (CoIconButton* button : {compareButton(), resetButton()})
        if (button)
            button->setEnabled(modified);
    if (modified) {
        applyButton()->setEnabled(true);
        return true;
    }
    // With every ink at zero the source serves as the result, so the preview shows the unchanged
    // photo at once instead of the last edit.
    m_result = sourceImage();
    if (!m_result.isNull())
        setPreviewImage(m_result);
    // An untouched table can be applied only when historyFlag() is set.
    applyButton()->setEnabled(historyFlag());
    return false;
}

void EditorPropertySelectiveColor::resetValues()
{
    // Clears the inks but leaves the amount and the method alone; loadActionProperty() sets the
    // amount back itself.
    for (auto& channel : m_values)
        for (int& v : channel)
            v = 0;
    syncSliders(m_channelBox->currentIndex());
    if (editorArea())
        showSourceHistogram();
}

void EditorPropertySelectiveColor::loadValues(const QVariantMap& parameters)
{
    // The count shows that the map holds a table of this shape. Otherwise the inks stay at the
    // zeros left by resetValues(), while the amount and the method are still read from the map.
    if (parameters.value(QStringLiteral("channel")).toInt() == ChannelCount) {
        for (int i = 0; i < ChannelCount; ++i)
            for (int k = 0; k < 4; ++k)
                m_values[i][k] = int(storedValue(parameters, indexed(InkKeys[k], i), -100, 100));
    }
    m_amount->blockSignals(true);
    m_amount->setValue(storedValue(parameters, QStringLiteral("opacity"), 0, 100));
    m_amount->blockSignals(false);
    m_method->blockSignals(true);
    (parameters.value(QStringLiteral("relative")).toBool() ? m_relative : m_absolute)->setChecked(true);
    m_method->blockSignals(false);
}

ActionProperty EditorPropertySelectiveColor::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("SelectiveColor"), QVariantMap());
    property.setText(tr("filter/selectivecolor"));
    // Written so that loadValues() accepts the map; the loops below then add 9 x 4 = 36 ink
    // values.
    property[QStringLiteral("channel")] = int(ChannelCount);
    for (int i = 0; i < ChannelCount; ++i)
        for (int k = 0; k < 4; ++k)
            property[indexed(InkKeys[k], i)] = m_values[i][k];
    property[QStringLiteral("process")] = 1;
    property[QStringLiteral("opacity")] = m_amount->value();
    property[QStringLiteral("relative")] = m_relative->isChecked();
    return property;
}

void EditorPropertySelectiveColor::loadActionProperty()
{
    m_channelBox->blockSignals(true);
    // The index goes back to the reds before resetValues() is called, because that function
    // refreshes the sliders for whichever range is current.
    m_channelBox->setCurrentIndex(0);
    m_channelBox->blockSignals(false);
    m_amount->blockSignals(true);
    m_amount->setValue(100);
    m_amount->blockSignals(false);
    resetValues();
    const QVariantMap saved = actionProperty().parameters();
    if (!saved.isEmpty())
        loadValues(saved);
    // Opens on a range that has edits, so the sliders do not show zeros while the stored change
    // sits in another range.
    const int first = firstModifiedChannel();
    if (first >= 0) {
        m_channelBox->blockSignals(true);
        m_channelBox->setCurrentIndex(first);
        m_channelBox->blockSignals(false);
    }
    // The combo box was moved with its signals blocked, so the sliders have to be brought in line
    // by hand.
    syncSliders(m_channelBox->currentIndex());
    updateButtons();
    processNow();
}

void EditorPropertySelectiveColor::processNow()
{
    const QImage source = sourceImage();
    if (!source.isNull())
        processImage(source, buildActionProperty(false));
}

void EditorPropertySelectiveColor::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertySelectiveColor::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // A failed run or a null image leaves the previous result and preview in place; the task is
    // still ended below.
    if (filterResult == 0 && !result.isNull()) {
        m_result = result;
        setPreviewImage(result);
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertySelectiveColor::onChannelButtonClicked(int index)
{
    // Another range changes what the sliders show, not the table, so no run is needed.
    syncSliders(index);
}

void EditorPropertySelectiveColor::onGroupButtonClicked(int)
{
    processNow();
}

void EditorPropertySelectiveColor::onValueChanged() {}

// Serves the amount box as well as the inks. When only the amount moved, the row is rewritten with
// the values it already has, and the run below picks up the new amount.
void EditorPropertySelectiveColor::onSliderBoxValueChanged()
{
    const int index = m_channelBox->currentIndex();
    if (index >= 0 && index < ChannelCount)
        for (int k = 0; k < 4; ++k)
            m_values[index][k] = int(m_inks[k]->value());
    updateButtons();
    processNow();
}

void EditorPropertySelectiveColor::onButtonClicked()
{
    QObject* button = sender();
    if (button == resetButton()) {
        // The order matters: updateButtons() looks at the table, so it must already be zero for
        // the source to become the preview and for Reset to be disabled.
        resetValues();
        updateButtons();
        processNow();
    } else if (button == cancelButton()) {
        closePage();
    } else if (button == applyButton()) {
        apply(m_result);
    }
}
