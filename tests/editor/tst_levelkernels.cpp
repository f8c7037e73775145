/*
 * Checks the Leveltest and LocalLevelEnhancement kernels, both run by name through runKernel,
 * against hand-written pixels and a slow reference. The reference builds a new 256-level histogram
 * for every pixel, picks a low and a high level from it and stretches the pixel's luminance
 * between them. Each test slot takes its rows from the _data slot of the same name, and the last
 * pair repeats both kernels over different band counts.
 */
#include "KernelTestSupport.h"

#include "editor/filter/ColorUtil.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>

namespace {

// Alpha is ignored, so a half-transparent pixel is weighed by its stored colour bytes.
int lum(quint32 p)
{
    return ColorUtil::luminance((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
}

// Folds an index past the border back inside, and the two sides differ. For n = 5, -1 becomes 1
// without repeating the edge, while 5 becomes 4 and repeats it, and 6 becomes 3. The modulo keeps
// far indices in range, so a window may be wider than the picture.
int mirror(int c, int n)
{
    c = std::abs(c);
    if (c >= n)
        c = (2 * n - (c % (2 * n)) - 1) % n;
    return c;
}

// Counts each pixel's window afresh, with the mirrored border, instead of sliding it.
QImage referenceLocalLevels(const QImage& src, int radius, double threshold)
{
    const int R = radius == 0 ? 10 : radius;
    const double clip = qBound(0.0, threshold, 30.0);
    // The count of pixels to pass over at either end: radius 2 at 10 percent gives 25 * 10 / 100 =
    // 2.5, rounded to 3, so lo is the level of the fourth darkest pixel.
    const int t = qRound((2.0 * R + 1) * (2.0 * R + 1) * clip / 100.0);
    QImage out(src.size(), src.format());
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            int counts[256] = {};
            for (int yy = y - R; yy <= y + R; ++yy)
                for (int xx = x - R; xx <= x + R; ++xx)
                    ++counts[lum(px(src, mirror(xx, src.width()), mirror(yy, src.height())))];
            // The starting values cover windows of a single level. All 255 leaves lo at 255 and
            // all 0 leaves hi at 0, so hi > lo fails and the division below never sees zero.
            int lo = 255, hi = 0;
            for (int i = 0, s = 0; i < 255; ++i)
                if ((s += counts[i]) > t) {
                    lo = i;
                    break;
                }
            for (int k = 255, s = 0; k >= 1; --k)
                if ((s += counts[k]) > t) {
                    hi = k;
                    break;
                }
            const quint32 p = px(src, x, y);
            int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            const int a = p >> 24;
            if (hi > lo && !(lo == 0 && hi == 255)) {
                const int l = lum(p);
                // Levels outside lo..hi occur only when clipping passed them over. Inside, lo maps
                // to 0 and hi to 254, so 255 marks a pixel brighter than hi.
                ColorUtil::setLum(r, g, b, l < lo ? 0 : l > hi ? 255 : (l - lo) * 254 / (hi - lo));
            }
            // Stretching can lift a channel over alpha, which a premultiplied pixel must not have.
            r = qBound(0, r, a), g = qBound(0, g, a), b = qBound(0, b, a);
            reinterpret_cast<quint32*>(out.scanLine(y))[x] =
                (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
        }
    }
    return out;
}

} // namespace

class TestLevelKernels : public QObject {
    Q_OBJECT
private slots:
    void leveltest_data();
    void leveltest();
    void localLevelsMatchCountedWindows_data();
    void localLevelsMatchCountedWindows();
    void localLevelValues_data();
    void localLevelValues();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

void TestLevelKernels::leveltest_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<QVector<quint32>>("input");
    QTest::addColumn<QVector<quint32>>("expected");
    QTest::newRow("255 turns opaque pixels white, colours stay under alpha")
        << 255 << QVector<quint32>{0xff102030u, 0x80102030u, 0u} << QVector<quint32>{0xffffffffu, 0x80808080u, 0u};
    QTest::newRow("-255 turns black") << -255 << QVector<quint32>{0xff102030u, 0x80708090u}
                                      << QVector<quint32>{0xff000000u, 0x80000000u};
    QTest::newRow("40 adds to each channel") << 40 << QVector<quint32>{0xff102030u, 0xfff0e0d0u}
                                             << QVector<quint32>{0xff384858u, 0xfffffff8u};
    QTest::newRow("0 keeps valid pixels") << 0 << QVector<quint32>{0xff102030u, 0x40102030u}
                                          << QVector<quint32>{0xff102030u, 0x40102030u};
}

void TestLevelKernels::leveltest()
{
    QFETCH(int, amount);
    QFETCH(QVector<quint32>, input);
    QFETCH(QVector<quint32>, expected);
    QCOMPARE(runKernel(1, "Leveltest", row(input), {{"amount", amount}}), row(expected));
}

void TestLevelKernels::localLevelsMatchCountedWindows_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<double>("threshold");
    QTest::newRow("radius 1, no clipping") << 1 << 0.0;
    QTest::newRow("radius 2 clips 10 percent") << 2 << 10.0;
    QTest::newRow("radius 0 means 10, past the picture") << 0 << 5.0;
    QTest::newRow("radius 25 mirrors several times") << 25 << 3.0;
    // Clamped, the count is 9 * 30 / 100 = 2.7, rounded to 3; at 80 percent it would be 7 of 9
    // pixels.
    QTest::newRow("threshold above 30 counts as 30") << 1 << 80.0;
    // Past radius 4 the windows move by column histograms; radius 4 and below count pixels.
    QTest::newRow("radius 4 by single counts") << 4 << 6.0;
    QTest::newRow("radius 5 by columns") << 5 << 6.0;
    QTest::newRow("radius 41") << 41 << 4.0;
    QTest::newRow("radius 60, no clipping") << 60 << 0.0;
}

