/*
 * Checks which list items get through the filter, by three routes: one numbered criterion at a
 * time through accepts(), running totals through countItem(), and a whole map of conditions
 * through matchesFilter(). Items come from one small factory, and the map tests start from a map
 * that lets an ordinary item pass, then alter a key or two so that a changed result can be traced
 * to them. Each test makes its own filter, items and maps, so their order doesn't matter.
 */
#include "TestSupport.h"
#include "browser/files/ImageFileModelFilter.h"
#include "browser/thumbnails/FileItem.h"

#include <QtTest>

class TestListFilter : public QObject {
    Q_OBJECT
private:
    // Only the fields a test cares about are passed in; the others keep FileItem's defaults. The
    // fixed base name is what the prefix and suffix checks in customMap() match against.
    static FileItem item(int fileType, int kind, int w, int h, int rating = 0, int flag = 0, int gps = 0)
    {
        FileItem i;
        i.fileType = fileType;
        i.kind = kind;
        i.width = w;
        i.height = h;
        i.rating = rating;
        i.flag = flag;
        i.gps = gps;
        i.baseName = QStringLiteral("IMG_0001");
        return i;
    }
    static QVariantMap everything()
    {
        QVariantMap m;
        // Sets bits 1 to 21 and leaves bit 0 clear, which gives 2^22 - 2 = 4194302. The rating
        // mask 0x3F has bits 0 to 5 set, one for each rating from 0 to 5.
        qlonglong mask = 0;
        for (int b = 1; b <= 21; ++b)
            mask |= 1LL << b;
        m["filter"] = mask;
        m["rating"] = 0x3F;
        m["namePrefix"] = QString();
        m["nameSuffix"] = QString();
        m["nameContains"] = QString();
        return m;
    }

private slots:
    void criteria_data()
    {
        QTest::addColumn<int>("criterion");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rating");
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0 passes") << 0 << QVariant() << 3 << 0 << 1 << 1 << 0 << 0 << true;
        QTest::newRow("photos take raw") << 1 << QVariant() << 1 << 0 << 2 << 1 << 0 << 0 << true;
        QTest::newRow("photos refuse video") << 1 << QVariant() << 2 << 0 << 2 << 1 << 0 << 0 << false;
        QTest::newRow("landscape") << 4 << QVariant() << 0 << 1 << 3 << 2 << 0 << 0 << true;
        QTest::newRow("portrait") << 5 << QVariant() << 0 << 1 << 3 << 2 << 0 << 0 << false;
        QTest::newRow("square") << 6 << QVariant() << 0 << 1 << 2 << 2 << 0 << 0 << true;
        QTest::newRow("jpeg") << 7 << QVariant() << 0 << 1 << 1 << 1 << 0 << 0 << true;
        QTest::newRow("png not jpeg") << 7 << QVariant() << 0 << 2 << 1 << 1 << 0 << 0 << false;
        QTest::newRow("project") << 13 << QVariant() << 0 << 7 << 1 << 1 << 0 << 0 << true;
        QTest::newRow("raw") << 15 << QVariant() << 1 << 0 << 1 << 1 << 0 << 0 << true;
        // The value is a bit mask of wanted ratings: 1 << 4 is 16, which rating 4 hits, while
        // rating 3 would need bit 3 (8) and misses. A rating of -1 has no bit, so even the full
        // mask refuses it.
        QTest::newRow("rating mask hit") << 17 << QVariant(1 << 4) << 0 << 1 << 1 << 1 << 4 << 0 << true;
        QTest::newRow("rating mask miss") << 17 << QVariant(1 << 4) << 0 << 1 << 1 << 1 << 3 << 0 << false;
        QTest::newRow("rating -1 refused") << 17 << QVariant(0x3F) << 0 << 1 << 1 << 1 << -1 << 0 << false;
        QTest::newRow("unflagged") << 19 << QVariant() << 0 << 1 << 1 << 1 << 0 << 0 << true;
        QTest::newRow("picked") << 20 << QVariant() << 0 << 1 << 1 << 1 << 0 << 1 << true;
        QTest::newRow("rejected") << 21 << QVariant() << 0 << 1 << 1 << 1 << 0 << 1 << false;
    }
    void criteria()
    {
        QFETCH(int, criterion);
        QFETCH(QVariant, value);
        QFETCH(int, fileType);
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, rating);
        QFETCH(int, flag);
        QFETCH(bool, accepted);
        ImageFileModelFilter filter;
        QCOMPARE(filter.accepts(criterion, value, item(fileType, kind, width, height, rating, flag)), accepted);
    }

    void gps()
    {
        ImageFileModelFilter filter;
        QVERIFY(filter.accepts(16, QVariant(), item(0, 1, 1, 1, 0, 0, 1)));
        QVERIFY(!filter.accepts(16, QVariant(), item(0, 1, 1, 1, 0, 0, 0)));
    }

    void counts()
    {
        ImageFileModelFilter filter;
        const FileItem a = item(0, 2, 4, 3, 5, 1, 1);
        // Differs from the first item in type, orientation, rating and flag, so most counters
        // below can be reached by just one of the two. Criterion 1 takes both and reaches 2.
        const FileItem raw = item(1, 0, 3, 4, -1, 7);
        filter.countItem(a, true);
        filter.countItem(raw, true);
        QMap<int, int> c = filter.counts();
        QCOMPARE(c.value(1), 2);
        QCOMPARE(c.value(8), 1);
        QCOMPARE(c.value(15), 1);
        QCOMPARE(c.value(4), 1);
        QCOMPARE(c.value(5), 1);
        QCOMPARE(c.value(16), 1);
        QCOMPARE(c.value(105), 1);
        QCOMPARE(c.value(20), 1);
        // Neither flag 1 nor flag 7 counts as unflagged, so the key is absent altogether. That
        // differs from a counter taken back down, which stays in the map with the value 0 until
        // clearCounts() empties it.
        QVERIFY(!c.contains(19));
        filter.countItem(a, false);
        c = filter.counts();
        QVERIFY(c.contains(8));
        QCOMPARE(c.value(8), 0);
        filter.clearCounts();
        QVERIFY(filter.counts().isEmpty());
    }

    void customMap()
    {
        const FileItem base = item(0, 1, 4, 3, 2);
        QVERIFY(base.matchesFilter(everything()));
        QVERIFY(!base.matchesFilter(QVariantMap())); // mask 0 rejects every orientation

        QVariantMap m = everything();
        // Without the rating key no rating is wanted, so the item rated 2 is refused, yet an item
        // with rating -1 still passes.
        m.remove("rating");
        QVERIFY(!base.matchesFilter(m));
        FileItem unrated = base;
        unrated.rating = -1;
        QVERIFY(unrated.matchesFilter(m));

        m = everything();
        // Name matching ignores case: "img" fits IMG_0001. The prefix stays set when the suffix is
        // added, so the refusal shows that both conditions have to hold.
        m["namePrefix"] = "img";
        QVERIFY(base.matchesFilter(m));
        m["nameSuffix"] = "jpg";
        QVERIFY(!base.matchesFilter(m));

        FileItem beach = base;
        // Keywords are compared whole and without regard to case: "beach" finds "Beach" but not
        // "Beaches".
        beach.keywords = QStringList({"Beach"});
        m = everything();
        m["keywordInclude"] = "beach";
        QVERIFY(beach.matchesFilter(m));
        beach.keywords = QStringList({"Beaches"});
        QVERIFY(!beach.matchesFilter(m));
        m.remove("keywordInclude");
        m["keywordExclude"] = "beaches";
        QVERIFY(!beach.matchesFilter(m));

        m = everything();
        // Clears only bit 7, the JPEG criterion that an item of kind 1 falls under. The other bits
        // are still set, so one missing bit is enough to refuse the item.
        m["filter"] = everything().value("filter").toLongLong() & ~(1LL << 7);
        QVERIFY(!base.matchesFilter(m));
    }

    void customDate()
    {
        FileItem i = item(0, 1, 4, 3);
        i.modifyTime = QDateTime(QDate(2021, 5, 10), QTime(12, 0)).toMSecsSinceEpoch();
        QVariantMap m = everything();
        // The date is year * 100 + month, so May 2021 is 202105. A month of 00 stands for the
        // whole year: 202100 accepts the May item and 202000 refuses it.
        m["date"] = 202105;
        QVERIFY(i.matchesFilter(m));
        m["date"] = 202106;
        QVERIFY(!i.matchesFilter(m));
        m["date"] = 202100;
        QVERIFY(i.matchesFilter(m));
        m["date"] = 202000;
        QVERIFY(!i.matchesFilter(m));
    }

    void customCamera()
    {
        FileItem withBoth = item(0, 1, 4, 3);
        withBoth.make = "M";
        withBoth.model = "X";
        FileItem modelOnly = item(0, 1, 4, 3);
        modelOnly.model = "X";
        FileItem neither = item(0, 1, 4, 3);
        QVariantMap m = everything();
        m["make"] = "M";
        QVERIFY(withBoth.matchesFilter(m));
        QVERIFY(!modelOnly.matchesFilter(m));
        // Make and model must both match: the make still fits here, but model "Y" doesn't.
        m["model"] = "Y";
        QVERIFY(!withBoth.matchesFilter(m));
        m.remove("model");
        // An empty make with no model key accepts an item that has a model but no make, and
        // refuses one that has neither.
        m["make"] = QString();
        QVERIFY(modelOnly.matchesFilter(m));
        QVERIFY(!neither.matchesFilter(m));
    }
};

QTEST_MAIN(TestListFilter)
#include "tst_listfilter.moc"
