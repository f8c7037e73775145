/*
 * Drives a page with an amount and a blur, whose values go to a blend worker together with a fixed
 * hard-mix mode. Each change of a box calls refreshPreview(), which builds a property from the
 * current values and passes it with the source to processImage(). startProcessing() hands such a
 * pair to the processor, and processFinished() brings the image back towards m_result. The button
 * slot then works with m_result, so it holds still while a run is in progress.
 */
#include "editor/color/EditorPropertyPosterization.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterBlendImageWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The box comes back without a range, a value or a connection; the caller adds these. Anything set
// before the connect starts no run.
CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label, bool decimal)
{
    auto* box = new CoSliderBox(decimal, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

// Stored maps are outside input: a value that is not a number reads as 0.
double storedNumber(const QVariant& value)
{
    const double v = value.toDouble();
    // The bounds also protect the caller's cast to int: 1e300 comes back as 1000000, which fits,
    // while a double beyond the range of int would make the cast undefined. Infinity is not
    // clamped but reads as 0.
    return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0;
}

} // namespace

EditorPropertyPosterization::EditorPropertyPosterization(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterBlendImageWorker)
{
    setActionName(QStringLiteral("Posterization"));
    QVBoxLayout* layout = contentLayout();
    m_amount = addBox(layout, contentFrame(), tr("amount"), false);
    m_amount->setRange(1, 100);
    m_amount->setValue(100);
    m_blur = addBox(layout, contentFrame(), tr("filter/blur"), true);
    m_blur->setRange(0, 10, 100);
    // Both boxes have their opening values before the loop below connects them, so construction
    // starts no processing.
    m_blur->setValue(0);
    CoSliderBox::alignSpinBoxWidths({m_amount, m_blur});
    for (CoSliderBox* box : {m_amount, m_blur})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyPosterization::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyPosterization::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyPosterization::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyPosterization::~EditorPropertyPosterization()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyPosterization::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyPosterization::deactivate()
{
    // The image of the last run is let go when the page is left, so the getters return a null
    // image until a new run finishes.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyPosterization::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Posterization"), QVariantMap());
    property.setText(tr("filter/posterize"));
    // The box's range starts at 1, so the conversion to unsigned has no negative number to wrap
    // round.
    property[QStringLiteral("alpha")] = uint(m_amount->intValue());
    // No control changes the mode, which is why loadActionProperty() reads back the alpha and the
    // blur but not this key.
    property[QStringLiteral("blend")] = ColorUtil::blendModeName(ColorUtil::HardMix);
    property[QStringLiteral("blur")] = m_blur->value();
    return property;
}

void EditorPropertyPosterization::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyPosterization::loadActionProperty()
{
    // Each box can change twice below. Holding the signals back avoids a run for every step, with
    // half of the values still old.
    blockChildSignals(this, true);
    m_amount->setValue(100);
    m_blur->setValue(0);
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty()) {
        // The amount is a whole number, so a stored 72.9 loads as 72; the blur below keeps its
        // fraction.
        m_amount->setValue(int(storedNumber(saved.value(QStringLiteral("alpha")))));
        m_blur->setValue(storedNumber(saved.value(QStringLiteral("blur"))));
    }
    blockChildSignals(this, false);
    // The blocked boxes reported nothing, so the run for the loaded values has to be started here.
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyPosterization::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyPosterization::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyPosterization::onValueChanged()
{
    refreshPreview();
}

void EditorPropertyPosterization::onButtonClicked()
{
    // A result still on its way would be passed over for the one before it.
    if (isProcessing())
        return;
    // sender() has to be read inside the slot; it is what distinguishes Cancel from Apply.
    closeOrApply(sender(), m_result);
}
