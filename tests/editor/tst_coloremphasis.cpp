/*
 * Checks the colour emphasis filter, which strengthens the saturation of chosen hues and weakens
 * that of the rest. The worker fills a table of 360 saturation changes, one per degree of hue, and
 * a pixel's hue picks its entry. The tests go up from that table to single pixels, then to the
 * extra images written for masking and finally to the page with its colour buttons and sliders.
 * Expected colours come from a saturation formula written out here, so they do not depend on the
 * worker's own arithmetic.
 */
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyColorEmphasis.h"
#include "editor/color/FilterColorEmphasisWorker.h"
#include "editor/mask/MaskSource.h"

#include <QButtonGroup>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QRgb Reddish = qRgb(200, 100, 100);  // hue 0
const QRgb Bluish = qRgb(100, 100, 200);   // hue 240
const QRgb Grey = qRgb(90, 90, 90);

// Reddish at (0, 0), bluish at (1, 0), grey at (2, 0), a green at (3, 0).
QImage strip()
{
    QImage image(4, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, Reddish);
    image.setPixel(1, 0, Bluish);
    image.setPixel(2, 0, Grey);
    image.setPixel(3, 0, qRgb(100, 200, 100));
    return image;
}

// The saturation step written out from the luminance weights.
QRgb saturated(QRgb p, double s)
{
    // The two factors always add up to 1. A change of 0 gives m = 1 and n = 0, which returns the
    // pixel; a change of -1 gives m = 0 and n = 1, which turns the three channels into the same
    // weighted sum.
    const float m = float(1 + s), n = 1 - m;
    const float r = qRed(p), g = qGreen(p), b = qBlue(p);
    // Cuts off the fraction instead of rounding, and limits what a strong change pushes out of
    // range. Reddish with 0.3 comes to 223.6, 93.6, 93.6 and so to 223, 93, 93.
    const auto c = [](float v) { return std::clamp(int(v), 0, 255); };
    return qRgb(c((0.213f * n + m) * r + 0.715f * n * g + 0.072f * n * b),
                c(0.213f * n * r + (0.715f * n + m) * g + 0.072f * n * b),
                c(0.213f * n * r + 0.715f * n * g + (0.072f * n + m) * b));
}

QImage run(const QImage& source, const QVariantMap& parameters)
{
    FilterColorEmphasisWorker worker;
    FilterWorkerController controller(2);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    // Detached because the controller, declared last, is destroyed before the worker.
    worker.setController(nullptr);
    return result;
}

// Colours are kept in an action as plain unsigned numbers, and the page test compares its list
// with the same type.
QVariantList red() { return {uint(qRgb(255, 0, 0))}; }

} // namespace

class TestColorEmphasis : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void hueWindow_data();
    void hueWindow();
    void pixels_data();
    void pixels();
    void maskImages();
    void pageControlsAndPreview();
    void pageApplyAndUndo();
    void pageLoadsStoredAction_data();
    void pageLoadsStoredAction();
};

void TestColorEmphasis::hueWindow_data()
{
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("expected");
    // Table of -1 with a window of value 1.
    QTest::newRow("tolerance 0 changes only the hue") << 100 << 0 << 100 << 1.0;
    // With tolerance 0 there is neither plateau nor ramp, so the window is a single entry.
    QTest::newRow("tolerance 0 leaves the neighbour") << 100 << 0 << 101 << -1.0;
    QTest::newRow("outermost entry keeps its value") << 0 << 20 << 340 << -1.0;
    // The window reaches 20 degrees to both sides. Its inner half is a plateau and its outer half
    // a ramp. Entry 345 lies 5 steps in from 340 on a ramp of 10, so it gets -1 + 2 * 5 / 10 = 0.
    // Indexes below 0 go on from 359 downwards.
    QTest::newRow("ramp half way wraps below 0") << 0 << 20 << 345 << 0.0;
    QTest::newRow("right ramp") << 0 << 20 << 15 << 0.0;
    QTest::newRow("plateau edge") << 0 << 20 << 10 << 1.0;
    QTest::newRow("odd tolerance plateau") << 50 << 3 << 51 << 1.0;
    // Half of tolerance 3 is 1.5 and is not cut to a whole number. The ramp starts at 53, so entry
    // 52 is one step in and gets -1 + 2 / 1.5, about 0.33.
    QTest::newRow("odd tolerance ramp") << 50 << 3 << 52 << (-1 + 2 * 1 / 1.5);
}

