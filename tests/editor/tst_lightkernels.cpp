/*
 * Runs the kernels "Lightbeam", "LightbeamMask" and "LensflarePrepare" on small images and
 * compares the pixels they leave with values worked out by hand or by a second formula. Beam tests
 * build their parameters in circleBeam, and runBeam hands the kernel a pointer to a mask that it
 * fills beside the overlay it returns. The band-count tests take a run with one thread as the
 * reference for 3 and 16 threads. Other tests start from a known destination, so that a kernel
 * which should write nothing can be caught writing.
 */
#include "KernelTestSupport.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/BeamFalloff.h"

#include <QtTest>

#include <cmath>

namespace {

// The spotlight filter's overlay: black at the ambient alpha; the mask starts at 0.
QImage ambientOverlay(int w, int h, int ambient)
{
    // Ambient is a percentage of light, so the alpha is the darkness left over, truncated: 30
    // gives int(178.5) = 178, and 0 gives 255, the word 0xff000000.
    return solid(w, h, quint32(int((100 - ambient) / 100.0 * 255)) << 24);
}

// One byte per pixel. The explicit fill is needed because a new QImage has undefined contents, and
// tests read 0 as "not reached by the beam".
QImage emptyMask(int w, int h)
{
    QImage m(w, h, QImage::Format_Grayscale8);
    m.fill(0);
    return m;
}

// A circular beam of radius R around (cx, cy) whose inner circle shares its centre.
QVariantMap circleBeam(double cx, double cy, double R, int pad, int ambient, int diffuse)
{
    // The soft edge as a fraction of R: pad 50 gives 0.54, so with R = 40 the padlength is 21.6
    // and the inner circle has radius 18.4.
    const double p = pad * 0.0092 + 0.08;
    // A circle is an ellipse with equal semi-axes, and both of its foci fall on the centre.
    const QVariantMap ellipse{{"center", QPointF(cx, cy)}, {"a", R},        {"b", R},
                              {"f1", QPointF(cx, cy)},     {"f2", QPointF(cx, cy)}, {"angle", 0.0},
                              {"padlength", R * p}};
    return {{"ambient", ambient}, {"diffuse", diffuse}, {"pad", pad}, {"ellipseParam", ellipse}};
}

// The reference curve for the beam's alpha. The halves meet at 0.5, and they mirror each other:
// 0.25 gives 0.125 and 0.75 gives 0.875.
double inOutQuad(double t)
{
    return t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
}

// The two results of one beam run, kept together so that tests can compare darkness and mask at
// the same pixel.
struct Beam {
    QImage overlay;
    QImage mask;
};

// Takes the parameters by value, so that the mask pointer added here stays out of the caller's
// map. The pointer refers to the local mask, which has to outlive the kernel run; the map holding
// it is gone once this returns.
Beam runBeam(int threads, const QImage& src, QVariantMap params, int ambient)
{
    Beam b{QImage(), emptyMask(src.width(), src.height())};
    params.insert("mask", ptr(&b.mask));
    b.overlay = runKernel(threads, "Lightbeam", src, params, KernelWorker::Rows,
                          ambientOverlay(src.width(), src.height(), ambient));
    return b;
}

// Channels must lie in 0 to 255, as a larger one would spill into its neighbour. They are cast
// before shifting because an alpha of 128 or more would not fit a signed int after the shift by
// 24.
quint32 argbWord(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// Indexes the row by x directly, which holds only for a mask with one byte per pixel. Coordinates
// are not checked against the size.
int maskAt(const QImage& mask, int x, int y)
{
    return mask.constScanLine(y)[x];
}

int maskAt(const QImage& mask, const QPoint& p)
{
    return maskAt(mask, p.x(), p.y());
}

// Lets a test state an expected colour as hue, saturation and value, going through the same
// conversion helper that ColorUtil offers.
quint32 hsvWord(int h, int s, int v)
{
    int r, g, b;
    ColorUtil::hsvToRgb(h, s, v, &r, &g, &b);
    return argbWord(255, r, g, b);
}

} // namespace

// Qt Test calls a slot ending in "_data" first and then runs the slot of the same name once per
// row, so the two names have to stay paired.
class TestLightKernels : public QObject {
    Q_OBJECT
private slots:
    void falloff_data();
    void falloff();
    void circleBeamFollowsTheEasing();
    void turnedBeamReachesAlongItsAxis();
    void beamSameForAnyBandCount();
    void beamWithoutMaskWritesNothing();
    void maskScalesAlpha_data();
    void maskScalesAlpha();
    void maskSameForAnyBandCount();
    void maskWithoutMaskImageWritesNothing_data();
    void maskWithoutMaskImageWritesNothing();
    void flareRecolours_data();
    void flareRecolours();
    void flareTints();
    void flareSameForAnyBandCount();
    void missingSourceWritesNothing_data();
    void missingSourceWritesNothing();
};

// Most rows share an outer ellipse with semi-axes 10 and 5 around the origin and an inner one
// scaled by k = 0.4, so 4 and 2, centred at (c, 0) = (2, 0). The expected value is how far q lies
// between the two along the ray from the inner centre.
void TestLightKernels::falloff_data()
{
    QTest::addColumn<QPointF>("q");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("c");
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("expected");
    const double phi = 0.7;
    // Both points come from the parametric form of their ellipse, so they lie on the curve for
    // whatever phi is chosen.
    QTest::newRow("on the inner ellipse: 0")
        << QPointF(2 + 4 * std::cos(phi), 2 * std::sin(phi)) << 10.0 << 5.0 << 2.0 << 0.4 << 0.0;
    QTest::newRow("on the outer ellipse: 1")
        << QPointF(10 * std::cos(phi), 5 * std::sin(phi)) << 10.0 << 5.0 << 2.0 << 0.4 << 1.0;
    // Along the axis the inner ellipse ends at 2 + 4 = 6 and the outer one at 10, so 8 gives (8 -
    // 6) / (10 - 6) = 0.5.
    QTest::newRow("half-way along the axis") << QPointF(8, 0) << 10.0 << 5.0 << 2.0 << 0.4 << 0.5;
    // On the other side the borders are at -2 and -10, so -7 gives 5 / 8.
    QTest::newRow("behind the inner centre along the axis")
        << QPointF(-7, 0) << 10.0 << 5.0 << 2.0 << 0.4 << 5.0 / 8.0;
    // x = c meets the inner ellipse at k·b and the outer one at b·sqrt(1 − c²/a²).
    const double top = 5 * std::sqrt(1 - 4.0 / 100);
    // Here the inner border is at y = 2 and the outer at about 4.899, so 3.5 gives 1.5 / 2.899,
    // roughly 0.517.
    QTest::newRow("vertical line above the inner centre")
        << QPointF(2, 3.5) << 10.0 << 5.0 << 2.0 << 0.4 << 1.5 / (1.5 + (top - 3.5));
    QTest::newRow("vertical line below the inner centre")
        << QPointF(2, -3.5) << 10.0 << 5.0 << 2.0 << 0.4 << 1.5 / (1.5 + (top - 3.5));
    QTest::newRow("circle at three quarters of its radius")
        << QPointF(0.75 * std::cos(0.5), 0.75 * std::sin(0.5)) << 1.0 << 1.0 << 0.0 << 0.5 << 0.5;
    // The last two rows have no usable ray: one ellipse has no height, the other point is the
    // ray's own start. Both must give a plain 0 and not a NaN, which would fail the comparison.
    QTest::newRow("flat ellipse gives 0") << QPointF(1, 0) << 10.0 << 0.0 << 2.0 << 0.4 << 0.0;
    QTest::newRow("at the inner centre gives 0") << QPointF(2, 0) << 10.0 << 5.0 << 2.0 << 0.4 << 0.0;
}

void TestLightKernels::falloff()
{
    QFETCH(QPointF, q);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, c);
    QFETCH(double, k);
    QFETCH(double, expected);
    const double t = beamFalloff(q, a, b, c, k);
    QVERIFY2(std::abs(t - expected) < 1e-9, qPrintable(QString::number(t, 'g', 12)));
}

