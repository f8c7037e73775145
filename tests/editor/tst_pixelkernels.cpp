/*
 * Runs single pixel kernels on small images and compares chosen pixels or whole results with
 * values worked out by hand or by a plain reference loop. Helpers make the inputs: packed pixels,
 * repeatable noise, weight tables and a strokes run in two passes. Kernels take tables, extra
 * images and engines as raw pointers inside the parameter map, so these objects must outlive the
 * run that reads them. Several tests repeat a run with other thread counts and demand the same
 * result, because the split into bands must not show.
 */
#include "KernelCancelSupport.h"
#include "KernelTestSupport.h"

#include "editor/kernels/FilterStrokesEngine.h"
#include "editor/filter/ColorUtil.h"
#include "editor/kernels/InpaintPatchMatching.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Packs channels as 0xAARRGGBB without clamping or premultiplying. Channels must lie in 0 to 255,
// or they spill into their neighbour, and for a translucent pixel the caller passes values already
// limited to alpha.
quint32 rgb(int r, int g, int b, int a = 255)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// Comparing hex text makes a failed QCOMPARE print readable channels instead of one large decimal
// number.
QString hex(quint32 v)
{
    return QString::number(v, 16);
}

using Bytes = std::vector<uchar>;

// Runs a column kernel over 8-bit planes of w x h through the real band road.
class PlaneWorker : public FilterWorker {
public:
    // The image only supplies the size of the plane. The bytes that matter are read and written
    // through the pointers in the parameters, so callers ignore the returned image.
    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        QImage dst = image;
        // A copied QImage shares its pixels with the original. Detaching gives the request a
        // destination of its own.
        dst.detach();
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("WeightedMedian");
        req.setImages(image, dst);
        runKernelColumns(&req, parameters, true, from, to);
        return dst;
    }
};

// Runs the kernel over a w x h plane and returns the plane it wrote. The parameters borrow src,
// dst and weights, which stay alive because process() is finished before this function returns. In
// weights, row g holds the 256 weights used around a centre of value g.
Bytes weightedMedian(int threads, const Bytes& src, int w, int h, int radius, const std::vector<float>& weights)
{
    // The filler 7 makes bytes that the kernel never wrote stand out in the comparison.
    Bytes dst(src.size(), 7);
    FilterWorkerController controller(threads);
    PlaneWorker worker;
    worker.setController(&controller);
    worker.process(solid(w, h, 0xff000000u),
                   {{"src", ptr(src.data())}, {"dst", ptr(dst.data())}, {"wMap", ptr(weights.data())},
                    {"radius", radius}},
                   0, 100);
    return dst;
}

std::vector<float> equalWeights()
{
    return std::vector<float>(256 * 256, 1.0f);
}

// Fills a plane from a linear congruential generator, so the same seed gives the same bytes on
// each run. The sum wraps in 32 bits by design, and the top byte is used because the low bits of
// such a generator repeat after short periods.
Bytes noise(int w, int h, quint32 seed)
{
    Bytes b(size_t(w) * h);
    for (uchar& v : b) {
        seed = seed * 1664525u + 1013904223u;
        v = uchar(seed >> 24);
    }
    return b;
}

// The strokes filter as its worker runs it: the marks over the seed list, then the rows.
QImage strokes(int threads, const QImage& src, int type, int amount, float spread = 0.0f)
{
    // The engine carries the state between the two passes, and a new one per call keeps runs
    // apart. Size, angle and spread are set before generate() makes the seeds.
    FilterStrokesEngine engine;
    engine.setAngle(30.0);
    engine.setSpread(spread);
    engine.setSize(src.width(), src.height());
    engine.generate(amount, type);
    // The first pass runs over an image one pixel wide with one row per seed, so the bands divide
    // the seeds. qMax keeps the image valid when there are none. The key "type" selects the pass
    // here and is unrelated to the argument type, the kind of mark.
    runKernel(threads, "Strokes", solid(1, qMax(1, engine.seedCount()), 0), {{"type", 0}, {"engine", ptr(&engine)}});
    // The second pass must wait until the first has finished, because it reads the cells that the
    // marks have changed. It starts from src as its destination.
    return runKernel(threads, "Strokes", src, {{"type", 1}, {"engine", ptr(&engine)}}, KernelWorker::Rows, src);
}

} // namespace

