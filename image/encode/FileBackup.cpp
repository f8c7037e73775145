/*
 * Copies a file into today's backup folder before it is overwritten, once per source path and day.
 * backupFile looks the absolute path up in the folder's index; if no backup still exists there, it
 * picks a free name, copies the file, adds an index line and carries the file times over. One
 * mutex is held from the lookup to the end, so two threads cannot choose the same name or both
 * back up one file.
 */
#include "image/encode/FileBackup.h"

#include "common/fs/FileOperations.h"
#include "common/shell/WritableLocations.h"
#include "common/fs/RegularFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QHash>

namespace IMG {

namespace {

// Which source each backup of the folder was made from: "name<TAB>source path" lines.
const char IndexName[] = ".duskmeadow-backups";

QMutex& backupMutex()
{
    static QMutex mutex;
    return mutex;
}

// An index that cannot be opened gives an empty hash, so files are just backed up again. When a
// source has several lines the last one wins, which is the newest backup.
QHash<QString, QString> readIndex(const QString& folder)
{
    QHash<QString, QString> index; // source path -> backup name
    QFile file;
    if (!RegularFile::open(file, folder + QLatin1Char('/') + QLatin1String(IndexName), qint64(64) << 20))
        return index;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            index.insert(line.mid(tab + 1), line.left(tab));
    }
    return index;
}

bool appendIndex(const QString& folder, const QString& name, const QString& source)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(IndexName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line = (name + QLatin1Char('\t') + source + QLatin1Char('\n')).toUtf8();
    return file.write(line) == line.size();
}

// Tries numbers 2 to 9999, put before the last suffix: "a.tar.gz" becomes "a.tar (2).gz". Empty
// when all are taken. Call it with backupMutex held, so the name stays free among this process's
// threads.
QString freeName(const QString& folder, const QString& fileName)
{
    if (!QFileInfo::exists(folder + QLatin1Char('/') + fileName))
        return fileName;
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2; n < 10000; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        if (!QFileInfo::exists(folder + QLatin1Char('/') + candidate))
            return candidate;
    }
    return QString();
}

} // namespace

QString backupFolderPath()
{
    return userFolderPath();
}

QString backupFolder()
{
    return backupFolderPath() + QLatin1Char('/')
        + QDate::currentDate().toString(QStringLiteral("'backup-'yyyy-MM-dd"));
}

bool backupFile(const QString& path)
{
    const QFileInfo source(path);
    if (!source.exists() || !source.isFile())
        return true;
    const QString folder = backupFolder();
    if (!QDir().mkpath(folder))
        return false;
    const QString sourcePath = source.absoluteFilePath();

    QMutexLocker lock(&backupMutex());
    const QHash<QString, QString> index = readIndex(folder);
    const QString known = index.value(sourcePath);
    // The index line alone is not enough: if the backup was deleted, a new one is made.
    if (!known.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + known))
        return true; // the first backup of the day stays

    const QString name = freeName(folder, source.fileName());
    if (name.isEmpty())
        return false;
    const QString target = folder + QLatin1Char('/') + name;
    if (!QFile::copy(sourcePath, target)) {
        QFile::remove(target);
        return false;
    }
    // Without its index line a later save of the same day would back the file up again under
    // a new name, which loses nothing.
    appendIndex(folder, name, sourcePath);

    // The copy gets the source's times; failing at that does not fail the backup.
    qint64 creation = 0, modification = 0;
    if (FS::fileTime(sourcePath, &creation, &modification))
        FS::setFileTime(target, creation, modification);
    return true;
}

} // namespace IMG
