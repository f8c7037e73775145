#include "editor/distort/EditorPropertySwirl.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/BasicSimpleFilters.h"
#include "editor/basic/FilterSimpleWorker.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace {

const QString AmountKey = QStringLiteral("amount");
const QString ReverseKey = QStringLiteral("reverse");
const QString PointKey = QStringLiteral("pointparameters");
const int MinimumAmount = 1, MaximumAmount = 200, DefaultAmount = 100;

} // namespace

EditorPropertySwirl::EditorPropertySwirl(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(BasicSimpleFilters::createWorker(QStringLiteral("Swirl")))
{
    setActionName(QStringLiteral("Swirl"));
    m_amount = new CoSliderBox(false, contentFrame());
    m_amount->setSliderType(1);
    m_amount->setLabel(tr("amount"));
    m_amount->setRange(MinimumAmount, MaximumAmount);
    m_amount->setValue(DefaultAmount);
    m_amount->setTracking(false);
    contentLayout()->addWidget(m_amount);
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorPropertySwirl::onValueChanged);

    m_reverse = new QCheckBox(tr("filteroption/reverse"), contentFrame());
    contentLayout()->addWidget(m_reverse);
    connect(m_reverse, &QCheckBox::clicked, this, &EditorPropertySwirl::onValueChanged);

    m_pointFrame = new EditorPointSelectFrame(contentFrame());
    m_pointFrame->setPointMode(0);
    contentLayout()->addWidget(m_pointFrame);
    connect(m_pointFrame, &EditorPointSelectFrame::changed, this, &EditorPropertySwirl::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()})
        connect(button, &QAbstractButton::clicked, this, &EditorPropertySwirl::onButtonClicked);
    setMaskEnabled(true, 0);
}

EditorPropertySwirl::~EditorPropertySwirl()
{
    stopRuns();
    delete m_worker;
}

void EditorPropertySwirl::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true);
}

void EditorPropertySwirl::deactivate()
{
    m_resultImage = QImage();
    m_pointFrame->reset();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertySwirl::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Swirl"), QVariantMap());
    property.setText(tr("filter/swirl"));
    property[PointKey] = m_pointFrame->pointMap();
    property[AmountKey] = double(m_amount->value());
    property[ReverseKey] = m_reverse->isChecked();
    return property;
}

void EditorPropertySwirl::loadActionProperty()
{
    blockChildSignals(this, true);
    m_amount->setValue(DefaultAmount);
    m_reverse->setChecked(false);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        m_amount->setValue(storedSliderValue(stored.value(AmountKey), MinimumAmount, MaximumAmount));
        m_reverse->setChecked(stored.value(ReverseKey).toBool());
        m_pointFrame->setPointMap(storedCentreMap(stored.value(PointKey)));
    }
    blockChildSignals(this, false);
    // The frame reports when its view is ready; that starts the first preview.
    m_pointFrame->setImage(sourceImage());
}

void EditorPropertySwirl::onValueChanged()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertySwirl::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertySwirl::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPropertySwirl::onButtonClicked()
{
    closeOrApply(sender(), m_resultImage);
}