class TestPixelKernels : public QObject {
    Q_OBJECT

private slots:
    void thresholdOtsu_data();
    void thresholdOtsu();
    void thresholdAgainstReference();
    void toRgb_data();
    void toRgb();
    void surfaceBlur_data();
    void surfaceBlur();
    void typeMask_data();
    void typeMask();
    void texture_data();
    void texture();
    void weightedMedianEqualWeightsIsLowerMedian();
    void weightedMedianPlainCases_data();
    void weightedMedianPlainCases();
    void weightedMedianMatchesBruteForce();
    void weightedMedianOneWeightIsPlainMedian_data();
    void weightedMedianOneWeightIsPlainMedian();
    void weightedMedianOutsideWeightsStayDefined_data();
    void weightedMedianOutsideWeightsStayDefined();
    void weightedMedianStopsAfterColumnOnCancel();
    void strokesUntouchedGridReproducesSource();
    void strokesSameForAnyBandCount_data();
    void strokesSameForAnyBandCount();
    void strokesOtherModeDrawsNothing();
    void patchDistanceCornerCountsInsidePart();
    void pointerGivenAsNumberOrTextIsNull_data();
    void pointerGivenAsNumberOrTextIsNull();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

// A pixel turns white when its luma reaches the level and black below it. Level 0 therefore
// whitens any visible pixel, and 256 blackens even 255. White is limited to alpha, so a pixel with
// alpha 128 becomes 0x80808080.
void TestPixelKernels::thresholdOtsu_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<quint32>("input");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("level 0 turns white") << 0 << rgb(10, 20, 30) << 0xffffffffu;
    QTest::newRow("level 256 turns black") << 256 << grey(255) << 0xff000000u;
    QTest::newRow("half-transparent 128 stays 128") << 128 << grey(128, 128) << 0x80808080u;
    QTest::newRow("luma just below the level is black") << 101 << grey(100) << 0xff000000u;
    // This row and the next pin the luma of pure green from both sides: it reaches 127 and stays
    // below 128.
    QTest::newRow("pure green has luma 127: white at 127") << 127 << rgb(0, 255, 0) << 0xffffffffu;
    QTest::newRow("pure green has luma 127: black at 128") << 128 << rgb(0, 255, 0) << 0xff000000u;
    QTest::newRow("pure red has luma 87") << 88 << rgb(255, 0, 0) << 0xff000000u;
    QTest::newRow("transparent stays transparent") << 0 << 0u << 0u;
}

void TestPixelKernels::thresholdOtsu()
{
    QFETCH(int, amount);
    QFETCH(quint32, input);
    QFETCH(quint32, expected);
    // Two equal pixels are run and the second is read, so the step from one pixel to the next is
    // covered too.
    const QImage out = runKernel(1, "ThresholdOtsu", row({input, input}), {{"amount", amount}});
    QCOMPARE(hex(px(out, 1, 0)), hex(expected));
}

void TestPixelKernels::thresholdAgainstReference()
{
    // The table is indexed by source minus reference plus 255, so its 511 entries cover
    // differences from -255 to 255.
    std::vector<uchar> table(511, 0);
    table[255] = 200;
    table[255 + 20] = 255;
    const QImage src = row({grey(100), grey(100, 150), grey(120), 0u});
    // The kernel finds the reference in its destination image. The differences are 0, 0, 20 and 0:
    // the third pixel reads entry 275 and becomes 255, the others read 200, limited to alphas 255,
    // 150 and 0.
    const QImage ref = row({grey(100), grey(100, 150), grey(100), grey(0)});
    const QImage out = runKernel(1, "Threshold", src, {{"table", ptr(table.data())}}, KernelWorker::Rows, ref);
    QCOMPARE(hex(px(out, 0, 0)), hex(grey(200)));
    QCOMPARE(hex(px(out, 1, 0)), hex(grey(150, 150)));
    QCOMPARE(hex(px(out, 2, 0)), hex(grey(255)));
    QCOMPARE(hex(px(out, 3, 0)), hex(0u));
}

