/*
 * Checks the "BokehBlur" kernel and the BokehFft engine behind it against slow reference code
 * written as plain loops. BokehWorker sends the requests in the order the blur needs: with bloom
 * on, a row request fills a table of bright-pixel counts, then a tile request convolves the
 * picture through the aperture's spectrum. boostedPlanes followed by directConvolution gives the
 * expected picture, and countedLights the expected counts. A picture may be one level off the
 * reference per channel, while runs with different thread counts must match exactly. Further cases
 * pass bad parameters or a canceled worker and check what was left unwritten.
 */
#include "KernelCancelSupport.h"
#include "KernelTestSupport.h"

#include "editor/kernels/BokehFft.h"
#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {

using Shape = std::vector<QPoint>; // aperture offsets, each of weight 1 / count

// The border is included: r = 1 gives 5 points and r = 4 gives 49. A disc equals its own mirror
// image, so it cannot show a flipped convolution; lopsided can.
Shape disc(int r)
{
    Shape s;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= r * r)
                s.push_back(QPoint(dx, dy));
    return s;
}

// A disc with a tail to the right and one step down: it shows which way the result is shifted.
Shape lopsided(int r)
{
    Shape s = disc(r / 2);
    // The tail starts inside the disc, so some offsets occur twice: for r = 10 the disc has radius
    // 5 and already holds (1, 1) to (4, 1). The mask and directConvolution both add duplicates up
    // and divide by the full count, so such points weigh double on either side of the comparison.
    for (int dx = 1; dx <= r; ++dx)
        s.push_back(QPoint(dx, 1));
    return s;
}

// The aperture's spectrum as the blur worker builds it: the shape centred at (F / 2, T / 2),
// summing to 1, through the forward transform.
std::vector<float> spectrum(const BokehFft& fft, int F, int T, const Shape& shape)
{
    // One buffer carries both planes: F * T real values, then F * T imaginary ones that start at
    // zero. BokehWorker passes it on in this layout as "mask".
    std::vector<float> m(size_t(2 * F * T), 0.0f);
    // The shape has to fit around the tile's centre, or the index leaves its row or the plane.
    // With F = T = 64 the offset (-6, 0) lands at 32 * 64 + 26.
    for (const QPoint& o : shape)
        m[size_t((T / 2 + o.y()) * F + F / 2 + o.x())] += 1.0f / float(shape.size());
    fft.transform2D(m.data(), m.data() + F * T, F, T, true);
    return m;
}

// Mirrors an index into 0 .. n - 1, but not alike at the two ends: on the left the edge pixel is
// not repeated (-1 gives 1), on the right it is (n gives n - 1).
int reflectIndex(int v, int n)
{
    if (v < 0)
        v = -v;
    // This runs after the left fold because a window wider than the picture can need both: for n =
    // 3, v = -4 becomes 4, then (6 - 4 - 1) % 3 = 1.
    if (v >= n)
        v = (2 * n - (v % (2 * n)) - 1) % n;
    return v;
}

// One colour channel above the threshold is enough, and a channel equal to it does not count.
// Alpha is not looked at.
bool bright(quint32 p, float threshold)
{
    return float((p >> 16) & 0xff) > threshold || float((p >> 8) & 0xff) > threshold || float(p & 0xff) > threshold;
}

// Bright pixels in the (2r + 1)² window, counted one by one.
std::vector<quint32> countedLights(const QImage& img, int r, float threshold)
{
    // Reads past the edges are reflected, so each window takes in the full (2r + 1)² places and
    // one pixel can be counted several times.
    const int w = img.width(), h = img.height();
    std::vector<quint32> n(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    n[size_t(y * w + x)] += bright(px(img, reflectIndex(x + dx, w), reflectIndex(y + dy, h)), threshold);
    return n;
}

// The channels are doubles so that boosted values above 255 keep their full size until
// directConvolution has averaged them.
struct Planes {
    int w = 0, h = 0;
    std::vector<double> c[4]; // alpha, red, green, blue

    double at(int ch, int x, int y) const
    {
        // Outside the picture the nearest edge pixel is used, unlike the bright counts, which
        // reflect.
        return c[ch][size_t(std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1))];
    }
};

