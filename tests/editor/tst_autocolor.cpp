/*
 * Checks the automatic colour correction worker on small synthetic images whose right result can
 * be computed by hand. The run helper builds a fresh controller and worker for each call, so no
 * state passes from one run to the next. The expected... helpers restate the rules in plain loops
 * over the stored pixel bytes and serve as the reference. Modes that go through Lab or YUV are
 * compared within a tolerance of 1, while the histogram modes are mostly compared exactly, which
 * makes the rounding in the helpers part of the test. Further tests cover thread counts, unknown
 * modes, empty images, channels with no usable gain and thresholds outside 0 to 100.
 */
#include "KernelTestSupport.h"

#include "editor/workers/FilterAutocolorWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/workers/FilterColorWorker.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// The fill value is stored as it is, so a translucent colour has to be passed already
// premultiplied. The callers here use opaque colours or fully transparent black, where both forms
// are the same.
QImage filled(QRgb colour, QSize size = QSize(4, 4))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A warm cast over a spread of levels, one translucent pixel.
QImage castPicture()
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // v runs from 30 at the first pixel to 240 at the last. The first pixel is (55, 35,
            // 10) and the last is (255, 245, 220), where red would be 265 without the limit.
            const int v = 30 + 14 * (4 * y + x);
            image.setPixel(x, y, qRgb(std::min(255, v + 25), v + 5, std::max(0, v - 20)));
        }
    // Premultiplied by alpha 160, (120, 100, 80) is stored as (75, 63, 50). It gives the tests a
    // pixel whose channels may not rise above 160, unlike the opaque ones.
    image.setPixel(2, 2, qPremultiply(qRgba(120, 100, 80, 160)));
    return image;
}

// Three threads are the default, so the ordinary tests already split the picture. The worker is
// called directly and the finished image comes back as the return value, so no event loop is
// needed.
QImage run(const QImage& source, const QVariantMap& parameters, int threads = 3)
{
    FilterWorkerController controller(threads);
    FilterAutocolorWorker worker;
    worker.setController(&controller);
    return worker.process(source, parameters, 0, 100);
}

// Compares the four stored bytes of each pixel, alpha included, and stops at the first one that
// differs by more than the tolerance. Images of different size count as different. Both images
// must hold 32 bits per pixel, because the scan lines are read as quint32.
bool within(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const quint32 p = reinterpret_cast<const quint32*>(a.constScanLine(y))[x];
            const quint32 q = reinterpret_cast<const quint32*>(b.constScanLine(y))[x];
            for (int shift : {0, 8, 16, 24})
                if (std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)) > tolerance)
                    return false;
        }
    return true;
}

// The "awb" rule written out: the mean a and b, each pixel moved by L / 100 of it times the rate.
QImage expectedAwb(const QImage& source, int threshold)
{
    const int n = source.width() * source.height();
    std::vector<float> lab(size_t(n) * 3);
    double sumA = 0, sumB = 0;
    for (int i = 0; i < n; ++i) {
        const quint32 p = reinterpret_cast<const quint32*>(source.constScanLine(i / source.width()))[i % source.width()];
        // The stored premultiplied values go in without being divided by alpha, so the translucent
        // pixel of castPicture counts as (75, 63, 50) in the means.
        ColorUtil::rgbToLab(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), &lab[3 * i], &lab[3 * i + 1],
                            &lab[3 * i + 2]);
        sumA += lab[3 * i + 1];
        sumB += lab[3 * i + 2];
    }
    // The rate runs from 0.5 to 1.5: threshold 0 gives 0.5, 50 gives 1 and 100 gives 1.5. So
    // threshold 0 is not a neutral setting in this mode.
    const double rate = threshold / 100.0 + 0.5;
    QImage result = source.copy();
    for (int i = 0; i < n; ++i) {
        const float L = lab[3 * i];
        // The shift grows with lightness. A pixel with L = 100 loses the whole mean times the
        // rate, one with L = 50 half of that, and black with L = 0 keeps its a and b.
        const float a = float(lab[3 * i + 1] - L / 100.0 * (sumA / n) * rate);
        const float b = float(lab[3 * i + 2] - L / 100.0 * (sumB / n) * rate);
        int r, g, bl;
        ColorUtil::labToRgb(L, a, b, &r, &g, &bl);
        auto* line = reinterpret_cast<quint32*>(result.scanLine(i / source.width()));
        // Alpha is carried over from the copy. The channels are limited to 0..255 here and not to
        // the pixel's alpha, unlike in mapped.
        line[i % source.width()] = (line[i % source.width()] & 0xff000000u) | (quint32(std::clamp(r, 0, 255)) << 16) |
                                   (quint32(std::clamp(g, 0, 255)) << 8) | quint32(std::clamp(bl, 0, 255));
    }
    return result;
}

