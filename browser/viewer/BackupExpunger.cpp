/*
 * Deletes outdated backup folders in the background. startBackupExpunger creates the thread object
 * once and arms a timer on it; onTimeout starts the thread, and run goes through the folders in
 * name order. Quitting and the destructor both reach run through requestStop, whose atomic flag
 * run tests before each folder and each file.
 */
#include "browser/viewer/BackupExpunger.h"

#include "common/shell/CoSandbox.h"
#include "common/shell/WritableLocations.h"
#include "image/encode/FileBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>

namespace {

const QString Prefix = QStringLiteral("backup-");

} // namespace

BackupExpunger::BackupExpunger(QObject* parent, const QString& baseFolder)
    : QThread(parent), m_base(baseFolder.isEmpty() ? IMG::backupFolderPath() : baseFolder)
{
    // Quitting ends a pass at the next file, before the application object goes.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &BackupExpunger::requestStop, Qt::DirectConnection);
}

BackupExpunger::~BackupExpunger()
{
    // The flag has to be set before waiting, or the wait would last until the whole pass was done.
    // Destroying a QThread that still runs is fatal, so the wait cannot be left out.
    requestStop();
    wait();
}

void BackupExpunger::requestStop()
{
    QMutexLocker locker(&m_mutex);
    m_stop.store(true);
}

BackupExpunger* BackupExpunger::startBackupExpunger()
{
    static bool asked = false;
    if (asked)
        return nullptr;
    asked = true;
    if (!CoSandbox::isReadable(picturesPath()))
        return nullptr;
    auto* expunger = new BackupExpunger(QCoreApplication::instance());
    QTimer::singleShot(StartDelayMs, expunger, &BackupExpunger::onTimeout);
    return expunger;
}

void BackupExpunger::onTimeout()
{
    // A finished thread is not started again, so a second timeout cannot cause a second pass.
    if (!isRunning() && !isFinished())
        start(QThread::LowPriority);
}

void BackupExpunger::run()
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QDir base(m_base);
    // No QDir::Hidden: hidden entries are left alone; NoSymLinks: a linked folder is not ours
    // to empty.
    const QFileInfoList folders = base.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& folder : folders) {
        if (stopping())
            break;
        const QString name = folder.fileName();
        if (name.startsWith(Prefix) && !folder.isSymLink()) {
            const QDateTime day = QDateTime::fromString(name.mid(Prefix.size()), QStringLiteral("yyyy-MM-dd"));
            // daysTo counts calendar days and ignores the time. A folder dated the 1st is kept on
            // the 16th (15 days) and goes from the 17th (16 days). A name whose rest is not a date
            // gives an invalid day and is left alone.
            if (day.isValid() && day.daysTo(now) > MaxAgeDays) {
                const QDir dir(folder.absoluteFilePath());
                const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
                for (const QFileInfo& file : files) {
                    if (stopping())
                        break;
                    if (file.fileName().startsWith(QLatin1Char('.')) || file.isSymLink())
                        continue;
                    if (QFile::remove(file.absoluteFilePath())) {
                        emit fileRemoved(file.absoluteFilePath());
                        QThread::msleep(1);
                    }
                }
                // Only an empty folder goes; anything left (hidden files, sub-folders) keeps it.
                QDir().rmdir(folder.absoluteFilePath());
            }
        }
    }
}
