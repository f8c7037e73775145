/*
 * Turns four sliders, a crop mode and a background fill into a lens correction run on the photo.
 * Changes to them reach processNow, which builds an ActionProperty and starts a preview;
 * processFinished keeps and shows the result and fits the grid overlay to it. loadActionProperty
 * fills the same controls from defaults and then from a stored action, undoing the scaling that
 * buildActionProperty applies, so the two must change together. The grid item is shared with the
 * scene and may be absent, while the worker belongs to the page and must outlive its runs.
 */
#include "editor/basic/EditorPropertyLensCorrection.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/EditorLensCorrectionItem.h"
#include "editor/basic/EndIconSliderRow.h"
#include "editor/basic/FilterLensCorrectionWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// deactivate saves the fill under this key, and loadActionProperty reads it as the default for a
// new correction.
const QString BackgroundKey = QStringLiteral("Editor/Filter.TransformBack");

// A stored value as a slider position; stored maps are outside input, so a number that is not
// finite reads as 0 and the slider keeps the rest inside its range.
double sliderPosition(const QVariantMap& parameters, const char* key, double factor)
{
    // A stored angle of 2.5 with factor 10 gives position 25, while 12 gives 120 and is held at
    // 100. An infinite value becomes 0, not an end of the range.
    const double v = parameters.value(QLatin1String(key)).toDouble() * factor;
    return std::isfinite(v) ? std::clamp(v, -100.0, 100.0) : 0.0;
}

} // namespace

EditorPropertyLensCorrection::EditorPropertyLensCorrection(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterLensCorrectionWorker)
{
    setActionName(QStringLiteral("LensCorrection"));
    m_distortion = EndIconSliderRow::centredSlider(tr("filteroption/distortion"), 100, contentFrame());
    m_horizontal = EndIconSliderRow::centredSlider(tr("orientation/horizontal"), 100, contentFrame());
    m_vertical = EndIconSliderRow::centredSlider(tr("orientation/vertical"), 100, contentFrame());
    m_rotation = EndIconSliderRow::centredSlider(tr("rotate/rotate"), 100, contentFrame());
    CoSliderBox::alignSpinBoxWidths({m_distortion, m_vertical, m_horizontal, m_rotation});
    const struct {
        CoSliderBox* box;
        const char* low;
        const char* high;
    } rows[] = {{m_distortion, "editor_lc_distortion_01", "editor_lc_distortion_02"},
                {m_vertical, "editor_lc_vertical_01", "editor_lc_vertical_02"},
                {m_horizontal, "editor_lc_horizontal_01", "editor_lc_horizontal_02"},
                {m_rotation, "editor_lc_rotation_01", "editor_lc_rotation_02"}};
    for (const auto& row : rows) {
        CoIconButton* low = EndIconSliderRow::endIcon(QString::fromLatin1(row.low), contentFrame());
        CoIconButton* high = EndIconSliderRow::endIcon(QString::fromLatin1(row.high), contentFrame());
        contentLayout()->addLayout(EndIconSliderRow::row(low, row.box, high));
        connect(row.box, &CoSliderBox::valueChanged, this, &EditorPropertyLensCorrection::onValueChanged);
    }

    m_cropMode = new QComboBox(contentFrame());
    m_cropMode->addItems({tr("none"), tr("crop/crop"), tr("filteroption/keeporiginalsize")});
    // The wheel over the page scrolls it rather than changing the mode.
    WheelEventEater::instance()->attachComboBox(m_cropMode);
    contentLayout()->addWidget(m_cropMode);
    connect(m_cropMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyLensCorrection::onValueChanged);

    m_brush = new BackgroundBrushButton(contentFrame(), false, true);
    contentLayout()->addWidget(m_brush);
    connect(m_brush, &BackgroundBrushButton::brushChanged, this, &EditorPropertyLensCorrection::onValueChanged);

    m_showGrid = new QCheckBox(tr("filteroption/showgrid"), contentFrame());
    m_showGrid->setChecked(true);
    contentLayout()->addWidget(m_showGrid);
    connect(m_showGrid, &QCheckBox::clicked, this, &EditorPropertyLensCorrection::onGridChanged);

    addCompareButton(2);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyLensCorrection::onButtonClicked);
    }
    // Without a parent widget no grid is made, so the other methods test m_grid before they use
    // it.
    if (parent) {
        m_grid = new EditorLensCorrectionItem(this);
        m_grid->setVisible(false);
    }
}

EditorPropertyLensCorrection::~EditorPropertyLensCorrection()
{
    stopRuns();
    delete m_worker;
    // The scene deletes the item when it goes first.
    delete m_grid.data();
}

EditorLensCorrectionItem* EditorPropertyLensCorrection::gridItem() const
{
    return m_grid;
}

void EditorPropertyLensCorrection::activate()
{
    EditorPropertyWidget::activate();
    // The worker can live through several openings of the page, so its cache is reset both here
    // and in deactivate.
    m_worker->resetCache(QVariant());
    preparePreviewSource(true, QSize());
}

void EditorPropertyLensCorrection::deactivate()
{
    if (m_grid)
        removeOverlayItem(m_grid);
    m_result = QImage();
    m_worker->resetCache(QVariant());
    // Saved without asking whether the correction was applied, so a cancelled page also passes on
    // its fill.
    CoConfigStore::setValue(BackgroundKey, m_brush->brush());
    EditorPropertyWidget::deactivate();
}

