#include "editor/color/EditorPropertyHueReplacement.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorMagnifier.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterHueReplacementWorker.h"
#include "editor/color/HueGrooveSlider.h"
#include "editor/color/KeyColorRow.h"
#include "editor/core/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/StoredValue.h"

#include <QButtonGroup>
#include <QColor>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

} // namespace

EditorPropertyHueReplacement::EditorPropertyHueReplacement(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterHueReplacementWorker)
{
    setActionName(QStringLiteral("HueReplacement"));
    // The page sets the view's cursor itself.
    setViewOption(ViewPressCompare, false);
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();

    m_keyFrame = new QFrame(content);
    auto* keyLayout = new QVBoxLayout(m_keyFrame);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    m_group = new QButtonGroup(this);
    keyLayout->addLayout(KeyColorRow::build(m_keyFrame, m_group));
    connect(m_group, &QButtonGroup::idClicked, this, &EditorPropertyHueReplacement::onModeButtonClicked);
    m_range = addBox(keyLayout, m_keyFrame, tr("filteroption/colorrange"));
    m_range->setRange(0, 60);
    connect(m_range, &CoSliderBox::valueChanged, this, &EditorPropertyHueReplacement::onParameterChanged);
    layout->addWidget(m_keyFrame);

    auto* separator = new QFrame(content);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    m_optionsFrame = new QFrame(content);
    auto* optionsLayout = new QVBoxLayout(m_optionsFrame);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    m_hue = HueGrooveSlider::create(tr("color/hue"), m_optionsFrame);
    optionsLayout->addWidget(m_hue);
    connect(m_hue, &CoSlider::valueChanged, this, &EditorPropertyHueReplacement::onParameterChanged);
    m_saturation = addBox(optionsLayout, m_optionsFrame, tr("color/saturation"));
    m_lightness = addBox(optionsLayout, m_optionsFrame, tr("color/lightness"));
    for (CoSliderBox* box : {m_saturation, m_lightness}) {
        box->setRange(-100, 0, 100);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyHueReplacement::onParameterChanged);
    }
    layout->addWidget(m_optionsFrame);
    CoSliderBox::alignSpinBoxWidths({m_range, m_saturation, m_lightness});

    addCompareButton(0);
    addResetButton();
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()})
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyHueReplacement::onButtonClicked);
    }
    setMaskEnabled(true, MaskFollowsFilter);
}

EditorPropertyHueReplacement::~EditorPropertyHueReplacement()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

quint32 EditorPropertyHueReplacement::swatchColor(int mode)
{
    if (mode >= 1 && mode <= 12)
        return QColor::fromHsv((mode - 1) * 30, 255, 255, 255).rgba();
    if (mode == 13)
        return qRgba(0, 0, 0, 255);
    if (mode == 14)
        return qRgba(255, 255, 255, 255);
    return 0;
}

void EditorPropertyHueReplacement::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyHueReplacement::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyHueReplacement::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("HueReplacement"), QVariantMap());
    property.setText(tr("filter/colorreplacement"));
    const quint32 key = m_mode == 0 ? (m_picked ? m_pickedColor : 0u) : swatchColor(m_mode);
    property.insert({{QStringLiteral("color"), uint(key)},
                     {QStringLiteral("tolerance"), m_range->value()},
                     {QStringLiteral("hue"), m_hue->value()},
                     {QStringLiteral("saturation"), m_saturation->value()},
                     {QStringLiteral("lightness"), m_lightness->value()}});
    return property;
}

void EditorPropertyHueReplacement::onModeButtonClicked(int id)
{
    m_mode = id;
    onParameterChanged();
}