// Counts of the stored red, green and blue values.
struct Counts {
    double h[3][256] = {};
    double n = 0;
};

// Each pixel counts once whatever its alpha, so n is width times height. The counts are doubles,
// which lets the sums and products built on them go on without integer overflow or integer
// division.
Counts countsOf(const QImage& image)
{
    Counts c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const quint32 p = reinterpret_cast<const quint32*>(image.constScanLine(y))[x];
            c.h[0][(p >> 16) & 0xff] += 1;
            c.h[1][(p >> 8) & 0xff] += 1;
            c.h[2][p & 0xff] += 1;
            c.n += 1;
        }
    return c;
}

// Rounds halves up, so 2.5 becomes 3, and limits the result to 0..255. The limits are tested on
// the double before the conversion to int, so huge values give 255 and NaN, which fails r > 0,
// gives 0.
int roundClamp(double v)
{
    const double r = std::floor(v + 0.5);
    return r > 0 ? (r >= 255 ? 255 : int(r)) : 0;
}

// Scans down from 255 for the brightest level that occurs. A histogram without entries gives 255,
// which keeps the result usable as a divisor; a channel that is entirely black gives 0.
int top(const double h[256])
{
    for (int i = 255; i >= 0; --i)
        if (h[i] > 0)
            return i;
    return 255;
}

// Applies f(channel, value) to red, green and blue, limited to the pixel's alpha.
template <class F>
QImage mapped(const QImage& source, F&& f)
{
    // Works on a copy, so the source stays available for comparison. The limit to alpha keeps the
    // pixel valid as premultiplied data: with alpha 160, a mapped value of 170 is stored as 160.
    QImage result = source.copy();
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            auto* p = reinterpret_cast<quint32*>(result.scanLine(y)) + x;
            const int a = int(*p >> 24);
            const int r = std::min(a, f(0, int((*p >> 16) & 0xff)));
            const int g = std::min(a, f(1, int((*p >> 8) & 0xff)));
            const int b = std::min(a, f(2, int(*p & 0xff)));
            *p = (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
        }
    return result;
}

// Grey world written out: each channel gained towards the average of the three means.
QImage expectedGray(const QImage& source, int threshold)
{
    const Counts c = countsOf(source);
    double mean[3];
    for (int k = 0; k < 3; ++k) {
        double s = 0;
        for (int i = 0; i < 256; ++i)
            s += i * c.h[k][i];
        mean[k] = s / c.n;
    }
    const double t = threshold / 100.0, g = t * (mean[0] + mean[1] + mean[2]) / 3;
    // The gain is the blended target divided by the channel's own mean, so at threshold 0 it is
    // mean / mean = 1. A channel with mean 0 has no such gain; the rows built with this helper use
    // castPicture, where all three means are above 0.
    return mapped(source, [&](int k, int v) { return roundClamp(v * (((1 - t) * mean[k] + g) / mean[k])); });
}

