/*
 * Runs the tone kernels by name on small pictures and compares packed ARGB pixels with written-out
 * numbers, with ColorUtil::blendPixel or with a second run. Most tests come in pairs: Qt Test
 * calls the _data slot to fill a table, then the slot of the same name once per row, which fetches
 * its columns, runs the kernel and compares. Parameters travel in a QVariantMap, where engines and
 * pattern images are raw addresses, so the objects behind them have to outlive the run. Several
 * tests repeat the work with other band counts or start from a prepared destination.
 */
#include "KernelTestSupport.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/WhiteBalanceEngine.h"

#include <QtTest>

#include <cmath>

namespace {

// Packs the channels without clamping or premultiplying. Callers pass 0..255 and, for a
// translucent pixel, no channel above a; a red of 256 would spill into the alpha bits.
quint32 rgb(int r, int g, int b, int a = 255)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

} // namespace

class TestToneKernels : public QObject {
    Q_OBJECT

private slots:
    void vibrance_data();
    void vibrance();
    void vignetteCornersAndCentre_data();
    void vignetteCornersAndCentre();
    void vignetteDitherStaysNearTheEdge();
    void whiteBlack_data();
    void whiteBlack();
    void whiteBlackInPlace();
    void whiteBlackOutOfRangeAmountsStayInRange();
    void highlightShadowTest_data();
    void highlightShadowTest();
    void missingPointersLeaveDestination_data();
    void missingPointersLeaveDestination();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

void TestToneKernels::vibrance_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<quint32>("input");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("grey stays at +100") << 100 << grey(77) << grey(77);
    QTest::newRow("grey stays at -100") << -100 << grey(200) << grey(200);
    QTest::newRow("amount 0 keeps a colour") << 0 << rgb(90, 120, 100) << rgb(90, 120, 100);
    QTest::newRow("full saturation is not changed") << 100 << rgb(255, 0, 0) << rgb(255, 0, 0);
    // The gap between the largest and smallest channel grows from 120 - 90 = 30 to 127 - 69 = 58,
    // while the order of the channels stays the same.
    QTest::newRow("dull colour nearly doubles its spread") << 100 << rgb(90, 120, 100) << rgb(69, 127, 88);
    QTest::newRow("barely saturated colour at -100 turns grey") << -100 << rgb(130, 128, 128) << grey(128);
    QTest::newRow("saturated colour moves little at +50") << 50 << rgb(200, 100, 50) << rgb(202, 99, 48);
    QTest::newRow("saturated colour moves little at -50") << -50 << rgb(200, 100, 50) << rgb(197, 100, 51);
    // Same colour as the opaque row above, which gives green 127. Alpha is 124 here, so green
    // stops at 124 to remain valid premultiplied data; red and blue lie below it and keep 69 and
    // 88.
    QTest::newRow("result limited to alpha") << 100 << rgb(90, 120, 100, 124) << rgb(69, 124, 88, 124);
}

void TestToneKernels::vibrance()
{
    QFETCH(int, amount);
    QFETCH(quint32, input);
    QFETCH(quint32, expected);
    // The picture holds the same pixel twice and the second one is compared, so a kernel that
    // handles just the start of a row fails. Hex strings make a mismatch readable channel by
    // channel.
    const QImage out = runKernel(1, "Vibrance", row({input, input}), {{"amount", amount}});
    QCOMPARE(QString::number(px(out, 1, 0), 16), QString::number(expected, 16));
}

void TestToneKernels::vignetteCornersAndCentre_data()
{
    QTest::addColumn<int>("blendType");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<quint32>("corner");
    // 200 x 100 at amount 80: opacity 72 % in the corners (beyond the outer radius), centre kept.
    QTest::newRow("black") << 0 << grey(255) << ColorUtil::blendPixel(grey(255), grey(0), ColorUtil::Normal, 72);
    QTest::newRow("white") << 1 << grey(40) << ColorUtil::blendPixel(grey(40), grey(255), ColorUtil::Normal, 72);
    // Dodge and burn take the picture's own colour as the blend layer, hence grey(100) twice,
    // where the black and white kinds blend towards a fixed colour.
    QTest::newRow("dodge") << 2 << grey(100)
                           << ColorUtil::blendPixel(grey(100), grey(100), ColorUtil::ColorDodge, 72);
    QTest::newRow("burn") << 3 << grey(100) << ColorUtil::blendPixel(grey(100), grey(100), ColorUtil::ColorBurn, 72);
    QTest::newRow("unknown kind keeps the picture") << 9 << grey(100) << grey(100);
}

