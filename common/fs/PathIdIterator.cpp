/*
 * Lists a folder's children one at a time, classifying them and skipping those that do not match
 * the filter. The constructor binds the folder and opens an enumerator on it; if either fails, no
 * enumerator is left and next() returns false. next() turns an entry name into a level id, a path
 * and facts, and stores them as the current child, which the accessors then read. Before the first
 * successful next() and after the last one, the current child is empty.
 */
#include "common/fs/PathIdIterator.h"

#include "common/platform/ShellFolder.h"
#include "common/platform/ShellNamespace.h"

#include <QFile>

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace FS {

struct PathIdIterator::Private {
    PathId folderId;
    int filter = 0;
    ShellFolder* folder = nullptr;
    QScopedPointer<Platform::FolderEnumerator> enumerator;
    PathId childId;
    PathId linkTarget;
    QString name;
    ItemInfo info;
    int parentWritable = 0;

    ~Private()
    {
        // The enumerator was opened on the folder, so it goes first, while the folder is still
        // bound.
        enumerator.reset();
        releaseFolder(folder);
    }

    void clearCurrent()
    {
        childId.clear();
        linkTarget.clear();
        name.clear();
        info = ItemInfo();
    }
};

namespace {

// The kind bit of a link's target, and its whole id; a dangling link has none.
int linkTargetKind(const QString& linkPath, PathId* target)
{
    target->clear();
    char resolved[PATH_MAX];
    // realpath follows a whole chain of links, so the kind returned is that of the final target
    // and not of another link in between.
    if (!::realpath(QFile::encodeName(linkPath).constData(), resolved))
        return 0;
    const QString targetPath = QFile::decodeName(resolved);
    *target = pathIdFromPath(targetPath);
    if (target->isEmpty())
        return 0;
    return ItemInfo::fromAttributes(Platform::itemAttributes(targetPath)).kind;
}

} // namespace

PathIdIterator::PathIdIterator(const PathId& folderId, int filter)
    : d(new Private)
{
    d->folderId = folderId;
    d->filter = filter;
    d->folder = bindFolder(folderId);
    if (!d->folder)
        return;
    const bool folders = filter & ItemInfo::Folder;
    const bool nonFolders = filter & (ItemInfo::File | ItemInfo::Link);
    d->enumerator.reset(new Platform::FolderEnumerator(d->folder, folders, nonFolders));
    if (!d->enumerator->isOpen())
        d->enumerator.reset();
    // Looked up once here and handed to the attribute query of each child, as it is the same for
    // the whole folder.
    d->parentWritable = Platform::isWritableFolder(d->folder->path) ? 1 : 0;
}

PathIdIterator::~PathIdIterator() = default;

bool PathIdIterator::next()
{
    if (!d->enumerator)
        return false;
    QByteArray item;
    while (d->enumerator->next(&item)) {
        const PathId childId = levelIdOf(item);
        if (childId.isEmpty())
            continue;
        const QString name = QString::fromUtf8(item);
        QString childPath = d->folder->path;
        if (!childPath.endsWith(QLatin1Char('/')))
            childPath += QLatin1Char('/');
        childPath += name;
        const quint32 attributes = Platform::itemAttributes(childPath, d->parentWritable);
        // An entry that vanished since it was listed has no facts.
        ItemInfo info = attributes ? ItemInfo::fromAttributes(attributes) : ItemInfo();
        PathId linkTarget;
        if (info.kind & ItemInfo::Link) {
            // A link to a folder becomes 4 | 1 = 5, so it passes a filter of 1 (5 & 1 = 1) as well
            // as a filter of 4. A dangling link stays 4 and passes only filters that include
            // links.
            info.kind = ItemInfo::Link | linkTargetKind(childPath, &linkTarget);
        }
        // A vanished entry has kind 0, shares no bit with the filter and is skipped.
        if (info.kind & d->filter) {
            d->childId = childId;
            d->linkTarget = linkTarget;
            d->name = name;
            d->info = info;
            return true;
        }
        d->clearCurrent();
    }
    d->clearCurrent();
    return false;
}

PathId PathIdIterator::pathId() const
{
    if (d->childId.isEmpty())
        return PathId();
    // A non-empty child id implies that the folder was bound, so d->folder can be dereferenced
    // here.
    return joinPathIds(d->folder->id, d->childId);
}

PathId PathIdIterator::childId() const
{
    return d->childId;
}

QString PathIdIterator::name() const
{
    return d->name;
}

ItemInfo PathIdIterator::itemInfo() const
{
    return d->info;
}

QPixmap PathIdIterator::icon() const
{
    return iconOf(pathId());
}

} // namespace FS
