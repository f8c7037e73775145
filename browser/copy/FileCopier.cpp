#include "browser/copy/FileCopier.h"

#include "browser/viewer/ViewerBatchRoutes.h"
#include "common/fs/AtomicFile.h"
#include "common/fs/FileOperations.h"
#include "common/shell/AppLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <cerrno>

namespace {

QString tr(const char* key)
{
    return QCoreApplication::translate("FileCopier", key);
}

bool samePath(const QString& a, const QString& b)
{
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

} // namespace

FileCopier::FileCopier(QObject* parent)
    : QObject(parent)
{
}

void FileCopier::copy(const QStringList& srcFilePaths, const QString& dstFolder)
{
    emit started();
    if (!runOnRunner(srcFilePaths, dstFolder, false))
        run(srcFilePaths, dstFolder, false);
}

void FileCopier::move(const QStringList& srcFilePaths, const QString& dstFolder)
{
    emit started();
    if (!runOnRunner(srcFilePaths, dstFolder, true))
        run(srcFilePaths, dstFolder, true);
}

bool FileCopier::runOnRunner(const QStringList& srcFilePaths, const QString& dstFolder, bool isMove)
{
    const ViewerBatchRoutes& routes = viewerBatchRoutes();
    // An empty or missing destination is refused by run() below, source by source.
    if (!routes.ready() || m_conflictHandler || srcFilePaths.isEmpty() || dstFolder.isEmpty()
        || !QFileInfo(dstFolder).isDir())
        return false;
    QStringList sources;
    for (const QString& src : srcFilePaths) {
        if (!sources.contains(src))
            sources << src;
    }
    QVariantMap parameters;
    parameters.insert(QStringLiteral("title"), tr(isMove ? "filecopy/move" : "filecopy/copy"));
    parameters.insert(QStringLiteral("folder"), QDir(dstFolder).absolutePath());
    parameters.insert(QStringLiteral("move"), isMove);
    QObject* processor = routes.createBatch(dialogParent(), QStringLiteral("BatchCopyWorker"), sources,
                                            QVariantList(), parameters, 1000, true);
    if (!processor)
        return false;
    Job job;
    job.sources = srcFilePaths;
    job.folder = dstFolder;
    m_jobs.insert(processor, job);
    connect(processor, SIGNAL(success(QString, QString)), this, SLOT(onRunnerSuccess(QString, QString)));
    connect(processor, SIGNAL(finished()), this, SLOT(onRunnerFinished()));
    connect(processor, &QObject::destroyed, this, [this](QObject* gone) {
        // A processor that goes without finishing still reports its sources.
        if (m_jobs.contains(gone))
            report(m_jobs.take(gone));
    });
    // The call returns once the job has been reported: its window and questions run in this loop.
    QPointer<FileCopier> self(this);
    QPointer<QObject> running(processor);
    QEventLoop loop;
    connect(this, &FileCopier::finished, &loop, &QEventLoop::quit);
    connect(processor, &QObject::destroyed, &loop, &QEventLoop::quit);
    routes.startBatch(processor);
    // A loop left early (the application quitting) is entered again until the job is reported.
    while (self && running && m_jobs.contains(processor))
        loop.exec();
    if (self && m_jobs.contains(processor))
        report(m_jobs.take(processor));
    return true;
}

void FileCopier::onRunnerSuccess(QString srcFilePath, QString dstFilePath)
{
    auto it = m_jobs.find(sender());
    if (it != m_jobs.end())
        it->done.insert(srcFilePath, dstFilePath);
}

void FileCopier::onRunnerFinished()
{
    QObject* processor = sender();
    if (m_jobs.contains(processor))
        report(m_jobs.take(processor));
}

void FileCopier::report(const Job& job)
{
    for (const QString& src : job.sources) {
        const QString dst = job.done.value(src);
        if (!dst.isEmpty()) {
            emit processed(true, src, dst);
            continue;
        }
        // Not copied: reported as copied to where it would have gone, so a view that reloads that
        // path finds nothing there; but where a file of that name stands (a skipped conflict), that
        // report would point at a file that is not the copy, so it goes out as not done.
        const QString name = QFileInfo(src).fileName();
        const QString planned =
            job.folder.isEmpty() ? QLatin1Char('/') + name : QDir(job.folder).absoluteFilePath(name);
        const QFileInfo there(planned);
        if ((there.exists() || there.isSymLink()) && !samePath(src, planned))
            emit processed(false, src, QString());
        else
            emit processed(true, src, planned);
    }
    emit finished();
}

QString FileCopier::uniqueFilePath(const QString& filePath)
{
    const QFileInfo info(filePath);
    const QString folder = info.path();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    for (int n = 1; n < 100000; ++n) {
        QString name = QStringLiteral("%1 (%2)").arg(base).arg(n);
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        const QString candidate = folder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
    return QString();
}

QWidget* FileCopier::dialogParent() const
{
    QObject* p = parent();
    while (p && !p->isWidgetType())
        p = p->parent();
    return static_cast<QWidget*>(p);
}

FileCopier::Choice FileCopier::askConflict(const QString& src, const QString& dst, bool* applyToAll) const
{
    if (m_conflictHandler)
        return m_conflictHandler(src, dst, applyToAll);
    QMessageBox box(dialogParent());
    box.setObjectName(QStringLiteral("fileConflictBox"));
    box.setIcon(QMessageBox::Question);
    box.setText(tr("filecopy/conflict").arg(QFileInfo(dst).fileName()));
    box.setInformativeText(QDir::toNativeSeparators(QFileInfo(dst).path()));
    QPushButton* replace = box.addButton(tr("filecopy/replace"), QMessageBox::ActionRole);
    replace->setObjectName(QStringLiteral("replace"));
    QPushButton* keep = box.addButton(tr("filecopy/keepboth"), QMessageBox::ActionRole);
    keep->setObjectName(QStringLiteral("keepboth"));
    QPushButton* skip = box.addButton(tr("filecopy/skip"), QMessageBox::ActionRole);
    skip->setObjectName(QStringLiteral("skip"));
    QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setText(tr("cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* all = new QCheckBox(tr("filecopy/applytoall"), &box);
    all->setObjectName(QStringLiteral("applytoall"));
    box.setCheckBox(all);
    box.setDefaultButton(skip);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (applyToAll)
        *applyToAll = all->isChecked();
    if (clicked == replace)
        return Replace;
    if (clicked == keep)
        return KeepBoth;
    if (clicked == skip)
        return Skip;
    return Cancel;
}

void FileCopier::run(const QStringList& srcFilePaths, const QString& dstFolder, bool isMove)
{
    if (srcFilePaths.isEmpty()) {
        emit finished();
        return;
    }
    // Source in the caller's form -> where it is after the job (empty: nothing was done).
    QHash<QString, QString> done;
    bool cancelled = false;
    bool haveStanding = false;
    Choice standing = Skip;
    const bool folderOk = QFileInfo(dstFolder).isDir();

    for (const QString& src : srcFilePaths) {
        if (done.contains(src))
            continue; // a source listed twice is handled once
        done.insert(src, QString());
        if (cancelled || !folderOk)
            continue;
        const QFileInfo srcInfo(src);
        if (!srcInfo.isFile()) {
            appendLog(QStringLiteral("FileCopier"), QStringLiteral("copy: not a file: %1").arg(src));
            continue;
        }
        QString dst = QDir(dstFolder).absoluteFilePath(srcInfo.fileName());
        const bool onItself = samePath(src, dst);
        if (onItself && isMove) {
            continue; // already there: nothing moves
        }
        bool replace = false;
        if (onItself) {
            dst = uniqueFilePath(dst); // a copy onto itself keeps both, as file managers do
        } else if (QFileInfo::exists(dst) || QFileInfo(dst).isSymLink()) {
            Choice choice = standing;
            if (!haveStanding) {
                bool all = false;
                choice = askConflict(src, dst, &all);
                if (all && choice != Cancel) {
                    haveStanding = true;
                    standing = choice;
                }
            }
            if (choice == Cancel) {
                cancelled = true;
                continue;
            }
            if (choice == Skip)
                continue;
            if (choice == KeepBoth)
                dst = uniqueFilePath(dst);
            else
                replace = QFileInfo(dst).isFile(); // a folder of that name is never replaced
            if (choice == Replace && !replace)
                continue;
        }
        if (dst.isEmpty())
            continue;

        // The one road that replaces files: a copy reaches the disk beside the file (the one a
        // link names) before it is renamed into place, and a move across file systems removes
        // the source only once its copy and the folder are synced.
        const FS::AtomicFile::Placement placement = replace ? FS::AtomicFile::Replace : FS::AtomicFile::NoReplace;
        bool ok = false;
        int moveError = 0;
        QString why;
        if (isMove) {
            ok = FS::AtomicFile::moveFile(src, dst, placement, &why, &moveError);
            if (!ok && moveError != EXDEV)
                appendLog(QStringLiteral("FileCopier"), QStringLiteral("move failed: %1 -> %2: %3").arg(src, dst, why));
        }
        if (!ok && (!isMove || moveError == EXDEV)) {
            ok = FS::AtomicFile::copyFile(src, dst, placement, &why);
            if (ok && isMove && !QFile::remove(src)) {
                appendLog(QStringLiteral("FileCopier"), QStringLiteral("move: source kept after copying: %1").arg(src));
            }
            if (!ok)
                appendLog(QStringLiteral("FileCopier"), QStringLiteral("copy failed: %1 -> %2: %3").arg(src, dst, why));
        }
        if (ok)
            done.insert(src, dst);
    }

    Job job;
    job.sources = srcFilePaths;
    job.folder = dstFolder;
    job.done = done;
    report(job);
}
