/*
 * Checks that Watcher reports real changes in temporary folders through itemChanged, pathRemoved
 * and rescanRequired. A test registers a watcher with makeWatcher(), attaches a Recorder, changes
 * the folder and then waits, because reports arrive later through the event loop. Reports are
 * compared as text such as "9 a.JPG", the event number and the file name: in these tests files
 * appear as 9 and go as 17, folders as 10 and 18. Some tests also emit the shared WatcherEngine's
 * signal by hand, to produce reports that are hard to provoke on disk.
 */
#include <QtTest>

#include "common/fs/PathInfo.h"
#include "common/fs/Watcher.h"
#include "common/fs/WatcherEngine.h"

using FS::PathInfo;
using FS::Watcher;

namespace {

// What one watcher reported, in order.
struct Recorder {
    // The spies record from here on, so a Recorder has to exist before the change it should see.
    explicit Recorder(Watcher* watcher)
        : items(watcher, &Watcher::itemChanged)
        , removed(watcher, &Watcher::pathRemoved)
        , rescans(watcher, &Watcher::rescanRequired)
    {
    }
    // The reports in order; a file that is created and then written may be reported as added
    // twice in a row, which counts once here.
    QStringList names() const
    {
        // Only neighbours are merged: 9 x, 9 x gives one entry, while 9 x, 17 x, 9 x gives three.
        QStringList out;
        for (const QList<QVariant>& args : items) {
            const QString text = QString::number(args.at(0).toInt()) + " " + args.at(1).value<PathInfo>().fileName();
            if (out.isEmpty() || out.last() != text)
                out << text;
        }
        return out;
    }
    // Holds the raw reports, repeats included, so its count is compared only with 0; other counts
    // go through names().
    QSignalSpy items;
    QSignalSpy removed;
    QSignalSpy rescans;
};

bool touch(const QString& path)
{
    QFile file(path);
    // Creates or empties the file and writes one byte. The file is closed when the function
    // returns, so the change is complete for the caller.
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// The parent owns the result. Tests declare it after the temporary folder, so watchers are
// destroyed before their folder is deleted. The flags used here are 1 for folders, 2 for files and
// 4 for subfolders as well.
Watcher* makeWatcher(QObject* parent, const QString& folder, const QStringList& patterns, int flags)
{
    auto* watcher = new Watcher(parent);
    watcher->watch(PathInfo::fromPath(folder), patterns, flags);
    watcher->setEnabled(true);
    return watcher;
}

} // namespace

class TestWatcher : public QObject {
    Q_OBJECT
private slots:
    void filePatterns()
    {
        QTemporaryDir dir;
        QObject owner;
        Watcher* watcher = makeWatcher(&owner, dir.path(), {"*.jpg"}, 2);
        QVERIFY(watcher->registrationId() > 0);
        Recorder rec(watcher);
        QVERIFY(touch(dir.filePath("a.txt")));
        // Created after a.txt, so once this report is in, one for a.txt would be expected too. The
        // pattern "*.jpg" matches whatever the case of the letters.
        QVERIFY(touch(dir.filePath("a.JPG")));
        QTRY_VERIFY(rec.names().contains("9 a.JPG"));
        QVERIFY(!rec.names().join(',').contains("a.txt"));
        const PathInfo reported = rec.items.first().at(1).value<PathInfo>();
        QCOMPARE(reported.filePath(), dir.filePath("a.JPG"));
    }

    void renameAndRemoveFile()
    {
        QTemporaryDir dir;
        // Made before the watcher exists, so its creation is not part of the expected reports.
        QVERIFY(touch(dir.filePath("old.jpg")));
        QObject owner;
        // An empty pattern list lets all files through.
        Watcher* watcher = makeWatcher(&owner, dir.path(), {}, 2);
        Recorder rec(watcher);
        QVERIFY(QFile::rename(dir.filePath("old.jpg"), dir.filePath("new.jpg")));
        // A rename comes as two reports, the old name going and the new one appearing, in that
        // order.
        QTRY_COMPARE(rec.names(), QStringList({"17 old.jpg", "9 new.jpg"}));
        QVERIFY(QFile::remove(dir.filePath("new.jpg")));
        QTRY_COMPARE(rec.names().last(), QString("17 new.jpg"));
        // Losing a file inside the folder is not the loss of the folder itself.
        QCOMPARE(rec.removed.count(), 0);
    }

    void folderEvents()
    {
        QTemporaryDir dir;
        QObject owner;
        Watcher* watcher = makeWatcher(&owner, dir.path(), {}, 1);
        Recorder rec(watcher);
        // With flag 1 files are not reported; the exact list below would show this one if it were.
        QVERIFY(touch(dir.filePath("file.jpg")));
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QTRY_COMPARE(rec.names(), QStringList({"10 sub"}));
        QVERIFY(QDir(dir.path()).rename("sub", "sub2"));
        // The recorder is not cleared between steps, so the list still begins with the first
        // report.
        QTRY_COMPARE(rec.names(), QStringList({"10 sub", "18 sub", "10 sub2"}));
        QVERIFY(QDir(dir.path()).rmdir("sub2"));
        QTRY_COMPARE(rec.names().last(), QString("18 sub2"));
    }

