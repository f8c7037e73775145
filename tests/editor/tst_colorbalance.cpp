/*
 * Checks the colour balance filter from its lookup tables up to the page that edits it. An action
 * holds nine numbers, red, green and blue for shadows (0), midtones (1) and highlights (2), plus a
 * flag to preserve luminosity; the worker turns them into one 256-entry table per channel and maps
 * the pixels through it. The first tests compare tables and pixels straight from the worker,
 * without a page. The later ones drive the page, whose three sliders serve whichever range the
 * current tab shows, and follow a setting through preview, apply, replay and undo.
 */
#include "PropertyPageSupport.h"

#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/color/EditorPropertyColorBalance.h"
#include "editor/color/FilterColorBalanceWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include <QCheckBox>
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/filter/FilterWorkerController.h"

#include <QtTest>

#include <algorithm>
#include <memory>

// Opening waits for the source's histogram: the page loads its action once the source arrives.
#define SETTLE(page) \
    QTRY_VERIFY_WITH_TIMEOUT(!(page)->sourceImage().isNull() && !(page)->isProcessing() && (page)->runsInFlight() == 0, 10000)

namespace {

QImage run(const QImage& source, const QVariantMap& parameters)
{
    FilterColorBalanceWorker worker;
    FilterWorkerController controller(3);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    // The controller is declared after the worker and so is destroyed first. Detaching it keeps
    // the worker from holding a pointer to a dead object while it is destroyed itself.
    worker.setController(nullptr);
    return result;
}

// Grey steps along x, a half-transparent and a transparent pixel at the end of the last row.
QImage steps()
{
    // Red and green climb from 0 to 255 in steps of 17 while blue falls by as much, so x = 3 gives
    // 51, 51, 204. A mapping applied to the wrong channel therefore shows up.
    QImage image(16, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(x * 17, x * 17, 255 - x * 17));
    // setPixel stores the number as it is, so for this format the colour has to be premultiplied
    // first: 200, 100, 50 at alpha 128 is stored as 100, 50, 25.
    image.setPixel(14, 3, qPremultiply(qRgba(200, 100, 50, 128)));
    image.setPixel(15, 3, 0);
    return image;
}

// Composes in list order. The order counts when two tables act on the same channel, as in the row
// that puts highlights before shadows.
Lut composed(const QList<Lut>& tables)
{
    Lut lut;
    for (const Lut& table : tables)
        lut.compose(table);
    return lut;
}

bool sameTables(const Lut& a, const Lut& b)
{
    return std::equal(a.red, a.red + 256, b.red) && std::equal(a.green, a.green + 256, b.green) &&
           std::equal(a.blue, a.blue + 256, b.blue);
}

} // namespace

// Lets a Lut travel in a QVariant, which the test data columns rely on. It has to stand at global
// scope and before the first use of Lut as a column type.
Q_DECLARE_METATYPE(Lut)

class TestColorBalance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Runs before each test row and fixes the screen size that property widgets see, so results do
    // not depend on the machine's display. cleanup takes the override away again.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void neutralLeavesThePicture_data();
    void neutralLeavesThePicture();
    void levels_data();
    void levels();
    void tables_data();
    void tables();
    void interpolatesBetweenLevels_data();
    void interpolatesBetweenLevels();
    void pixelsFollowTheTableWithinAlpha();
    void extremeStoredValuesStayInside_data();
    void extremeStoredValuesStayInside();
    void pageControlsAndPreview();
    void pageLoadsStoredAction_data();
    void pageLoadsStoredAction();
    void pageNeutralKeepsSourceOverLatePreview();
    void pageApplyAndUndo();
};

void TestColorBalance::neutralLeavesThePicture_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("empty") << QVariantMap();
    QTest::newRow("zeros") << QVariantMap{{"red0", 0}, {"green1", 0}, {"blue2", 0}};
    QTest::newRow("zeros preserving") << QVariantMap{{"red1", 0}, {"preserve_luminosity", true}};
    // Text and lists cannot be read as numbers and count as 0, so they leave the picture alone
    // instead of failing the run.
    QTest::newRow("not numbers") << QVariantMap{{"red1", "lots"}, {"green2", QVariantList{1, 2}}};
    // With luminosity preserved only the differences between the channels count for the shadows.
    // Three equal values have none, so nothing shifts.
    QTest::newRow("same shadows preserving") << QVariantMap{{"red0", 20}, {"green0", 20}, {"blue0", 20}, {"preserve_luminosity", true}};
}