// YUV2Rgb reads its three components from the pixel, in studio range, where 16 is black and 235 is
// white. The other two kernels read floats from a plane and use the input pixel for its alpha, so
// the input grey does not show in the result.
void TestPixelKernels::toRgb_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVector<float>>("planes");
    QTest::addColumn<quint32>("input");
    QTest::addColumn<quint32>("expected");
    const QVector<float> none;
    QTest::newRow("YUV studio black") << "YUV2Rgb" << none << rgb(16, 128, 128) << 0xff000000u;
    QTest::newRow("YUV studio white") << "YUV2Rgb" << none << rgb(235, 128, 128) << 0xffffffffu;
    QTest::newRow("YUV transparent") << "YUV2Rgb" << none << rgb(235, 128, 128, 0) << 0u;
    QTest::newRow("YCC white") << "YCC2Rgb" << QVector<float>{1.0f, 0.5f, 0.5f} << grey(0) << grey(255);
    QTest::newRow("YCC white limited to alpha") << "YCC2Rgb" << QVector<float>{1.0f, 0.5f, 0.5f} << grey(0, 90)
                                                << grey(90, 90);
    QTest::newRow("YCC black") << "YCC2Rgb" << QVector<float>{0.0f, 0.5f, 0.5f} << grey(255) << grey(0);
    // With the usual YCbCr factors, red is 0.299 + 1.402 * (1.0 - 0.5) = 1.0 and blue is 0.299 +
    // 1.772 * (0.3313 - 0.5) = 0, and green cancels out as well.
    QTest::newRow("YCC red") << "YCC2Rgb" << QVector<float>{0.299f, 0.3313f, 1.0f} << grey(0) << rgb(255, 0, 0);
    // Converting NaN to an integer is undefined in C++, so the kernel has to catch it first. Black
    // is the agreed result.
    QTest::newRow("YCC NaN reads black") << "YCC2Rgb" << QVector<float>{NAN, NAN, NAN} << grey(9) << grey(0);
    QTest::newRow("YUV601 grey") << "YUV6012Rgb" << QVector<float>{77.0f, 0.0f, 0.0f} << grey(0) << grey(77);
    QTest::newRow("YUV601 transparent") << "YUV6012Rgb" << QVector<float>{200.0f, 0.0f, 0.0f} << 0u << 0u;
    QTest::newRow("YUV601 NaN reads black") << "YUV6012Rgb" << QVector<float>{NAN, NAN, NAN} << grey(9) << grey(0);
}

void TestPixelKernels::toRgb()
{
    QFETCH(QString, kernel);
    QFETCH(QVector<float>, planes);
    QFETCH(quint32, input);
    QFETCH(quint32, expected);
    QVariantMap params;
    if (kernel == "YCC2Rgb")
        params.insert("ycc", ptr(planes.constData()));
    if (kernel == "YUV6012Rgb")
        params.insert("yuv", ptr(planes.constData()));
    const QImage out = runKernel(1, kernel, row({input}), params);
    QCOMPARE(hex(px(out, 0, 0)), hex(expected));
}

// Close neighbours count fully and far ones not at all. At radius 1 the pixel 20 has neighbours 10
// and 200, and only 10 is close: (10 + 20) / 2 = 15. On the other side of the edge, 200 and 210
// give 205.
void TestPixelKernels::surfaceBlur_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<QImage>("input");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<quint32>("expected");
    const QImage edge = row({grey(10), grey(20), grey(200), grey(210)});
    QTest::newRow("radius 0 copies") << 0 << edge << QPoint(1, 0) << grey(20);
    QTest::newRow("close neighbour averaged, far one kept out") << 1 << edge << QPoint(1, 0) << grey(15);
    QTest::newRow("edge stays sharp on the other side") << 1 << edge << QPoint(2, 0) << grey(205);
    QTest::newRow("no close neighbour keeps its colour")
        << 2 << row({grey(0), grey(100), grey(250)}) << QPoint(1, 0) << grey(100);
    QTest::newRow("uniform image stays") << 3 << solid(5, 4, rgb(40, 50, 60)) << QPoint(4, 3) << rgb(40, 50, 60);
    // Only the colour is averaged, (100 + 110) / 2 = 105. The neighbour's alpha of 200 has no
    // effect on the pixel's own 120.
    QTest::newRow("own alpha kept") << 1 << row({grey(100, 200), grey(110, 120)}) << QPoint(1, 0) << grey(105, 120);
    // The window covers the whole row, yet the result is 15 and not 20: 30 differs from the centre
    // by 20 and is already too far, while a difference of 10 still counts.
    QTest::newRow("radius beyond the image reads only inside")
        << 1000 << row({grey(10), grey(20), grey(30)}) << QPoint(0, 0) << grey(15);
}

