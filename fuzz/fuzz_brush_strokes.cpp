// Drawing-brush strokes from outside (the "data" of a saved brush action): typed JSON bytes read
// into a map whose "strokes" are replayed by the draw worker, through the band threads or the
// synchronous path, onto a small picture; "tip" carries the bytes of a tip file (base64).
#include "FuzzSupport.h"

#include "editor/brush/engines/BrushDrawContext.h"
#include "editor/brush/engines/BrushDrawWorker.h"
#include "editor/json/JsonConverter.h"

#include <QImage>

#include <cstdlib>

namespace {

constexpr int MaxTipRadius = 128;
// Each stroke draws its dabs along every point; more of either than this is more than a fuzz
// run affords.
constexpr int MaxStrokes = 2;
constexpr int MaxPoints = 32;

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
        if (!tipPath.isEmpty() && stroke.value(QStringLiteral("path")).toString() == QLatin1String("tip"))
            stroke.insert(QStringLiteral("path"), tipPath);
        worker.processCommand({{QStringLiteral("cmd"), QStringLiteral("pressed")},
                               {QStringLiteral("parameters"), stroke},
                               {QStringLiteral("resultImage"), pointer(&result)}});
        worker.process({{QStringLiteral("pointList"), stroke.value(QStringLiteral("pointList")).toList().mid(0, MaxPoints)},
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