void TestColorBalance::neutralLeavesThePicture()
{
    QFETCH(QVariantMap, parameters);
    QVERIFY(FilterColorBalanceWorker::tableFor(parameters).isIdentity());
    QCOMPARE(run(steps(), parameters), steps());
}

void TestColorBalance::levels_data()
{
    QTest::addColumn<int>("shadow");
    QTest::addColumn<int>("highlight");
    QTest::addColumn<QVector<int>>("entries"); // pairs of index, value
    // The black point is minus the shadow value and the white point is 255 minus the highlight
    // value; entries between them are stretched over 0 to 255 and cut to whole numbers. Here black
    // is 30 and white 255, so entry 142 becomes 112 * 255 / 225 = 126.
    QTest::newRow("black point 30") << -30 << 0 << QVector<int>{0, 0, 29, 0, 30, 0, 142, 112 * 255 / 225, 255, 255};
    QTest::newRow("white point 200") << 0 << 55 << QVector<int>{0, 0, 100, 100 * 255 / 200, 199, 199 * 255 / 200, 200, 255};
    // Black point 100 and white point 255 - 155 = 100 coincide, so there is no range to stretch.
    // The table becomes a hard step, with entry 100 itself still 0.
    QTest::newRow("points meet at 100") << -100 << 155 << QVector<int>{99, 0, 100, 0, 101, 255};
    // Black point 200 lies above white point 55. The white point decides: entries from 55 on are
    // 255, including those below the black point.
    QTest::newRow("points crossed: step at 55") << -200 << 200 << QVector<int>{54, 0, 55, 255, 200, 255};
    // The white point lands at 255 - 5000 = -4745, below the first entry, so the whole table is
    // 255. The points are not pulled back into 0 to 255 first.
    QTest::newRow("stored beyond the table") << -5000 << 5000 << QVector<int>{0, 255, 128, 255, 255, 255};
}

void TestColorBalance::levels()
{
    QFETCH(int, shadow);
    QFETCH(int, highlight);
    QFETCH(QVector<int>, entries);
    const Lut lut = FilterColorBalanceWorker::levelsLut(shadow, highlight, 1);
    for (int i = 0; i < entries.size(); i += 2)
        QCOMPARE(int(lut.green[entries[i]]), entries[i + 1]);
    // Channel 1 is green, so the other two tables must come back untouched.
    QVERIFY(std::equal(lut.red, lut.red + 256, identityTable()));
    QVERIFY(std::equal(lut.blue, lut.blue + 256, identityTable()));
}

void TestColorBalance::tables_data()
{
    using W = FilterColorBalanceWorker;
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<Lut>("expected");
    // Shadows with luminosity preserved are measured from the largest channel: 30, 0, 0 turns into
    // 0, -30, -30. Red stays as it is, and green and blue get a black point of 30.
    QTest::newRow("shadows red +30 preserving: green and blue from 30")
        << QVariantMap{{"red0", 30}, {"preserve_luminosity", true}}
        << composed({W::levelsLut(-30, 0, 1), W::levelsLut(-30, 0, 2)});
    // Midtones are measured from the middle of the largest and smallest value: half of 25 is cut
    // to 12, which leaves 25 - 12 = 13 for red and -12 for the other two.
    QTest::newRow("midtones red +25 preserving: 13, -12, -12")
        << QVariantMap{{"red1", 25}, {"preserve_luminosity", true}}
        << composed({W::toneCurveLut(1, 13, 0), W::toneCurveLut(1, -12, 1), W::toneCurveLut(1, -12, 2)});
    // Highlights are measured from the smallest channel: 0, 0, -40 turns into 40, 40, 0. Red and
    // green get the white point 255 - 40 = 215 and blue is not touched.
    QTest::newRow("highlights blue -40 preserving: red and green lose 40 at the top")
        << QVariantMap{{"blue2", -40}, {"preserve_luminosity", true}}
        << composed({W::levelsLut(0, 40, 0), W::levelsLut(0, 40, 1)});
    // Without the flag, shadows and highlights go through tone curves and not through black and
    // white points. Swapping the two curves would generally give another table, so the order is
    // part of the expectation.
    QTest::newRow("highlights before shadows on one channel")
        << QVariantMap{{"red0", 50}, {"red2", 50}} << composed({W::toneCurveLut(2, 50, 0), W::toneCurveLut(0, 50, 0)});
    QTest::newRow("a stored 500 acts as 100") << QVariantMap{{"green1", 500}} << W::toneCurveLut(1, 100, 1);
    QTest::newRow("a stored 20.0 reads 20") << QVariantMap{{"blue1", 20.0}} << W::toneCurveLut(1, 20, 2);
}