void TestToneKernels::vignetteCornersAndCentre()
{
    QFETCH(int, blendType);
    QFETCH(quint32, colour);
    QFETCH(quint32, corner);
    // Guards the table itself: if the expected corner equalled the input, a kernel that did
    // nothing would pass. Kind 9 is exempt because there the unchanged picture is the expected
    // result.
    QVERIFY(corner != colour || blendType == 9);
    const QImage out = runKernel(3, "Vignette", solid(200, 100, colour),
                                 {{"amount", 80}, {"size", 0}, {"blendType", blendType}});
    for (const QPoint& p : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99)})
        QCOMPARE(QString::number(px(out, p.x(), p.y()), 16), QString::number(corner, 16));
    QCOMPARE(QString::number(px(out, 100, 50), 16), QString::number(colour, 16));
    // A second inner point, off both axes and about 31.6 pixels from the centre, so the kept area
    // is shown to be more than the single middle pixel.
    QCOMPARE(QString::number(px(out, 130, 60), 16), QString::number(colour, 16));
}

void TestToneKernels::vignetteDitherStaysNearTheEdge()
{
    // amount 50, size 0: m = 60, feather 50 %, outer factor 100; radii from the diagonal.
    const int W = 160, H = 120;
    const double diag = std::sqrt(double(W * W + H * H));
    // With 160 x 120 the diagonal is exactly 200, which gives outer = 100, inner = 100 - 50 = 50
    // and J = int(1.6) = 1. The tolerance is then 2 * (1 + 1) = 4, so pixels nearer than 46 to the
    // centre must be untouched.
    const double outer = 100 * diag / 200.0, inner = outer - 50 * outer / 100.0;
    const int J = int(std::max(1.0, diag * 8.0 / 1000.0));
    const QImage src = generatedPicture(W, H, 5);
    // The output is checked for channels above alpha further down, which says something about the
    // kernel only if the input already obeys that rule.
    QVERIFY(channelsWithinAlpha(src));
    const QImage zero = runKernel(3, "Vignette", src, {{"amount", 0}});
    QCOMPARE(zero, src);
    // The results of the three band counts are not compared with one another; each run has to meet
    // the same distance limits by itself.
    for (int threads : {1, 3, 16}) {
        const QImage out = runKernel(threads, "Vignette", src, {{"amount", 50}, {"size", 0}, {"blendType", 0}});
        QVERIFY(channelsWithinAlpha(out));
        int changedInside = 0, keptOutside = 0, darkened = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double d = std::hypot(x - W / 2.0, y - H / 2.0);
                const quint32 in = px(src, x, y), o = px(out, x, y);
                // The jitter and the truncation move the measured distance by less than 2 (J + 1).
                if (d + 2 * (J + 1) < inner && o != in)
                    ++changedInside;
                if (d - 2 * (J + 1) > outer && o != ColorUtil::blendPixel(in, 0xff000000u, ColorUtil::Normal, 60))
                    ++keptOutside;
                if (o != in)
                    ++darkened;
            }
        QCOMPARE(changedInside, 0);
        QCOMPARE(keptOutside, 0);
        // Counts changed pixels of whatever direction. More than 4800 of the 19200 must differ,
        // otherwise an effect that is hardly there would satisfy the inner check.
        QVERIFY(darkened > W * H / 4);
    }
}

