// Lossless rotation and flipping of a file in place: JPEG and GIF bytes written to a file and
// turned through a temporary file. A failed turn must leave the file as it was.
#include "FuzzSupport.h"
#include "ImageFuzzCaps.h"

#include "image/ImageTransform.h"

#include <QFile>
#include <QSize>

#include <turbojpeg.h>

#include <cstdlib>

namespace {

// A JPEG's size from its frame header, as the turn reads it (QSize() when there is none): for
// the two kinds turned losslessly the header says it cheaper than the picture readers' content
// probe, which was a tenth of a run.
QSize jpegSize(const QByteArray& bytes)
{
    if (!bytes.startsWith("\xff\xd8"))
        return QSize();
    // A handle for each call: a failed header read leaves one unfit for the next.
    tjhandle handle = tjInitDecompress();
    if (!handle)
        return QSize();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    auto* jpeg = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
    const bool read = tjDecompressHeader3(handle, jpeg, static_cast<unsigned long>(bytes.size()), &width, &height,
                                          &subsampling, &colorspace)
                      == 0;
    tjDestroy(handle);
    return read ? QSize(width, height) : QSize();
}

// A GIF's logical screen, which bounds every frame the turn takes (QSize() when the header
// is cut short or names an empty one).
QSize gifScreen(const QByteArray& bytes)
{
    if (!bytes.startsWith("GIF") || bytes.size() < 10)
        return QSize();
    const auto* header = reinterpret_cast<const uchar*>(bytes.constData());
    return QSize(header[6] | header[7] << 8, header[8] | header[9] << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(Fuzz::MaxImageInputBytes))
        return 0;
    // The first byte picks the operation (1-6, and now and then an invalid one).
    const uint8_t selector = Fuzz::takeByte(data, size);
    const int operation = selector % 7 + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const bool gif = bytes.startsWith("GIF");
    // Pictures announcing more pixels than a fuzz run affords are not turned.
    const QSize announced = gif ? gifScreen(bytes) : jpegSize(bytes);
    if (!Fuzz::announcedSizeFits(bytes, Fuzz::MaxFullDecodePixels, Fuzz::DecodeScale::Full, announced))
        return 0;
    // The same three paths every run: made once.
    static const QString gifPath = Fuzz::folder() + QStringLiteral("/turn.gif");
    static const QString jpegPath = Fuzz::folder() + QStringLiteral("/turn.jpg");
    static const QString temporary = Fuzz::folder() + QStringLiteral("/.turn-tmp");
    const QString& path = gif ? gifPath : jpegPath;
    if (!Fuzz::writeFileAt(path, bytes) || !Fuzz::writeFileAt(temporary, QByteArray()))
        return 0;
    const int result = IMG::transformImageFile(operation, path, temporary, false);
    if (result < -1 || result > 1)
        abort();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        abort();
    const QByteArray after = file.readAll();
    if (result != 1 && after != bytes)
        abort();
    if (result == 1 && after.isEmpty())
        abort();
    if (QFile::exists(temporary))
        abort();
    return 0;
}
