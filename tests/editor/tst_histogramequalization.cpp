/*
 * Tests the histogram equalization worker by calling it directly, then the property page that
 * drives it. The worker tests build small synthetic pictures, pass them through run() with a
 * parameter map and compare pixels with values computed by hand from a 128-bin model. The page
 * tests use the same worker as a reference: they wait until the page shows the picture that the
 * worker yields for the same parameters. Page results arrive asynchronously, so those checks poll
 * with a timeout and let the page settle before going on.
 */
#include "PropertyPageSupport.h"

#include "TestSupport.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyHistogramEqualization.h"
#include "editor/workers/FilterHistogramEqualizationWorker.h"
#include "editor/filter/ColorUtil.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The controller lives on this stack frame, so it is detached before returning; a worker reused
// for a second run would otherwise keep a dangling pointer.
QImage run(FilterWorker& worker, const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(3);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    return result;
}

QImage grey(const QSize& size, int level)
{
    return filledPhoto(size, qRgb(level, level, level));
}

// Clip limit 0 spreads every window evenly: the table is the straight line (bin + 1) / 128.
int straightLine(int lightness)
{
    // Two lightness values share a bin, and 78.125 is 10000 / 128. The cut to a whole number
    // matters: lightness 100 is bin 50, 78.125 * 51 = 3984.375 is stored as 3984, and 255 * 0.3984
    // = 101.6 gives 102. Lightness 0 gives 2, not 0.
    const int stored = int(78.125 * (lightness / 2 + 1));
    return int(std::round(255.0 * stored / 10000.0));
}

// Grey levels 0..255 in a repeating pattern.
QImage greyPattern(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // 29 is odd and so shares no factor with 256: a row repeats a level only after 256
            // pixels, and small pictures still spread over many bins.
            const int v = (x * 29 + y * 71) % 256;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

} // namespace

class TestHistogramEqualization : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The language base must be set before the language is loaded; the
    // page tests compare button and history texts with the English ones.
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::loadLanguage(QStringLiteral("en"));
    }
    // A fixed screen size keeps the pages independent of the machine's display. Qt Test calls init
    // and cleanup around every test row, so the override is reset even after a failure.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void clipLevel_data();
    void clipLevel();
    void scaleDown_data();
    void scaleDown();
    void zeroAmountIsTheStraightLine_data();
    void zeroAmountIsTheStraightLine();
    void uniformPictureWithClipLimit_data();
    void uniformPictureWithClipLimit();
    void saturationBoost();
    void alphaIsKept();
    void scaledCopyRemapsTheFullPicture();
    void storedValuesAreBounded();
    void pageOpensWithItsOwnSettings();
    void pageApplyAndUndo();
};

// Up to 50 the limit doubles with the amount (0.0035 at 25, 0.007 at 50), but the upper half
// climbs much faster: 100 gives 0.040 rather than 0.014.
void TestHistogramEqualization::clipLevel_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<double>("clip");
    QTest::newRow("0 is no limit") << 0 << 0.0;
    QTest::newRow("25") << 25 << 0.0035;
    QTest::newRow("50") << 50 << 0.007;
    QTest::newRow("100") << 100 << 0.040;
}

void TestHistogramEqualization::clipLevel()
{
    QFETCH(int, amount);
    QFETCH(double, clip);
    // The limits are computed in floating point, so a tiny tolerance replaces exact equality.
    QVERIFY(qAbs(FilterHistogramEqualizationWorker::clipLevel(amount) - clip) < 1e-12);
}

void TestHistogramEqualization::scaleDown_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("copy");
    QTest::newRow("wide") << QSize(2000, 1000) << QSize(1920, 960);
    QTest::newRow("tall") << QSize(1000, 2000) << QSize(960, 1920);
    // The shorter side becomes 960 and the longer one follows, rounded to nearest: 1500 * 960 /
    // 1001 = 1438.6 gives 1439. In the next row 3000 * 960 / 961 = 2996.9 gives 2997.
    QTest::newRow("tall, rounded") << QSize(1001, 1500) << QSize(960, 1439);
    QTest::newRow("wide, rounded") << QSize(3000, 961) << QSize(2997, 960);
    // The boundary itself: a shorter side of exactly 960 is not reduced.
    QTest::newRow("shorter side 960 stays") << QSize(1500, 960) << QSize(1500, 960);
    QTest::newRow("small stays") << QSize(40, 30) << QSize(40, 30);
}