void TestToneKernels::whiteBlack_data()
{
    QTest::addColumn<int>("white");
    QTest::addColumn<int>("black");
    QTest::addColumn<quint32>("input");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("both off copy") << 0 << 0 << rgb(200, 100, 3) << rgb(200, 100, 3);
    // 200 * 4/3 is 266.7 and stops at 255, 100 becomes 133, and 0 stays 0 because white scales
    // from the black end.
    QTest::newRow("white 100 stretches by 4/3") << 100 << 0 << rgb(200, 100, 0) << rgb(255, 133, 0);
    // Black scales the distance to 255: 0 gives 255 - 255 * 0.8 = 51, 100 gives 255 - 155 * 0.8 =
    // 131, and 255 has no distance left to scale.
    QTest::newRow("black 100 lifts by 0.8 towards 255") << 0 << 100 << rgb(0, 100, 255) << rgb(51, 131, 255);
    // Fixes the order, white first and then black: 150 * 4/3 = 200, then 255 - 55 * 0.8 = 211.
    // Black first would lift 0 to 51 and then stretch it to 68 instead of leaving 51.
    QTest::newRow("both") << 100 << 100 << rgb(0, 100, 150) << rgb(51, 157, 211);
    QTest::newRow("limited to alpha") << 0 << 100 << rgb(0, 100, 128, 128) << rgb(51, 128, 128, 128);
}

void TestToneKernels::whiteBlack()
{
    QFETCH(int, white);
    QFETCH(int, black);
    QFETCH(quint32, input);
    QFETCH(quint32, expected);
    const QImage out = runKernel(1, "WhiteBlack", row({input}), {{"whiteAmount", white}, {"blackAmount", black}});
    QCOMPARE(QString::number(px(out, 0, 0), 16), QString::number(expected, 16));
}

void TestToneKernels::whiteBlackInPlace()
{
    FilterWorkerController controller(3);
    KernelWorker worker;
    worker.setController(&controller);
    QImage image = generatedPicture(33, 21, 4);
    // Computed before the in-place run, since that run overwrites the picture it reads from.
    const QImage expected = runKernel(1, "WhiteBlack", image, {{"whiteAmount", 60}, {"blackAmount", 30}});
    FilterThreadWorkerReq req;
    req.name = "WhiteBlack";
    req.setImages(image, image);
    worker.runKernelRows(&req, {{"whiteAmount", 60}, {"blackAmount", 30}}, false, 0, 100);
    QCOMPARE(image, expected);
    // Rebuilds the starting picture to prove that the run changed something; equality with
    // expected alone would also hold if both runs had left the pixels as they were.
    QVERIFY(image != generatedPicture(33, 21, 4));
}

void TestToneKernels::whiteBlackOutOfRangeAmountsStayInRange()
{
    // The rows fit a white scale of 400 / (400 - amount), which is infinite at 400. Level 1 then
    // goes to 255, but 0 times infinity is NaN and has to end as 0; converting NaN to an integer
    // is undefined in C++, so it must be caught earlier.
    const QImage out = runKernel(1, "WhiteBlack", row({grey(0), grey(1), grey(128)}), {{"whiteAmount", 400}});
    QCOMPARE(px(out, 0, 0), grey(0));
    QCOMPARE(px(out, 1, 0), grey(255));
    QCOMPARE(px(out, 2, 0), grey(255));
    // At 500 the same scale is 400 / -100 = -4, so 100 becomes -400 and is held at 0.
    const QImage negative = runKernel(1, "WhiteBlack", row({grey(100)}), {{"whiteAmount", 500}});
    QCOMPARE(px(negative, 0, 0), grey(0));
    // A black amount of -400 divides by zero, below it the scale turns negative: still levels.
    const QImage blackInfinite = runKernel(1, "WhiteBlack", row({grey(100), grey(255)}), {{"blackAmount", -400}});
    QCOMPARE(px(blackInfinite, 0, 0), grey(0));
    // Level 255 has distance 0 to white, so this is the 0 times infinity case again, with 0
    // expected.
    QCOMPARE(px(blackInfinite, 1, 0), grey(0));
    const QImage blackNegative = runKernel(1, "WhiteBlack", row({grey(100)}), {{"blackAmount", -500}});
    QCOMPARE(px(blackNegative, 0, 0), grey(255));
}

