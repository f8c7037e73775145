#include "image/metafile/EmfToSvg.h"

#include "common/fs/RegularFile.h"

#include <QFile>
#include <QMutex>
#include <QtEndian>

#include <emf2svg.h>

#include <cstdlib>

// The converter finalises fontconfig (FcFini) while drawing text records. Qt's font database and
// the converter share fontconfig's one state in this process: finalised under a configuration still
// held, it aborts (fontconfig asserts that no font cache is still loaded) or leaves the holders with
// freed data. Defined in the program, this no-op is the FcFini every library here calls; the
// process's end returns the memory.
extern "C" __attribute__((visibility("default"))) void FcFini(void) {}

namespace IMG {

namespace {

constexpr quint32 HeaderRecord = 1;
constexpr quint32 EofRecord = 14;
constexpr quint32 Signature = 0x464D4520; // " EMF"
// The header record up to and including its device sizes.
constexpr quint32 MinHeaderSize = 88;
// A header this long also holds the pixel format's size and offset.
constexpr quint32 PixelFormatHeaderSize = 100;

quint32 word(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

qint32 signedWord(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

void clearWords(QByteArray& bytes, int offset, int count)
{
    for (int i = 0; i < count; ++i)
        qToLittleEndian<quint32>(0, bytes.data() + offset + 4 * i);
}

// The header's description text and pixel format are read by the converter at the offsets the
// header gives, without a bound: a description of length 0 is even read up to the first NUL
// wherever that may be. Neither is drawn, so one that does not lie wholly inside the header
// record is dropped from the copy handed to the converter.
void dropLooseHeaderParts(QByteArray& emf)
{
    const quint64 headerSize = word(emf, 4);
    const quint64 descriptionLength = word(emf, 60), descriptionAt = word(emf, 64);
    if ((descriptionLength != 0 || descriptionAt != 0) &&
        (descriptionLength == 0 || descriptionAt < MinHeaderSize || descriptionAt + 2 * descriptionLength > headerSize))
        clearWords(emf, 60, 2);
    if (headerSize >= PixelFormatHeaderSize) {
        const quint64 formatSize = word(emf, 88), formatAt = word(emf, 92);
        if ((formatSize != 0 || formatAt != 0) &&
            (formatSize == 0 || formatAt < MinHeaderSize || formatAt + formatSize > headerSize))
            clearWords(emf, 88, 2);
    }
}

QRect fail(QString* error, const char* text)
{
    if (error)
        *error = QString::fromLatin1(text);
    return QRect();
}

} // namespace

QRect EmfToSvg::checkedBounds(const QByteArray& emf, QString* error)
{
    if (emf.size() < int(MinHeaderSize))
        return fail(error, "The metafile is too short");
    if (emf.size() > MaxBytes)
        return fail(error, "The metafile is too large");
    if (word(emf, 0) != HeaderRecord || word(emf, 40) != Signature)
        return fail(error, "No enhanced metafile header");
    const quint32 headerSize = word(emf, 4);
    const quint32 totalSize = word(emf, 48);
    if (headerSize < MinHeaderSize || headerSize % 4 != 0 || headerSize > totalSize)
        return fail(error, "The metafile header size is wrong");
    if (totalSize > quint32(emf.size()))
        return fail(error, "The metafile is shorter than its header says");

    // Every record must lie inside the file, so the converter never reads past its end.
    quint32 offset = 0;
    bool ended = false;
    while (offset + 8 <= totalSize) {
        const quint32 type = word(emf, int(offset));
        const quint32 size = word(emf, int(offset) + 4);
        if (size < 8 || size % 4 != 0 || size > totalSize - offset)
            return fail(error, "A metafile record size is wrong");
        offset += size;
        if (type == EofRecord) {
            ended = true;
            break;
        }
    }
    if (!ended)
        return fail(error, "The metafile has no end record");

    const qint64 left = signedWord(emf, 8);
    const qint64 top = signedWord(emf, 12);
    const qint64 right = signedWord(emf, 16);
    const qint64 bottom = signedWord(emf, 20);
    const qint64 width = right - left;
    const qint64 height = bottom - top;
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide)
        return fail(error, "The metafile bounds are empty or too large");
    if (error)
        error->clear();
    return QRect(int(left), int(top), int(width), int(height));
}

QByteArray EmfToSvg::convert(const QByteArray& emf, QString* error)
{
    const QRect bounds = checkedBounds(emf, error);
    if (!bounds.isValid())
        return {};
    const quint32 totalSize = word(emf, 48);
    // The converter takes a writable buffer.
    QByteArray input = emf.left(int(totalSize));
    dropLooseHeaderParts(input);
    generatorOptions options{};
    options.svgDelimiter = true;
    options.emfplus = true;
    char* out = nullptr;
    size_t outLength = 0;
    // Several pool threads may convert at once (and callers that wait, in line); the
    // converter's font lookups are not known to be safe at once.
    static QMutex converting;
    QMutexLocker lock(&converting);
    const int ok = emf2svg(input.data(), size_t(input.size()), &out, &outLength, &options);
    lock.unlock();
    QByteArray svg;
    if (ok && out && outLength > 0)
        svg = QByteArray(out, int(qMin<size_t>(outLength, size_t(MaxBytes))));
    std::free(out);
    if (svg.isEmpty() && error)
        *error = QStringLiteral("The metafile could not be converted");
    return svg;
}

QByteArray EmfToSvg::readFile(const QString& path, QString* error)
{
    if (error)
        *error = QStringLiteral("The metafile cannot be opened");
    // Only a regular file is read: a FIFO named here would otherwise wait for a writer.
    const QByteArray bytes = RegularFile::read(path, MaxBytes, false);
    if (bytes.isNull())
        return {};
    if (!checkedBounds(bytes, error).isValid())
        return {};
    return bytes;
}

} // namespace IMG
