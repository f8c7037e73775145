#pragma once

#include "image/Exif.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

namespace IMG {

// The titled text rows of one file: file facts, metadata and colour profile.
struct ImageInfoRows {
    QList<QPair<QString, QString>> fileRows;
    QList<QPair<QString, QString>> metadataRows;
    QList<QPair<QString, QString>> profileRows;
    QSize thumbnailSize;
    QImage thumbnail;
};

// One file's facts for display, handed by value to the information panel, the metadata tree,
// the information dialog and the metadata copy.
class ImageInfo {
public:
    using Row = QPair<QString, QString>;
    using Rows = ImageInfoRows;
    enum RowFlags { WithThumbnail = 1, WithColorProfile = 2, WithRawEntries = 4 };

    ImageInfo() = default;
    ImageInfo(const QString& path, const QSize& dimensions, const QSize& dpi, qint64 duration,
              const Exif& exif);
    // A record from given values (times in seconds since 1970); it counts as existing.
    ImageInfo(const QString& folder, const QString& fileName, qint64 fileSize, qint64 creationTime,
              qint64 modificationTime, const QSize& dimensions, qint64 duration, const Exif& exif);

    bool exists() const { return m_exists; }
    QString path() const { return m_folder; }
    QString fileName() const { return m_fileName; }
    QString filePath() const;
    QSize dimensions() const { return m_dimensions; }
    QSize dpi() const { return m_dpi; }
    qint64 duration() const { return m_duration; }
    qint64 fileSize() const { return m_fileSize; }
    qint64 creationTime() const { return m_created; }
    qint64 modificationTime() const { return m_modified; }
    Exif exif() const { return m_exif; }
    // Why the file's picture could not be read, in words for the user (the reader's error
    // text); empty for a picture that reads.
    QString refusal() const { return m_refusal; }
    void setRefusal(const QString& text) { m_refusal = text; }

    QString dimensionsText() const;
    QString durationText() const;
    QString fileSizeText(bool detailed) const;
    QString modificationTimeText() const;

    ImageInfoRows rows(int flags) const;

    // Rows of an ICC profile (empty when lcms2 cannot open it).
    static QList<Row> colorProfileRows(const QByteArray& profile);
    // "mm:ss", or "hh:mm:ss" from an hour on; empty for 0 or less and for a day or more.
    static QString durationText(qint64 ms);

private:
    bool m_exists = false;
    QString m_folder;
    QString m_fileName;
    QSize m_dimensions{0, 0};
    QSize m_dpi{0, 0};
    qint64 m_duration = 0;
    qint64 m_fileSize = 0;
    qint64 m_created = 0;
    qint64 m_modified = 0;
    Exif m_exif;
    QString m_refusal;
};

} // namespace IMG
