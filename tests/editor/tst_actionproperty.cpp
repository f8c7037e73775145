/*
 * Checks ActionProperty as a value type: its defaults, its parameter map, its timing fields, its
 * base property and the way it is copied. The slots build small properties on the stack and share
 * no state, so they can run in any order. insertMerges takes its start, inserted and expected maps
 * from the table in insertMerges_data. The last slot sends a property through QVariant, which
 * depends on the type being registered.
 */
#include "editor/core/ActionProperty.h"

#include <QDateTime>
#include <QtTest>

class TestActionProperty : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void parameterAccess();
    void insertMerges_data();
    void insertMerges();
    void times();
    void base();
    void copiesAreIndependent();
    void travelsAsVariant();
};

void TestActionProperty::defaults()
{
    const ActionProperty a;
    QVERIFY(a.isNull());
    QVERIFY(a.text().isNull());
    QVERIFY(a.parameters().isEmpty());
    QVERIFY(!a.isFinal());
    QVERIFY(!a.resetCache());
    QCOMPARE(a.processingTime(), 0);
    ActionProperty named;
    // The empty literal gives an empty but non-null string, and that is enough to end isNull(). An
    // unnamed property and one with an empty name are therefore different.
    named.setName("");
    QVERIFY(!named.isNull());
    const ActionProperty b("Rotate", {{"angle", 90}});
    QCOMPARE(b.name(), QStringLiteral("Rotate"));
    QCOMPARE(b.value("angle").toInt(), 90);
    QVERIFY(b.id().isNull());
}

void TestActionProperty::parameterAccess()
{
    ActionProperty a("Flip", {{"direction", "x"}});
    QVERIFY(!a.value("missing").isValid());
    QCOMPARE(a.valueOr("missing", 5).toInt(), 5);
    QVERIFY(!a.contains("missing"));
    // Index access on a non-const property inserts an invalid value for an absent key, while
    // value() and contains() leave the map alone. The absence check has to come before this line.
    QVERIFY(!a["missing"].isValid());
    QVERIFY(a.contains("missing"));
    a["angle"] = 180;
    QCOMPARE(a.value("angle").toInt(), 180);
    const QVariantMap before = a.parameters();
    a.remove("nothing");
    QCOMPARE(a.parameters(), before);
    a.remove("angle");
    QVERIFY(!a.contains("angle"));
    // "direction" and the inserted "missing" are still in the map here, so a single remaining key
    // shows that the map is replaced and not merged as insert() does.
    a.setParameters({{"only", 1}});
    QCOMPARE(a.parameters().keys(), QStringList{"only"});
    QCOMPARE(a.valueOr("only", 9).toInt(), 1);
}

void TestActionProperty::insertMerges_data()
{
    QTest::addColumn<QVariantMap>("start");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QVariantMap>("expected");
    const QVariantMap start{{"a", 1}, {"b", 2}};
    QTest::newRow("empty changes nothing") << start << QVariantMap{} << start;
    QTest::newRow("replaces one value only") << start << QVariantMap{{"b", 7}} << QVariantMap{{"a", 1}, {"b", 7}};
    QTest::newRow("adds new keys") << start << QVariantMap{{"c", 3}} << QVariantMap{{"a", 1}, {"b", 2}, {"c", 3}};
}

void TestActionProperty::insertMerges()
{
    QFETCH(QVariantMap, start);
    QFETCH(QVariantMap, values);
    QFETCH(QVariantMap, expected);
    ActionProperty a("X", start);
    a.insert(values);
    QCOMPARE(a.parameters(), expected);
}

void TestActionProperty::times()
{
    ActionProperty a;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Before stamp() the elapsed time counts from the epoch, give or take a second.
    QVERIFY(a.elapsed() >= now - 1000);
    a.stamp();
    QVERIFY(a.elapsed() < 1000);
    a.setProcessingTime(1234);
    QCOMPARE(a.processingTime(), 1234);
}

void TestActionProperty::base()
{
    ActionProperty left("Rotate", {{"angle", 270}});
    left.setText("Rotate left");
    left.setFinal(true);
    left.setResetCache(true);
    left.setProcessingTime(50);
    left.stamp();
    // With no base set, base() answers with an empty property.
    QVERIFY(left.base().name().isEmpty());
    QVERIFY(left.base().parameters().isEmpty());
    const ActionProperty right("Rotate", {{"angle", 90}});
    left.setBase(right);
    const ActionProperty b = left.base();
    QCOMPARE(b.name(), QStringLiteral("Rotate"));
    QCOMPARE(b.value("angle").toInt(), 90);
    // left has its own text, flags and processing time, so these checks would catch a base filled
    // from left instead of from right.
    QVERIFY(b.text().isNull());
    QVERIFY(!b.isFinal());
    QVERIFY(!b.resetCache());
    QCOMPARE(b.processingTime(), 0);
    ActionProperty flip("Flip", {{"direction", "x"}});
    // A property given itself as base must still hand back its parameters.
    flip.setBase(flip);
    QCOMPARE(flip.base().value("direction").toString(), QStringLiteral("x"));
}

void TestActionProperty::copiesAreIndependent()
{
    ActionProperty a("Color", {{"mode", "sepia"}});
    a.setMacroId("BASIC_SEPIA");
    ActionProperty copy = a;
    copy.setFinal(true);
    copy.setResetCache(true);
    copy["mode"] = "gray";
    QVERIFY(!a.isFinal());
    QVERIFY(!a.resetCache());
    QCOMPARE(a.value("mode").toString(), QStringLiteral("sepia"));
    QCOMPARE(copy.macroId(), QStringLiteral("BASIC_SEPIA"));
}

void TestActionProperty::travelsAsVariant()
{
    ActionProperty::registerMetaType();
    // Registering a second time must change nothing.
    ActionProperty::registerMetaType();
    QCOMPARE(QMetaType::type("ActionProperty"), qMetaTypeId<ActionProperty>());
    ActionProperty a("Blur", {{"radius", 3}});
    a.setId("blur");
    const QVariant v = QVariant::fromValue(a);
    QCOMPARE(v.value<ActionProperty>().id(), QStringLiteral("blur"));
    QCOMPARE(v.value<ActionProperty>().value("radius").toInt(), 3);
}

QTEST_GUILESS_MAIN(TestActionProperty)
#include "tst_actionproperty.moc"