void TestToneKernels::highlightShadowTest_data()
{
    QTest::addColumn<int>("patternLevel");
    QTest::addColumn<int>("highlightAlpha");
    QTest::addColumn<quint32>("input");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("black pattern crushes a dark grey") << 0 << 100 << grey(64) << grey(0);
    QTest::newRow("black pattern lifts a light grey to white") << 0 << 100 << grey(200) << grey(255);
    // Differs from the first row just in highlightAlpha: the full share gives 0, half of it gives
    // 63.
    QTest::newRow("half highlight share mixes back") << 0 << 50 << grey(64) << grey(63);
    QTest::newRow("white pattern keeps white") << 255 << 100 << grey(200) << grey(255);
    QTest::newRow("transparent pixel stays clear") << 0 << 100 << 0u << 0u;
}

void TestToneKernels::highlightShadowTest()
{
    QFETCH(int, patternLevel);
    QFETCH(int, highlightAlpha);
    QFETCH(quint32, input);
    QFETCH(quint32, expected);
    // A single-colour pattern makes the result independent of which pattern pixel is sampled, so
    // its 3 x 2 size need not match the one-pixel input.
    const QImage pattern = solid(3, 2, grey(patternLevel));
    const QImage out = runKernel(1, "Test", row({input}),
                                 {{"pattern", ptr(&pattern)}, {"highlightAlpha", highlightAlpha}, {"shadowAlpha", 100},
                                  {"highlightGamma", 1.0}, {"shadowGamma", 1.0}});
    QCOMPARE(QString::number(px(out, 0, 0), 16), QString::number(expected, 16));
}

void TestToneKernels::missingPointersLeaveDestination_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::newRow("WhiteBalance without engine") << "WhiteBalance";
    QTest::newRow("Test without pattern") << "Test";
}

void TestToneKernels::missingPointersLeaveDestination()
{
    QFETCH(QString, kernel);
    // The destination is filled beforehand with a translucent colour unlike the source, so both a
    // cleared and a copied result would show up as a difference.
    const QImage before = solid(7, 5, 0x80102030u);
    const QImage out = runKernel(3, kernel, generatedPicture(7, 5), {}, KernelWorker::Rows, before);
    QCOMPARE(out, before);
}

void TestToneKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    // Static because the rows store addresses: this function has returned by the time the test
    // slot uses them, and locals would be gone.
    static WhiteBalanceEngine engine;
    static WhiteBalanceEngine luminous;
    static QImage pattern = generatedPicture(5, 3, 9);
    const WhiteBalanceEstimate e = estimateTemperature(qRgb(200, 180, 140));
    // Both engines get identical arguments, so the two white balance rows differ in the luminosity
    // setting alone.
    engine.prepare(0, 0, e.temperature, e.green, 0.5, 1.0, 1.0);
    luminous.setPreserveLuminosity(true);
    luminous.prepare(0, 0, e.temperature, e.green, 0.5, 1.0, 1.0);
    QTest::newRow("Vibrance +") << "Vibrance" << QVariantMap{{"amount", 70}};
    QTest::newRow("Vibrance -") << "Vibrance" << QVariantMap{{"amount", -40}};
    QTest::newRow("WhiteBalance") << "WhiteBalance" << QVariantMap{{"engine", ptr(&engine)}};
    QTest::newRow("WhiteBalance luminosity") << "WhiteBalance" << QVariantMap{{"engine", ptr(&luminous)}};
    QTest::newRow("WhiteBlack") << "WhiteBlack" << QVariantMap{{"whiteAmount", 40}, {"blackAmount", 20}};
    QTest::newRow("Test") << "Test"
                          << QVariantMap{{"pattern", ptr(&pattern)}, {"highlightAlpha", 70}, {"shadowAlpha", 60},
                                         {"highlightGamma", 1.4}, {"shadowGamma", 0.7}};
}

void TestToneKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    // 41 rows is a prime number, so from 2 to 40 bands the rows cannot be shared out equally and
    // uneven band heights are exercised.
    verifyAnyBandsChangeWithinAlpha(kernel, generatedPicture(67, 41, 2), params);
}

QTEST_GUILESS_MAIN(TestToneKernels)
#include "tst_tonekernels.moc"
