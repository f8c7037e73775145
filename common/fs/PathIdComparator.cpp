/*
 * Binds the folder once at construction and holds it until destruction; a comparison needs that
 * binding to have succeeded, but passes on only the two ids.
 */
#include "common/fs/PathIdComparator.h"

#include "common/platform/ShellFolder.h"

namespace FS {

struct PathIdComparator::Private {
    ShellFolder* folder = nullptr;
    ~Private() { releaseFolder(folder); }
};

PathIdComparator::PathIdComparator(const PathId& folderId)
    : d(new Private)
{
    d->folder = bindFolder(folderId);
}

PathIdComparator::~PathIdComparator() = default;

bool PathIdComparator::isSame(const PathId& a, const PathId& b) const
{
    if (!d->folder)
        return false;
    return Platform::isSameChildId(a, b);
}

} // namespace FS
