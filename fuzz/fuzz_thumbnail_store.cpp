// The browser's thumbnail store: a "media.sqlite" file as found in the data folder, opened
// (checked, its schema brought up to date), its rows read back for the files they name, their
// flags changed and moved, folders touched and the store purged, as a listing does. Each input
// runs the calls its selector names (StoreOps.h); the open runs on all.
#include "FuzzSupport.h"
#include "SqlitePool.h"
#include "StoreOps.h"

#include "browser/thumbnails/FileItem.h"
#include "browser/thumbnails/ThumbnailDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <cstdlib>

namespace {

// The files the store lists, read straight from the file: two, since every one drives a dozen
// statements and the second already meets what the first left in the store.
QStringList listedFiles(const QString& file)
{
    QStringList paths;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz_listed"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT A.PATH, B.FILENAME FROM PATH3 AS A JOIN IMAGES3 AS B "
                                      "ON A.PATH_ID = B.PATH_ID LIMIT 2"))) {
                while (q.next())
                    paths.append(q.value(0).toString() + QLatin1Char('/') + q.value(1).toString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fuzz_listed"));
    return paths;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Room for a store in the program's own 4 KiB pages, whose tables and indexes take eight.
    if (size > 32 * 1024)
        return 0;
    Fuzz::useSqlitePool();
    const QString folder = Fuzz::folder() + QStringLiteral("/store");
    // The store's file and its journals go, and a damaged one moved aside by an earlier input;
    // the folder stays: nothing else is written there.
    static const bool made = QDir().mkpath(folder);
    (void)made;
    Fuzz::removeStoreFiles(folder + QStringLiteral("/media.sqlite"));
    const QString file = Fuzz::writeFile(QStringLiteral("store/media.sqlite"), Fuzz::bytes(data, size));
    const Fuzz::StoreOps ops(data, size);
    // The listed files only matter to the calls made with them.
    const QStringList paths = ops.runsAny(0, 6) ? listedFiles(file) : QStringList();

    ThumbnailDatabase store(folder);
    store.beginWriteBatch();
    for (const QString& path : paths) {
        FileItem item(path);
        if (ops.runs(0) && store.readItem(item)) {
            if (item.width < 0 || item.height < 0)
                abort();
            (void)item.takenDateTime();
            (void)item.modifiedDateTime();
            QVariantMap filter;
            filter.insert(QStringLiteral("filter"), -1LL);
            filter.insert(QStringLiteral("rating"), 63);
            filter.insert(QStringLiteral("date"), 202001);
            (void)item.matchesFilter(filter);
            QString named;
            (void)store.imageFilePath(item.imageId, &named);
        }
        if (ops.runs(1)) {
            bool found = false;
            (void)store.fileFlag(path, &found);
        }
        if (ops.runs(2))
            (void)store.setFileFlag(path, 2, false);
        if (ops.runs(3))
            (void)store.invalidateThumbnail(path);
        if (ops.runs(4))
            (void)store.moveFileFlag(path + QStringLiteral(".moved"), path, true);
        if (ops.runs(5))
            (void)store.setVideoThumbnail(path, QImage(), 0, 0, 0, 2);
    }
    if (ops.runs(6) && !paths.isEmpty())
        (void)store.touchFolders({QFileInfo(paths.first()).absolutePath()});
    if (ops.runs(7)) {
        FileItem fresh(folder + QStringLiteral("/fresh.png"));
        (void)store.insertItem(fresh);
        (void)store.updateItem(fresh);
    }
    store.endWriteBatch();
    if (ops.runs(8))
        (void)store.purge();
    return 0;
}
