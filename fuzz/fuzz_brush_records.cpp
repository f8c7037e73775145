// Brush records from outside (the "data" of a saved liquify, mixer or paint bucket action):
// typed JSON bytes read into a map whose "strokes" are replayed by the tool's engine onto a
// small picture, as a restored history replays them. The bucket's entry also carries its packed
// mask, which a saved action keeps as a picture: here PNG bytes ahead of the JSON.
#include "FuzzSupport.h"

#include "editor/brush/engines/BrushLiquifyEngine.h"
#include "editor/brush/engines/BrushMixerEngine.h"
#include "editor/brush/engines/BrushPaintBucketEngine.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/json/JsonConverter.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>

namespace {

// Each point of a record is a dab over the brush's window: more records, points or a wider
// brush than this is more than a fuzz run affords, as oversized pictures are in the picture
// targets.
constexpr int MaxRecords = 4;
constexpr int MaxPoints = 32;
constexpr int MaxRadius = 96;

QVariantList affordable(const QVariantList& records)
{
    QVariantList kept;
    for (const QVariant& r : records) {
        if (kept.size() == MaxRecords)
            break;
        QVariantMap record = r.toMap();
        if (record.value(QStringLiteral("radius")).toDouble() > MaxRadius
            || record.value(QStringLiteral("radiusMax")).toDouble() > 2 * MaxRadius)
            continue;
        record.insert(QStringLiteral("pointList"),
                      record.value(QStringLiteral("pointList")).toList().mid(0, MaxPoints));
        kept << record;
    }
    return kept;
}

// The packed mask: a length (2 bytes, big-endian), then that many bytes of a picture file.
QImage takePicture(const uint8_t*& data, size_t& size)
{
    if (size < 2)
        return QImage();
    const size_t length = std::min(size - 2, size_t(data[0]) << 8 | size_t(data[1]));
    QByteArray bytes(reinterpret_cast<const char*>(data + 2), int(length));
    data += 2 + length;
    size -= 2 + length;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // Larger pictures are the picture targets' business.
    if (!reader.size().isValid() || reader.size().width() > 512 || reader.size().height() > 512)
        return QImage();
    return reader.read();
}

// The source picture of each size the selector picks, drawn once: a ramp the engines smear.
QImage picture(int column, int row)
{
    static QImage made[8][8];
    QImage& image = made[column][row];
    if (image.isNull()) {
        const int w = 8 + column * 9, h = 8 + row * 7;
        image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, qRgba(x * 255 / w, y * 255 / h, 120, 255));
    }
    return image;
}

// Pixel by pixel, so left out of the coverage the fuzzer steers by (coverage-ignore.txt): its
// branches say nothing about the records and tracing each of them cost a tenth of a run.
bool stillPremultiplied(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (qRed(line[x]) > a || qGreen(line[x]) > a || qBlue(line[x]) > a)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    Fuzz::init();
    // The first byte picks the engine and the picture size.
    const uint8_t selector = Fuzz::takeByte(data, size);
    const bool bucket = (selector & 0xc0) == 0xc0;
    const QImage packed = bucket ? takePicture(data, size) : QImage();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QVariantMap map = JsonConverter::fromJsonString(text, nullptr);
    const QVariantList records = affordable(map.value(QStringLiteral("strokes")).toList());
    QImage source = picture(selector >> 1 & 7, selector >> 4 & 7);
    QImage result = source;
    if (bucket) {
        // The entries are the map's "data", each given the packed mask.
        QVariantList entries;
        for (const QVariant& v : map.value(QStringLiteral("data")).toList().mid(0, MaxRecords)) {
            QVariantMap entry = v.toMap();
            if (!packed.isNull())
                entry.insert(QStringLiteral("mask"), packed);
            entries << entry;
        }
        // One controller for the process, as the program shares one: starting its thread for
        // every input cost more than most fills.
        static FilterWorkerController* controller = new FilterWorkerController(1);
        BrushPaintBucketEngine engine;
        engine.setImages(&source, &result);
        engine.setController(controller);
        engine.restoreHistory(&result, entries);
        if (engine.fillMask().size() != source.size())
            abort();
    } else if (selector & 1)
        BrushMixerEngine::renderStrokes(nullptr, &source, &result, records);
    else
        BrushLiquifyEngine::renderStrokes(nullptr, &source, &result, records);
    // The picture keeps its size and stays premultiplied.
    if (result.size() != source.size())
        abort();
    if (!stillPremultiplied(result.convertToFormat(QImage::Format_ARGB32_Premultiplied)))
        abort();
    return 0;
}
