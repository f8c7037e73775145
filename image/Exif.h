#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace IMG {

class ExifPrivate;
class ExifIndex;

// A GPS position in decimal degrees, south and west negative.
struct ExifGpsTag {
    bool valid = false;
    float latitude = 0.0f;
    float longitude = 0.0f;

    QString toString() const;
    // By value: a variant holding a position compares through these, not by its bytes.
    bool operator==(const ExifGpsTag& other) const
    {
        return valid == other.valid && latitude == other.latitude && longitude == other.longitude;
    }
    bool operator!=(const ExifGpsTag& other) const { return !(*this == other); }
};

// One derived metadata fact.
struct ExifEntry {
    bool valid = false;
    int id = -1;
    QString name;
    QVariant value;
    QString text;
    int row = -1;
};

// One row of the tag table.
struct ExifTagInfo {
    enum Kind { Text = 0, Integer = 1, Degrees = 3 };
    int id;
    int kind;
    QString shortName;
    QByteArray key;
    bool synced;
    QByteArray syncSample;
};

// The metadata of a picture: its Exif, IPTC and XMP blocks, comment and colour profile, with
// fifty derived entries by id.
class Exif {
public:
    enum { EntryCount = 50 };

    Exif();
    explicit Exif(const QString& path);
    Exif(int width, int height);
    Exif(const Exif& other);
    Exif& operator=(const Exif& other);
    virtual ~Exif();

    void clear();

    // Reading.
    ExifEntry entry(int id) const;
    QVariant value(int id) const;
    QString displayText(int id) const;
    bool hasEntry(int id) const;
    QList<ExifEntry> entries() const;
    QDateTime dateTime(int id) const;
    QDateTime dateTaken() const;
    QPoint dpi() const;
    ExifGpsTag gpsTag() const;
    QString cameraName() const;
    QByteArray iccProfile() const;
    bool isEmpty() const;
    // Why the last read or write of the blocks failed; empty when it did not.
    QString errorText() const;
    QImage thumbnail(const QSize& largest, QSize* storedSize = nullptr) const;

    // Changing.
    bool setValue(int id, const QVariant& value);
    bool removeEntry(int id);
    bool setDpi(int x, int y);
    void setIccProfile(const QByteArray& profile);
    bool removeSubImageTags();

    // Files and buffers.
    void load(const QString& path);
    void load(const QByteArray& bytes);
    // Writes the metadata into the file; error, when given, says why a write failed.
    bool save(const QString& path, QString* error = nullptr);
    bool save(QByteArray& bytes);
    bool saveForImage(QByteArray& bytes, int width, int height, bool removeColorTags);
    void prepareForImage(int width, int height, bool removeColorTags);
    QByteArray toJpegData() const;
    static bool removeMetadata(const QString& path, bool keepFileTime, QString* error = nullptr);
    static bool removeGps(const QString& path, bool keepFileTime, QString* error = nullptr);

    // Entry building.
    void rebuildEntries();
    void rebuildRow(int row);
    void rebuildEntry(int id);
    QString keyText(const QByteArray& key) const;
    int rating() const;
    QStringList keywords() const;
    QPoint resolution() const;
    ExifGpsTag position() const;

    // Block writers behind setValue and removeEntry.
    void setComment(const QString& text);
    void setRating(int rating);
    void setKeywords(const QStringList& keywords);
    void setResolution(int x, int y);
    void removeResolution();
    void setPosition(float latitude, float longitude);
    void removePosition();

    // The tag table.
    static const QList<ExifTagInfo>& tagTable();
    static int tagId(const QString& shortName);
    static QString tagName(int id);
    static QString tagTitle(const QString& shortName);
    static bool applyOrientation(QImage& image, int orientation);

    // For the parts of the program that work on the blocks themselves (every entry is derived
    // before they are handed out).
    ExifPrivate* d_func();
    const ExifPrivate* d_func() const;

private:
    // Entries are derived from the blocks when first read; whatever changes the blocks first
    // derives those still pending, so each entry stays what rebuildEntries would have made.
    void settleEntry(int id) const;
    void settleEntries() const;
    void mirrorSyncedTags();
    // rebuildRow with the Exif list's data already looked up by key (null: look each up).
    void rebuildRowFrom(int row, const ExifIndex* index);
    bool writeTo(void* image);

    ExifPrivate* d;
};

} // namespace IMG

Q_DECLARE_METATYPE(IMG::ExifGpsTag)
