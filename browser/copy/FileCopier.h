#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

// Copies or moves a batch of files into one folder with the program's own copier: plain copies
// through a temporary file that is renamed into place, rename(2) for moves on one file system
// (copy and delete across file systems). A file of the same name in the destination is never
// replaced without the user's answer. Each source is reported with what really happened to it.
// When the batch runner is installed and no conflict handler is set, a job runs on the runner
// (its progress window, stop and overwrite questions); otherwise it runs here, in the call.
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
    // success: the file is now at dstFilePath. false: nothing was done with this source
    // (skipped, cancelled or failed); dstFilePath is then empty.
    void processed(bool success, QString srcFilePath, QString dstFilePath);
    void finished();

private slots:
    void onRunnerSuccess(QString srcFilePath, QString dstFilePath);
    void onRunnerFinished();

private:
    struct RunnerJob {
        QStringList sources;
        QHash<QString, QString> done;
    };
    // True when the job was handed to the batch runner.
    bool runOnRunner(const QStringList& srcFilePaths, const QString& dstFolder, bool isMove);
    void run(const QStringList& srcFilePaths, const QString& dstFolder, bool isMove);
    Choice askConflict(const QString& src, const QString& dst, bool* applyToAll) const;
    QWidget* dialogParent() const;

    ConflictHandler m_conflictHandler;
    QHash<QObject*, RunnerJob> m_jobs;
};
