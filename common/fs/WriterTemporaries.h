#pragma once

#include <QString>
#include <QStringList>

// The temporaries this program writes beside their targets carry their writer's process id in
// the name: project parts "<file>.dmxpart-<pid>-<random>", copies ".dmxcopy-<pid>-<random>" and
// whole-file writes "Duskmeadow-<kind>-<pid>-<random>". A writer killed on the way leaves its
// temporary behind; whatever its age, it is removed once its writer is gone: by the next write
// in its folder (removeDeadIn, which every create runs) and at the next program start (sweep),
// which finds it through the list of temporaries kept in the program's data folder. Every call
// may come from any thread and any process of the user: the list is read and rewritten whole
// under an flock on "temporaries.lock" beside it.
class WriterTemporaries {
public:
    // "<data folder>/temporaries.list"; empty when the platform gives no data folder.
    static QString listPath();

    // Adds / drops the absolute path of a temporary. Adding also drops the entries whose file
    // no longer exists (renamed over its target or removed), so the list holds only the
    // temporaries that may still be on disk.
    static void record(const QString& path);
    static void forget(const QStringList& paths);

    // The paths listed now.
    static QStringList entries();

    // Makes a new empty file folder/<prefix><pid>-<8 random characters> with the mode of any new
    // file, after removing the temporaries that ended writers left in folder. listed: kept in the
    // list (made and listed under the list's lock, so no kill falls between the two) until a
    // later record drops it as gone. Empty on failure.
    static QString create(const QString& folder, const QString& prefix, bool listed = true);

    // Removes the temporaries in folder whose writer is gone (files and links, never what a link
    // points at) and drops them from the list; how many were removed.
    static int removeDeadIn(const QString& folder);

    // Removes each listed temporary whose writer process is gone (with libzip's own file beside
    // a part) and rewrites the list without the entries done with: the removed, the missing and
    // the refused ones. An entry is refused, and nothing is removed for it, unless it is an
    // absolute, clean path whose name is a temporary's name. Copies of the list that a process
    // killed while rewriting it left beside it go as well. Answers how many files were removed.
    static int sweep();

    // Whether name (no folder) is a temporary's name; its writer's process id in pid.
    static bool isTemporaryName(const QString& name, qint64* pid);
    // Whether name is a project part's name ("<file>.dmxpart-<pid>-<random>").
    static bool isPartName(const QString& name, qint64* pid);
    // Whether the writer with that process id has ended (never true for this process).
    static bool writerIsGone(qint64 pid);
};