// The expected tables are built from the worker's own curve and level functions. This test
// therefore covers which tables are chosen, their amounts and their order, not the shape of a
// single curve.
void TestColorBalance::tables()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(Lut, expected);
    QVERIFY(sameTables(FilterColorBalanceWorker::tableFor(parameters), expected));
}

void TestColorBalance::interpolatesBetweenLevels_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    // Each value lies half way between two multiples of ten, so its table should be the mean of
    // the two neighbours. For negative values the lower column holds the one nearer to 0.
    QTest::newRow("35 between 30 and 40") << 1 << 35 << 30 << 40;
    QTest::newRow("5 between 0 and 10") << 0 << 5 << 0 << 10;
    QTest::newRow("-75 between -70 and -80") << 2 << -75 << -70 << -80;
}

void TestColorBalance::interpolatesBetweenLevels()
{
    QFETCH(int, range);
    QFETCH(int, value);
    QFETCH(int, lower);
    QFETCH(int, upper);
    const Lut mid = FilterColorBalanceWorker::toneCurveLut(range, value, 0);
    const Lut a = FilterColorBalanceWorker::toneCurveLut(range, lower, 0);
    const Lut b = FilterColorBalanceWorker::toneCurveLut(range, upper, 0);
    bool differs = false;
    for (int i = 0; i < 256; ++i) {
        // The allowance of 1 covers rounding to whole entries: neighbours 100 and 105 have the
        // mean 102.5, so 102 and 103 pass while 101 and 104 fail.
        const double half = (a.red[i] + b.red[i]) / 2.0;
        QVERIFY2(std::abs(mid.red[i] - half) <= 1.0, qPrintable(QString::number(i)));
        differs = differs || mid.red[i] != a.red[i];
    }
    // A table that merely repeated the lower level would stay within 1 wherever the two levels are
    // at most 2 apart, so at least one entry has to differ from it.
    QVERIFY(differs);
}

void TestColorBalance::pixelsFollowTheTableWithinAlpha()
{
    const QVariantMap parameters{{"red1", 60}, {"blue0", -40}, {"green2", 30}};
    const Lut lut = FilterColorBalanceWorker::tableFor(parameters);
    const QImage source = steps();
    const QImage result = run(source, parameters);
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 14; ++x) {
        const QRgb p = source.pixel(x, 0);
        QCOMPARE(result.pixel(x, 0), qRgb(lut.red[qRed(p)], lut.green[qGreen(p)], lut.blue[qBlue(p)]));
    }
    const quint32 half = reinterpret_cast<const quint32*>(result.constScanLine(3))[14];
    QCOMPARE(int(half >> 24), 128);
    // In premultiplied form no channel may exceed alpha. A table that brightens must be held at
    // 128 here, or the stored pixel would no longer be a valid colour.
    QVERIFY(int((half >> 16) & 0xff) <= 128 && int((half >> 8) & 0xff) <= 128 && int(half & 0xff) <= 128);
    // A fully transparent pixel must stay 0 even though a table may lift dark entries.
    QCOMPARE(reinterpret_cast<const quint32*>(result.constScanLine(3))[15], 0u);
    // Taller: the bands share out runs of rows, and every row still follows the table.
    QImage tall(23, 61, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x)
            tall.setPixel(x, y, qRgb((x * 11 + y) & 0xff, (y * 4) & 0xff, (x * y) & 0xff));
    // 61 is prime, so no split into 2 to 60 bands comes out even. A row left out or mapped twice
    // at the edge of a band would differ from the table.
    const QImage tallResult = run(tall, parameters);
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x) {
            const QRgb p = tall.pixel(x, y);
            QCOMPARE(tallResult.pixel(x, y), qRgb(lut.red[qRed(p)], lut.green[qGreen(p)], lut.blue[qBlue(p)]));
        }
}

