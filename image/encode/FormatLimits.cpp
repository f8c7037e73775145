#include "image/encode/FormatLimits.h"

#include <QCoreApplication>
#include <QImage>
#include <QLocale>

namespace IMG {

namespace {

const FormatLimit* limitOf(const QString& format)
{
    for (const FormatLimit& limit : formatLimits()) {
        if (format.compare(QLatin1String(limit.format), Qt::CaseInsensitive) == 0)
            return &limit;
    }
    return nullptr;
}

// Bytes a pixel takes as the format's writer stores it, at most.
quint64 storedPixelBytes(const QImage& pixels, const QString& format)
{
    const quint64 depth = quint64(qMax(1, pixels.depth()));
    if (format == QLatin1String("jpeg"))
        return 11; // three full-size components, every coefficient at its longest code
    if (format == QLatin1String("gif"))
        return 2; // 12-bit codes for every pixel, and the sub-block lengths
    if (format == QLatin1String("bmp"))
        return 4;
    return qMax<quint64>(4, (depth + 7) / 8);
}

QString text(const char* key)
{
    return QCoreApplication::translate("IMG::FormatLimits", key);
}

QString gigabytes(quint64 bytes)
{
    return QLocale().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeSIFormat);
}

} // namespace

const QList<FormatLimit>& formatLimits()
{
    // JPEG's header holds 65535 a side, but libjpeg writes no more than 65500. GIF's screen and
    // frame fields are 16 bits. WebP's are 14 bits. Classic TIFF's offsets are 32 bits, and Qt's
    // handler writes no BigTIFF. Qt's BMP writer keeps its file size in a signed 32-bit field.
    static const QList<FormatLimit> table{
        {"jpeg", "JPEG", 65500, 0},
        {"gif", "GIF", 65535, 0},
        {"webp", "WebP", 16383, (quint64(1) << 32) - 2},
        {"png", "PNG", 0x7fffffff, 0},
        {"bmp", "BMP", 0x7fffffff, 0x7fffffff},
        {"tiff", "TIFF", 0xffffffffll, (quint64(1) << 32) - 1},
    };
    return table;
}

quint64 mostEncodedBytes(const QImage& pixels, const QString& formatName)
{
    const QString format = formatName.toLower();
    const quint64 w = quint64(qMax(0, pixels.width()));
    const quint64 h = quint64(qMax(0, pixels.height()));
    // Rows padded to 4 bytes, a filter byte each, deflate's stored blocks, chunk headers.
    const quint64 rows = h * ((w * storedPixelBytes(pixels, format) + 4));
    return rows + rows / 64 + (quint64(1) << 20);
}

QString formatLimitRefusal(const QSize& size, const QString& format)
{
    const FormatLimit* limit = limitOf(format);
    if (!limit)
        return QString();
    if (size.width() > limit->maxSide || size.height() > limit->maxSide)
        return text("image/sidelimit")
            .arg(QLatin1String(limit->description))
            .arg(limit->maxSide)
            .arg(size.width())
            .arg(size.height());
    return QString();
}

QString formatLimitRefusal(const QImage& pixels, const QString& format)
{
    const QString side = formatLimitRefusal(pixels.size(), format);
    if (!side.isEmpty())
        return side;
    const FormatLimit* limit = limitOf(format);
    if (!limit || limit->maxFileBytes == 0)
        return QString();
    // Only the stored rows count here: a coding that may shrink them is not refused for what
    // it might spend at worst.
    const quint64 rows = quint64(pixels.height()) * quint64(pixels.width())
        * (format.compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0 ? 3 : qMax(1, pixels.depth() / 8));
    if (format.compare(QLatin1String("tiff"), Qt::CaseInsensitive) != 0
        && format.compare(QLatin1String("bmp"), Qt::CaseInsensitive) != 0)
        return QString();
    if (rows + (quint64(1) << 20) <= limit->maxFileBytes)
        return QString();
    return text("image/filelimit")
        .arg(QLatin1String(limit->description), gigabytes(limit->maxFileBytes), gigabytes(rows));
}

} // namespace IMG