void TestColorEmphasis::hueWindow()
{
    QFETCH(int, hue);
    QFETCH(int, tolerance);
    QFETCH(int, index);
    QFETCH(double, expected);
    double table[360];
    // The ramps climb from what the table already holds, so the background value has to be written
    // before a window is laid over it.
    std::fill(table, table + 360, -1.0);
    FilterColorEmphasisWorker::writeHueWindow(table, hue, tolerance, 1.0);
    QVERIFY2(std::abs(table[index] - expected) < 1e-9, qPrintable(QString::number(table[index])));
}

void TestColorEmphasis::pixels_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QRgb>("reddish");
    QTest::addColumn<QRgb>("bluish");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVariantMap defaults{{"colorList", red()}, {"tolerance", 20}, {"saturationIn", 0.3}, {"saturationOut", -1.0}};
    // Blue at hue 240 is far outside the window from 340 to 20 and loses its colour: 21.3 + 71.5 +
    // 14.4 = 107.2, cut to 107.
    QTest::newRow("defaults: red saturated, blue to luminance")
            << defaults << saturated(Reddish, 0.3) << qRgb(107, 107, 107);
    // A 0 in the list stands for no colour. Without a usable colour the photo is kept; the
    // background value is not applied to the whole picture.
    QTest::newRow("no colour chosen keeps the photo") << QVariantMap{{"colorList", QVariantList{0u}}} << Reddish << Bluish;
    // Grey has no hue to put a window around, so it counts as no choice and even a background of
    // -1 changes nothing.
    QTest::newRow("grey colour keeps the photo")
            << QVariantMap{{"colorList", QVariantList{uint(Grey)}}, {"saturationOut", -1.0}} << Reddish << Bluish;
    QTest::newRow("missing list keeps the photo") << QVariantMap{{"saturationOut", -1.0}} << Reddish << Bluish;
    QTest::newRow("neutral saturations keep the photo")
            << QVariantMap{{"colorList", red()}, {"tolerance", 20}, {"saturationIn", 0.0}, {"saturationOut", 0.0}}
            << Reddish << Bluish;
    // Three windows share one table. Both pixels sit in the middle of their own window, so a later
    // window must not disturb the plateau of an earlier one.
    QTest::newRow("rgb list keeps blue too")
            << QVariantMap{{"colorList", QVariantList{uint(qRgb(255, 0, 0)), uint(qRgb(0, 255, 0)), uint(qRgb(0, 0, 255))}},
                           {"tolerance", 60}, {"saturationIn", 0.0}, {"saturationOut", -1.0}}
            << Reddish << Bluish;
    // Tolerance 180: hue 240 lies 60 steps up the 90-step ramp from 180.
    QTest::newRow("out of range values are clamped")
            << QVariantMap{{"colorList", red()}, {"tolerance", 5000}, {"saturationIn", 9.0}, {"saturationOut", -7.0}}
            << saturated(Reddish, 1.0) << saturated(Bluish, -1 + 2 * 60 / 90.0);
    // NaN is a number by type, yet it is treated like unreadable text: the defaults 20, 0.3 and -1
    // take over.
    QTest::newRow("unreadable values take the defaults")
            << QVariantMap{{"colorList", red()}, {"tolerance", "wide"}, {"saturationIn", nan}, {"saturationOut", "x"}}
            << saturated(Reddish, 0.3) << qRgb(107, 107, 107);
    // The flag gives the foreground value to every hue. Blue loses its colour as well, although
    // the tolerance is 0 and the background value would have left it alone.
    QTest::newRow("all hues take the foreground")
            << QVariantMap{{"colorList", red()}, {"tolerance", 0}, {"saturationIn", -1.0}, {"saturationOut", 0.0},
                           {"saturationInAll", true}}
            << saturated(Reddish, -1.0) << qRgb(107, 107, 107);
}

void TestColorEmphasis::pixels()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QRgb, reddish);
    QFETCH(QRgb, bluish);
    const QImage result = run(strip(), parameters);
    QCOMPARE(result.size(), QSize(4, 1));
    QCOMPARE(result.pixel(0, 0), reddish);
    QCOMPARE(result.pixel(1, 0), bluish);
    // Grey must come through unchanged whatever the saturation values are, so it is checked in
    // each row.
    QCOMPARE(result.pixel(2, 0), Grey);
}

