#include "editor/distort/EditorPropertyKaleidoscope.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/BasicSimpleFilters.h"
#include "editor/basic/FilterSimpleWorker.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

const QString AmountKey = QStringLiteral("amount");
const QString AngleKey = QStringLiteral("angle");
const QString PointKey = QStringLiteral("pointparameters");
const int MinimumAmount = 0, MaximumAmount = 100, DefaultAmount = 50;
const int MinimumAngle = -180, MaximumAngle = 180, DefaultAngle = 0;

CoSliderBox* makeSlider(const QString& label, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertyKaleidoscope::EditorPropertyKaleidoscope(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(BasicSimpleFilters::createWorker(QStringLiteral("Kaleidoscope")))
{
    setActionName(QStringLiteral("Kaleidoscope"));
    m_amount = makeSlider(tr("amount"), contentFrame());
    m_amount->setRange(MinimumAmount, MaximumAmount);
    m_amount->setValue(DefaultAmount);
    m_angle = makeSlider(tr("angle"), contentFrame());
    // The stop puts 0 at the slider's middle.
    m_angle->setRange(MinimumAngle, 0, MaximumAngle);
    m_angle->setValue(DefaultAngle);
    for (CoSliderBox* box : {m_amount, m_angle}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyKaleidoscope::onValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_amount, m_angle});

    m_pointFrame = new EditorPointSelectFrame(contentFrame());
    m_pointFrame->setPointMode(0);
    contentLayout()->addWidget(m_pointFrame);
    connect(m_pointFrame, &EditorPointSelectFrame::changed, this, &EditorPropertyKaleidoscope::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()})
        connect(button, &QAbstractButton::clicked, this, &EditorPropertyKaleidoscope::onButtonClicked);
    setMaskEnabled(true, 0);
}

EditorPropertyKaleidoscope::~EditorPropertyKaleidoscope()
{
    stopRuns();
    delete m_worker;
}

void EditorPropertyKaleidoscope::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyKaleidoscope::deactivate()
{
    m_resultImage = QImage();
    m_pointFrame->reset();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyKaleidoscope::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Kaleidoscope"), QVariantMap());
    property.setText(tr("filter/kaleidoscope"));
    property[AmountKey] = double(m_amount->value());
    property[AngleKey] = double(m_angle->value());
    property[PointKey] = m_pointFrame->pointMap();
    return property;
}

void EditorPropertyKaleidoscope::loadActionProperty()
{
    blockChildSignals(this, true);
    m_amount->setValue(DefaultAmount);
    m_angle->setValue(DefaultAngle);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        m_amount->setValue(storedSliderValue(stored.value(AmountKey), MinimumAmount, MaximumAmount));
        m_angle->setValue(storedSliderValue(stored.value(AngleKey), MinimumAngle, MaximumAngle));
        m_pointFrame->setPointMap(storedCentreMap(stored.value(PointKey)));
    }
    blockChildSignals(this, false);
    // The frame reports when its view is ready; that starts the first preview.
    m_pointFrame->setImage(sourceImage());
}

void EditorPropertyKaleidoscope::onValueChanged()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertyKaleidoscope::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyKaleidoscope::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPropertyKaleidoscope::onButtonClicked()
{
    closeOrApply(sender(), m_resultImage);
}
