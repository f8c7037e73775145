#pragma once

#include "browser/thumbnails/FileItem.h"

#include "common/shell/SqlStatements.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QWaitCondition>
#include <QStringList>

class QSqlQuery;

// The store behind the file lists: "media.sqlite" with one row per listed file and folder, and
// the thumbnail files below "thumbnails". One object per process, shared by every thread; each
// operation holds the object's mutex for its whole run.
class ThumbnailDatabase : public QObject {
    Q_OBJECT
public:
    static ThumbnailDatabase* instance();

    // Opens the store in the given folder; a corrupt one is moved aside to "media.sqlite.broken"
    // (one kept) and a fresh one made. instance() uses appDataPath().
    explicit ThumbnailDatabase(const QString& dataFolder);
    ~ThumbnailDatabase() override;

    bool isOpen() const;

    bool readItem(FileItem& item);
    bool insertItem(FileItem& item);
    bool updateItem(const FileItem& item);
    bool buildItem(FileItem& item, bool* valid);

    int fileFlag(const QString& filePath, bool* found = nullptr);
    bool setFileFlag(const QString& filePath, int flag, bool notify);
    void notifyFlagChanged(const QStringList& paths, int flag);
    bool moveFileFlag(const QString& newPath, const QString& oldPath, bool clearOld);
    bool invalidateThumbnail(const QString& filePath);
    bool setVideoThumbnail(const QString& filePath, const QImage& image, int width, int height,
                           qint64 duration, int state);
    bool setAudioThumbnail(const QString& filePath, const QImage& image, qint64 duration, int state);
    bool touchFolders(const QStringList& folders);
    bool imageFilePath(qint64 imageId, QString* filePath);
    bool deleteImage(qint64 imageId, bool onlyUnflagged);
    bool purge();
    bool reset();

    // Listings write many rows in a row: while a batch is open, writes share one transaction
    // that is committed every few hundred rows or fraction of a second, and when the batch ends.
    // How long a job of another thread waits for the listing's batch to be committed.
    void setCommitWaitMs(int ms);
    void beginWriteBatch();
    void endWriteBatch();

    QString thumbnailsFolder() const;
    QString thumbnailDir(qint64 imageId) const;
    QString thumbnailPath(qint64 imageId) const;
    bool saveThumbnail(qint64 imageId, const QImage& image, qint64* size, qint64* time);
    qint64 thumbnailsSize() const;
    bool removeThumbnails();

    static bool removeFolderRecursively(const QString& folder);

    // The connection the calling thread's jobs run their statements on: the store's own on the
    // thread that made it, elsewhere one of that thread's own ("media@<n>"), opened on first use
    // and removed when the thread ends. The expunger, purge and reset use it.
    QString threadConnectionName();

signals:
    void flagChanged(QList<QString> pathList, int flag);
    void videoThumbnailChange(QString path);

private:
    enum SchemaResult { SchemaOk, SchemaCorrupt };
    SchemaResult createSchema();
    bool usable() const;
    // Finds the row of a file through the folder join; -1 when none, -2 when the statement failed.
    qint64 findImageId(const QString& filePath, qint64* flag = nullptr, int* fileType = nullptr);
    bool insertItemLocked(FileItem& item);
    bool insertItemUnlessStored(FileItem& item);
    bool storeMediaPicture(const QString& filePath, const QImage& image, int width, int height,
                           qint64 duration, int state, int wantedType);
    void wroteRow();
    void commitBatch();
    bool awaitBatchCommitted();
    bool batchOutOfTheWay(const QSqlDatabase& db);
    // A statement kept on the connection, for one run under the mutex.
    SqlStatements::Run statement(const QString& sql);
    // Under the mutex: the calling thread's connection (see threadConnectionName).
    QSqlDatabase threadConnection();
    void dropThreadConnection(QThread* thread);

    QString m_dataFolder;
    QSqlDatabase m_db;
    QString m_connectionName;
    QThread* m_ownerThread = nullptr;
    // Connections of the other threads, by thread; each is used only by its own thread.
    QHash<QThread*, QSqlDatabase> m_threadConnections;
    int m_threadConnectionSerial = 0;
    // Every listed file runs the same dozen statements: each is prepared once.
    SqlStatements m_statements;
    mutable QMutex m_mutex;
    bool m_disabled = false;
    int m_batchDepth = 0;
    bool m_inTransaction = false;
    int m_commitRequests = 0;
    int m_commitWaitMs;
    QWaitCondition m_batchCommitted;
    int m_batchRows = 0;
    QElapsedTimer m_batchTimer;
};
