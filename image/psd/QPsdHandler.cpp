/*
 * Decodes the merged picture of a PSD or PSB stream into a QImage. The probes only peek, so the
 * device stays at the start for read, which walks the sections in file order: header, mode data,
 * two skipped sections, then the compression word and the samples. The samples are gathered into
 * one planar buffer, each channel whole before the next, and convert turns that buffer into pixels
 * according to the colour mode. convert and Planes do no bounds checks of their own; they rely on
 * read having matched the buffer's size to the header first.
 */
#include "image/psd/QPsdHandler.h"

#include "image/DecodeLimits.h"

#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {

// The values are the mode numbers as stored in the file, compared directly with Header::mode. 5
// and 6 are unassigned here, so validMode refuses them.
enum ColorMode { Bitmap = 0, Grayscale = 1, Indexed = 2, RGB = 3, CMYK = 4, Multichannel = 7, Duotone = 8, Lab = 9 };

// Bounds the 32-bit section lengths and the whole sample buffer, because QByteArray positions are
// held in int here.
const qint64 MaxSection = std::numeric_limits<qint32>::max();
const qint64 Chunk = 1 << 16;

struct Header {
    quint16 version = 0;
    quint16 channels = 0;
    quint32 height = 0;
    quint32 width = 0;
    quint16 depth = 0;
    quint16 mode = 0;
};

bool validMode(quint16 mode)
{
    switch (mode) {
    case Bitmap: case Grayscale: case Indexed: case RGB: case CMYK: case Multichannel: case Duotone: case Lab:
        return true;
    default:
        return false;
    }
}

// Appends up to count bytes in small chunks, so a length from a damaged header cannot make a
// small file claim gigabytes up front.
bool readBytes(QDataStream& in, qint64 count, QByteArray* out)
{
    while (count > 0) {
        const int n = int(qMin(count, Chunk));
        const int at = out->size();
        out->resize(at + n);
        if (in.readRawData(out->data() + at, n) != n)
            return false;
        count -= n;
    }
    return true;
}

// Counts may exceed what skipRawData takes as an int, so long sections go in steps of 1 GiB. A
// negative count is refused, and a stream that ends early fails on the short step.
bool skipBytes(QDataStream& in, qint64 count)
{
    if (count < 0)
        return false;
    while (count > 0) {
        const int n = int(qMin<qint64>(count, 1 << 30));
        if (in.skipRawData(n) != n)
            return false;
        count -= n;
    }
    return true;
}

// A 32-bit section length, used as a signed count.
bool readLength32(QDataStream& in, qint64* length)
{
    quint32 v = 0;
    in >> v;
    if (in.status() != QDataStream::Ok || qint64(v) > MaxSection)
        return false;
    *length = qint64(v);
    return true;
}

// PackBits runs until the expected size: the device may hold more after the picture data, and
// a damaged run must not inflate the result past what the header promised.
bool unpackBits(QDataStream& in, qint64 expected, QByteArray* out)
{
    // Reserves at most 16 MiB up front; a larger picture grows the array as its bytes really
    // arrive.
    out->reserve(int(qMin<qint64>(expected, 1 << 24)));
    // Running out of input ends the loop without failing, so true doesn't mean the output is full:
    // the caller must compare the size with the expected one.
    while (out->size() < expected && !in.atEnd()) {
        qint8 n = 0;
        in >> n;
        if (in.status() != QDataStream::Ok)
            return false;
        // -128 is a no-op in PackBits and has no data byte after it.
        if (n == -128)
            continue;
        if (n < 0) {
            quint8 value = 0;
            in >> value;
            if (in.status() != QDataStream::Ok)
                return false;
            // A negative n repeats the next byte 1 - n times: bytes FE 41 give n = -2 and three
            // copies of 41. The widest run is 128, at n = -127.
            const int count = 1 - n;
            if (out->size() + count > expected)
                return false;
            out->append(QByteArray(count, char(value)));
        } else {
            // A non-negative n copies the next n + 1 bytes as they are: 01 10 20 yields 10 20.
            const int count = n + 1;
            if (out->size() + count > expected)
                return false;
            if (!readBytes(in, count, out))
                return false;
        }
    }
    return true;
}