// White patch written out: red and blue gained so their brightest level moves to green's.
QImage expectedRetinex(const QImage& source, int threshold)
{
    const Counts c = countsOf(source);
    const double t = threshold / 100.0;
    const double mr = top(c.h[0]), mg = top(c.h[1]), mb = top(c.h[2]);
    // For castPicture the tops are 255, 245 and 220. At threshold 100 red is scaled by 245 / 255,
    // about 0.961, and blue by 245 / 220, about 1.114. At 30 the factors are 252 / 255 and 227.5 /
    // 220.
    const double f[3] = {((1 - t) * mr + t * mg) / mr, 1.0, ((1 - t) * mb + t * mg) / mb};
    return mapped(source, [&](int k, int v) { return k == 1 ? v : roundClamp(v * f[k]); });
}

// Quadratic mapping written out: mu v^2 + nu v with green's sum and maximum, mixed by the rate.
QImage expectedQm(const QImage& source, int threshold)
{
    const Counts c = countsOf(source);
    double s1[3] = {}, s2[3] = {}, mx[3];
    for (int k = 0; k < 3; ++k) {
        mx[k] = top(c.h[k]);
        for (int i = 0; i < 256; ++i) {
            // s1 is the sum of the channel's values and s2 the sum of their squares, both taken
            // from the histogram instead of the pixels.
            s1[k] += double(i) * c.h[k][i];
            s2[k] += double(i) * i * c.h[k][i];
        }
    }
    // Green starts with mu 0 and nu 1, the identity, and keeps them because the loop below visits
    // red and blue only.
    float mu[3] = {0, 0, 0}, nu[3] = {1, 1, 1};
    for (int k : {0, 2}) {
        // Cramer's rule for two equations: mu * s2 + nu * s1 = green's sum, and mu * mx^2 + nu *
        // mx = green's maximum. The determinant d is 0 when the channel holds a single level v,
        // since s2 * v and v^2 * s1 are then equal.
        const double d = s2[k] * mx[k] - mx[k] * mx[k] * s1[k];
        mu[k] = float((s1[1] * mx[k] - s1[k] * mx[1]) / d);
        nu[k] = float((s2[k] * mx[1] - mx[k] * mx[k] * s1[1]) / d);
    }
    const double rate = threshold / 100.0;
    return mapped(source, [&](int k, int v) {
        if (k == 1)
            return v;
        const float x = float(v);
        // The product is formed in float and in this order on purpose of exact comparison: another
        // grouping could land on the other side of a half and round to a different level.
        const int m = roundClamp((x * mu[k]) * x + x * nu[k]);
        // The mapped value is rounded first and the mix is then cut off, not rounded. With rate
        // 0.4, v = 100 and m = 99 the mix is 99.6 and the result 99.
        return int(std::trunc(m * rate + v * (1 - rate)));
    });
}

// Grey ramp of every level once: spans 0..255 with equal channel means.
QImage greyRamp()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 256; ++i)
        image.setPixel(i % 16, i / 16, qRgb(i, i, i));
    return image;
}

// Brightest red, green and blue all 240, a cool cast below it.
QImage equalTops()
{
    QImage image(6, 4, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 24; ++i)
        image.setPixel(i % 6, i / 6, qRgb(20 + 5 * i, 30 + 6 * i, 60 + 7 * i));
    for (int x = 0; x < 6; ++x)
        image.setPixel(x, 3, qRgb(240, 240, 240));
    return image;
}

double channelMean(const QImage& image, int k)
{
    const Counts c = countsOf(image);
    double s = 0;
    for (int i = 0; i < 256; ++i)
        s += i * c.h[k][i];
    return s / c.n;
}

