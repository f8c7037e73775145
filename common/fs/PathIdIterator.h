#pragma once

#include "common/fs/ItemInfo.h"
#include "common/fs/PathId.h"

#include <QPixmap>
#include <QScopedPointer>
#include <QString>

namespace FS {

// Walks the children of one folder whose kind shares a bit with the filter (1 folders, 2 files,
// 4 links; a link also carries its target's kind, so a link to a file is kind 6). Hidden entries
// (names starting with '.') are not returned. Belongs to the thread that created it.
class PathIdIterator {
public:
    PathIdIterator(const PathId& folderId, int filter);
    virtual ~PathIdIterator();
    PathIdIterator(const PathIdIterator&) = delete;
    PathIdIterator& operator=(const PathIdIterator&) = delete;

    // Moves to the next matching child; false when none is left or the folder could not be read.
    bool next();

    PathId pathId() const;
    PathId childId() const;
    QString name() const;
    ItemInfo itemInfo() const;
    QPixmap icon() const;

private:
    struct Private;
    QScopedPointer<Private> d;
};

} // namespace FS
