/*
 * Checks how batch parameters move values between a control and a QVariantMap, and how a worker's
 * preset becomes a batch choice and back. Loading looks up the parameter's name, fits the stored
 * value to the control and falls back to the default when the key is missing; saving writes the
 * current value under the same name. Separators take no part in this. The last test goes the whole
 * way round: a preset is turned into a combo, an entry is chosen, and the worker moves its preset
 * to the matching level.
 */
#include "KernelTestSupport.h"

#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterWorkerPreset.h"

#include <QtTest>

#include <memory>

namespace {

// Minimal worker with a three-level preset. It returns pictures unchanged; what matters is
// presetProperty(), which reports the preset's current value and level so that a test can see
// where a batch choice has led.
class LevelWorker : public FilterWorker {
public:
    LevelWorker()
    {
        auto* preset = new FilterWorkerPreset;
        preset->addLevel(0, "option/low");
        preset->addLevel(1, "option/mid");
        // The separator takes a place in the list but no level number, so the entry after it is
        // still level 2.
        preset->addSeparator();
        preset->addLevel(2, "option/high");
        preset->setDefaultLevel(1);
        setPreset(preset);
    }
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
    ActionProperty presetProperty() override
    {
        return ActionProperty("level", {{"value", preset()->currentValue()}, {"index", preset()->currentLevel()}});
    }
};

using Items = QList<FilterBatchComboParameter::Item>;

// Items 0 and 4 share the value 7, and item 2 is a separator, marked by its invalid QVariant. The
// load tests depend on these positions.
Items comboItems()
{
    return {{"unchanged", 7}, {"a", 1}, {"", QVariant()}, {"b", 2}, {"seven", 7}};
}

} // namespace

class TestBatchParameter : public QObject {
    Q_OBJECT

private slots:
    void types();
    void checkDefaultTrue();
    void sliderLoad_data();
    void sliderLoad();
    void sliderStops_data();
    void sliderStops();
    void comboLoad_data();
    void comboLoad();
    void comboSaveOnSeparator();
    void separator();
    void presetAsBatchChoice_data();
    void presetAsBatchChoice();
};

void TestBatchParameter::types()
{
    QCOMPARE(FilterBatchCheckParameter("c", "C", false, 0).type(), 1);
    QCOMPARE(FilterBatchComboParameter("c", "C", {}).type(), 2);
    QCOMPARE(FilterBatchSliderParameter("s", "S", 0, 5, 10, 3).type(), 3);
    QCOMPARE(FilterBatchSeparatorParameter().type(), 5);
    const FilterBatchSliderParameter slider("radius", "Radius (px)", 0, -1, 300, 0);
    QCOMPARE(slider.name(), QString("radius"));
    QCOMPARE(slider.title(), QString("Radius (px)"));
}

void TestBatchParameter::checkDefaultTrue()
{
    FilterBatchCheckParameter check("auto", "Auto", true, -1);
    QCOMPARE(check.layout(), -1);
    // The control starts unticked although its default is true, so it counts as changed until
    // reset() applies the default.
    QVERIFY(!check.value());
    QVERIFY(check.isChanged());
    check.reset();
    QVERIFY(check.value());
    QVERIFY(!check.isChanged());
    QVariantMap map{{"auto", false}};
    check.load(map);
    QVERIFY(check.isChanged());
    // The map lacks the key "auto", so load() goes back to the default instead of keeping the
    // false loaded just before.
    check.load(QVariantMap{{"other", false}});
    QVERIFY(!check.isChanged());
    check.setValue(false);
    check.save(map);
    QCOMPARE(map.value("auto"), QVariant(false));
}

void TestBatchParameter::sliderLoad_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("value");
    QTest::newRow("999 over a maximum of 300") << QVariant(999) << 0 << 300;
    QTest::newRow("below the minimum") << QVariant(-50) << -20 << -20;
    QTest::newRow("inside") << QVariant(42) << 0 << 42;
    // Text that is no number converts to 0, which is then clamped: a minimum of 10 lifts it to 10,
    // while a minimum of -5 lets the 0 stand.
    QTest::newRow("text that is no number") << QVariant("much") << 10 << 10;
    QTest::newRow("text that is no number, zero inside") << QVariant("much") << -5 << 0;
    QTest::newRow("missing key resets") << QVariant() << 0 << 25;
}

void TestBatchParameter::sliderLoad()
{
    QFETCH(QVariant, stored);
    QFETCH(int, minimum);
    QFETCH(int, value);
    FilterBatchSliderParameter slider("amount", "Amount", minimum, -100, 300, 25);
    // No row expects 100, so a load() that did nothing would fail in all of them.
    slider.setValue(100);
    QVariantMap map;
    if (stored.isValid())
        map.insert("amount", stored);
    slider.load(map);
    QCOMPARE(slider.value(), value);
    QCOMPARE(slider.isChanged(), value != 25);
    QVariantMap saved;
    slider.save(saved);
    // What is saved is the clamped value, not the one that was loaded: 999 comes back as 300.
    QCOMPARE(saved.value("amount"), QVariant(value));
}

void TestBatchParameter::sliderStops_data()
{
    QTest::addColumn<int>("middle");
    QTest::addColumn<QVector<int>>("stops");
    // A stop is expected just for a middle strictly inside the range. On either end, or outside it
    // like -1, the list stays empty.
    QTest::newRow("middle at the minimum") << 0 << QVector<int>{};
    QTest::newRow("middle 50") << 50 << QVector<int>{50};
    QTest::newRow("middle at the maximum") << 100 << QVector<int>{};
    QTest::newRow("no middle") << -1 << QVector<int>{};
}

