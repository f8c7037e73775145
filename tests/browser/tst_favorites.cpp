// Favourite folders in "favorites.sqlite": first start, changes, order keys, a second run.
#include "browser/favorites/DirFavManager.h"
#include "browser/favorites/DirFavModel.h"
#include "common/shell/AppLog.h"
#include "common/shell/WritableLocations.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <limits>

namespace {

// The folder is really created, so the path refers to something on disk. mkpath also succeeds when
// the folder is already there, so a test may ask for the same path twice.
FS::PathInfo folder(const QString& path)
{
    QDir().mkpath(path);
    return FS::PathInfo::fromPath(path);
}

// The table's rows as "NAME:SEQ", read over a connection of the test's own.
QStringList storedRows()
{
    QStringList rows;
    {
        // The inner block ends the life of the handle and the query before removeDatabase runs. Qt
        // warns that the connection is still in use when either of them outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "favorites-test");
        db.setDatabaseName(DirFavManager::databasePath());
        // A store that cannot be opened gives an empty list, so a comparison against expected rows
        // then fails.
        if (db.open()) {
            QSqlQuery query(db);
            query.exec("SELECT NAME,SEQ FROM FAVORITES ORDER BY SEQ");
            while (query.next())
                rows << query.value(0).toString() + ":" + query.value(1).toString();
        }
    }
    QSqlDatabase::removeDatabase("favorites-test");
    return rows;
}

// One statement on the store's file over a connection of the test's own.
bool execOnStore(const QString& sql)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "favorites-test");
        db.setDatabaseName(DirFavManager::databasePath());
        // The query is a temporary that dies at the end of this statement, before the handle it
        // uses. When the open fails, the statement is not tried and the result stays false.
        ok = db.open() && QSqlQuery(db).exec(sql);
    }
    QSqlDatabase::removeDatabase("favorites-test");
    return ok;
}