// The source as the tiles gather it, with the highlight boost written out from its rule.
Planes boostedPlanes(const QImage& src, const QImage& org, int r, float bloom, float threshold)
{
    Planes p;
    p.w = src.width();
    p.h = src.height();
    for (auto& c : p.c)
        c.resize(size_t(p.w * p.h));
    std::vector<quint32> lights;
    if (bloom != 0)
        lights = countedLights(src, r, threshold);
    // Half the window, truncated: for r = 4 it is 81 * 0.5 = 40, so a count of 39 still allows the
    // boost and 40 does not.
    const quint32 dense = quint32((2 * r + 1) * (2 * r + 1) * 0.5);
    // The strength grows with the radius and levels off at r = 10. For r = 4 and bloom 2 it is 0.4
    // * (2 - 1) + 1 = 1.4.
    const float s = float(double(std::min(float(r) / 10.0f, 1.0f)) * (double(bloom) - 1.0) + 1.0);
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            const quint32 v = px(src, x, y), o = px(org, x, y);
            const size_t i = size_t(y * p.w + x);
            // The bloom test has to stand first: without bloom the lights vector is empty and must
            // not be indexed.
            const bool boost = bloom != 0 && bright(v, threshold) && lights[i] < dense;
            p.c[0][i] = v >> 24;
            for (int ch = 1; ch < 4; ++ch) {
                const int shift = 24 - 8 * ch;
                const float a = float((v >> shift) & 0xff), b = float((o >> shift) & 0xff);
                // The part by which the source exceeds the unprocessed picture is what gets
                // amplified: a = 255, b = 150 and s = 1.4 give 255 + 105 * 1.4 = 402. Where the
                // two pictures agree nothing is added, and alpha is copied as it is.
                p.c[ch][i] = boost && a > b ? a + (a - b) * s : a;
            }
        }
    }
    return p;
}

// The convolution computed directly: each offset o of the shape carries the pixel at −o.
QImage directConvolution(const Planes& p, const Shape& shape)
{
    QImage out(p.w, p.h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            int v[4];
            for (int ch = 0; ch < 4; ++ch) {
                double sum = 0;
                // Reading at x - o while writing at x moves light by +o, so a lone pixel turns
                // into the shape itself and not its mirror image.
                for (const QPoint& o : shape)
                    sum += p.at(ch, x - o.x(), y - o.y());
                // The average is cut off, not rounded: 255 spread over 49 points gives 5. The
                // limit of 255 matters for boosted sums only.
                v[ch] = int(std::min(255.0, sum / double(shape.size())));
            }
            // Each colour is held down to alpha, because a premultiplied pixel may not have a
            // colour above its alpha.
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = (quint32(v[0]) << 24) |
                                                             (quint32(std::min(v[1], v[0])) << 16) |
                                                             (quint32(std::min(v[2], v[0])) << 8) |
                                                             quint32(std::min(v[3], v[0]));
        }
    }
    return out;
}

// The blur's two requests through the real band road: the bright count over the rows (when the
// bloom is on), then the tiles as items.
class BokehWorker : public FilterWorker {
public:
    // F and T are the tile's width and height. Both must exceed twice the radius, since process
    // divides by what is left over.
    int radius = 0, F = 64, T = 64;
    float bloom = 0, threshold = 255;
    Shape shape;
    QImage original; // the unprocessed picture; the source when null
    QImage destination; // starting content; transparent when null
    // When false the count request is skipped even with bloom on, and lights keeps its fill value.
    bool count = true;
    std::vector<quint32> lights;
    QVariantMap extra; // overrides for the tile request

