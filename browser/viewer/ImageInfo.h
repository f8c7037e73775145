#pragma once

#include "Exif.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

namespace IMG {

// One file's facts for display, handed by value to the information panel, the metadata tree,
// the information dialog and the metadata copy.
class ImageInfo {
public:
    using Row = QPair<QString, QString>;
    struct Rows {
        QList<Row> fileRows;
        QList<Row> metaRows;
        QList<Row> iccRows;
        QSize thumbnailSize;
        QImage thumbnail;
    };
    enum RowFlags { WithThumbnail = 1, WithColorProfile = 2, WithRawEntries = 4 };

    ImageInfo() = default;
    ImageInfo(const QString& path, const QSize& dimensions, const QSize& dpi, qint64 duration,
              const Exif& exif);

    bool exists() const { return m_exists; }
    QString path() const { return m_folder; }
    QString fileName() const { return m_fileName; }
    QString filePath() const;
    QSize dimensions() const { return m_dimensions; }
    QSize dpi() const { return m_dpi; }
    qint64 duration() const { return m_duration; }
    qint64 fileSize() const { return m_fileSize; }
    qint64 createdTime() const { return m_created; }
    qint64 modifiedTime() const { return m_modified; }
    Exif exif() const { return m_exif; }

    QString dimensionsText() const;
    QString durationText() const;
    QString fileSizeText(bool withBytes) const;
    QString modifiedText() const;

    Rows rows(int flags) const;

    // Rows of an ICC profile (empty when it cannot be read).
    static QList<Row> colorProfileRows(const QByteArray& profile);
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
};

} // namespace IMG
