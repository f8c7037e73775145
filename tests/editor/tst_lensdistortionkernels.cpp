/*
 * Checks the ColorAberration and Distortion kernels together with lensFitScale() and
 * sampleBicubic(). Slow pixel-by-pixel references give the expected pictures and must match
 * exactly. The references call those two functions themselves, so an error in either could hide
 * there; both are therefore tested separately, against fixed numbers and a written-out sum. Many
 * runs start from a destination filled with kUnwritten, which shows the pixels a kernel left
 * alone. The remaining tests vary the band count and pass frame sizes that do not match.
 */
#include "KernelTestSupport.h"

#include "imageworker/ImageSamplers.h"
#include "editor/kernels/LensDistortionKernels.h"

#include <QtTest>

#include <cmath>

namespace {

// The arctangent profile's factor, written out from the lens formulas.
double profileFactor(double k)
{
    // The limit of atan(k) / k at 0 is 1, while the division itself would give NaN there.
    return k == 0 ? 1.0 : std::atan(k) / k;
}

// Sets alpha to a and cuts each colour channel down to it. Bicubic sampling can overshoot, and a
// premultiplied channel above its alpha is invalid: with a = 120 a channel of 200 becomes 120.
quint32 limited(quint32 p, int a)
{
    return (quint32(a) << 24) | (quint32(qMin(int((p >> 16) & 0xff), a)) << 16) |
           (quint32(qMin(int((p >> 8) & 0xff), a)) << 8) | quint32(qMin(int(p & 0xff), a));
}

// The colour fringe shift pixel by pixel: green and blue (or blue) from the mapped position.
QImage referenceAberration(const QImage& src, int redCyan, int blueYellow)
{
    const int w = src.width(), h = src.height();
    // Any non-zero blueYellow takes precedence and has its sign turned round. The full slider
    // value of 100 gives a strength of 0.25.
    const double a = blueYellow ? -blueYellow / 400.0 : redCyan / 400.0;
    double sx = 0, sy = 0;
    // A negative strength is passed one higher, -0.25 as 0.75. With the flag set, strengths above
    // 0 get the corner fit, which does not depend on their size.
    lensFitScale(w, h, &sx, &sy, a < 0 ? a + 1 : a, true);
    // Integer halves here, unlike the exact halves in referenceDistortion(); on a 37-wide frame
    // the centre is 18, not 18.5.
    const int cx = w / 2, cy = h / 2;
    const double R = std::sqrt(double(cx * cx + cy * cy));
    const auto* bits = reinterpret_cast<const quint32*>(src.constBits());
    // Starts as a copy, so pixels that the loop skips keep their source colour.
    QImage out = src.copy();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int dx = x - cx, dy = y - cy;
            const double r = std::sqrt(double(dx * dx + dy * dy));
            // The argument falls from 1 + a / 2 at the centre to 1 at the corner. There atan(1)
            // meets a scale of 1 / atan(1) on an even frame, so the corner maps onto itself.
            const double g = profileFactor((1 - r / R) * a * 0.5 + 1);
            const double px = g * dx * sx + cx, py = g * dy * sy + cy;
            // Beyond the last pixel centre counts as outside: a position may equal w - 1 but not
            // pass it.
            if (r > R || px < 0 || py < 0 || px > w - 1 || py > h - 1)
                continue;
            const quint32 s = sampleBicubic(bits, w, h, float(px), float(py), 0, 0);
            const quint32 p = bits[y * w + x];
            // Alpha and red stay with the source pixel, and blue always comes from the sample.
            // Green is sampled for red/cyan and kept for blue/yellow.
            const quint32 mixed = (p & 0xffff0000u) | (blueYellow ? (p & 0xff00u) : (s & 0xff00u)) | (s & 0xffu);
            // Limited by the alpha of the pixel being written, not of the sample, because that
            // alpha is the one that is kept.
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = limited(mixed, int(p >> 24));
        }
    }
    return out;
}

