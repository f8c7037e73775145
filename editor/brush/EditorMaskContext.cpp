/*
 * Holds a mask as one alpha byte per pixel and paints it into pictures as black of that alpha. The
 * brush mask is created on first use in the size given by setSize(), so that call has to come
 * first. paintMask() looks at the mode: "brush" writes the stored mask, directly where the target
 * allows it and through the painter otherwise, and any other mode relies on shapeBrush().
 */
#include "editor/brush/EditorMaskContext.h"

#include "imageworker/ThreadUtil.h"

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
    // Dropping the mask keeps its size equal to m_size, which expandMask() counts on; setting the
    // same size again also clears what was painted.
    m_brushMask = QImage();
}

QImage& EditorMaskContext::mask()
{
    // With an empty size no mask is made and the reference leads to a null image.
    if (m_brushMask.isNull() && !m_size.isEmpty()) {
        m_brushMask = QImage(m_size, QImage::Format_Alpha8);
        m_brushMask.fill(0);
    }
    return m_brushMask;
}

QImage EditorMaskContext::brushMask() const
{
    // Creates the mask if needed even from a const object; the returned image shares its pixels
    // until one side is written to.
    return const_cast<EditorMaskContext*>(this)->mask();
}

void EditorMaskContext::setSourceImage(const QImage& image)
{
    m_sourceImage = image;
}

void EditorMaskContext::setBitmap(const QImage& bitmap)
{
    if (m_size.isEmpty() || bitmap.isNull())
        return;
    // A bitmap that already fits is adopted without copying pixels; others are scaled to the
    // mask's size below, and only their alpha is kept.
    if (bitmap.size() == m_size && bitmap.format() == QImage::Format_Alpha8) {
        m_brushMask = bitmap;
        return;
    }
    QImage& target = mask();
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(target.size())), bitmap);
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
        // Without a size there is no mask to draw, and a successful direct write leaves nothing
        // for the painter to do.
        if (m_size.isEmpty() || paintMaskDirectly(painter, target, source))
            return;
        // save() and restore() keep the Source mode from leaking into the caller's later drawing.
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->drawImage(target, mask(), source);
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

// The whole mask onto a premultiplied picture of its size, untransformed and unclipped: with
// composition mode Source every pixel becomes black of the mask's alpha. Written here directly,
// since the painter would first convert the whole mask to a second colour picture.
bool EditorMaskContext::paintMaskDirectly(QPainter* painter, const QRectF& target, const QRectF& source) const
{
    // The device type is checked before the cast to QImage below. The painter's composition mode
    // need not be tested, as the slower way sets Source itself.
    if (painter->device()->devType() != QInternal::Image || painter->hasClipping() ||
        !painter->worldTransform().isIdentity() || painter->opacity() != 1.0)
        return false;
    auto* image = static_cast<QImage*>(painter->device());
    const QRectF whole(QPointF(0, 0), QSizeF(m_size));
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->size() != m_size || target != whole ||
        source != whole)
        return false;
    expandMask(image);
    return true;
}

bool EditorMaskContext::writeWholeMask(QImage* image) const
{
    // On false the image is untouched, so the caller can still fill it another way.
    if (!image || m_mode != QLatin1String("brush") || m_size.isEmpty() ||
        image->format() != QImage::Format_ARGB32_Premultiplied || image->size() != m_size)
        return false;
    expandMask(image);
    return true;
}

void EditorMaskContext::expandMask(QImage* image) const
{
    // Fetched before the bands start, so a mask that has yet to be created is made once, by the
    // calling thread.
    const QImage alpha = brushMask();
    const int w = m_size.width();
    // Detached once here: the bands then write disjoint rows of the same pixels.
    uchar* bits = image->bits();
    const qsizetype bytesPerLine = image->bytesPerLine();
    // The bands use the local variables by reference, so this relies on runBands() returning only
    // when all of them are done. A mask byte of 128 becomes 0x80000000, black at alpha 128; the
    // cast to quint32 keeps the shift out of the sign bit.
    ThreadUtil::runBands(m_size.height(), [&](int start, int end) {
        for (int y = start; y < end; ++y) {
            const uchar* in = alpha.constScanLine(y);
            auto* out = reinterpret_cast<quint32*>(bits + y * bytesPerLine);
            for (int x = 0; x < w; ++x)
                out[x] = quint32(in[x]) << 24;
        }
    });
}
