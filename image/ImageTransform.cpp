#include "image/ImageTransform.h"
#include "image/gif/GifReader.h"

#include "common/fs/AtomicFile.h"
#include "common/fs/FileOperations.h"
#include "image/DecodeLimits.h"
#include "image/Exif.h"
#include "image/Image.h"
#include "image/ImageFormat.h"
#include "image/ImageRoutes.h"
#include "image/JpegReader.h"
#include "image/MediaFormat.h"
#include "image/PixelDataBound.h"
#include "image/encode/ImageEncoder.h"
#include "image/encode/WrittenPicture.h"
#include "common/fs/RegularFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <climits>
#include <limits>
#include <QFileInfo>
#include <QTransform>

#include <gif_lib.h>
#include <turbojpeg.h>

#include <unistd.h>

#include <memory>
#include <vector>

namespace IMG {

namespace {

// By stored orientation (rows 1-8) and operation (columns 1-6).
const int Pairs[8][6][2] = {
    {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}},
    {{2, 1}, {1, 1}, {5, 1}, {2, 4}, {3, 1}, {2, 6}},
    {{5, 1}, {3, 1}, {2, 1}, {6, 1}, {1, 1}, {4, 1}},
    {{5, 2}, {5, 1}, {1, 1}, {2, 6}, {2, 1}, {2, 4}},
    {{4, 2}, {4, 1}, {6, 1}, {2, 1}, {2, 4}, {3, 1}},
    {{4, 1}, {2, 6}, {2, 4}, {5, 1}, {6, 1}, {1, 1}},
    {{2, 4}, {6, 1}, {4, 1}, {3, 1}, {3, 4}, {2, 1}},
    {{6, 1}, {2, 4}, {2, 6}, {1, 1}, {4, 1}, {5, 1}},
};

int tjOperation(int operation)
{
    switch (operation) {
    case 2: return TJXOP_HFLIP;
    case 3: return TJXOP_VFLIP;
    case 4: return TJXOP_ROT90;
    case 5: return TJXOP_ROT180;
    case 6: return TJXOP_ROT270;
    default: return TJXOP_NONE;
    }
}

struct TjFree {
    void operator()(void* handle) const
    {
        if (handle)
            tjDestroy(handle);
    }
};
using TjHandle = std::unique_ptr<void, TjFree>;

quint16 get16(const uchar* p, bool little)
{
    return little ? quint16(p[0] | (p[1] << 8)) : quint16((p[0] << 8) | p[1]);
}

quint32 get32(const uchar* p, bool little)
{
    return little ? quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24)
                  : (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Orientation entry of IFD0 in one Exif TIFF block set to 1; false when the block is damaged.
bool resetTiffOrientation(uchar* tiff, qint64 size)
{
    if (size < 8)
        return false;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return false;
    const qint64 ifd = get32(tiff + 4, little);
    if (ifd < 8 || ifd + 2 > size)
        return false;
    const int count = get16(tiff + ifd, little);
    if (ifd + 2 + qint64(count) * 12 > size)
        return false;
    for (int i = 0; i < count; ++i) {
        uchar* entry = tiff + ifd + 2 + i * 12;
        if (get16(entry, little) != 0x0112)
            continue;
        if (get16(entry + 2, little) != 3 || get32(entry + 4, little) != 1)
            return false;
        entry[8] = little ? 1 : 0;
        entry[9] = little ? 0 : 1;
    }
    return true;
}

bool writeAll(QIODevice* device, const char* data, qint64 size)
{
    return device->write(data, size) == size;
}

// The frame rectangle must lie on the screen: a turned frame outside it would get a negative
// position.
bool frameFits(const GifImageDesc& desc, int screenWidth, int screenHeight)
{
    if (desc.Width < 1 || desc.Height < 1 || desc.Left < 0 || desc.Top < 0)
        return false;
    if (qint64(desc.Left) + desc.Width > screenWidth || qint64(desc.Top) + desc.Height > screenHeight)
        return false;
    return !exceedsDecodeLimit(desc.Width, desc.Height);
}

} // namespace

QPair<int, int> orientationTransforms(int orientation, int operation)
{
    if (orientation < 1 || orientation > 8)
        orientation = 1;
    if (operation < 1 || operation > 6)
        operation = 1;
    const int* pair = Pairs[orientation - 1][operation - 1];
    return qMakePair(pair[0], pair[1]);
}

bool resetJpegOrientation(QByteArray& jpeg)
{
    auto* data = reinterpret_cast<uchar*>(jpeg.data());
    const qint64 size = jpeg.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    qint64 pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return false;
        const uchar marker = data[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return true;
        const qint64 length = get16(data + pos + 2, false);
        if (length < 2 || pos + 2 + length > size)
            return false;
        const uchar* body = data + pos + 4;
        if (marker == 0xE1 && length >= 2 + 6 + 8 && memcmp(body, "Exif\0\0", 6) == 0) {
            if (!resetTiffOrientation(data + pos + 10, length - 8))
                return false;
        }
        pos += 2 + length;
    }
    return false;
}

bool transformJpeg(int operation, QIODevice* in, QIODevice* out, int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!in || !out)
        return false;
    const QByteArray source = in->readAll();
    if (source.isEmpty())
        return false;
    TjHandle handle(tjInitTransform());
    if (!handle)
        return false;
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(source.constData()));
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes, static_cast<unsigned long>(source.size()), &w, &h, &subsampling,
                            &colorspace) != 0)
        return false;
    // The coefficients of the whole picture are held in memory, and every scan is entropy-decoded
    // as a decode does: the same bounds (segments, scans, work, least coded data).
    if (exceedsDecodeLimit(w, h))
        return false;
    QByteArray shared = source;
    QBuffer walked(&shared);
    if (!walked.open(QIODevice::ReadOnly) || jpegRefusal(&walked))
        return false;

    tjtransform transform{};
    transform.op = tjOperation(operation);
    transform.options = TJXOPT_TRIM;
    unsigned char* result = nullptr;
    unsigned long resultSize = 0;
    // Every marker is copied; a warning makes the call fail.
    const int status = tjTransform(handle.get(), bytes, static_cast<unsigned long>(source.size()), 1, &result,
                                   &resultSize, &transform, TJFLAG_STOPONWARNING);
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(result, [](unsigned char* p) { tjFree(p); });
    if (status != 0 || !result || resultSize == 0)
        return false;
    int nw = 0, nh = 0;
    if (tjDecompressHeader3(handle.get(), result, resultSize, &nw, &nh, &subsampling, &colorspace) != 0)
        return false;
    if (width)
        *width = nw;
    if (height)
        *height = nh;
    return writeAll(out, reinterpret_cast<const char*>(result), qint64(resultSize));
}