    QImage process(const QImage& src, const QVariantMap&, int from, int to) override
    {
        // The engine must cover the longer tile side. The requests hold bare pointers to this
        // engine, the mask, the unprocessed picture and lights, so all of them have to live until
        // runKernelN has returned.
        const BokehFft fft(std::max(F, T));
        const std::vector<float> mask = spectrum(fft, F, T, shape);
        const QImage org = original.isNull() ? src : original;
        // Refilled for each run, so an entry the count misses cannot pass for a right value left
        // by the run before.
        lights.assign(size_t(src.width() * src.height()), 0xdeadbeefu);
        QVariantMap p{{"radius", radius}, {"bloom", bloom}, {"bloomThreshold", threshold},
                      {"lights", ptr(lights.data())}};
        if (bloom != 0 && count) {
            QImage none;
            FilterThreadWorkerReq req;
            req.name = QStringLiteral("BokehBlur");
            req.setImages(src, none);
            p.insert("mode", 1);
            // The whole table has to be filled before the tiles start, since the boost of a pixel
            // depends on its count.
            runKernelRows(&req, p, true, from, to);
        }
        // Neighbouring tiles overlap by the blur's reach, so a tile yields only its side less
        // twice the radius. With F = 64 and radius 6 that is 52 pixels, and a width of 150 takes
        // (150 + 51) / 52 = 3 tiles.
        const int P = F - 2 * radius, Q = T - 2 * radius;
        const int xcount = (src.width() + P - 1) / P, ycount = (src.height() + Q - 1) / Q;
        p.insert("mode", 0);
        p.insert("xcount", xcount);
        p.insert("ycount", ycount);
        p.insert("tileWidth", F);
        p.insert("tileHeight", T);
        p.insert("mask", ptr(mask.data()));
        p.insert("fft", ptr(&fft));
        p.insert("orgImage", ptr(org.constBits()));
        // Put in last so that the overrides win. The count request has already run, and the number
        // of items below still comes from the local xcount and ycount, so an override of "xcount"
        // changes the parameter but not how many items are handed out.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            p.insert(it.key(), it.value());
        QImage dst = destination.isNull() ? QImage(src.size(), QImage::Format_ARGB32_Premultiplied) : destination;
        if (destination.isNull())
            dst.fill(0);
        // A copied QImage shares its pixels. Detaching first keeps the kernel's writes out of the
        // destination member, which later runs start from.
        dst.detach();
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BokehBlur");
        req.setImages(src, dst);
        runKernelN(&req, p, xcount * ycount, from, to);
        return dst;
    }
};

QImage runBokeh(BokehWorker& worker, int threads, const QImage& src)
{
    return runWorker(worker, threads, src, {});
}

QImage darkWithDots(int w, int h, const QVector<QPoint>& dots, quint32 dot)
{
    QImage img = solid(w, h, 0xff000000u);
    for (const QPoint& d : dots)
        reinterpret_cast<quint32*>(img.scanLine(d.y()))[d.x()] = dot;
    return img;
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row.
class TestBokehKernels : public QObject {
    Q_OBJECT
private slots:
    void forwardThenInverseRestores_data();
    void forwardThenInverseRestores();
    void forwardMatchesTheDefinition();
    void refusesSidesItCannotDo_data();
    void refusesSidesItCannotDo();
    void lonePixelGivesTheShape_data();
    void lonePixelGivesTheShape();
    void brightDotsBloom_data();
    void brightDotsBloom();
    void bloomZeroNeverReadsLights();
    void uniformPictureStaysUniform();
    void countsBrightPixels_data();
    void countsBrightPixels();
    void badValuesWriteNothing_data();
    void badValuesWriteNothing();
    void negativeRadiusCountsNothing();
    void canceledCountStopsAfterItsFirstRow();
    void canceledTilesWriteNothing();
};

void TestBokehKernels::forwardThenInverseRestores_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("engine");
    QTest::newRow("1 x 1") << 1 << 1 << 1;
    QTest::newRow("2 x 8 on an engine of 8") << 2 << 8 << 8;
    // The engine may be larger than the sides it is asked for; here 256 serves a transform of 16 x
    // 16.
    QTest::newRow("16 x 16 on an engine of 256") << 16 << 16 << 256;
    QTest::newRow("128 x 64") << 128 << 64 << 128;
    QTest::newRow("4 x 512") << 4 << 512 << 512;
    QTest::newRow("256 x 256") << 256 << 256 << 256;
}

