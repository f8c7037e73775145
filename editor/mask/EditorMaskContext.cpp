/*
 * Keeps a filter mask as an 8-bit alpha bitmap or as gradient parameters, and paints either one
 * through renderMask. A brush stroke passes through three layers before it reaches the bitmap:
 * renderStroke draws hard coverage into the raw layer and blurs it into the soft one,
 * copyStrokeRegion brings finished parts into the stroke layer, and mergeStroke combines that
 * layer with the bitmap. beginStroke has to come first, because it clears what the previous stroke
 * left. Whether a brush mask has content is tracked by a counter, not by scanning pixels on each
 * query.
 */
#include "editor/mask/EditorMaskContext.h"

#include "editor/mask/EditorGradientRubberBand.h"
#include "editor/brushengine/FilterBrushBlurWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/WeightedStepPlan.h"
#include "imageworker/BrushMask.h"
#include "imageworker/ThreadUtil.h"

#include <QBrush>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Any other mode string, an empty one included, is handled as a shape.
const QString kBrush = QStringLiteral("brush");

QImage newLayer(const QSize& size)
{
    // A new QImage has uninitialised pixels, so it is cleared here; an empty size or a failed
    // allocation gives a null image, which callers test for.
    QImage layer(size, QImage::Format_Alpha8);
    if (!layer.isNull())
        layer.fill(0);
    return layer;
}

void fillLayer(QImage& layer, int value)
{
    if (!layer.isNull())
        layer.fill(value);
}

} // namespace

EditorMaskContext::EditorMaskContext(QObject* parent)
    : QObject(parent)
    , m_mode(QStringLiteral("shape"))
    , m_blurWorker(new FilterBrushBlurWorker)
{
}

EditorMaskContext::~EditorMaskContext()
{
    delete m_blurWorker;
}

void EditorMaskContext::setSize(const QSize& size)
{
    m_size = size;
    m_bitmap = size.isEmpty() ? QImage() : newLayer(size);
    // Dropping the layers makes makeStrokeLayers build them again in the new size on next use.
    m_strokeLayer = m_rawStroke = m_softStroke = QImage();
    m_contentCount = 1;
}

void EditorMaskContext::makeStrokeLayers() const
{
    // Testing one layer is enough, because the three are created and dropped together.
    if (m_size.isEmpty() || !m_strokeLayer.isNull())
        return;
    m_strokeLayer = newLayer(m_size);
    m_rawStroke = newLayer(m_size);
    m_softStroke = newLayer(m_size);
}

QImage EditorMaskContext::strokeLayer() const
{
    makeStrokeLayers();
    return m_strokeLayer;
}

void EditorMaskContext::setSourceImage(const QImage& image)
{
    m_sourceImage = image;
}

void EditorMaskContext::setMode(const QString& mode)
{
    m_mode = mode;
}

void EditorMaskContext::setShapeParameters(const QVariantMap& parameters)
{
    m_shapeParameters = parameters;
}

void EditorMaskContext::setBitmap(const QImage& image)
{
    drawBitmap(image);
}

