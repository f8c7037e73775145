#include "editor/lines/EditorPropertyConcentric.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/LinePatternComboBox.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/lines/FilterConcentricWorker.h"
#include "editor/lines/LineEffectTypes.h"
#include "editor/lines/LinePageControls.h"
#include "editor/lines/LinePatternRender.h"
#include "editor/shell/pages/EditorPointSelectFrame.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int DefaultType = 0; // "circle"
constexpr int TypeCount = 5;
constexpr double DefaultDensity = 50;
constexpr double DefaultThickness = 5;
constexpr double DefaultInnerRadius = 30;
constexpr double DefaultOuterRadius = 100;

} // namespace

EditorPropertyConcentric::EditorPropertyConcentric(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterConcentricWorker)
{
    setActionName(QStringLiteral("Concentric"));
    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();

    m_types = new QButtonGroup(this);
    QHBoxLayout* typeRow = LinePageControls::makeTypeButtons(content, TypeCount, m_types);
    layout->addLayout(typeRow);
    m_density = LinePageControls::addSlider(layout, content, tr("filteroption/density"), 1, 50, 100);
    m_thickness = LinePageControls::addSlider(layout, content, tr("thickness"), 1, 30, 100);
    m_innerRadius = LinePageControls::addSlider(layout, content, tr("filteroption/innerradius"), 1, 30, 100);
    m_outerRadius = LinePageControls::addSlider(layout, content, tr("filteroption/outerradius"), 1, 30, 100);
    // Rows of buttons end where the sliders' bars end.
    const int spinArea = m_density->spinBoxAreaWidth();
    typeRow->addSpacing(spinArea);

    m_fill = LinePageControls::makeFillButton(content);
    layout->addWidget(m_fill);

    auto* patternRow = new QHBoxLayout;
    patternRow->setContentsMargins(0, 0, 0, 0);
    patternRow->setSpacing(0);
    m_pattern = new LinePatternComboBox(content);
    WheelEventEater::instance()->attachComboBox(m_pattern);
    patternRow->addWidget(m_pattern);
    patternRow->addSpacing(spinArea);
    layout->addLayout(patternRow);

    m_point = LinePageControls::makePointFrame(content);
    layout->addWidget(m_point);

    for (CoSliderBox* box : {m_density, m_thickness, m_innerRadius, m_outerRadius})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyConcentric::onValueChanged);
    connect(m_fill, &CoBrushButton::brushChanged, this, &EditorPropertyConcentric::onValueChanged);
    connect(m_pattern, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyConcentric::onValueChanged);
    connect(m_point, &EditorPointSelectFrame::changed, this, &EditorPropertyConcentric::onValueChanged);
    connect(m_types, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &EditorPropertyConcentric::onButtonGroupClicked);

    {
        ChildSignalBlocker blocker(this);
        LinePageControls::selectType(m_types, DefaultType);
        m_density->setValue(DefaultDensity);
        m_thickness->setValue(DefaultThickness);
        m_innerRadius->setValue(DefaultInnerRadius);
        m_outerRadius->setValue(DefaultOuterRadius);
        m_fill->setBrush(CoBrush(LinePageControls::storedFill()));
        m_pattern->setCurrentIndex(0);
    }

    addCompareButton(0);
    addResetButton();
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyConcentric::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyConcentric::~EditorPropertyConcentric()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyConcentric::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyConcentric::deactivate()
{
    m_result = QImage();
    m_point->reset();
    LinePageControls::storeFill(m_fill->brush());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyConcentric::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Concentric"), QVariantMap());
    property.setText(tr("filter/concentric"));
    property[QStringLiteral("type")] = LineEffectTypes::nameAt(LineEffectTypes::Concentric, m_types->checkedId());
    property[QStringLiteral("density")] = m_density->value();
    property[QStringLiteral("thickness")] = m_thickness->value();
    property[QStringLiteral("innerRadius")] = m_innerRadius->value();
    property[QStringLiteral("outerRadius")] = m_outerRadius->value();
    property[QStringLiteral("brush")] = m_fill->brush().toString();
    property[QStringLiteral("pattern")] = m_pattern->currentData().toString();
    property[QStringLiteral("pointparameters")] = m_point->pointMap();
    return property;
}

void EditorPropertyConcentric::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyConcentric::loadActionProperty()
{
    {
        ChildSignalBlocker blocker(this);
        m_fill->setBrush(CoBrush(LinePageControls::storedFill()));
        // A fresh page starts from the centre, not from a point an earlier action left behind.
        m_point->setPointMap(QVariantMap());
        const QVariantMap saved = actionProperty().parameters();
        if (!saved.isEmpty()) {
            using LinePatternRender::wholeValue;
            LinePageControls::selectType(m_types, LineEffectTypes::indexOf(
                                                      LineEffectTypes::Concentric,
                                                      saved.value(QStringLiteral("type")).toString()));
            m_density->setValue(wholeValue(saved, QStringLiteral("density"), 1, 100));
            m_thickness->setValue(wholeValue(saved, QStringLiteral("thickness"), 1, 100));
            m_innerRadius->setValue(wholeValue(saved, QStringLiteral("innerRadius"), 1, 100));
            m_outerRadius->setValue(wholeValue(saved, QStringLiteral("outerRadius"), 1, 100));
            m_fill->setBrush(CoBrush(saved.value(QStringLiteral("brush")).toString()));
            // A pattern the box does not offer leaves it where it is.
            const int pattern = m_pattern->findData(saved.value(QStringLiteral("pattern")).toString());
            if (pattern >= 0)
                m_pattern->setCurrentIndex(pattern);
            m_point->setPointMap(LinePageControls::safePointMap(saved.value(QStringLiteral("pointparameters"))));
        }
    }
    // The frame lays out and reports a change, which asks for the first preview.
    m_point->setImage(sourceImage());
}

void EditorPropertyConcentric::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyConcentric::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyConcentric::resetControls()
{
    ChildSignalBlocker blocker(this);
    m_density->setValue(DefaultDensity);
    m_thickness->setValue(DefaultThickness);
    m_innerRadius->setValue(DefaultInnerRadius);
    m_outerRadius->setValue(DefaultOuterRadius);
}

void EditorPropertyConcentric::onValueChanged()
{
    requestPreview();
}

void EditorPropertyConcentric::onButtonGroupClicked(QAbstractButton*)
{
    requestPreview();
}

void EditorPropertyConcentric::onButtonClicked()
{
    QObject* from = sender();
    if (from == resetButton()) {
        resetControls();
        requestPreview();
    } else if (from == cancelButton()) {
        closePage();
    } else if (from == applyButton()) {
        apply(m_result);
    }
}
