// The favourite folders' store: a "favorites.sqlite" file as found in the data folder, opened
// (a damaged one goes aside), listed, and every change the panel makes run over its rows:
// rename, moves to the front, the end and after another favourite, adds and a removal. Each
// input runs the changes its selector names (StoreOps.h); the open and the list run on all.
#include "FuzzSupport.h"
#include "SqlitePool.h"
#include "StoreOps.h"

#include "browser/favorites/DirFavManager.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every page is checked at open and the list read again after each change; the program's
    // own store, three 4 KiB pages, fits.
    if (size > 16 * 1024)
        return 0;
    Fuzz::useSqlitePool();
    const QString file = DirFavManager::databasePath();
    // Only the store's files, and a damaged one moved aside by an earlier input, must go: the
    // folder stays.
    static const bool made = QDir().mkpath(QFileInfo(file).absolutePath());
    (void)made;
    Fuzz::removeStoreFiles(file);
    if (!Fuzz::writeFileAt(file, Fuzz::bytes(data, size)))
        return 0;
    // Two folders to add, so the front and the end each take a fresh one: every change is a
    // commit of its own and a read of the whole list.
    static const FS::PathInfo added = [] {
        const QString path = Fuzz::folder() + QStringLiteral("/added");
        QDir().mkpath(path);
        return FS::PathInfo::fromPath(path);
    }();
    static const FS::PathInfo front = [] {
        const QString path = Fuzz::folder() + QStringLiteral("/front");
        QDir().mkpath(path);
        return FS::PathInfo::fromPath(path);
    }();

    const Fuzz::StoreOps ops(data, size);
    DirFavManager* store = DirFavManager::instance();
    const QList<DirFavLink> links = store->list();
    for (const DirFavLink& link : links) {
        if (store->indexOf(link.path) >= links.size())
            abort();
        (void)store->contains(link.path);
        (void)displayNameOfPath(link.path);
    }
    if (!links.isEmpty()) {
        const FS::PathInfo first = links.first().path;
        const FS::PathInfo last = links.last().path;
        if (ops.runs(0))
            (void)store->rename(first, QStringLiteral("renamed"));
        if (ops.runs(1))
            (void)store->move(last, DirFavManager::Front, FS::PathInfo());
        if (ops.runs(2))
            (void)store->move(first, DirFavManager::End, FS::PathInfo());
        if (ops.runs(3))
            (void)store->move(first, DirFavManager::AfterAnchor, last);
        if (ops.runs(4)) {
            (void)store->add(added, DirFavManager::AfterAnchor, last);
            (void)store->remove(added);
        }
    }
    if (ops.runs(5)) {
        // Into an empty list first, else at the end.
        (void)store->add(added, DirFavManager::End, FS::PathInfo());
        // A single favourite stays where it is, without a write.
        if (links.isEmpty())
            (void)store->move(added, DirFavManager::Front, FS::PathInfo());
    }
    if (ops.runs(6))
        (void)store->add(front, DirFavManager::Front, FS::PathInfo());
    if (ops.runs(7)) {
        store->markStale();
        (void)store->list();
        (void)store->reset();
    }
    delete store;
    return 0;
}