// The lens distortion pixel by pixel over a destination that starts as `background`.
QImage referenceDistortion(const QImage& src, int amount, bool crop, double multiply, quint32 background)
{
    const int w = src.width(), h = src.height();
    // A multiplier of 0 counts as 1. Amount 25 times 3 gives 0.25 * 3 * 4 = 3. The division is
    // done in float before widening, as a double quotient would differ in its last digits and the
    // comparison is exact.
    const double B = double(float(amount) / 100.0f) * (multiply == 0 ? 1 : multiply) * 4;
    double sx = 0, sy = 0;
    lensFitScale(w, h, &sx, &sy, B, crop);
    const double cx = w * 0.5, cy = h * 0.5, R = std::sqrt(cx * cx + cy * cy);
    const auto* bits = reinterpret_cast<const quint32*>(src.constBits());
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(background);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
            // Below zero the argument runs from 0 at the centre to B at the corner. Otherwise it
            // falls from 1 + B / 2 to 1: amount 60 gives B = 2.4, hence 2.2 at the centre.
            const double k = B < 0 ? (r / R) * B : (1 - r / R) * B * 0.5 + 1;
            const double g = profileFactor(k);
            const double px = g * dx * sx + cx, py = g * dy * sy + cy;
            // Skipped pixels keep the background value, so the reference also states which pixels
            // the kernel must not touch.
            if (r > R || px < 0 || py < 0 || px > w - 1 || py > h - 1)
                continue;
            const quint32 s = sampleBicubic(bits, w, h, float(px), float(py), 0, 0);
            // Here the whole sample is written, so its own alpha is the limit.
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = limited(s, int(s >> 24));
        }
    }
    return out;
}

// fill() with an integer stores the raw 32-bit value without conversion, so a pattern that is not
// valid premultiplied colour, such as kUnwritten, survives.
QImage filled(int w, int h, quint32 v)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(v);
    return img;
}

// A colour no premultiplied result can have, to find pixels a kernel left alone.
constexpr quint32 kUnwritten = 0x10203040u;

// Counts exact matches. This is reliable because results limited to their alpha cannot equal
// kUnwritten, whose channels are larger than its alpha of 0x10.
int unwrittenCount(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += px(img, x, y) == kUnwritten;
    return n;
}

} // namespace

class TestLensDistortionKernels : public QObject {
    Q_OBJECT
private slots:
    void fitScale_data();
    void fitScale();
    void bicubicSamplesAreTheKeysSum();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
    void aberrationMatchesTheLensMapping_data();
    void aberrationMatchesTheLensMapping();
    void aberrationKeepsTheCornerAndRed();
    void aberrationWithNeitherSliderWritesNothing();
    void distortionMatchesTheLensMapping_data();
    void distortionMatchesTheLensMapping();
    void distortionFactorsAgree();
    void distortionFitting_data();
    void distortionFitting();
    void distortionOfZeroKeepsThePicture();
    void badRequestsStayInsideTheirBuffers_data();
    void badRequestsStayInsideTheirBuffers();
};

void TestLensDistortionKernels::fitScale_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<double>("s");
    // The flag asks for a corner fit when the strength is positive and for an edge fit when it is
    // negative, as the rows below show.
    QTest::addColumn<bool>("corners");
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("scaleY");
    QTest::newRow("corner fit of an even frame is 1 / atan(1)") << 64 << 48 << 0.25 << true << 1.273239545 << 1.273239545;
    // At the corner the profile argument is 1 for any positive strength, so 0.25 and 0.75 give the
    // same scale.
    QTest::newRow("corner fit does not depend on the strength") << 64 << 48 << 0.75 << true << 1.273239545 << 1.273239545;
    QTest::newRow("odd frame, corner fit") << 65 << 49 << 0.25 << true << 1.267909652 << 1.266178929;
    QTest::newRow("positive strength, edge fit") << 64 << 48 << 2.0 << false << 1.313545427 << 1.387677185;
    QTest::newRow("negative strength, corner flag: edge fit") << 64 << 48 << -2.0 << true << 1.506311901 << 1.295815094;
    // The corner argument equals the strength here, so the scale is 2 / atan(2) = 1.806442051 on
    // both axes.
    QTest::newRow("negative strength, no flag: corner fit") << 64 << 48 << -2.0 << false << 1.806442051 << 1.806442051;
    // The expected values are 32 / 33 and 24 / 25, that is half of each side over that half plus
    // one.
    QTest::newRow("no strength, edge fit of a flat profile") << 64 << 48 << 0.0 << false << 0.969696970 << 0.96;
}

