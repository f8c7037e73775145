/*
 * Two sliders are turned into a "MotionBlur" property, and a filter run on the source image
 * previews it. A slider change reaches onValueChanged, which builds the property and calls
 * processImage; startProcessing hands the job to the processor with this page's worker, and
 * processFinished keeps the outcome in m_resultImage. The cancel and apply buttons then pass that
 * image to closeOrApply. Loading a stored property sets the sliders with signals blocked and
 * starts one preview at the end.
 */
#include "editor/basic/EditorPropertyMotionBlur.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pageparts/BasicSimpleFilters.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

const QString AmountKey = QStringLiteral("amount");
const QString AngleKey = QStringLiteral("angle");
// The same limits set up the sliders and bound the values read back from a stored property, so the
// two must change together.
const int MinimumAmount = 1, MaximumAmount = 100, DefaultAmount = 80;
const int MinimumAngle = 0, MaximumAngle = 360;

CoSliderBox* makeSlider(const QString& label, int minimum, int maximum, int value, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setTracking(false);
    return box;
}

} // namespace

// makeSlider gives each slider its value before valueChanged is connected, so building the page
// does not start a preview.
EditorPropertyMotionBlur::EditorPropertyMotionBlur(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(BasicSimpleFilters::createWorker(QStringLiteral("MotionBlur")))
{
    setActionName(QStringLiteral("MotionBlur"));
    m_amount = makeSlider(tr("amount"), MinimumAmount, MaximumAmount, DefaultAmount, contentFrame());
    m_angle = makeSlider(tr("angle"), MinimumAngle, MaximumAngle, 0, contentFrame());
    for (CoSliderBox* box : {m_amount, m_angle}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyMotionBlur::onValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_amount, m_angle});

    addCompareButton(1);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    for (CoIconButton* button : {cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyMotionBlur::onButtonClicked);
    setMaskEnabled(true, 0);
}

// The processor works with a plain pointer to m_worker, so runs are stopped before the worker is
// deleted.
EditorPropertyMotionBlur::~EditorPropertyMotionBlur()
{
    stopRuns();
    delete m_worker;
}

void EditorPropertyMotionBlur::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true);
}

// Dropping the picture here means previewResultImage returns a null image once the page is left.
void EditorPropertyMotionBlur::deactivate()
{
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

// The flag is ignored: a preview and a final run get the same parameters, such as amount 80 and
// angle 0 for the defaults.
ActionProperty EditorPropertyMotionBlur::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("MotionBlur"), QVariantMap());
    property.setText(tr("filter/motionblur"));
    property[AmountKey] = double(m_amount->value());
    property[AngleKey] = double(m_angle->value());
    return property;
}

void EditorPropertyMotionBlur::loadActionProperty()
{
    // Without the block, each setValue below could start a preview of its own with half-loaded
    // values; the direct onValueChanged call at the end replaces them all.
    blockChildSignals(this, true);
    m_amount->setValue(DefaultAmount);
    m_angle->setValue(0);
    const ActionProperty stored = actionProperty();
    // An empty map means there is nothing stored, and the defaults set above stay.
    if (!stored.parameters().isEmpty()) {
        m_amount->setValue(storedSliderValue(stored.value(AmountKey), MinimumAmount, MaximumAmount));
        m_angle->setValue(storedSliderValue(stored.value(AngleKey), MinimumAngle, MaximumAngle));
    }
    blockChildSignals(this, false);
    onValueChanged();
}

void EditorPropertyMotionBlur::onValueChanged()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertyMotionBlur::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyMotionBlur::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

// sender() tells closeOrApply which button was clicked, so this works only as a slot reached
// through a signal.
void EditorPropertyMotionBlur::onButtonClicked()
{
    closeOrApply(sender(), m_resultImage);
}
