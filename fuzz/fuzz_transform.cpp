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

// A JPEG's size from its frame header, as the turn reads it (QSize() when there is none): the
// picture readers' content probe, asked instead, was a tenth of a run.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(Fuzz::MaxImageInputBytes))
        return 0;
    // The first byte picks the operation (1-6, and now and then an invalid one).
    const uint8_t selector = Fuzz::takeByte(data, size);
    const int operation = selector % 7 + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    // Pictures announcing more pixels than a fuzz run affords are not turned.
    if (bytes.startsWith("PK") ? !Fuzz::zipPicturesFit(bytes, Fuzz::MaxFullDecodePixels)
                               : !Fuzz::headerFits(bytes, Fuzz::MaxFullDecodePixels, Fuzz::DecodeScale::Full,
                                                   jpegSize(bytes)))
        return 0;
    const bool gif = bytes.startsWith("GIF");
    const QString path = Fuzz::writeFile(gif ? QStringLiteral("turn.gif") : QStringLiteral("turn.jpg"), bytes);
    const QString temporary = Fuzz::writeFile(QStringLiteral(".turn-tmp"), QByteArray());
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