void TestLensDistortionKernels::fitScale()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(double, s);
    QFETCH(bool, corners);
    QFETCH(double, scaleX);
    QFETCH(double, scaleY);
    double x = 0, y = 0;
    lensFitScale(w, h, &x, &y, s, corners);
    // The expected numbers have nine decimals, so the tolerance only has to cover their rounding.
    QVERIFY2(std::fabs(x - scaleX) < 1e-8, qPrintable(QString::number(x, 'f', 9)));
    QVERIFY2(std::fabs(y - scaleY) < 1e-8, qPrintable(QString::number(y, 'f', 9)));
}

// The sampler the lens kernels use, inside and across the border, against the Keys sum.
void TestLensDistortionKernels::bicubicSamplesAreTheKeysSum()
{
    const QImage src = generatedPicture(11, 9, 12);
    const auto* bits = reinterpret_cast<const quint32*>(src.constBits());
    // The Keys cubic with coefficient -0.75. It is 1 at distance 0, and 0 at distance 1 and from 2
    // onwards, so a whole-pixel position returns that pixel unchanged.
    auto keys = [](float t) {
        t = std::fabs(t);
        return t < 1 ? 1.25f * t * t * t - 2.25f * t * t + 1
                     : (t < 2 ? -0.75f * t * t * t + 3.75f * t * t - 6 * t + 3 : 0.0f);
    };
    // Starts and ends outside the 11 x 9 picture, so that some of the 4 x 4 neighbourhoods hang
    // over a border. The uneven steps give many different fractions.
    for (float y = -1.5f; y < 10.0f; y += 0.37f) {
        for (float x = -1.5f; x < 12.0f; x += 0.29f) {
            // floor() and not a plain cast, which rounds towards zero: -1.5 must give -2, not -1.
            const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
            // Each row weighed across, then the rows down.
            float sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < 4; ++j) {
                float row[4] = {0, 0, 0, 0};
                const int sy = y0 - 1 + j;
                for (int i = 0; i < 4; ++i) {
                    const int sx = x0 - 1 + i;
                    const bool in = sx >= 0 && sy >= 0 && sx < 11 && sy < 9;
                    // A neighbour outside the picture enters the sum as the border colour handed
                    // to the sampler below, with its full weight.
                    const quint32 p = in ? bits[sy * 11 + sx] : 0x80402010u;
                    for (int c = 0; c < 4; ++c)
                        row[c] += keys(x - float(sx)) * float((p >> (8 * c)) & 0xff);
                }
                for (int c = 0; c < 4; ++c)
                    sum[c] += keys(y - float(sy)) * row[c];
            }
            quint32 want = 0;
            // Limited first, because negative weights can take a sum below 0 or above 255, and
            // then rounded half up.
            for (int c = 0; c < 4; ++c)
                want |= quint32(std::floor(qBound(0.0f, sum[c], 255.0f) + 0.5f)) << (8 * c);
            // Compared bit for bit. Float addition depends on its order, so the sum above must
            // keep adding across the rows first and then down.
            QCOMPARE(sampleBicubic(bits, 11, 9, x, y, 0, 0x80402010u), want);
        }
    }
}

void TestLensDistortionKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("aberration red/cyan 100") << "ColorAberration" << QVariantMap{{"redcyan", 100}};
    QTest::newRow("aberration blue/yellow -60") << "ColorAberration" << QVariantMap{{"blueyellow", -60}};
    QTest::newRow("distortion 70 cropped") << "Distortion" << QVariantMap{{"amount", 70}, {"crop", true}};
    QTest::newRow("distortion -45") << "Distortion" << QVariantMap{{"amount", -45}};
    QTest::newRow("distortion -100 times 1.5") << "Distortion" << QVariantMap{{"amount", -100}, {"multiply", 1.5}};
}

void TestLensDistortionKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(41, 29, 5);
    // A prefilled destination also reveals a pixel that one band count writes and another skips.
    const QImage start = filled(41, 29, kUnwritten);
    const QImage one = runKernel(1, kernel, src, params, KernelWorker::Rows, start);
    // Rules out three equal results from a kernel that did nothing.
    QVERIFY(one != start);
    QCOMPARE(runKernel(3, kernel, src, params, KernelWorker::Rows, start), one);
    // 29 rows do not divide evenly into 3 or 16 bands, so bands of unequal height are covered too.
    QCOMPARE(runKernel(16, kernel, src, params, KernelWorker::Rows, start), one);
}

