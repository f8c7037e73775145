#include "editor/distort/FilterTransformWorker.h"

#include "common/pickers/CoBrush.h"
#include "editor/kernels/FilterPerspectiveEngine.h"
#include "editor/kernels/WarpMeshEngine.h"
#include "editor/filter/FilterRotateWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/ImageUtil.h"
#include "image/DecodeLimits.h"
#include "imageworker/ImagePointer.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kWarpKeys[12] = {"warptopleft", "warptopright", "warpbottomright", "warpbottomleft",
                                   "warpleft1",   "warpleft2",    "warpright1",      "warpright2",
                                   "warptop1",    "warptop2",     "warpbottom1",     "warpbottom2"};

QVariant enginePointer(void* engine)
{
    return QVariant::fromValue(engine);
}

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// A stored geometry whose numbers cannot make a picture: a NaN or infinite point, or a point so
// far away that its canvas could not be allocated.
bool usableGeometry(const QVariantMap& geometry)
{
    constexpr double far = 1.0e6;
    for (const char* key : {"center", "topLeft", "topRight", "bottomLeft", "bottomRight"}) {
        const QPointF p = geometry.value(QLatin1String(key)).toPointF();
        if (!finitePoint(p) || std::abs(p.x()) > far || std::abs(p.y()) > far)
            return false;
    }
    for (const char* key : kWarpKeys) {
        const QPointF p = geometry.value(QLatin1String(key)).toPointF();
        if (!finitePoint(p) || std::abs(p.x()) > far || std::abs(p.y()) > far)
            return false;
    }
    return true;
}

bool tooLarge(qint64 width, qint64 height)
{
    return width <= 0 || height <= 0 || quint64(width) * quint64(height) > IMG::MaxDecodePixels;
}

int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

FilterTransformWorker::FilterTransformWorker() = default;
FilterTransformWorker::~FilterTransformWorker() = default;

void FilterTransformWorker::resetCache(const QVariant&)
{
    m_hasWarp = false;
    m_warped = QImage();
}

bool FilterTransformWorker::WarpKey::operator==(const WarpKey& other) const
{
    if (image != other.image || size != other.size || scaleX != other.scaleX || scaleY != other.scaleY ||
        transparent != other.transparent)
        return false;
    for (int i = 0; i < 12; ++i)
        if (!(offsets[i] == other.offsets[i]))
            return false;
    return true;
}

FilterTransformWorker::WarpKey FilterTransformWorker::warpKeyOf(const QImage& image,
                                                                const QVariantMap& parameters) const
{
    WarpKey key;
    key.image = image.cacheKey();
    key.size = image.size();
    const QVariantMap geometry = parameters.value(QStringLiteral("transformParameters")).toMap();
    for (int i = 0; i < 12; ++i)
        key.offsets[i] = geometry.value(QLatin1String(kWarpKeys[i])).toPointF();
    key.scaleX = m_scaleX;
    key.scaleY = m_scaleY;
    key.transparent = parameters.value(QStringLiteral("transparent")).toBool();
    return key;
}

void FilterTransformWorker::runRanges(const QImage& image, int count, int grain,
                                      const std::function<void(int, int)>& body, int progress)
{
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Warp");
    request.setSourceImage(image);
    runKernelRows(&request,
                  {{QStringLiteral("func"), QStringLiteral("ranges")},
                   {QStringLiteral("body"), pointerVariant(&body)},
                   {QStringLiteral("count"), count},
                   {QStringLiteral("grain"), grain}},
                  true, progress, progress);
}

