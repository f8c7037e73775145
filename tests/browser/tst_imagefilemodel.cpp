/*
 * Runs ImageFileModel against real folders in temporary directories and checks the rows, roles,
 * filter counts and signals that follow from listing, sorting, filtering, file changes and direct
 * item updates. A test typically writes small files, lets listed() wait for the end of the
 * listing, and then compares names() with the expected row order. What the model learns of a file
 * is also kept in the ThumbnailDatabase singleton, which the tests share, so some of them list one
 * folder twice to see both the fresh and the stored result. Changes from the watcher, the store
 * and the thumbnail cache arrive through the event loop, so those checks poll or wait instead of
 * comparing at once.
 */
#include "DamagedJpeg.h"
#include "TestSupport.h"
#include "browser/files/ImageFileModel.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "image/Exif.h"
#include "MetadataFixtures.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// QtTest runs each private slot as a test and feeds a slot from the one of the same name ending in
// _data. The tests build their own folder and model, so none needs another to have run first.
class TestImageFileModel : public QObject {
    Q_OBJECT
private:
    // Writes a one-colour picture. A zero mtimeSecs leaves the file with the time of its saving. A
    // failing QVERIFY in here records the failure but returns only from this helper, so the
    // calling test runs on.
    static void picture(const QString& path, const QSize& size, qint64 mtimeSecs = 0)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(30, 30, 200));
        // The format is passed explicitly: a png suffix in either case gives PNG, and any other
        // name is written as JPEG.
        QVERIFY(image.save(path, QFileInfo(path).suffix().toLower() == "png" ? "png" : "jpeg"));
        if (mtimeSecs) {
            QFile f(path);
            // setFileTime() needs an open file, and ReadWrite keeps the picture just saved, where
            // WriteOnly alone would empty it.
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QDateTime::fromSecsSinceEpoch(mtimeSecs), QFileDevice::FileModificationTime);
        }
    }
    // Reads column 0 in row order, so one comparison covers the sort order and which files the
    // filter lets through.
    static QStringList names(const ImageFileModel& m)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.index(r, 0).data().toString();
        return out;
    }
    // The counts without the categories no file falls in.
    static QMap<int, int> shownCounts(const ImageFileModel& model)
    {
        QMap<int, int> counts = model.filterCounts();
        // erase() hands back the following entry, so the loop moves on either way. Dropping zeros
        // lets a category that has emptied compare equal to one the other model never entered.
        for (auto it = counts.begin(); it != counts.end();)
            it = it.value() == 0 ? counts.erase(it) : std::next(it);
        return counts;
    }
    // Starts a listing and returns at its end. Filters, file types or a sort order that should act
    // during the listing must be set on the model before this call.
    static void listed(ImageFileModel& model, const QString& folder)
    {
        // The spy has to be connected before setPath(). wait() looks for an emission made while it
        // waits, so finished is expected from the event loop and not from inside setPath().
        QSignalSpy finished(&model, &ImageFileModel::finished);
        model.setPath(FS::PathInfo::fromPath(folder));
        QVERIFY(finished.wait(20000));
    }