// A file that cannot be opened and an empty one both give an empty array, so callers check the
// size or compare with known bytes.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Display names in list order, which lets one comparison cover both the membership and the order
// of the favourites.
QStringList names(const QList<DirFavLink>& list)
{
    QStringList result;
    for (const DirFavLink& link : list)
        result << link.name;
    return result;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and here they build on each other through
// the one store file and the one manager instance. Alpha and Beta added by changesAndOrder, for
// example, are what roundTripAcrossRuns expects to read back. Moving or leaving out a slot changes
// what the later ones start with.
class TestFavorites : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so favourites stored by one slot still point to existing
    // folders in the next and after a restart.
    QTemporaryDir m_dir;

    // Ends this "run" of the store; the next instance() is a new start.
    void restart()
    {
        // Every DirFavManager pointer fetched before this call dangles afterwards, so tests must
        // call instance() again. Settings held only in memory go with the object; what the next
        // run shows has to come from the file.
        delete DirFavManager::instance();
    }

private slots:
    void initTestCase()
    {
        // The home folders of a fresh account: downloads missing.
        for (auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                              QStandardPaths::PicturesLocation})
            QDir().mkpath(QStandardPaths::writableLocation(location));
        // A store left by an earlier execution would hide the creation of the defaults. It has to
        // go before anything calls instance().
        QFile::remove(DirFavManager::databasePath());
    }

    // With the downloads folder missing, three defaults remain, in the order desktop, documents,
    // pictures. Their order keys count from 1, so the third one holds key 3.
    void firstStartCreatesDefaults()
    {
        QList<DirFavLink> list = DirFavManager::instance()->list();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).path.filePath(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        QCOMPARE(list.at(1).path.filePath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(list.at(2).path.filePath(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        QCOMPARE(list.at(2).seq, 3);
        QVERIFY(QFile::exists(appDataPath() + "/favorites.sqlite"));
    }

    void changesAndOrder()
    {
        DirFavManager* m = DirFavManager::instance();
        // The first argument of the signal tells the kind of change: the checks below expect 1 for
        // an add, 2 for a rename, 3 for a move and 4 for a removal.
        QSignalSpy updated(m, &DirFavManager::updated);
        const FS::PathInfo a = folder(m_dir.path() + "/Alpha");
        const FS::PathInfo b = folder(m_dir.path() + "/Beta");
        QVERIFY(m->add(a, DirFavManager::Front, FS::PathInfo()));
        QCOMPARE(updated.takeFirst().at(0).toInt(), 1);
        // An add at the front takes key 1 and pushes the others up by one: Desktop goes from 1 to
        // 2. The rows are read from the file, so the change is already stored when add returns.
        QCOMPARE(storedRows().mid(0, 2), QStringList({"Alpha:1", "Desktop:2"}));
        // A folder that is already a favourite is refused, and the refusal sends no signal.
        QVERIFY(!m->add(a, DirFavManager::End, FS::PathInfo()));
        QVERIFY(updated.isEmpty());
        // 7 is none of the known places, so the add is refused. Beta must not have been stored by
        // it, or the next add would be refused as a duplicate.
        QVERIFY(!m->add(b, 7, FS::PathInfo()));
        QVERIFY(m->add(b, DirFavManager::AfterAnchor, a));
        QCOMPARE(names(m->list()).mid(0, 3), QStringList({"Alpha", "Beta", "Desktop"}));

        // Moving after its own predecessor changes nothing and fails; after itself succeeds.
        QVERIFY(!m->move(b, DirFavManager::AfterAnchor, a));
        QVERIFY(!m->move(a, DirFavManager::Front, FS::PathInfo()));
        // Drops the signal left over from adding Beta, so that takeFirst below sees the one sent
        // by the move.
        updated.clear();
        QVERIFY(m->move(b, DirFavManager::AfterAnchor, b));
        QCOMPARE(updated.takeFirst().at(0).toInt(), 3);
        QCOMPARE(names(m->list()).mid(0, 3), QStringList({"Alpha", "Beta", "Desktop"}));
        QVERIFY(m->move(a, DirFavManager::End, FS::PathInfo()));
        QCOMPARE(names(m->list()).last(), QString("Alpha"));

        // An empty name is refused; the rename after it changes the name only, and the favourite
        // is still found by its path.
        QVERIFY(!m->rename(b, QString()));
        QVERIFY(m->rename(b, "My Beta"));
        QCOMPARE(updated.last().at(0).toInt(), 2);
        QCOMPARE(m->list().at(m->indexOf(b)).path, b);

        // Removing leaves a gap; the next add at the end takes the last key + 1.
        const qint64 lastSeq = m->list().last().seq;
        // Beta stands first at this point and Alpha last, so removing Beta leaves the last key as
        // it was. Keys are not closed up, and Beta comes back behind Alpha with lastSeq + 1.
        QVERIFY(m->remove(b));
        QCOMPARE(updated.last().at(0).toInt(), 4);
        QVERIFY(!m->contains(b));
        QVERIFY(m->add(b, DirFavManager::End, FS::PathInfo()));
        QCOMPARE(m->list().last().seq, lastSeq + 1);
    }

    void roundTripAcrossRuns()
    {
        const QStringList before = names(DirFavManager::instance()->list());
        restart();
        QCOMPARE(names(DirFavManager::instance()->list()), before);
        // The defaults are not added again.
        QCOMPARE(before.count("Desktop"), 1);
        // A store made in an earlier run syncs its changes as a fresh one does.
        QSqlQuery sync(QSqlDatabase::database(QStringLiteral("favorites"), false));
        // The synchronous level belongs to a connection and is not stored in the file, so it is
        // asked on the manager's own connection, named "favorites". A connection opened by the
        // test would report its own level. SQLite reports EXTRA as 3.
        QVERIFY(sync.exec(QStringLiteral("PRAGMA synchronous")) && sync.next());
        QCOMPARE(sync.value(0).toInt(), 3);
    }

    void changesOnAFreshStartSeeTheStoredList()
    {
        restart();
        DirFavManager* m = DirFavManager::instance();
        const QStringList before = storedRows();
        // Takes the text after the first colon: "Beta:6" gives 6. This works as long as no
        // favourite's name contains a colon.
        const qint64 lastSeq = before.last().section(':', 1).toLongLong();
        // Nothing has asked for the list yet: a change still sees the stored favourites.
        const FS::PathInfo desktop = FS::PathInfo::fromPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        // This is the first call on the new instance. Had the manager compared with a list not yet
        // loaded, Desktop would look new and be added a second time.
        QVERIFY(!m->add(desktop, DirFavManager::End, FS::PathInfo()));
        // The refused add has made the manager load its list, so another start is needed for the
        // next add to be a first call too.
        restart();
        QVERIFY(DirFavManager::instance()->add(folder(m_dir.path() + "/Epsilon"), DirFavManager::End, FS::PathInfo()));
        const QStringList after = storedRows();
        QCOMPARE(after.size(), before.size() + 1);
        // The key continues from the highest stored one. A manager that took its list for empty
        // would hand out a low key that is already in use.
        QCOMPARE(after.last(), QString("Epsilon:%1").arg(lastSeq + 1));
        QVERIFY(DirFavManager::instance()->remove(folder(m_dir.path() + "/Epsilon")));
    }

    // A damaged file's last position at the top of the 64-bit range: nothing can go past it,
    // so the rows are numbered anew, in their order, and the change is made after that.
    void positionAtTopOfRangeIsRenumbered_data()
    {
        // The number selects the operation in the switch of the test: 0 to 2 add a new folder, 3
        // and 4 move an existing one.
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("add at the end") << 0 << QStringList({"Desktop", "Documents", "Pictures", "Top", "New"});
        QTest::newRow("add at the front") << 1 << QStringList({"New", "Desktop", "Documents", "Pictures", "Top"});
        QTest::newRow("add after the top") << 2 << QStringList({"Desktop", "Documents", "Pictures", "Top", "New"});
        QTest::newRow("move the top to the front") << 3 << QStringList({"Top", "Desktop", "Documents", "Pictures"});
        QTest::newRow("move the front to the end") << 4 << QStringList({"Documents", "Pictures", "Top", "Desktop"});
    }

    void positionAtTopOfRangeIsRenumbered()
    {
        QFETCH(int, change);
        QFETCH(QStringList, order);
        // No manager is live while the table is dropped from outside. The start after that finds
        // no table and writes the defaults, so each data row begins with the same three favourites
        // whatever the row before it left.
        restart();
        QVERIFY(execOnStore("DROP TABLE FAVORITES"));
        restart();
        DirFavManager* m = DirFavManager::instance();
        QCOMPARE(m->list().size(), 3);
        const FS::PathInfo top = folder(m_dir.path() + "/Top");
        QVERIFY(m->add(top, DirFavManager::End, FS::PathInfo()));
        // Written behind the manager's back, which still holds the old key in memory. The restart
        // that follows makes it read the new value.
        QVERIFY(execOnStore("UPDATE FAVORITES SET SEQ = 9223372036854775807 WHERE NAME = 'Top'"));
        restart();
        m = DirFavManager::instance();
        // Makes sure the key came back as the exact 64-bit maximum; otherwise the changes below
        // would not meet the case at all.
        QCOMPARE(m->list().last().seq, std::numeric_limits<qint64>::max());
        const FS::PathInfo added = folder(m_dir.path() + "/New");
        const FS::PathInfo desktop = m->list().first().path;
        switch (change) {
        case 0: QVERIFY(m->add(added, DirFavManager::End, FS::PathInfo())); break;
        case 1: QVERIFY(m->add(added, DirFavManager::Front, FS::PathInfo())); break;
        case 2: QVERIFY(m->add(added, DirFavManager::AfterAnchor, top)); break;
        case 3: QVERIFY(m->move(top, DirFavManager::Front, FS::PathInfo())); break;
        default: QVERIFY(m->move(desktop, DirFavManager::End, FS::PathInfo())); break;
        }
        QCOMPARE(names(m->list()), order);
        // Small whole numbers, in order, as stored: no position has become a real number past
        // the range.
        restart();
        QStringList stored;
        for (const QString& row : storedRows()) {
            bool whole = false;
            // SQLite turns an integer sum that overflows into a real number, whose text, such as
            // 9.22337203685478e+18, does not parse as a whole number. The upper bound allows for
            // one gap: four rows may use keys up to 5.
            const qint64 seq = row.section(':', 1).toLongLong(&whole);
            QVERIFY2(whole && seq >= 1 && seq <= order.size() + 1, qPrintable(row));
            stored << row.section(':', 0, 0);
        }
        QCOMPARE(stored, order);
        QCOMPARE(names(DirFavManager::instance()->list()), order);
    }

    void modelFollowsManager()
    {
        DirFavModel model;
        QSignalSpy ends(&model, &DirFavModel::endUpdate);
        const int rows = model.rowCount();
        const FS::PathInfo c = folder(m_dir.path() + "/Gamma");
        // Row 1 means behind the favourite at row 0. The folder is new, so the model adds it
        // through the manager and shows one more row.
        QVERIFY(model.insertFolder(c, 1));
        QCOMPARE(model.rowCount(), rows + 1);
        QCOMPARE(model.index(1, 0).data().toString(), QString("Gamma"));
        QCOMPARE(model.index(1, 0).data(Qt::UserRole).value<FS::PathInfo>(), c);
        // At its own row nothing happens; one row further down it moves after itself.
        QVERIFY(!model.insertFolder(c, 1));
        // Both calls answer false and the folder stays at row 1, so a drop onto its own place
        // counts as no change.
        QVERIFY(!model.insertFolder(c, 2));
        QCOMPARE(model.indexOfPath(c).row(), 1);
        model.renameFavorite(model.index(1, 0), "G");
        QCOMPARE(model.index(1, 0).data().toString(), QString("G"));
        QVERIFY(model.flags(model.index(1, 0)) & Qt::ItemIsDragEnabled);
        // mimeData hands ownership to the caller, hence the scoped pointer.
        QScopedPointer<QMimeData> data(model.mimeData({model.index(1, 0)}));
        QCOMPARE(data->urls().value(0).toLocalFile(), c.filePath());
        // The earlier changes have sent this signal too. After clearing, the reload must account
        // for exactly one, with kind 5.
        ends.clear();
        model.reload();
        QCOMPARE(ends.count(), 1);
        QCOMPARE(ends.at(0).at(0).toInt(), 5);
        model.removeFavorite(model.index(1, 0));
        QCOMPARE(model.rowCount(), rows);
    }

    void resetFromWorkerThread()
    {
        DirFavModel model;
        const int rows = model.rowCount();
        QVERIFY(rows > 0);
        // The reset-all command runs on a worker while the GUI thread keeps using the store.
        QFuture<bool> reset = QtConcurrent::run([] { return DirFavManager::instance()->reset(); });
        // The answers do not matter; the lookups are there to use the manager from this thread
        // while the worker may be inside reset().
        for (int i = 0; i < 20; ++i)
            DirFavManager::instance()->contains(FS::PathInfo::fromPath(m_dir.path()));
        // Blocks until the worker is done. The checks below are about the state after the reset,
        // so they must not run earlier.
        QVERIFY(reset.result());
        // After a reset the manager refuses changes for the rest of the run, while the open model
        // keeps showing its rows.
        QVERIFY(!DirFavManager::instance()->add(folder(m_dir.path() + "/Delta"), DirFavManager::End, FS::PathInfo()));
        QCOMPARE(model.rowCount(), rows);
        // The next start creates the table with the defaults again.
        restart();
        QCOMPARE(DirFavManager::instance()->list().size(), 3);
    }

    void damagedStoreIsMovedAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("garbage bytes") << "garbage";
        QTest::newRow("later pages overwritten, page 1 intact") << "pages";
    }

    void damagedStoreIsMovedAside()
    {
        QFETCH(QString, kind);
        // "Kept" is not among the defaults, so its absence later proves that a new store was made.
        // The restart closes the file before its bytes are read and replaced.
        QVERIFY(DirFavManager::instance()->add(folder(m_dir.path() + "/Kept"), DirFavManager::End, FS::PathInfo()));
        restart();
        QByteArray bytes = fileBytes(DirFavManager::databasePath());
        const int page = 4096;
        // With fewer than two pages the "pages" case would have nothing behind page 1 to
        // overwrite.
        QVERIFY(bytes.size() >= 2 * page);
        QByteArray noise;
        // A fixed formula instead of random bytes, so a failure can be repeated: the first values
        // are 17, 148 and 23.
        for (int i = 0; i < bytes.size(); ++i)
            noise.append(char((i * 131 + 17) & 0xff));
        // "garbage" replaces the whole file with one page of noise, header included. "pages" keeps
        // the length: in a file of 8192 bytes, bytes 0 to 4095 stay and 4096 to 8191 become noise,
        // so the header alone gives no hint of the damage.
        if (kind == QLatin1String("garbage"))
            bytes = noise.left(page);
        else
            bytes.replace(page, bytes.size() - page, noise.left(bytes.size() - page));
        {
            // The block closes the file, and so flushes it, before the manager opens it.
            QFile file(DirFavManager::databasePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        }

        // A fresh store with the defaults, and changes that last.
        DirFavManager* m = DirFavManager::instance();
        QCOMPARE(names(m->list()), QStringList({"Desktop", "Documents", "Pictures"}));
        QVERIFY(m->add(folder(m_dir.path() + "/After"), DirFavManager::End, FS::PathInfo()));
        restart();
        QCOMPARE(storedRows().last(), QString("After:4"));
        // The damaged file is kept byte for byte. In the second data row a .broken file from the
        // first is already there and has to give way to the new one.
        QCOMPARE(fileBytes(DirFavManager::databasePath() + ".broken"), bytes);
        QVERIFY(logText().contains("favorites.sqlite is damaged: moved to favorites.sqlite.broken"));
    }

    void closingLeavesARemovedStoreRemoved()
    {
        // Loads the list first, so the manager is in use when its file disappears. Closing it must
        // not write the file again.
        DirFavManager::instance()->list();
        QVERIFY(QFile::remove(DirFavManager::databasePath()));
        restart();
        QVERIFY(!QFile::exists(DirFavManager::databasePath()));
        // The next start makes a fresh store with the defaults.
        QCOMPARE(names(DirFavManager::instance()->list()), QStringList({"Desktop", "Documents", "Pictures"}));
    }
};

QTEST_MAIN(TestFavorites)
#include "tst_favorites.moc"