void TestHistogramEqualization::scaleDown()
{
    QFETCH(QSize, source);
    QFETCH(QSize, copy);
    const QRgb colour = qRgb(30, 140, 220);
    FilterHistogramEqualizationWorker worker;
    FilterWorkerController controller(3);
    // This calls the scaling step without going through run(), so the controller has to be
    // attached and detached here.
    worker.setController(&controller);
    const QImage scaled = worker.scaleDownForProcessing(filledPhoto(source, colour), 0, 100);
    worker.setController(nullptr);
    QCOMPARE(scaled.size(), copy);
    QCOMPARE(scaled.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(scaled.pixel(copy.width() / 2, copy.height() / 2), colour);
    // A single-colour picture must keep its exact colour, and the last pixel shows that the final
    // row and column were filled too.
    QCOMPARE(scaled.pixel(copy.width() - 1, copy.height() - 1), colour);
}

void TestHistogramEqualization::zeroAmountIsTheStraightLine_data()
{
    QTest::addColumn<int>("level");
    // 0 and 1 share a bin, as do 254 and 255, so both members of a pair map to the same result: 2
    // at the dark end, 255 at the bright end.
    for (int level : {0, 1, 2, 100, 201, 254, 255})
        QTest::newRow(qPrintable(QStringLiteral("level %1").arg(level))) << level;
}

void TestHistogramEqualization::zeroAmountIsTheStraightLine()
{
    QFETCH(int, level);
    FilterHistogramEqualizationWorker worker;
    const QImage result = run(worker, grey(QSize(20, 10), level), {{"amount", 0}, {"radius", 50}});
    const int expected = straightLine(level);
    // Guards the helper itself: the straight line may lift a level by at most 2 and never darkens
    // one of these levels.
    QVERIFY(expected >= level && expected <= level + 2);
    QCOMPARE(result.size(), QSize(20, 10));
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(result.pixel(7, 4), qRgb(expected, expected, expected));
    // Without a limit the window does not matter: every pixel of a pattern maps alone.
    const QImage pattern = greyPattern(33, 21);
    // Neighbouring pixels differ here, so any influence of the window on the table would break the
    // per-pixel prediction.
    const QImage mapped = run(worker, pattern, {{"amount", 0}, {"radius", 0}});
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x) {
            const int v = straightLine(qRed(pattern.pixel(x, y)));
            QCOMPARE(mapped.pixel(x, y), qRgb(v, v, v));
        }
}

void TestHistogramEqualization::uniformPictureWithClipLimit_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("level");
    QTest::newRow("amount 50, level 60") << 50 << 60;
    QTest::newRow("amount 100, level 60") << 100 << 60;
    QTest::newRow("amount 100, level 200") << 100 << 200;
}

void TestHistogramEqualization::uniformPictureWithClipLimit()
{
    QFETCH(int, amount);
    QFETCH(int, level);
    const double c = FilterHistogramEqualizationWorker::clipLevel(amount);
    // All pixels fall into one bin. It keeps the share c, and the excess 1 - c is spread evenly
    // over 128 bins, so the running sum up to that bin is c + (bin + 1) * (1 - c) / 128. For
    // amount 50 and level 60: 0.007 + 31 * 0.993 / 128 = 0.2475, times 255 is about 63.
    const double expected = 255.0 * (c + (level / 2 + 1) * (1 - c) / 128);
    FilterHistogramEqualizationWorker worker;
    const QImage result = run(worker, grey(QSize(24, 16), level), {{"amount", amount}, {"radius", 50}});
    const QRgb p = result.pixel(11, 8);
    // One level of tolerance absorbs the rounding of the stored table and of the final pixel.
    QVERIFY2(qAbs(qRed(p) - expected) <= 1.0, qPrintable(QStringLiteral("%1 for %2").arg(qRed(p)).arg(expected)));
    QCOMPARE(qGreen(p), qRed(p));
    QCOMPARE(qBlue(p), qRed(p));
}

