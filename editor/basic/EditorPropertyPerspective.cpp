/*
 * Two tilt sliders and a background brush become a "Perspective" property that is previewed on the
 * photo. A changed control calls requestPreview; refreshPreview builds the property from the
 * controls and passes it to processImage, and startProcessing runs it with the page's own worker.
 * processFinished keeps the picture in m_resultImage, which the buttons hand to closeOrApply.
 * Slider positions are stored divided by 100, and the brush is also written to the settings when
 * the page is left.
 */
#include "editor/basic/EditorPropertyPerspective.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/EndIconSliderRow.h"
#include "editor/basic/FilterPerspectiveWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The Reflection page uses the same key, so a brush saved on leaving one page is the starting
// brush of the other.
const QString BackgroundKey = QStringLiteral("Editor/Filter.TransformBack");

// A stored fraction as a slider position; stored maps are outside input, so a number that
// is not finite reads as 0 (the slider then stops at its end).
double sliderPosition(const QVariantMap& parameters, const char* key)
{
    // A stored 0.25 gives 25, and a missing key gives 0. A stored 1e300 is still finite after the
    // multiplication and is cut to 1e6, while NaN or an infinity gives 0.
    const double v = parameters.value(QLatin1String(key)).toDouble() * 100;
    return std::isfinite(v) ? std::clamp(v, -1.0e6, 1.0e6) : 0.0;
}

} // namespace

// The controls are created before the buttons and connected to onValueChanged, which asks for a
// preview; both buttons share one slot.
EditorPropertyPerspective::EditorPropertyPerspective(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterPerspectiveWorker)
{
    setActionName(QStringLiteral("Perspective"));
    m_vertical = EndIconSliderRow::centredSlider(tr("orientation/vertical"), 50, contentFrame());
    m_horizontal = EndIconSliderRow::centredSlider(tr("orientation/horizontal"), 50, contentFrame());
    CoSliderBox::alignSpinBoxWidths({m_vertical, m_horizontal});
    CoIconButton* top = EndIconSliderRow::endIcon(QStringLiteral("editor_lc_vertical_01"), contentFrame());
    CoIconButton* bottom = EndIconSliderRow::endIcon(QStringLiteral("editor_lc_vertical_02"), contentFrame());
    contentLayout()->addLayout(EndIconSliderRow::row(top, m_vertical, bottom));
    CoIconButton* firstIcon = EndIconSliderRow::endIcon(QStringLiteral("editor_lc_horizontal_01"), contentFrame());
    CoIconButton* lastIcon = EndIconSliderRow::endIcon(QStringLiteral("editor_lc_horizontal_02"), contentFrame());
    contentLayout()->addLayout(EndIconSliderRow::row(firstIcon, m_horizontal, lastIcon));
    for (CoSliderBox* box : {m_vertical, m_horizontal})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyPerspective::onValueChanged);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_brush = new BackgroundBrushButton(contentFrame(), false, true);
    row->addWidget(m_brush);
    row->addStretch(1);
    // Lines the brush up with the sliders' bars rather than their ends.
    row->addSpacing(lastIcon->sizeHint().width() + m_horizontal->spinBoxAreaWidth());
    contentLayout()->addLayout(row);
    connect(m_brush, &BackgroundBrushButton::brushChanged, this, &EditorPropertyPerspective::onValueChanged);

    addCompareButton(2);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()}) {
        // Either button may be null when the page is made without a work area.
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyPerspective::onButtonClicked);
    }
}

// Runs are stopped first because the processor was given m_worker as a plain pointer.
EditorPropertyPerspective::~EditorPropertyPerspective()
{
    stopRuns();
    delete m_worker;
}

void EditorPropertyPerspective::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyPerspective::deactivate()
{
    m_resultImage = QImage();
    // Saved on cancel as well as on apply, since it depends on leaving the page and not on how it
    // is left.
    CoConfigStore::setValue(BackgroundKey, m_brush->brush());
    EditorPropertyWidget::deactivate();
}

// Apply needs a tilt: with both sliders at 0, changing the brush alone leaves the button disabled.
// A page opened with historyFlag set can be applied even at 0, so a stored tilt can be taken back
// to none.
void EditorPropertyPerspective::updateApplyButton()
{
    if (CoIconButton* apply = applyButton())
        apply->setEnabled(m_vertical->value() != 0 || m_horizontal->value() != 0 || historyFlag());
}

// Besides building the map this refreshes the Apply button, so a caller that builds a property
// also changes the state of the page. The flag is ignored, and previews and final runs get the
// same map.
ActionProperty EditorPropertyPerspective::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Perspective"), QVariantMap());
    property.setText(tr("filter/perspective"));
    // No control on this page changes "size" or "angle"; they are written as fixed zeros.
    property[QStringLiteral("size")] = 0.0;
    // A slider at -20 is stored as -0.2; loadActionProperty multiplies by 100 again through
    // sliderPosition.
    property[QStringLiteral("perspectiveX")] = m_horizontal->value() / 100;
    property[QStringLiteral("perspectiveY")] = m_vertical->value() / 100;
    property[QStringLiteral("angle")] = 0;
    property[QStringLiteral("backgroundBrush")] = m_brush->brush();
    updateApplyButton();
    return property;
}

void EditorPropertyPerspective::refreshPreview()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

// Values are laid down in order of priority: neutral sliders and the brush from the settings
// first, then a stored property over them. Signals stay blocked meanwhile so that the page asks
// for one preview with all the values in place.
void EditorPropertyPerspective::loadActionProperty()
{
    blockChildSignals(this, true);
    m_vertical->setValue(0);
    m_horizontal->setValue(0);
    m_brush->setBrush(CoConfigStore::stringValue(BackgroundKey, QString()));
    const QVariantMap stored = actionProperty().parameters();
    if (!stored.isEmpty()) {
        m_horizontal->setValue(sliderPosition(stored, "perspectiveX"));
        m_vertical->setValue(sliderPosition(stored, "perspectiveY"));
        // The brush of a stored property replaces the one just read from the settings, so
        // reopening an entry shows the fill it was made with.
        m_brush->setBrush(stored.value(QStringLiteral("backgroundBrush")).toString());
    }
    blockChildSignals(this, false);
    // Needed here because the slider signals were blocked, and because refreshPreview returns
    // before building a property when there is no photo.
    updateApplyButton();
    requestPreview();
}

void EditorPropertyPerspective::onValueChanged()
{
    requestPreview();
}

void EditorPropertyPerspective::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

// The property the result was made with is not looked at; keepFinishedResult gets the filter's
// result code and the member to store the picture in.
void EditorPropertyPerspective::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPropertyPerspective::onButtonClicked()
{
    // A preview still running would be taken half-way.
    if (isProcessing())
        return;
    closeOrApply(sender(), m_resultImage);
}