// A view of the planar buffer that neither owns nor copies it, so the array must outlive it and
// stay unmodified. Channel and index are not checked; convert tests the channel count before
// choosing which planes to read.
class Planes {
public:
    Planes(const QByteArray& data, qint64 planeSize, int depth)
        : m_data(reinterpret_cast<const uchar*>(data.constData())), m_plane(planeSize), m_depth(depth)
    {
    }
    // Sample i of a channel reduced to 8 bits (16-bit samples truncated).
    int at(int channel, qint64 i) const
    {
        const uchar* p = m_data + m_plane * channel;
        if (m_depth == 16) {
            // 16-bit samples are big-endian. Scaling by 255/65535 keeps both ends exact: 0 stays
            // 0, 65535 gives 255, and 32768 gives 127. The product stays below 2^24, so it fits a
            // uint.
            const uint v = (uint(p[i * 2]) << 8) | p[i * 2 + 1];
            return int(v * 255u / 65535u);
        }
        return p[i];
    }

private:
    const uchar* m_data;
    qint64 m_plane;
    int m_depth;
};

// CIE L*a*b* (D50) to sRGB-like values with a square-root curve.
QRgb labToRgb(int l8, int a8, int b8, int alpha)
{
    // epsilon and kappa are the exact CIE fractions, and their product is 8, so the L test below
    // switches to the linear segment at L = 8.
    const double epsilon = 216.0 / 24389.0;
    const double kappa = 24389.0 / 27.0;
    // Maps 0..255 to L 0..100, while a and b are stored offset by 128. For l8 = 255 and a8 = b8 =
    // 128, fx, fy and fz are all 1, X, Y and Z equal the white point, and the result is white.
    const double L = l8 / 2.55;
    const double fy = (L + 16.0) / 116.0;
    const double fx = (a8 - 128) / 500.0 + fy;
    const double fz = fy - (b8 - 128) / 200.0;
    // The linear segment below the CIE threshold: L 0 is black, not a dark purple.
    const double Y = L > kappa * epsilon ? fy * fy * fy : L / kappa;
    const double fx3 = fx * fx * fx;
    const double fz3 = fz * fz * fz;
    double X = fx3 > epsilon ? fx3 : (116.0 * fx - 16.0) / kappa;
    double Z = fz3 > epsilon ? fz3 : (116.0 * fz - 16.0) / kappa;
    // Scales by the D50 white point; Y needs no factor since its white is 1.
    X *= 0.9642;
    Z *= 0.8249;
    double rgb[3] = {1.9624274 * X - 0.6105343 * Y - 0.3413404 * Z,
                     -0.9787684 * X + 1.9161415 * Y + 0.033454 * Z,
                     0.0286869 * X - 0.1406752 * Y + 1.3487655 * Z};
    // Colours outside the target gamut come out negative or above 1. Negatives are cut before the
    // root, which would give NaN, and the rest is capped because fromRgbF takes only 0 to 1.
    for (double& c : rgb)
        c = c < 0 ? 0.0 : qMin(1.0, std::sqrt(c));
    return QColor::fromRgbF(rgb[0], rgb[1], rgb[2], alpha / 255.0).rgba();
}

// Consumes 26 bytes: signature 4, version 2, reserved 6, channels 2, height 4, width 4, depth 2,
// mode 2. Height comes before width. Only signature and version are judged here; the caller must
// check the other fields before using them.
bool readHeader(QDataStream& in, Header* h)
{
    char signature[4];
    if (in.readRawData(signature, 4) != 4 || memcmp(signature, "8BPS", 4) != 0)
        return false;
    in >> h->version;
    if (in.status() != QDataStream::Ok || (h->version != 1 && h->version != 2))
        return false;
    if (in.skipRawData(6) != 6)
        return false;
    in >> h->channels >> h->height >> h->width >> h->depth >> h->mode;
    return in.status() == QDataStream::Ok;
}