void TestLensDistortionKernels::aberrationMatchesTheLensMapping_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("redCyan");
    QTest::addColumn<int>("blueYellow");
    QTest::newRow("red/cyan 100, even frame") << 48 << 32 << 100 << 0;
    QTest::newRow("red/cyan -100, even frame") << 48 << 32 << -100 << 0;
    // An odd frame separates the integer centre from the exact one.
    QTest::newRow("red/cyan 37, odd frame") << 37 << 23 << 37 << 0;
    QTest::newRow("blue/yellow 100") << 48 << 32 << 0 << 100;
    QTest::newRow("blue/yellow wins over red/cyan") << 48 << 32 << 80 << -55;
}

void TestLensDistortionKernels::aberrationMatchesTheLensMapping()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, redCyan);
    QFETCH(int, blueYellow);
    const QImage src = generatedPicture(w, h, 9);
    QVariantMap params{{"redcyan", redCyan}};
    // With blue/yellow at 0 the key is left out altogether, so the kernel's default for a missing
    // strength is used.
    if (blueYellow)
        params.insert("blueyellow", blueYellow);
    const QImage out = runKernel(3, "ColorAberration", src, params);
    QCOMPARE(out, referenceAberration(src, redCyan, blueYellow));
    QVERIFY(channelsWithinAlpha(out));
    // Guards against a shift too small to change anything, which reference and kernel could share.
    QVERIFY(out != src);
}

// The corner maps onto itself; elsewhere only the displaced channels change, drawn from
// nearer the centre (100: about 0.955 of the distance there) or farther out (-100: 1.046).
void TestLensDistortionKernels::aberrationKeepsTheCornerAndRed()
{
    // Each channel follows its own pattern. Green is 4 * column, at most 236, and blue 6 * row, at
    // most 234, so neither wraps and a shift can be read back as a distance.
    QImage src(60, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            reinterpret_cast<quint32*>(src.scanLine(y))[x] =
                0xff000000u | quint32((x * 37 + y * 11) & 0xff) << 16 | quint32(x * 4) << 8 | quint32(y * 6);
    for (int amount : {100, -100}) {
        const QImage out = runKernel(3, "ColorAberration", src, {{"redcyan", amount}});
        // This pixel is (-30, -20) from the centre, exactly the radius that the scale is fitted
        // to, so its sample position is its own.
        QCOMPARE(px(out, 0, 0), px(src, 0, 0));
        // The mask compares alpha and red, which must stay unchanged over the whole frame and not
        // just at the corner.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                QCOMPARE(px(out, x, y) & 0xffff0000u, px(src, x, y) & 0xffff0000u);
        // Green is four times the column: 12 columns right of the centre it reads the column
        // the profile maps there.
        const double factor = amount > 0 ? 0.9553868773 : 1.0459917502;
        // Distance as a share of the centre-to-corner radius: 12 / 36.06, about 0.333.
        const double r = 12.0 / std::sqrt(30.0 * 30 + 20 * 20);
        const double k = (1 - r) * (amount / 400.0) * 0.5 + 1;
        // For 100 this gives column 41.64 and a green of about 166.6; for -100 column 42.37 and
        // about 169.5. Unshifted green would be 168.
        const double column = 30 + 12 * (std::atan(k) / k) / std::atan(1.0);
        // Ties the factors quoted above to the formula at the centre, where the argument is 1.125
        // or 0.875.
        QVERIFY(std::fabs(std::atan(amount > 0 ? 1.125 : 0.875) / (amount > 0 ? 1.125 : 0.875) / std::atan(1.0) -
                          factor) < 1e-9);
        // One step of tolerance, as the result is rounded and this cubic does not follow a linear
        // ramp exactly.
        QVERIFY2(std::abs(int((px(out, 42, 20) >> 8) & 0xff) - int(std::lround(4 * column))) <= 1,
                 qPrintable(QString::number((px(out, 42, 20) >> 8) & 0xff)));
        // Keeps the tolerance honest: the expected value must lie more than 1 away from the
        // unshifted 168, or a kernel that moves nothing would pass.
        QVERIFY(amount > 0 ? 4 * column < 4 * 42 - 1 : 4 * column > 4 * 42 + 1);
    }
}

// With no strength the kernel does not even copy the source, so whoever calls it must provide a
// destination that already holds the picture. Missing keys and explicit zeros behave alike.
void TestLensDistortionKernels::aberrationWithNeitherSliderWritesNothing()
{
    const QImage src = generatedPicture(20, 12, 2);
    const QImage start = filled(20, 12, kUnwritten);
    QCOMPARE(runKernel(3, "ColorAberration", src, {}, KernelWorker::Rows, start), start);
    QCOMPARE(runKernel(3, "ColorAberration", src, {{"redcyan", 0}, {"blueyellow", 0}}, KernelWorker::Rows, start),
             start);
}

void TestLensDistortionKernels::distortionMatchesTheLensMapping_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("crop");
    QTest::addColumn<double>("multiply");
    QTest::newRow("barrel 60") << 48 << 32 << 60 << false << 0.0;
    QTest::newRow("barrel 60 cropped") << 48 << 32 << 60 << true << 0.0;
    QTest::newRow("pincushion -80") << 48 << 32 << -80 << false << 0.0;
    QTest::newRow("pincushion -80 cropped, odd frame") << 37 << 25 << -80 << true << 0.0;
    QTest::newRow("25 times 3") << 40 << 40 << 25 << false << 3.0;
    // Odd and even widths mirror the profile about a half or a whole column; widths around a
    // block of four columns and past it with a tail.
    QTest::newRow("barrel 45, odd width") << 53 << 20 << 45 << false << 0.0;
    // Five columns are one block of four and a tail of one; the rows of four and three columns
    // test a block with no tail and a tail with no block.
    QTest::newRow("barrel 100 cropped, 5 columns") << 5 << 9 << 100 << true << 0.0;
    QTest::newRow("pincushion -30, 4 columns") << 4 << 7 << -30 << false << 0.0;
    QTest::newRow("pincushion -100 cropped, 3 columns") << 3 << 6 << -100 << true << 0.0;
}

