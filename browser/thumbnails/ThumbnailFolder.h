#pragma once

#include "browser/thumbnails/FileItem.h"
#include "browser/thumbnails/ThumbnailThread.h"
#include "common/fs/PathInfo.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

class ThumbnailCache;
class ThumbnailDatabase;
class ThumbnailExpunger;
class ThumbnailWorker;

// Lists one folder at a time: the file list first, then every record brought up to date by a
// pool of workers, rows in view first.
class ThumbnailFolder : public QThread, public ThumbnailThread {
    Q_OBJECT
public:
    explicit ThumbnailFolder(QObject* parent = nullptr);
    // For the tests and the benchmark: a store, cache and expunger of their own.
    ThumbnailFolder(QObject* parent, ThumbnailDatabase* database, ThumbnailCache* cache,
                    ThumbnailExpunger* expunger, int workerCount);
    ~ThumbnailFolder() override;

    void start(const FS::PathInfo& location, const QStringList& nameFilters);
    void clear();
    bool prioritize(const FileItem& item);

    int workerCount() const { return m_workers.size(); }
    static int defaultWorkerCount(int idealThreadCount);

    bool takeNext(int workerIndex, FileItem& item) override;
    void itemDone(const FileItem& item, bool valid) override;
    const std::atomic<bool>* cancelFlag() const override { return &m_leaving; }

signals:
    void folderStarted(FS::PathInfo pathInfo, QList<FileItem> list);
    void folderItemUpdated(FileItem item, bool valid, int progress);
    void folderFinished();

protected:
    void run() override;

private:
    void init(int workerCount);

    QMutex m_mutex;
    // Held from reading the progress to reporting it, so reports leave in the order of their progress.
    QMutex m_reportMutex;
    QWaitCondition m_condition;
    bool m_restart = false;
    bool m_stop = false;
    // Set with a restart or stop, for the decodes of the listing being left.
    std::atomic<bool> m_leaving{false};
    FS::PathInfo m_location;
    QStringList m_nameFilters;
    QList<FileItem> m_pending;
    int m_total = 0;
    QList<ThumbnailWorker*> m_workers;
    ThumbnailDatabase* m_database;
    ThumbnailCache* m_cache;
    ThumbnailExpunger* m_expunger;
};