bool transformGifFrame(int operation, int screenWidth, int screenHeight, GifFileType* decoder, GifFileType* encoder)
{
    const GifImageDesc desc = decoder->Image;
    if (!frameFits(desc, screenWidth, screenHeight))
        return false;
    const int L = desc.Left, T = desc.Top, W = desc.Width, H = desc.Height;
    int left = L, top = T, width = W, height = H;
    switch (operation) {
    case 2: left = screenWidth - W - L; break;
    case 3: top = screenHeight - H - T; break;
    case 4: left = screenHeight - H - T; top = L; width = H; height = W; break;
    case 5: left = screenWidth - W - L; top = screenHeight - H - T; break;
    case 6: left = T; top = screenWidth - W - L; width = H; height = W; break;
    default: break;
    }
    if (EGifPutImageDesc(encoder, left, top, width, height, false, desc.ColorMap) == GIF_ERROR)
        return false;

    // Rows are kept in the order they arrive, so a cut frame never takes its full size up
    // front; slot[y] says where row y landed.
    std::vector<GifPixelType> pixels;
    std::vector<size_t> slot(static_cast<size_t>(H));
    int stored = 0;
    auto readRow = [&](int y) {
        pixels.resize(size_t(stored + 1) * size_t(W));
        slot[size_t(y)] = size_t(stored) * size_t(W);
        ++stored;
        return DGifGetLine(decoder, pixels.data() + slot[size_t(y)], W) != GIF_ERROR;
    };
    if (desc.Interlace) {
        const int starts[4] = {0, 4, 2, 1};
        const int steps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = starts[pass]; y < H; y += steps[pass]) {
                if (!readRow(y))
                    return false;
            }
        }
    } else {
        for (int y = 0; y < H; ++y) {
            if (!readRow(y))
                return false;
        }
    }

    std::vector<GifPixelType> line(static_cast<size_t>(width));
    auto at = [&](int x, int y) { return pixels[slot[size_t(y)] + size_t(x)]; };
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            GifPixelType v;
            switch (operation) {
            case 2: v = at(W - 1 - x, row); break;
            case 3: v = at(x, H - 1 - row); break;
            case 4: v = at(row, H - 1 - x); break;
            case 5: v = at(W - 1 - x, H - 1 - row); break;
            case 6: v = at(W - 1 - row, x); break;
            default: v = at(x, row); break;
            }
            line[size_t(x)] = v;
        }
        if (EGifPutLine(encoder, line.data(), width) == GIF_ERROR)
            return false;
    }
    return true;
}