void TestBokehKernels::forwardThenInverseRestores()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, engine);
    const BokehFft fft(engine);
    QCOMPARE(fft.size(), engine);
    std::vector<float> re(size_t(w * h)), im(size_t(w * h));
    // The fixed seed gives the same numbers in each run. Two different bytes of the state feed the
    // two planes, so both hold values from 0 to 255.
    quint32 s = 99;
    for (size_t i = 0; i < re.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        re[i] = float(s >> 24);
        im[i] = float((s >> 16) & 0xff);
    }
    std::vector<float> re2 = re, im2 = im;
    QVERIFY(fft.transform2D(re2.data(), im2.data(), w, h, true));
    // A 1 x 1 transform returns its input, so only larger sizes have to show a change. Without
    // this check a transform that did nothing would pass the round trip.
    if (w * h > 1)
        QVERIFY(re2 != re);
    // The result is compared without any scaling here, so the inverse itself has to divide by w *
    // h.
    QVERIFY(fft.transform2D(re2.data(), im2.data(), w, h, false));
    float worst = 0;
    for (size_t i = 0; i < re.size(); ++i)
        worst = std::max({worst, std::abs(re2[i] - re[i]), std::abs(im2[i] - im[i])});
    QVERIFY2(worst < 0.01f, qPrintable(QString::number(worst)));
}

// X[k, l] = Σ x[j, i] e^(−2πi (jk / W + il / H)), computed term by term.
void TestBokehKernels::forwardMatchesTheDefinition()
{
    // Unequal sides make a swap of the two axes show up, and the nonzero imaginary part tests the
    // transform on truly complex input.
    const int w = 8, h = 4;
    const BokehFft fft(8);
    std::vector<float> re(size_t(w * h)), im(size_t(w * h));
    for (int i = 0; i < w * h; ++i) {
        re[size_t(i)] = float((i * 37) % 19);
        im[size_t(i)] = float((i * 11) % 7) - 3.0f;
    }
    std::vector<float> fr = re, fi = im;
    QVERIFY(fft.transform2D(fr.data(), fi.data(), w, h, true));
    for (int l = 0; l < h; ++l) {
        for (int k = 0; k < w; ++k) {
            std::complex<double> sum;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    sum += std::complex<double>(re[size_t(y * w + x)], im[size_t(y * w + x)]) *
                           std::polar(1.0, -2 * M_PI * (double(x * k) / w + double(y * l) / h));
            QVERIFY(std::abs(sum.real() - fr[size_t(l * w + k)]) < 1e-3);
            QVERIFY(std::abs(sum.imag() - fi[size_t(l * w + k)]) < 1e-3);
        }
    }
}

void TestBokehKernels::refusesSidesItCannotDo_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("width not a power of two") << 16 << 12 << 8;
    QTest::newRow("height not a power of two") << 16 << 8 << 6;
    QTest::newRow("wider than the engine") << 16 << 32 << 8;
    QTest::newRow("zero sides") << 16 << 0 << 0;
    QTest::newRow("empty engine") << 0 << 4 << 4;
}

void TestBokehKernels::refusesSidesItCannotDo()
{
    QFETCH(int, engine);
    QFETCH(int, w);
    QFETCH(int, h);
    const BokehFft fft(engine);
    // The planes hold 64 values, while the row of 32 x 8 would need 256, so the refusal has to
    // come before the first access.
    std::vector<float> re(64, 3.0f), im(64, 1.0f);
    QVERIFY(!fft.transform2D(re.data(), im.data(), w, h, true));
    QCOMPARE(re, std::vector<float>(64, 3.0f));
    QCOMPARE(im, std::vector<float>(64, 1.0f));
}