// Diffuse 100: full light (alpha 0) inside the inner circle, then InOutQuad up to the ambient
// alpha at the border; outside, the overlay keeps its ambient fill and the mask its 0.
void TestLightKernels::circleBeamFollowsTheEasing()
{
    // An odd side of 101 puts the centre exactly on pixel (50, 50) and leaves a margin of ambient
    // fill around the radius of 40.
    const int n = 101, ambient = 30;
    const double R = 40, inner = R * (1 - (50 * 0.0092 + 0.08));
    const Beam beam = runBeam(3, generatedPicture(n, n, 2), circleBeam(50, 50, R, 50, ambient, 100), ambient);
    const int fill = int(0.7 * 255);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double rho = std::hypot(x - 50.0, y - 50.0);
            const quint32 p = px(beam.overlay, x, y);
            const int m = maskAt(beam.mask, x, y);
            QCOMPARE(p & 0xffffffu, 0u);
            int alpha = fill, mask = 0;
            if (rho < R) {
                // The mask falls linearly with t while the alpha is eased. At a distance of 29.2,
                // t is 10.8 / 21.6 = 0.5, which gives alpha int(89.25) = 89 and mask int(127.5) =
                // 127.
                const double t = rho < inner ? 0.0 : (rho - inner) / (R - inner);
                alpha = int(inOutQuad(t) * 0.7 * 255);
                mask = int((1 - t) * 255);
            }
            // One step of tolerance, because truncating to int can turn a tiny difference in t
            // into a whole level.
            if (std::abs(int(p >> 24) - alpha) > 1 || std::abs(m - mask) > 1)
                QFAIL(qPrintable(QStringLiteral("(%1, %2): alpha %3 mask %4, expected %5 and %6")
                                     .arg(x).arg(y).arg(p >> 24).arg(m).arg(alpha).arg(mask)));
        }
    }
    QCOMPARE(px(beam.overlay, 50, 50), 0u);
    QCOMPARE(maskAt(beam.mask, 50, 50), 255);
}