void TestHistogramEqualization::saturationBoost()
{
    const QRgb colour = qRgb(150, 110, 90);
    int h, s, l;
    ColorUtil::rgbToHsl(qRed(colour), qGreen(colour), qBlue(colour), &h, &s, &l);
    FilterHistogramEqualizationWorker worker;
    // The first run leaves saturation out, which must act as no boost; it separates the effect of
    // the lightness table from that of the boost.
    const QImage plain = run(worker, filledPhoto(QSize(10, 8), colour), {{"amount", 0}, {"radius", 50}});
    const QImage boosted =
            run(worker, filledPhoto(QSize(10, 8), colour), {{"amount", 0}, {"radius", 50}, {"saturation", 50}});
    int ph, ps, pl, bh, bs, bl;
    ColorUtil::rgbToHsl(qRed(plain.pixel(3, 3)), qGreen(plain.pixel(3, 3)), qBlue(plain.pixel(3, 3)), &ph, &ps, &pl);
    ColorUtil::rgbToHsl(qRed(boosted.pixel(3, 3)), qGreen(boosted.pixel(3, 3)), qBlue(boosted.pixel(3, 3)), &bh, &bs,
                        &bl);
    QVERIFY2(qAbs(ps - s) <= 2, qPrintable(QString::number(ps)));
    // The boost is relative: 50 multiplies the saturation by 1.5. The tolerances cover the
    // rounding of going to HSL and back through 8-bit channels.
    QVERIFY2(qAbs(bs - int(s + s * 50 / 100.0)) <= 3, qPrintable(QStringLiteral("%1 for %2").arg(bs).arg(s)));
    // Lightness must follow the table whether or not saturation is raised. Here it is (150 + 90) /
    // 2 = 120, which maps to 122.
    QVERIFY(qAbs(pl - straightLine(l)) <= 1 && qAbs(bl - straightLine(l)) <= 1);
    QVERIFY(qAbs(bh - h) <= 2);
}

void TestHistogramEqualization::alphaIsKept()
{
    QImage photo = greyPattern(12, 9);
    // The image is premultiplied and setPixel stores the value as given, so the colour has to be
    // premultiplied first.
    photo.setPixel(4, 4, qPremultiply(qRgba(240, 200, 180, 90)));
    // Alpha 0 is the edge case: there is no colour to recover by dividing by alpha.
    photo.setPixel(5, 4, 0);
    FilterHistogramEqualizationWorker worker;
    const QImage result = run(worker, photo, {{"amount", 100}, {"radius", 100}, {"saturation", 80}});
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const QRgb p = result.pixel(x, y);
            QCOMPARE(qAlpha(p), qAlpha(photo.pixel(x, y)));
            // In premultiplied format no colour channel may exceed alpha. Strong equalization and
            // saturation would break this if applied without scaling back by alpha.
            QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
        }
}

void TestHistogramEqualization::scaledCopyRemapsTheFullPicture()
{
    // A shorter side above 960: the tables come from a reduced copy, the result keeps the size.
    FilterHistogramEqualizationWorker worker;
    // The copy is about 990 x 960, so the corner (999, 969) lies outside it and the table lookup
    // must convert full-size coordinates to those of the copy.
    const QImage result = run(worker, grey(QSize(1000, 970), 100), {{"amount", 0}, {"radius", 10}});
    QCOMPARE(result.size(), QSize(1000, 970));
    const int v = straightLine(100);
    for (const QPoint& at : {QPoint(0, 0), QPoint(999, 969), QPoint(500, 485), QPoint(999, 0)})
        QCOMPARE(result.pixel(at), qRgb(v, v, v));
}

void TestHistogramEqualization::storedValuesAreBounded()
{
    const QImage photo = greyPattern(16, 12);
    FilterHistogramEqualizationWorker worker;
    // Converting NaN to an integer is undefined in C++, so such a value has to be caught before
    // any cast.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An amount beyond 100 is 100; one that is not a number is 0; a window of any size works.
    QCOMPARE(run(worker, photo, {{"amount", 1e12}, {"radius", 1e12}}),
             run(worker, photo, {{"amount", 100}, {"radius", 1000}}));
    // With amount 0 the window has no effect on the result, so a radius of 1 can stand opposite
    // the NaN radius.
    QCOMPARE(run(worker, photo, {{"amount", nan}, {"radius", nan}, {"saturation", nan}}),
             run(worker, photo, {{"amount", 0}, {"radius", 1}}));
    // A negative radius must still give a picture of the right size; its pixels are left open.
    QCOMPARE(run(worker, photo, {{"amount", 30}, {"radius", -40}}).size(), photo.size());
}

