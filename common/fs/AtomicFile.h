#pragma once

#include <QFile>
#include <QString>

// A file written whole beside its target and renamed over it only when the caller says it is
// complete: a write that fails or is refused at any step leaves the old file byte for byte, and
// no temporary behind. The temporary (FS::tempFileFor) already has the mode the target keeps or
// gets. Every step answers with its reason in words, for the user.
namespace FS {

class AtomicFile {
public:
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
    // The open temporary; its failed writes are remembered (failedWrite) however its writer
    // treats them.
    QIODevice* device();
    QString temporaryPath() const { return m_temporary; }
    QString target() const { return m_target; }

    // Why a write to the device failed, the first such; empty when none did.
    QString failedWrite() const;

    // Flushes the temporary to the disk and closes it; false, with the first failed write's or
    // the sync's reason, when any byte did not reach it.
    bool finish(QString* error);
    // Renames the finished temporary over the target.
    bool commit(QString* error);
    // Removes the temporary (also done by the destructor when not committed).
    void discard();

    // "The folder X does not exist" or "No file can be created in X: why" for a folder a file
    // cannot be made in; empty when the reason is not known.
    static QString folderRefusal(const QString& target);

private:
    class WatchedFile;
    bool openTemporary(QString* error);

    QString m_target;
    QString m_kind;
    QString m_temporary;
    WatchedFile* m_file = nullptr;
    bool m_committed = false;
};

} // namespace FS
