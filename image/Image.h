#pragma once

#include "image/Exif.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

#include <memory>

class QIODevice;
class QImageReader;
class QWidget;

namespace IMG {

// A decoded picture with the facts of the file it came from.
class Image {
public:
    enum SourceType { SourceDecoder = 0, SourceSystemRaw = 1, SourceRawEngine = 2, SourceProject = 3 };

    enum LoadOption {
        IgnoreColorProfile = 0x01,
        ProbeRaw = 0x02,
        RawThumbnail = 0x04,
        VideoThumbnail = 0x08,
        AudioThumbnail = 0x10,
        // The picture as stored: its EXIF orientation is not applied.
        KeepOrientation = 0x20,
    };
    using LoadOptions = int;

    // How the last load ended. A partial picture (data cut off or damaged) is not a good picture.
    enum LoadStatus { LoadNone = 0, LoadOk = 1, LoadPartial = 2, LoadFailed = 3 };

    Image();
    explicit Image(const QString& path);
    explicit Image(const QByteArray& data);
    explicit Image(const QImage& picture);

    bool load(const QString& path, const QSize& size, uint maxPixels, int options);
    bool load(const QString& path, const QSize& size, int options);
    bool load(const QString& path, uint maxPixels, int options);
    bool loadFromData(const QByteArray& data, const QSize& size, uint maxPixels, int options);
    bool loadFromData(const QByteArray& data, uint maxPixels, int options);
    void setFromImage(const QImage& picture, const QSize& fullSize);
    void clear();

    QImage image() const { return m_image; }
    void setImage(const QImage& picture) { m_image = picture; }
    QSize size() const { return m_image.size(); }
    QSize fullSize() const { return m_fullSize; }
    bool isNull() const { return m_image.isNull(); }
    Exif exif() const { return m_exif; }
    void setExif(const Exif& exif) { m_exif = exif; }
    QSize dpi() const { return QSize(m_dpiX, m_dpiY); }
    void setDpi(const QSize& dpi) { setDpi(dpi.width(), dpi.height()); }
    void setDpi(int x, int y);
    int sourceType() const { return m_sourceType; }
    int frameCount() const { return m_frameCount; }
    qint64 duration() const { return m_duration; }
    void setDuration(qint64 ms) { m_duration = ms; }

    // The file at path, opened for a reader of its frames or pages, when this reader takes it:
    // a regular file within MaxPictureFileBytes whose first picture passes every check and
    // bound of load (read here, and handed to first when given, else let go), the device at its
    // start. Null, with the reason in error, for any other; a FIFO or a device is never read.
    static std::unique_ptr<QIODevice> openAccepted(const QString& path, QString* error = nullptr,
                                                   QImage* first = nullptr);

    // Load outcome and, when it was not good, why.
    LoadStatus loadStatus() const { return m_status; }
    QString errorText() const { return m_errorText; }
    // The reason with what a user needs to judge it: for a refused picture, its format and the
    // size its file states, and what the refusal measured (its data against the least that
    // size needs, its work against a real photo's). The reason alone for anything else.
    QString refusalText() const;

    QString path;
    QString format;
    QByteArray iccProfile;

private:
    void readDevice(QIODevice* device, const QSize& size, uint maxPixels, int options);
    void readHeif(QIODevice* device);
    void finishLoad(const QSize& size, uint maxPixels, bool withOrientation);
    void fail(const QString& text);

    QImage m_image;
    Exif m_exif;
    QSize m_fullSize{0, 0};
    int m_sourceType = SourceDecoder;
    int m_frameCount = 1;
    int m_dpiX = 0;
    int m_dpiY = 0;
    qint64 m_duration = 0;
    LoadStatus m_status = LoadNone;
    QString m_errorText;
    // What the refusal measured (DecodeControl's figures when the load failed).
    quint64 m_dataBytes = 0;
    quint64 m_leastBytes = 0;
    quint64 m_work = 0;
    quint64 m_statedWork = 0;
    bool m_upright = false; // the decoder has turned the picture upright itself
    // The format as users know it where format does not tell it (an AVIF file is "raw.heif").
    QString m_formatName;
};

QSize imageSize(const QString& path);

struct HeaderCheck;
// Decodes the picture whose header the reader's header pass accepted (checkHeader), from the
// reader's device at its position: a PNG by its rows (readPng), a WebP through readWebp at the
// scaled size the check set, a TIFF through a BoundedDevice (by libtiff's road where it takes the
// page, tiffReaderTakesPage, else by Qt's handler), any other by the reader itself. A
// PNG whose rows are not interlaced and a TIFF page read through libtiff are reduced to the
// scaled size as their rows come; the other pictures come at full size. Null when the decode
// failed; why is then set to the reason a decoder stopped for ("image/toocostly",
// "image/cancelled"), or to nullptr. With truncated given, a PNG cut inside its rows gives the
// rows it has and sets it (readPng).
QImage decodeChecked(QImageReader& reader, const HeaderCheck& check, const char** why = nullptr,
                     bool* truncated = nullptr);

// Picture files larger than this, and anything not a regular file (a folder, a FIFO, a device),
// are refused unread by Image::load and imageSize.
constexpr qint64 MaxPictureFileBytes = qint64(16) << 30;
QColor backgroundColor();
void setBackgroundColor(const QColor& color);
QImage loadImage(const QString& path);
// The picture encoded in bytes, as stored (KeepOrientation, IgnoreColorProfile); null when
// refused.
QImage loadImageData(const QByteArray& bytes);
// The size the picture encoded in bytes states in its header, its stated lengths checked;
// invalid when it does not say or is refused.
QSize imageSizeOfData(const QByteArray& bytes);
QString getOpenImageFileName(QWidget* parent);

// Dots per inch from dots per metre, halves away from zero.
int dpiFromDotsPerMeter(int dotsPerMeter);

} // namespace IMG

Q_DECLARE_METATYPE(IMG::Image)