void TestPixelKernels::surfaceBlur()
{
    QFETCH(int, radius);
    QFETCH(QImage, input);
    QFETCH(QPoint, at);
    QFETCH(quint32, expected);
    const QImage out = runKernelOnAnyBands("SurfaceBlur", input, {{"radius", radius}});
    QVERIFY(!out.isNull());
    QCOMPARE(hex(px(out, at.x(), at.y())), hex(expected));
}

// Mask level 255 is inside the text and shows the photo, level 0 is outside and shows the fill.
// Inverting swaps the two, so level 0 then shows the photo.
void TestPixelKernels::typeMask_data()
{
    QTest::addColumn<int>("maskLevel");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("withPattern");
    QTest::addColumn<bool>("withShadow");
    QTest::addColumn<quint32>("expected");
    const quint32 s = rgb(200, 100, 50);
    QTest::newRow("inside the text shows the photo") << 255 << false << false << 255 << false << false << s;
    QTest::newRow("outside transparent without shadow") << 0 << true << false << 255 << false << false << 0u;
    QTest::newRow("outside opaque fill colour") << 0 << false << false << 255 << false << false << rgb(10, 20, 30);
    QTest::newRow("outside pattern fill") << 0 << false << false << 255 << true << false << rgb(90, 80, 70);
    QTest::newRow("inverted mask swaps inside") << 0 << false << true << 255 << false << false << s;
    // At fill opacity 128 the photo keeps 127 parts of 255. Red is (200 * 127 + 10 * 128) / 255 =
    // 104.6, cut to 104. The fill enters with its own alpha of 128, so alpha is (255 * 127 + 128 *
    // 128) / 255 = 191.
    QTest::newRow("half fill opacity")
        << 0 << false << false << 128 << false << false << rgb(104, 59, 39, 191);
    // The shadow's alpha of 102 is 0.4, so 0.6 of the fill colour remains: 10, 20, 30 become 6,
    // 12, 18. The pixel takes its alpha from the shadow.
    QTest::newRow("transparent outside takes the shadow")
        << 0 << true << false << 255 << false << true << rgb(6, 12, 18, 102);
}

void TestPixelKernels::typeMask()
{
    QFETCH(int, maskLevel);
    QFETCH(bool, transparent);
    QFETCH(bool, invert);
    QFETCH(int, alpha);
    QFETCH(bool, withPattern);
    QFETCH(bool, withShadow);
    QFETCH(quint32, expected);
    QImage mask(3, 2, QImage::Format_Grayscale8);
    mask.fill(maskLevel);
    // Without a pattern or shadow the kernel still gets a valid pointer, but to a null image, so
    // it has to test the image and not just the pointer.
    const QImage pattern = withPattern ? solid(2, 1, rgb(90, 80, 70)) : QImage();
    const QImage shadow = withShadow ? solid(3, 2, rgb(0, 0, 0, 102)) : QImage();
    const QVariantMap params{{"mask", ptr(&mask)},        {"patternImage", ptr(&pattern)},
                             {"color", QColor(10, 20, 30)}, {"alpha", alpha},
                             {"transparent", transparent},  {"invert", invert},
                             {"shadowImage", ptr(&shadow)}};
    const QImage out = runKernelOnAnyBands("TypeMask", solid(3, 2, rgb(200, 100, 50)), params);
    QVERIFY(!out.isNull());
    // The pixel (2, 1) lies outside the 2 x 1 pattern in both directions, so the pattern row
    // passes only if the pattern repeats.
    QCOMPARE(hex(px(out, 2, 1)), hex(expected));
}

