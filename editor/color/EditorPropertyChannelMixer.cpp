/*
 * Edits a matrix of percentages, one row for each output channel and one for monochrome, through a
 * single set of four sliders. m_rows holds the real values, and the sliders only show the row
 * picked by the tabs or the monochrome box: syncSliders copies row to sliders,
 * onSliderBoxValueChanged copies sliders to row. After an edit updateButtons decides whether the
 * matrix changes the photo at all; if not, the source itself becomes the result.
 * buildActionProperty and loadValues write and read the same keys, so a stored action restores all
 * four rows.
 */
#include "editor/color/EditorPropertyChannelMixer.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/color/FilterChannelMixerWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtNumeric>

namespace {

// Parameter keys per row: from red, from green, from blue, constant.
const char* const RowKeys[EditorPropertyChannelMixer::RowCount][4] = {
    {"rr", "rg", "rb", "cr"},
    {"gr", "gg", "gb", "cg"},
    {"br", "bg", "bb", "cb"},
    {"mr", "mg", "mb", "cm"},
};

// The first three rows leave the photo as it is. The monochrome weights add up to 100, so a pixel
// with equal red, green and blue keeps its level when turned to grey.
const int RowDefaults[EditorPropertyChannelMixer::RowCount][4] = {
    {100, 0, 0, 0},
    {0, 100, 0, 0},
    {0, 0, 100, 0},
    {40, 40, 20, 0},
};

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label + QStringLiteral(" (%)"));
    layout->addWidget(box);
    return box;
}

// Stored maps are outside input: values are brought into the sliders' range, and anything that
// is not a finite number reads as 0.
int storedPercent(const QVariantMap& parameters, const char* key)
{
    // A missing key also reads as 0, not as the row's default. The cast drops the fraction after
    // clamping: 350 gives 200 and 12.9 gives 12.
    const double v = parameters.value(QLatin1String(key)).toDouble();
    return qIsFinite(v) ? int(qBound(-200.0, v, 200.0)) : 0;
}

} // namespace

EditorPropertyChannelMixer::EditorPropertyChannelMixer(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterChannelMixerWorker)
{
    setActionName(QStringLiteral("ChannelMixer"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);

    m_tabs = new CoTabWidget(0, content);
    m_tabs->addTab(Red, tr("color/red"));
    m_tabs->addTab(Green, tr("color/green"));
    m_tabs->addTab(Blue, tr("color/blue"));
    layout->addWidget(m_tabs);
    // Connected after the tabs are added, because onTabSelected goes on to syncSliders, which
    // needs the sliders created further down and a filled m_rows.
    connect(m_tabs, &CoTabWidget::valueChanged, this, &EditorPropertyChannelMixer::onTabSelected);

    const char* const labels[3] = {"color/red", "color/green", "color/blue"};
    for (int i = 0; i < 3; ++i) {
        m_sources[i] = addBox(layout, content, tr(labels[i]));
        m_sources[i]->setRange(-200, {-100, 0, 100}, 200);
        connect(m_sources[i], &CoSliderBox::valueChanged, this, &EditorPropertyChannelMixer::onSliderBoxValueChanged);
    }
    addMoreButton(layout);
    m_constant = addBox(layout, content, tr("filteroption/constant"));
    m_constant->setRange(-200, 200);
    connect(m_constant, &CoSliderBox::valueChanged, this, &EditorPropertyChannelMixer::onSliderBoxValueChanged);
    CoSliderBox::alignSpinBoxWidths({m_sources[0], m_sources[1], m_sources[2], m_constant});

    m_monochrome = new QCheckBox(tr("filteroption/monochrome"), content);
    layout->addWidget(m_monochrome);
    connect(m_monochrome, &QCheckBox::toggled, this, &EditorPropertyChannelMixer::onValueChanged);

    addCompareButton(1);
    addResetButton();
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()})
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyChannelMixer::onButtonClicked);
    }
    // Gives m_rows its first values, so it must run before syncSliders reads them; it also needs
    // the tabs and the monochrome box to exist.
    resetValues();
    syncSliders();
    setToggleButtonsChecked(false);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyChannelMixer::~EditorPropertyChannelMixer()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyChannelMixer::activate()
{
    EditorPropertyWidget::activate();
    // Per-pixel sums are cheap: preview on the full-size photo.
    preparePreviewSource(false);
}