    void makeDirReachesParentWatcher()
    {
        QTemporaryDir dir;
        QObject owner;
        Watcher* watcher = makeWatcher(&owner, dir.path(), {}, 1);
        Recorder rec(watcher);
        // Creates the folder through PathInfo rather than QDir; the watcher must hear of it all
        // the same.
        QVERIFY(PathInfo::fromPath(dir.path()).makeDir("made", nullptr));
        QTRY_COMPARE(rec.names(), QStringList({"10 made"}));
    }

    void watchedFolderRemoved_data()
    {
        QTest::addColumn<int>("flags");
        // "how" picks the change: 0 removes the watched folder, 1 renames it, 2 renames its
        // parent, 3 removes the parent.
        QTest::addColumn<int>("how");
        QTest::newRow("removed, files") << 2 << 0;
        QTest::newRow("removed, folders") << 1 << 0;
        QTest::newRow("renamed") << 2 << 1;
        QTest::newRow("parent renamed") << 2 << 2;
        QTest::newRow("parent removed") << 1 << 3;
    }
    void watchedFolderRemoved()
    {
        QFETCH(int, flags);
        QFETCH(int, how);
        QTemporaryDir dir;
        QDir base(dir.path());
        QVERIFY(base.mkpath("parent/watched"));
        const QString watched = dir.filePath("parent/watched");
        QObject owner;
        Watcher* watcher = makeWatcher(&owner, watched, {}, flags);
        Recorder rec(watcher);
        switch (how) {
        case 0: QVERIFY(QDir(watched).removeRecursively()); break;
        case 1: QVERIFY(base.rename("parent/watched", "parent/moved")); break;
        case 2: QVERIFY(base.rename("parent", "parent2")); break;
        default: QVERIFY(QDir(dir.filePath("parent")).removeRecursively()); break;
        }
        // Whichever way the path vanishes, by itself or through its parent, it is reported once as
        // pathRemoved and not as an item.
        QTRY_COMPARE(rec.removed.count(), 1);
        QCOMPARE(rec.items.count(), 0);
        // The watcher's owner lists again or leaves; further noise does not repeat the removal.
        QVERIFY(base.mkpath("other"));
        // Gives late reports time to arrive, so that a repeated removal would be counted.
        QTest::qWait(50);
        QCOMPARE(rec.removed.count(), 1);
    }