// The luminance is scaled by level / base: 200 / 100 turns 60 into 120, and 50 / 100 turns it into
// 30. A base of 0 would divide by zero, so the pixel is left alone. A result of 200 over alpha 150
// is cut to 150.
void TestPixelKernels::texture_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("amount");
    QTest::addColumn<quint32>("input");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("texture at base copies") << 128 << 128 << 100 << rgb(30, 90, 200) << rgb(30, 90, 200);
    QTest::newRow("twice base doubles the luminance") << 100 << 200 << 100 << grey(60) << grey(120);
    QTest::newRow("darker texture darkens") << 100 << 50 << 100 << grey(60) << grey(30);
    QTest::newRow("amount 0 keeps the luminance") << 100 << 200 << 0 << grey(60) << grey(60);
    QTest::newRow("base 0 leaves the pixel") << 0 << 200 << 100 << rgb(30, 90, 200) << rgb(30, 90, 200);
    QTest::newRow("result limited to alpha") << 100 << 200 << 100 << grey(100, 150) << grey(150, 150);
}

void TestPixelKernels::texture()
{
    QFETCH(int, base);
    QFETCH(int, level);
    QFETCH(int, amount);
    QFETCH(quint32, input);
    QFETCH(quint32, expected);
    const QImage tex = solid(2, 3, grey(level));
    const QImage out =
        runKernel(3, "Texture", row({input, input, input}), {{"image", ptr(&tex)}, {"base", base}, {"amount", amount}});
    // The texture is two pixels wide, so the pixel at x = 2 has to take its level from a repeated
    // tile.
    QCOMPARE(hex(px(out, 2, 0)), hex(expected));
}

void TestPixelKernels::weightedMedianEqualWeightsIsLowerMedian()
{
    // 2 x 2 at radius 1: every window is the whole plane {10, 20, 30, 40}; the lower median is 20.
    const Bytes src{10, 40, 30, 20};
    const Bytes out = weightedMedian(2, src, 2, 2, 1, equalWeights());
    // The parentheses matter: Bytes(4, 20) is four bytes of value 20, while braces would make the
    // two bytes 4 and 20.
    QCOMPARE(out, Bytes(4, 20));
}

// In both cases the output must equal the input: at radius 0 the window is the pixel alone, and in
// a uniform plane any median is the one value present.
void TestPixelKernels::weightedMedianPlainCases_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<bool>("uniform");
    QTest::newRow("radius 0 copies") << 0 << false;
    QTest::newRow("one value everywhere") << 3 << true;
}

void TestPixelKernels::weightedMedianPlainCases()
{
    QFETCH(int, radius);
    QFETCH(bool, uniform);
    const int w = 9, h = 7;
    const Bytes src = uniform ? Bytes(size_t(w * h), 77) : noise(w, h, 3);
    QCOMPARE(weightedMedian(3, src, w, h, radius, equalWeights()), src);
}

void TestPixelKernels::weightedMedianMatchesBruteForce()
{
    // Weights favouring values near the centre: the smallest v whose weight at or below is at
    // least the weight above, over the window cut at the borders.
    const int w = 13, h = 11, r = 2;
    std::vector<float> weights(256 * 256);
    for (int g = 0; g < 256; ++g)
        for (int v = 0; v < 256; ++v)
            weights[g * 256 + v] = 1.0f / (1.0f + std::abs(g - v) / 16.0f);
    const Bytes src = noise(w, h, 11);
    Bytes expected(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The value of the centre pixel picks the weight row, so the same window can give
            // another median around another centre.
            const float* wr = weights.data() + src[y * w + x] * 256;
            std::vector<float> mass(256, 0.0f);
            // The window is cut at the borders and not mirrored or padded, so corner pixels see
            // fewer values.
            for (int yy = std::max(0, y - r); yy <= std::min(h - 1, y + r); ++yy)
                for (int xx = std::max(0, x - r); xx <= std::min(w - 1, x + r); ++xx)
                    mass[src[yy * w + xx]] += wr[src[yy * w + xx]];
            double total = 0;
            for (float m : mass)
                total += m;
            double below = 0;
            int v = 0;
            // The search always stops by v = 255: below has then gone through the same additions
            // as total, the difference is 0, and total is positive. The result therefore fits a
            // byte.
            for (; v < 256; ++v) {
                below += mass[v];
                // Equality counts as reached, which makes this the lower median. For 10, 20, 30
                // and 40 with weight 1, value 20 gives 2 >= 4 - 2 and is taken.
                if (below >= total - below)
                    break;
            }
            expected[y * w + x] = uchar(v);
        }
    const Bytes one = weightedMedian(1, src, w, h, r, weights);
    QCOMPARE(one, expected);
    // The single-thread run is checked against the reference first, so a failure here points to
    // the split into bands and not to the median itself.
    QCOMPARE(weightedMedian(3, src, w, h, r, weights), one);
    QCOMPARE(weightedMedian(16, src, w, h, r, weights), one);
}