void TestLevelKernels::localLevelsMatchCountedWindows()
{
    QFETCH(int, radius);
    QFETCH(double, threshold);
    for (const QImage& src : {generatedPicture(9, 7, 12), generatedPicture(47, 23, 5)})
        QCOMPARE(runKernel(3, "LocalLevelEnhancement", src, {{"radius", radius}, {"threshold", threshold}}),
                 referenceLocalLevels(src, radius, threshold));
}

// No threshold is passed, and the expected values are those of an unclipped window.
void TestLevelKernels::localLevelValues_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QImage>("expected");
    // lo equals hi here, so nothing is stretched.
    QTest::newRow("uniform picture stays") << solid(6, 5, 0xff406080u) << 2 << solid(6, 5, 0xff406080u);
    // The middle window holds 0 and 255 and keeps its pixel; the last one mirrors to 90, 255, 255.
    QTest::newRow("window spanning 0 to 255 keeps its centre")
        << row({grey(0), grey(90), grey(255)}) << 1 << row({grey(0), grey(90), grey(254)});
    // The second window holds 40, 160, 100: lo 40, hi 160, so 160 -> 254; the third 160, 100, 100.
    QTest::newRow("a pixel at hi becomes 254, not 255")
        << row({grey(40), grey(160), grey(100), grey(100), grey(100)}) << 1
        << row({grey(0), grey(254), grey(0), grey(100), grey(100)});
}

void TestLevelKernels::localLevelValues()
{
    QFETCH(QImage, source);
    QFETCH(int, radius);
    QFETCH(QImage, expected);
    QCOMPARE(runKernel(1, "LocalLevelEnhancement", source, {{"radius", radius}}), expected);
}

void TestLevelKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("Leveltest") << "Leveltest" << QVariantMap{{"amount", -30}};
    // With radius 3 a window reaches three rows up and down, so a band depends on source rows
    // outside it.
    QTest::newRow("LocalLevelEnhancement") << "LocalLevelEnhancement" << QVariantMap{{"radius", 3}, {"threshold", 2.0}};
}

void TestLevelKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    verifySameOnAnyBandCount(kernel, generatedPicture(17, 23, 4), params);
}

QTEST_GUILESS_MAIN(TestLevelKernels)
#include "tst_levelkernels.moc"
