#include "editor/lines/EditorPropertyLines.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/LineCapComboBox.h"
#include "common/widgets/LinePatternComboBox.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/lines/FilterLinesWorker.h"
#include "editor/lines/LineEffectTypes.h"
#include "editor/lines/LinePageControls.h"
#include "editor/lines/LinePatternRender.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int DefaultType = 3; // "backslash"
constexpr int TypeCount = 6;
constexpr double DefaultDensity = 50;
constexpr double DefaultThickness = 5;
constexpr double DefaultAngle = 30;
const QString DefaultCap = QStringLiteral("square");

} // namespace

EditorPropertyLines::EditorPropertyLines(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterLinesWorker)
{
    setActionName(QStringLiteral("Lines"));
    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();

    m_types = new QButtonGroup(this);
    QHBoxLayout* typeRow = LinePageControls::makeTypeButtons(content, TypeCount, m_types);
    layout->addLayout(typeRow);
    m_density = LinePageControls::addSlider(layout, content, tr("filteroption/density"), 1, 50, 100);
    m_thickness = LinePageControls::addSlider(layout, content, tr("thickness"), 1, 30, 100);
    m_angle = LinePageControls::addSlider(layout, content, tr("angle"), -90, 0, 90);
    // Four equal parts of travel: -90 to -45, -45 to 0, 0 to 45, 45 to 90.
    m_angle->setRange(-90, {-45, 0, 45}, 90);
    // Rows of buttons and boxes end where the sliders' bars end.
    const int spinArea = m_density->spinBoxAreaWidth();
    typeRow->addSpacing(spinArea);

    m_fill = LinePageControls::makeFillButton(content);
    layout->addWidget(m_fill);

    auto* boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(0, 0, 0, 0);
    boxRow->setSpacing(2);
    m_pattern = new LinePatternComboBox(content);
    m_cap = new LineCapComboBox(content);
    WheelEventEater::instance()->attachComboBox(m_pattern);
    WheelEventEater::instance()->attachComboBox(m_cap);
    boxRow->addWidget(m_pattern, 6);
    boxRow->addWidget(m_cap, 1);
    boxRow->addSpacing(spinArea);
    layout->addLayout(boxRow);

    for (CoSliderBox* box : {m_density, m_thickness, m_angle})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLines::onValueChanged);
    connect(m_fill, &CoBrushButton::brushChanged, this, &EditorPropertyLines::onValueChanged);
    for (QComboBox* box : {static_cast<QComboBox*>(m_pattern), static_cast<QComboBox*>(m_cap)})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EditorPropertyLines::onValueChanged);
    connect(m_types, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &EditorPropertyLines::onButtonGroupClicked);

    {
        ChildSignalBlocker blocker(this);
        LinePageControls::selectType(m_types, DefaultType);
        m_density->setValue(DefaultDensity);
        m_thickness->setValue(DefaultThickness);
        m_angle->setValue(DefaultAngle);
        m_fill->setBrush(CoBrush(LinePageControls::storedFill()));
        m_pattern->setCurrentIndex(0);
        m_cap->setCurrentIndex(m_cap->findData(DefaultCap));
    }
    updateAngleVisibility();

    addCompareButton(0);
    addResetButton();
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyLines::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyLines::~EditorPropertyLines()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyLines::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyLines::deactivate()
{
    m_result = QImage();
    LinePageControls::storeFill(m_fill->brush());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyLines::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Lines"), QVariantMap());
    property.setText(tr("filter/lines"));
    property[QStringLiteral("type")] = LineEffectTypes::nameAt(LineEffectTypes::Lines, m_types->checkedId());
    property[QStringLiteral("density")] = m_density->value();
    property[QStringLiteral("thickness")] = m_thickness->value();
    property[QStringLiteral("angle")] = m_angle->value();
    property[QStringLiteral("brush")] = m_fill->brush().toString();
    property[QStringLiteral("pattern")] = m_pattern->currentData().toString();
    property[QStringLiteral("cap")] = m_cap->currentData().toString();
    return property;
}

void EditorPropertyLines::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyLines::loadActionProperty()
{
    {
        ChildSignalBlocker blocker(this);
        m_fill->setBrush(CoBrush(LinePageControls::storedFill()));
        const QVariantMap saved = actionProperty().parameters();
        if (!saved.isEmpty()) {
            using LinePatternRender::wholeValue;
            LinePageControls::selectType(
                m_types,
                LineEffectTypes::indexOf(LineEffectTypes::Lines, saved.value(QStringLiteral("type")).toString()));
            m_density->setValue(wholeValue(saved, QStringLiteral("density"), 1, 100));
            m_thickness->setValue(wholeValue(saved, QStringLiteral("thickness"), 1, 100));
            m_angle->setValue(wholeValue(saved, QStringLiteral("angle"), -90, 90));
            m_fill->setBrush(CoBrush(saved.value(QStringLiteral("brush")).toString()));
            // A value a box does not offer leaves it where it is.
            const int pattern = m_pattern->findData(saved.value(QStringLiteral("pattern")).toString());
            if (pattern >= 0)
                m_pattern->setCurrentIndex(pattern);
            const int cap = m_cap->findData(saved.value(QStringLiteral("cap")).toString());
            if (cap >= 0)
                m_cap->setCurrentIndex(cap);
        }
    }
    updateAngleVisibility();
    requestPreview();
}

void EditorPropertyLines::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyLines::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyLines::resetControls()
{
    {
        ChildSignalBlocker blocker(this);
        m_density->setValue(DefaultDensity);
        m_thickness->setValue(DefaultThickness);
        m_angle->setValue(DefaultAngle);
    }
    updateAngleVisibility();
}

void EditorPropertyLines::updateAngleVisibility()
{
    m_angle->setVisible(m_types->checkedId() > 2);
}

void EditorPropertyLines::onValueChanged()
{
    requestPreview();
}

void EditorPropertyLines::onButtonGroupClicked(QAbstractButton*)
{
    updateAngleVisibility();
    requestPreview();
}

void EditorPropertyLines::onButtonClicked()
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