// A long beam turned a quarter turn reaches 29 pixels up and down but only 14 across.
void TestLightKernels::turnedBeamReachesAlongItsAxis()
{
    // The foci lie f, about 25.98, from the centre. They are placed above and below it to agree
    // with the angle of a quarter turn.
    const double a = 30, b = 15, f = std::sqrt(a * a - b * b);
    const QVariantMap ellipse{{"center", QPointF(40, 40)}, {"a", a}, {"b", b}, {"f1", QPointF(40, 40 - f)},
                              {"f2", QPointF(40, 40 + f)}, {"angle", M_PI / 2}, {"padlength", 3.0}};
    const QVariantMap params{{"ambient", 0}, {"diffuse", 100}, {"pad", 20}, {"ellipseParam", ellipse}};
    const Beam beam = runBeam(3, generatedPicture(81, 81, 3), params, 0);
    QCOMPARE(px(beam.overlay, 40, 40), 0u);
    QCOMPARE(maskAt(beam.mask, 40, 40), 255);
    // These points are 28 pixels from the centre along the long axis and 13 along the short one,
    // just within 30 and 15.
    for (const QPoint& inside : {QPoint(40, 12), QPoint(40, 68), QPoint(27, 40), QPoint(53, 40)}) {
        QVERIFY(maskAt(beam.mask, inside) > 0);
        // Deeper into the soft edge the darkness grows toward the ambient alpha of 255.
        QVERIFY(px(beam.overlay, inside.x(), inside.y()) >> 24 > 0);
    }
    // The point (40, 10) is exactly 30 away, so the border itself already counts as outside. With
    // ambient 0 the untouched fill is opaque black.
    for (const QPoint& outside : {QPoint(40, 10), QPoint(40, 71), QPoint(24, 40), QPoint(56, 40)}) {
        QCOMPARE(maskAt(beam.mask, outside), 0);
        QCOMPARE(px(beam.overlay, outside.x(), outside.y()), 0xff000000u);
    }
}

