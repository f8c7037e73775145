#pragma once

#include <QString>
#include <QStringList>

// The list of the project parts ("<file>.dmxpart-<pid>-<random>") this user's writers have made
// and not yet renamed or removed, kept in the program's data folder. A writer killed on the way
// leaves its entry behind; sweep(), called at program start, removes the parts whose writer is
// gone, wherever they are. Every call may come from any thread and any process of the user: the
// list is read and rewritten whole under an flock on "project-parts.lock" beside it.
class ProjectPartJournal {
public:
    // "<data folder>/project-parts.list"; empty when the platform gives no data folder.
    static QString listPath();

    // Adds / drops the absolute path of a part.
    static void record(const QString& part);
    static void forget(const QStringList& parts);

    // The paths listed now.
    static QStringList entries();

    // Removes each listed part whose writer process is gone (with libzip's own file beside it)
    // and rewrites the list without the entries done with: the removed, the missing and the
    // refused ones. An entry is refused, and nothing is removed for it, unless it is an absolute,
    // clean path whose name is a part's name. Copies of the list that a process killed while
    // rewriting it left beside it go as well. Answers how many part files were removed.
    static int sweep();

    // Whether name (no folder) is a part's name; its writer's process id in pid.
    static bool isPartName(const QString& name, qint64* pid);
    // Whether the writer with that process id has ended (never true for this process).
    static bool writerIsGone(qint64 pid);
};
