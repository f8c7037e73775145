#pragma once

#include "common/fs/PathId.h"

#include <QScopedPointer>

namespace FS {

// Compares the relative ids of children of one folder.
class PathIdComparator {
public:
    explicit PathIdComparator(const PathId& folderId);
    virtual ~PathIdComparator();
    PathIdComparator(const PathIdComparator&) = delete;
    PathIdComparator& operator=(const PathIdComparator&) = delete;

    // True when both relative ids name the same child; false when the folder could not be bound.
    bool isSame(const PathId& a, const PathId& b) const;

private:
    struct Private;
    QScopedPointer<Private> d;
};

} // namespace FS