// Builds an opaque or translucent picture from a function of x and y. The returned colour is
// stored unchanged, so it must already be premultiplied.
QImage sized(QSize size, const std::function<QRgb(int, int)>& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, colour(x, y));
    return image;
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot with a partner ending in
// _data runs once per row of that partner's table, and QFETCH must name the columns with the types
// given there.
class TestAutocolor : public QObject {
    Q_OBJECT
private slots:
    void neutralGreyStays_data();
    void neutralGreyStays();
    void awbShiftsByTheMean_data();
    void awbShiftsByTheMean();
    void yuvCases_data();
    void yuvCases();
    void yuvRemovesNearGreyCast();
    void sameForAnyBandCount_data();
    void sameForAnyBandCount();
    void stretchesRunLevelsThenContrast();
    void presetProperty();
    void unknownModeCopiesSource_data();
    void unknownModeCopiesSource();
    void emptyImageGivesEmpty();
    void colorWorkerAutoColorMode();
    void histogramModesKeepImage_data();
    void histogramModesKeepImage();
    void histogramModesFollowTheirRule_data();
    void histogramModesFollowTheirRule();
    void grayFullMovesMeansTogether();
    void qmFullMatchesGreenSumAndMaximum();
    void awbpsStretchesBetweenClipPoints();
    void awbpsLiftsTheDarkChannel();
    void awbxyzGainsTowardsGreen();
    void singularChannelsKeepTheirValues_data();
    void singularChannelsKeepTheirValues();
    void storedThresholdIsHeldToRange_data();
    void storedThresholdIsHeldToRange();
};

void TestAutocolor::neutralGreyStays_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("threshold");
    QTest::newRow("awb 50") << "awb" << 50;
    QTest::newRow("awb 100") << "awb" << 100;
    QTest::newRow("yuv 50") << "yuv" << 50;
}

// The greys run from 0 to 240 in steps of 16. A grey has no colour to remove, so a tolerance of 1
// covers just the rounding on the way to the other colour space and back.
void TestAutocolor::neutralGreyStays()
{
    QFETCH(QString, mode);
    QFETCH(int, threshold);
    QImage grey(4, 4, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 16; ++i)
        grey.setPixel(i % 4, i / 4, qRgb(i * 16, i * 16, i * 16));
    QVERIFY(within(run(grey, {{"mode", mode}, {"threshold", threshold}}), grey, 1));
}

void TestAutocolor::awbShiftsByTheMean_data()
{
    QTest::addColumn<int>("threshold");
    QTest::newRow("threshold 0 still shifts by half") << 0;
    QTest::newRow("threshold 50 shifts by the mean") << 50;
    QTest::newRow("threshold 100 by one and a half") << 100;
}

// The second check keeps the first from passing on an untouched picture: at least one stored byte
// must move by more than 2, also at threshold 0, where the rate is still 0.5.
void TestAutocolor::awbShiftsByTheMean()
{
    QFETCH(int, threshold);
    const QImage source = castPicture();
    const QImage result = run(source, {{"mode", "awb"}, {"threshold", threshold}});
    QVERIFY(within(result, expectedAwb(source, threshold), 1));
    QVERIFY(!within(result, source, 2));
}

void TestAutocolor::yuvCases_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("black: offsets 0") << qRgb(0, 0, 0);
    QTest::newRow("no near-grey pixel: unchanged") << qRgb(220, 30, 40);
    QTest::newRow("translucent black") << qRgba(0, 0, 0, 0);
}

// Three inputs that give the YUV mode nothing to correct. The strongly red (220, 30, 40) leaves
// the near-grey average without samples, and the transparent black must keep its alpha of 0.
void TestAutocolor::yuvCases()
{
    QFETCH(QRgb, colour);
    const QImage source = filled(colour);
    QVERIFY(within(run(source, {{"mode", "yuv"}, {"threshold", 50}}), source, 1));
}

void TestAutocolor::yuvRemovesNearGreyCast()
{
    // Every pixel near grey with the same slight cast: the mean chroma is removed from all.
    const QImage source = filled(qRgb(130, 128, 120));
    const QImage result = run(source, {{"mode", "yuv"}, {"threshold", 100}});
    const QRgb p = result.pixel(0, 0);
    QVERIFY(std::abs(qRed(p) - qGreen(p)) <= 1);
    QVERIFY(std::abs(qGreen(p) - qBlue(p)) <= 1);
    // With one colour throughout, the mean chroma equals each pixel's own chroma, so removing it
    // leaves grey at the pixel's luma: 38.87 + 75.136 + 13.68 = 127.686, rounded to 128.
    const double y = 0.299 * 130 + 0.587 * 128 + 0.114 * 120;
    QVERIFY(std::abs(qGreen(p) - int(std::lround(y))) <= 1);
}