void TestLensDistortionKernels::distortionMatchesTheLensMapping()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, amount);
    QFETCH(bool, crop);
    QFETCH(double, multiply);
    const QImage src = generatedPicture(w, h, 4);
    QVariantMap params{{"amount", amount}, {"crop", crop}};
    // Rows with 0.0 send no multiplier, so here the default is tested; distortionFactorsAgree()
    // sends an explicit 0.
    if (multiply != 0)
        params.insert("multiply", multiply);
    // The destination starts at the same value as the reference background, so the comparison
    // covers pixels that must stay unwritten as well.
    const QImage out = runKernel(3, "Distortion", src, params, KernelWorker::Rows, filled(w, h, kUnwritten));
    QCOMPARE(out, referenceDistortion(src, amount, crop, multiply, kUnwritten));
}

void TestLensDistortionKernels::distortionFactorsAgree()
{
    const QImage src = generatedPicture(33, 27, 6);
    const QImage start = filled(33, 27, kUnwritten);
    const QImage plain = runKernel(3, "Distortion", src, {{"amount", 40}}, KernelWorker::Rows, start);
    QCOMPARE(runKernel(3, "Distortion", src, {{"amount", 40}, {"multiply", 0.0}}, KernelWorker::Rows, start), plain);
    QCOMPARE(runKernel(3, "Distortion", src, {{"amount", 40}, {"multiply", 1.0}}, KernelWorker::Rows, start), plain);
    // 0.5 * 2 and 1.0 * 1 are the same strength, and all these numbers are exact in float, so the
    // pictures can be compared bit by bit.
    QCOMPARE(runKernel(3, "Distortion", src, {{"amount", 50}, {"multiply", 2.0}}, KernelWorker::Rows, start),
             runKernel(3, "Distortion", src, {{"amount", 100}}, KernelWorker::Rows, start));
}

void TestLensDistortionKernels::distortionFitting_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("crop");
    QTest::addColumn<bool>("covered");
    QTest::newRow("barrel cropped covers the frame") << 70 << true << true;
    QTest::newRow("pincushion cropped covers the frame") << -70 << true << true;
    QTest::newRow("barrel uncropped leaves empty corners") << 70 << false << false;
    QTest::newRow("pincushion uncropped leaves empty edges") << -70 << false << false;
}

