#include "editor/basic/EditorPropertyMiniature.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/basic/EditorMiniatureItem.h"
#include "editor/basic/FilterMiniatureWorker.h"
#include "editor/mask/EditorGradientRubberBand.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

CoSliderBox* makeSlider(const QString& label, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setRange(0, 50, 100);
    box->setValue(50);
    box->setTracking(false);
    return box;
}

// Stored maps are outside input: a number that is not finite reads as 0 (the slider then
// stops at its end).
double storedNumber(const QVariantMap& parameters, const char* key)
{
    const double v = parameters.value(QLatin1String(key)).toDouble();
    return std::isfinite(v) ? std::clamp(v, -1.0e6, 1.0e6) : 0.0;
}

} // namespace

EditorPropertyMiniature::EditorPropertyMiniature(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    setActionName(QStringLiteral("Miniature"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_shapeTabs = new CoTabWidget(0, contentFrame());
    m_shapeTabs->addIconTab(1, QStringLiteral("editor_miniature_linear"));
    m_shapeTabs->addIconTab(2, QStringLiteral("editor_miniature_reflected"));
    m_shapeTabs->addIconTab(0, QStringLiteral("editor_miniature_circular"));
    m_shapeTabs->setPagesVisible(false);
    row->addWidget(m_shapeTabs);
    contentLayout()->addLayout(row);
    connect(m_shapeTabs, &CoTabWidget::valueChanged, this, &EditorPropertyMiniature::onModeButtonClicked);

    m_amount = makeSlider(tr("amount"), contentFrame());
    m_contrast = makeSlider(tr("color/contrast"), contentFrame());
    for (CoSliderBox* box : {m_amount, m_contrast}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyMiniature::onSliderBoxValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_amount, m_contrast});
    // Lines the shape tabs up with the sliders' bars.
    row->addSpacing(m_amount->spinBoxAreaWidth());

    addCompareButton(2);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyMiniature::onButtonClicked);
    }
    // Every press on the photo goes to the focus shape; holding it must not show the original.
    setViewOption(ViewPressCompare, false);
    m_worker = new FilterMiniatureWorker;
    m_item = new EditorMiniatureItem(this);
}

EditorPropertyMiniature::~EditorPropertyMiniature()
{
    stopRuns();
    delete m_worker;
    // The scene deletes the item when it goes first.
    delete m_item.data();
}

EditorMiniatureItem* EditorPropertyMiniature::item() const
{
    return m_item;
}

void EditorPropertyMiniature::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true, QSize());
}

void EditorPropertyMiniature::deactivate()
{
    if (m_item) {
        m_item->detach();
        removeOverlayItem(m_item);
    }
    m_contrastImage = QImage();
    m_blurredImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyMiniature::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Miniature"), QVariantMap());
    property.setText(tr("filter/miniature"));
    property[QStringLiteral("mode")] = QStringLiteral("all");
    property[QStringLiteral("amount")] = int(m_amount->value());
    property[QStringLiteral("contrast")] = int(m_contrast->value()) * 2 - 100;
    // Without a picture to place it on, the shape stays as it was recorded.
    const QVariantMap stored = actionProperty().parameters();
    if (m_item && !m_item->rect().isEmpty())
        property[QStringLiteral("miniatureParameters")] = m_item->miniatureParameters();
    else
        property[QStringLiteral("miniatureParameters")] = stored.value(QStringLiteral("miniatureParameters")).toMap();
    return property;
}

ActionProperty EditorPropertyMiniature::stageProperty(const char* mode)
{
    ActionProperty property = buildActionProperty(false);
    property[QStringLiteral("mode")] = QString::fromLatin1(mode);
    return property;
}

void EditorPropertyMiniature::loadActionProperty()
{
    setViewPanEnabled(false);
    blockChildSignals(this, true);
    m_amount->setValue(50);
    m_contrast->setValue(50);
    if (m_item) {
        // The overlay's coordinates are the image's, with the origin at its centre.
        addOverlayItem(m_item);
        // Opened without an editor (a macro step) the shape is laid on the step's own picture.
        m_item->setItemSize(editorArea() ? editorImageSize() : sourceImageSize());
    }
    const QVariantMap stored = actionProperty().parameters();
    if (stored.isEmpty() && m_item) {
        // A new shape starts circular, also after the page last showed another one.
        m_item->setShapeMode(0);
    }
    if (!stored.isEmpty()) {
        m_amount->setValue(storedNumber(stored, "amount"));
        m_contrast->setValue(storedNumber(stored, "contrast") / 2 + 50);
        if (m_item)
            m_item->setMiniatureParameters(stored.value(QStringLiteral("miniatureParameters")).toMap());
    }
    m_shapeTabs->setCurrentId(m_item ? m_item->shapeMode() : 0, true);
    blockChildSignals(this, false);
    if (m_item)
        m_item->flashHandles();
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (!source.isNull())
        processImage(source, stageProperty("contrast"));
}

void EditorPropertyMiniature::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyMiniature::processFinished(const QImage& result, const ActionProperty& property, int filterResult)
{
    // A run that comes back after the page closed starts nothing more.
    if (filterResult != 0 || !isActive())
        return;
    if (property.value(QStringLiteral("mode")).toString() == QLatin1String("contrast")) {
        m_contrastImage = result;
        if (m_item)
            m_item->setContrastImage(result);
        ActionProperty next = stageProperty("lensblur");
        next[QStringLiteral("isPostProcessing")] = true;
        if (!result.isNull())
            processImage(m_contrastImage, next);
        return;
    }
    m_blurredImage = result;
    setPreviewImage(result);
}

void EditorPropertyMiniature::compareImage(bool on)
{
    EditorPropertyWidget::compareImage(on);
    if (m_item)
        m_item->setVisible(!on);
}

void EditorPropertyMiniature::onViewEnterEvent(QEvent*)
{
    if (m_item)
        m_item->band()->pointerEntered();
}

void EditorPropertyMiniature::onViewLeaveEvent(QEvent*)
{
    if (m_item)
        m_item->band()->pointerLeft();
}

void EditorPropertyMiniature::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    // The focus shape's handles take the pointer instead of the pixel read-out.
    if (m_item && m_item->band()->handleSceneMouseEvent(event))
        event->accept();
}

void EditorPropertyMiniature::onModeButtonClicked(int id)
{
    if (!m_item || id < 0 || id > 2)
        return;
    m_item->setShapeMode(id);
    m_item->flashHandles();
}

void EditorPropertyMiniature::onSliderBoxValueChanged()
{
    if (sender() == m_amount) {
        // The contrast picture stays; only the blur runs again.
        if (!m_contrastImage.isNull())
            processImage(m_contrastImage, stageProperty("lensblur"));
        return;
    }
    const QImage source = sourceImage();
    if (!source.isNull())
        processImage(source, stageProperty("contrast"));
}

void EditorPropertyMiniature::onButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button)
        return;
    if (button == cancelButton()) {
        closePage();
    } else if (button == applyButton()) {
        // While a preview run is out, its picture would be committed in place of the full one.
        if (runsInFlight() > 0)
            return;
        apply(QImage());
    }
}
