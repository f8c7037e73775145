#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

// Copies or moves a batch of files into one folder with the program's own copier, on the one
// road that replaces files (FS::AtomicFile): copies through a synced temporary file renamed into
// place, rename(2) for moves on one file system (a synced copy, then the source removed, across
// file systems). A file of the same name in the destination is never
// replaced without the user's answer. When the batch runner is installed and no conflict handler
// is set, a job runs on the runner (its progress window, stop and overwrite questions); otherwise
// it runs here. Either way copy and move return only after finished(): started(), then one
// processed() per source of the caller's list in its order (a source listed twice is copied once
// and reported twice), then finished().
class FileCopier : public QObject {
    Q_OBJECT
public:
    // Answers to a name conflict.
    enum Choice { Replace, Skip, KeepBoth, Cancel };
    // Asked for each conflict; applyToAll set to true reuses the answer for the rest of the job.
    using ConflictHandler = std::function<Choice(const QString& srcFilePath, const QString& dstFilePath, bool* applyToAll)>;

    explicit FileCopier(QObject* parent);

    void copy(const QStringList& srcFilePaths, const QString& dstFolder);
    void move(const QStringList& srcFilePaths, const QString& dstFolder);

    // Replaces the conflict question (the default asks in a message box).
    void setConflictHandler(ConflictHandler handler) { m_conflictHandler = std::move(handler); }
    // The name a kept-both copy gets: "name (1).ext", "name (2).ext", ... the first one free.
    static QString uniqueFilePath(const QString& filePath);

signals:
    void started();
    // A source that was copied or moved: true and where it is now. One that was not (failed,
    // cancelled): true and the path it would have had, where nothing stands, so that a view
    // reloading it finds nothing; but when a file of that name stands there (a skipped
    // conflict), false and an empty path, as the path would name a file that is not the copy.
    void processed(bool success, QString srcFilePath, QString dstFilePath);
    void finished();

private slots:
    void onRunnerSuccess(QString srcFilePath, QString dstFilePath);
    void onRunnerFinished();

private:
    struct Job {
        QStringList sources;        // in the caller's form and order
        QString folder;
        QHash<QString, QString> done; // source -> where it is now, for those copied or moved
    };
    // True when the job was handed to the batch runner.
    bool runOnRunner(const QStringList& srcFilePaths, const QString& dstFolder, bool isMove);
    void run(const QStringList& srcFilePaths, const QString& dstFolder, bool isMove);
    // The job's processed() signals, then finished().
    void report(const Job& job);
    Choice askConflict(const QString& src, const QString& dst, bool* applyToAll) const;
    QWidget* dialogParent() const;

    ConflictHandler m_conflictHandler;
    QHash<QObject*, Job> m_jobs;
};
