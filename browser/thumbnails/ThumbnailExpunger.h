#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class ThumbnailDatabase;

// Once a day, while no listing runs, deletes thumbnails whose row or file is gone (and the rows
// of vanished unflagged files).
class ThumbnailExpunger : public QThread {
    Q_OBJECT
public:
    static ThumbnailExpunger* instance();

    explicit ThumbnailExpunger(QObject* parent = nullptr, ThumbnailDatabase* database = nullptr);
    ~ThumbnailExpunger() override;

    void pause();
    void resume();

    qint64 lastPass() const;

signals:
    // A complete pass ended (for the tests and the cache page).
    void passFinished();

protected:
    void run() override;

private:
    bool waitWhilePaused();

    ThumbnailDatabase* m_database;
    mutable QMutex m_mutex;
    QWaitCondition m_condition;
    bool m_quit = false;
    int m_pauseCount = 0;
    bool m_woken = false;
    QString m_thumbnailsFolder;
    qint64 m_lastPass = 0;
};