QImage convert(const Header& h, const QByteArray& data, qint64 planeSize, const QByteArray& modeData)
{
    const int w = int(h.width);
    const int height = int(h.height);
    const int channels = h.channels;
    const int depth = h.depth;
    // At depth 1 the plane size is passed as 0, as the Bitmap case hands the packed rows over
    // whole and never asks for single samples.
    const Planes planes(data, depth == 1 ? 0 : planeSize, depth);
    const bool deep = depth == 8 || depth == 16;

    // Builds the picture by calling pixel with the running sample index y * w + x, the same in
    // every plane. Lines are written as QRgb, so format must be a 32-bit one. A failed allocation
    // gives a null image, which read reports as failure.
    auto fill = [&](QImage::Format format, auto pixel) {
        QImage image(w, height, format);
        if (image.isNull())
            return QImage();
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const qint64 row = qint64(y) * w;
            for (int x = 0; x < w; ++x)
                line[x] = pixel(row + x);
        }
        return image;
    };

    switch (h.mode) {
    case Bitmap: {
        // Puts a binary PBM header in front of the packed rows and lets Qt's reader decode them;
        // both formats use a set bit for black.
        QByteArray pbm = QStringLiteral("P4\n%1 %2\n").arg(w).arg(height).toUtf8();
        pbm += data;
        return QImage::fromData(pbm);
    }
    case Grayscale:
        if (!deep)
            return QImage();
        if (channels == 1)
            return fill(QImage::Format_RGB32, [&](qint64 i) { const int g = planes.at(0, i); return qRgb(g, g, g); });
        // With two or more channels the second is taken as alpha and later ones are ignored.
        return fill(QImage::Format_ARGB32,
                    [&](qint64 i) { const int g = planes.at(0, i); return qRgba(g, g, g, planes.at(1, i)); });
    // The single plane is shown as grey; the ink description in the mode data is not used.
    case Duotone:
        if (depth != 8 || channels != 1)
            return QImage();
        return fill(QImage::Format_RGB32, [&](qint64 i) { const int g = planes.at(0, i); return qRgb(g, g, g); });
    case Indexed: {
        const int n = modeData.size() / 3;
        // Pixels index the table: without one there is nothing to show.
        if (depth != 8 || channels != 1 || n == 0)
            return QImage();
        QImage image(w, height, QImage::Format_Indexed8);
        if (image.isNull())
            return QImage();
        QVector<QRgb> table(n);
        const auto* m = reinterpret_cast<const uchar*>(modeData.constData());
        // The table is planar too: all reds, then all greens, then all blues. With 768 bytes n is
        // 256, so entry 5 takes bytes 5, 261 and 517.
        for (int i = 0; i < n; ++i)
            table[i] = qRgb(m[i], m[n + i], m[2 * n + i]);
        image.setColorTable(table);
        const auto* p = reinterpret_cast<const uchar*>(data.constData());
        for (int y = 0; y < height; ++y) {
            uchar* line = image.scanLine(y);
            // An index past a short table is held at its last entry, so the image never refers to
            // a colour it lacks: with 16 entries, 200 becomes 15.
            for (int x = 0; x < w; ++x)
                line[x] = qMin<int>(p[qint64(y) * w + x], n - 1);
        }
        return image;
    }
    case RGB:
        if (!deep || channels < 3)
            return QImage();
        if (channels == 3)
            return fill(QImage::Format_RGB32,
                        [&](qint64 i) { return qRgb(planes.at(0, i), planes.at(1, i), planes.at(2, i)); });
        if (depth == 16)
            return fill(QImage::Format_ARGB32, [&](qint64 i) {
                return qRgba(planes.at(0, i), planes.at(1, i), planes.at(2, i), planes.at(3, i));
            });
        return fill(QImage::Format_ARGB32, [&](qint64 i) {
            const int a = planes.at(3, i);
            int c[3] = {planes.at(0, i), planes.at(1, i), planes.at(2, i)};
            // The stored colours were blended over white; take the white back out.
            if (a != 0) {
                // Blending gave v = c * a / 255 + 255 - a, and this solves it for c: v = 177 at a
                // = 128 gives 50 * 255 / 128 = 99. A v below 255 - a would turn negative and is
                // held at 0; the result cannot pass 255, as v is at most 255. Alpha 0 is skipped
                // to avoid dividing by zero.
                for (int& v : c)
                    v = qMax(0, (v + a - 255) * 255 / a);
            }
            return qRgba(c[0], c[1], c[2], a);
        });
    // Inks are stored inverted, 255 meaning none, hence the 255 - v. Multichannel planes are
    // treated as the same inks in the same order; with three channels black is taken as 0.
    case CMYK:
    case Multichannel:
        if (!deep || channels < 3 || (depth == 16 && channels == 3))
            return QImage();
        if (channels == 3)
            return fill(QImage::Format_RGB32, [&](qint64 i) {
                return QColor::fromCmyk(255 - planes.at(0, i), 255 - planes.at(1, i), 255 - planes.at(2, i), 0, 255)
                    .rgba();
            });
        if (channels == 4)
            return fill(QImage::Format_RGB32, [&](qint64 i) {
                return QColor::fromCmyk(255 - planes.at(0, i), 255 - planes.at(1, i), 255 - planes.at(2, i),
                                        255 - planes.at(3, i), 255)
                    .rgba();
            });
        // Alpha is stored as alpha at either depth; only the inks are inverted.
        return fill(QImage::Format_ARGB32, [&](qint64 i) {
            return QColor::fromCmyk(255 - planes.at(0, i), 255 - planes.at(1, i), 255 - planes.at(2, i),
                                    255 - planes.at(3, i), planes.at(4, i))
                .rgba();
        });
    case Lab:
        if (!deep || channels < 3)
            return QImage();
        if (channels == 3)
            return fill(QImage::Format_RGB32,
                        [&](qint64 i) { return labToRgb(planes.at(0, i), planes.at(1, i), planes.at(2, i), 255); });
        return fill(QImage::Format_ARGB32, [&](qint64 i) {
            return labToRgb(planes.at(0, i), planes.at(1, i), planes.at(2, i), planes.at(3, i));
        });
    default:
        return QImage();
    }
}

} // namespace