void TestColorBalance::extremeStoredValuesStayInside_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // The distance between these two values is 4000000000, more than a 32-bit int can hold, so
    // they have to be limited before the channels are compared with each other.
    QTest::newRow("huge shadows preserving") << QVariantMap{{"red0", 2000000000}, {"green0", -2000000000}, {"preserve_luminosity", true}};
    QTest::newRow("huge highlights preserving") << QVariantMap{{"blue2", -2000000000}, {"red2", 2000000000}, {"preserve_luminosity", true}};
    QTest::newRow("huge midtones") << QVariantMap{{"red1", 1e300}, {"green1", -1e300}};
}

void TestColorBalance::extremeStoredValuesStayInside()
{
    QFETCH(QVariantMap, parameters);
    const QImage result = run(steps(), parameters);
    // The size is a light check; the main point is that the run gets through such values and
    // returns a picture.
    QCOMPARE(result.size(), steps().size());
}

void TestColorBalance::pageControlsAndPreview()
{
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(100, 100, 100));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyColorBalance>(editor, "ColorBalance");
    QVERIFY(page);
    SETTLE(page);
    QCOMPARE(page->tabs()->count(), 3);
    QCOMPARE(page->tabs()->currentId(), 1);
    for (CoSliderBox* box : {page->redBox(), page->greenBox(), page->blueBox()}) {
        QCOMPARE(box->minimum(), -100.0);
        QCOMPARE(box->maximum(), 100.0);
        QCOMPARE(box->value(), 0.0);
    }
    QCOMPARE(page->redBox()->slider()->property("_style").toString(), QStringLiteral("cyan-red"));
    QVERIFY(!page->preserveBox()->isChecked());
    QVERIFY(!page->compareButton()->isEnabled());
    QVERIFY(!page->resetButton()->isEnabled());
    QCOMPARE(page->resultImage(), editor.area->currentImage());

    page->redBox()->setValue(50);
    // The arguments are range and channel, so this is red in the midtones, the tab the page opens
    // on.
    QCOMPARE(page->value(1, 0), 50);
    QVERIFY(page->resetButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(qRed(page->resultImage().pixel(3, 3)) > 100, 10000);
    QCOMPARE(qGreen(page->resultImage().pixel(3, 3)), 100);
    const ActionProperty property = page->buildActionProperty(false);
    // Three ranges times three channels plus the luminosity flag. Zeros are written too, so a
    // recorded action does not lean on defaults.
    QCOMPARE(property.parameters().size(), 10);
    QCOMPARE(property.value("red1").toInt(), 50);
    QCOMPARE(property.value("red0").toInt(), 0);
    QCOMPARE(property.value("preserve_luminosity").toBool(), false);

    // The same three sliders now show the highlights. Loading that range's 0 into the red slider
    // must not overwrite the 50 of the midtones, which is checked after switching back.
    page->tabs()->setCurrentId(2);
    QCOMPARE(page->redBox()->value(), 0.0);
    page->blueBox()->setValue(-20);
    QCOMPARE(page->value(2, 2), -20);
    page->tabs()->setCurrentId(1);
    QCOMPARE(page->redBox()->value(), 50.0);
    QCOMPARE(page->blueBox()->value(), 0.0);

    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // Reset clears the other ranges as well as the one on screen: the midtones tab is showing, yet
    // the -20 of the highlights has to go too.
    page->resetButton()->click();
    QCOMPARE(page->value(1, 0), 0);
    QCOMPARE(page->value(2, 2), 0);
    QCOMPARE(page->redBox()->value(), 0.0);
    QVERIFY(!page->resetButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    QCOMPARE(page->resultImage(), editor.area->currentImage());
    page->deactivate();
}

void TestColorBalance::pageLoadsStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QVector<int>>("sliders");
    QTest::addColumn<bool>("preserve");
    // The page opens on the lowest range that holds a value other than 0, and on the midtones if
    // there is none. The three slider numbers are red, green and blue of that tab.
    QTest::newRow("highlights only") << QVariantMap{{"red2", 20}, {"blue2", -10}, {"preserve_luminosity", true}} << 2
                                     << QVector<int>{20, 0, -10} << true;
    QTest::newRow("shadows before highlights") << QVariantMap{{"green0", 5}, {"red2", 20}} << 0 << QVector<int>{0, 5, 0}
                                               << false;
    QTest::newRow("all zeros opens the midtones") << QVariantMap{{"red0", 0}, {"preserve_luminosity", true}} << 1
                                                  << QVector<int>{0, 0, 0} << true;
    QTest::newRow("text values read 0") << QVariantMap{{"red1", "x"}} << 1 << QVector<int>{0, 0, 0} << false;
}