    void recursive()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("a/b"));
        QObject owner;
        // 2 | 4 reports files at any depth. Flag 1 is not set, so the expected list has no folder
        // in it.
        Watcher* watcher = makeWatcher(&owner, dir.path(), {}, 2 | 4);
        Recorder rec(watcher);
        QVERIFY(touch(dir.filePath("a/b/deep.jpg")));
        QTRY_COMPARE(rec.names(), QStringList({"9 deep.jpg"}));
        // A folder made after the registration is watched too.
        QVERIFY(QDir(dir.path()).mkpath("a/new"));
        // The engine needs a moment to start watching the new folder; a file written sooner could
        // be missed.
        QTest::qWait(50);
        QVERIFY(touch(dir.filePath("a/new/later.jpg")));
        QTRY_VERIFY(rec.names().contains("9 later.jpg"));
    }

    void noFlagsNoRegistration()
    {
        QTemporaryDir dir;
        QObject owner;
        Watcher* watcher = makeWatcher(&owner, dir.path(), {}, 0);
        // With no flags there is nothing to watch for, and the id is -1 instead of a real
        // registration.
        QCOMPARE(watcher->registrationId(), -1);
        Recorder rec(watcher);
        // A second watcher that does report. Once its signal arrives, the change is known to have
        // been delivered, which makes the silence of the first one mean something.
        Watcher* sentinel = makeWatcher(&owner, dir.path(), {}, 2);
        Recorder seen(sentinel);
        QVERIFY(touch(dir.filePath("x.jpg")));
        QTRY_COMPARE(seen.names().size(), 1);
        QCOMPARE(rec.items.count(), 0);
    }

    void disabledDropsEvents()
    {
        QTemporaryDir dir;
        QObject owner;
        Watcher* watcher = makeWatcher(&owner, dir.path(), {}, 2);
        // Still registered, only switched off before the file is made.
        watcher->setEnabled(false);
        Recorder rec(watcher);
        Watcher* sentinel = makeWatcher(&owner, dir.path(), {}, 2);
        Recorder seen(sentinel);
        QVERIFY(touch(dir.filePath("x.jpg")));
        QTRY_COMPARE(seen.names().size(), 1);
        // The engine reports to each watcher on its own; the disabled one's report may still be
        // on its way when the sentinel's arrives, so it stays disabled a moment longer.
        QTest::qWait(100);
        // Switched on again to show that the report was dropped and not kept for later.
        watcher->setEnabled(true);
        QTest::qWait(20);
        QCOMPARE(rec.items.count(), 0);
    }

    void twoWatchersSameFolder()
    {
        QTemporaryDir dir;
        QObject owner;
        Watcher* first = makeWatcher(&owner, dir.path(), {}, 2);
        Watcher* second = makeWatcher(&owner, dir.path(), {}, 2);
        // Watchers of an ordinary folder each get a registration of their own, even for the same
        // path.
        QVERIFY(first->registrationId() != second->registrationId());
        Recorder rec1(first);
        Recorder rec2(second);
        QVERIFY(touch(dir.filePath("one.jpg")));
        QTRY_COMPARE(rec1.names().size(), 1);
        QTRY_COMPARE(rec2.names().size(), 1);
        // Giving up one registration must not end the other. rec1 is not used after this, as its
        // watcher is gone.
        delete first;
        QVERIFY(touch(dir.filePath("two.jpg")));
        QTRY_COMPARE(rec2.names().last(), QString("9 two.jpg"));
    }

    void rootRegistrationIsShared()
    {
        QObject owner;
        auto* tree = new Watcher(&owner);
        // An empty PathInfo stands for the root, whose registration is shared: both watchers get
        // the same id, which may be 0.
        tree->watch(PathInfo(), {}, 5);
        auto* other = new Watcher(&owner);
        other->watch(PathInfo(), {}, 5);
        QVERIFY(tree->registrationId() >= 0);
        QCOMPARE(other->registrationId(), tree->registrationId());
        // One holder leaves while the other stays, so the registration lives on and the next
        // watcher gets the same id.
        delete tree;
        auto* again = new Watcher(&owner);
        again->watch(PathInfo(), {}, 5);
        QCOMPARE(again->registrationId(), other->registrationId());
    }

    // A slot given up by one watcher and taken by another still gets events queued for the old
    // folder: they must not reach the new one.
    void reusedSlotFiltersByPath()
    {
        QTemporaryDir dir1;
        QTemporaryDir dir2;
        QObject owner;
        Watcher* watcher = makeWatcher(&owner, dir1.path(), {}, 3);
        const int oldId = watcher->registrationId();
        watcher->watch(PathInfo::fromPath(dir2.path()), {}, 3);
        // The rest of the test depends on this: the new folder has taken over the id under which
        // reports for the old one may still come.
        QCOMPARE(watcher->registrationId(), oldId);
        Recorder rec(watcher);
        FS::WatcherEngine* engine = FS::WatcherEngine::instance();
        const PathInfo stale = PathInfo::fromPath(dir1.path());
        QVERIFY(touch(dir1.filePath("stale.jpg")));
        // The last argument says who is meant and what happened: the plain id is an item report,
        // id + RemovedMarker the loss of the folder, id + RescanMarker a request to list again.
        emit engine->itemChanged(9, PathInfo::fromPath(dir1.filePath("stale.jpg")), QVariant(oldId));
        emit engine->itemChanged(18, stale, QVariant(oldId + FS::WatcherEngine::RemovedMarker));
        emit engine->itemChanged(10, stale, QVariant(oldId + FS::WatcherEngine::RescanMarker));
        // The same kinds of events for the new folder do arrive.
        const PathInfo current = PathInfo::fromPath(dir2.path());
        QVERIFY(touch(dir2.filePath("fresh.jpg")));
        emit engine->itemChanged(10, current, QVariant(oldId + FS::WatcherEngine::RescanMarker));
        // Exactly one, although two rescans were sent under this id: the one for dir1 was dropped
        // because its path is not the watched one.
        QTRY_COMPARE(rec.rescans.count(), 1);
        QTRY_VERIFY(rec.names().contains("9 fresh.jpg"));
        // Checked after fresh.jpg has arrived, by which time the stale reports sent earlier have
        // had their turn.
        QVERIFY(!rec.names().join(',').contains("stale"));
        QCOMPARE(rec.removed.count(), 0);
    }

    void rescanMarker()
    {
        QTemporaryDir dir;
        QObject owner;
        Watcher* watcher = makeWatcher(&owner, dir.path(), {}, 2);
        Recorder rec(watcher);
        // Number and path look like an ordinary folder report; only the marker added to the id
        // turns it into a rescan, so itemChanged must stay silent.
        emit FS::WatcherEngine::instance()->itemChanged(
            10, PathInfo::fromPath(dir.path()), QVariant(watcher->registrationId() + FS::WatcherEngine::RescanMarker));
        QTRY_COMPARE(rec.rescans.count(), 1);
        QCOMPARE(rec.items.count(), 0);
    }
};

// Runs with a QCoreApplication, whose event loop delivers the reports; no display is needed.
QTEST_GUILESS_MAIN(TestWatcher)
#include "tst_watcher.moc"
