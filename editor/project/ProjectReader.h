#pragma once

#include "editor/json/JsonConverter.h"
#include "editor/project/ProjectLimits.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariantMap>

class QThread;
struct zip;
typedef struct zip zip_t;
namespace IMG {
class DecodeBudget;
}

// Loads every entry of a project container (zip archive or stream form) at once and answers
// lookups by name. Entries stay in memory: nothing of an archive is unpacked to disk.
class ProjectReader : public QObject, public JsonConverter::ResourceHandler {
    Q_OBJECT
public:
    explicit ProjectReader(QObject* parent = nullptr);
    ~ProjectReader() override;

    bool readFile(const QString& path, QString* error);
    // The program's open, the one every page and tool takes: each picture decodes as it is
    // inflated and its stored bytes let go, the other pictures decoded after.
    bool openFile(const QString& path, QString* error);
    void readAsync(const QString& path);
    void readFromData(const QByteArray& bytes);
    QString filePath() const { return m_filePath; }
    const QHash<QString, QByteArray>& entries() const { return m_entries; }
    bool contains(const QString& name) const { return m_entries.contains(name); }

    bool readJson(const QString& name, QVariantMap& map);
    bool readData(const QString& name, QByteArray& bytes) const;
    // Decodes each member once (a name listed again gives the same picture) and refuses a
    // picture that would take the decoded pixels past the cap, before decoding from the size
    // its header states; a picture whose size cannot be told before decoding is refused.
    bool readImage(const QString& name, QImage& image) const;
    // Decodes every picture member whose size its header states, on the thread that read the
    // container (the asynchronous read does this on its own thread), so that readImage on the
    // GUI thread only takes the picture; its caps are applied there as before.
    void decodePictures();
    bool decodedAhead(const QString& name) const { return m_ahead.contains(name); }
    // Whether the stored bytes of the pictures that state their size are kept beside their
    // decoded pictures (so that entries() holds them); the program's open lets them go, reading
    // each picture as it is inflated (readData then gives empty bytes for them).
    void setKeepPictureBytes(bool keep) { m_keepPictureBytes = keep; }
    // Whether the zip container at path is within every limit the reader checks before it
    // inflates a member, as the program's open reads it on this machine (ProjectMemory::figure),
    // and holds each of the given pictures at its size with all its rows; the reason in words
    // when not.
    static bool checkFile(const QString& path, QString* reason, const QHash<QString, QSize>& pictures = {});
    // The cap on the decoded pixels of all pictures together; ProjectLimits::MaxProjectPixels
    // unless a reader of smaller containers sets a lower one.
    void setPixelCap(qint64 pixels) { m_pixelCap = pixels; }
    // The cap on what the whole container may cost (inflated members and decoded pictures);
    // ProjectMemory::figure() unless a reader sets a lower one.
    void setMemoryCap(qint64 bytes) { m_memoryCap = bytes; }
    // A picture was refused for the cap since the container was read (the JSON reader then
    // leaves its value empty), or the stream form was refused whole for its cost.
    bool pastPixelCap() const { return m_pastCap; }

    // Megabytes and millions of pixels, as the refusals state them.
    static QString megabytes(qint64 bytes);
    static QString millions(qint64 pixels);

    bool writeResource(const QVariant& value, QString& tag, QVariant& reference) override;
    bool readResource(const QVariant& reference, const QString& tag, QVariant& value) override;

signals:
    void started();
    void requested(ProjectReader* reader, QString filePath);
    void finished(bool success, QString error);

private:
    // The checks of every member's directory entry and first bytes against the limits; the
    // reason in words when one fails.
    static bool checkMembers(zip_t* archive, qint64 count, bool keepsPictureBytes, qint64 pixelCap, qint64 memoryCap,
                             const QHash<QString, QSize>* expected, QHash<QString, QSize>* statedSizes,
                             qint64* tally, QString* reason);
    // Counts a picture of another format than the first bytes tell (its size read from its
    // header) against the budget and the pixel count; false when it takes either past its cap.
    bool otherPicturesFit(const QByteArray& bytes, IMG::DecodeBudget& budget, qint64& pixels) const;

    QString m_filePath;
    QHash<QString, QByteArray> m_entries;
    mutable QHash<QString, QImage> m_decoded;
    QHash<QString, QImage> m_ahead;
    mutable qint64 m_decodedPixels = 0;
    qint64 m_pixelCap = ProjectLimits::MaxProjectPixels;
    qint64 m_memoryCap;
    bool m_keepPictureBytes = true;
    mutable bool m_pastCap = false;
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr;
};

Q_DECLARE_METATYPE(ProjectReader*)