bool transformGif(int operation, QIODevice* in, QIODevice* out, int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!in || !out || !in->isReadable() || !out->isWritable())
        return false;
    int error = 0;
    std::unique_ptr<GifFileType, IMG::GifDecoderClose> decoder(DGifOpen(in, gifReadDevice, &error));
    if (!decoder)
        return false;
    const int sw = decoder->SWidth;
    const int sh = decoder->SHeight;
    if (exceedsDecodeLimit(sw, sh))
        return false;

    GifFileType* encoder = EGifOpen(out, gifWriteDevice, &error);
    if (!encoder)
        return false;
    EGifSetGifVersion(encoder, true);

    const bool swap = operation == 4 || operation == 6;
    const int nw = swap ? sh : sw;
    const int nh = swap ? sw : sh;
    bool ok = EGifPutScreenDesc(encoder, nw, nh, decoder->SColorResolution, decoder->SBackGroundColor,
                                decoder->SColorMap) != GIF_ERROR;
    bool terminated = false;
    while (ok && !terminated) {
        GifRecordType type;
        if (DGifGetRecordType(decoder.get(), &type) == GIF_ERROR) {
            ok = false;
            break;
        }
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            ok = DGifGetImageDesc(decoder.get()) != GIF_ERROR
                 && transformGifFrame(operation, sw, sh, decoder.get(), encoder);
            break;
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(decoder.get(), &code, &block) == GIF_ERROR
                || EGifPutExtensionLeader(encoder, code) == GIF_ERROR) {
                ok = false;
                break;
            }
            while (ok && block) {
                ok = EGifPutExtensionBlock(encoder, block[0], block + 1) != GIF_ERROR
                     && DGifGetExtensionNext(decoder.get(), &block) != GIF_ERROR;
            }
            ok = ok && EGifPutExtensionTrailer(encoder) != GIF_ERROR;
            break;
        }
        case TERMINATE_RECORD_TYPE:
            terminated = true;
            break;
        default:
            ok = false;
            break;
        }
    }
    // Closing the encoder writes the trailer.
    ok = (EGifCloseFile(encoder, &error) != GIF_ERROR) && ok && terminated;
    if (!ok)
        return false;
    if (width)
        *width = nw;
    if (height)
        *height = nh;
    return true;
}

