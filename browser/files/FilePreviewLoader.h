#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class QIODevice;

// Reads one file for the thumbnail store: a preview within a pixel budget, the picture's full
// size, and the metadata facts kept per file, by walking the file's own structures (JPEG
// segments, PNG and WebP chunks, TIFF directories, Photoshop resources, IPTC, XMP).
class FilePreviewLoader {
public:
    explicit FilePreviewLoader(const QString& path);

    static uint defaultMaxPixels() { return 262144; }

    void load(const QString& path, uint maxPixels);

    int fileType() const { return m_fileType; }
    QImage image() const { return m_image; }
    qint64 previewState() const { return m_image.isNull() ? 2 : m_previewState; }
    QSize size() const { return m_size; }
    int imageCount() const { return m_imageCount; }
    qint64 duration() const { return m_duration; }
    bool hasMetadata() const { return m_hasMetadata; }
    int orientation() const { return m_orientation; }
    qint64 takenTime() const { return m_takenTime; }
    int rating() const;
    QString make() const { return m_make; }
    QString model() const { return m_model; }
    QStringList keywords() const;
    bool hasGps() const { return m_hasGps; }
    float latitude() const { return m_latitude; }
    float longitude() const { return m_longitude; }

    // Helpers with no state of their own (public for the tests).
    static QByteArray decodeRawProfile(const QByteArray& text);
    static bool inflateBytes(const QByteArray& input, QByteArray* output);
    static QSize budgetSize(const QSize& size, uint maxPixels);

private:
    void readTiff(QIODevice* device, bool embeddedBlocks);
    void readExifDirectory(QIODevice* device, qint64 base, quint32 offset, bool little, QDateTime* capture,
                           QDateTime* digitized, int* ms);
    void readGpsDirectory(QIODevice* device, qint64 base, quint32 offset, bool little);
    void readJpegSegments(QIODevice* device);
    void readPhotoshopResources(const QByteArray& bytes);
    void readIptc(const QByteArray& bytes);
    void readPngChunks(QIODevice* device);
    bool readPngText(QIODevice* device, const QByteArray& type, quint32 length);
    void readWebpChunks(QIODevice* device);
    void readXmp(const QByteArray& bytes);
    void readTiffBytes(const QByteArray& bytes);
    void readHeif(const QString& path, uint maxPixels);
    quint64 jpegDecodeCost(uint maxPixels) const;

    int m_fileType = 0;
    QImage m_image;
    qint64 m_previewState = 0;
    QSize m_size = QSize(0, 0);
    int m_imageCount = 1;
    qint64 m_duration = 0;
    bool m_hasMetadata = false;
    int m_orientation = 0;
    qint64 m_takenTime = 0;
    QString m_make;
    QString m_model;
    int m_tiffRating = -2;
    int m_xmpRating = -2;
    QStringList m_iptcKeywords;
    QStringList m_xmpKeywords;
    bool m_hasGps = false;
    float m_latitude = 0.0f;
    float m_longitude = 0.0f;

    bool m_exifSegmentSeen = false;
    QSize m_frameSize;          // from the JPEG frame header
    bool m_progressive = false; // the frame is coded in several scans
};
