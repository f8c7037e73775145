#include "common/fs/AtomicWrite.h"

#include "common/fs/AtomicFile.h"

#include "common/fs/WriterTemporaries.h"
#include "common/platform/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <cerrno>

namespace FS {

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    return AtomicFile::writeWhole(path, bytes, QStringLiteral("file"), error);
}

namespace {

// The stem the batch save names its temporaries with, for every kind.
const char TempMarker[] = "Duskmeadow-";

// Once per folder and kind in a run: a writer killed on the way is found by the next run.
bool firstUseOf(const QString& folder, const QString& kind)
{
    static QMutex mutex;
    static QSet<QString> seen;
    QMutexLocker lock(&mutex);
    const QString key = folder + QLatin1Char('\n') + kind;
    if (seen.contains(key))
        return false;
    seen.insert(key);
    return true;
}

} // namespace

QString tempFilePattern(const QString& kind)
{
    return QLatin1String(TempMarker) + (kind == QLatin1String("*") ? kind : kind + QStringLiteral("-*"));
}

int removeStaleTempFiles(const QString& folder, const QString& kind, const QDateTime& olderThan)
{
    int removed = 0;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({tempFilePattern(kind)}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        // Only plain files of ours: a link of that name is left alone, and so is the file of a
        // writer that is still running.
        qint64 pid = 0;
        if (file.isSymLink() || file.lastModified() >= olderThan
            || (WriterTemporaries::isTemporaryName(file.fileName(), &pid) && !WriterTemporaries::writerIsGone(pid)))
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

QString tempFileFor(const QString& target, const QString& kind, bool listed)
{
    // Beside the file a link names, which the rename then replaces; nothing for a broken link.
    const QString written = AtomicFile::writtenFileOf(target, nullptr);
    if (written.isEmpty()) {
        errno = ENOENT;
        return QString();
    }
    const QString folder = QFileInfo(written).absolutePath();
    // Names of earlier builds carry no writer: they go once a day old.
    if (firstUseOf(folder, kind))
        removeStaleTempFiles(folder, kind, QDateTime::currentDateTime().addDays(-1));
    const QString temporary = WriterTemporaries::create(folder, QLatin1String(TempMarker) + kind + QLatin1Char('-'), listed);
    if (temporary.isEmpty())
        return QString();
    if (!Platform::giveTargetMode(temporary, written)) {
        QFile::remove(temporary);
        return QString();
    }
    return temporary;
}

bool giveTargetMode(const QString& file, const QString& target)
{
    return Platform::giveTargetMode(file, target);
}

} // namespace FS