bool QPsdHandler::canRead(QIODevice* device)
{
    return device && device->peek(4) == "8BPS";
}

bool QPsdHandler::canRead() const
{
    QIODevice* d = device();
    if (!canRead(d))
        return false;
    // The version word follows the signature, so six bytes tell PSD (1) from PSB (2). Peeking
    // keeps them in the device for read.
    const QByteArray head = d->peek(6);
    if (head.size() < 6)
        return false;
    const int version = (uchar(head[4]) << 8) | uchar(head[5]);
    if (version == 1) {
        setFormat("psd");
        return true;
    }
    if (version == 2) {
        setFormat("psb");
        return true;
    }
    return false;
}

bool QPsdHandler::supportsOption(ImageOption option) const
{
    return option == Size;
}

QVariant QPsdHandler::option(ImageOption option) const
{
    if (option != Size || !device())
        return QVariant();
    // 26 bytes is the whole header, so the size is known without consuming input or decoding. The
    // limits in read are not applied here: a size may be reported for a picture that read refuses.
    const QByteArray head = device()->peek(26);
    if (head.size() < 26)
        return QVariant();
    QDataStream in(head);
    in.setByteOrder(QDataStream::BigEndian);
    Header h;
    if (!readHeader(in, &h))
        return QVariant();
    // QSize holds ints, so a damaged 32-bit value is capped instead of turning negative.
    return QSize(int(qMin<quint32>(h.width, quint32(std::numeric_limits<int>::max()))),
                 int(qMin<quint32>(h.height, quint32(std::numeric_limits<int>::max()))));
}

