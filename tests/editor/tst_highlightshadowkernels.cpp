/*
 * Runs the HighlightShadowMask and HighlightShadow kernels on small images and compares the pixels
 * they return with fixed values or with a one-band run. The mask kernel turns a picture into an
 * opaque grey pattern, and HighlightShadow receives the address of such a pattern among its
 * parameters and shifts each pixel's lightness by the amounts and gammas given there. Some tests
 * build a uniform pattern by hand to pin the arithmetic, others chain the two kernels as a picture
 * would pass through them. Repeating a case with 1, 3 and 16 threads shows that the split into
 * bands leaves no trace in the result.
 */
#include "KernelTestSupport.h"

#include <QtTest>

#include <climits>

namespace {

// Packs the bytes in QImage's ARGB32 order. Nothing is masked, so a component outside 0 to 255
// would spill into its neighbours.
quint32 rgb(int r, int g, int b, int a = 255)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// Pixels are compared as hex text so that a failure prints readable channels instead of one large
// decimal number.
QString hex(quint32 v)
{
    return QString::number(v, 16);
}

} // namespace

// Qt Test pairs a slot with its rows by name: X_data fills the table that X fetches, so the two
// must be renamed together, and the column names must match the QFETCH variables.
class TestHighlightShadowKernels : public QObject {
    Q_OBJECT

private slots:
    void maskPixel_data();
    void maskPixel();
    void maskBandedEqualsWhole();
    void lightness_data();
    void lightness();
    void bandedEqualsWhole_data();
    void bandedEqualsWhole();
    void unusablePatternWritesNothing_data();
    void unusablePatternWritesNothing();
    void oddGammasStayInRange_data();
    void oddGammasStayInRange();
};

void TestHighlightShadowKernels::maskPixel_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("white gives opaque black") << rgb(255, 255, 255) << rgb(0, 0, 0);
    QTest::newRow("black gives opaque white") << rgb(0, 0, 0) << rgb(255, 255, 255);
    // 255 x 11 / 32 is 87 in whole numbers, and the inverse 255 - 87 is 168.
    QTest::newRow("red weighs 11 of 32") << rgb(255, 0, 0) << rgb(168, 168, 168);
    // The stored bytes count even at alpha 0: 255 - 128 gives 127, and the result is opaque
    // although the source is not.
    QTest::newRow("transparent: opaque grey of the stored bytes") << rgb(128, 128, 128, 0) << rgb(127, 127, 127);
}

void TestHighlightShadowKernels::maskPixel()
{
    QFETCH(quint32, pixel);
    QFETCH(quint32, expected);
    // Sixteen threads for four rows also covers having more bands than rows.
    for (int threads : {1, 3, 16}) {
        const QImage out = runKernel(threads, "HighlightShadowMask", solid(3, 4, pixel), {});
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(hex(px(out, x, y)), hex(expected));
    }
}

void TestHighlightShadowKernels::maskBandedEqualsWhole()
{
    const QImage src = generatedPicture(23, 19, 3);
    const QImage whole = runKernel(1, "HighlightShadowMask", src, {});
    QCOMPARE(runKernel(3, "HighlightShadowMask", src, {}), whole);
    QCOMPARE(runKernel(16, "HighlightShadowMask", src, {}), whole);
}

