/*
 * Tests a thumbnail store that keeps its rows in media.sqlite and its pictures in numbered folders
 * beside it. The tests open a ThumbnailDatabase on a temporary folder, drive it with FileItem
 * records, and check the outcome through its own calls and often through a separate SQLite
 * connection, which sees only what has been committed. Where a test changes or damages the file
 * from outside, the first store is usually closed by the end of a block and a second one opened
 * afterwards. The later tests run jobs on other threads while a write batch is open, and use a
 * commit hook to see which thread commits.
 */
#include "TestSupport.h"
#include "common/shell/AppLog.h"
#include "browser/thumbnails/ThumbnailDatabase.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

#include <climits>
#include <limits>

namespace {

// The threads that committed on one connection, recorded by SQLite's commit hook, which runs
// on the committing thread.
struct CommitThreads {
    // Guards the two fields below, since the hook may run on another thread than the one that
    // reads them.
    QMutex mutex;
    // The pointers are compared as identities and not followed.
    QSet<QThread*> threads;
    // Must end above zero, which shows that the hook really was on the connection in use.
    int count = 0;
};

// Gives the raw SQLite handle behind a Qt connection, or null when the driver has no valid handle
// of that type. The handle belongs to the connection, so it must not be closed here or used after
// the connection.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // The type name is compared before the cast, because the variant's bytes are read as a pointer
    // without further checks.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // constData() points at the stored pointer, not at the database object, hence the extra
    // dereference.
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Installs the recorder and returns false if there is no handle. SQLite keeps the bare pointer to
// commits, so unwatchCommits() has to run before that object goes away. A connection has one
// commit hook, so this replaces an earlier one.
bool watchCommits(const QSqlDatabase& db, CommitThreads* commits)
{
    sqlite3* handle = sqliteHandle(db);
    if (!handle)
        return false;
    // The lambda captures nothing, as it must convert to a C function pointer; its state arrives
    // through data.
    sqlite3_commit_hook(handle, [](void* data) {
        auto* c = static_cast<CommitThreads*>(data);
        QMutexLocker locker(&c->mutex);
        c->threads.insert(QThread::currentThread());
        ++c->count;
        // Zero lets the commit go on; another value would turn it into a rollback.
        return 0;
    }, commits);
    return true;
}

void unwatchCommits(const QSqlDatabase& db)
{
    if (sqlite3* handle = sqliteHandle(db))
        sqlite3_commit_hook(handle, nullptr, nullptr);
}

} // namespace

class TestThumbnailDatabase : public QObject {
    Q_OBJECT
private:
    // Creates the file or replaces its content, and returns the path so that the call can stand
    // inside a FileItem constructor. The default bytes are no picture, whatever the file name
    // says.
    static QString makeFile(const QString& path, const QByteArray& bytes = "data")
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        return path;
    }
    // A record as the folder thread fills it, with a thumbnail file saved.
    static FileItem storedItem(ThumbnailDatabase& db, const QString& path, bool* ok)
    {
        FileItem item(path);
        // Starts as false, so an item that is not marked valid counts as a failure even when
        // buildItem() returns true.
        bool valid = false;
        *ok = db.buildItem(item, &valid) && valid;
        return item;
    }
    // Returns the first column of the first row, read through a short-lived connection of its own.
    // Rows in a batch that is still open are not seen. A failed query or an empty result gives an
    // invalid variant, which toInt() turns into 0.
    static QVariant scalar(const QString& folder, const QString& sql)
    {
        QVariant result;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "probe");
            c.setDatabaseName(folder + "/media.sqlite");
            c.open();
            QSqlQuery q(c);
            if (q.exec(sql) && q.next())
                result = q.value(0);
            c.close();
        }
        // Called after the block above, because the connection and query objects must be gone
        // before Qt can remove the connection cleanly.
        QSqlDatabase::removeDatabase("probe");
        return result;
    }

    // Runs one statement on the store's file through a connection of its own, as another
    // program or an older build would change it.
    static bool execOnFile(const QString& folder, const QString& sql, const QVariantList& values)
    {
        // Stays false if the file cannot be opened or the statement fails.
        bool ok = false;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "outside");
            c.setDatabaseName(folder + "/media.sqlite");
            if (c.open()) {
                QSqlQuery q(c);
                q.prepare(sql);
                // Values are bound by position, so their order must match the question marks in
                // the statement.
                for (const QVariant& v : values)
                    q.addBindValue(v);
                ok = q.exec();
            }
            c.close();
        }
        QSqlDatabase::removeDatabase("outside");
        return ok;
    }

