// The settings store: a "config.sqlite" file as found in the data folder, opened as at start-up
// (a damaged one goes aside whole and a fresh one is made), read as the pages read it, and
// written, linked, flushed, reset and opened again. Each input runs the changes its selector
// names (StoreOps.h); the open and the reads run on all.
#include "FuzzSupport.h"
#include "SqlitePool.h"
#include "StoreOps.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/SqliteStore.h"
#include "common/shell/WritableLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

// The store the calls made lives until this, as it does until the program ends: its cache is
// written and the file closed.
void closeStore()
{
    delete QCoreApplication::instance()->findChild<CoConfigStore*>(QString(), Qt::FindDirectChildrenOnly);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The program's own store, a few 4 KiB pages, fits; every page is checked at open.
    if (size > 16 * 1024)
        return 0;
    Fuzz::useSqlitePool();
    closeStore();
    const QString file = appDataPath() + QStringLiteral("/config.sqlite");
    const QString broken = SqliteStore::brokenPath(file);
    static const bool made = QDir().mkpath(appDataPath());
    (void)made;
    // Only the store's files, and a damaged one moved aside by an earlier input, must go.
    Fuzz::removeStoreFiles(file);
    const QByteArray bytes = Fuzz::bytes(data, size);
    if (!Fuzz::writeFileAt(file, bytes))
        return 0;

    // One read of each kind the pages make.
    (void)CoConfigStore::value(QStringLiteral("General/Language"));
    (void)CoConfigStore::stringValue(QStringLiteral("Viewer/Sort"), QStringLiteral("name"));
    (void)CoConfigStore::intValue(QStringLiteral("Viewer/Sort"), 3);
    (void)CoConfigStore::uintValue(QStringLiteral("Viewer/Color"), 7u);
    (void)CoConfigStore::doubleValue(QStringLiteral("Editor/Zoom"), 1.5);
    (void)CoConfigStore::mapValue(QStringLiteral("Batch/Save.SaveName"));
    // A damaged file is kept as it was: the settings in it can still be recovered.
    if (QFile::exists(broken) && fileBytes(broken) != bytes)
        abort();

    const Fuzz::StoreOps ops(data, size);
    if (ops.runs(0)) {
        // A value the store takes reads back, whatever the table held under its key.
        if (CoConfigStore::setValue(QStringLiteral("Viewer/Sort"), 42)
            && CoConfigStore::intValue(QStringLiteral("Viewer/Sort"), -1) != 42)
            abort();
    }
    if (ops.runs(1)) {
        const QVariantMap map{{QStringLiteral("mode"), QStringLiteral("1")}, {QStringLiteral("a b"), QStringLiteral("&=")}};
        if (CoConfigStore::setMapValue(QStringLiteral("Batch/Save.SaveName"), map)
            && CoConfigStore::mapValue(QStringLiteral("Batch/Save.SaveName")) != map)
            abort();
    }
    if (ops.runs(2)) {
        CoConfigStore::linkKeys(QStringLiteral("Fuzz/first"), QStringLiteral("Fuzz/second"));
        if (CoConfigStore::setValue(QStringLiteral("Fuzz/first"), QStringLiteral("linked"))
            && CoConfigStore::stringValue(QStringLiteral("Fuzz/second")) != QLatin1String("linked"))
            abort();
    }
    if (ops.runs(3))
        CoConfigStore::flushNow();
    if (ops.runs(4))
        (void)CoConfigStore::reset();
    if (ops.runs(5)) {
        // Written at the close and read from the file by the next store, as at the next start.
        const bool taken = CoConfigStore::setValue(QStringLiteral("Fuzz/kept"), QStringLiteral("kept"));
        closeStore();
        (void)taken;
        (void)CoConfigStore::stringValue(QStringLiteral("Fuzz/kept"));
    }
    closeStore();
    return 0;
}
