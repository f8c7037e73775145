/*
 * Combines a contrast image with the shape mask of a rubber band and paints the result over the
 * preview. The band owns the shape's mode and parameters, and this item forwards to it and
 * repaints whenever it reports a change. setItemSize connects the band to the page's view and
 * shows it, and detach undoes that.
 */
#include "editor/basic/EditorMiniatureItem.h"

#include "editor/basic/EditorPropertyMiniature.h"
#include "editor/mask/EditorGradientRubberBand.h"

#include <QBrush>
#include <QPainter>

#include <algorithm>

EditorMiniatureItem::EditorMiniatureItem(EditorPropertyMiniature* page, QGraphicsItem* parent)
    : GraphicsObject(parent)
    , m_page(page)
    , m_band(new EditorGradientRubberBand(this))
{
    // The composition modes below must act on this item's own pixels, not on the preview.
    setOffScreenBufferEnabled(true);
    m_band->hide();
    connect(m_band, &EditorGradientRubberBand::changed, this, &EditorMiniatureItem::onChanged);
}

EditorMiniatureItem::~EditorMiniatureItem() = default;

void EditorMiniatureItem::setItemSize(const QSize& size)
{
    // Has to come before m_rect changes, since boundingRect returns that rectangle.
    prepareGeometryChange();
    const int w = size.width(), h = size.height();
    m_rect = QRectF(-(w / 2), -(h / 2), w, h);
    m_band->setView(m_page ? m_page->graphicsView() : nullptr);
    m_band->setRect(m_rect);
    m_band->show();
    update();
}

void EditorMiniatureItem::setContrastImage(const QImage& image)
{
    m_image = image;
    update();
}

void EditorMiniatureItem::setShapeMode(int mode)
{
    m_band->setMode(mode);
    update();
}

int EditorMiniatureItem::shapeMode() const
{
    return m_band->mode();
}

// Only shapeParameters is read back by setMiniatureParameters; the size is that of the current
// rectangle.
QVariantMap EditorMiniatureItem::miniatureParameters() const
{
    return {{QStringLiteral("mode"), QStringLiteral("shape")},
            {QStringLiteral("inverted"), false},
            {QStringLiteral("size"), m_rect.size()},
            {QStringLiteral("shapeParameters"), m_band->parameters()}};
}

void EditorMiniatureItem::setMiniatureParameters(const QVariantMap& parameters)
{
    m_band->setParameters(parameters.value(QStringLiteral("shapeParameters")).toMap());
    update();
}

void EditorMiniatureItem::flashHandles()
{
    m_band->refresh();
}

// Dropping the image makes draw return early, so the item paints nothing until a new one is set.
void EditorMiniatureItem::detach()
{
    m_image = QImage();
    m_band->hide();
    m_band->setView(nullptr);
    update();
}

QRectF EditorMiniatureItem::boundingRect() const
{
    return m_rect;
}

void EditorMiniatureItem::draw(QPainter* painter, const QRectF& exposedRect)
{
    if (m_image.isNull() || m_rect.isEmpty())
        return;
    const QRectF r = m_rect;
    // Widened to whole pixels, then moved so that the rectangle's top left corner is the origin,
    // as the translated painter below expects.
    const QRectF area = QRectF(exposedRect.intersected(r).toAlignedRect()).translated(-r.topLeft());
    if (area.isEmpty())
        return;
    // The contrast image is preview-sized; the rectangle has the full image's size.
    const double s = std::min(m_image.height() / std::max(r.height(), 1.0), m_image.width() / std::max(r.width(), 1.0));
    // A 1000 x 750 image for a 4000 x 3000 rectangle gives a scale of 0.25, so an area starting at
    // x = 400 reads from x = 100.
    const QRectF source(area.x() * s, area.y() * s, area.width() * s, area.height() * s);
    QBrush brush;
    if (!EditorGradientRubberBand::shapeBrush(m_band->parameters(), r.size(), &brush))
        return;
    painter->save();
    painter->translate(r.topLeft());
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The mask has to be in the buffer first: SourceOut then replaces it with the picture,
    // weighted by one minus the mask's alpha. Where the mask is opaque the result is transparent
    // and the preview shows.
    painter->fillRect(area, brush);
    // Shows the sharp picture where the mask is clear, fading with its ramp.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOut);
    painter->drawImage(area, m_image, source);
    painter->restore();
}

void EditorMiniatureItem::onChanged()
{
    update();
}