// The 43 rows divide evenly by neither 3 nor 16, so the bands cannot all be the same height. The
// first check rules out a kernel that does nothing, which would agree with itself for every thread
// count.
void TestLightKernels::beamSameForAnyBandCount()
{
    const QImage src = generatedPicture(57, 43, 4);
    const QVariantMap params = circleBeam(25, 20, 19, 30, 40, 60);
    const Beam one = runBeam(1, src, params, 40);
    QVERIFY(one.overlay != ambientOverlay(57, 43, 40));
    for (int threads : {3, 16}) {
        const Beam other = runBeam(threads, src, params, 40);
        QCOMPARE(other.overlay, one.overlay);
        QCOMPARE(other.mask, one.mask);
    }
}

// Covers a missing mask and one that is a single column too narrow. In both cases the overlay must
// come back as the ambient fill.
void TestLightKernels::beamWithoutMaskWritesNothing()
{
    const QImage fill = ambientOverlay(20, 20, 50);
    QCOMPARE(runKernel(3, "Lightbeam", generatedPicture(20, 20), circleBeam(10, 10, 8, 10, 50, 80),
                       KernelWorker::Rows, fill),
             fill);
    QImage small = emptyMask(19, 20);
    QVariantMap params = circleBeam(10, 10, 8, 10, 50, 80);
    params.insert("mask", ptr(&small));
    QCOMPARE(runKernel(3, "Lightbeam", generatedPicture(20, 20), params, KernelWorker::Rows, fill), fill);
}

void TestLightKernels::maskScalesAlpha_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<int>("mask");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("mask 255 keeps the pixel") << argbWord(200, 180, 90, 10) << 255 << argbWord(200, 180, 90, 10);
    QTest::newRow("mask 0 clears it") << argbWord(200, 180, 90, 10) << 0 << 0u;
    // The factor 0.252 equals (128 / 255) squared: alpha 255 becomes 64 and, in the next row, 200
    // becomes 50. Colours are not scaled but cut to the new alpha, so 200 and 100 drop to 64 while
    // 30 stays.
    QTest::newRow("mask 128 scales alpha by 0.252 and limits colours")
        << argbWord(255, 200, 100, 30) << 128 << argbWord(64, 64, 64, 30);
    QTest::newRow("mask 128 on alpha 200") << argbWord(200, 180, 40, 0) << 128 << argbWord(50, 50, 40, 0);
}

void TestLightKernels::maskScalesAlpha()
{
    QFETCH(quint32, pixel);
    QFETCH(int, mask);
    QFETCH(quint32, expected);
    const QImage img = solid(5, 4, pixel);
    QImage m = emptyMask(5, 4);
    m.fill(uint(mask));
    // One image is both source and destination, as the spotlight filter runs it.
    const QImage out = runKernel(3, "LightbeamMask", img, {{"mask", ptr(&m)}}, KernelWorker::Rows, img);
    QCOMPARE(out, solid(5, 4, expected));
}

// The mask pattern changes along both axes, so a band reading the wrong mask row gives a different
// picture. For example, (5, 10) holds (185 + 110) & 0xff = 39.
void TestLightKernels::maskSameForAnyBandCount()
{
    const QImage img = generatedPicture(31, 29, 6);
    QImage m(31, 29, QImage::Format_Grayscale8);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 31; ++x)
            m.scanLine(y)[x] = uchar((x * 37 + y * 11) & 0xff);
    const QVariantMap params{{"mask", ptr(&m)}};
    const QImage one = runKernel(1, "LightbeamMask", img, params, KernelWorker::Rows, img);
    QVERIFY(one != img);
    QVERIFY(channelsWithinAlpha(one));
    QCOMPARE(runKernel(3, "LightbeamMask", img, params, KernelWorker::Rows, img), one);
    QCOMPARE(runKernel(16, "LightbeamMask", img, params, KernelWorker::Rows, img), one);
}