void EditorPropertyHueReplacement::onParameterChanged()
{
    if (m_mode != 0 || m_picked)
        processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyHueReplacement::onViewLeaveEvent(QEvent*)
{
    hideColorMagnifier();
}

void EditorPropertyHueReplacement::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    EditorPropertyWidget::onSceneMouseEvent(event);
    if (event->isAccepted())
        return;
    if (event->type() == QEvent::GraphicsSceneMouseMove) {
        magnifySourceAt(event->scenePos());
    } else if (event->type() == QEvent::GraphicsSceneMousePress) {
        const QPoint p = mapSceneToImage(event->scenePos());
        const QImage source = sourceImage();
        if (!source.rect().contains(p))
            return;
        event->accept();
        m_mode = 0;
        m_picked = true;
        m_pickedColor = source.pixel(p);
        m_group->button(0)->setChecked(true);
        onParameterChanged();
    }
}

void EditorPropertyHueReplacement::setIdleControls()
{
    m_group->button(0)->setChecked(true);
    m_mode = 0;
    m_picked = false;
    if (applyButton()) {
        compareButton()->setEnabled(false);
        resetButton()->setEnabled(false);
        applyButton()->setEnabled(historyFlag());
    }
    m_range->setEnabled(false);
    m_optionsFrame->setEnabled(false);
    setMaskFrameEnabled(false);
}

void EditorPropertyHueReplacement::onButtonClicked()
{
    if (sender() == resetButton()) {
        m_result = sourceImage();
        setPreviewImage(m_result);
        setIdleControls();
    } else if (sender() == cancelButton()) {
        closePage();
    } else if (sender() == applyButton()) {
        apply(historyFlag() ? QImage() : m_result);
    }
}

void EditorPropertyHueReplacement::processFinished(const QImage& image, const ActionProperty& property,
                                                   int filterResult)
{
    // The property is the one the history will record: the mask run's request is not part of it.
    const_cast<ActionProperty&>(property).remove(QStringLiteral("makeMaskBitmapImage"));
    if (filterResult == 0) {
        m_result = image;
        setPreviewImage(image);
        if (applyButton()) {
            compareButton()->setEnabled(true);
            applyButton()->setEnabled(true);
            resetButton()->setEnabled(!isMaskItemVisible());
        }
        m_range->setEnabled(true);
        m_optionsFrame->setEnabled(true);
        setMaskFrameEnabled(true);
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyHueReplacement::maskStateChanged(bool activated)
{
    if (activated) {
        if (resetButton())
            resetButton()->setEnabled(false);
        m_keyFrame->setEnabled(false);
        ActionProperty property = buildActionProperty(false);
        property[QStringLiteral("makeMaskBitmapImage")] = true;
        processImage(sourceImage(), property);
    } else {
        if (resetButton())
            resetButton()->setEnabled(m_picked);
        m_keyFrame->setEnabled(true);
    }
}

void EditorPropertyHueReplacement::loadActionProperty()
{
    setViewPanEnabled(false);
    setViewCursor(pickerCursor());
    setObjectLayerVisible(false);
    setIdleControls();
    blockChildSignals(this, true);
    m_range->setValue(20);
    m_hue->setValue(180);
    m_saturation->setValue(0);
    m_lightness->setValue(0);
    m_result = sourceImage();
    const QVariantMap stored = actionProperty().parameters();
    if (stored.isEmpty()) {
        setPreviewImage(m_result);
    } else {
        bool ok = false;
        const quint32 key = stored.value(QStringLiteral("color")).toUInt(&ok);
        for (int mode = 1; ok && mode <= 14 && m_mode == 0; ++mode) {
            if (key == swatchColor(mode))
                m_mode = mode;
        }
        if (m_mode == 0 && ok && key != 0) {
            m_pickedColor = key;
            m_picked = true;
        }
        m_range->setValue(StoredValue::integer(stored, "tolerance", 20, 0, 60));
        m_hue->setValue(StoredValue::integer(stored, "hue", 180, 0, 360));
        m_saturation->setValue(StoredValue::integer(stored, "saturation", 0, -100, 100));
        m_lightness->setValue(StoredValue::integer(stored, "lightness", 0, -100, 100));
        m_group->button(m_mode)->setChecked(true);
        onParameterChanged();
    }
    blockChildSignals(this, false);
}

void EditorPropertyHueReplacement::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}