// The sizes include planes where no window fits whole. With 4 x 3 at radius 2 each window is cut,
// and with radius 40 on 30 x 20 each window is the full plane of 600 values. A full window at
// radius 8 holds 17 * 17 = 289 values, more than a byte can count.
void TestPixelKernels::weightedMedianOneWeightIsPlainMedian_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<float>("weight");
    QTest::addColumn<bool>("smooth");
    QTest::newRow("radius 1") << 1 << 13 << 11 << 1.0f << false;
    QTest::newRow("radius 2 over several strips") << 2 << 530 << 9 << 1.0f << false;
    QTest::newRow("radius 2 smooth") << 2 << 41 << 12 << 1.0f << true;
    QTest::newRow("radius 2 all border") << 2 << 4 << 3 << 1.0f << false;
    QTest::newRow("radius 3 quarter weights") << 3 << 40 << 23 << 0.25f << false;
    QTest::newRow("radius 8 over strips, smooth") << 8 << 300 << 20 << 1.0f << true;
    QTest::newRow("radius 8 noise") << 8 << 33 << 29 << 1.0f << false;
    QTest::newRow("window beyond the plane") << 40 << 30 << 20 << 1.0f << false;
    QTest::newRow("weight three") << 2 << 37 << 19 << 3.0f << false;
    QTest::newRow("radius 130") << 130 << 12 << 9 << 1.0f << true;
}

void TestPixelKernels::weightedMedianOneWeightIsPlainMedian()
{
    // One positive weight everywhere: the ceil(n / 2)-th smallest of the window cut at the borders.
    QFETCH(int, radius);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(float, weight);
    QFETCH(bool, smooth);
    Bytes src = noise(w, h, 29);
    // Turns the noise into a ramp with up to 7 levels of jitter, so neighbouring windows hold
    // nearly the same values. The ramp wraps at 256, which also leaves some sharp steps.
    if (smooth)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                src[y * w + x] = uchar((x * 3 + y * 2 + (src[y * w + x] & 7)) & 0xff);
    Bytes expected(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::vector<uchar> window;
            for (int yy = std::max(0, y - radius); yy <= std::min(h - 1, y + radius); ++yy)
                for (int xx = std::max(0, x - radius); xx <= std::min(w - 1, x + radius); ++xx)
                    window.push_back(src[yy * w + xx]);
            std::sort(window.begin(), window.end());
            // Rounding up gives the lower median: 9 values take index 4, the fifth smallest, and 4
            // values take index 1, the second smallest.
            expected[y * w + x] = window[(window.size() + 1) / 2 - 1];
        }
    // A constant weight scales both sides of the comparison alike, so 0.25 and 3 must give the
    // same median as 1.
    const std::vector<float> weights(256 * 256, weight);
    QCOMPARE(weightedMedian(1, src, w, h, radius, weights), expected);
    QCOMPARE(weightedMedian(3, src, w, h, radius, weights), expected);
    QCOMPARE(weightedMedian(16, src, w, h, radius, weights), expected);
}

// With a zero table the test at level 0 is 0 >= 0 and holds at once. With -1 and nine values above
// 0 it is 0 >= -9, which holds as well, so the search ends at level 0 even if no pixel has that
// value.
void TestPixelKernels::weightedMedianOutsideWeightsStayDefined_data()
{
    QTest::addColumn<float>("weight");
    QTest::newRow("zero table") << 0.0f;
    QTest::newRow("negative table") << -1.0f;
}

void TestPixelKernels::weightedMedianOutsideWeightsStayDefined()
{
    QFETCH(float, weight);
    const int w = 6, h = 5;
    const Bytes src = noise(w, h, 8);
    const std::vector<float> weights(256 * 256, weight);
    // No weight can make a value at or below outweigh the rest: every pixel reads the lowest level.
    QCOMPARE(weightedMedian(1, src, w, h, 2, weights), Bytes(src.size(), 0));
    QCOMPARE(weightedMedian(3, src, w, h, 2, weights), Bytes(src.size(), 0));
}