// The size column matters only when a mask is given. Each bad mask is short by one pixel in one
// direction, the smallest mismatch there is.
void TestLightKernels::maskWithoutMaskImageWritesNothing_data()
{
    QTest::addColumn<QSize>("maskSize");
    QTest::addColumn<bool>("given");
    QTest::newRow("no mask") << QSize(8, 6) << false;
    QTest::newRow("mask narrower than the image") << QSize(7, 6) << true;
    QTest::newRow("mask shorter than the image") << QSize(8, 5) << true;
}

void TestLightKernels::maskWithoutMaskImageWritesNothing()
{
    QFETCH(QSize, maskSize);
    QFETCH(bool, given);
    const QImage img = generatedPicture(8, 6, 7);
    QImage m = emptyMask(maskSize.width(), maskSize.height());
    const QVariantMap params = given ? QVariantMap{{"mask", ptr(&m)}} : QVariantMap{};
    QCOMPARE(runKernel(3, "LightbeamMask", img, params, KernelWorker::Rows, img), img);
}

void TestLightKernels::flareRecolours_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<quint32>("expected");
    // The destination is filled with this word beforehand, so a pixel the kernel skips can be told
    // from one it writes as black.
    const quint32 marker = 0x12345678u;
    QTest::newRow("black is left as the destination held it")
        << 0xff000000u << QVariantMap{{"addlight", 100}, {"brightness", 50}} << marker;
    QTest::newRow("transparent is left too") << 0u << QVariantMap{{"addlight", 100}} << marker;
    QTest::newRow("hue 120 turns red green")
        << argbWord(255, 255, 0, 0) << QVariantMap{{"addhue", 120}, {"brightness", 0}} << argbWord(255, 0, 255, 0);
    QTest::newRow("brightness 50 raises the value by half")
        << argbWord(255, 100, 0, 0) << QVariantMap{{"brightness", 50}} << argbWord(255, 150, 0, 0);
    QTest::newRow("brightness -100 darkens to black")
        << argbWord(255, 100, 50, 0) << QVariantMap{{"brightness", -100}} << argbWord(255, 0, 0, 0);
    QTest::newRow("reflect ignores brightness and adds the light")
        << argbWord(255, 100, 0, 0) << QVariantMap{{"brightness", 50}, {"reflect", true}, {"addlight", 20}}
        << argbWord(255, 120, 0, 0);
    QTest::newRow("the value is limited to 255")
        << argbWord(255, 200, 0, 0) << QVariantMap{{"addlight", 100}, {"reflect", true}} << argbWord(255, 255, 0, 0);
    // Grey takes the pixel's value, its largest channel, so (200, 100, 0) turns into 200 in all
    // three channels.
    QTest::newRow("saturation taken away leaves grey")
        << argbWord(255, 200, 100, 0) << QVariantMap{{"addsat", -255}, {"brightness", 0}}
        << argbWord(255, 200, 200, 200);
    // Red has hue 0, and 0 - 30 is not wrapped round to 330; the result is grey at the value 255.
    QTest::newRow("a negative hue is grey")
        << argbWord(255, 255, 0, 0) << QVariantMap{{"addhue", -30}, {"brightness", 0}} << argbWord(255, 255, 255, 255);
    // Value 100 doubles to 200 although alpha is 100, unlike in the mask kernel, which cuts
    // colours to alpha.
    QTest::newRow("colours are not limited to alpha")
        << argbWord(100, 100, 0, 0) << QVariantMap{{"brightness", 100}} << argbWord(100, 200, 0, 0);
    // 2147483647 degrees is 127 degrees past whole turns.
    QTest::newRow("huge hue, saturation and light stay in range")
        << argbWord(255, 255, 0, 0) << QVariantMap{{"addhue", INT_MAX}, {"addlight", INT_MAX}, {"addsat", INT_MAX}}
        << hsvWord(127, 255, 255);
}