void TestColorBalance::pageLoadsStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, tab);
    QFETCH(QVector<int>, sliders);
    QFETCH(bool, preserve);
    PageEditor editor(filledPhoto(QSize(16, 16), qRgb(90, 120, 200)));
    std::unique_ptr<EditorPropertyColorBalance> page(qobject_cast<EditorPropertyColorBalance*>(
        EditorPropertyFactory::create("ColorBalance", editor.area, editor.area)));
    // The stored action must be in place before the page is activated, because the page reads it
    // when the source picture arrives. Setting it later would leave the sliders at 0.
    page->setDefinedProperty(ActionProperty("ColorBalance", stored));
    editor.host.show();
    page->show();
    page->activate();
    SETTLE(page);
    QCOMPARE(page->tabs()->currentId(), tab);
    QCOMPARE(int(page->redBox()->value()), sliders[0]);
    QCOMPARE(int(page->greenBox()->value()), sliders[1]);
    QCOMPARE(int(page->blueBox()->value()), sliders[2]);
    QCOMPARE(page->preserveBox()->isChecked(), preserve);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    page->deactivate();
    // In the first row this value was 20, so leaving the page has to clear what was loaded.
    QCOMPARE(page->value(2, 0), 0);
}

void TestColorBalance::pageNeutralKeepsSourceOverLatePreview()
{
    PageEditor editor(filledPhoto(QSize(16, 16), qRgb(100, 100, 100)));
    auto page = openShownPage<EditorPropertyColorBalance>(editor, "ColorBalance");
    SETTLE(page);
    // A result of an earlier, non-neutral setting arriving after the values went back to 0.
    page->processFinished(filledPhoto(QSize(16, 16), qRgb(180, 100, 100)), page->buildActionProperty(false), 0);
    // With all values at 0 the page shows the source itself, so the finished picture with red 180
    // must not replace it.
    QCOMPARE(page->resultImage().pixel(2, 2), qRgb(100, 100, 100));
    page->deactivate();
}

void TestColorBalance::pageApplyAndUndo()
{
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(100, 100, 100));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyColorBalance>(editor, "ColorBalance");
    SETTLE(page);
    page->preserveBox()->setChecked(true);
    page->tabs()->setCurrentId(0);
    page->redBox()->setValue(30);
    // Computes the colour to wait for with a separate worker. Red +30 with luminosity preserved
    // keeps red at 100 and gives green and blue a black point of 30, so they become 70 * 255 / 225
    // = 79.
    const QRgb expected = run(photo, page->buildActionProperty(true).parameters()).pixel(0, 0);
    QCOMPARE(qRed(expected), 100);
    QVERIFY(qGreen(expected) < 100);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(3, 3), expected, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("ColorBalance"));
    QCOMPARE(recorded.value("red0").toInt(), 30);
    QCOMPARE(recorded.value("preserve_luminosity").toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(5, 5), expected, 10000);
    // The recorded action has to give the same picture when it runs as a macro step on the
    // untouched photo. The conversion brings both sides to one pixel format, which the comparison
    // needs.
    QCOMPARE(replayThroughMacroTable(recorded, photo), editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(5, 5), photo.pixel(5, 5));
}

QTEST_MAIN(TestColorBalance)

#include "tst_colorbalance.moc"