void TestAutocolor::sameForAnyBandCount_data()
{
    QTest::addColumn<QString>("mode");
    for (const char* mode : {"awb", "yuv", "gray", "retinex", "qm", "awbps", "awbxyz"})
        QTest::newRow(mode) << QString::fromLatin1(mode);
}

// The single-thread result is the reference and the match must be exact, so sums gathered over
// several bands may not differ from those of one pass. Sixteen threads exceed the four rows of the
// picture, which covers having more threads than rows.
void TestAutocolor::sameForAnyBandCount()
{
    QFETCH(QString, mode);
    const QVariantMap parameters{{"mode", mode}, {"threshold", 30}};
    const QImage one = run(castPicture(), parameters, 1);
    QCOMPARE(run(castPicture(), parameters, 3), one);
    QCOMPARE(run(castPicture(), parameters, 16), one);
}

// No mode is given, so the stretches act alone. The reference chains the colour worker's two
// modes, feeding the levelled image to the contrast step, which fixes the order when both flags
// are set. The last check makes sure the stretches really change this picture.
void TestAutocolor::stretchesRunLevelsThenContrast()
{
    QImage source(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 64; ++i)
        source.setPixel(i % 8, i / 8, qRgb(60 + i, 70 + i / 2, 90 + i / 3));
    FilterWorkerController controller(3);
    FilterColorWorker colour;
    colour.setController(&controller);
    const QImage levelled = colour.process(source, {{"mode", "AutoLevel"}, {"threshold", 0.1}}, 0, 100);
    const QImage both = colour.process(levelled, {{"mode", "AutoContrast"}, {"threshold", 0.1}}, 0, 100);
    const QImage contrasted = colour.process(source, {{"mode", "AutoContrast"}, {"threshold", 0.1}}, 0, 100);
    QCOMPARE(run(source, {{"autolevel", true}}), levelled);
    QCOMPARE(run(source, {{"autocontrast", true}}), contrasted);
    QCOMPARE(run(source, {{"autolevel", true}, {"autocontrast", true}}), both);
    QVERIFY(both != source);
}

// The worker starts on the middle of its three levels. The property is asked for again after each
// change of level, since the thresholds 50, 10 and 100 must follow the level chosen at that
// moment.
void TestAutocolor::presetProperty()
{
    FilterAutocolorWorker worker;
    QCOMPARE(worker.preset()->levelCount(), 3);
    ActionProperty property = worker.presetProperty();
    QCOMPARE(property.value("mode").toString(), QStringLiteral("awb"));
    QCOMPARE(property.value("threshold").toInt(), 50);
    worker.preset()->setCurrentLevel(0);
    QCOMPARE(worker.presetProperty().value("threshold").toInt(), 10);
    worker.preset()->setCurrentLevel(2);
    QCOMPARE(worker.presetProperty().value("threshold").toInt(), 100);
}

void TestAutocolor::unknownModeCopiesSource_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("empty map") << QVariantMap();
    QTest::newRow("unknown mode") << QVariantMap{{"mode", "sepia"}};
    QTest::newRow("case differs") << QVariantMap{{"mode", "AWB"}};
    QTest::newRow("retinex spelled in capitals") << QVariantMap{{"mode", "Retinex"}, {"threshold", 50}};
}

// Mode names are matched with regard to case: "AWB" and "Retinex" must act like no mode at all,
// though "awb" and "retinex" are valid. The result is an exact copy of the source and not an empty
// image.
void TestAutocolor::unknownModeCopiesSource()
{
    QFETCH(QVariantMap, parameters);
    QCOMPARE(run(castPicture(), parameters), castPicture());
}