void TestBokehKernels::lonePixelGivesTheShape_data()
{
    QTest::addColumn<int>("F");
    QTest::addColumn<int>("T");
    QTest::addColumn<int>("r");
    QTest::addColumn<bool>("even");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("disc in square tiles") << 64 << 64 << 6 << true << QSize(150, 90) << QPoint(70, 40);
    // Tiles of 64 with r = 6 yield 52 pixels a side. The point (52, 51) is therefore in the second
    // tile column but still in the first tile row, and its disc reaches into all four tiles.
    QTest::newRow("disc across a tile seam") << 64 << 64 << 6 << true << QSize(150, 90) << QPoint(52, 51);
    QTest::newRow("disc in 128 x 64 tiles") << 128 << 64 << 10 << true << QSize(300, 70) << QPoint(150, 30);
    QTest::newRow("lopsided shape in 128 x 64 tiles")
        << 128 << 64 << 10 << false << QSize(300, 70) << QPoint(200, 50);
    // The disc around (2, 1) reaches past the left and top edges. Clamped reads find black there,
    // whereas a mirrored read at x = -2 would meet the dot a second time.
    QTest::newRow("near the corner, clamped") << 64 << 64 << 6 << true << QSize(150, 90) << QPoint(2, 1);
    QTest::newRow("picture smaller than one tile") << 64 << 64 << 6 << true << QSize(20, 10) << QPoint(9, 5);
}

void TestBokehKernels::lonePixelGivesTheShape()
{
    QFETCH(int, F);
    QFETCH(int, T);
    QFETCH(int, r);
    QFETCH(bool, even);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    const QImage src = darkWithDots(size.width(), size.height(), {at}, 0xffffffffu);
    BokehWorker worker;
    worker.radius = r;
    worker.F = F;
    worker.T = T;
    worker.shape = even ? disc(r) : lopsided(r);
    const QImage one = runBokeh(worker, 1, src);
    const QImage expected = directConvolution(boostedPlanes(src, src, r, 0, 255), worker.shape);
    QVERIFY2(largestChannelDifference(one, expected) <= 1, qPrintable(QString::number(largestChannelDifference(one, expected))));
    // The light lands around the pixel itself: the half-tile shift is undone.
    const int level = int(255.0 / worker.shape.size());
    QVERIFY(qAbs(int((px(one, at.x(), at.y()) >> 16) & 0xff) - level) <= 1);
    // The pictures in the table make at most 6 tiles, so 16 threads are more than there are items
    // to share out.
    QCOMPARE(runBokeh(worker, 3, src), one);
    QCOMPARE(runBokeh(worker, 16, src), one);
}

void TestBokehKernels::brightDotsBloom_data()
{
    QTest::addColumn<float>("bloom");
    QTest::addColumn<bool>("raised");
    QTest::newRow("bloom 50 on dots the worker raised") << 2.0f << true;
    QTest::newRow("bloom 100 on dots the worker raised") << 3.0f << true;
    QTest::newRow("bloom 50 on the unprocessed picture adds nothing") << 2.0f << false;
}

