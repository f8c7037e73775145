#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The one road by which the program replaces a file. The new bytes go into a temporary beside
// the file the target names (at the end of its chain of links: a link stays a link and the
// file it names gets the bytes), reach the disk (fsync, its result checked), and the temporary
// is renamed over that file only then; the folder is synced after the rename. A write that
// fails or is refused at any step leaves the old file byte for byte and no temporary behind,
// and every step answers with its reason in words, for the user. The temporary
// (FS::tempFileFor) has the mode the target keeps or gets: a new file the one the user's umask
// gives, a replaced one its own.
namespace FS {

class AtomicFile {
public:
    // Replace: over a file of that name; NoReplace: only where nothing has the name yet (the
    // rename then fails with EEXIST, see failedError).
    enum Placement { Replace, NoReplace };
    // The step a failed commit stopped at.
    enum Step { NoStep, SyncStep, RenameStep, FolderSyncStep };

    explicit AtomicFile(const QString& target, const QString& kind = QStringLiteral("save"));
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes the temporary and opens it for writing, unbuffered: each write reaches the system at
    // once, so the first failure (a full disk, a size limit) is the one the device reports.
    bool open(QString* error);
    // Opens a temporary the caller already made for this target with tempFileFor instead; it is
    // the AtomicFile's from then on (removed unless committed).
    bool openMade(const QString& temporary, QString* error);
    // Takes a temporary that another writer made beside the written file and filled by name (a
    // library, a copy) and closed: commit syncs it before the rename. keepMode: the temporary's
    // own mode stays (a copy keeps its source's), else it gets the target's.
    bool adopt(const QString& temporary, bool keepMode, QString* error);
    // The finished temporary was written again by name (a library that renames its own file
    // over it): commit syncs it again.
    void rewritten() { m_synced = false; }
    // The open temporary; its failed writes are remembered (failedWrite) however its writer
    // treats them.
    QIODevice* device();
    // Its descriptor, for copies the kernel makes; -1 when not open.
    int handle() const;
    QString temporaryPath() const { return m_temporary; }
    QString target() const { return m_target; }
    // The file the bytes replace: the target, or the file at the end of its links.
    QString writtenFile() const { return m_written; }

    // Copies the bytes of a regular file into the open temporary, by the kernel where it can.
    bool fillFrom(const QString& source, QString* error);

    // Why a write to the device failed, the first such; empty when none did.
    QString failedWrite() const;

    // Flushes the temporary to the disk and closes it; false, with the first failed write's or
    // the sync's reason, when any byte did not reach it.
    bool finish(QString* error);
    // Renames the finished temporary over the written file (syncing it first when it was not
    // synced by finish) and syncs the folder.
    bool commit(QString* error, Placement placement = Replace);
    // Removes the temporary (also done by the destructor when not committed).
    void discard();
    // Where a failed commit stopped, and the system's error there.
    Step failedStep() const { return m_failedStep; }
    int failedError() const { return m_failedError; }

    // "The folder X does not exist", "No file can be created in X: why" or the broken link's
    // words for a target a file cannot be made for; empty when the reason is not known.
    static QString folderRefusal(const QString& target);

    // The file a write to path lands in: path itself (absolute) when it is no link, also when
    // nothing is there yet; else the file at the end of its chain of links. Empty, with the
    // reason in words, when a link names nothing, or links loop.
    static QString writtenFileOf(const QString& path, QString* error);

    // The bytes whole at target through this road.
    static bool writeWhole(const QString& target, const QByteArray& bytes, const QString& kind, QString* error);
    // A copy of source (a regular file) at target through this road, with the source's mode
    // and modification time; its temporary is a ".dmxcopy-" beside the written file.
    static bool copyFile(const QString& source, const QString& target, Placement placement, QString* error,
                         int* systemError = nullptr);
    // Renames a file within one file system to target (a move), then syncs both folders. False
    // with the system's error in systemError (EXDEV: another file system, EEXIST: NoReplace
    // met a file) and the reason in words.
    static bool moveFile(const QString& from, const QString& target, Placement placement, QString* error,
                         int* systemError = nullptr);
    // fsync of the folder (opened O_RDONLY | O_DIRECTORY), its result checked; a folder that
    // cannot be opened for reading or a file system that keeps no folder syncs is passed over.
    static bool syncFolder(const QString& folder, QString* error);
    // "The file could not be written: why" for a system error.
    static QString writeFailure(int systemError);

    // While one lives, every data sync (Files) or folder sync (Folders) of this road fails with
    // the given error, as a device that loses writes makes it: the test of every writer's road.
    class FailingSyncs {
    public:
        enum Which { Files = 1, Folders = 2 };
        explicit FailingSyncs(int systemError, int which = Files);
        ~FailingSyncs();
        FailingSyncs(const FailingSyncs&) = delete;
        FailingSyncs& operator=(const FailingSyncs&) = delete;
    };

private:
    class WatchedFile;
    bool openTemporary(QString* error);
    bool failCommit(Step step, int systemError, const QString& why, QString* error);

    QString m_target;
    QString m_written;
    QString m_kind;
    QString m_temporary;
    WatchedFile* m_file = nullptr;
    bool m_committed = false;
    bool m_synced = false;
    bool m_keepMode = false;
    Step m_failedStep = NoStep;
    int m_failedError = 0;
};

} // namespace FS