// The second line also sets a stretch, so a null image has to pass through the whole chain and not
// just through the mode.
void TestAutocolor::emptyImageGivesEmpty()
{
    QVERIFY(run(QImage(), {{"mode", "awb"}}).isNull());
    QVERIFY(run(QImage(), {{"mode", "yuv"}, {"autolevel", true}}).isNull());
}

void TestAutocolor::colorWorkerAutoColorMode()
{
    const QImage source = castPicture();
    FilterWorkerController controller(3);
    FilterColorWorker colour;
    colour.setController(&controller);
    // The colour worker's threshold is a fraction: 0.3 is "awb" at 30.
    QCOMPARE(colour.process(source, {{"mode", "AutoColor"}, {"threshold", 0.3}}, 0, 100),
             run(source, {{"mode", "awb"}, {"threshold", 30}}));
}

void TestAutocolor::histogramModesKeepImage_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QImage>("source");
    // At threshold 0 the gray gain is 1 in each channel. The qm row likewise mixes in none of the
    // mapped value, so v comes back exactly.
    QTest::newRow("gray at 0 keeps the cast") << "gray" << 0 << castPicture();
    QTest::newRow("qm at 0 (rate 0)") << "qm" << 0 << castPicture();
    // With all tops at 240 the retinex factor is 240 / 240 = 1 at any strength, although the means
    // of the channels differ.
    QTest::newRow("retinex, equal tops, 50") << "retinex" << 50 << equalTops();
    QTest::newRow("retinex, equal tops, 100") << "retinex" << 100 << equalTops();
    QTest::newRow("awbps, full span with equal means, 100") << "awbps" << 100 << greyRamp();
    QTest::newRow("awbps, full span, 0") << "awbps" << 0 << greyRamp();
    QTest::newRow("awbxyz, equal high percentiles") << "awbxyz" << 100 << equalTops();
    QTest::newRow("awbxyz on grey") << "awbxyz" << 50 << greyRamp();
    QTest::newRow("gray on grey") << "gray" << 100 << greyRamp();
}

void TestAutocolor::histogramModesKeepImage()
{
    QFETCH(QString, mode);
    QFETCH(int, threshold);
    QFETCH(QImage, source);
    QCOMPARE(run(source, {{"mode", mode}, {"threshold", threshold}}), source);
}

void TestAutocolor::histogramModesFollowTheirRule_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QImage>("expected");
    // The expected images are computed while the table is built and travel in the rows, so the
    // test body needs no knowledge of which helper belongs to which mode.
    QTest::newRow("gray 50") << "gray" << 50 << expectedGray(castPicture(), 50);
    QTest::newRow("gray 100") << "gray" << 100 << expectedGray(castPicture(), 100);
    QTest::newRow("retinex 30") << "retinex" << 30 << expectedRetinex(castPicture(), 30);
    QTest::newRow("retinex 100") << "retinex" << 100 << expectedRetinex(castPicture(), 100);
    QTest::newRow("qm 40") << "qm" << 40 << expectedQm(castPicture(), 40);
    QTest::newRow("qm 100") << "qm" << 100 << expectedQm(castPicture(), 100);
}

// The match is exact, so the helpers must round just as the worker does. The last check rules out
// a row in which both sides simply leave the picture alone.
void TestAutocolor::histogramModesFollowTheirRule()
{
    QFETCH(QString, mode);
    QFETCH(int, threshold);
    QFETCH(QImage, expected);
    const QImage result = run(castPicture(), {{"mode", mode}, {"threshold", threshold}});
    QCOMPARE(result, expected);
    QVERIFY(result != castPicture());
}