namespace {

// The lossless roads hold the whole file (libjpeg's transform reads from memory); a byte array
// holds less than 2 GiB.
qint64 g_wholeFileLimit = qint64(INT_MAX) - 1;

QString turnText(const char* key)
{
    return QCoreApplication::translate("IMG::ImageTransform", key);
}

QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// The picture turned. The flips and the half turn are done in the picture's own rows; a quarter
// turn makes the turned copy and lets the source go as it returns: never more than the picture
// and its copy.
QImage turnedPicture(QImage picture, int operation)
{
    switch (operation) {
    case 2: return std::move(picture).mirrored(true, false);
    case 3: return std::move(picture).mirrored(false, true);
    case 5: return std::move(picture).mirrored(true, true);
    case 4:
    case 6: {
        QTransform turn;
        turn.rotate(operation == 4 ? 90 : 270);
        return picture.transformed(turn, Qt::FastTransformation);
    }
    default: return picture;
    }
}

// Why no file can be made beside path when its folder says so, else why.
QString folderOr(const QString& path, const QString& why)
{
    const QString folder = FS::AtomicFile::folderRefusal(path);
    return folder.isEmpty() ? why : folder;
}

// The reason a write into the temporary failed, when one did, else the road's own words.
QString writeOr(FS::AtomicFile& output, const QString& otherwise)
{
    const QString failed = output.failedWrite();
    return failed.isEmpty() ? otherwise : QCoreApplication::translate("FS", "error/writereason").arg(failed);
}

} // namespace

void setWholeFileTurnLimit(qint64 bytes)
{
    g_wholeFileLimit = bytes > 0 ? qMin(bytes, qint64(INT_MAX) - 1) : qint64(INT_MAX) - 1;
}