// Lone dots and a dense block, raised above the unprocessed picture: the dots and the block's
// sparse rim bloom, the block's dense inside does not.
void TestBokehKernels::brightDotsBloom()
{
    QFETCH(float, bloom);
    QFETCH(bool, raised);
    const int w = 90, h = 70, r = 4;
    const QVector<QPoint> dots{{10, 10}, {40, 12}, {70, 50}, {12, 60}};
    QImage src = darkWithDots(w, h, dots, 0xffffffffu);
    QImage org = darkWithDots(w, h, dots, 0xff969696u);
    // The block is 18 x 15. With r = 4 its corner pixel sees 5 * 5 = 25 bright places, below the
    // limit of 40, and blooms; the middle of an edge sees 5 * 9 = 45 and the inside 81, so neither
    // does.
    for (int y = 30; y < 45; ++y)
        for (int x = 30; x < 48; ++x) {
            reinterpret_cast<quint32*>(src.scanLine(y))[x] = 0xffffffffu;
            reinterpret_cast<quint32*>(org.scanLine(y))[x] = 0xff969696u;
        }
    // With both pictures equal no pixel lies above its unprocessed value, so the bloom has nothing
    // to amplify.
    if (!raised)
        org = src;
    BokehWorker worker;
    worker.radius = r;
    worker.F = worker.T = 32;
    worker.shape = disc(r);
    worker.bloom = bloom;
    worker.threshold = 191;
    worker.original = org;
    const QImage one = runBokeh(worker, 1, src);
    QCOMPARE(worker.lights, countedLights(src, r, 191));
    const QImage expected = directConvolution(boostedPlanes(src, org, r, bloom, 191), worker.shape);
    QVERIFY2(largestChannelDifference(one, expected) <= 1, qPrintable(QString::number(largestChannelDifference(one, expected))));
    // The light around a lone dot: raised dots spread more of it than plain ones.
    const QImage plain = directConvolution(boostedPlanes(src, src, r, 0, 255), worker.shape);
    // Five pixels to each side hold the whole disc of radius 4, and the other dots are too far
    // away to add light.
    auto lightAround = [](const QImage& img, QPoint c) {
        int sum = 0;
        for (int y = c.y() - 5; y <= c.y() + 5; ++y)
            for (int x = c.x() - 5; x <= c.x() + 5; ++x)
                sum += int((px(img, x, y) >> 16) & 0xff);
        return sum;
    };
    // A plain dot leaves 49 pixels of level 5, in all 245. Bloom 2 raises the dot to 402, which
    // gives 49 * 8 = 392, well above 245 * 13 / 10 = 318. The unraised case may differ by one
    // level in each of the 49 pixels.
    const int bloomed = lightAround(one, {10, 10}), unbloomed = lightAround(plain, {10, 10});
    if (raised)
        QVERIFY2(bloomed > unbloomed * 13 / 10, qPrintable(QStringLiteral("%1 %2").arg(bloomed).arg(unbloomed)));
    else
        QVERIFY(qAbs(bloomed - unbloomed) <= 49);
    QCOMPARE(runBokeh(worker, 3, src), one);
    QCOMPARE(runBokeh(worker, 16, src), one);
}

void TestBokehKernels::bloomZeroNeverReadsLights()
{
    const QImage src = darkWithDots(40, 30, {{5, 5}, {20, 20}}, 0xffffffffu);
    BokehWorker worker;
    worker.radius = 3;
    worker.F = worker.T = 16;
    worker.shape = disc(3);
    // At threshold 0 the white dots count as bright, so only the zero bloom keeps the kernel away
    // from the null table.
    worker.threshold = 0;
    worker.extra.insert("lights", ptr(nullptr));
    const QImage out = runBokeh(worker, 3, src);
    QVERIFY(largestChannelDifference(out, directConvolution(boostedPlanes(src, src, 3, 0, 255), worker.shape)) <= 1);
    // The destination starts out transparent, so a nonzero pixel shows that the tiles were written
    // and the null table did not make the kernel refuse.
    QVERIFY(px(out, 5, 5) != 0u);
}

void TestBokehKernels::uniformPictureStaysUniform()
{
    const QImage src = solid(70, 50, 0xffc86432u);
    BokehWorker worker;
    worker.radius = 5;
    // These tiles are taller than wide, the reverse of the 128 x 64 ones, so the engine's size
    // comes from T.
    worker.F = 32;
    worker.T = 64;
    worker.shape = disc(5);
    QVERIFY(largestChannelDifference(runBokeh(worker, 3, src), src) <= 1);
}

