#pragma once

#include "editor/json/JsonConverter.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QThread;

// Collects named entries (JSON documents, images, blobs) and writes them as a zip archive or
// as the in-memory stream form. Images and byte arrays inside JSON maps become entries of their
// own ("embedN.png", "embedN.bin"). Pictures are encoded when the entries are written or
// read, so a write on the worker thread also encodes there; the archive encodes each picture
// into a file of its own while the archive takes it in, one after the other, so a save holds
// the pictures and one member's buffers, never their encoded bytes.
class ProjectWriter : public QObject, public JsonConverter::ResourceHandler {
    Q_OBJECT
public:
    // Option bits: compact JSON, raw image blobs instead of PNG.
    enum Option : qint64 { CompactJson = 1, RawImages = 2 };

    explicit ProjectWriter(QObject* parent = nullptr);
    ~ProjectWriter() override;

    void setOption(qint64 bits, bool on);
    qint64 options() const { return m_options; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }
    const QHash<QString, QByteArray>& entries() const;
    // The program's saves: the written archive is checked as the open reads it before it
    // replaces the target, and refused with the reason when the open would refuse it.
    void setVerifyReopens(bool on) { m_verifyReopens = on; }

    void addJson(const QString& name, const QVariantMap& map);
    void addData(const QString& name, const QByteArray& bytes);
    // dotsPerMeter, when valid, is given to the picture as it is encoded (setting it on the
    // picture here would copy it).
    void addImage(const QString& name, const QImage& image, const QSize& dotsPerMeter = QSize());

    bool writeFile(const QString& path, QString* error);
    void writeAsync(const QString& path);
    QByteArray toData() const;

    bool writeResource(const QVariant& value, QString& tag, QVariant& reference) override;
    bool readResource(const QVariant& reference, const QString& tag, QVariant& value) override;

    // The zip form of the entries at path; the container's "(Code: #...)" text in error.
    // Reports progress through progressChanged.
    bool writeEntries(const QString& path, QString* error);

signals:
    void started();
    // Percent of the write done, sent from the thread that writes.
    void progressChanged(int percent);
    void requested(ProjectWriter* writer, QString filePath);
    void finished(bool success, QString error);

private:
    struct PendingImage {
        QString name;
        QImage image;
        bool raw;
        QSize dotsPerMeter;
    };
    struct PictureSource;
    // Encodes the pictures still waiting; their share of the work is reported from 0 to until.
    void encodePending(int until) const;
    void reportProgress(int percent) const;
    // What the open would refuse of the pictures and entries, told before anything is written;
    // empty when none.
    QString refusalBeforeWrite() const;
    static QImage withDotsPerMeter(const PendingImage& pending);

    qint64 m_options = 4;
    bool m_verifyReopens = false;
    QString m_filePath;
    mutable QHash<QString, QByteArray> m_entries;
    mutable QList<PendingImage> m_pending;
    mutable int m_progress = -1;
    int m_resourceCounter = 0;
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr;
};

Q_DECLARE_METATYPE(ProjectWriter*)