void TestAutocolor::grayFullMovesMeansTogether()
{
    // The channel means are 110, 65 and 27.5, so each should move to 67.5. The largest gain, about
    // 2.45 for blue, takes its top from 45 to 110, so nothing is cut off at 255 and the means stay
    // comparable. Rounding moves a mean by 0.5 at most, hence the limit of 0.6.
    const QImage source = sized(QSize(8, 8), [](int x, int y) { return qRgb(40 + 20 * x, 30 + 10 * y, 10 + 5 * x); });
    const QImage result = run(source, {{"mode", "gray"}, {"threshold", 100}});
    const double average = (channelMean(source, 0) + channelMean(source, 1) + channelMean(source, 2)) / 3;
    for (int k = 0; k < 3; ++k)
        QVERIFY2(std::abs(channelMean(result, k) - average) < 0.6, qPrintable(QString::number(k)));
}

void TestAutocolor::qmFullMatchesGreenSumAndMaximum()
{
    // Red spans 20 to 195, green 40 to 134 and blue 10 to 94. At full strength red and blue must
    // both end with a maximum of 134, one being lowered and the other raised.
    const QImage source = sized(QSize(8, 8), [](int x, int y) { return qRgb(20 + 25 * x, 40 + 3 * (x + 8 * y) / 2, 10 + 12 * y); });
    const QImage result = run(source, {{"mode", "qm"}, {"threshold", 100}});
    const Counts c = countsOf(result);
    QCOMPARE(top(c.h[0]), top(c.h[1]));
    QCOMPARE(top(c.h[2]), top(c.h[1]));
    // Each pixel rounds once: the sums agree within half a level per pixel.
    QVERIFY(std::abs(channelMean(result, 0) - channelMean(result, 1)) <= 0.5);
    QVERIFY(std::abs(channelMean(result, 2) - channelMean(result, 1)) <= 0.5);
}