// With "crop" the mapped picture covers the whole frame; without it parts stay unwritten.
void TestLensDistortionKernels::distortionFitting()
{
    QFETCH(int, amount);
    QFETCH(bool, crop);
    QFETCH(bool, covered);
    // One opaque colour is enough, since the test asks which pixels were written and not what they
    // hold.
    const QImage src = solid(64, 48, 0xff808080u);
    const QImage out =
        runKernel(3, "Distortion", src, {{"amount", amount}, {"crop", crop}}, KernelWorker::Rows, filled(64, 48, kUnwritten));
    if (covered)
        QCOMPARE(unwrittenCount(out), 0);
    else
        QVERIFY(unwrittenCount(out) > 0);
    // A kernel that wrote nothing would satisfy the uncovered case, so some pixels must have been
    // written.
    QVERIFY(unwrittenCount(out) < 64 * 48);
}

void TestLensDistortionKernels::distortionOfZeroKeepsThePicture()
{
    const QImage src = generatedPicture(25, 19, 8);
    // Zero has to be a case of its own. By the uncropped formulas the profile is atan(1) and a
    // 64-wide frame is scaled by 32 / 33, about 0.76 together, which would enlarge the picture
    // instead of keeping it.
    QCOMPARE(runKernel(3, "Distortion", src, {{"amount", 0}}, KernelWorker::Rows, filled(25, 19, kUnwritten)), src);
}

void TestLensDistortionKernels::badRequestsStayInsideTheirBuffers_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("destination");
    QTest::addColumn<QVariantMap>("params");
    const QVariantMap aberration{{"redcyan", -100}};
    const QVariantMap distortion{{"amount", 100}, {"crop", true}};
    // The integer centre and the radius are both 0 on a single pixel, so the share r / R in the
    // formula becomes 0 / 0.
    QTest::newRow("aberration on one pixel") << "ColorAberration" << QSize(1, 1) << QSize(1, 1) << aberration;
    QTest::newRow("distortion on one pixel") << "Distortion" << QSize(1, 1) << QSize(1, 1) << distortion;
    // On a single row most of the sampler's 4 x 4 neighbourhood lies outside the picture.
    QTest::newRow("aberration on one row") << "ColorAberration" << QSize(9, 1) << QSize(9, 1) << aberration;
    QTest::newRow("distortion on one column") << "Distortion" << QSize(1, 9) << QSize(1, 9) << distortion;
    // The kernels must stop at the smaller of the two pictures: here the source ends first,
    // further down the destination does.
    QTest::newRow("aberration into a larger destination") << "ColorAberration" << QSize(8, 6) << QSize(12, 9) << aberration;
    QTest::newRow("distortion into a larger destination") << "Distortion" << QSize(8, 6) << QSize(12, 9) << distortion;
    QTest::newRow("aberration into a smaller destination") << "ColorAberration" << QSize(12, 9) << QSize(5, 4) << aberration;
    QTest::newRow("distortion into a smaller destination") << "Distortion" << QSize(12, 9) << QSize(5, 4) << distortion;
}

// Odd sizes give a result without reading or writing past either picture (the sanitizers
// watch); pixels beyond the source stay as the destination held them.
void TestLensDistortionKernels::badRequestsStayInsideTheirBuffers()
{
    QFETCH(QString, kernel);
    QFETCH(QSize, source);
    QFETCH(QSize, destination);
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(source.width(), source.height(), 3);
    const QImage start = filled(destination.width(), destination.height(), kUnwritten);
    const QImage out = runKernel(3, kernel, src, params, KernelWorker::Rows, start);
    QCOMPARE(out.size(), destination);
    for (int y = 0; y < destination.height(); ++y)
        for (int x = 0; x < destination.width(); ++x)
            if (x >= source.width() || y >= source.height())
                QCOMPARE(px(out, x, y), kUnwritten);
    // No destination here has more than 9 rows, so 16 bands are more than there are rows, and the
    // result must still be the same.
    QCOMPARE(runKernel(16, kernel, src, params, KernelWorker::Rows, start), out);
}

// These tests work on QImage data alone, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestLensDistortionKernels)
#include "tst_lensdistortionkernels.moc"