QImage FilterTransformWorker::warpImage(const QImage& source, const QVariantMap& parameters, int from, int to,
                                        QPoint& offset)
{
    const bool transparent = parameters.value(QStringLiteral("transparent")).toBool();
    const QVariantMap geometry = parameters.value(QStringLiteral("transformParameters")).toMap();
    const int W = source.width(), H = source.height();
    WarpMeshEngine mesh;
    // No field in memory: each band blends the rows it reads from the edge tables.
    mesh.setImageSize(source.size(), WarpMeshEngine::FieldStorage::FromTables);
    mesh.setScale(m_scaleX, m_scaleY);
    QPointF p[12];
    bool any = false;
    for (int i = 0; i < 12; ++i) {
        p[i] = geometry.value(QLatin1String(kWarpKeys[i])).toPointF();
        any = any || !(p[i] == QPointF(0, 0));
    }
    if (!any)
        return source.copy();
    mesh.setCorners(p[0], p[1], p[2], p[3]);
    mesh.setEdgeHandles(p + 4);
    mesh.prepare();
    mesh.marginX = offset.x();
    mesh.marginY = offset.y();
    const int q = from + (to - from) / 4;
    const QVariant engine = enginePointer(&mesh);

    FilterThreadWorkerReq calc;
    calc.name = QStringLiteral("Warp");
    calc.setSourceImage(source);
    runKernelRows(&calc, {{QStringLiteral("engine"), engine}, {QStringLiteral("func"), QStringLiteral("calc")}}, true,
                  from, q);

    int mx = roundHalfUp(mesh.marginX), my = roundHalfUp(mesh.marginY);
    if (W / 2 < mx)
        mx = roundHalfUp(W * 0.5);
    if (H / 2 < my)
        my = roundHalfUp(H * 0.5);
    // The splat canvas is four times the source at most; it must still be a picture we can hold.
    if (tooLarge(qint64(W) + 2 * mx, qint64(H) + 2 * my))
        return source.copy();
    offset = QPoint(mx, my);
    // The splats place pixels at their displacement plus the offset.
    mesh.marginX = mx;
    mesh.marginY = my;
    // Transparent black from calloc: its pages are touched by the band threads that fill them.
    const qsizetype ow = W + 2 * mx, oh = H + 2 * my;
    auto* bits = static_cast<uchar*>(WarpMeshEngine::allocateZeroed(size_t(ow * oh), 4));
    if (!bits)
        return source.copy();
    QImage output(bits, int(ow), int(oh), int(ow * 4), QImage::Format_ARGB32_Premultiplied,
                  [](void* data) { std::free(data); }, bits);
    const int threads = controller() ? controller()->threadCount() : 1;
    // The kernel splats into small strips of its own and writes each into the output at once.
    mesh.setCanvasSize(output.width(), output.height());

    auto pass = [](int order, int mapType, int minX, int maxX, int minY, int maxY) {
        return QVariantMap{{QStringLiteral("order"), order}, {QStringLiteral("maptype"), mapType},
                           {QStringLiteral("minX"), minX},   {QStringLiteral("maxX"), maxX},
                           {QStringLiteral("minY"), minY},   {QStringLiteral("maxY"), maxY}};
    };
    QVariantList passes;
    if (transparent) {
        passes.append(pass(-1, 1, 0, W - 1, 0, H - 1));
    } else {
        // Folded-over parts land in the order core, top-left, bottom-right, bottom-left, top-right:
        // each pass splats under its own label, and a later label covers an earlier one.
        // The splat strips read the layers from the fold-free ranges: no map of the whole picture.
        // On the worker's band threads rather than threads of its own.
        mesh.markFoldFreeRegion(threads, false, [&](int count, int grain, const std::function<void(int, int)>& body) {
            runRanges(source, count, grain, body, q);
        });
        passes.append(pass(2, 1, 0, W - 1, 0, H - 1));
        const int hw = W / 2, hh = H / 2;
        const int quadrants[4][4] = {{0, hw - 1, 0, hh - 1}, {hw, W - 1, hh, H - 1}, {0, hw - 1, hh, H - 1},
                                     {hw, W - 1, 0, hh - 1}};
        for (int i = 0; i < 4; ++i)
            passes.append(pass(0, 2 + i, quadrants[i][0], quadrants[i][1], quadrants[i][2], quadrants[i][3]));
    }
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Warp");
    req.setImages(source, output);
    mesh.stripsTaken = 0;
    runKernelRows(&req,
                  {{QStringLiteral("engine"), engine},
                   {QStringLiteral("func"), QStringLiteral("splatApply")},
                   {QStringLiteral("offset"), QPointF(mx, my)},
                   {QStringLiteral("passes"), passes},
                   {QStringLiteral("sharedStrips"), true}},
                  false, q, to);
    mesh.releaseField(threads);
    return output;
}