void TestHighlightShadowKernels::lightness_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("shadow");
    QTest::addColumn<int>("highlight");
    QTest::addColumn<quint32>("expected");
    // Mask 255 gives full shadow weight and no highlight weight; mask 0 the other way round.
    QTest::newRow("shadow 50 on lightness 100: 149") << rgb(100, 100, 100) << 255 << 50 << 50 << rgb(149, 149, 149);
    QTest::newRow("shadow 150 on lightness 100: 199 then 227")
        << rgb(100, 100, 100) << 255 << 150 << 0 << rgb(227, 227, 227);
    QTest::newRow("highlight 50 on lightness 200: 173") << rgb(200, 200, 200) << 0 << 50 << 50 << rgb(173, 173, 173);
    QTest::newRow("shadow -50 darkens: 2 x 100 - 149") << rgb(100, 100, 100) << 255 << -50 << 0 << rgb(51, 51, 51);
    QTest::newRow("highlight -50 brightens: 2 x 200 - 173")
        << rgb(200, 200, 200) << 0 << 0 << -50 << rgb(227, 227, 227);
    // At gamma 2 the mask weighs 128 x 128 / 255, about 64. 50 x 64 / 255 is 12 whole percent, and
    // 12 percent of the way from 100 to the full-strength 199 is 111.
    QTest::newRow("mask 128: shadow weight 64 of 255") << rgb(100, 100, 100) << 128 << 50 << 0 << rgb(111, 111, 111);
    // The same weight of 64 set against alpha 128 gives 50 x 64 / 128 = 25 percent, which lands on
    // 124 instead of 111.
    QTest::newRow("half alpha: the weight counts against alpha")
        << rgb(100, 100, 100, 128) << 128 << 50 << 0 << rgb(124, 124, 124, 128);
    // Amounts of 0 do not skip the conversion, so blue comes back as 49 from whole-number HSL.
    QTest::newRow("both amounts 0: only the HSL round trip") << rgb(200, 100, 50) << 77 << 0 << 0 << rgb(200, 100, 49);
    QTest::newRow("a coloured pixel keeps hue and saturation")
        << rgb(200, 100, 50) << 255 << 50 << 0 << rgb(227, 173, 146);
    // Alpha 0 is the edge of weighing against alpha, where a plain division would have a zero
    // divisor.
    QTest::newRow("transparent takes the full amount and comes out black")
        << rgb(0, 0, 0, 0) << 128 << 50 << 50 << rgb(0, 0, 0, 0);
    // The extreme amounts must finish quickly as well as saturate. INT_MIN has no positive
    // counterpart in an int, so code that negates it there would overflow.
    QTest::newRow("a huge shadow amount ends at white") << rgb(100, 100, 100) << 255 << INT_MAX << 0
                                                        << rgb(255, 255, 255);
    QTest::newRow("a huge negative shadow amount ends at black")
        << rgb(100, 100, 100) << 255 << INT_MIN << 0 << rgb(0, 0, 0);
    QTest::newRow("a huge negative highlight amount on a negative lightness stays black")
        << rgb(100, 100, 100) << 255 << -100000 << INT_MIN << rgb(0, 0, 0);
}

void TestHighlightShadowKernels::lightness()
{
    QFETCH(quint32, pixel);
    QFETCH(int, mask);
    QFETCH(int, shadow);
    QFETCH(int, highlight);
    QFETCH(quint32, expected);
    // The mask travels in the red byte. Green and blue hold 9, so reading another channel would
    // change the result. The parameters carry the image's address, so it has to outlive the runs
    // below.
    const QImage pattern = solid(4, 3, rgb(mask, 9, 9));
    const QVariantMap p{{"pattern", ptr(&pattern)}, {"shadowAlpha", shadow},     {"shadowGamma", 2.0},
                        {"highlightAlpha", highlight}, {"highlightGamma", 3.0}};
    for (int threads : {1, 3, 16}) {
        const QImage out = runKernel(threads, "HighlightShadow", solid(4, 3, pixel), p);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(hex(px(out, x, y)), hex(expected));
    }
}

void TestHighlightShadowKernels::bandedEqualsWhole_data()
{
    QTest::addColumn<int>("shadow");
    QTest::addColumn<double>("shadowGamma");
    QTest::addColumn<int>("highlight");
    QTest::addColumn<double>("highlightGamma");
    QTest::addColumn<int>("side");
    QTest::newRow("defaults") << 50 << 2.0 << 50 << 3.0 << 29;
    // Amounts beyond 100 are applied in repeated steps, as 150 is in the lightness rows, and the
    // two signs differ here so that brightening and darkening meet in one run.
    QTest::newRow("strong and repeated") << 230 << 1.0 << -170 << 0.5 << 29;
    // One band this large looks opaque pixels up in its table; sixteen bands compute each pixel.
    QTest::newRow("defaults, table on one band") << 50 << 2.0 << 50 << 3.0 << 600;
    QTest::newRow("strong and repeated, table on one band") << 230 << 1.0 << -170 << 0.5 << 600;
}

