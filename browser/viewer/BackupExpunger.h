#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

// Removes the dated backup folders ("backup-yyyy-MM-dd" in the program's backup folder) that
// are more than 15 days old: their visible plain files, then the folder when it is empty.
// Runs once per process on a low-priority thread; never follows symbolic links.
class BackupExpunger : public QThread {
    Q_OBJECT
public:
    static const int StartDelayMs = 10000;
    static const int MaxAgeDays = 15;

    // baseFolder empty: the program's backup folder.
    explicit BackupExpunger(QObject* parent, const QString& baseFolder = QString());
    ~BackupExpunger() override;

    // The clock of the age test (local time); the system clock by default. Set before starting.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Asks a running pass to end after the current file.
    void requestStop();

    // The first call of the process creates the expunger (a child of the application object)
    // and arms its start; every later call, or a first one without a readable pictures folder,
    // does nothing and returns null.
    static BackupExpunger* startBackupExpunger();

signals:
    // From the expunger's thread, after each removed file.
    void fileRemoved(QString filePath);

public slots:
    void onTimeout();

protected:
    void run() override;

private:
    bool stopping() const { return m_stop.load(); }

    QString m_base;
    std::function<QDateTime()> m_clock;
    std::atomic<bool> m_stop{false};
    QMutex m_mutex;
};