// Takes the device from the start of the file and consumes it. Each check must pass before the
// next section is read, and image is assigned only after a successful conversion, so a failure
// leaves it untouched.
bool QPsdHandler::read(QImage* image)
{
    QIODevice* d = device();
    if (!d || !image)
        return false;
    QDataStream in(d);
    in.setByteOrder(QDataStream::BigEndian);
    Header h;
    if (!readHeader(in, &h))
        return false;
    const bool psb = h.version == 2;
    const QByteArray name = psb ? QByteArray("psb") : QByteArray("psd");
    // Sets the format from the version actually read, so it is right even when canRead was not
    // called before.
    if (format() != name)
        setFormat(name);
    const quint32 limit = psb ? 300000 : 30000;
    if (h.channels == 0 || h.height < 1 || h.height > limit || h.width < 1 || h.width > limit)
        return false;
    if (h.depth != 1 && h.depth != 8 && h.depth != 16 && h.depth != 32)
        return false;
    if (!validMode(h.mode))
        return false;
    // Only Bitmap pictures have 1-bit samples, and no mode has a 32-bit conversion.
    if (h.depth == 32 || (h.depth == 1 && h.mode != Bitmap))
        return false;
    if (IMG::exceedsDecodeLimit(h.width, h.height))
        return false;

    qint64 length = 0;
    if (!readLength32(in, &length))
        return false;
    // Kept for the Indexed colour table; convert does not look at it in other modes.
    QByteArray modeData;
    if (length > 0 && !readBytes(in, length, &modeData))
        return false;
    if (!readLength32(in, &length) || !skipBytes(in, length))
        return false;
    // PSB widens this section's length to 64 bits, read as signed, so a negative value is refused.
    // PSD keeps the 32-bit length.
    if (psb) {
        qint64 layers = 0;
        in >> layers;
        if (in.status() != QDataStream::Ok || layers < 0 || !skipBytes(in, layers))
            return false;
    } else if (!readLength32(in, &length) || !skipBytes(in, length)) {
        return false;
    }

    // Bitmap rows are padded to whole bytes, as the PBM wrapper expects them.
    const qint64 planeSize = h.depth == 1 ? (qint64(h.width) + 7) / 8 * h.height
                                          : qint64(h.depth) * h.width * h.height / 8;
    // For a 10 x 3 bitmap a row takes 2 bytes and the plane 6; at 16 bits and three channels the
    // same size takes 60 bytes a plane and 180 in total.
    const qint64 total = planeSize * h.channels;
    if (total > MaxSection)
        return false;

    quint16 compression = 0;
    in >> compression;
    if (in.status() != QDataStream::Ok)
        return false;
    QByteArray data;
    switch (compression) {
    case 0:
        if (!readBytes(in, total, &data))
            return false;
        break;
    case 1:
        // The samples are preceded by a packed length for each row of each channel, 2 bytes in PSD
        // and 4 in PSB. The table is skipped because unpackBits stops by output size; leaving it
        // in the stream would decode it as runs.
        if (!skipBytes(in, qint64(h.channels) * h.height * (psb ? 4 : 2)) || !unpackBits(in, total, &data))
            return false;
        break;
    default:
        return false;
    }
    // Catches PackBits data that ended early. Planes reads up to planeSize * channels without
    // checks, so convert must not run on a shorter buffer.
    if (in.status() != QDataStream::Ok || data.size() != total)
        return false;

    const QImage result = convert(h, data, planeSize, modeData);
    if (result.isNull())
        return false;
    *image = result;
    return true;
}