void TestLightKernels::flareRecolours()
{
    QFETCH(quint32, pixel);
    QFETCH(QVariantMap, params);
    QFETCH(quint32, expected);
    const QImage out =
        runKernel(3, "LensflarePrepare", solid(4, 3, pixel), params, KernelWorker::Rows, solid(4, 3, 0x12345678u));
    QCOMPARE(out, solid(4, 3, expected));
}

// The tint takes the tint colour's hue at the pixel's value, then goes half-way to it.
void TestLightKernels::flareTints()
{
    // The expected pixel is built in two blends: a grey of 200, the red pixel's value, takes the
    // tint colour fully, and the result is then mixed at 50 into the original pixel.
    const quint32 tintColor = 0xff2040e0u;
    const QVariantMap params{{"brightness", 0}, {"tint", true}, {"tintColor", tintColor}};
    const QImage out = runKernel(3, "LensflarePrepare", solid(3, 2, argbWord(255, 200, 40, 40)), params);
    const quint32 k = ColorUtil::blendPixel(argbWord(255, 200, 200, 200), tintColor, ColorUtil::Color, 100);
    QCOMPARE(px(out, 1, 1), ColorUtil::blendPixel(argbWord(255, 200, 40, 40), k, ColorUtil::Normal, 50));
    // Bluish: the tint pulled the red pixel toward blue.
    QVERIFY((px(out, 1, 1) & 0xff) > 40);
    QVERIFY(((px(out, 1, 1) >> 16) & 0xff) < 200);
}

void TestLightKernels::flareSameForAnyBandCount()
{
    const QImage src = generatedPicture(23, 37, 8);
    const QVariantMap params{{"addhue", 40}, {"addsat", 20}, {"addlight", -10}, {"brightness", 15},
                             {"tint", true},  {"tintColor", 0xff80ff00u}};
    const QImage one = runKernel(1, "LensflarePrepare", src, params);
    QVERIFY(one != QImage(src.size(), src.format()));
    QCOMPARE(runKernel(3, "LensflarePrepare", src, params), one);
    QCOMPARE(runKernel(16, "LensflarePrepare", src, params), one);
}

void TestLightKernels::missingSourceWritesNothing_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::newRow("beam") << "Lightbeam";
    QTest::newRow("beam mask") << "LightbeamMask";
    QTest::newRow("flare") << "LensflarePrepare";
}

// Builds the request by hand for a single band, since the source has to be a null image. The size
// is therefore set explicitly, and startY and endY span the 10 rows. The shared map carries beam
// geometry, mask and brightness together, so the same request serves the three kernels.
void TestLightKernels::missingSourceWritesNothing()
{
    QFETCH(QString, kernel);
    FilterWorkerController controller(1);
    FilterThreadWorkerController band(0, &controller);
    QImage dst = solid(12, 10, 0x80402010u);
    QImage mask = emptyMask(12, 10);
    mask.fill(200);
    QVariantMap params = circleBeam(6, 5, 5, 10, 0, 100);
    params.insert("mask", ptr(&mask));
    params.insert("brightness", 50);
    params.insert("startY", 0);
    params.insert("endY", 10);
    FilterThreadWorkerReq req;
    req.name = kernel;
    req.setImages(QImage(), dst);
    req.srcWidth = 12;
    req.srcHeight = 10;
    req.bandCount = req.activeBands = 1;
    req.bands.append(params);
    // A direct call on this thread, so the results can be read as soon as it returns.
    band.worker()->runWorker(&req, 0);
    QCOMPARE(dst, solid(12, 10, 0x80402010u));
    // Pixel (6, 5) is the beam's centre, where a beam that ran would have replaced the 200 with
    // 255.
    QCOMPARE(maskAt(mask, 6, 5), 200);
}

QTEST_GUILESS_MAIN(TestLightKernels)
#include "tst_lightkernels.moc"
