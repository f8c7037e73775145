#include "editor/artistic/EditorPropertyMosaic.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/artistic/FilterMosaicWorker.h"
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

constexpr int TypeCount = 4;

} // namespace

EditorPropertyMosaic::EditorPropertyMosaic(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterMosaicWorker)
{
    setActionName(QStringLiteral("Mosaic"));
    contentLayout()->addWidget(new QLabel(text("type"), contentFrame()));
    auto* typeBox = new QVBoxLayout;
    typeBox->setSpacing(0);
    typeBox->setContentsMargins(11, 0, 0, 0);
    m_types = new QButtonGroup(this);
    for (int type = 0; type < TypeCount; ++type) {
        auto* button = new QRadioButton(text("brush/mosaic") + QStringLiteral(" #%1").arg(type + 1), contentFrame());
        button->setCheckable(true);
        m_types->addButton(button, type);
        typeBox->addWidget(button);
    }
    m_types->button(0)->setChecked(true);
    contentLayout()->addLayout(typeBox);

    m_amount = new CoSliderBox(false, contentFrame());
    m_amount->setSliderType(CoSlider::Bar);
    m_amount->setLabel(text("amount"));
    m_amount->setRange(1, 100);
    m_amount->setTracking(false);
    m_amount->setDefaultValue(50);
    m_amount->setValue(50);
    contentLayout()->addWidget(m_amount);

    connect(m_types, &QButtonGroup::idClicked, this, &EditorPropertyMosaic::onValueChanged);
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorPropertyMosaic::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyMosaic::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyMosaic::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyMosaic::~EditorPropertyMosaic()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyMosaic::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyMosaic::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyMosaic::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Mosaic"), {{QStringLiteral("amount"), m_amount->value()},
                                                       {QStringLiteral("type"), m_types->checkedId()}});
    property.setText(text("brush/mosaic"));
    return property;
}

void EditorPropertyMosaic::loadActionProperty()
{
    blockChildSignals(this, true);
    m_amount->setValue(50);
    m_types->button(0)->setChecked(true);
    const QVariantMap values = actionProperty().parameters();
    if (!values.isEmpty()) {
        m_amount->setValue(StoredValue::truncated(values.value(QStringLiteral("amount")), 50));
        // A stored type the page does not offer keeps the first one.
        if (QAbstractButton* button = m_types->button(values.value(QStringLiteral("type")).toInt()))
            button->setChecked(true);
    }
    blockChildSignals(this, false);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyMosaic::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyMosaic::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyMosaic::onValueChanged()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyMosaic::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}