private slots:
    void naturalOrderAndKeys_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        // IMG1 60x40 png 2001; img2 20x20 jpg 2003; img10 30x50 jpg 2002
        QTest::newRow("name asc") << 0 << 0 << QStringList({"IMG1.png", "img2.jpg", "img10.jpg"});
        // Numbers in names compare by value: 10 comes before 2 here, while a plain character
        // comparison would put img10 below img2.
        QTest::newRow("name desc") << 0 << 1 << QStringList({"img10.jpg", "img2.jpg", "IMG1.png"});
        QTest::newRow("type asc") << 1 << 0 << QStringList({"img2.jpg", "img10.jpg", "IMG1.png"});
        // Only the type is turned round. The two jpg files tie on it and still follow each other
        // in ascending name order, img2 before img10.
        QTest::newRow("type desc") << 1 << 1 << QStringList({"IMG1.png", "img2.jpg", "img10.jpg"});
        // Widths 20, 30, 60 and areas 400, 1500, 2400 both give this order; heights 20, 50, 40
        // would put IMG1.png in the middle.
        QTest::newRow("dimensions asc") << 2 << 0 << QStringList({"img2.jpg", "img10.jpg", "IMG1.png"});
        QTest::newRow("dimensions desc") << 2 << 1 << QStringList({"IMG1.png", "img10.jpg", "img2.jpg"});
        QTest::newRow("mtime asc") << 4 << 0 << QStringList({"IMG1.png", "img10.jpg", "img2.jpg"});
        QTest::newRow("mtime desc") << 4 << 1 << QStringList({"img2.jpg", "img10.jpg", "IMG1.png"});
        // The pictures are saved without a date taken, and the expected order is the one of their
        // modification times.
        QTest::newRow("taken asc") << 5 << 0 << QStringList({"IMG1.png", "img10.jpg", "img2.jpg"});
        QTest::newRow("taken desc") << 5 << 1 << QStringList({"img2.jpg", "img10.jpg", "IMG1.png"});
    }
    void naturalOrderAndKeys()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        // The times fall at the start of 2001, 2003 and 2002, so the order by time differs from
        // the order by name and a sort on the wrong column shows.
        picture(dir.filePath("IMG1.png"), QSize(60, 40), 978307200);
        picture(dir.filePath("img2.jpg"), QSize(20, 20), 1041379200);
        picture(dir.filePath("img10.jpg"), QSize(30, 50), 1009843200);
        ImageFileModel model;
        listed(model, dir.path());
        // Connected after the listing, so the single signal counted below is the one sortItems()
        // causes.
        QSignalSpy sorted(&model, &ImageFileModel::sortChanged);
        model.sortItems(column, order, true);
        QCOMPARE(names(model), expected);
        QCOMPARE(sorted.count(), 1);
        // Each item carries its own row number, and a sort has to renumber them: the item shown in
        // row r must say r.
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.index(r, 0).data(ImageFileModel::FileItemRole).value<FileItem>().row, r);
    }

    void sizeTiesByName_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("ascending") << 0;
        QTest::newRow("descending") << 1;
    }
    void sizeTiesByName()
    {
        QFETCH(int, order);
        QTemporaryDir dir;
        // Created out of name order, with 10 bytes each in b.dat and a.dat and 50 in c.dat, so the
        // tie between a and b cannot come out right merely by order of creation.
        for (const char* n : {"b.dat", "a.dat", "c.dat"}) {
            QFile f(dir.filePath(n));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(n[0] == 'c' ? 50 : 10, 'x'));
        }
        ImageFileModel model;
        // The .dat files hold no picture, so the name filter that admits them is set before the
        // folder is listed.
        model.setNameFilters(QStringList() << "*.dat");
        listed(model, dir.path());
        model.sortItems(3, order, true);
        // Descending is not the ascending list reversed: c.dat with 50 bytes comes first, but
        // a.dat and b.dat with 10 each stay in ascending name order.
        QCOMPARE(names(model), order == 0 ? QStringList({"a.dat", "b.dat", "c.dat"})
                                          : QStringList({"c.dat", "a.dat", "b.dat"}));
    }

    void columnsAndRoles()
    {
        QTemporaryDir dir;
        picture(dir.filePath("x.jpg"), QSize(64, 32));
        ImageFileModel model;
        listed(model, dir.path());
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("JPG"));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("64 x 32"));
        QCOMPARE(model.index(0, 0).data(ImageFileModel::FilePathRole).toString(), dir.filePath("x.jpg"));
        // The path role answers in column 0 but gives an invalid value in column 1, so callers
        // must ask for it on the first column.
        QVERIFY(!model.index(0, 1).data(ImageFileModel::FilePathRole).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal).toString().isEmpty());
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled);
        // The invalid index stands for the view's empty area, so files can be dropped beside the
        // items as well.
        QVERIFY(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
        // The thumbnail arrives through the cache.
        model.setCellSize(QSize(32, 32), false);
        QSignalSpy updated(&model, &ImageFileModel::rowUpdated);
        // The value returned is ignored. Asking for the thumbnail role sets the loading going, and
        // the cached role is then polled until the picture is there.
        model.index(0, 0).data(ImageFileModel::ThumbnailRole);
        QTRY_VERIFY_WITH_TIMEOUT(!model.index(0, 0).data(ImageFileModel::CachedThumbnailRole).value<QImage>().isNull(), 10000);
        // The 64 x 32 picture is fitted into the 32 x 32 cell with its proportions kept: halving
        // the width gives 32 x 16.
        QCOMPARE(model.index(0, 0).data(ImageFileModel::CachedThumbnailRole).value<QImage>().size(), QSize(32, 16));
        QVERIFY(updated.count() >= 1);
    }

    // A damaged JPEG is listed with the broken state the grid draws its placeholder for, from the
    // file and again from the store.
    void damagedJpegIsListedBroken()
    {
        QTemporaryDir dir;
        const QByteArray good = DamagedJpeg::goodJpeg(80, 60);
        for (const auto& file : {qMakePair(QStringLiteral("good.jpg"), good),
                                 qMakePair(QStringLiteral("cut.jpg"), DamagedJpeg::cut(good, 0.25))}) {
            QFile f(dir.filePath(file.first));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file.second);
        }
        for (int pass = 0; pass < 2; ++pass) {
            ImageFileModel model;
            listed(model, dir.path());
            QCOMPARE(model.rowCount(), 2);
            // Keyed by file name, so the checks do not depend on the order of the rows.
            QMap<QString, qint64> flags;
            for (int r = 0; r < model.rowCount(); ++r) {
                const FileItem item = model.index(r, 0).data(ImageFileModel::FileItemRole).value<FileItem>();
                flags.insert(item.fileName, item.thumbnailFlag);
            }
            // A thumbnailFlag of 2 marks the broken picture and 0 the sound one, and both passes
            // must agree on it.
            QCOMPARE(flags.value("cut.jpg"), qint64(2));
            QCOMPARE(flags.value("good.jpg"), qint64(0));
        }
    }

    // A top-down BMP is listed, stored and read back with its height positive.
    void topDownBmpSize()
    {
        QTemporaryDir dir;
        QVERIFY(TestSupport::writeTopDownBmp(dir.filePath("top.bmp"), 16, 12));
        for (int pass = 0; pass < 2; ++pass) { // made from the file, then read from the store
            ImageFileModel model;
            listed(model, dir.path());
            QCOMPARE(model.rowCount(), 1);
            QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("16 x 12"));
            const FileItem item = model.index(0, 0).data(ImageFileModel::FileItemRole).value<FileItem>();
            QCOMPARE(QSize(item.width, item.height), QSize(16, 12));
        }
        // A connection name of its own keeps this one apart from the connections the store opens
        // to the same file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        // media.sqlite lies beside the thumbnails folder: absolutePath() of the folder's QFileInfo
        // is the directory holding it.
        db.setDatabaseName(QFileInfo(ThumbnailDatabase::instance()->thumbnailsFolder()).absolutePath()
                           + QStringLiteral("/media.sqlite"));
        QVERIFY(db.open());
        {
            // The query lives in its own block so that it is gone before the connection is removed
            // below; Qt warns when a query still uses a connection being removed.
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT WIDTH, HEIGHT FROM IMAGES3 WHERE FILENAME = 'top.bmp'")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 16);
            QCOMPARE(q.value(1).toInt(), 12);
            // A record an earlier build stored with the header's negative height reads positive.
            QVERIFY(q.exec(QStringLiteral("UPDATE IMAGES3 SET HEIGHT = -12 WHERE FILENAME = 'top.bmp'")));
        }
        {
            // A new model holds no rows from the earlier passes, so it lists the folder while the
            // record says -12 and must still show 12.
            ImageFileModel model;
            listed(model, dir.path());
            QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("16 x 12"));
        }
        db.close();
        // The local handle is cleared first, because removeDatabase() expects that no QSqlDatabase
        // object still refers to the connection.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    void mimeDataHoldsUrls()
    {
        QTemporaryDir dir;
        for (const char* n : {"a.jpg", "b.jpg", "c.jpg"})
            picture(dir.filePath(n), QSize(8, 8));
        ImageFileModel model;
        listed(model, dir.path());
        QModelIndexList list;
        // Passes two columns of every row, as a row selection would: six indexes for three files,
        // which must come out as three URLs and not six.
        for (int r = 0; r < 3; ++r)
            list << model.index(r, 0) << model.index(r, 2);
        // mimeData() hands over ownership of the object, so the scoped pointer deletes it.
        QScopedPointer<QMimeData> data(model.mimeData(list));
        QCOMPARE(data->urls().size(), 3);
        QCOMPARE(data->formats(), QStringList() << "text/uri-list");
    }

    void filtersKindRatingFlag()
    {
        QTemporaryDir dir;
        // One landscape, one portrait and one square picture, with the portrait one the only PNG,
        // so kind and shape pick out different files.
        picture(dir.filePath("a.jpg"), QSize(40, 20));
        picture(dir.filePath("b.png"), QSize(20, 40));
        picture(dir.filePath("c.jpg"), QSize(20, 20));
        ImageFileModel model;
        listed(model, dir.path());
        QCOMPARE(model.rowCount(), 3);
        QSignalSpy changed(&model, &ImageFileModel::filterChanged);
        // Filter 7 keeps the two .jpg files. The setFilter() calls in this test are followed by a
        // comparison without waiting, so the rows are already settled when the call returns.
        model.setFilter(7, QVariant(), false);
        QCOMPARE(names(model), QStringList({"a.jpg", "c.jpg"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.filterCount(7), 2);
        QCOMPARE(model.filterCount(8), 1);
        // A new filter replaces the one before it instead of narrowing it: b.png, hidden by filter
        // 7, is the row filter 5 shows.
        model.setFilter(5, QVariant(), false);
        QCOMPARE(names(model), QStringList({"b.png"}));
        // This filter takes a bit mask as its value. With bit 0 set it shows all three pictures,
        // none of which was given a rating.
        model.setFilter(17, QVariant(1 << 0), false);
        QCOMPARE(model.rowCount(), 3);
        model.setFilter(20, QVariant(), false);
        QCOMPARE(model.rowCount(), 0);
        // A flag set in the store makes the file appear.
        QSignalSpy flagged(&model, &ImageFileModel::fileFlagChanged);
        // Filter 20 is still active and shows nothing, so the row can only appear if the change in
        // the store reaches the model and the filter is applied to the item again.
        QVERIFY(ThumbnailDatabase::instance()->setFileFlag(dir.filePath("b.png"), 1, true));
        QTRY_COMPARE(flagged.count(), 1);
        QCOMPARE(names(model), QStringList({"b.png"}));
        QCOMPARE(model.filterCount(20), 1);
        // Counts take in files the current filter hides: only b.png is shown here, yet the two
        // unflagged files are counted.
        QCOMPARE(model.filterCount(19), 2);
        model.setFilter(19, QVariant(), false);
        QCOMPARE(names(model), QStringList({"a.jpg", "c.jpg"}));
    }

    void followsWatcher()
    {
        QTemporaryDir dir;
        picture(dir.filePath("b.jpg"), QSize(8, 8));
        picture(dir.filePath("d.jpg"), QSize(8, 8));
        ImageFileModel model;
        listed(model, dir.path());
        QCOMPARE(names(model), QStringList({"b.jpg", "d.jpg"}));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // c.jpg belongs between the two rows already there, so the new row must be inserted in
        // sorted place and not appended.
        picture(dir.filePath("c.jpg"), QSize(8, 8));
        QTRY_COMPARE_WITH_TIMEOUT(names(model), QStringList({"b.jpg", "c.jpg", "d.jpg"}), 10000);
        QVERIFY(inserted.count() >= 1);
        // The name can be listed before the picture has been read, so the width is polled on its
        // own. The item is known to exist from the comparison above.
        QTRY_COMPARE_WITH_TIMEOUT(model.findItem(dir.filePath("c.jpg"))->width, 8, 10000);
        // A text file is not listed.
        QFile(dir.filePath("notes.txt")).open(QIODevice::WriteOnly);
        // The renamed file must leave the first row and come back as the last. Comparing the whole
        // list also shows that notes.txt has stayed out.
        QVERIFY(QFile::rename(dir.filePath("b.jpg"), dir.filePath("e.jpg")));
        QTRY_COMPARE_WITH_TIMEOUT(names(model), QStringList({"c.jpg", "d.jpg", "e.jpg"}), 10000);
        QVERIFY(QFile::remove(dir.filePath("d.jpg")));
        QTRY_COMPARE_WITH_TIMEOUT(names(model), QStringList({"c.jpg", "e.jpg"}), 10000);
        // Vanished files must leave the item list too, not just the visible rows.
        QCOMPARE(model.items().size(), 2);
    }

    void reloadAndPrepare()
    {
        QTemporaryDir dir;
        picture(dir.filePath("a.jpg"), QSize(8, 8));
        ImageFileModel model;
        listed(model, dir.path());
        QSignalSpy counter(&model, &ImageFileModel::counterChanged);
        // a.jpg is already listed, so preparing it again must add nothing and leave the counter
        // silent.
        model.prepareNewItem(FileItem(dir.filePath("a.jpg")));
        QCOMPARE(counter.count(), 0);
        // The text file has to exist, so that the reload below meets a file of an unlisted type
        // and not a missing one.
        QFile(dir.filePath("t.txt")).open(QIODevice::WriteOnly);
        model.reloadFile(dir.filePath("t.txt"), false, false);
        QCOMPARE(model.rowCount(), 1);
        QFile::remove(dir.filePath("a.jpg"));
        // Reloading a path whose file is gone removes its row, and does so before the call
        // returns, since the count is compared without waiting.
        model.reloadFile(dir.filePath("a.jpg"), false, false);
        QCOMPARE(model.rowCount(), 0);
    }

    void renameMovesRow()
    {
        QTemporaryDir dir;
        for (const char* n : {"a.jpg", "b.jpg", "c.jpg"})
            picture(dir.filePath(n), QSize(8, 8));
        ImageFileModel model;
        model.setFileTypes(true, false, false);
        listed(model, dir.path());
        QSignalSpy changed(&model, &ImageFileModel::fileChanged);
        // Copied out of the model's own item, so it keeps the old name whatever the rename does to
        // that item.
        FileItem a = *model.findItem(dir.filePath("a.jpg"));
        model.renameFile(a, QStringLiteral("z.jpg"));
        QVERIFY(QFile::exists(dir.filePath("z.jpg")));
        // Like finished in listed(), fileChanged must come after renameFile() has returned for
        // this wait to see it.
        QVERIFY(changed.wait(5000));
        QCOMPARE(names(model), QStringList({"b.jpg", "c.jpg", "z.jpg"}));
        // The renamed file started in row 0 and ends behind b.jpg and c.jpg, so the last signal
        // must carry the new row 2.
        QCOMPARE(changed.last().at(0).value<QModelIndex>().row(), 2);
    }

    // The counts the filter list shows, after each road that changes a listed file, against a
    // fresh listing of the same folder: a landscape photo with GPS among others of every shape.
    void countsMatchAFreshListing_data()
    {
        QTest::addColumn<QString>("road");
        for (const char* road : {"rename dialog", "rename after the watcher", "rename in the list", "move away", "delete", "rotate",
                                 "metadata edit", "flag"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }
    // Each road starts from the same six files, changes the GPS picture or its record in one way,
    // and must end with the counts a new model finds for the folder.
    void countsMatchAFreshListing()
    {
        QFETCH(QString, road);
        QTemporaryDir dir;
        QTemporaryDir away;
        picture(dir.filePath("a.jpg"), QSize(40, 20));
        picture(dir.filePath("b.jpg"), QSize(40, 20));
        picture(dir.filePath("p.jpg"), QSize(20, 40));
        picture(dir.filePath("q.png"), QSize(20, 40));
        picture(dir.filePath("s.png"), QSize(20, 20));
        // Returns the path of the file it wrote. A second call for the same folder writes the same
        // file again, which the rotate road relies on.
        const QString gps = Fixtures::writeGpsJpeg(dir.path(), QSize(60, 30), 48, 51, 2, 21);
        const QString trip = dir.filePath("trip.jpg");
        ImageFileModel model;
        listed(model, dir.path());
        // Filter 4 counts the three landscape pictures a, b and the GPS one, 16 the one with a
        // position and 6 the square s.png, so the file under test weighs in several categories.
        QCOMPARE(model.filterCount(4), 3);
        QCOMPARE(model.filterCount(16), 1);
        QCOMPARE(model.filterCount(6), 1);

        if (road == QLatin1String("rename dialog")) {
            // The dialog renames the file; the page hands the two names on.
            QVERIFY(QFile::rename(gps, trip));
            model.updateOnRename(gps, trip);
            QTRY_VERIFY_WITH_TIMEOUT(model.findItem(trip) && model.findItem(trip)->width == 60, 10000);
        } else if (road == QLatin1String("rename after the watcher")) {
            // The watcher's notice of the new name came in before the page's.
            QVERIFY(QFile::rename(gps, trip));
            // Puts the new name into the model first, so updateOnRename() meets an item under the
            // new path while the old one is still listed.
            model.prepareNewItem(FileItem(trip));
            model.updateOnRename(gps, trip);
            QTRY_VERIFY_WITH_TIMEOUT(model.findItem(trip) && model.findItem(trip)->width == 60, 10000);
            // Six files were written and one was renamed, so a seventh item would mean that the
            // old and the new name were both kept.
            QCOMPARE(model.items().size(), 6);
        } else if (road == QLatin1String("rename in the list")) {
            model.renameFile(*model.findItem(gps), QStringLiteral("trip.jpg"));
            QVERIFY(QFile::exists(trip));
            QTRY_VERIFY_WITH_TIMEOUT(model.findItem(trip) && model.findItem(trip)->width == 60, 10000);
        } else if (road == QLatin1String("move away")) {
            // The new path lies outside the listed folder, so the rename has to act as a removal
            // here.
            QVERIFY(QFile::rename(gps, away.filePath("gps.jpg")));
            model.updateOnRename(gps, away.filePath("gps.jpg"));
            QTRY_VERIFY_WITH_TIMEOUT(!model.findItem(gps), 10000);
        } else if (road == QLatin1String("delete")) {
            model.removeFiles({*model.findItem(gps)});
            QVERIFY(!model.findItem(gps));
        } else if (road == QLatin1String("rotate")) {
            // Written back turned; the page reloads it.
            Fixtures::writeGpsJpeg(dir.path(), QSize(30, 60), 48, 51, 2, 21);
            // 60 x 30 has become 30 x 60: the file must leave the landscape count and join the
            // portrait one, not be counted in both.
            model.reloadFile(gps, true, false);
            QTRY_VERIFY_WITH_TIMEOUT(model.findItem(gps)->height == 60, 10000);
        } else if (road == QLatin1String("metadata edit")) {
            IMG::Exif exif(gps);
            // The value stored in field 10 comes back as the item's rating, which the wait below
            // looks for.
            QVERIFY(exif.setValue(10, 4));
            QVERIFY(exif.save(gps));
            model.reloadFile(gps, true, false);
            QTRY_VERIFY_WITH_TIMEOUT(model.findItem(gps)->rating == 4, 10000);
        } else {
            QSignalSpy flagged(&model, &ImageFileModel::fileFlagChanged);
            QVERIFY(ThumbnailDatabase::instance()->setFileFlag(gps, 1, true));
            QTRY_COMPARE(flagged.count(), 1);
        }
        // The watcher has its say too before the counts are compared.
        QTest::qWait(300);
        // Made only after the change, so it counts what the folder and the store hold now and
        // serves as the reference.
        ImageFileModel fresh;
        listed(fresh, dir.path());
        QTRY_COMPARE_WITH_TIMEOUT(shownCounts(model), shownCounts(fresh), 10000);
    }

    void rescanFindsVanishedFiles()
    {
        QTemporaryDir dir;
        for (const char* n : {"a.jpg", "b.jpg"})
            picture(dir.filePath(n), QSize(8, 8));
        ImageFileModel model;
        listed(model, dir.path());
        QFile::remove(dir.filePath("a.jpg"));
        // The slot is called by its name through the meta-object, so renaming it breaks this test
        // at run time and not when it is built.
        QMetaObject::invokeMethod(&model, "onFileSystemRescanRequired");
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 1, 10000);
    }

    void updateMovesRowAndSelects()
    {
        QTemporaryDir dir;
        for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
            picture(dir.filePath(n), QSize(8, 8));
        ImageFileModel model;
        listed(model, dir.path());
        model.sortItems(3, 0, true); // by size, ties by name
        // Four identical pictures give files of equal size, so the order by size falls back to the
        // name.
        QCOMPARE(names(model), QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
        QSignalSpy changed(&model, &ImageFileModel::fileChanged);
        QSignalSpy select(&model, &ImageFileModel::selectRequested);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        FileItem* a = model.findItem(dir.filePath("a.jpg"));
        // An update is a changed copy plus a pointer to the model's own item; the copy leaves the
        // old values in place for the model to compare with.
        FileItem bigger = *a;
        bigger.size = a->size + 1000000;
        // Passing true asks for the row to be selected, which the selectRequested count below
        // checks.
        model.applyItemUpdate(bigger, a, true);
        QCOMPARE(names(model), QStringList({"b.jpg", "c.jpg", "d.jpg", "a.jpg"}));
        // The row must travel as a single move, so views can keep what they hold for it; a removal
        // and an insertion would not be counted here.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 3);
        QCOMPARE(select.count(), 1);
        QCOMPARE(select.at(0).at(0).value<QModelIndex>().row(), 3);
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.index(r, 0).data(ImageFileModel::FileItemRole).value<FileItem>().row, r);
        // And back up to the top.
        FileItem* d = model.findItem(dir.filePath("d.jpg"));
        FileItem smaller = *d;
        // With 1 byte d.jpg sorts before b.jpg and c.jpg, while a.jpg stays last with its added
        // million.
        smaller.size = 1;
        model.applyItemUpdate(smaller, d, false);
        QCOMPARE(names(model), QStringList({"d.jpg", "b.jpg", "c.jpg", "a.jpg"}));
        // Hidden by the filter: the row goes, the count follows.
        model.setFilter(19, QVariant(), false);
        FileItem* c = model.findItem(dir.filePath("c.jpg"));
        FileItem picked = *c;
        picked.flag = 1;
        model.applyItemUpdate(picked, c, false);
        QCOMPARE(names(model), QStringList({"d.jpg", "b.jpg", "a.jpg"}));
        QCOMPARE(model.filterCount(20), 1);
        // A filtered-out item stays in the model and its pointer stays valid; row -1 says that it
        // has no visible row.
        QCOMPARE(c->row, -1);
    }

    void dimensionSortWaitsForThePass()
    {
        QTemporaryDir dir;
        picture(dir.filePath("a.jpg"), QSize(300, 300));
        picture(dir.filePath("b.jpg"), QSize(10, 10));
        {
            // A fresh store: dimensions arrive during the pass, the re-sort happens at its end.
            ImageFileModel model;
            // The sort is chosen before the listing, when no dimensions are known yet. By name
            // a.jpg would come first, by dimensions the 10 x 10 b.jpg does.
            model.sortItems(2, 0, false);
            listed(model, dir.path());
            QCOMPARE(names(model), QStringList({"b.jpg", "a.jpg"}));
        }
    }

    void searchFileName()
    {
        QTemporaryDir dir;
        for (const char* n : {"apple.jpg", "berry.jpg", "avocado.jpg"})
            picture(dir.filePath(n), QSize(8, 8));
        ImageFileModel model;
        listed(model, dir.path());
        // The rows are apple, avocado, berry. The search tries the starting row itself first and
        // ignores case, so "A" from row 1 stays on avocado.
        QCOMPARE(model.searchFileName(model.index(1, 0), "A").row(), 1);
        // From the last row the search wraps round to the top and finds apple in row 0.
        QCOMPARE(model.searchFileName(model.index(2, 0), "ap").row(), 0);
        // An invalid starting index is allowed, and a text that no name begins with gives an
        // invalid index back.
        QVERIFY(!model.searchFileName(QModelIndex(), "q").isValid());
    }
};

// The class with Q_OBJECT is declared in this source file, so its generated .moc has to be
// included after it.
QTEST_MAIN(TestImageFileModel)
#include "tst_imagefilemodel.moc"
