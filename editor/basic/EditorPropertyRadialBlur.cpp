#include "editor/basic/EditorPropertyRadialBlur.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/BasicSimpleFilters.h"
#include "editor/basic/FilterSimpleWorker.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

const QString AngleKey = QStringLiteral("angle");
const QString PointKey = QStringLiteral("pointparameters");
const int MinimumAngle = 1, MaximumAngle = 20, DefaultAngle = 5;

} // namespace

EditorPropertyRadialBlur::EditorPropertyRadialBlur(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(BasicSimpleFilters::createWorker(QStringLiteral("RadialBlur")))
{
    setActionName(QStringLiteral("RadialBlur"));
    m_angle = new CoSliderBox(false, contentFrame());
    m_angle->setSliderType(1);
    m_angle->setLabel(tr("angle"));
    m_angle->setRange(MinimumAngle, MaximumAngle);
    m_angle->setValue(DefaultAngle);
    m_angle->setTracking(false);
    contentLayout()->addWidget(m_angle);
    connect(m_angle, &CoSliderBox::valueChanged, this, &EditorPropertyRadialBlur::onValueChanged);

    m_pointFrame = new EditorPointSelectFrame(contentFrame());
    m_pointFrame->setPointMode(0);
    contentLayout()->addWidget(m_pointFrame);
    connect(m_pointFrame, &EditorPointSelectFrame::changed, this, &EditorPropertyRadialBlur::onValueChanged);

    addCompareButton(1);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()})
        connect(button, &QAbstractButton::clicked, this, &EditorPropertyRadialBlur::onButtonClicked);
    setMaskEnabled(true, 0);
}

EditorPropertyRadialBlur::~EditorPropertyRadialBlur()
{
    stopRuns();
    delete m_worker;
}

void EditorPropertyRadialBlur::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true);
}

void EditorPropertyRadialBlur::deactivate()
{
    m_resultImage = QImage();
    m_pointFrame->reset();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyRadialBlur::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("RadialBlur"), QVariantMap());
    property.setText(tr("filter/radialblur"));
    property[AngleKey] = double(m_angle->value());
    property[PointKey] = m_pointFrame->pointMap();
    return property;
}

void EditorPropertyRadialBlur::loadActionProperty()
{
    const bool wasBlocked = m_angle->blockSignals(true);
    m_angle->setValue(DefaultAngle);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        m_angle->setValue(storedSliderValue(stored.value(AngleKey), MinimumAngle, MaximumAngle));
        m_pointFrame->setPointMap(storedCentreMap(stored.value(PointKey)));
    }
    m_angle->blockSignals(wasBlocked);
    // The frame reports when its view is ready; that starts the first preview.
    m_pointFrame->setImage(sourceImage());
}

void EditorPropertyRadialBlur::onValueChanged()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertyRadialBlur::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyRadialBlur::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPropertyRadialBlur::onButtonClicked()
{
    closeOrApply(sender(), m_resultImage);
}