void EditorPropertyLensCorrection::updateApplyButton()
{
    CoIconButton* apply = applyButton();
    if (!apply)
        return;
    // Only the sliders count, and in whole steps: 0.6 reads as 0. A new crop mode or fill does not
    // enable Apply on its own, but historyFlag() does so even with all sliders at 0.
    bool changed = false;
    for (CoSliderBox* box : {m_distortion, m_horizontal, m_vertical, m_rotation})
        changed = changed || int(box->value()) != 0;
    apply->setEnabled(changed || historyFlag());
}

ActionProperty EditorPropertyLensCorrection::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("LensCorrection"), QVariantMap());
    property.setText(tr("filter/lenscorrection"));
    const int mode = m_cropMode->currentIndex();
    property[QStringLiteral("distortion")] = int(m_distortion->value());
    property[QStringLiteral("perspectiveY")] = m_vertical->value() / 100;
    property[QStringLiteral("perspectiveX")] = m_horizontal->value() / 100;
    property[QStringLiteral("angle")] = m_rotation->value() / 10;
    // Index 0 gives crop false, 1 crop alone, and 2 both flags; loadActionProperty maps them back
    // the same way.
    property[QStringLiteral("crop")] = mode != 0;
    property[QStringLiteral("keepOriginalSize")] = mode == 2;
    property[QStringLiteral("size")] = 0.0;
    CoBrush brush = m_brush->coBrush();
    // A cropped result has no uncovered canvas to fill.
    if (mode != 0)
        brush.setOpacity(0);
    property[QStringLiteral("backgroundBrush")] = brush.toString();
    // Building a property also refreshes the Apply button, so slider changes need no separate
    // call.
    updateApplyButton();
    return property;
}

void EditorPropertyLensCorrection::processNow()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertyLensCorrection::refreshPreview()
{
    processNow();
}

void EditorPropertyLensCorrection::loadActionProperty()
{
    // Blocked so that the setters below do not start runs of their own; what onValueChanged would
    // have done is made up for at the end.
    blockChildSignals(this, true);
    for (CoSliderBox* box : {m_distortion, m_horizontal, m_vertical, m_rotation})
        box->setValue(0);
    // A new page starts cropped at the original size, while a stored action without a crop flag
    // opens as index 0.
    m_cropMode->setCurrentIndex(2);
    m_showGrid->setChecked(true);
    m_brush->setBrush(CoConfigStore::stringValue(BackgroundKey, QString()));
    const QVariantMap stored = actionProperty().parameters();
    if (!stored.isEmpty()) {
        // Read as 64 bits and clamped before the conversion, so 5000000000 becomes 100 instead of
        // being cut down to fit an int.
        m_distortion->setValue(
            double(std::clamp<qint64>(stored.value(QStringLiteral("distortion")).toLongLong(), -100, 100)));
        m_horizontal->setValue(sliderPosition(stored, "perspectiveX", 100));
        m_vertical->setValue(sliderPosition(stored, "perspectiveY", 100));
        m_rotation->setValue(sliderPosition(stored, "angle", 10));
        int mode = 0;
        if (stored.value(QStringLiteral("crop")).toBool())
            mode = stored.value(QStringLiteral("keepOriginalSize")).toBool() ? 2 : 1;
        m_cropMode->setCurrentIndex(mode);
        m_brush->setBrush(stored.value(QStringLiteral("backgroundBrush")).toString());
    }
    // The grid always shows while the page is open.
    m_showGrid->hide();
    blockChildSignals(this, false);
    // Needed besides the call in buildActionProperty, which processNow does not reach without a
    // photo.
    updateApplyButton();
    if (m_grid) {
        m_grid->setVisible(true);
        addOverlayItem(m_grid);
        m_grid->setItemSize(editorImageSize());
    }
    // The blocked signal did not reach onValueChanged, so the fill button is shown or hidden here.
    m_brush->setVisible(m_cropMode->currentIndex() == 0);
    processNow();
}

void EditorPropertyLensCorrection::onValueChanged()
{
    if (sender() == m_cropMode)
        m_brush->setVisible(m_cropMode->currentIndex() == 0);
    processNow();
}

void EditorPropertyLensCorrection::onGridChanged()
{
    if (m_grid)
        m_grid->setVisible(m_showGrid->isChecked());
}

void EditorPropertyLensCorrection::compareImage(bool on)
{
    EditorPropertyWidget::compareImage(on);
    // Ending the comparison brings the grid back only if the box is checked; hiding the box left
    // its state as it was.
    if (m_grid)
        m_grid->setVisible(!on && m_showGrid->isChecked());
}

void EditorPropertyLensCorrection::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyLensCorrection::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // A run that ends with another code leaves the former picture, grid size and m_result in
    // place, but still goes on to the finishTask check below.
    if (filterResult == 0) {
        m_result = result;
        if (m_grid) {
            // The grid covers the corrected picture in full-image pixels.
            const double sx = previewScaleX() > 0 ? previewScaleX() : 1.0;
            const double sy = previewScaleY() > 0 ? previewScaleY() : 1.0;
            // With a preview scale of 0.25, a result 500 wide gives a grid 2000 wide. A scale of 0
            // or less counts as 1, which avoids a division by zero.
            m_grid->setItemSize(QSize(int(result.width() / sx), int(result.height() / sy)));
        }
        setPreviewImage(result);
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyLensCorrection::onButtonClicked()
{
    // A preview still running would be taken half-way.
    if (isProcessing())
        return;
    closeOrApply(sender(), m_result);
}
