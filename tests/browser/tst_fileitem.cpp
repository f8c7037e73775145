/*
 * Checks the record kept for one file: what is filled in from a path, which date it shows as
 * taken, and whether it survives copying and a trip through QVariant. The path cases create a real
 * file, because size and modification time are read from disk while base name, suffix and kind
 * follow from the name. The other cases fill the fields by hand and need no file.
 */
#include "TestSupport.h"
#include "browser/thumbnails/FileItem.h"

#include <QTemporaryDir>
#include <QtTest>

class TestFileItem : public QObject {
    Q_OBJECT
private slots:
    // Kinds ignore case and join related suffixes: tif and TIFF give 4, svg and svgz give 6. A
    // missing or unknown suffix gives 0. The suffix itself keeps the case it has on disk.
    void fromPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("kind");
        QTest::newRow("mixed case") << "IMG_0001.JPeG" << "IMG_0001" << "JPeG" << 1;
        // The split is at the last dot.
        QTest::newRow("two dots") << "archive.tar.gz" << "archive.tar" << "gz" << 0;
        QTest::newRow("no dot") << "README" << "README" << "" << 0;
        // The leading dot counts as a separator, so the base name is empty and the file still has
        // the kind of a PNG.
        QTest::newRow("dot file") << ".png" << "" << "png" << 2;
        QTest::newRow("svgz") << "a.svgz" << "a" << "svgz" << 6;
        QTest::newRow("svg") << "a.svg" << "a" << "svg" << 6;
        QTest::newRow("tif") << "a.tif" << "a" << "tif" << 4;
        QTest::newRow("tiff") << "a.TIFF" << "a" << "TIFF" << 4;
        QTest::newRow("gif") << "a.gif" << "a" << "gif" << 3;
        QTest::newRow("webp") << "a.webp" << "a" << "webp" << 5;
        QTest::newRow("project") << "a.dmxprj" << "a" << "dmxprj" << 7;
    }
    void fromPath()
    {
        QFETCH(QString, name);
        QFETCH(QString, baseName);
        QFETCH(QString, suffix);
        QFETCH(int, kind);
        QTemporaryDir dir;
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Five bytes that are no picture: the size must be 5, and the kind can come only from the
        // name.
        f.write("12345");
        f.close();
        const FileItem item(dir.filePath(name));
        QCOMPARE(item.baseName, baseName);
        QCOMPARE(item.suffix, suffix);
        QCOMPARE(item.kind, kind);
        QCOMPARE(item.fileName, name);
        QCOMPARE(item.path, QDir(dir.path()).absolutePath());
        QCOMPARE(item.size, qint64(5));
        QCOMPARE(item.modifyTime, QFileInfo(f).lastModified().toMSecsSinceEpoch());
        // A path alone gives no ids and no row, so these stay at -1.
        QCOMPARE(item.imageId, qint64(-1));
        QCOMPARE(item.pathId, qint64(-1));
        QCOMPARE(item.imageCount, 1);
        QCOMPARE(item.row, -1);
        QVERIFY(!item.dirty);
    }

    void takenDateFallsBackToModification()
    {
        FileItem item;
        item.modifyTime = 1600000000000LL;
        QCOMPARE(item.takenDateTime(), item.modifiedDateTime());
        // 1500000000000 is 02:40 read as UTC, and 02:40 must be shown in local time too, not a
        // time shifted by the zone's offset.
        item.takenTime = 1500000000000LL;
        const QDateTime shown = item.takenDateTime();
        // The wall-clock time of the metadata shows in local time.
        QCOMPARE(shown.toLocalTime().time(), QDateTime::fromMSecsSinceEpoch(item.takenTime, Qt::UTC).time());
    }

    void copyKeepsEveryField()
    {
        FileItem a;
        a.row = 4;
        a.previousRow = 9;
        a.selected = true;
        a.thumbnailChanged = true;
        a.dirty = true;
        a.keywords = QStringList({"x"});
        a.latitude = 1.5f;
        const FileItem b = a;
        QCOMPARE(b.row, 4);
        QCOMPARE(b.previousRow, 9);
        QVERIFY(b.selected && b.thumbnailChanged && b.dirty);
        QCOMPARE(b.keywords, a.keywords);
        QCOMPARE(b.latitude, 1.5f);
    }

    void travelsInVariant()
    {
        // Registration has to come before the lookup by name at the end of this test.
        registerFileItemTypes();
        FileItem a;
        a.fileName = QStringLiteral("x.jpg");
        const QVariant v = QVariant::fromValue(QList<FileItem>() << a);
        QCOMPARE(v.value<QList<FileItem>>().first().fileName, a.fileName);
        QVERIFY(QMetaType::type("FileItem") != QMetaType::UnknownType);
    }
};

QTEST_MAIN(TestFileItem)
#include "tst_fileitem.moc"