// The kernel works by columns, so a cancelled run must leave whole columns behind: the first one
// finished, the rest never touched.
void TestPixelKernels::weightedMedianStopsAfterColumnOnCancel()
{
    const int w = 5, h = 4;
    Bytes src = noise(w, h, 2);
    Bytes dst(src.size(), 7);
    const std::vector<float> weights = equalWeights();
    const CancelTest::Result r =
        CancelTest::run("WeightedMedian", solid(w, h, 0xff000000u),
                        {{"src", ptr(src.data())}, {"dst", ptr(dst.data())}, {"wMap", ptr(weights.data())},
                         {"radius", 0}},
                        true, solid(w, h, 0xff000000u));
    QVERIFY(r.cancelled);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            QCOMPARE(int(dst[y * w + x]), x == 0 ? int(src[y * w + x]) : 7);
}

void TestPixelKernels::strokesUntouchedGridReproducesSource()
{
    // A type the engine does not know draws no mark, so every cell shows itself.
    const QImage src = generatedPicture(37, 23, 4);
    QCOMPARE(strokes(3, src, 9, 12), src);
}

void TestPixelKernels::strokesSameForAnyBandCount_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("spread");
    QTest::newRow("sprayed strokes") << int(FilterStrokesEngine::SprayedStrokes) << 0.0f;
    QTest::newRow("sprayed strokes, jittered") << int(FilterStrokesEngine::SprayedStrokes) << 0.5f;
    QTest::newRow("crosshatch, jittered") << int(FilterStrokesEngine::Crosshatch) << 1.0f;
    QTest::newRow("squares") << int(FilterStrokesEngine::Square) << 0.0f;
    QTest::newRow("circles") << int(FilterStrokesEngine::Circle) << 0.0f;
}

// Each call to strokes() builds its own engine, so the jittered rows also require that the jitter
// comes out the same each time.
void TestPixelKernels::strokesSameForAnyBandCount()
{
    QFETCH(int, type);
    QFETCH(float, spread);
    const QImage src = generatedPicture(61, 47, 6);
    // Small amounts give many marks, so many of them cross each other's cells.
    const QImage one = strokes(1, src, type, 12, spread);
    // Without this check the comparisons below would also pass if no mark had been drawn at all.
    QVERIFY(one != src);
    QVERIFY(channelsWithinAlpha(one));
    // Marks from different bands can touch the same cell, and a result that depends on thread
    // timing may show only now and then, so the runs are repeated.
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(strokes(3, src, type, 12, spread), one);
        QCOMPARE(strokes(16, src, type, 12, spread), one);
    }
}

void TestPixelKernels::strokesOtherModeDrawsNothing()
{
    FilterStrokesEngine engine;
    engine.setAngle(0.0);
    engine.setSize(20, 10);
    engine.generate(12, 9);
    // Seeds must exist, otherwise the first pass would have no work and unchanged cells would
    // prove nothing.
    QVERIFY(engine.seedCount() > 0);
    runKernel(3, "Strokes", solid(1, engine.seedCount(), 0), {{"type", 0}, {"engine", ptr(&engine)}});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            QCOMPARE(engine.cellSource(x, y), QPointF(x, y));
}

void TestPixelKernels::patchDistanceCornerCountsInsidePart()
{
    // 7 x 7 patch at the corner of a 7 x 7 image: 4 x 4 positions inside. One of them differs by 4
    // from its candidate, so the mean over the known count is 16 / 16.
    std::vector<float> planes(3 * 49, 0.0f);
    // Only the first channel of pixel (0, 0) is set. With patch centres at (0, 0) and (3, 3), that
    // pixel is met once, at offset 0; the other patch reaches it at offset -3, which falls outside
    // the image for the first. Dividing by the full 49 positions would give less than 1.
    planes[0] = 4.0f;
    const float d = ::patchDistance(planes.data(), nullptr, nullptr, nullptr, 0, 0, 3, 3, -1.0f, 7, 7, 7, 7, 0);
    QCOMPARE(d, 1.0f);
}