void TestColorEmphasis::maskImages()
{
    // The worker writes its two extra images through a bare pointer carried in the parameters, so
    // this object has to outlive the run.
    MaskSource pair;
    const QVariantMap parameters{{"colorList", red()},
                                 {"tolerance", 20},
                                 {"saturationIn", 0.3},
                                 {"saturationOut", -1.0},
                                 {"makeMaskSourceImage", true},
                                 {"makeMaskBitmapImage", true},
                                 {"_maskSourcePtr", QVariant::fromValue(static_cast<void*>(&pair))}};
    const QImage result = run(strip(), parameters);
    QCOMPARE(result.pixel(0, 0), saturated(Reddish, 0.3));
    QCOMPARE(pair.source.size(), QSize(4, 1));
    // The mask source holds the pixel without its colour while the result keeps it stronger: 42.6
    // + 71.5 + 7.2 = 121.3, cut to 121.
    QCOMPARE(pair.source.pixel(0, 0), qRgb(121, 121, 121));
    QCOMPARE(pair.source.pixel(2, 0), Grey);
    QCOMPARE(pair.mask.format(), QImage::Format_Alpha8);
    // The mask has one byte per pixel, 255 for the chosen hue and 0 for other hues. Grey gets 0
    // too, so it counts as background.
    QCOMPARE(int(pair.mask.constScanLine(0)[0]), 255);
    QCOMPARE(int(pair.mask.constScanLine(0)[1]), 0);
    QCOMPARE(int(pair.mask.constScanLine(0)[2]), 0);
    // Without a pair the same request still runs.
    QVariantMap bare = parameters;
    bare.remove("_maskSourcePtr");
    QCOMPARE(run(strip(), bare), result);
}

void TestColorEmphasis::pageControlsAndPreview()
{
    PageEditor editor(filledPhoto(QSize(40, 30), Bluish));
    auto page = openShownPage<EditorPropertyColorEmphasis>(editor, "ColorEmphasis");
    QVERIFY(page);
    page->loadActionProperty();
    // Minimum, maximum and first value of each slider. The saturation sliders work in percent, so
    // 30 and -100 appear in the action as 0.3 and -1.0. The range slider ends at 60 although the
    // worker takes tolerances up to 180.
    const QList<QPair<CoSliderBox*, QVector<double>>> boxes{{page->rangeBox(), {0, 60, 20}},
                                                           {page->foregroundBox(), {-100, 100, 30}},
                                                           {page->backgroundBox(), {-100, 100, -100}}};
    for (const auto& box : boxes) {
        QCOMPARE(box.first->minimum(), box.second[0]);
        QCOMPARE(box.first->maximum(), box.second[1]);
        QCOMPARE(box.first->value(), box.second[2]);
    }
    // Button 0 chooses no colour, button 13 the list of three colours, and the hue buttons between
    // them are numbered one above their index in hueColor.
    QCOMPARE(page->modeGroup()->buttons().size(), 14);
    QVERIFY(page->modeGroup()->button(0)->isChecked());
    QVERIFY(!page->rangeBox()->isEnabled());
    QVERIFY(!page->saturationFrame()->isEnabled());
    // Nothing chosen: moving a slider runs nothing.
    page->backgroundBox()->setValue(-50);
    QCOMPARE(page->runsInFlight(), 0);
    // Puts the slider back, because the action built further down is expected to hold -1.0.
    page->backgroundBox()->setValue(-100);

    page->modeGroup()->button(1)->click();
    QCOMPARE(page->mode(), 1);
    // The whole photo is bluish, so choosing red leaves it outside the window and it turns to its
    // grey of 107.
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(5, 5), qRgb(107, 107, 107), 10000);
    QVERIFY(page->rangeBox()->isEnabled());
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), QStringLiteral("ColorEmphasis"));
    QCOMPARE(built.value("colorList").toList(), QVariantList{uint(qRgb(255, 0, 0))});
    QCOMPARE(built.value("tolerance").toDouble(), 20.0);
    QCOMPARE(built.value("saturationIn").toDouble(), 0.3);
    QCOMPARE(built.value("saturationOut").toDouble(), -1.0);
    QCOMPARE(built.value("makeMaskSourceImage").toBool(), true);

    // The blue button keeps the photo's blue.
    page->modeGroup()->button(9)->click();
    // Hue 240 now lies inside the window, so the foreground value applies and 100, 100, 200
    // becomes 97, 97, 227.
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(5, 5), saturated(Bluish, 0.3), 10000);
    page->modeGroup()->button(13)->click();
    QCOMPARE(page->buildActionProperty(false).value("colorList").toList().size(), 3);
    QVERIFY(pageSettled(page.get()));
    page->resetButton()->click();
    QCOMPARE(page->mode(), 0);
    // Checked without waiting: reset shows the photo at once and does not need a run for it.
    QCOMPARE(page->resultImage().pixel(5, 5), Bluish);
    QVERIFY(!page->rangeBox()->isEnabled());
    page->deactivate();
}