void TestHistogramEqualization::pageOpensWithItsOwnSettings()
{
    const QImage photo = greyPattern(40, 30);
    PageEditor editor(photo);
    // This page is created but not opened, to see the initial choice of the type group: 1 here, 0
    // once a page has been opened below. It is destroyed before the second page is made.
    std::unique_ptr<EditorPropertyHistogramEqualization> fresh(qobject_cast<EditorPropertyHistogramEqualization*>(
            EditorPropertyFactory::create("HistEqualization", editor.area, editor.area)));
    QVERIFY(fresh);
    QCOMPARE(fresh->typeGroup()->checkedId(), 1);
    fresh.reset();

    // The stored action carries 80, 90 and type 1, yet the page is expected to open with 5, 50 and
    // type 0: earlier settings are not taken over.
    auto page = openShownPage<EditorPropertyHistogramEqualization>(
            editor, "HistEqualization", ActionProperty("HistEqualization", {{"amount", 80.0}, {"radius", 90.0}, {"type", 1u}}));
    QVERIFY(page);
    QCOMPARE(page->amountBox()->minimum(), 0.0);
    QCOMPARE(page->amountBox()->maximum(), 100.0);
    QCOMPARE(page->radiusBox()->minimum(), 10.0);
    QCOMPARE(page->radiusBox()->maximum(), 100.0);
    QCOMPARE(page->amountBox()->value(), 5.0);
    QCOMPARE(page->radiusBox()->value(), 50.0);
    QCOMPARE(page->typeGroup()->checkedId(), 0);
    // The type buttons stay hidden even on a shown page, but they exist and carry their texts.
    for (QAbstractButton* button : page->typeGroup()->buttons())
        QVERIFY(!button->isVisible());
    QCOMPARE(page->typeGroup()->button(0)->text(), QStringLiteral("A"));
    QCOMPARE(page->typeGroup()->button(1)->text(), QStringLiteral("B"));
    FilterHistogramEqualizationWorker reference;
    const QImage expected = run(reference, photo, {{"amount", 5.0}, {"radius", 50.0}});
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), expected, 10000);
    // The spy is attached after the page has settled, so requests from the opening preview are not
    // counted.
    QVERIFY(pageSettled(page.get()));

    QSignalSpy sent(page->processor(), &FilterProcessor::processRequested);
    // Changing one slider must lead to a request that carries the full parameter set, with the
    // untouched radius and type included.
    page->amountBox()->setValue(60);
    QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 10000);
    const ActionProperty built = sentAt(sent, 0);
    QCOMPARE(built.name(), QStringLiteral("HistEqualization"));
    QCOMPARE(built.value("amount").toDouble(), 60.0);
    QCOMPARE(built.value("radius").toDouble(), 50.0);
    // The variant type is checked apart from the value, because toUInt would also accept a signed
    // integer or a double.
    QCOMPARE(built.value("type").userType(), int(QMetaType::UInt));
    QCOMPARE(built.value("type").toUInt(), 0u);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), run(reference, photo, built.parameters()), 10000);
    QVERIFY(pageSettled(page.get()));
    // Deactivated while editor is still alive; page is declared later and is therefore destroyed
    // first.
    page->deactivate();
}

void TestHistogramEqualization::pageApplyAndUndo()
{
    const QImage photo = greyPattern(40, 30);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyHistogramEqualization>(editor, "HistEqualization");
    QVERIFY(page);
    FilterHistogramEqualizationWorker reference;
    const QImage expected = run(reference, photo, {{"amount", 5.0}, {"radius", 50.0}});
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), expected, 10000);
    QVERIFY(pageSettled(page.get()));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The history starts with one entry for the opened picture, so applying brings the count to 2
    // and the new action sits at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("HistEqualization"));
    // The entry is named with the page's own text, not after its place in the filter list.
    QCOMPARE(recorded.text(), QStringLiteral("HDR"));
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(3, 3), expected.pixel(3, 3), 10000);
    // Replaying the recorded parameters must reproduce the applied picture, so the entry has to
    // hold everything the worker needs.
    QCOMPARE(run(reference, photo, recorded.parameters()), expected);
    history->undo();
    // Compared without polling: undo must have restored the picture by the time it returns.
    QCOMPARE(editor.area->currentImage().pixel(3, 3), photo.pixel(3, 3));
}

// The pages are widgets and need a full application object, so the guiless main would not do here.
QTEST_MAIN(TestHistogramEqualization)
#include "tst_histogramequalization.moc"