int transformImageFile(int operation, const QString& path, const QString& temporaryPath, bool keepFileTimes,
                       QString* error)
{
    // The caller's temporary file never outlives a call that did not use it.
    FS::AtomicFile output(path, QStringLiteral("turn"));
    auto fail = [&](int result, const QString& why) {
        output.discard();
        if (!temporaryPath.isEmpty())
            QFile::remove(temporaryPath);
        if (error)
            *error = why;
        return result;
    };
    if (operation < 1 || operation > 6)
        return fail(0, turnText("error/invalidparameters"));
    const bool raw = routes().probeRaw ? routes().probeRaw(path) : isRawFile(path);
    if (isVideoFile(path) || raw)
        return fail(-1, QString());

    qint64 creation = 0, modification = 0;
    const bool haveTimes = keepFileTimes && FS::fileTime(path, &creation, &modification);
    // Where no temporary could be made beside the file, the folder says why.
    const auto noTemporary = [&path]() {
        const QString folder = FS::AtomicFile::folderRefusal(path);
        return folder.isEmpty() ? turnText("error/write") : folder;
    };
    // The temporary a road wrote, checked as the reader takes it and put in the file's place; the
    // new file takes the old one's mode, whatever mode the temporary file was made with.
    const auto commitWritten = [&](const QString& format, int width, int height) {
        QString why;
        if (!output.finish(&why))
            return fail(0, why);
        why = WrittenPicture::fileRefusal(temporaryPath, format, QSize(width, height));
        if (!why.isEmpty())
            return fail(0, why);
        if (!output.commit(&why))
            return fail(0, why);
        if (haveTimes)
            FS::setFileTime(path, creation, modification);
        return 1;
    };

    // The first bytes choose the road; each road reads the file itself.
    QFile file;
    RegularFile::Refusal refusal = RegularFile::Refusal::None;
    if (!RegularFile::open(file, path, MaxPictureFileBytes, &refusal)) {
        if (refusal == RegularFile::Refusal::NotRegular || refusal == RegularFile::Refusal::TooLarge)
            return fail(0, RegularFile::refusalText(refusal));
        // A file whose folder went says which; a file that went, that it is gone.
        if (refusal == RegularFile::Refusal::Missing) {
            const QString folder = FS::AtomicFile::folderRefusal(path);
            return fail(0, !QFileInfo::exists(QFileInfo(path).absolutePath()) && !folder.isEmpty()
                               ? folder
                               : turnText("error/nofile"));
        }
        return fail(0, turnText("error/read"));
    }
    const QByteArray head = file.peek(3);
    const bool jpeg = head.size() == 3 && head.startsWith("\xFF\xD8");
    const bool gif = head == "GIF";

    if (gif) {
        // Frame by frame from the file into the temporary: nothing holds the whole file.
        if (temporaryPath.isEmpty())
            return fail(0, noTemporary());
        QString why;
        if (!output.openMade(temporaryPath, &why))
            return fail(0, folderOr(temporaryPath, why));
        int width = 0, height = 0;
        if (!transformGif(operation, &file, output.device(), &width, &height))
            return fail(0, writeOr(output, turnText("image/turnfailed").arg(QStringLiteral("GIF"))));
        file.close();
        return commitWritten(QStringLiteral("gif"), width, height);
    }

    if (jpeg) {
        const QString cannot = turnText("image/turnfailed").arg(QStringLiteral("JPEG"));
        const qint64 fileSize = file.size();
        if (fileSize > g_wholeFileLimit)
            return fail(0, turnText("image/turnwhole").arg(QStringLiteral("JPEG"), sizeText(fileSize),
                                                           sizeText(g_wholeFileLimit)));
        const QByteArray bytes = RegularFile::readUpTo(file, fileSize + 1);
        file.close();
        if (bytes.size() != fileSize)
            return fail(0, turnText("error/read"));
        QByteArray result;
        Exif exif;
        exif.load(bytes);
        const QPair<int, int> pair = orientationTransforms(exif.value(22).toInt(), operation);
        int width = 0, height = 0;
        {
            QBuffer in(const_cast<QByteArray*>(&bytes));
            QBuffer out(&result);
            if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || !transformJpeg(pair.first, &in, &out, &width, &height))
                return fail(0, cannot);
        }
        if (pair.second != 1) {
            QByteArray first = result;
            result.clear();
            QBuffer in(&first);
            QBuffer out(&result);
            if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || !transformJpeg(pair.second, &in, &out, &width, &height))
                return fail(0, cannot);
        }
        // The copied markers still carry the source's orientation: when the metadata write
        // cannot drop it, it is reset in place, else the picture would show turned twice.
        const bool saved = !exif.isEmpty() && exif.saveForImage(result, width, height, false);
        if (!saved && !resetJpegOrientation(result))
            return fail(0, cannot);
        if (temporaryPath.isEmpty())
            return fail(0, noTemporary());
        QString why;
        if (!output.openMade(temporaryPath, &why))
            return fail(0, folderOr(temporaryPath, why));
        output.device()->write(result);
        result.clear();
        return commitWritten(QStringLiteral("jpeg"), width, height);
    }

    // Any other picture is decoded through the file by the program's reader, turned and written
    // again as any save is.
    file.close();
    Image value(path);
    if (value.isNull())
        return fail(0, value.refusalText());
    // A damaged picture decodes with filler: turned and written it would replace the part
    // that is still there.
    if (value.loadStatus() == Image::LoadPartial)
        return fail(0, value.errorText());
    if (!canWriteFormat(value.format))
        return fail(-1, QString());
    const QString format = value.format;
    {
        QImage picture = value.image();
        value.setImage(QImage());
        value.setImage(turnedPicture(std::move(picture), operation));
    }
    if (value.isNull())
        return fail(0, QCoreApplication::translate("IMG::ImageEncoder", "image/nopicture"));
    const QString refused = encodingRefusal(value, format);
    if (!refused.isEmpty())
        return fail(0, refused);
    if (temporaryPath.isEmpty())
        return fail(0, noTemporary());
    // Written straight into its file when no byte array holds it.
    QFile::remove(temporaryPath);
    QString why;
    if (!writeImageFile(value, path, format, 100, &why))
        return fail(0, why);
    if (haveTimes)
        FS::setFileTime(path, creation, modification);
    return 1;
}

} // namespace IMG
