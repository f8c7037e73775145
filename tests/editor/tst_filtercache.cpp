/*
 * Checks the rules by which FilterCache finds and drops what filter steps store. An entry is found
 * by name, parameters and size together, and has a level; storing or invalidating at one level
 * drops the entries above it, since later steps build on earlier ones. Images and plain values
 * follow different rules for empty parameters, which have their own tests. Each slot makes its own
 * cache, so no state passes between them.
 */
#include "editor/filter/FilterCache.h"

#include <QtTest>

namespace {

// The colours passed in have full alpha, so the raw value fill writes is valid in the
// premultiplied format.
QImage picture(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The stored key for most slots. The lookup rows change one thing at a time against it, so a wrong
// hit points to the part that was ignored.
const QVariantMap params{{"radius", 5}, {"mode", "soft"}};

} // namespace

class TestFilterCache : public QObject {
    Q_OBJECT

private slots:
    void imageLookup_data();
    void imageLookup();
    void emptyParametersNeverHit();
    void parameterOrderDoesNotMatter();
    void storingDropsHigherLevels();
    void valuesKeepTheirSize_data();
    void valuesKeepTheirSize();
    void invalidate();
    void clearMissesEverything();
};

void TestFilterCache::imageLookup_data()
{
    QTest::addColumn<QVariantMap>("lookup");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("hit");
    QTest::newRow("the image's own size") << params << QSize(640, 480) << true;
    // QSize(0, 0) means the image's own size when storing, but it is no wildcard when looking up.
    QTest::newRow("no size") << params << QSize(0, 0) << false;
    QTest::newRow("turned size") << params << QSize(480, 640) << false;
    QTest::newRow("other value") << QVariantMap{{"radius", 6}, {"mode", "soft"}} << QSize(640, 480) << false;
    QTest::newRow("extra key") << QVariantMap{{"radius", 5}, {"mode", "soft"}, {"x", 1}} << QSize(640, 480)
                               << false;
    QTest::newRow("missing key") << QVariantMap{{"radius", 5}} << QSize(640, 480) << false;
}

void TestFilterCache::imageLookup()
{
    QFETCH(QVariantMap, lookup);
    QFETCH(QSize, size);
    QFETCH(bool, hit);
    FilterCache cache;
    const QImage stage = picture(640, 480, 0xff102030u);
    // No size is given, so the entry is filed under the stage's own 640 x 480.
    cache.setImage("blur", 0, params, stage, QSize(0, 0));
    QCOMPARE(cache.image("blur", lookup, size), hit ? stage : QImage());
    // Must miss in the hit rows too: the name is part of the key.
    QCOMPARE(cache.image("other", lookup, size), QImage());
}

// Holds for images even when a size is given on both sides. Values differ: the first row of
// valuesKeepTheirSize_data is a hit.
void TestFilterCache::emptyParametersNeverHit()
{
    FilterCache cache;
    cache.setImage("s", 0, QVariantMap(), picture(4, 4, 0xffffffffu), QSize(4, 4));
    QVERIFY(cache.image("s", QVariantMap(), QSize(4, 4)).isNull());
    QVERIFY(cache.image("s", QVariantMap(), QSize(0, 0)).isNull());
}

void TestFilterCache::parameterOrderDoesNotMatter()
{
    FilterCache cache;
    QVariantMap a;
    a.insert("z", 1);
    a.insert("a", 2);
    QVariantMap b;
    b.insert("a", 2);
    b.insert("z", 1);
    const QImage stage = picture(8, 6, 0xff00ff00u);
    cache.setImage("s", 0, a, stage, QSize(0, 0));
    QCOMPARE(cache.image("s", b, QSize(8, 6)), stage);
}

void TestFilterCache::storingDropsHigherLevels()
{
    FilterCache cache;
    // The colours differ in the last byte, so a picture returned for the wrong name would not
    // compare equal.
    const QImage a = picture(2, 2, 0xff000001u), b = picture(2, 2, 0xff000002u), c = picture(2, 2, 0xff000003u);
    cache.setImage("a", 0, params, a, QSize(0, 0));
    cache.setImage("b", 1, params, b, QSize(0, 0));
    cache.setImage("c", 2, params, c, QSize(0, 0));
    QCOMPARE(cache.image("c", params, QSize(2, 2)), c);
    // Storing level 1 again drops c at level 2, even though the same picture is stored. a at level
    // 0 stays.
    cache.setImage("b", 1, params, b, QSize(0, 0));
    QCOMPARE(cache.image("a", params, QSize(2, 2)), a);
    QCOMPARE(cache.image("b", params, QSize(2, 2)), b);
    QVERIFY(cache.image("c", params, QSize(2, 2)).isNull());
    // Takes the given level along with those above it, so 0 empties the cache.
    cache.removeFromLevel(0);
    QVERIFY(cache.image("a", params, QSize(2, 2)).isNull());
}

void TestFilterCache::valuesKeepTheirSize_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QSize>("storedSize");
    QTest::addColumn<QSize>("lookupSize");
    QTest::addColumn<bool>("hit");
    QTest::newRow("empty parameters with a size") << QVariantMap() << QSize(30, 20) << QSize(30, 20) << true;
    QTest::newRow("empty parameters, other size") << QVariantMap() << QSize(30, 20) << QSize(20, 30) << false;
    QTest::newRow("parameters and size") << params << QSize(30, 20) << QSize(30, 20) << true;
    // A value has no size of its own to fall back on, so one stored without a size can never be
    // looked up.
    QTest::newRow("no size is never found") << params << QSize(0, 0) << QSize(0, 0) << false;
}

void TestFilterCache::valuesKeepTheirSize()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QSize, storedSize);
    QFETCH(QSize, lookupSize);
    QFETCH(bool, hit);
    FilterCache cache;
    cache.setValue("mean", 0, stored, QVariant(0.25), storedSize);
    QCOMPARE(cache.value("mean", stored, lookupSize), hit ? QVariant(0.25) : QVariant());
}

void TestFilterCache::invalidate()
{
    FilterCache cache;
    const QImage stage = picture(3, 3, 0xff808080u);
    cache.setImage("low", 0, params, stage, QSize(0, 0));
    cache.setImage("high", 3, params, stage, QSize(0, 0));
    // The first call returns true although nothing was stored under the name, and it drops the
    // level 3 entry as well. Repeating it changes nothing and returns false.
    QVERIFY(cache.invalidate("absent", 2));
    QVERIFY(!cache.invalidate("absent", 2));
    QVERIFY(cache.image("high", params, QSize(3, 3)).isNull());
    QCOMPARE(cache.image("low", params, QSize(3, 3)), stage);
    QVERIFY(cache.invalidate("low", 0));
    QVERIFY(cache.image("low", params, QSize(3, 3)).isNull());
    // low was marked invalid by the call above and not stored since, so there is nothing left to
    // do.
    QVERIFY(!cache.invalidate("low", 0));
}

void TestFilterCache::clearMissesEverything()
{
    FilterCache cache;
    cache.setImage("a", 0, params, picture(2, 2, 0xffffffffu), QSize(0, 0));
    cache.setValue("v", 1, params, 5, QSize(2, 2));
    cache.clear();
    QVERIFY(cache.image("a", params, QSize(2, 2)).isNull());
    QVERIFY(!cache.value("v", params, QSize(2, 2)).isValid());
    // clear also forgets which names were invalid, so the first invalidate reports a change again.
    QVERIFY(cache.invalidate("a", 0));
}

// QImage works without a GUI application, so no display platform is needed.
QTEST_GUILESS_MAIN(TestFilterCache)
#include "tst_filtercache.moc"