void EditorPropertyChannelMixer::deactivate()
{
    m_result = QImage();
    resetValues();
    EditorPropertyWidget::deactivate();
}

int EditorPropertyChannelMixer::selectedRow() const
{
    // The checked box overrides the tab, so slider edits then go to the monochrome row and the
    // three channel rows stay untouched.
    if (m_monochrome->isChecked())
        return Mono;
    return qBound(0, m_tabs->currentId(), 2);
}

bool EditorPropertyChannelMixer::isIdentity(int row) const
{
    // Identity means 100 from the channel itself, 0 from the other two and no constant. This has
    // no sense for the monochrome row, so firstModifiedChannel stops at Blue.
    const Row& r = m_rows[row];
    for (int i = 0; i < 3; ++i)
        if (r.from[i] != (i == row ? 100 : 0))
            return false;
    return r.constant == 0;
}

int EditorPropertyChannelMixer::firstModifiedChannel() const
{
    for (int i = Red; i <= Blue; ++i)
        if (!isIdentity(i))
            return i;
    return -1;
}

void EditorPropertyChannelMixer::syncSliders()
{
    const Row& r = m_rows[selectedRow()];
    for (int i = 0; i < 3; ++i) {
        // Unblocked, each setValue could run onSliderBoxValueChanged, which copies all four
        // sliders into the selected row while some still show the previous one. Going from a
        // neutral red to a neutral green, the first slider would drop to 0 and the slot would
        // store 0, 0, 0, losing green's 100.
        m_sources[i]->blockSignals(true);
        m_sources[i]->setValue(r.from[i]);
        m_sources[i]->blockSignals(false);
    }
    m_constant->blockSignals(true);
    m_constant->setValue(r.constant);
    m_constant->blockSignals(false);
}

bool EditorPropertyChannelMixer::changesImage() const
{
    // The monochrome row is not tested: it only counts while the box is checked.
    return firstModifiedChannel() >= 0 || m_monochrome->isChecked();
}

bool EditorPropertyChannelMixer::updateButtons()
{
    if (!applyButton())
        return false;
    // Judged from m_rows and the monochrome box, not from the sliders, so the answer holds even
    // before syncSliders has run.
    const bool modified = changesImage();
    for (CoIconButton* button : {compareButton(), resetButton()})
        if (button)
            button->setEnabled(modified);
    if (modified) {
        applyButton()->setEnabled(true);
        return true;
    }
    // With neutral values no run is needed: the source serves as result and preview. The false
    // returned here lets onSliderBoxValueChanged skip its request.
    m_result = sourceImage();
    if (!m_result.isNull())
        setPreviewImage(m_result);
    applyButton()->setEnabled(historyFlag());
    return false;
}

void EditorPropertyChannelMixer::resetValues()
{
    for (int row = 0; row < RowCount; ++row) {
        for (int i = 0; i < 3; ++i)
            m_rows[row].from[i] = RowDefaults[row][i];
        m_rows[row].constant = RowDefaults[row][3];
    }
    // The toggled signal would call onValueChanged and request a preview in the middle of the
    // reset.
    m_monochrome->blockSignals(true);
    m_monochrome->setChecked(false);
    m_monochrome->blockSignals(false);
    m_tabs->setEnabled(true);
    if (editorArea())
        showSourceHistogram();
}

