/*
 * Declares the thread that serves single-file requests; callers queue them from outside while
 * run() handles them one after another.
 */
#pragma once

#include "browser/thumbnails/FileItem.h"
#include "browser/thumbnails/ThumbnailThread.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class ThumbnailCache;
class ThumbnailDatabase;

// Brings single files up to date on request, in the order of the requests.
class ThumbnailFile : public QThread, public ThumbnailThread {
    Q_OBJECT
public:
    explicit ThumbnailFile(QObject* parent = nullptr);
    ThumbnailFile(QObject* parent, ThumbnailDatabase* database, ThumbnailCache* cache);
    ~ThumbnailFile() override;

    void request(const QString& filePath, bool force, bool selected, bool thumbnailChanged);

    bool takeNext(int workerIndex, FileItem& item) override;
    void itemDone(const FileItem& item, bool valid) override;
    // Read without m_mutex, hence an atomic apart from m_quit.
    const std::atomic<bool>* cancelFlag() const override { return &m_quitting; }

signals:
    void itemUpdated(FileItem item, bool valid, bool selected);

protected:
    void run() override;

private:
    struct Request {
        QString filePath;
        bool force;
        bool selected;
        bool thumbnailChanged;
    };

    // Guards m_requests, m_wake and m_quit.
    QMutex m_mutex;
    QWaitCondition m_condition;
    // Set by request() when the thread already runs, so that a wake-up sent while it is busy is
    // not lost; run() clears it after its wait.
    bool m_wake = false;
    bool m_quit = false;
    // Set on quitting, for the decode still running.
    std::atomic<bool> m_quitting{false};
    QList<Request> m_requests;
    ThumbnailDatabase* m_database;
    ThumbnailCache* m_cache;
};