void TestBatchParameter::sliderStops()
{
    QFETCH(int, middle);
    QFETCH(QVector<int>, stops);
    FilterBatchSliderParameter slider("s", "S", 0, middle, 100, 0);
    QCOMPARE(slider.stops(), stops);
    slider.setStyle("temperature");
    slider.setSuffix("yellow");
    QCOMPARE(slider.style(), QString("temperature"));
    QCOMPARE(slider.suffix(), QString("yellow"));
}

void TestBatchParameter::comboLoad_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("index");
    // The value 7 is held by items 0 and 4, and the match must be item 4. Item 0 is what remains
    // when no later item fits, as with 99.
    QTest::newRow("value of item 0 finds the later equal item") << QVariant(7) << 4;
    QTest::newRow("value of item 1") << QVariant(1) << 1;
    QTest::newRow("equal as variants") << QVariant("2") << 3;
    QTest::newRow("unknown value falls back to 0") << QVariant(99) << 0;
    QTest::newRow("missing key resets") << QVariant() << 0;
}

void TestBatchParameter::comboLoad()
{
    QFETCH(QVariant, stored);
    QFETCH(int, index);
    FilterBatchComboParameter combo("mode", "Mode", comboItems());
    // Starts on index 3, so the rows that expect 0, 1 or 4 fail if load() does nothing.
    combo.setCurrentData(2);
    QVariantMap map;
    if (stored.isValid())
        map.insert("mode", stored);
    combo.load(map);
    QCOMPARE(combo.currentIndex(), index);
    // Change is judged by position, not by value: index 4 counts as changed although it holds the
    // same 7 as item 0.
    QCOMPARE(combo.isChanged(), index != 0);
    QCOMPARE(combo.currentData(), comboItems().at(index).second);
}

void TestBatchParameter::comboSaveOnSeparator()
{
    // Only a combo whose item 0 is the separator can stand on one.
    FilterBatchComboParameter combo("mode", "Mode", {{"", QVariant()}, {"a", 1}});
    QVariantMap map{{"mode", 5}};
    // The current item has no valid data, so save() must leave the 5 already in the map. Once a
    // real item is chosen, the next save replaces it.
    combo.save(map);
    QCOMPARE(map.value("mode"), QVariant(5));
    combo.setCurrentData(1);
    combo.save(map);
    QCOMPARE(map.value("mode"), QVariant(1));
    // A combo without items has no current data either, and saving it must not add a key.
    FilterBatchComboParameter empty("none", "None", {});
    QVERIFY(!empty.currentData().isValid());
    empty.save(map);
    QVERIFY(!map.contains("none"));
}

void TestBatchParameter::separator()
{
    FilterBatchSeparatorParameter separator;
    QVERIFY(separator.name().isEmpty());
    QVERIFY(separator.title().isEmpty());
    // The separator's name is empty, so the map holds an empty key on purpose: a load and save
    // that used the name would turn the 1 into 5.
    QVariantMap map{{"", 1}};
    separator.load(QVariantMap{{"", 5}});
    separator.save(map);
    separator.reset();
    QVERIFY(!separator.isChanged());
    QCOMPARE(map, (QVariantMap{{"", 1}}));
}

void TestBatchParameter::presetAsBatchChoice_data()
{
    QTest::addColumn<QVariant>("choice");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("level");
    // Choice 0 means no change and choice n stands for level n - 1, so 3 leads to level 2. Choices
    // 0 and 1 both end on level 0, away from the preset's default of 1.
    QTest::newRow("no change") << QVariant(0) << 0 << 0;
    QTest::newRow("low") << QVariant(1) << 0 << 0;
    QTest::newRow("high") << QVariant(3) << 2 << 2;
}

void TestBatchParameter::presetAsBatchChoice()
{
    QFETCH(QVariant, choice);
    QFETCH(int, value);
    QFETCH(int, level);
    LevelWorker worker;
    // The caller owns the returned parameter, hence the unique_ptr; presetFromBatchParameters() is
    // lent the raw pointer.
    std::unique_ptr<FilterBatchComboParameter> combo(worker.presetBatchParameter("Bloom"));
    QCOMPARE(combo->name(), QString("amount"));
    QCOMPARE(combo->title(), QString("Bloom"));
    const Items items = combo->items();
    QCOMPARE(items.size(), 5);
    QCOMPARE(items.at(0), (FilterBatchComboParameter::Item{QString(), 0}));
    QCOMPARE(items.at(1), (FilterBatchComboParameter::Item{"option/low", 1}));
    QCOMPARE(items.at(2), (FilterBatchComboParameter::Item{"option/mid", 2}));
    QVERIFY(!items.at(3).second.isValid());
    // Position and value part here: the separator fills position 3 without using up a number, so
    // the last level sits at 4 with the value 3. setCurrentData() below therefore selects by
    // value, not by position.
    QCOMPARE(items.at(4), (FilterBatchComboParameter::Item{"option/high", 3}));
    combo->setCurrentData(choice);
    const ActionProperty property = worker.presetFromBatchParameters({combo.get()});
    QCOMPARE(property.value("value").toInt(), value);
    QCOMPARE(property.value("index").toInt(), level);
    // The call must move the worker's own preset as well, not just return a matching property.
    QCOMPARE(worker.preset()->currentLevel(), level);
}

QTEST_MAIN(TestBatchParameter)
#include "tst_batchparameter.moc"
