/*
 * Drives a one-slider page: the slider's number is packed into an ActionProperty, a worker renders
 * the photo with it, and the finished image is kept for preview and Apply. A slider change goes to
 * requestPreview(), while refreshPreview() hands the source and a fresh property to
 * processImage(). startProcessing() passes such a pair to the processor, and processFinished()
 * takes the outcome back towards m_result. The Apply button passes m_result on to apply().
 */
#include "editor/color/EditorPropertyOpacity.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterOpacityWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Used both at construction and at the start of loadActionProperty(), so a page opened with no
// stored parameters shows 50.
constexpr int kOpeningOpacity = 50;

} // namespace

EditorPropertyOpacity::EditorPropertyOpacity(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterOpacityWorker)
{
    setActionName(QStringLiteral("Opacity"));
    m_opacity = new CoSliderBox(false, contentFrame());
    m_opacity->setSliderType(CoSlider::Bar);
    m_opacity->setLabel(tr("opacity"));
    m_opacity->setRange(0, 100);
    // Set before the connect below, so building the page asks for no preview.
    m_opacity->setValue(kOpeningOpacity);
    m_opacity->setTracking(false);
    contentLayout()->addWidget(m_opacity);
    connect(m_opacity, &CoSliderBox::valueChanged, this, &EditorPropertyOpacity::onSliderBoxValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    if (applyButton()) {
        // Both buttons share one slot, which tells them apart by sender().
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyOpacity::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyOpacity::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyOpacity::~EditorPropertyOpacity()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyOpacity::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyOpacity::deactivate()
{
    // From here until another run finishes, previewResultImage() and resultImage() return a null
    // image.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyOpacity::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Opacity"), QVariantMap());
    property.setText(tr("opacity"));
    property[QStringLiteral("opacity")] = m_opacity->value();
    return property;
}

void EditorPropertyOpacity::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyOpacity::loadActionProperty()
{
    // The box can change twice below, first to the opening value and then to the stored one. With
    // its signals held back, the single requestPreview() at the end covers both.
    m_opacity->blockSignals(true);
    m_opacity->setValue(kOpeningOpacity);
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty()) {
        // Stored maps are outside input: a value that is not a number reads as 0.
        const double v = saved.value(QStringLiteral("opacity")).toDouble();
        // The clamp comes before the cast because converting a double beyond the range of int is
        // undefined: 1e300 becomes 1000000. The cast drops the fraction, so 72.9 loads as 72.
        m_opacity->setValue(std::isfinite(v) ? int(std::clamp(v, -1e6, 1e6)) : 0);
    }
    m_opacity->blockSignals(false);
    requestPreview();
}

void EditorPropertyOpacity::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyOpacity::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyOpacity::onButtonClicked()
{
    // A result still on its way would be passed over for the one before it.
    if (isProcessing())
        return;
    QObject* from = sender();
    if (from == cancelButton())
        closePage();
    else if (from == applyButton())
        apply(m_result);
}

void EditorPropertyOpacity::onSliderBoxValueChanged()
{
    requestPreview();
}