private slots:
    void schema()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        QVERIFY(db.isOpen());
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "schema");
        c.setDatabaseName(dir.path() + "/media.sqlite");
        QVERIFY(c.open());
        const QStringList tables = c.tables();
        QVERIFY(tables.contains("CONFIG") && tables.contains("PATH3") && tables.contains("IMAGES3"));
        const QSqlRecord images = c.record("IMAGES3");
        const QStringList columns = {"IMAGE_ID", "PATH_ID", "FILENAME", "FILETYPE", "WIDTH", "HEIGHT", "SIZE", "GPS",
                                     "LATITUDE", "LONGITUDE", "EXIF", "TAKEN_TIME", "RATING", "IMAGE_COUNT",
                                     "DURATION", "MAKE", "MODEL", "KEYWORDS", "FLAG", "MODIFY_TIME",
                                     "THUMBNAIL_SIZE", "THUMBNAIL_TIME", "THUMBNAIL_FLAG"};
        // The count is compared first, so an extra column at the end cannot slip past the loop,
        // which also fixes the order.
        QCOMPARE(images.count(), columns.size());
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(images.fieldName(i), columns.at(i));
        QSqlQuery q(c);
        QVERIFY(q.exec("SELECT name FROM sqlite_master WHERE type = 'index' AND name = 'PATH3_MODIFY_TIME_IDX'"));
        QVERIFY(q.next());
        QVERIFY(q.exec("PRAGMA foreign_key_list(IMAGES3)"));
        QVERIFY(q.next());
        QCOMPARE(q.value("table").toString(), QStringLiteral("PATH3"));
        // With CASCADE on a connection that enforces foreign keys, deleting a folder's row also
        // deletes the rows of its images.
        QCOMPARE(q.value("on_delete").toString(), QStringLiteral("CASCADE"));
        QCOMPARE(q.value("on_update").toString(), QStringLiteral("CASCADE"));
        c.close();
        // Replaces the last copy of the connection with an empty one, so that removeDatabase()
        // finds it unused.
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase("schema");
    }

    // A store that lacks a current table or index, or still has an older table, is brought to
    // the current schema at open; a current one keeps its rows.
    void schemaBroughtUpToDate_data()
    {
        // One SQL statement, run on the file between the first and the second opening of the
        // store.
        QTest::addColumn<QString>("change");
        // No change at all: the second opening must leave the file alone.
        QTest::newRow("current") << QString();
        QTest::newRow("older table left") << "CREATE TABLE PATH2 (A)";
        // SQLite ignores case in table names, so this one also counts as an older table.
        QTest::newRow("older table in lower case") << "CREATE TABLE images (A)";
        QTest::newRow("index missing") << "DROP INDEX PATH3_MODIFY_TIME_IDX";
        QTest::newRow("config missing") << "DROP TABLE CONFIG";
        // An index is not a table, even when it bears an older table's name, so it must stay.
        QTest::newRow("an index named as an older table") << "CREATE INDEX PATH ON PATH3(PATH)";
    }

    void schemaBroughtUpToDate()
    {
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString file = dir.path() + "/media.sqlite";
        bool ok = false;
        {
            // Closed at the end of this block, so the change is made to a file the store no longer
            // holds.
            ThumbnailDatabase db(dir.path());
            storedItem(db, makeFile(dir.path() + "/a.jpg"), &ok);
            QVERIFY(ok);
        }
        if (!change.isEmpty())
            QVERIFY(execOnFile(dir.path(), change, {}));
        ThumbnailDatabase db(dir.path());
        QVERIFY(db.isOpen());
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "upgrade");
        c.setDatabaseName(file);
        QVERIFY(c.open());
        {
            QSqlQuery q(c);
            // Lists the tables and indexes as type and name, without SQLite's internal ones. The
            // sorting puts indexes before tables, which is the order of the expected list.
            QVERIFY(q.exec("SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY 1"));
            QStringList names;
            while (q.next())
                names << q.value(0).toString();
            QStringList expected = {"index PATH3_MODIFY_TIME_IDX", "table CONFIG", "table IMAGES3", "table PATH3"};
            // The extra index is the one change that survives, and its name sorts before
            // PATH3_MODIFY_TIME_IDX.
            if (change.startsWith("CREATE INDEX"))
                expected.prepend("index PATH");
            QCOMPARE(names, expected);
            QVERIFY(q.exec("SELECT COUNT(*) FROM IMAGES3"));
            QVERIFY(q.next());
            // The row stored at first must still be there after each kind of change, so a rebuild
            // of the whole file would fail here.
            QCOMPARE(q.value(0).toInt(), 1);
        }
        c.close();
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase("upgrade");
    }

    void garbageFileReplaced()
    {
        QTemporaryDir dir;
        // Twice: the second damaged file takes the place of the first one kept aside.
        for (const char fill : {'g', 'h'}) {
            // A block of one repeated letter lacks the SQLite header. The letter differs per
            // round, so the kept file shows which round it came from.
            const QByteArray garbage(4096, fill);
            makeFile(dir.path() + "/media.sqlite", garbage);
            ThumbnailDatabase db(dir.path());
            QVERIFY(db.isOpen());
            // 26 is SQLite's result code for a file that is not a database.
            QVERIFY(logText().contains("ThumbnailDatabase Database corrupt: 26"));
            QVERIFY(logText().contains("ThumbnailDatabase media.sqlite is damaged: moved to media.sqlite.broken"));
            QFile kept(dir.path() + "/media.sqlite.broken");
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // In the second round this must be the second garbage, so the first kept file has been
            // replaced.
            QCOMPARE(kept.readAll(), garbage);
            bool ok = false;
            storedItem(db, makeFile(dir.path() + QString("/%1.jpg").arg(fill)), &ok);
            QVERIFY(ok);
        }
        const QStringList stores = QDir(dir.path()).entryList({"media.sqlite*"}, QDir::Files);
        // Read after the loop, when the last store is closed: no journal and no further copies may
        // remain.
        QCOMPARE(stores, (QStringList{"media.sqlite", "media.sqlite.broken"}));
    }

    void damagedPagesRebuilt()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + "/media.sqlite";
        bool ok = false;
        {
            ThumbnailDatabase db(dir.path());
            storedItem(db, makeFile(dir.path() + "/old.jpg"), &ok);
            QVERIFY(ok);
        }
        {
            // Rows enough for many pages, through a connection of the test's own.
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "filler");
            c.setDatabaseName(file);
            QVERIFY(c.open());
            QSqlQuery q(c);
            // 200 values of 200 characters make about 40,000 bytes, or some ten pages of 4096.
            for (int i = 0; i < 200; ++i)
                QVERIFY(q.exec(QString("INSERT INTO CONFIG VALUES('k%1', '%2')").arg(i).arg(QString(200, 'x'))));
            c.close();
        }
        QSqlDatabase::removeDatabase("filler");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 page = 4096;
        // Makes sure there is enough behind the first page to damage.
        QVERIFY(f.size() > 4 * page);
        // Page 1 (the schema) stays whole; every page after it is overwritten.
        QByteArray noise;
        // A fixed pattern, so each run damages the file in the same way: the first bytes are 17,
        // 148 and 23.
        for (qint64 i = page; i < f.size(); ++i)
            noise.append(char((i * 131 + 17) & 0xff));
        QVERIFY(f.seek(page));
        QCOMPARE(f.write(noise), qint64(noise.size()));
        f.close();
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        // Read before a store opens the file again, for comparison with the copy kept aside.
        const QByteArray damagedBytes = damaged.readAll();
        damaged.close();

        // The first run meets the damage. The second must find a sound file and not rebuild it
        // again.
        for (int run = 0; run < 2; ++run) {
            ThumbnailDatabase db(dir.path());
            QVERIFY(db.isOpen());
            const QString path = makeFile(dir.path() + QString("/new%1.jpg").arg(run));
            storedItem(db, path, &ok);
            QVERIFY(ok);
            // A new record, so its values come from the store and not from the record that was
            // just built.
            FileItem again(path);
            QVERIFY(db.readItem(again));
            QVERIFY(!again.dirty);
        }
        QCOMPARE(scalar(dir.path(), "PRAGMA integrity_check").toString(), QString("ok"));
        // Rebuilt once: the row of the first run is still there in the second.
        QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM IMAGES3 WHERE FILENAME LIKE 'new%'").toInt(), 2);
        QVERIFY(logText().contains("ThumbnailDatabase Database corrupt:"));
        // The damaged file, with the row of old.jpg in it, is kept as it was.
        QFile kept(file + ".broken");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damagedBytes);
    }

    void readItemStaleness()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        QImage pic(40, 30, QImage::Format_RGB32);
        pic.fill(Qt::blue);
        const QString path = dir.path() + "/p.jpg";
        QVERIFY(pic.save(path));
        FileItem fresh(path);
        // True says that the lookup worked, not that a row exists: an unknown file comes back
        // dirty with an id of -1.
        QVERIFY(db.readItem(fresh));
        QVERIFY(fresh.dirty);
        QCOMPARE(fresh.imageId, qint64(-1));

        bool ok = false;
        const FileItem built = storedItem(db, path, &ok);
        QVERIFY(ok);
        QCOMPARE(built.width, 40);
        // Flag 0 goes with a thumbnail file that exists, as the next check shows.
        QCOMPARE(built.thumbnailFlag, qint64(0));
        QVERIFY(QFile::exists(db.thumbnailPath(built.imageId)));

        FileItem current(path);
        QVERIFY(db.readItem(current));
        QVERIFY(!current.dirty);
        QCOMPARE(current.imageId, built.imageId);
        QCOMPARE(current.width, 40);

        // The thumbnail file gone: stale.
        QVERIFY(QFile::remove(db.thumbnailPath(built.imageId)));
        // The row still matches the picture; the missing thumbnail file alone makes it dirty.
        FileItem noThumb(path);
        QVERIFY(db.readItem(noThumb));
        QVERIFY(noThumb.dirty);
    }

    // Sides as a damaged or older store holds them read back positive and within int.
    void storedSidesReadPositive_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("side");
        QTest::newRow("top-down height") << qint64(-12) << 12;
        // The smallest int has no positive counterpart: the negation of -2147483648 does not fit,
        // so the side is capped at 2147483647.
        QTest::newRow("smallest int") << qint64(INT_MIN) << INT_MAX;
        // This value cannot be negated even in 64 bits, so a plain sign change before the cap
        // would overflow.
        QTest::newRow("smallest 64-bit") << std::numeric_limits<qint64>::min() << INT_MAX;
        QTest::newRow("past int") << qint64(5000000000LL) << INT_MAX;
    }
    void storedSidesReadPositive()
    {
        QFETCH(qint64, stored);
        QFETCH(int, side);
        QTemporaryDir dir;
        const QString path = makeFile(dir.path() + "/s.jpg");
        {
            ThumbnailDatabase db(dir.path());
            FileItem item(path);
            QVERIFY(db.insertItem(item));
        }
        // Both columns get the same value, so the width and the height pass through the same
        // cases.
        QVERIFY(execOnFile(dir.path(), "UPDATE IMAGES3 SET WIDTH = ?, HEIGHT = ?", {stored, stored}));
        ThumbnailDatabase db(dir.path());
        FileItem read(path);
        QVERIFY(db.readItem(read));
        QCOMPARE(read.width, side);
        QCOMPARE(read.height, side);
    }

    void modifiedFileIsStale()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        const QString path = makeFile(dir.path() + "/x.png");
        bool ok = false;
        const FileItem built = storedItem(db, path, &ok);
        QVERIFY(ok);
        QCOMPARE(built.thumbnailFlag, qint64(2)); // not a picture: no thumbnail
        FileItem again(path);
        QVERIFY(db.readItem(again));
        QVERIFY(!again.dirty); // state 2 is not compared with a thumbnail file
        // The content grows from 4 to 11 bytes, so the change can be seen even if both writes
        // share one modification time.
        makeFile(path, "longer data");
        FileItem changed(path);
        QVERIFY(db.readItem(changed));
        QVERIFY(changed.dirty);
    }

    void namesAreCaseSensitive()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        QImage red(20, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        QImage green(30, 10, QImage::Format_RGB32);
        green.fill(Qt::green);
        // The format is given explicitly. The two names are two files only on a file system that
        // respects case.
        QVERIFY(red.save(dir.path() + "/a.JPG", "jpeg"));
        QVERIFY(green.save(dir.path() + "/a.jpg", "jpeg"));
        bool ok1 = false, ok2 = false;
        const FileItem upper = storedItem(db, dir.path() + "/a.JPG", &ok1);
        const FileItem lower = storedItem(db, dir.path() + "/a.jpg", &ok2);
        QVERIFY(ok1 && ok2);
        QVERIFY(upper.imageId != lower.imageId);
        QCOMPARE(upper.width, 20);
        QCOMPARE(lower.width, 30);
        // The widths of 20 and 30 tell the pictures apart, so swapped thumbnails would show up
        // here.
        QCOMPARE(QImage(db.thumbnailPath(upper.imageId)).width(), 20);
        QCOMPARE(QImage(db.thumbnailPath(lower.imageId)).width(), 30);
        QVERIFY(db.setFileFlag(dir.path() + "/a.JPG", 1, false));
        QCOMPARE(db.fileFlag(dir.path() + "/a.JPG"), 1);
        // The flag set on the upper-case name must not reach the other file.
        QCOMPARE(db.fileFlag(dir.path() + "/a.jpg"), 0);
    }

    // Inserting a path that already has a row replaces the row: the image gets a new id, while the
    // folder keeps its own.
    void insertTwiceGivesNewId()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        FileItem item(makeFile(dir.path() + "/f.gif"));
        QVERIFY(db.insertItem(item));
        const qint64 first = item.imageId;
        QVERIFY(item.pathId >= 0);
        FileItem again(dir.path() + "/f.gif");
        QVERIFY(db.insertItem(again));
        QVERIFY(again.imageId != first);
        QCOMPARE(again.pathId, item.pathId);
        QString path;
        // A lookup of an id that no longer exists succeeds with an empty path, so callers must
        // check the path and not just the result.
        QVERIFY(db.imageFilePath(first, &path));
        QVERIFY(path.isEmpty());
        QVERIFY(db.imageFilePath(again.imageId, &path));
        QCOMPARE(path, again.filePath);
    }

    void flagsSurvive()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        QSignalSpy spy(&db, &ThumbnailDatabase::flagChanged);
        // A file without a row gets one, so the flag is really kept.
        const QString path = makeFile(dir.path() + "/new.jpg");
        // Starts as true, so the call itself has to clear it.
        bool found = true;
        // A file without a row has flag 0, the same as an unflagged one; found tells the two
        // apart.
        QCOMPARE(db.fileFlag(path, &found), 0);
        QVERIFY(!found);
        QVERIFY(db.setFileFlag(path, 2, true));
        QCOMPARE(db.fileFlag(path, &found), 2);
        QVERIFY(found);
        QCOMPARE(spy.count(), 1);
        // The signal carries a list of paths, here with one entry.
        QCOMPARE(spy.at(0).at(0).value<QList<QString>>(), QList<QString>() << path);
        // A listing later rebuilds the row and keeps the flag.
        FileItem listed(path);
        bool valid = false;
        // Builds the row anew from the file. The record starts without a flag, so the 2 checked
        // next was carried over from the stored row.
        QVERIFY(db.buildItem(listed, &valid));
        QCOMPARE(listed.flag, qint64(2));
        QCOMPARE(db.fileFlag(path), 2);
        // No file: nothing can be stored, and it says so.
        QVERIFY(!db.setFileFlag(dir.path() + "/missing.jpg", 1, true));
        // The failed call must not have sent a signal.
        QCOMPARE(spy.count(), 1);
    }

    void listingsBuildingOneFileAtOnceShareItsRow()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        // A picture slow enough to decode that two listings both find no row before either stores one.
        QImage noise(3000, 2000, QImage::Format_RGB32);
        // A fixed seed gives the same picture in each run.
        quint32 seed = 7;
        for (int y = 0; y < noise.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x) {
                // Unsigned arithmetic wraps around by definition, which this generator relies on.
                seed = seed * 1664525u + 1013904223u;
                // Full alpha in the top byte, and the upper 24 bits of the seed as the colour.
                row[x] = 0xff000000u | (seed >> 8);
            }
        }
        const QString path = dir.path() + "/slow.png";
        QVERIFY(noise.save(path, "PNG", 0));
        qint64 stored = -1;
        for (int round = 0; round < 3; ++round) {
            // Removes the row of the round before, so both threads start without one again.
            if (stored >= 0)
                QVERIFY(db.deleteImage(stored, false));
            FileItem first(path), second(path);
            bool firstOk = false, secondOk = false, valid = false;
            QThread* other = QThread::create([&] { secondOk = db.buildItem(second, &valid); });
            other->start();
            firstOk = db.buildItem(first, &valid);
            // The results of the other thread may be read only after it has ended.
            other->wait();
            // QThread::create() leaves the thread object to the caller.
            delete other;
            QVERIFY(firstOk && secondOk);
            // Both listings hold the one row that is stored, so neither's thumbnail is expunged.
            QCOMPARE(first.imageId, second.imageId);
            QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM IMAGES3 WHERE FILENAME = 'slow.png'").toInt(), 1);
            QVERIFY(QFileInfo::exists(db.thumbnailPath(first.imageId)));
            stored = first.imageId;
        }
    }

    void touchFoldersKeepsFlaggedRows()
    {
        QTemporaryDir dir;
        const QString sub = dir.path() + "/old";
        QDir().mkpath(sub);
        {
            ThumbnailDatabase db(dir.path());
            FileItem flagged(makeFile(sub + "/f.jpg"));
            // The flag is the difference between the two files in this folder, and it must decide
            // which row stays.
            flagged.flag = 1;
            FileItem plain(makeFile(sub + "/p.jpg"));
            QVERIFY(db.insertItem(flagged));
            QVERIFY(db.insertItem(plain));
            FileItem other(makeFile(dir.path() + "/o.jpg"));
            QVERIFY(db.insertItem(other));
        }
        // Both folders were last listed 61 days ago.
        QVERIFY(execOnFile(dir.path(), "UPDATE PATH3 SET MODIFY_TIME = ?",
                           {QDateTime::currentMSecsSinceEpoch() - 61LL * 86400000LL}));
        ThumbnailDatabase db(dir.path());
        // The list is empty, so neither folder is refreshed and both count as old.
        QVERIFY(db.touchFolders(QStringList()));
        QCOMPARE(db.fileFlag(sub + "/f.jpg"), 1);
        bool found = true;
        db.fileFlag(sub + "/p.jpg", &found);
        QVERIFY(!found);
        db.fileFlag(dir.path() + "/o.jpg", &found);
        QVERIFY(!found);
        // The subfolder stays because of its flagged image. The other folder lost its one image
        // and goes with it.
        QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM PATH3").toInt(), 1);
    }

    void touchFoldersRefreshesListed()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        FileItem item(makeFile(dir.path() + "/a.jpg"));
        QVERIFY(db.insertItem(item));
        // Taken after the insert, so the time compared below is measured against the refresh.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // item.path is used since it is the folder as the record holds it. The unknown folder must
        // not gain a row, which the count of 1 shows.
        QVERIFY(db.touchFolders(QStringList() << item.path << "/no/such/folder"));
        QVERIFY(scalar(dir.path(), "SELECT MODIFY_TIME FROM PATH3").toLongLong() >= before);
        QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM PATH3").toInt(), 1);
    }

    void moveFileFlag()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        const QString a = makeFile(dir.path() + "/a.jpg");
        const QString b = makeFile(dir.path() + "/b.jpg");
        QVERIFY(db.setFileFlag(a, 1, false));
        // The file that receives the flag comes first and the one that gives it up second; the
        // latter ends with 0.
        QVERIFY(db.moveFileFlag(b, a, true));
        QCOMPARE(db.fileFlag(b), 1);
        QCOMPARE(db.fileFlag(a), 0);
        // From a file without a row: the new file's thumbnail is marked out of date.
        bool ok = false;
        const FileItem c = storedItem(db, makeFile(dir.path() + "/c.jpg", QByteArray(10, 'c')), &ok);
        QVERIFY(ok);
        // The source has no row, yet the call succeeds. The stored thumbnail time of 0 is the mark
        // read in the next check.
        QVERIFY(db.moveFileFlag(c.filePath, dir.path() + "/never.jpg", false));
        QCOMPARE(scalar(dir.path(), QString("SELECT THUMBNAIL_TIME FROM IMAGES3 WHERE IMAGE_ID = %1").arg(c.imageId)).toLongLong(), qint64(0));
    }

    void mediaPictures()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        FileItem video(makeFile(dir.path() + "/v.mp4"));
        // The store accepts a video picture for type 2 and an audio picture for type 3, and
        // refuses the other way round.
        video.fileType = 2;
        video.thumbnailFlag = 3;
        QVERIFY(db.insertItem(video));
        FileItem audio(makeFile(dir.path() + "/s.mp3"));
        audio.fileType = 3;
        QVERIFY(db.insertItem(audio));
        // The folder for the pictures has to exist before one can be saved.
        QDir().mkpath(db.thumbnailDir(video.imageId));
        QImage frame(64, 36, QImage::Format_RGB32);
        frame.fill(Qt::yellow);
        QVERIFY(!db.setAudioThumbnail(video.filePath, frame, 10, 0));
        QVERIFY(!db.setVideoThumbnail(audio.filePath, frame, 1, 1, 10, 0));
        // A video needs a real picture, so a null image is refused.
        QVERIFY(!db.setVideoThumbnail(video.filePath, QImage(), 64, 36, 10, 0));
        // Created after the refused calls, so the count covers just the one that succeeds.
        QSignalSpy spy(&db, &ThumbnailDatabase::videoThumbnailChange);
        QVERIFY(db.setVideoThumbnail(video.filePath, frame, 64, 36, 5000, 0));
        QCOMPARE(spy.count(), 1);
        FileItem read(video.filePath);
        QVERIFY(db.readItem(read));
        // Storing the frame moves the flag from 3 to 0.
        QCOMPARE(read.thumbnailFlag, qint64(0));
        QCOMPARE(read.duration, qint64(5000));
        QCOMPARE(read.width, 64);
        // For audio a null image is allowed and is stored as a picture of one pixel.
        QVERIFY(db.setAudioThumbnail(audio.filePath, QImage(), 700, 4));
        QCOMPARE(QImage(db.thumbnailPath(audio.imageId)).size(), QSize(1, 1));
    }

    void thumbnailFiles_data()
    {
        // The folder number is id / 1000 % 1000. For 123456789 that is 123456 % 1000 = 456, and
        // for 1000000 it is 1000 % 1000 = 0.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("relative");
        QTest::newRow("999") << qint64(999) << "thumbnails/0/999";
        QTest::newRow("1000") << qint64(1000) << "thumbnails/1/1000";
        QTest::newRow("1999") << qint64(1999) << "thumbnails/1/1999";
        QTest::newRow("1000000") << qint64(1000000) << "thumbnails/0/1000000";
        QTest::newRow("123456789") << qint64(123456789) << "thumbnails/456/123456789";
    }
    void thumbnailFiles()
    {
        QFETCH(qint64, id);
        QFETCH(QString, relative);
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        QCOMPARE(db.thumbnailPath(id), dir.path() + "/" + relative);
    }

    void thumbnailFormats()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        // Ids 5 and 6 share folder 0, so creating it once serves both.
        QDir().mkpath(db.thumbnailDir(5));
        QImage alpha(8, 8, QImage::Format_ARGB32);
        alpha.fill(Qt::transparent);
        QImage opaque(8, 8, QImage::Format_RGB32);
        opaque.fill(Qt::white);
        qint64 size = 0, time = 0;
        // A picture with transparency is saved as PNG and an opaque one as JPEG. The file names
        // have no extension, so the first bytes are what tells the formats apart.
        QVERIFY(db.saveThumbnail(5, alpha, &size, &time));
        QVERIFY(size > 0 && time > 0);
        QFile f(db.thumbnailPath(5));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(4) == QByteArray("\x89PNG", 4));
        f.close();
        QVERIFY(db.saveThumbnail(6, opaque, &size, &time));
        QFile j(db.thumbnailPath(6));
        QVERIFY(j.open(QIODevice::ReadOnly));
        QVERIFY(j.read(2) == QByteArray("\xFF\xD8", 2));
        j.close();
        QVERIFY(!db.saveThumbnail(2000, opaque, &size, &time)); // bucket folder missing
        // A failed save sets the size to 0 and does not leave the value of the save before it.
        QCOMPARE(size, qint64(0));
        // A write that fails half-way (wider than a JPEG can be) leaves the old thumbnail whole
        // and nothing beside it.
        const QByteArray before = [&] {
            QFile old(db.thumbnailPath(6));
            return old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray();
        }();
        // JPEG allows at most 65535 pixels a side, so this width makes the encoder fail.
        QImage tooWide(70000, 1, QImage::Format_RGB32);
        tooWide.fill(Qt::black);
        QVERIFY(!db.saveThumbnail(6, tooWide, &size, &time));
        QCOMPARE(size, qint64(0));
        QFile kept(db.thumbnailPath(6));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
        kept.close();
        // Hidden files are listed too, so a temporary file left behind would be noticed.
        QCOMPARE(QDir(db.thumbnailDir(6)).entryList(QDir::Files | QDir::Hidden), (QStringList{"5", "6"}));
        QVERIFY(db.thumbnailsSize() > 0);
        QVERIFY(db.removeThumbnails());
        QCOMPARE(db.thumbnailsSize(), qint64(0));
    }

    // purge() keeps flagged rows but clears their thumbnail data, while reset() drops everything
    // and leaves the store object unable to read or write.
    void purgeAndReset()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        FileItem flagged(makeFile(dir.path() + "/f.jpg"));
        flagged.flag = 1;
        flagged.thumbnailSize = 99;
        FileItem plain(makeFile(dir.path() + "/p.jpg"));
        QVERIFY(db.insertItem(flagged));
        QVERIFY(db.insertItem(plain));
        QVERIFY(db.purge());
        QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM IMAGES3").toInt(), 1);
        // The flagged row went in with a size of 99, so the 0 comes from purge().
        QCOMPARE(scalar(dir.path(), "SELECT THUMBNAIL_SIZE FROM IMAGES3").toInt(), 0);
        // With true as the second argument a flagged row is left in place, and the call still
        // succeeds.
        QVERIFY(db.deleteImage(flagged.imageId, true));
        QCOMPARE(db.fileFlag(flagged.filePath), 1);
        QVERIFY(db.reset());
        // The flag is gone, and the calls after this one must report failure instead of storing
        // something again.
        QCOMPARE(db.fileFlag(flagged.filePath), 0);
        QVERIFY(!db.setFileFlag(flagged.filePath, 1, false));
        FileItem item(flagged.filePath);
        QVERIFY(!db.readItem(item));
        QVERIFY(!db.insertItem(item));
        QVERIFY(!db.touchFolders(QStringList()));
        QVERIFY(!db.purge());
    }

    // The jobs of other threads (the "Clear cache" and reset jobs, the expunger's lookups and
    // deletes) run on a connection of their own thread, even while a listing's batch is open on
    // the store's connection, and their results are in the file.
    void jobsRunOnTheirThreadsConnections_data()
    {
        QTest::addColumn<QString>("job");
        QTest::newRow("purge") << "purge";
        QTest::newRow("reset") << "reset";
        QTest::newRow("expunger lookup and delete") << "expunge";
    }

    void jobsRunOnTheirThreadsConnections()
    {
        QFETCH(QString, job);
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        // The connection name depends on the calling thread; this is the name for the thread that
        // made the store.
        const QString own = db.threadConnectionName();
        FileItem flagged(makeFile(dir.path() + "/f.jpg"));
        flagged.flag = 1;
        flagged.thumbnailSize = 99;
        // Inserted before the batch begins, so the row is already in the file when the job starts.
        QVERIFY(db.insertItem(flagged));
        // A listing's batch, open with a row written: it holds the file's write lock.
        db.beginWriteBatch();
        FileItem listed(makeFile(dir.path() + "/l.jpg"));
        QVERIFY(db.insertItem(listed));
        // On the store's own connection an empty table of the same name hides the file's: a job
        // run on that connection would read, change or drop it instead of the file's table.
        {
            QSqlQuery shadow(QSqlDatabase::database(own));
            QVERIFY(shadow.exec("CREATE TEMP TABLE IMAGES3 (IMAGE_ID INTEGER PRIMARY KEY, PATH_ID INTEGER, "
                                "FILENAME VARCHAR, FLAG INTEGER, THUMBNAIL_SIZE INTEGER, THUMBNAIL_TIME INTEGER, "
                                "THUMBNAIL_FLAG INTEGER)"));
        }

        // Every commit on the store's connection is the listing's, on the listing's thread.
        CommitThreads commits;
        // Watched from here on, so the earlier insert is not counted.
        QVERIFY(watchCommits(QSqlDatabase::database(own), &commits));

        // The thread fills these variables, and they are read only after wait() has returned.
        QString used;
        bool listedThen = false;
        bool ok = false;
        QString path;
        QThread* thread = QThread::create([&] {
            if (job == "purge") {
                ok = db.purge();
            } else if (job == "reset") {
                ok = db.reset();
            } else {
                // The listed row was written in the open batch, so the job's connection can see
                // and delete it only after that batch has been committed.
                ok = db.imageFilePath(flagged.imageId, &path) && db.deleteImage(listed.imageId, true);
            }
            // Asked inside the thread, because outside it would give this thread's connection.
            used = db.threadConnectionName();
            listedThen = QSqlDatabase::connectionNames().contains(used);
        });
        thread->start();
        // The listing goes on writing, one file at a time, and ends its batch when the job
        // asks; the job never ends it on the listing's connection.
        QStringList written;
        QElapsedTimer waited;
        waited.start();
        // wait(5) also paces the writes, and the limit of 60 seconds keeps a stuck job from
        // hanging the test.
        while (!thread->wait(5) && waited.elapsed() < 60000) {
            FileItem more(makeFile(dir.path() + QString("/w%1.jpg").arg(written.size())));
            // After a purge or reset an insert may be refused, so just the files that went in are
            // counted.
            if (db.insertItem(more))
                written.append(more.filePath);
        }
        // Fails before the delete if the job is still running, as a running QThread must not be
        // destroyed.
        QVERIFY(thread->wait(0));
        delete thread;
        // Takes away the hiding table, so that later calls on this connection reach the file's
        // table again.
        QSqlQuery(QSqlDatabase::database(own)).exec("DROP TABLE IF EXISTS temp.IMAGES3");
        // Ends the batch while the hook is still in place, so its last commit is recorded too. The
        // hook has to be removed after that, before commits goes out of scope.
        db.endWriteBatch();
        unwatchCommits(QSqlDatabase::database(own));
        {
            QMutexLocker locker(&commits.mutex);
            QVERIFY(commits.count > 0);
            // One commit from the job's thread would add a second entry and fail the comparison.
            QVERIFY2(commits.threads == QSet<QThread*>{QThread::currentThread()}, "a commit on another thread");
        }

        QVERIFY(ok);
        QVERIFY(!used.isEmpty());
        // The job must have used a connection other than the store's own.
        QVERIFY2(used != own, qPrintable(used));
        QVERIFY(listedThen);
        // Gone with its thread.
        QVERIFY(!QSqlDatabase::connectionNames().contains(used));
        QVERIFY(QSqlDatabase::connectionNames().contains(own));
        // Rows the listing wrote after the job may stay; the job's own effect is on the rows
        // written before it.
        if (job == "purge") {
            // The unflagged row is removed, and the flagged one stays with its size cleared from
            // 99 to 0.
            QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM IMAGES3 WHERE FILENAME = 'l.jpg'").toInt(), 0);
            QCOMPARE(scalar(dir.path(), "SELECT THUMBNAIL_SIZE FROM IMAGES3 WHERE FILENAME = 'f.jpg'").toInt(), 0);
        } else if (job == "reset") {
            // A reset drops the table itself, so sqlite_master is asked and not the table.
            QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'IMAGES3'").toInt(), 0);
        } else {
            QCOMPARE(path, flagged.filePath);
            // No row the listing reported as inserted may be lost when its batch is split by the
            // job's request.
            QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM IMAGES3 WHERE FILENAME LIKE 'w%'").toInt(),
                     written.size());
            QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM IMAGES3 WHERE FILENAME = 'l.jpg'").toInt(), 0);
            QCOMPARE(db.fileFlag(flagged.filePath), 1);
        }
    }

    // A listing stuck with its batch open: the job gives up, reports it, and changes nothing.
    void jobWaitingOnAStuckBatchFails()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        db.beginWriteBatch();
        FileItem listed(makeFile(dir.path() + "/l.jpg"));
        // The write makes the batch hold the file's lock, and this thread then does nothing that
        // could commit it.
        QVERIFY(db.insertItem(listed));
        // Shortens the time the job waits for the batch, so the failure comes quickly.
        db.setCommitWaitMs(50);
        // Starts as true, so only a false answer from the job can pass the check.
        bool ok = true;
        QThread* thread = QThread::create([&] { ok = db.reset(); });
        thread->start();
        QVERIFY(thread->wait(120000));
        delete thread;
        QVERIFY(!ok);
        // Still usable: the batch commits and the row is in the file.
        QVERIFY(db.isOpen());
        db.endWriteBatch();
        QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM IMAGES3 WHERE FILENAME = 'l.jpg'").toInt(), 1);
    }

    void writeBatchCommits()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        // More writes than one batch holds: a commit in the middle, the rest at the end.
        db.beginWriteBatch();
        for (int i = 0; i < 1100; ++i) {
            FileItem item(makeFile(dir.path() + QString("/b%1.jpg").arg(i)));
            QVERIFY(db.insertItem(item));
        }
        db.endWriteBatch();
        // Counted through another connection, so rows left uncommitted at the end would be
        // missing.
        QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM IMAGES3").toInt(), 1100);
    }

    void concurrentUse()
    {
        QTemporaryDir dir;
        ThumbnailDatabase db(dir.path());
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            // The number t is captured by value because the loop changes it. The store and the
            // folder can be captured by reference, as the threads are joined before this function
            // ends.
            threads << QThread::create([&db, &dir, t] {
                for (int i = 0; i < 25; ++i) {
                    FileItem item(makeFile(dir.path() + QString("/t%1_%2.jpg").arg(t).arg(i)));
                    // Results are not checked inside the threads; a lost insert or flag shows in
                    // the final count.
                    db.insertItem(item);
                    db.readItem(item);
                    db.setFileFlag(item.filePath, 1, false);
                }
            });
            threads.last()->start();
        }
        for (QThread* t : threads) {
            t->wait();
            delete t;
        }
        // 4 threads with 25 files each give 100 flagged rows.
        QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM IMAGES3 WHERE FLAG = 1").toInt(), 100);
    }
};

QTEST_MAIN(TestThumbnailDatabase)
#include "tst_thumbnaildatabase.moc"
