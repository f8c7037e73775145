// The frame reader: GIF frames in order and out of order, TIFF pages, and the one picture of any
// other file.
// Input: a byte whose low bits pick the suffix and whose high bits the order of the frames
// asked for, then the whole file.
#include "FuzzSupport.h"
#include "ImageFuzzCaps.h"
#include "ImageRoutes.h"

#include "image/DecodeLimits.h"
#include "image/ImageFrameReader.h"
#include "image/ReaderSetup.h"

#include <QImageReader>

namespace {

constexpr int MaxFrames = 8;

// Every page a TIFF reader will decode fits the harness's cap; later pages are not in the header
// that announcedSizeFits reads.
bool pagesFit(const QString& path, int count)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i))
            continue;
        const QSize size = IMG::readerSize(reader);
        if (size.isValid() && qint64(size.width()) * size.height() > Fuzz::MaxFullDecodePixels)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::installImageRoutes();
    if (size > size_t(Fuzz::MaxImageInputBytes) + 1)
        return 0;
    const uint8_t mode = Fuzz::takeByte(data, size);
    const QByteArray bytes = Fuzz::bytes(data, size);
    if (!Fuzz::announcedSizeFits(bytes, Fuzz::MaxFullDecodePixels))
        return 0;
    static const char* const suffixes[] = {"gif", "tif", "tiff", "png"};
    const QString path = Fuzz::writeFile(QStringLiteral("frames.") + QLatin1String(suffixes[mode & 3]), bytes);

    ImageFrameReader reader(path);
    const int count = reader.frameCount();
    if (count < 0)
        abort();
    const int asked = qMin(count, MaxFrames);
    if (!pagesFit(path, asked))
        return 0;
    // Forwards, backwards, or every other frame and then the first again.
    for (int k = 0; k < asked; ++k) {
        const int index = (mode & 4) ? asked - 1 - k : (mode & 8) ? (2 * k) % asked : k;
        int delay = -1;
        const QImage frame = reader.frame(index, &delay);
        if (delay < 0 || (!frame.isNull() && IMG::exceedsDecodeLimit(frame.width(), frame.height())))
            abort();
    }
    (void)reader.frame(0);
    if (!reader.frame(count).isNull() || !reader.frame(-1).isNull())
        abort();
    return 0;
}