void TestHighlightShadowKernels::bandedEqualsWhole()
{
    QFETCH(int, shadow);
    QFETCH(double, shadowGamma);
    QFETCH(int, highlight);
    QFETCH(double, highlightGamma);
    QFETCH(int, side);
    // Side 29 gives 29 x 21 and side 600 gives 600 x 450, since the height is rounded down.
    const QImage src = generatedPicture(side, side * 3 / 4, 6);
    // The pattern is made once on one band and shared by the runs, so a difference below can come
    // from HighlightShadow alone.
    const QImage pattern = runKernel(1, "HighlightShadowMask", src, {});
    const QVariantMap p{{"pattern", ptr(&pattern)}, {"shadowAlpha", shadow},     {"shadowGamma", shadowGamma},
                        {"highlightAlpha", highlight}, {"highlightGamma", highlightGamma}};
    const QImage whole = runKernel(1, "HighlightShadow", src, p);
    // Without this check a kernel that left the picture as it was would pass the band comparisons.
    QVERIFY(whole != src);
    QCOMPARE(runKernel(3, "HighlightShadow", src, p), whole);
    QCOMPARE(runKernel(16, "HighlightShadow", src, p), whole);
}

void TestHighlightShadowKernels::unusablePatternWritesNothing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    // A default QSize is invalid, so the test builds no image and leaves the pattern key out of
    // the parameters.
    QTest::newRow("no pattern") << QSize() << int(QImage::Format_Invalid);
    // The source is 6 x 6, so this pattern lacks one column and the next row's lacks one line.
    // Reading either at the source's full size would run past its pixels.
    QTest::newRow("a pattern too narrow") << QSize(5, 6) << int(QImage::Format_ARGB32);
    QTest::newRow("a pattern too short") << QSize(6, 5) << int(QImage::Format_ARGB32);
    QTest::newRow("an 8-bit pattern") << QSize(6, 6) << int(QImage::Format_Grayscale8);
}

void TestHighlightShadowKernels::unusablePatternWritesNothing()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QImage pattern;
    if (size.isValid()) {
        pattern = QImage(size, QImage::Format(format));
        pattern.fill(Qt::white);
    }
    // Both amounts are well above 0, so a kernel that did run would have visible work to do.
    QVariantMap p{{"shadowAlpha", 80}, {"highlightAlpha", 80}, {"shadowGamma", 2.0}, {"highlightGamma", 3.0}};
    if (!pattern.isNull())
        p.insert("pattern", ptr(&pattern));
    // The destination starts as this marker, and one overwritten pixel is enough to break the
    // equality.
    const QImage marker = solid(6, 6, rgb(1, 2, 3, 4));
    for (int threads : {1, 3, 16})
        QVERIFY(runKernel(threads, "HighlightShadow", generatedPicture(6, 6, 1), p, KernelWorker::Rows, marker) ==
                marker);
}

void TestHighlightShadowKernels::oddGammasStayInRange_data()
{
    QTest::addColumn<double>("gamma");
    QTest::addColumn<quint32>("expected");
    // Grey 100 under mask 128 with shadow and highlight 60.
    QTest::newRow("gamma 0: both weights full, 159 then 102") << 0.0 << rgb(102, 102, 102);
    // 159 is where the gamma 0 row stands before its highlight step, which shows that the
    // highlight part adds nothing here.
    QTest::newRow("negative gamma: full shadow weight, no highlight weight") << -2.0 << rgb(159, 159, 159);
    // 40 is grey 100 lowered by the full 60 percent, with no shadow lift before it.
    QTest::newRow("not a number: tables of 0, full highlight weight only") << qQNaN() << rgb(40, 40, 40);
}

void TestHighlightShadowKernels::oddGammasStayInRange()
{
    QFETCH(double, gamma);
    QFETCH(quint32, expected);
    const QImage pattern = solid(3, 3, rgb(128, 0, 0));
    const QVariantMap p{{"pattern", ptr(&pattern)}, {"shadowAlpha", 60},     {"shadowGamma", gamma},
                        {"highlightAlpha", 60},     {"highlightGamma", gamma}};
    const QImage out = runKernel(3, "HighlightShadow", solid(3, 3, rgb(100, 100, 100)), p);
    // The picture is uniform, so the centre pixel stands for the rest.
    QCOMPARE(hex(px(out, 1, 1)), hex(expected));
}

// The class is defined in a source file, so its moc output has to be included after it or the
// Q_OBJECT functions stay undefined.
QTEST_MAIN(TestHighlightShadowKernels)
#include "tst_highlightshadowkernels.moc"