void TestColorEmphasis::pageApplyAndUndo()
{
    const QImage photo = filledPhoto(QSize(40, 30), Bluish);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyColorEmphasis>(editor, "ColorEmphasis");
    QVERIFY(page);
    page->loadActionProperty();
    page->modeGroup()->button(1)->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(5, 5), qRgb(107, 107, 107), 10000);
    // Waits for the page to finish its preview work, so that the click on apply does not meet a
    // run still under way.
    QVERIFY(pageSettled(page.get()));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("ColorEmphasis"));
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(3, 3), qRgb(107, 107, 107), 10000);
    // Runs the recorded action on the original photo by way of the macro table, which shows that
    // the action carries all the filter needs without the page.
    QCOMPARE(replayThroughMacroTable(recorded, photo).pixel(3, 3), qRgb(107, 107, 107));
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(3, 3), Bluish);
}

void TestColorEmphasis::pageLoadsStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<double>("range");
    QTest::addColumn<double>("foreground");
    QTest::addColumn<double>("background");
    QTest::newRow("hue button 5")
            << QVariantMap{{"colorList", QVariantList{uint(EditorPropertyColorEmphasis::hueColor(4))}},
                           {"tolerance", 35.0}, {"saturationIn", 0.5}, {"saturationOut", -0.25}}
            << 5 << false << 35.0 << 50.0 << -25.0;
    // This colour belongs to none of the hue buttons, so button 0 stays checked and the picked
    // flag tells it apart from no choice. The missing saturations take their defaults.
    QTest::newRow("picked colour") << QVariantMap{{"colorList", QVariantList{uint(Reddish)}}, {"tolerance", 10}}
                                   << 0 << true << 10.0 << 30.0 << -100.0;
    // Three entries are enough to select button 13; the values 1, 2 and 3 are not the colours that
    // button would send.
    QTest::newRow("three colours") << QVariantMap{{"colorList", QVariantList{1u, 2u, 3u}}} << 13 << false << 20.0
                                   << 30.0 << -100.0;
    // The two kinds of bad value are handled differently: unreadable text falls back to the
    // default, so the range is 20, while the number 40.0 is limited to 1.0 and shows as 100
    // percent.
    QTest::newRow("bad values fall back")
            << QVariantMap{{"colorList", "none"}, {"tolerance", "x"}, {"saturationIn", 40.0}} << 0 << false << 20.0
            << 100.0 << -100.0;
}

void TestColorEmphasis::pageLoadsStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, mode);
    QFETCH(bool, picked);
    QFETCH(double, range);
    QFETCH(double, foreground);
    QFETCH(double, background);
    PageEditor editor(filledPhoto(QSize(40, 30), Bluish));
    auto page = openShownPage<EditorPropertyColorEmphasis>(editor, "ColorEmphasis",
                                                           ActionProperty("ColorEmphasis", stored));
    QVERIFY(page);
    page->loadActionProperty();
    QCOMPARE(page->mode(), mode);
    QCOMPARE(page->isPicked(), picked);
    // The checked button has to agree with the page's mode, since loading sets the mode without a
    // click.
    QVERIFY(page->modeGroup()->button(mode)->isChecked());
    QCOMPARE(page->rangeBox()->value(), range);
    QCOMPARE(page->foregroundBox()->value(), foreground);
    QCOMPARE(page->backgroundBox()->value(), background);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

QTEST_MAIN(TestColorEmphasis)
#include "tst_coloremphasis.moc"