void EditorPropertyChannelMixer::loadValues(const QVariantMap& parameters)
{
    for (int row = 0; row < RowCount; ++row) {
        for (int i = 0; i < 3; ++i)
            m_rows[row].from[i] = storedPercent(parameters, RowKeys[row][i]);
        m_rows[row].constant = storedPercent(parameters, RowKeys[row][3]);
    }
    m_monochrome->blockSignals(true);
    m_monochrome->setChecked(parameters.value(QStringLiteral("mono")).toBool());
    m_monochrome->blockSignals(false);
}

ActionProperty EditorPropertyChannelMixer::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("ChannelMixer"), QVariantMap());
    property.setText(tr("filter/channelmixer"));
    // The monochrome row is written even while the box is unchecked, so its weights survive
    // storing and loading.
    for (int row = 0; row < RowCount; ++row) {
        for (int i = 0; i < 3; ++i)
            property[QLatin1String(RowKeys[row][i])] = m_rows[row].from[i];
        property[QLatin1String(RowKeys[row][3])] = m_rows[row].constant;
    }
    property[QStringLiteral("mono")] = m_monochrome->isChecked();
    return property;
}

void EditorPropertyChannelMixer::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyChannelMixer::loadActionProperty()
{
    resetValues();
    m_tabs->setCurrentId(Red, true);
    m_constant->blockSignals(true);
    m_constant->setValue(0);
    m_constant->blockSignals(false);
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty()) {
        loadValues(saved.parameters());
        if (!m_monochrome->isChecked()) {
            // Opens the page on a channel that was really changed: with red neutral and green
            // stored as 0, 80, 20, the Green tab is selected. If all three are neutral, Red stays.
            const int first = firstModifiedChannel();
            if (first >= 0)
                m_tabs->setCurrentId(first, true);
        }
    }
    syncSliders();
    // Keeps a constant or monochrome setting that is in effect from staying hidden behind the more
    // button. It reads the slider, so it has to follow syncSliders.
    setToggleButtonsChecked(m_constant->value() != 0 || m_monochrome->isChecked());
    updateButtons();
    // loadValues sets the box with its signals blocked, so onValueChanged has not done this.
    m_tabs->setEnabled(!m_monochrome->isChecked());
    requestPreview();
}

void EditorPropertyChannelMixer::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyChannelMixer::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // A preview still running when the values went back to neutral must not replace the source
    // shown since.
    if (filterResult == 0 && !result.isNull() && (changesImage() || historyFlag())) {
        m_result = result;
        setPreviewImage(result);
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyChannelMixer::moreButtonToggled(int, bool on)
{
    // Hiding changes visibility only; a constant or a checked box still counts in the result.
    m_constant->setVisible(on);
    m_monochrome->setVisible(on);
}

void EditorPropertyChannelMixer::onTabSelected(int)
{
    syncSliders();
    updateButtons();
}

void EditorPropertyChannelMixer::onSliderBoxValueChanged()
{
    Row& r = m_rows[selectedRow()];
    for (int i = 0; i < 3; ++i)
        r.from[i] = int(m_sources[i]->value());
    r.constant = int(m_constant->value());
    // updateButtons must run in any case, and it comes first so that the short circuit cannot skip
    // it. With neutral values a preview is requested only if historyFlag() is set.
    if (updateButtons() || historyFlag())
        requestPreview();
}

void EditorPropertyChannelMixer::onValueChanged()
{
    if (sender() == m_monochrome) {
        m_tabs->setEnabled(!m_monochrome->isChecked());
        // Checking or clearing the box changes the row selectedRow() returns, so the sliders must
        // be loaded again before the next edit is written back.
        syncSliders();
    }
    updateButtons();
    requestPreview();
}

void EditorPropertyChannelMixer::onButtonClicked()
{
    if (isProcessing())
        return;
    QObject* button = sender();
    if (button == resetButton()) {
        resetValues();
        updateButtons();
        syncSliders();
        requestPreview();
    } else if (button == cancelButton()) {
        closePage();
    } else if (button == applyButton()) {
        apply(m_result);
    }
}