void TestBokehKernels::countsBrightPixels_data()
{
    QTest::addColumn<QImage>("src");
    QTest::addColumn<int>("r");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("expected");
    const QImage lone = darkWithDots(20, 12, {{8, 6}}, 0xff00c800u);
    QTest::newRow("a lone bright pixel counts 1 on itself") << lone << 1 << QPoint(8, 6) << 1;
    QTest::newRow("and 1 beside it") << lone << 1 << QPoint(9, 7) << 1;
    // With r = 1 the window around x = 10 spans 9 to 11 and misses the dot at 8.
    QTest::newRow("and 0 beyond the window") << lone << 1 << QPoint(10, 6) << 0;
    QTest::newRow("uniformly bright: (2r + 1)^2") << solid(20, 12, 0xffc8c8c8u) << 3 << QPoint(10, 6) << 49;
    QTest::newRow("uniformly bright at the corner too") << solid(20, 12, 0xffc8c8c8u) << 3 << QPoint(0, 0) << 49;
    // At x = 0 with r = 1 the window's columns are 1, 0, 1.
    QImage column = solid(20, 12, 0xff000000u);
    for (int y = 0; y < 12; ++y)
        reinterpret_cast<quint32*>(column.scanLine(y))[1] = 0xffc80000u;
    // The window covers three rows and meets column 1 twice in each, hence 6; at x = 2 it meets it
    // once per row, hence 3.
    QTest::newRow("x = 0 reads column 1 twice") << column << 1 << QPoint(0, 5) << 6;
    QTest::newRow("x = 2 reads column 1 once") << column << 1 << QPoint(2, 5) << 3;
    // Radius 4 on a 3 x 2 picture reflects the same few pixels again and again, and the count is
    // still the full 9 * 9 = 81.
    QTest::newRow("window wider than the picture") << solid(3, 2, 0xffc8c8c8u) << 4 << QPoint(1, 1) << 81;
    // The grey is 100 in each channel, equal to the threshold the test passes.
    QTest::newRow("the threshold is exclusive") << solid(20, 12, 0xff646464u) << 2 << QPoint(5, 5) << 0;
}

void TestBokehKernels::countsBrightPixels()
{
    QFETCH(QImage, src);
    QFETCH(int, r);
    QFETCH(QPoint, at);
    QFETCH(int, expected);
    std::vector<quint32> first;
    for (int threads : {1, 3, 16}) {
        std::vector<quint32> lights(size_t(src.width() * src.height()), 0xdeadbeefu);
        // Declared before the worker that keeps its address, so it is destroyed after it.
        FilterWorkerController controller(threads);
        KernelWorker worker;
        worker.setController(&controller);
        QImage none;
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BokehBlur");
        req.setImages(src, none);
        worker.runKernelRows(&req, {{"mode", 1}, {"radius", r}, {"bloomThreshold", 100.0f},
                                    {"lights", ptr(lights.data())}},
                             true, 0, 100);
        QCOMPARE(lights[size_t(at.y() * src.width() + at.x())], quint32(expected));
        QCOMPARE(lights, countedLights(src, r, 100.0f));
        if (first.empty())
            first = lights;
        QCOMPARE(lights, first);
    }
}

void TestBokehKernels::badValuesWriteNothing_data()
{
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<float>("bloom");
    QTest::newRow("mode 2") << QVariantMap{{"mode", 2}} << 0.0f;
    QTest::newRow("no mask") << QVariantMap{{"mask", ptr(nullptr)}} << 0.0f;
    QTest::newRow("no engine") << QVariantMap{{"fft", ptr(nullptr)}} << 0.0f;
    QTest::newRow("no lights with bloom") << QVariantMap{{"lights", ptr(nullptr)}} << 2.0f;
    QTest::newRow("no unprocessed picture with bloom") << QVariantMap{{"orgImage", ptr(nullptr)}} << 2.0f;
    QTest::newRow("tile width not a power of two") << QVariantMap{{"tileWidth", 48}} << 0.0f;
    // A width of 8 with radius 4 leaves no pixel that a tile could yield.
    QTest::newRow("tile no wider than twice the radius") << QVariantMap{{"tileWidth", 8}} << 0.0f;
    QTest::newRow("tile larger than the engine") << QVariantMap{{"tileHeight", 64}} << 0.0f;
    QTest::newRow("negative radius") << QVariantMap{{"radius", -3}} << 0.0f;
    QTest::newRow("no tiles per row") << QVariantMap{{"xcount", 0}} << 0.0f;
}