// Centred, aspect ratio kept; pixels outside the drawn area keep their values.
void EditorMaskContext::drawBitmap(const QImage& source)
{
    if (m_bitmap.isNull() || source.isNull())
        return;
    QImage image = source;
    if (image.size() == m_bitmap.size()) {
        // A plain copy: the image is shared until either side is written.
        m_bitmap = image.format() == QImage::Format_Alpha8 ? image : image.convertToFormat(QImage::Format_Alpha8);
        return;
    }
    QPainter painter(&m_bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The smaller ratio fits the whole picture inside the bitmap. For 4000x3000 into 1000x1000 it
    // is 0.25, so the picture is first reduced to 1000x750 and then drawn unscaled, 125 rows down.
    double s = std::min(double(m_bitmap.width()) / image.width(), double(m_bitmap.height()) / image.height());
    // The final fit never samples below half scale: large bitmaps are reduced smoothly first.
    if (s < 0.5) {
        // At least one pixel is kept each way, since a very thin picture would otherwise round to
        // zero and become a null image.
        image = image.scaled(std::max(1, int(image.width() * s)), std::max(1, int(image.height() * s)),
                             Qt::KeepAspectRatio, Qt::SmoothTransformation);
        s = 1.0;
    }
    painter.translate(int((m_bitmap.width() - image.width() * s) * 0.5),
                      int((m_bitmap.height() - image.height() * s) * 0.5));
    painter.scale(s, s);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(0, 0, image);
}

// The map's "size" entry is not read: a picture is fitted to the bitmap that setSize made, and
// without such a bitmap it is dropped. A map without a mode loads as a shape.
void EditorMaskContext::load(const QVariantMap& map)
{
    m_shapeParameters.clear();
    m_mode = map.value(QStringLiteral("mode")).toString();
    if (m_mode == kBrush) {
        const QVariant value = map.value(QStringLiteral("bitmapImage"));
        QImage image = value.canConvert<QImage>() ? value.value<QImage>() : QImage();
        if (image.isNull()) {
            fillLayer(m_bitmap, 0);
        } else {
            if (image.format() != QImage::Format_Alpha8)
                image = image.convertToFormat(QImage::Format_Alpha8);
            drawBitmap(image);
        }
    } else {
        m_shapeParameters = map.value(QStringLiteral("shapeParameters")).toMap();
        fillLayer(m_bitmap, 0);
    }
    fillLayer(m_strokeLayer, 0);
    m_contentCount = 1;
}

QVariantMap EditorMaskContext::toMap() const
{
    QVariantMap map{{QStringLiteral("mode"), m_mode}, {QStringLiteral("size"), m_size}};
    if (m_mode == kBrush)
        map.insert(QStringLiteral("bitmapImage"), m_bitmap);
    else
        map.insert(QStringLiteral("shapeParameters"), m_shapeParameters);
    return map;
}

QVariantMap EditorMaskContext::bitmapMaskMap(const QSize& size, const QImage& image)
{
    return {{QStringLiteral("mode"), kBrush}, {QStringLiteral("size"), size}, {QStringLiteral("bitmapImage"), image}};
}

void EditorMaskContext::clear()
{
    fillLayer(m_bitmap, 0);
    fillLayer(m_strokeLayer, 0);
    m_contentCount = 0;
}

void EditorMaskContext::fill()
{
    fillLayer(m_bitmap, 255);
    fillLayer(m_strokeLayer, 0);
    m_contentCount = 1;
}

// The content state is worked out from the inverted pixels, so a mask that was 255 everywhere ends
// up empty, and so does a null bitmap.
void EditorMaskContext::invert()
{
    bool any = false;
    if (!m_bitmap.isNull()) {
        const int w = m_bitmap.width();
        for (int y = 0; y < m_bitmap.height(); ++y) {
            uchar* row = m_bitmap.scanLine(y);
            for (int x = 0; x < w; ++x) {
                row[x] = uchar(255 - row[x]);
                any = any || row[x] != 0;
            }
        }
    }
    fillLayer(m_strokeLayer, 0);
    m_contentCount = any ? 1 : 0;
}

bool EditorMaskContext::hasMask() const
{
    // A shape counts as a mask whatever its parameters are; the counter matters only for the
    // brush.
    return m_mode != kBrush || m_contentCount > 0;
}

// Grows as hardness falls: a brush radius of 40 at hardness 75 gives a blur radius of 10, and
// hardness 100 gives none.
double EditorMaskContext::strokeBlurRadius() const
{
    const int h = std::clamp(m_hardness, 0, 100);
    const float soft = float(100 - h) / 100.0f;
    return m_brushRadius * double(soft);
}

double EditorMaskContext::strokeDrawRadius() const
{
    // Drawn smaller by half the blur, so that the softened edge straddles the nominal radius: 40
    // with a blur of 10 is drawn at 35.
    return m_brushRadius - strokeBlurRadius() / 2.0;
}

// The soft layer is not cleared and may hold pixels of an earlier stroke. Only regions returned by
// renderStroke during the present stroke are up to date in it, and only those should be passed to
// copyStrokeRegion.
void EditorMaskContext::beginStroke()
{
    makeStrokeLayers();
    fillLayer(m_rawStroke, 0);
    fillLayer(m_strokeLayer, 0);
    m_strokePath = QPainterPath();
    m_releaseRequested = false;
}

// Returns the area of the soft layer that was rewritten, clipped to the mask, or an empty
// rectangle when the path is empty, lies outside the mask or there are no layers.
QRectF EditorMaskContext::renderStroke(const QPainterPath& path, FilterWorkerController* controller,
                                       int progressFrom, int progressTo)
{
    makeStrokeLayers();
    if (m_rawStroke.isNull() || m_softStroke.isNull() || path.isEmpty())
        return QRectF();
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("draw", 10);
    plan.addStep("blur", 10);
    plan.update();
    const double e = strokeBlurRadius();
    const double d = strokeDrawRadius();

    const auto draw = plan.beginStep("draw");
    // The leading "1" is the prefix Qt's SLOT() macro puts before a method signature; without a
    // controller no method is named.
    drawBrushMask(m_rawStroke, path, float(d), m_brushShape, m_brushAngle, true, controller,
                  controller ? "1emitProgressChanged(int)" : nullptr, int(draw.first), int(draw.second));

    const QRectF b = path.boundingRect();
    const QRect whole(0, 0, m_rawStroke.width(), m_rawStroke.height());
    // The blur carries coverage e beyond the drawn radius d, so this is what can change. The input
    // below reaches e further, to give pixels at the border of the changed area their real
    // neighbours. With d = 35 and e = 10 the margins are 45 and 55 pixels.
    const QRect changed = b.adjusted(-(d + e), -(d + e), d + e, d + e).toAlignedRect() & whole;
    const QRect blurRegion = b.adjusted(-(d + 2 * e), -(d + 2 * e), d + 2 * e, d + 2 * e).toAlignedRect() & whole;
    if (changed.isEmpty() || blurRegion.isEmpty())
        return QRectF();

    const auto blur = plan.beginStep("blur");
    m_blurWorker->setController(controller);
    // The input is the raw layer, so coverage that has already been softened is not blurred a
    // second time where calls overlap.
    const QImage blurred = m_blurWorker->process(m_rawStroke.copy(blurRegion), {{QStringLiteral("radius"), e}},
                                                 int(blur.first), int(blur.second));
    QPainter painter(&m_softStroke);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Leaves out the outer ring of the blurred piece, whose values suffer from the cut edge of the
    // copy.
    painter.setClipRect(changed);
    painter.drawImage(blurRegion.topLeft(), blurred);
    return QRectF(changed);
}

void EditorMaskContext::addStrokePath(const QPainterPath& path)
{
    if (!path.isEmpty())
        m_strokePath.addPath(path);
}

void EditorMaskContext::copyStrokeRegion(const QRect& region)
{
    makeStrokeLayers();
    if (m_strokeLayer.isNull() || m_softStroke.isNull() || region.isEmpty())
        return;
    QPainter painter(&m_strokeLayer);
    // Source replaces the old coverage, so copying the same region again does not build it up.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(region, m_softStroke, region);
}

void EditorMaskContext::mergeStroke(bool add)
{
    if (m_bitmap.isNull() || m_strokeLayer.isNull())
        return;
    QPainter painter(&m_bitmap);
    // Adding gives s + d * (1 - s), so half coverage over half coverage becomes about three
    // quarters. Erasing gives d * (1 - s), so full stroke coverage clears the pixel and zero
    // leaves it alone.
    painter.setCompositionMode(add ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_DestinationOut);
    painter.drawImage(0, 0, m_strokeLayer);
}

// Touches only the bookkeeping: the pixels are combined by mergeStroke, and the stroke layer keeps
// its content until it is next cleared.
void EditorMaskContext::commitStroke()
{
    m_contentCount += 1;
    m_strokePath = QPainterPath();
    m_releaseRequested = false;
}

// For a shape, size is the picture size the gradient is laid out for and source is unused; for a
// brush it is the other way round, with source choosing the part of the bitmap that is stretched
// over target.
void EditorMaskContext::renderMask(QPainter* painter, const QSizeF& size, const QRectF& target, const QRectF& source)
{
    if (!painter)
        return;
    if (m_mode != kBrush) {
        renderShape(painter, size, target);
        return;
    }
    if (m_bitmap.isNull())
        return;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(target, m_bitmap, source);
    painter->restore();
}

void EditorMaskContext::renderShape(QPainter* painter, const QSizeF& size, const QRectF& target)
{
    QBrush brush;
    // Parameters that give no usable shape leave the painter's picture unchanged.
    if (!EditorGradientRubberBand::shapeBrush(m_shapeParameters, size, &brush))
        return;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(target, brush);
    painter->restore();
}

void EditorMaskContext::renderPreview(QPainter* painter, const QSizeF& size, const QRectF& target,
                                      const QRectF& source)
{
    if (!painter)
        return;
    renderMask(painter, size, target, source);
    painter->save();
    // SourceOut keeps the source picture in proportion to the missing alpha underneath: mask 255
    // turns transparent, 0 shows the source in full. The target therefore has to be transparent
    // before the mask is drawn, or older content would count as mask.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOut);
    painter->drawImage(target, m_sourceImage, source);
    painter->restore();
}

bool EditorMaskContext::writeWholeMask(QImage* image) const
{
    // The pixel layout written by expandMask fits only this format, and rows are matched one to
    // one, so the sizes must be equal.
    if (!image || m_mode != kBrush || m_bitmap.isNull() || image->format() != QImage::Format_ARGB32_Premultiplied ||
        image->size() != m_bitmap.size())
        return false;
    expandMask(image);
    return true;
}

// Written directly: the painter would first convert the whole mask to a second colour picture.
void EditorMaskContext::expandMask(QImage* image) const
{
    const QImage alpha = m_bitmap;
    const int w = alpha.width();
    // Taken once before the bands start, because bits() may detach the image; after that each band
    // writes only its own rows.
    uchar* bits = image->bits();
    const qsizetype bytesPerLine = image->bytesPerLine();
    ThreadUtil::runBands(alpha.height(), [&](int start, int end) {
        for (int y = start; y < end; ++y) {
            const uchar* in = alpha.constScanLine(y);
            auto* out = reinterpret_cast<quint32*>(bits + y * bytesPerLine);
            // Alpha goes into the top byte and the colour stays zero, which is valid premultiplied
            // black: 128 becomes 0x80000000.
            for (int x = 0; x < w; ++x)
                out[x] = quint32(in[x]) << 24;
        }
    });
}
