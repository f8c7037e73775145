#include "editor/artistic/EditorPropertyEdge.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/artistic/FilterEdgeWorker.h"
#include "editor/core/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/StoredValue.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

} // namespace

EditorPropertyEdge::EditorPropertyEdge(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterEdgeWorker)
{
    setActionName(QStringLiteral("Edge"));
    contentLayout()->addWidget(new QLabel(text("type"), contentFrame()));
    auto* typeBox = new QVBoxLayout;
    typeBox->setSpacing(0);
    typeBox->setContentsMargins(11, 0, 0, 0);
    m_types = new QButtonGroup(this);
    m_types->setExclusive(true);
    const char* names[] = {"filter/sobeledge", "filter/cannyedge"};
    for (int type = 0; type < 2; ++type) {
        auto* button = new QRadioButton(text(names[type]), contentFrame());
        m_types->addButton(button, type);
        typeBox->addWidget(button);
    }
    m_types->button(0)->setChecked(true);
    contentLayout()->addLayout(typeBox);

    m_amount = new CoSliderBox(false, contentFrame());
    m_amount->setSliderType(CoSlider::Bar);
    m_amount->setLabel(text("amount"));
    m_amount->setRange(5, 50, 100);
    m_amount->setTracking(false);
    m_amount->setDefaultValue(50);
    m_amount->setValue(50);
    contentLayout()->addWidget(m_amount);

    connect(m_types, &QButtonGroup::idClicked, this, &EditorPropertyEdge::onValueChanged);
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorPropertyEdge::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyEdge::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyEdge::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyEdge::~EditorPropertyEdge()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyEdge::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyEdge::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyEdge::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Edge"), {{QStringLiteral("type"), m_types->checkedId()},
                                                     {QStringLiteral("amount"), m_amount->value()}});
    property.setText(text("filter/edge"));
    return property;
}

void EditorPropertyEdge::loadActionProperty()
{
    blockChildSignals(this, true);
    m_amount->setValue(50);
    m_types->button(0)->setChecked(true);
    const QVariantMap values = actionProperty().parameters();
    if (!values.isEmpty()) {
        m_amount->setValue(StoredValue::truncated(values.value(QStringLiteral("amount")), 50));
        // A stored type the page does not offer keeps Sobel.
        if (QAbstractButton* button = m_types->button(values.value(QStringLiteral("type")).toInt()))
            button->setChecked(true);
    }
    blockChildSignals(this, false);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyEdge::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyEdge::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyEdge::onValueChanged()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyEdge::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}
