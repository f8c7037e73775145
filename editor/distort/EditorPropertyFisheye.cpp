#include "editor/distort/EditorPropertyFisheye.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/distort/FilterFisheyeWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

const QString AmountKey = QStringLiteral("amount");
const QString PointKey = QStringLiteral("pointparameters");
const QString TypeKey = QStringLiteral("type");
const int MinimumAmount = -100, MaximumAmount = 100, DefaultAmount = 50;

} // namespace

EditorPropertyFisheye::EditorPropertyFisheye(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterFisheyeWorker)
{
    setActionName(QStringLiteral("Fisheye"));
    m_amount = new CoSliderBox(false, contentFrame());
    m_amount->setSliderType(1);
    m_amount->setLabel(tr("amount"));
    m_amount->setRange(MinimumAmount, 0, MaximumAmount);
    m_amount->setValue(DefaultAmount);
    m_amount->setTracking(false);
    contentLayout()->addWidget(m_amount);
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorPropertyFisheye::onValueChanged);

    m_pointFrame = new EditorPointSelectFrame(contentFrame());
    m_pointFrame->setPointMode(0);
    contentLayout()->addWidget(m_pointFrame);
    connect(m_pointFrame, &EditorPointSelectFrame::changed, this, &EditorPropertyFisheye::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()})
        connect(button, &QAbstractButton::clicked, this, &EditorPropertyFisheye::onButtonClicked);
    setMaskEnabled(true, 0);
}

EditorPropertyFisheye::~EditorPropertyFisheye()
{
    stopRuns();
    delete m_worker;
}

void EditorPropertyFisheye::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true);
}

void EditorPropertyFisheye::deactivate()
{
    m_resultImage = QImage();
    m_pointFrame->reset();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyFisheye::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Fisheye"), QVariantMap());
    property.setText(tr("filter/fisheye"));
    property[PointKey] = m_pointFrame->pointMap();
    property[AmountKey] = double(m_amount->value());
    property[TypeKey] = QStringLiteral("fisheye");
    if (applyButton())
        applyButton()->setEnabled(property.value(AmountKey).toInt() != 0);
    return property;
}

void EditorPropertyFisheye::loadActionProperty()
{
    const bool wasBlocked = m_amount->blockSignals(true);
    m_amount->setValue(DefaultAmount);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        m_amount->setValue(storedSliderValue(stored.value(AmountKey), MinimumAmount, MaximumAmount));
        m_pointFrame->setPointMap(storedCentreMap(stored.value(PointKey)));
    }
    m_amount->blockSignals(wasBlocked);
    // The frame reports when its view is ready; that starts the first preview.
    m_pointFrame->setImage(sourceImage());
}

void EditorPropertyFisheye::onValueChanged()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertyFisheye::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyFisheye::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPropertyFisheye::onButtonClicked()
{
    closeOrApply(sender(), m_resultImage);
}
