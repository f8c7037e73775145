// Drawing-brush strokes from outside (the "data" of a saved brush action): typed JSON bytes read
// into a map whose "strokes" are replayed by the draw worker, through the band threads or the
// synchronous path, onto a small picture; "tip" carries the bytes of a tip file (base64).
#include "FuzzSupport.h"

#include "editor/brush/engines/BrushDrawContext.h"
#include "editor/brush/engines/BrushDrawParameters.h"
#include "editor/brush/engines/BrushDrawWorker.h"
#include "editor/brush/engines/JitterVariable.h"
#include "editor/json/JsonConverter.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int MaxTipRadius = 128;
// Each stroke draws its dabs along every point; more of either than this is more than a fuzz
// run affords.
constexpr int MaxStrokes = 2;
constexpr int MaxPoints = 32;
// A fine spacing on a long stroke makes tens of thousands of dabs, each a map and a tip's pixels
// coloured: strokes that ask for more tip pixels than this are left out, as oversized pictures
// are in the picture targets.
constexpr double MaxDabPixels = 1 << 16;
// What a dab costs beyond its tip's pixels (its map, its transform, a draw call and, with colour
// jitter, a tinted copy of the tip), counted as tip pixels: a stroke of thousands of one-pixel
// dabs costs as much as a large tip.
constexpr double DabOverheadPixels = 512;

// The tip pixels a stroke's dabs cover: its length over the spacing interval, times the most
// dabs a step makes, times the tip's area and a dab's own cost. A segment counts only as far as
// it can reach the picture.
double dabPixels(const QVariantMap& stroke, const QVariantList& points, const QSize& picture)
{
    const BrushDrawParameters params = BrushDrawParameters::fromMap(stroke);
    // The counts as the engine reads them; a step makes at most 64 dabs.
    JitterVariable jitter(nullptr);
    jitter.setParameters(params.jitterParams);
    const double perStep = jitter.isEmpty(JitterVariable::Count)
                               ? 1.0
                               : std::max(1.0, std::min(64.0, jitter.maxValue(JitterVariable::Count)));
    const double reach = 2.0 * (picture.width() + picture.height()) + 4.0 * MaxTipRadius;
    double length = 0;
    for (int i = 1; i < points.size(); ++i) {
        const QPointF v = BrushDrawContext::pointAt(points[i]) - BrushDrawContext::pointAt(points[i - 1]);
        length += std::min(reach, std::hypot(v.x(), v.y()));
    }
    const double side = 2.0 * std::max(1, std::max(params.radius, params.orgRadius)) + 1.0;
    const double dabs = !params.useSpacing || !(params.interval() > 0.0)
                            ? perStep * points.size()
                            : perStep * (points.size() + length / std::max(params.interval(), BrushDrawContext::kMinInterval));
    return dabs * (side * side + DabOverheadPixels);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    Fuzz::init();
    // The first byte picks the path (band threads or synchronous) and the picture size.
    const uint8_t selector = Fuzz::takeByte(data, size);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QVariantMap map = JsonConverter::fromJsonString(text, nullptr);
    QString tipPath;
    if (map.contains(QStringLiteral("tip")))
        tipPath = Fuzz::writeFile(QStringLiteral("tip.png"),
                                  QByteArray::fromBase64(map.value(QStringLiteral("tip")).toString().toLatin1()));
    const int w = 8 + (selector >> 1 & 7) * 9, h = 8 + (selector >> 4 & 7) * 7;
    QImage source(w, h, QImage::Format_ARGB32_Premultiplied);
    source.fill(qRgba(40, 80, 120, 255));
    QImage result = source;
    BrushDrawWorker worker(2);
    const auto pointer = [](const void* p) { return QVariant::fromValue(const_cast<void*>(p)); };
    worker.processCommand({{QStringLiteral("cmd"), QStringLiteral("init")},
                           {QStringLiteral("sourceImage"), pointer(&source)},
                           {QStringLiteral("resultImage"), pointer(&result)}});
    const QVariantList strokes = map.value(QStringLiteral("strokes")).toList();
    for (int i = 0; i < strokes.size() && i < MaxStrokes; ++i) {
        QVariantMap stroke = strokes[i].toMap();
        // A tip is built pixel by pixel at its radius: larger tips than a fuzz run affords are
        // left out, as oversized pictures are in the picture targets.
        if (stroke.value(QStringLiteral("radius")).toInt() > MaxTipRadius
            || stroke.value(QStringLiteral("orgRadius")).toInt() > MaxTipRadius)
            continue;
        const QVariantList points = stroke.value(QStringLiteral("pointList")).toList().mid(0, MaxPoints);
        if (dabPixels(stroke, points, source.size()) > MaxDabPixels)
            continue;
        if (!tipPath.isEmpty() && stroke.value(QStringLiteral("path")).toString() == QLatin1String("tip"))
            stroke.insert(QStringLiteral("path"), tipPath);
        worker.processCommand({{QStringLiteral("cmd"), QStringLiteral("pressed")},
                               {QStringLiteral("parameters"), stroke},
                               {QStringLiteral("resultImage"), pointer(&result)}});
        worker.process({{QStringLiteral("pointList"), points},
                        {QStringLiteral("resultImage"), pointer(&result)},
                        {QStringLiteral("useThread"), (selector & 1) != 0}});
    }
    // The picture keeps its size and stays premultiplied.
    if (result.size() != source.size())
        abort();
    for (int y = 0; y < result.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(result.constScanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (qRed(line[x]) > a || qGreen(line[x]) > a || qBlue(line[x]) > a)
                abort();
        }
    }
    return 0;
}
