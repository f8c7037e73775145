#include "editor/brush/EditorMaskContext.h"

#include <QBrush>
#include <QPainter>

EditorMaskContext::EditorMaskContext(QObject* parent)
    : QObject(parent)
    , m_mode(QStringLiteral("shape"))
{
}

EditorMaskContext::~EditorMaskContext() = default;

void EditorMaskContext::setMode(const QString& mode)
{
    m_mode = mode;
}

void EditorMaskContext::setShapeParameters(const QVariantMap& parameters)
{
    m_shapeParameters = parameters;
}

void EditorMaskContext::setSize(const QSize& size)
{
    m_size = size;
    for (QImage& image : m_workImages) {
        if (size.isEmpty()) {
            image = QImage();
            continue;
        }
        image = QImage(size, QImage::Format_Alpha8);
        image.fill(0);
    }
}

void EditorMaskContext::setSourceImage(const QImage& image)
{
    m_sourceImage = image;
}

void EditorMaskContext::setBitmap(const QImage& bitmap)
{
    QImage& mask = m_workImages[0];
    if (mask.isNull() || bitmap.isNull())
        return;
    if (bitmap.size() == mask.size() && bitmap.format() == QImage::Format_Alpha8) {
        mask = bitmap;
        return;
    }
    QPainter painter(&mask);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(mask.size())), bitmap);
}

bool EditorMaskContext::shapeBrush(const QSizeF&, QBrush*) const
{
    // The gradient shapes come with the mask page; until then a shape mask paints nothing.
    return false;
}

void EditorMaskContext::paintMask(QPainter* painter, const QSizeF& size, const QRectF& target, const QRectF& source)
{
    if (!painter)
        return;
    if (m_mode == QLatin1String("brush")) {
        if (m_workImages[0].isNull())
            return;
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->drawImage(target, m_workImages[0], source);
        painter->restore();
        return;
    }
    QBrush brush;
    if (!shapeBrush(size, &brush))
        return;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(target, brush);
    painter->restore();
}