QImage FilterTransformWorker::process(const QImage& image, const QVariantMap& parameters, int a, int b)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    const int split = int(a + (b - a) * 0.8);
    const QRect orgRect = parameters.value(QStringLiteral("orgRect")).toRect();
    const QVariantMap geometry = parameters.value(QStringLiteral("transformParameters")).toMap();
    const bool fullSize = parameters.value(QStringLiteral("fullSize")).toBool();
    const bool keepOriginal = parameters.value(QStringLiteral("keepOriginal")).toBool();
    const bool warp = geometry.value(QStringLiteral("mode")).toInt() == 3;
    if (!geometry.value(QStringLiteral("canTransform")).toBool())
        return source.copy();
    // A stored rectangle with no area has no scale to give; unusable numbers change nothing.
    if (orgRect.width() <= 0 || orgRect.height() <= 0 || !usableGeometry(geometry))
        return source.copy();
    const int W = source.width(), H = source.height();
    m_scaleX = double(W) / orgRect.width();
    m_scaleY = double(H) / orgRect.height();

    QPoint offset(0, 0);
    QImage warped;
    // Only previews keep their warp: a full-size run would hold a second photo-sized picture.
    const bool keep = fullSize && warp;
    const WarpKey key = keep ? warpKeyOf(image, parameters) : WarpKey();
    if (keep && m_hasWarp && key == m_warpKey) {
        warped = m_warped;
        offset = m_warpOffset;
    } else {
        resetCache(QVariant());
        warped = warpImage(source, parameters, a, split, offset);
        if (keep) {
            m_hasWarp = true;
            m_warpKey = key;
            m_warped = warped;
            m_warpOffset = offset;
        }
    }

    auto scaled = [&](const char* key) {
        const QPointF p = geometry.value(QLatin1String(key)).toPointF();
        return QPointF(p.x() * m_scaleX, p.y() * m_scaleY);
    };
    const QPointF c = scaled("center");
    const QPointF p0 = scaled("topLeft") + c, p1 = scaled("topRight") + c;
    const QPointF p2 = scaled("bottomRight") + c, p3 = scaled("bottomLeft") + c;
    // The quadrilateral's bounds checked in doubles first: far corners must not wrap an int.
    const double spanX = std::max({p0.x(), p1.x(), p2.x(), p3.x()}) - std::min({p0.x(), p1.x(), p2.x(), p3.x()});
    const double spanY = std::max({p0.y(), p1.y(), p2.y(), p3.y()}) - std::min({p0.y(), p1.y(), p2.y(), p3.y()});
    if (!(spanX < 1.0e6 && spanY < 1.0e6) || tooLarge(qint64(spanX) + 1, qint64(spanY) + 1))
        return source.copy();
    FilterPerspectiveEngine engine;
    engine.setBorderMode(0);
    engine.setRect(QRect(QPoint(0, 0), warped.size()));
    engine.setQuad(p0, p1, p2, p3, true);
    double U = std::min({p0.x(), p1.x(), p2.x(), p3.x()});
    double V = std::min({p0.y(), p1.y(), p2.y(), p3.y()});
    const QRect bounds = engine.boundingRect();
    const int tw = std::max(1, bounds.width()), th = std::max(1, bounds.height());
    if (tooLarge(tw, th))
        return source.copy();

    QImage transformed;
    if (warp) {
        transformed = warped;
    } else {
        transformed = QImage(tw, th, QImage::Format_ARGB32_Premultiplied);
        if (transformed.isNull())
            return source.copy();
        transformed.fill(0);
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("Transform");
        request.setImages(warped, transformed);
        runKernelRows(&request, {{QStringLiteral("engine"), enginePointer(&engine)}}, false, split, b);
    }

    QSize canvasSize;
    if (fullSize) {
        // The canvas keeps the source centre at its centre, never wider than twice the source.
        const double Z = (tw - warped.width()) * 0.5 + U;
        double cw;
        if (Z < 0) {
            cw = tw - 2 * Z;
            U = 0;
        } else {
            cw = tw + 2 * Z;
            U = 2 * Z;
        }
        if (cw > 2.0 * W) {
            cw = 2.0 * W;
            U = (2.0 * W - tw) * 0.5 + Z;
        }
        const double Y = (th - warped.height()) * 0.5 + V;
        double ch;
        if (Y < 0) {
            ch = th - 2 * Y;
            V = 0;
        } else {
            ch = th + 2 * Y;
            V = 2 * Y;
        }
        if (ch > 2.0 * H) {
            ch = 2.0 * H;
            V = (Y < 0 ? double((2 * H - th) / 2) : (2.0 * H - th) * 0.5) + Y;
        }
        int cwi = std::max(1, int(cw)), chi = std::max(1, int(ch));
        if (keepOriginal) {
            if (cwi < W) {
                U += (W - cwi) * 0.5;
                cwi = W;
            }
            if (chi < H) {
                V += (H - chi) * 0.5;
                chi = H;
            }
        }
        canvasSize = QSize(cwi, chi);
    } else if (keepOriginal) {
        canvasSize = source.size();
        U -= offset.x();
        V -= offset.y();
    } else {
        const QRect opaque = opaqueBoundingRect(transformed);
        transformed = opaque.isEmpty() ? QImage() : transformed.copy(opaque);
        canvasSize = opaque.isEmpty() ? QSize(1, 1) : opaque.size();
        U = V = 0;
    }
    if (tooLarge(canvasSize.width(), canvasSize.height()))
        return source.copy();
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return source.copy();
    // A fresh canvas's pages are first written on the band threads: one thread faulting them in
    // one by one takes longer than the splats of a preview's band. An opaque colour painted over
    // the whole canvas gives every pixel that colour, so such a fill is written there at once;
    // any other fill is painted over the cleared canvas.
    CoBrush fill;
    if (parameters.contains(QStringLiteral("backgroundBrush")))
        fill.fromString(parameters.value(QStringLiteral("backgroundBrush")).toString());
    const QColor colour = fill.color();
    // Only a colour held as 8-bit RGB is written as its word: another model's conversion may
    // round otherwise than the painter's.
    const bool opaque = fill.type() == CoBrush::Color && fill.opacity() == 255 && colour.isValid() &&
                        colour.toRgb() == colour && colour.alpha() == 255;
    const quint32 word = opaque ? colour.rgba() : 0u;
    uchar* const canvasBits = canvas.bits();
    const qsizetype canvasLine = canvas.bytesPerLine();
    runRanges(canvas, canvas.height(), 64, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* row = reinterpret_cast<quint32*>(canvasBits + y * canvasLine);
            std::fill(row, row + canvas.width(), word);
        }
    }, b);
    if (!opaque)
        FilterRotateWorker::fillBackground(canvas, parameters);
    if (!transformed.isNull()) {
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.drawImage(QPoint(int(U), int(V)), transformed);
    }
    return canvas;
}