void TestBokehKernels::badValuesWriteNothing()
{
    QFETCH(QVariantMap, extra);
    QFETCH(float, bloom);
    const QImage src = generatedPicture(40, 30, 3);
    BokehWorker worker;
    worker.radius = 4;
    worker.F = worker.T = 32;
    worker.shape = disc(4);
    worker.bloom = bloom;
    worker.threshold = 100;
    // Without the count the tile request is the only one sent, so what the destination shows is
    // its doing alone.
    worker.count = false;
    worker.destination = solid(40, 30, 0x80402010u);
    worker.extra = extra;
    QCOMPARE(runBokeh(worker, 3, src), solid(40, 30, 0x80402010u));
}

void TestBokehKernels::negativeRadiusCountsNothing()
{
    const QImage src = solid(10, 8, 0xffffffffu);
    // One entry for each pixel of the 10 x 8 picture; the 7 is a value to recognise untouched
    // entries by.
    std::vector<quint32> lights(80, 7u);
    QImage none;
    FilterWorkerController controller(3);
    KernelWorker worker;
    worker.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BokehBlur");
    req.setImages(src, none);
    worker.runKernelRows(&req, {{"mode", 1}, {"radius", -1}, {"lights", ptr(lights.data())}}, true, 0, 100);
    QCOMPARE(lights, std::vector<quint32>(80, 7u));
}

void TestBokehKernels::canceledCountStopsAfterItsFirstRow()
{
    const QImage src = solid(12, 9, 0xffffffffu);
    std::vector<quint32> lights(12 * 9, 7u);
    bool canceled = false;
    // The flag is stored in the lambda and checked outside, because a failing QVERIFY returns only
    // from the function it stands in.
    QVERIFY(runCanceled([&](FilterThreadWorker* worker) {
        canceled = worker->isCanceled();
        QImage none;
        runSingleBand(worker, "BokehBlur", src, none,
                      {{"mode", 1}, {"radius", 1}, {"bloomThreshold", 10.0f}, {"lights", ptr(lights.data())}});
    }));
    QVERIFY(canceled);
    // The first row is finished before the cancel takes effect: white with r = 1 counts 9
    // everywhere, edges included. The other eight rows keep their 7.
    QCOMPARE(std::vector<quint32>(lights.begin(), lights.begin() + 12), std::vector<quint32>(12, 9u));
    QCOMPARE(std::vector<quint32>(lights.begin() + 12, lights.end()), std::vector<quint32>(12 * 8, 7u));
}

void TestBokehKernels::canceledTilesWriteNothing()
{
    const QImage src = generatedPicture(40, 30, 2);
    const BokehFft fft(32);
    const std::vector<float> mask = spectrum(fft, 32, 32, disc(4));
    QImage dst = solid(40, 30, 0x80402010u);
    bool canceled = false;
    QVERIFY(runCanceled([&](FilterThreadWorker* worker) {
        canceled = worker->isCanceled();
        // Radius 4 leaves 24 pixels per tile, so 40 x 30 needs 2 * 2 = 4 tiles, which are given as
        // the single band. Unlike the count, which finishes a row, a canceled tile band leaves the
        // picture as it was.
        runSingleBand(worker, "BokehBlur", src, dst,
                      {{"mode", 0}, {"radius", 4}, {"xcount", 2}, {"tileWidth", 32}, {"tileHeight", 32},
                       {"mask", ptr(mask.data())}, {"fft", ptr(&fft)}},
                      "startN", "endN", 4);
    }));
    QVERIFY(canceled);
    QCOMPARE(dst, solid(40, 30, 0x80402010u));
}

QTEST_GUILESS_MAIN(TestBokehKernels)
#include "tst_bokehkernels.moc"
