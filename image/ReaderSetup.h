#pragma once

#include <QFile>
#include <QByteArray>
#include <QSize>

class QImageReader;

namespace IMG {

// Prepares the process's image readers, once however often it is called: libtiff, which Qt's
// TIFF plugin drives for every TIFF-shaped file it probes (raw files among them), keeps its
// warnings to itself and writes its errors to the program's log instead of the console.
void setUpReaders();

// The reader's format, its plugins asked once: Qt asks the handler again at every format() call,
// so the answer is kept in the reader. Empty when nothing reads the file.
QByteArray readerFormat(QImageReader& reader);

// False when the reader's file is a PNG with a chunk, or an icon or cursor with an entry, that
// claims more bytes than there are: libpng and Qt's icon reader allocate such a length before
// they read it, so a damaged one can ask for gigabytes. Also false for a drawing that SvgGuard
// refuses (nested too deeply, larger than its cap, references expanding past its drawing
// budget, a reference to a file, a raster inside past the bounds of a file of its format). The
// device's position is kept. When embedded is given it is set to the bytes the pictures inside
// the reader's drawing decode to (its <image> rasters at their stated sizes), which Qt's SVG
// handler decodes besides the drawing itself; 0 for other formats and for a refused drawing.
bool statedLengthsFit(QImageReader& reader, quint64* embedded = nullptr);

// The pixel size the reader reports, with both sides positive: a top-down BMP states its height
// as a negative number. For a GIF it is the logical screen the picture is decoded into, for an
// Apple icon file its largest entry. An unknown size stays invalid. The stated lengths are not
// looked at: for a caller that has checked them with statedLengthsFit.
QSize reportedSize(QImageReader& reader);

// reportedSize for a file whose stated lengths fit; invalid for any other.
QSize readerSize(QImageReader& reader);

// Whether a reader's format name (any case) is one of the formats the program decodes: those of
// its format table. Qt's plug-ins read more (MNG, icons, PNM...), some of them without a size
// option or a bound on what they allocate.
bool isDecodedFormat(const QByteArray& format);

// What one pass over a picture's header says before anything is decoded: whether the reader may
// decode it, the size its decoder allocates and what the decode will cost.
struct HeaderCheck {
    // DataShort: the header states a picture larger than its coded data can hold; TooCostly: its
    // coded data is more than the decoder could take without inflating what no row needs.
    enum Verdict { Decodable, NotAPicture, Damaged, TooLarge, DataShort, TooCostly };
    Verdict verdict = NotAPicture;
    // The reader's format in lower case; empty when nothing reads the file.
    QByteArray format;
    // The picture the decoder allocates (a GIF's logical screen, a WebP's canvas); invalid
    // when the header does not tell.
    QSize fullSize;
    // What is decoded: the full size, or the scaled size set on the reader.
    QSize decodeSize;
    // Bytes the decode allocates at most: the full picture, the scaled copy and the rasters a
    // drawing holds; for a picture reduced as its rows come, a band of its rows and the scaled
    // picture. Known only for a decodable picture.
    quint64 cost = 0;
    // The error text key of a refusal ("image/unknownformat", "image/decodefailed",
    // "image/toolarge", "image/datashort", "image/toocostly"); empty for a decodable picture.
    const char* errorKey() const;
};

// The header pass of every picture read through Qt's readers: the format must be one of the
// format table's, its stated lengths must fit, its canvas must be known before decoding, within
// the decode limit and filled by its data (pixelDataFits). When box is not empty the picture is
// decoded into it, else within maxPixels (0: no limit); a reader that scales itself is set to
// that size. The device's position is kept.
HeaderCheck checkHeader(QImageReader& reader, const QSize& box, quint64 maxPixels);
// checkHeader of a reader over the random-access device at its start, its format told by its
// content, as Image::load makes it; the device's position is kept.
HeaderCheck checkHeader(QIODevice* device, const QSize& box, quint64 maxPixels);

// A file that, once a read has met its end, answers further reads with nothing until it is
// sought again, instead of asking the system each time. Qt's JPEG plugin refills its input
// without end past the last byte of a damaged file (a marker longer than the file is skipped two
// bytes at a time), and every refill was a system call. It stays a QFile, so readers that look
// at the file name see the same one.
class EndAwareFile : public QFile {
public:
    explicit EndAwareFile(const QString& name) : QFile(name) {}

    bool seek(qint64 offset) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    bool m_atEnd = false;
};

} // namespace IMG
