#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace IMG {
class Exif;
}

// The record of one listed file: what the file system says, plus the facts and thumbnail state
// kept in the thumbnail store.
class FileItem {
public:
    FileItem();
    explicit FileItem(const QString& filePath);
    FileItem(const FileItem& other) = default;
    FileItem& operator=(const FileItem& other) = default;
    virtual ~FileItem();

    QDateTime modifiedDateTime() const;
    QDateTime takenDateTime() const;
    bool matchesFilter(const QVariantMap& params) const;
    void setExif(const IMG::Exif& exif);

    // Type guessed from the suffix: 1 JPEG, 2 PNG, 3 GIF, 4 TIFF, 5 WebP, 6 SVG, 7 project, 0 other.
    static int kindOfSuffix(const QString& suffix);

    qint64 imageId = -1;
    qint64 pathId = -1;
    QString path;
    QString fileName;
    QString filePath;
    QString baseName;
    QString suffix;
    int kind = 0;
    int fileType = 0;
    int width = 0;
    int height = 0;
    int gps = 0;
    float latitude = 0.0f;
    float longitude = 0.0f;
    int exif = 0;
    qint64 takenTime = 0;
    int rating = 0;
    int imageCount = 1;
    qint64 duration = 0;
    QString make;
    QString model;
    QStringList keywords;
    qint64 flag = 0;
    qint64 size = 0;
    qint64 modifyTime = 0;
    qint64 thumbnailSize = 0;
    qint64 thumbnailTime = 0;
    qint64 thumbnailFlag = 0;
    int row = -1;
    int previousRow = -1;
    bool selected = false;
    bool thumbnailChanged = false;
    bool dirty = false;
};

Q_DECLARE_METATYPE(FileItem)
Q_DECLARE_METATYPE(QList<FileItem>)

// Registers "FileItem" and "QList<FileItem>" for queued signals.
void registerFileItemTypes();