// Covers kernels that expect a pointer under the given key. WhiteBalance and Strokes both use
// "engine".
void TestPixelKernels::pointerGivenAsNumberOrTextIsNull_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("asText");
    for (const char* kernel : {"Texture", "Test", "WhiteBalance", "YCC2Rgb", "Strokes"}) {
        const QString key = QString(kernel) == "Texture" ? "image"
                            : QString(kernel) == "Test"  ? "pattern"
                            : QString(kernel) == "YCC2Rgb" ? "ycc"
                                                           : "engine";
        QTest::newRow(qPrintable(QString("%1 number").arg(kernel))) << kernel << key << false;
        QTest::newRow(qPrintable(QString("%1 text").arg(kernel))) << kernel << key << true;
    }
}

void TestPixelKernels::pointerGivenAsNumberOrTextIsNull()
{
    QFETCH(QString, kernel);
    QFETCH(QString, key);
    QFETCH(bool, asText);
    // A real object's address, as a macro file could spell it out.
    static const QImage image = solid(2, 2, grey(200));
    const quintptr address = quintptr(&image);
    // The remaining parameters are usable, so that only the refused pointer can stop the kernel.
    // Taken as a texture, level 200 over base 100 would double the luminance.
    QVariantMap params{{"base", 100}, {"amount", 100}, {"type", 1}};
    params.insert(key, asText ? QVariant(QString::number(address)) : QVariant(qulonglong(address)));
    const QImage before = solid(5, 3, kUntouched);
    // The destination starts with the marker colour and must come back unchanged, which shows that
    // the kernel wrote nothing.
    QCOMPARE(runKernel(3, kernel, generatedPicture(5, 3), params, KernelWorker::Rows, before), before);
}

void TestPixelKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    // The rows store only addresses, and the test function reads them after this function has
    // returned. The objects are therefore static; locals would leave dangling pointers.
    static const QImage texture = generatedPicture(7, 5, 3);
    static QImage mask = [] {
        // Mask, shadow and planes match the 67 x 41 picture used by the test, so these sizes have
        // to change together. The texture and pattern are smaller and repeat.
        QImage m(67, 41, QImage::Format_Grayscale8);
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                m.scanLine(y)[x] = uchar((x * 9 + y * 5) & 0xff);
        return m;
    }();
    static const QImage pattern = generatedPicture(5, 4, 7);
    static const QImage shadow = generatedPicture(67, 41, 8);
    static const std::vector<float> ycc = [] {
        // Three floats per pixel, here spread over 0 to 1.
        std::vector<float> v(67 * 41 * 3);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = float((i * 37) % 101) / 100.0f;
        return v;
    }();
    static const std::vector<float> yuv = [] {
        std::vector<float> v(67 * 41 * 3);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = i % 3 == 0 ? float(i % 256) : float(int(i % 61) - 30);
        return v;
    }();
    static const std::vector<uchar> table = [] {
        // One entry per difference from -255 to 255, as in thresholdAgainstReference(). The
        // product wraps at 256, so neighbouring differences give clearly different results.
        std::vector<uchar> t(511);
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = uchar(i * 7 % 256);
        return t;
    }();
    QTest::newRow("ThresholdOtsu") << "ThresholdOtsu" << QVariantMap{{"amount", 100}};
    QTest::newRow("Threshold") << "Threshold" << QVariantMap{{"table", ptr(table.data())}};
    QTest::newRow("SurfaceBlur") << "SurfaceBlur" << QVariantMap{{"radius", 2}};
    QTest::newRow("Texture") << "Texture" << QVariantMap{{"image", ptr(&texture)}, {"base", 128}, {"amount", 60}};
    QTest::newRow("TypeMask") << "TypeMask"
                              << QVariantMap{{"mask", ptr(&mask)},     {"patternImage", ptr(&pattern)},
                                             {"alpha", 180},          {"shadowImage", ptr(&shadow)},
                                             {"color", QColor(Qt::red)}};
    QTest::newRow("YUV2Rgb") << "YUV2Rgb" << QVariantMap{};
    QTest::newRow("YCC2Rgb") << "YCC2Rgb" << QVariantMap{{"ycc", ptr(ycc.data())}};
    QTest::newRow("YUV6012Rgb") << "YUV6012Rgb" << QVariantMap{{"yuv", ptr(yuv.data())}};
}

void TestPixelKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    verifyAnyBandsChangeWithinAlpha(kernel, generatedPicture(67, 41, 2), params);
}

// Creates an application object without a GUI, which is enough because QImage can be used without
// a window system.
QTEST_GUILESS_MAIN(TestPixelKernels)
#include "tst_pixelkernels.moc"