void TestAutocolor::awbpsStretchesBetweenClipPoints()
{
    // 400 pixels: 0.1 percent of the 1200 channel values is 1, so the clip points are the
    // darkest and brightest levels present.
    const QImage source = sized(QSize(20, 20), [](int x, int) { return x < 10 ? qRgb(50, 50, 50) : qRgb(200, 200, 200); });
    const QImage result = run(source, {{"mode", "awbps"}, {"threshold", 100}});
    QCOMPARE(result.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(result.pixel(19, 19), qRgb(255, 255, 255));
}

void TestAutocolor::awbpsLiftsTheDarkChannel()
{
    const QImage source = greyRamp().copy();
    QImage red = source;
    for (int i = 0; i < 256; ++i)
        red.setPixel(i % 16, i / 16, qRgb(i * 3 / 4, i, i));
    const QImage none = run(red, {{"mode", "awbps"}, {"threshold", 0}});
    const QImage full = run(red, {{"mode", "awbps"}, {"threshold", 100}});
    // Threshold 0 keeps every gamma at 1; the full strength raises red towards the others.
    QCOMPARE(none, red);
    QVERIFY(channelMean(full, 0) > channelMean(red, 0) + 10);
    QVERIFY(channelMean(full, 1) < channelMean(red, 1) + 1);
    QCOMPARE(qAlpha(full.pixel(3, 3)), 255);
}

void TestAutocolor::awbxyzGainsTowardsGreen()
{
    // 100 pixels, 2 percent clip at threshold 0: the high points are the second-brightest levels.
    const QImage source = sized(QSize(10, 10), [](int x, int y) {
        // v runs from 0 to 99, so red reaches 99, green 198 and blue 148. Two pixels in from the
        // top the levels are 98, 196 and 147, which calls for gains of 2 for red and 4 / 3 for
        // blue.
        const int v = 10 * y + x;
        return qRgb(v, 2 * v, std::min(255, v * 3 / 2));
    });
    const QImage result = run(source, {{"mode", "awbxyz"}, {"threshold", 0}});
    const Counts before = countsOf(source);
    const Counts after = countsOf(result);
    // Adds up the counts from 255 downwards and returns the level at which the sum reaches the
    // clip. With one pixel each at 99 and 98 and a clip of 2 it returns 98.
    auto level = [](const double h[256], double clip) {
        double s = 0;
        for (int i = 255; i >= 0; --i)
            if ((s += h[i]) >= clip)
                return i;
        return 255;
    };
    // Red and blue are gained onto green's high point; red's warmer temperature adds a few levels.
    const int green = level(after.h[1], 2);
    QCOMPARE(green, level(before.h[1], 2));
    QVERIFY(level(after.h[0], 2) >= green && level(after.h[0], 2) <= green + 5);
    QVERIFY(std::abs(level(after.h[2], 2) - green) <= 1);
    // Green is neither gained nor offset.
    for (int i = 0; i < 100; ++i)
        QCOMPARE(qGreen(result.pixel(i % 10, i / 10)), qGreen(source.pixel(i % 10, i / 10)));
}

// These sources leave a mode without a usable divisor. A channel in that state must keep its
// values, while the others are still corrected.
void TestAutocolor::singularChannelsKeepTheirValues_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QImage>("expected");
    // One level per channel leaves the quadratic system without a solution.
    QTest::newRow("qm on one colour") << "qm" << filled(qRgb(100, 150, 80)) << filled(qRgb(100, 150, 80));
    // Red is black at its percentile (50 pixels, clip 3): no gain takes it to green, and its one
    // lit pixel keeps its value instead of turning white.
    QImage oneRed = filled(qRgb(0, 200, 200), QSize(10, 5));
    oneRed.setPixel(4, 2, qRgb(10, 200, 200));
    QTest::newRow("awbxyz without red at the percentile") << "awbxyz" << oneRed << oneRed;
    // The black red channel still counts in the average: (0 + 90 + 30) / 3 = 40. Green and blue
    // both move to 40 and red stays at 0.
    QTest::newRow("gray without red") << "gray" << filled(qRgb(0, 90, 30)) << filled(qRgb(0, 40, 40));
    QTest::newRow("retinex on black") << "retinex" << filled(qRgb(0, 0, 0)) << filled(qRgb(0, 0, 0));
    QTest::newRow("awbps on black") << "awbps" << filled(qRgb(0, 0, 0)) << filled(qRgb(0, 0, 0));
    QTest::newRow("gray, fully transparent") << "gray" << filled(qRgba(0, 0, 0, 0)) << filled(qRgba(0, 0, 0, 0));
}

void TestAutocolor::singularChannelsKeepTheirValues()
{
    QFETCH(QString, mode);
    QFETCH(QImage, source);
    QFETCH(QImage, expected);
    QCOMPARE(run(source, {{"mode", mode}, {"threshold", 100}}), expected);
}

void TestAutocolor::storedThresholdIsHeldToRange_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("meant");
    // NaN and infinity have no place in the range and read as 0, whereas a large finite value is
    // held to 100. The two cases need separate rows because limiting alone would take infinity to
    // 100.
    QTest::newRow("NaN reads as 0") << QVariant(std::nan("")) << 0;
    QTest::newRow("infinity reads as 0") << QVariant(HUGE_VAL) << 0;
    QTest::newRow("above the range") << QVariant(1e12) << 100;
    QTest::newRow("below the range") << QVariant(-7) << 0;
    QTest::newRow("a fraction rounds") << QVariant(49.6) << 50;
}

void TestAutocolor::storedThresholdIsHeldToRange()
{
    QFETCH(QVariant, stored);
    QFETCH(int, meant);
    // Each stored value is compared with a run that gets the plain integer. In the awb mode, 0
    // still shifts the colours by half the mean, so the match there is more than two untouched
    // copies.
    for (const char* mode : {"awb", "gray", "qm", "awbxyz"})
        QCOMPARE(run(castPicture(), {{"mode", mode}, {"threshold", stored}}),
                 run(castPicture(), {{"mode", mode}, {"threshold", meant}}));
}

QTEST_MAIN(TestAutocolor)
#include "tst_autocolor.moc"
