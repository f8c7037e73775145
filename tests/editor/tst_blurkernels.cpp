/*
 * Checks the box, smart, lens, motion and radial blur kernels against slow reference sums,
 * hand-worked pixel values and rules such as "a uniform picture stays uniform". Most tests build a
 * small picture, send it through `banded` with a parameter map and compare the result pixel by
 * pixel; the expected values come from the helpers at the top, which sum directly over the window,
 * disc or path. Pictures are premultiplied ARGB32, so no colour may exceed its alpha. Buffers and
 * weights travel in the parameter maps as raw addresses, which means their owners have to outlive
 * the run. The last test cancels a run before its band starts and checks how much was still
 * written.
 */
#include "KernelTestSupport.h"

#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/LensBlurKernel.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The float mean the motion blur defines at one pixel: n samples stepping by (dx, dy), the first
// weighted `first`, each taken where place(tx, ty, &u, &v) puts it; false when place leaves the
// picture (the pixel is then not checked).
template <typename Place>
bool motionMean(const QImage& src, int n, float dx, float dy, float first, Place place, quint32* expected)
{
    // `sigma` sums the weights times alpha and `kappa` the weights alone. Colours divide by
    // `sigma`, so clear samples do not darken them, while alpha divides by `kappa`. With 16
    // samples and `first` 2, `kappa` is 17.
    float tx = 0, ty = 0, sb = 0, sg = 0, sr = 0, sigma = 0, kappa = 0;
    for (int k = 0; k < n; ++k) {
        int u = 0, v = 0;
        if (!place(tx, ty, &u, &v))
            return false;
        const quint32 p = px(src, u, v);
        const float weight = float(p >> 24) * (k == 0 ? first : 1.0f);
        sb += weight * float(p & 0xff);
        sg += weight * float((p >> 8) & 0xff);
        sr += weight * float((p >> 16) & 0xff);
        sigma += weight;
        kappa += k == 0 ? first : 1.0f;
        // The offset grows by repeated float addition. Computing k * dx instead can round
        // differently, and near a whole number that selects another pixel.
        tx += dx;
        ty += dy;
    }
    *expected = 0;
    // A path that meets only clear pixels has `sigma` 0; it gives 0 and skips the division.
    if (sigma != 0.0f) {
        // Adding 0.5 rounds to nearest. Alpha and colours are rounded separately, so each colour
        // is then held at alpha to stay a valid premultiplied pixel.
        const int a = int(sigma / kappa + 0.5f);
        *expected = (quint32(a) << 24) | (quint32(std::min(int(sr / sigma + 0.5f), a)) << 16)
                    | (quint32(std::min(int(sg / sigma + 0.5f), a)) << 8) | quint32(std::min(int(sb / sigma + 0.5f), a));
    }
    return true;
}

// Fills destinations before a run so that untouched pixels can be recognised. The colours lie
// below the alpha of 0x80, so it is itself a valid premultiplied pixel.
constexpr quint32 kMarker = 0x80402010u;


// Colours are capped at alpha, but alpha itself is not limited: callers must pass a mean from 0 to
// 255. The 64-bit arguments take the quotients of the wide sums as they are.
quint32 clampedPixel(qint64 a, qint64 r, qint64 g, qint64 b)
{
    return (quint32(a) << 24) | (quint32(std::min(r, a)) << 16) | (quint32(std::min(g, a)) << 8) |
           quint32(std::min(b, a));
}

// Box blur by direct sums over the window, the end pixels standing for taps past either end.
QImage referenceBox(const QImage& src, int r)
{
    // A radius r means 2r + 1 taps, and the divisor stays at that number near the ends because the
    // end pixel is repeated instead of dropped.
    const int w = src.width(), h = src.height(), taps = 2 * r + 1;
    auto average = [&](std::function<quint32(int)> at, int n, int i) {
        qint64 s[4] = {0, 0, 0, 0};
        for (int k = -r; k <= r; ++k) {
            const quint32 p = at(std::clamp(i + k, 0, n - 1));
            for (int c = 0; c < 4; ++c)
                s[c] += (p >> (8 * c)) & 0xff;
        }
        // The division truncates, and it happens once in each pass. The intermediate picture
        // therefore holds whole bytes, and one sum over the full square could give a different
        // last digit.
        return clampedPixel(s[3] / taps, s[2] / taps, s[1] / taps, s[0] / taps);
    };
    QImage mid(src.size(), QImage::Format_ARGB32_Premultiplied), out = mid;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(mid.scanLine(y))[x] = average([&](int i) { return px(src, i, y); }, w, x);
    // The second pass must read `mid`, not `src`, and can start only when all rows are done, since
    // each column window reaches r rows up and down.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = average([&](int i) { return px(mid, x, i); }, h, y);
    return out;
}

// Disc mean by direct sums over the in-image part of the disc.
QImage referenceLens(const QImage& src, int r)
{
    // Entry |dy| is the half-width of the disc's row at that distance from the centre, so there
    // are r + 1 entries.
    const QVector<int> half = lensBlurHalfWidths(r);
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            // `n` counts only the pixels inside the picture, so near an edge the mean is taken
            // over fewer pixels instead of repeating the border. The centre pixel always counts,
            // which keeps `n` above 0.
            qint64 s[4] = {0, 0, 0, 0}, n = 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -half[std::abs(dy)]; dx <= half[std::abs(dy)]; ++dx) {
                    if (x + dx < 0 || x + dx >= src.width() || y + dy < 0 || y + dy >= src.height())
                        continue;
                    const quint32 p = px(src, x + dx, y + dy);
                    for (int c = 0; c < 4; ++c)
                        s[c] += (p >> (8 * c)) & 0xff;
                    ++n;
                }
            }
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = clampedPixel(s[3] / n, s[2] / n, s[1] / n, s[0] / n);
        }
    }
    return out;
}

// Tests the premultiplied rule that no colour exceeds alpha. A kernel that rounds its channels
// apart, or lets one sum overflow, tends to break it first.
bool coloursWithinAlpha(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const quint32 p = px(img, x, y);
            const quint32 a = p >> 24;
            if (((p >> 16) & 0xff) > a || ((p >> 8) & 0xff) > a || (p & 0xff) > a)
                return false;
        }
    }
    return true;
}

QImage marked(int w, int h)
{
    return solid(w, h, kMarker);
}

// Common entry for the comparisons. Callers that go on to inspect pixels check the result with
// `isNull` first.
QImage banded(const QString& name, const QImage& src, const QVariantMap& p, KernelWorker::Mode mode,
              const QImage& dst = QImage())
{
    return runKernelOnAnyBands(name, src, p, mode, dst);
}

// Supplies the picture-sized buffer the box blur keeps its row pass in. The kernel gets only an
// address, so `scratch` has to live until the run is over; `side`, if given, receives its final
// content.
QImage boxBlur(const QImage& src, int radius, QImage* side = nullptr)
{
    QImage scratch(src.size(), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(0);
    const QImage out = banded("BoxBlur", src, {{"radius", radius}, {"buf", ptr(scratch.bits())}},
                              KernelWorker::RowsThenColumns);
    if (side)
        *side = scratch;
    return out;
}

// Passes the weights by address, so the vector must outlive the call. A `size` below 0 stands for
// the vector's own length.
QImage smartBlur(const QImage& src, const std::vector<float>& weights, int threshold, int size = -1)
{
    return banded("SmartBlur", src,
                  {{"kernel", ptr(weights.data())},
                   {"kernelSize", size < 0 ? int(weights.size()) : size},
                   {"threshold", threshold}},
                  KernelWorker::RowsThenColumns);
}

// The coordinates are fractions of the picture: 0.5 on a width of 21 puts the centre in pixel 10.
QVariantMap centreAt(double x, double y)
{
    return {{"centerpos", QPointF(x, y)}};
}

// One band of a request on a controller whose filter run was asked to stop.
class CancelingWorker : public FilterWorker {
public:
    FilterProcessor* processor = nullptr;
    QString kernel;
    QVariantMap band;
    QImage destination;

    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        // The order matters: the run is cancelled first, then the band is started on a controller
        // tied to the same run, so the kernel finds the stop request already set when it begins.
        controller()->cancel(processor);
        FilterThreadWorkerController thread(0, controller());
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, destination);
        req.bandCount = req.activeBands = 1;
        req.bands << band;
        // Called directly, so the band is finished before the local request goes out of scope. The
        // outcome is left in `destination`; the returned image is just the untouched input.
        thread.worker()->runWorker(&req, 0);
        return image;
    }
};

QImage runCanceled(const QString& kernel, const QImage& src, const QVariantMap& band, const QImage& initial)
{
    FilterProcessor processor;
    // Connected before the run starts so that a quick finish is not missed.
    QSignalSpy spy(&processor, &FilterProcessor::processFinished);
    FilterWorkerController controller(1);
    controller.registerProcessor(&processor);
    CancelingWorker worker;
    worker.processor = &processor;
    worker.kernel = kernel;
    worker.band = band;
    worker.destination = initial;
    // Gives the worker its own pixels. Without this they would be shared with the caller's
    // `initial`, and writes through raw pointers could reach that too.
    worker.destination.detach();
    controller.processImage(&processor, &worker, src, ActionProperty(kernel, {}), 1, 0, 100);
    // `wait` looks for a new signal, so it is called only if none has come yet; otherwise it would
    // sit out the full ten seconds.
    if (spy.isEmpty())
        spy.wait(10000);
    // Ends the link before the local processor and worker are destroyed.
    controller.forgetProcessor(&processor);
    return worker.destination;
}

} // namespace

class TestBlurKernels : public QObject {
    Q_OBJECT
private slots:
    void boxRadiusOneSquare();
    void boxMatchesDirectSums_data();
    void boxMatchesDirectSums();
    void boxUniformAndCopies_data();
    void boxUniformAndCopies();
    void boxRadiusBeyondImage();
    void boxWithoutSideBufferWritesNothing();

    void smartEdgesAndThreshold();
    void smartEndPixelRepeats();
    void smartKeepsLevelsAndAlpha();
    void smartBadSettings_data();
    void smartBadSettings();

    void lensHalfWidths_data();
    void lensHalfWidths();
    void lensDiscs_data();
    void lensDiscs();
    void lensMatchesDirectSums_data();
    void lensMatchesDirectSums();
    void lensUniformAndTransparent();
    void lensLargeDiscSumsDoNotOverflow();

    void motionWorkedValues();
    void motionInsideMatchesFloatMeans_data();
    void motionInsideMatchesFloatMeans();
    void motionEdgesFollowBorderRule_data();
    void motionEdgesFollowBorderRule();
    void motionReproducesWithoutLength_data();
    void motionReproducesWithoutLength();
    void motionPathsStayInside_data();
    void motionPathsStayInside();
    void motionTransparentGivesZero();

    void radialReproducesAtAngleZero();
    void radialCentreKeepsItsValue();
    void radialFarPixelsStayInside_data();
    void radialFarPixelsStayInside();
    void radialBandsAgree();

    void cancelStopsAfterCurrentRow_data();
    void cancelStopsAfterCurrentRow();
};

void TestBlurKernels::boxRadiusOneSquare()
{
    QImage src = solid(7, 7, 0xff000000u);
    reinterpret_cast<quint32*>(src.scanLine(3))[3] = 0xffffffffu;
    const QImage out = boxBlur(src, 1);
    QVERIFY(!out.isNull());
    // The row pass turns the white pixel into 255 / 3 = 85 on three pixels, and the column pass
    // turns 85 into 85 / 3 = 28, so a 3 x 3 patch of 28 is left on black.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            QCOMPARE(px(out, x, y), std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1 ? grey(28) : 0xff000000u);
}

void TestBlurKernels::boxMatchesDirectSums_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("radius");
    QTest::newRow("radius 1") << 23 << 17 << 1;
    QTest::newRow("radius 4, wider than the column block") << 70 << 9 << 4;
    QTest::newRow("radius 9 on a tall picture") << 5 << 37 << 9;
    QTest::newRow("radius 3, wider than the vector column block") << 301 << 7 << 3;
    QTest::newRow("one column") << 1 << 19 << 3;
    // 257 taps of 255 add up to 65535, exactly the largest 16-bit value. Radius 130 has 261 taps
    // and reaches 66555, so it needs wider sums. In both rows the window is far larger than the
    // picture.
    QTest::newRow("radius 128, the largest packed sums") << 9 << 6 << 128;
    QTest::newRow("radius 130, sums past 16 bits") << 9 << 6 << 130;
}

void TestBlurKernels::boxMatchesDirectSums()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, radius);
    const QImage src = generatedPicture(w, h, 7);
    const QImage out = boxBlur(src, radius);
    QVERIFY(!out.isNull());
    // Compared for exact equality, so the kernel must also truncate after each pass as the
    // reference does.
    QCOMPARE(out, referenceBox(src, radius));
    QVERIFY(coloursWithinAlpha(out));
}

void TestBlurKernels::boxUniformAndCopies_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<bool>("copy");
    QTest::newRow("radius 0 copies") << 0 << true;
    // A radius of 0 or less means "no blur": the source has to arrive unchanged, not an empty or
    // untouched destination.
    QTest::newRow("negative radius copies") << -4 << true;
    QTest::newRow("radius 2 keeps a uniform picture") << 2 << false;
    QTest::newRow("radius 50 keeps a uniform picture") << 50 << false;
}

void TestBlurKernels::boxUniformAndCopies()
{
    QFETCH(int, radius);
    QFETCH(bool, copy);
    const QImage src = copy ? generatedPicture(13, 11, 2) : solid(13, 11, 0xc0604020u);
    QCOMPARE(boxBlur(src, radius), src);
    // With neither radius nor side buffer given, the result is still a plain copy. The buffer is
    // needed only when there is something to blur.
    if (copy)
        QCOMPARE(banded("BoxBlur", src, {}, KernelWorker::RowsThenColumns), src);
}

// Eleven taps over two pixels: six of the near one and five of the far one.
void TestBlurKernels::boxRadiusBeyondImage()
{
    const QImage out = boxBlur(row({grey(0), grey(255)}), 5);
    // At x 0 the taps run from -5 to 5: six fall on the black pixel and five on the white one,
    // 1275 / 11 = 115 after truncation. At x 1 the counts swap and give 1530 / 11 = 139.
    QCOMPARE(px(out, 0, 0), grey(5 * 255 / 11));
    QCOMPARE(px(out, 1, 0), grey(6 * 255 / 11));
}

void TestBlurKernels::boxWithoutSideBufferWritesNothing()
{
    const QImage src = generatedPicture(9, 6, 4);
    const QImage dst = marked(9, 6);
    // A real radius without the buffer must leave the destination as it was, in contrast to the
    // copy made for radius 0.
    QCOMPARE(runKernel(3, "BoxBlur", src, {{"radius", 2}}, KernelWorker::RowsThenColumns, dst), dst);
}

// With threshold 0 only equal values are averaged: alternating levels stay, flat parts stay flat.
void TestBlurKernels::smartEdgesAndThreshold()
{
    const std::vector<float> weights = smartWeights(2.0f);
    QVector<quint32> values;
    for (int i = 0; i < 12; ++i)
        values << (i < 6 ? grey(i % 2 ? 200 : 40) : grey(120));
    // The first six levels differ by 160 and the step to the flat part by 80, so under threshold 0
    // no pixel has an unequal neighbour it may mix with.
    const QImage src = row(values);
    QCOMPARE(smartBlur(src, weights, 0), src);
    // A level 30 away from all its neighbours keeps its value under threshold 20.
    const QImage spike = row({grey(100), grey(100), grey(130), grey(100), grey(100)});
    const QImage out = smartBlur(spike, weights, 20);
    // The threshold works both ways: the spike ignores its neighbours, and the pixels around it
    // are not pulled up by the spike.
    QCOMPARE(px(out, 2, 0), grey(130));
    QCOMPARE(px(out, 0, 0), grey(100));
    // With a threshold above every difference the spike spreads.
    QVERIFY(px(smartBlur(spike, weights, 255), 1, 0) != grey(100));
}

void TestBlurKernels::smartEndPixelRepeats()
{
    const std::vector<float> third{1.0f / 3, 1.0f / 3, 1.0f / 3};
    const QImage out = smartBlur(row({grey(90), grey(0), grey(0), grey(0)}), third, 255);
    // Position 0 takes the end pixel twice: (90 + 90 + 0) / 3 = 60. Position 1 sees it once, 90 /
    // 3 = 30, and position 3 is out of its reach. The column pass changes nothing here, because in
    // a single row each tap reads the same pixel.
    QCOMPARE(px(out, 0, 0), grey(60));
    QCOMPARE(px(out, 1, 0), grey(30));
    QCOMPARE(px(out, 3, 0), grey(0));
    // Down a column the same: the top pixel counts twice for the first position.
    QImage column(1, 4, QImage::Format_ARGB32_Premultiplied);
    const quint32 levels[] = {grey(90), grey(0), grey(0), grey(0)};
    for (int y = 0; y < 4; ++y)
        reinterpret_cast<quint32*>(column.scanLine(y))[0] = levels[y];
    const QImage down = smartBlur(column, third, 255);
    QCOMPARE(px(down, 0, 0), grey(60));
    QCOMPARE(px(down, 0, 1), grey(30));
}

void TestBlurKernels::smartKeepsLevelsAndAlpha()
{
    const std::vector<float> weights = smartWeights(3.5f);
    const QImage flat = solid(9, 7, 0xa0503010u);
    // All neighbours equal the pixel, so the weighted float mean must land on exactly the same
    // level in all four channels, alpha included.
    QCOMPARE(smartBlur(flat, weights, 20), flat);
    const QImage out = smartBlur(generatedPicture(21, 17, 9), weights, 20);
    QVERIFY(!out.isNull());
    QVERIFY(coloursWithinAlpha(out));
}

void TestBlurKernels::smartBadSettings_data()
{
    QTest::addColumn<bool>("weights");
    QTest::addColumn<int>("size");
    // A plausible count with no weights behind it; the two rows after it have weights but no
    // usable count.
    QTest::newRow("no weights") << false << 5;
    QTest::newRow("no weight count") << true << 0;
    QTest::newRow("negative weight count") << true << -3;
}

void TestBlurKernels::smartBadSettings()
{
    QFETCH(bool, weights);
    QFETCH(int, size);
    const std::vector<float> taps = smartWeights(2.0f);
    const QImage src = generatedPicture(8, 6, 3);
    const QImage dst = marked(8, 6);
    QVariantMap p{{"kernelSize", size}, {"threshold", 20}};
    if (weights)
        p.insert("kernel", ptr(taps.data()));
    // Bad settings must stop the kernel before it writes, so the marker picture comes back whole.
    QCOMPARE(runKernel(3, "SmartBlur", src, p, KernelWorker::RowsThenColumns, dst), dst);
}

void TestBlurKernels::lensHalfWidths_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<QVector<int>>("half");
    // Read each list from the middle row outwards. For r 2 that is one row of 5, two more of 5 and
    // two of 3, 21 pixels in all, the count behind the expected mean in `lensDiscs_data`.
    QTest::newRow("r 1: the full square") << 1 << QVector<int>{1, 1};
    QTest::newRow("r 2: square without corners") << 2 << QVector<int>{2, 2, 1};
    QTest::newRow("r 3") << 3 << QVector<int>{3, 3, 2, 1};
    QTest::newRow("r 0") << 0 << QVector<int>{0};
}

void TestBlurKernels::lensHalfWidths()
{
    QFETCH(int, radius);
    QFETCH(QVector<int>, half);
    QCOMPARE(lensBlurHalfWidths(radius), half);
}

void TestBlurKernels::lensDiscs_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<quint32>("inside");
    // The divisions truncate: 255 / 9 gives 28 and 255 / 21 gives 12.
    QTest::newRow("r 1: nine pixels") << 1 << grey(255 / 9);
    QTest::newRow("r 2: twenty-one pixels") << 2 << grey(255 / 21);
}

// One white pixel spreads over exactly the disc around it, at the disc's mean.
void TestBlurKernels::lensDiscs()
{
    QFETCH(int, radius);
    QFETCH(quint32, inside);
    QImage src = solid(9, 9, 0xff000000u);
    reinterpret_cast<quint32*>(src.scanLine(4))[4] = 0xffffffffu;
    const QImage out = banded("LensBlur", src, {{"radius", radius}}, KernelWorker::Rows);
    QVERIFY(!out.isNull());
    const QVector<int> half = lensBlurHalfWidths(radius);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const int dy = std::abs(y - 4), dx = std::abs(x - 4);
            // The radius test has to come first, since `half` has no entry beyond `radius`. With
            // white at (4, 4) and r at most 2, the disc of each lit pixel lies wholly inside the 9
            // x 9 picture, so one mean fits them all.
            const bool inDisc = dy <= radius && dx <= half[dy];
            QCOMPARE(px(out, x, y), inDisc ? inside : 0xff000000u);
        }
    }
}

void TestBlurKernels::lensMatchesDirectSums_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("radius");
    QTest::newRow("r 1") << 17 << 13 << 1;
    QTest::newRow("r 3") << 19 << 23 << 3;
    // The disc is 15 rows high over a 6-row picture, so it is cut at top or bottom for every
    // pixel.
    QTest::newRow("r 7 wider than tall") << 31 << 6 << 7;
    QTest::newRow("r 5 on one column") << 1 << 14 << 5;
}

void TestBlurKernels::lensMatchesDirectSums()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, radius);
    const QImage src = generatedPicture(w, h, 12);
    const QImage out = banded("LensBlur", src, {{"radius", radius}}, KernelWorker::Rows);
    QVERIFY(!out.isNull());
    QCOMPARE(out, referenceLens(src, radius));
    QVERIFY(coloursWithinAlpha(out));
}

void TestBlurKernels::lensUniformAndTransparent()
{
    const QImage flat = solid(12, 10, 0x80402010u);
    // Radius 30 reaches past all four sides of a 12 x 10 picture. The level survives only if the
    // divisor is the number of pixels really summed.
    for (int radius : {1, 2, 6, 30})
        QCOMPARE(banded("LensBlur", flat, {{"radius", radius}}, KernelWorker::Rows), flat);
    const QImage clear = solid(8, 8, 0);
    QCOMPARE(banded("LensBlur", clear, {{"radius", 3}}, KernelWorker::Rows), clear);
    const QImage src = generatedPicture(8, 5, 1);
    // Radius 0 and negative radii copy the source.
    QCOMPARE(banded("LensBlur", src, {{"radius", 0}}, KernelWorker::Rows), src);
    QCOMPARE(banded("LensBlur", src, {{"radius", -2}}, KernelWorker::Rows), src);
}

// A disc of about nine million opaque white pixels: 255 times that is past 32 bits, yet the
// mean stays white. One row in the middle of a three-pixel-wide picture.
void TestBlurKernels::lensLargeDiscSumsDoNotOverflow()
{
    // At most 3 x 3000001 = 9000003 pixels are summed, and 255 times that is about 2.295 billion,
    // above the 2147483647 a signed 32-bit sum can hold.
    const int r = 1500000, h = 2 * r + 1;
    const QImage src = solid(3, h, 0xffffffffu);
    QImage dst = solid(3, h, 0);
    FilterWorkerController controller(1);
    FilterThreadWorkerController thread(0, &controller);
    FilterThreadWorkerReq req;
    req.name = "LensBlur";
    req.setImages(src, dst);
    req.bandCount = req.activeBands = 1;
    // `endY` is exclusive, so this is the single row r. Its disc covers the height exactly, and
    // running the other three million rows would add time but no further check.
    req.bands << QVariantMap{{"radius", r}, {"startY", r}, {"endY", r + 1}};
    thread.worker()->runWorker(&req, 0);
    for (int x = 0; x < 3; ++x)
        QCOMPARE(px(dst, x, r), 0xffffffffu);
    // The row above the band keeps its initial 0, so the kernel wrote nothing before `startY`.
    QCOMPARE(px(dst, 0, r - 1), 0u);
}

// Angle 0 draws from the left, 90 from above, 180 from the right. At amount 100 on a 64-wide
// row the path has 16 samples 0.24 pixels apart; the first sample weighs 2.
void TestBlurKernels::motionWorkedValues()
{
    QVector<quint32> values;
    for (int x = 0; x < 64; ++x)
        values << (x < 32 ? 0xff000000u : 0xffffffffu);
    const QImage src = row(values);
    // The half-diagonal is 32, so the length factor is 100 x 32 / 2500 = 1.28. Sixteen steps then
    // cover three times that, 0.24 pixels each.
    const QImage left = banded("MotionBlur", src, {{"amount", 100}, {"angle", 0}}, KernelWorker::Rows);
    // x 32: the white pixel itself twice, fifteen black samples: 2 x 255 / 17 = 30.
    QCOMPARE(px(left, 32, 0), grey(30));
    // Black at 31 draws only from black pixels further left, and at 40 the path ends 3.6 pixels
    // back, still in the white half.
    QCOMPARE(px(left, 31, 0), 0xff000000u);
    QCOMPARE(px(left, 40, 0), 0xffffffffu);
    const QImage right = banded("MotionBlur", src, {{"amount", 100}, {"angle", 180}}, KernelWorker::Rows);
    // From the right, the fifth step reaches 1.2 pixels, so the black pixel at 31 now picks up
    // white, while 32 sees nothing but white.
    QVERIFY(px(right, 31, 0) != 0xff000000u);
    QCOMPARE(px(right, 32, 0), 0xffffffffu);
    // The same step down a column, with angle 90.
    QImage column(1, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y)
        reinterpret_cast<quint32*>(column.scanLine(y))[0] = values[y];
    const QImage up = banded("MotionBlur", column, {{"amount", 100}, {"angle", 90}}, KernelWorker::Rows);
    QCOMPARE(px(up, 0, 32), grey(30));
    QCOMPARE(px(up, 0, 31), 0xff000000u);
}

void TestBlurKernels::motionInsideMatchesFloatMeans_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("opaque");
    QTest::newRow("from the left") << 0 << 120 << 97 << false;
    QTest::newRow("from the right") << 180 << 120 << 97 << false;
    // Opaque paths sum in whole numbers: the first weight 2, 2.5 (20 samples), 10 (80 samples),
    // and 8.875 (71 samples, past what 16 bits hold exactly).
    QTest::newRow("opaque, 16 samples") << 0 << 120 << 97 << true;
    QTest::newRow("opaque, 16 samples, from the right") << 180 << 120 << 97 << true;
    // The half-diagonal is about 48.01, so 1050 x 48.01 / 2500 = 20.16 gives 20 samples. The
    // 401-wide rows have 200.0025 and reach 80 and 71 samples in the same way.
    QTest::newRow("opaque, 20 samples") << 0 << 1050 << 97 << true;
    QTest::newRow("opaque, 80 samples") << 0 << 1000 << 401 << true;
    QTest::newRow("opaque, 71 samples") << 0 << 890 << 401 << true;
}

// Pixels whose whole path lies inside the picture, against the alpha-weighted float mean worked
// out here sample by sample (the first sample weighs n / 8, at least 1); a clear run gives 0.
void TestBlurKernels::motionInsideMatchesFloatMeans()
{
    QFETCH(int, angle);
    QFETCH(int, amount);
    QFETCH(int, width);
    QFETCH(bool, opaque);
    QImage src = generatedPicture(width, 3, 5);
    if (opaque) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<quint32*>(src.scanLine(y))[x] |= 0xff000000u;
        // One clear pixel: its blocks take the weighted means.
        reinterpret_cast<quint32*>(src.scanLine(2))[width / 2] = 0;
    } else {
        // Thirty clear pixels are longer than the path of about 7, so some paths meet nothing but
        // alpha 0 and must give 0.
        for (int x = 40; x < 70; ++x)
            reinterpret_cast<quint32*>(src.scanLine(1))[x] = 0;
    }
    const QImage out = banded("MotionBlur", src, {{"amount", amount}, {"angle", angle}}, KernelWorker::Rows);
    QVERIFY(!out.isNull());
    // The 1 is half the height of 3, rounded down. The steps here and below stay in float, as a
    // double could put a sample on the other side of a pixel boundary.
    const float d = float(std::sqrt(double(1) * 1 + double(width / 2) * (width / 2)));
    const float g = float(double(float(amount) * d) / 2500.0);
    // Never fewer than 16 samples, so short paths step by fractions of a pixel and read some
    // pixels several times.
    const int n = std::max(16, int(g));
    const float dx = g * float(std::cos(angle / 180.0 * M_PI)) * -3.0f / float(n);
    // sin(pi) is not quite 0: the path from the right steps a hair upwards, into the row above.
    const float dy = g * float(std::sin(angle / 180.0 * M_PI)) * -3.0f / float(n);
    const float first = std::max(1.0f, float(n) * 0.125f);
    int checked = 0;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto inside = [&](float tx, float ty, int* u, int* v) {
                *u = x + int(std::floor(tx));
                *v = y + int(std::floor(ty));
                return *u >= 0 && *u < width && *v >= 0 && *v < 3;
            };
            quint32 expected = 0;
            // Paths that leave the picture are judged by `motionEdgesFollowBorderRule`. At angle
            // 180 this skips all of row 0, whose samples slip into row -1.
            if (!motionMean(src, n, dx, dy, first, inside, &expected))
                continue;
            QVERIFY2(px(out, x, y) == expected, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
            ++checked;
        }
    }
    // Enough pixels for several vector blocks.
    QVERIFY(checked > 2 * 24);
}

void TestBlurKernels::motionEdgesFollowBorderRule_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("opaque");
    QTest::newRow("from the left") << 0 << 300 << true;
    QTest::newRow("diagonal") << 45 << 300 << true;
    QTest::newRow("diagonal, mixed alpha") << 45 << 300 << false;
    QTest::newRow("from below right") << 200 << 300 << true;
    QTest::newRow("down a column") << 90 << 300 << false;
    // Paths longer than the picture: mirrored once, then held at the far end.
    QTest::newRow("longer than the picture") << 30 << 1500 << true;
}

// Every pixel, the edges included, against the float mean of samples placed by the border rule:
// the real position p + t mirrored once at either end, truncated, and held inside.
void TestBlurKernels::motionEdgesFollowBorderRule()
{
    QFETCH(int, angle);
    QFETCH(int, amount);
    QFETCH(bool, opaque);
    const int w = 61, h = 37;
    QImage src = generatedPicture(w, h, 9);
    if (opaque) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<quint32*>(src.scanLine(y))[x] |= 0xff000000u;
    }
    const QImage out = banded("MotionBlur", src, {{"amount", amount}, {"angle", angle}}, KernelWorker::Rows);
    QVERIFY(!out.isNull());
    // For 61 x 37 this is sqrt(18 x 18 + 30 x 30), about 34.99. Amount 300 gives a factor near 4.2
    // and so the minimum of 16 samples.
    const float d = float(std::sqrt(double(h / 2) * (h / 2) + double(w / 2) * (w / 2)));
    const float g = float(double(float(amount) * d) / 2500.0);
    const int n = std::max(16, int(g));
    const double theta = angle / 180.0 * M_PI;
    const float dx = g * float(std::cos(theta)) * -3.0f / float(n);
    const float dy = g * float(std::sin(theta)) * -3.0f / float(n);
    const float first = std::max(1.0f, float(n) * 0.125f);
    // `low` and `high` are the whole numbers around the real position. Mirroring reverses
    // direction, so truncating the mirrored position uses `high`: p 1 and t -3.4 lie at -2.4,
    // `high` is -2 and the pixel is 2. With size 10, p 8 and t 3.4 lie at 11.4, and 19 - 12 = 7.
    const auto border = [](int p, float t, int size) {
        const qint64 low = p + qint64(std::floor(t)), high = p + qint64(std::ceil(t));
        qint64 c = low;
        // If the mirrored position is itself past the far end, it is mirrored back there: in a
        // size of 10, -12.4 becomes 12.4 and then 19 - 13 = 6.
        if (low < 0)
            c = -high < size ? -high : 2 * qint64(size) - 1 + low;
        else if (low >= size)
            c = 2 * qint64(size) - 1 - high;
        // Positions still outside after mirroring are held at the nearest end.
        return int(std::clamp<qint64>(c, 0, size - 1));
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto bordered = [&](float tx, float ty, int* u, int* v) {
                *u = border(x, tx, w);
                *v = border(y, ty, h);
                return true;
            };
            quint32 expected = 0;
            // The result flag can be ignored, because `bordered` accepts every sample.
            motionMean(src, n, dx, dy, first, bordered, &expected);
            QVERIFY2(px(out, x, y) == expected, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
        }
    }
}

void TestBlurKernels::motionReproducesWithoutLength_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("amount");
    QTest::newRow("amount 0") << 15 << 11 << 0;
    // Half of 1 rounds down to 0 in both directions, so the path has no length whatever the
    // amount.
    QTest::newRow("one pixel at amount 100") << 1 << 1 << 100;
}

void TestBlurKernels::motionReproducesWithoutLength()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, amount);
    const QImage src = generatedPicture(w, h, 6);
    QCOMPARE(banded("MotionBlur", src, {{"amount", amount}, {"angle", 33}}, KernelWorker::Rows), src);
}

void TestBlurKernels::motionPathsStayInside_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("amount");
    QTest::newRow("row of 40, amount 100") << 40 << 1 << 100;
    QTest::newRow("column of 40, amount 100") << 1 << 40 << 100;
    QTest::newRow("3 x 200") << 3 << 200 << 100;
    QTest::newRow("200 x 3") << 200 << 3 << 100;
    // The half-diagonal is about 3.6, so the factor is about 288 and the path some 865 pixels long
    // in a picture 6 wide.
    QTest::newRow("path far longer than the picture") << 6 << 5 << 200000;
    QTest::newRow("negative amount") << 20 << 9 << -100;
}

// Paths many times the picture's length fold back into it: a uniform picture stays uniform
// at every angle (a read outside the picture would bring in other values).
void TestBlurKernels::motionPathsStayInside()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, amount);
    const QImage flat = solid(w, h, 0xff336699u);
    for (int angle = 0; angle < 360; angle += 45) {
        const QImage out = banded("MotionBlur", flat, {{"amount", amount}, {"angle", angle}}, KernelWorker::Rows);
        QVERIFY2(out == flat, qPrintable(QString::number(angle)));
    }
    // A uniform picture cannot show colours mixed across pixels, so a varied one follows and is
    // held to the premultiplied rule.
    const QImage out = banded("MotionBlur", generatedPicture(w, h, 8), {{"amount", amount}, {"angle", 30}},
                              KernelWorker::Rows);
    QVERIFY(!out.isNull());
    QVERIFY(coloursWithinAlpha(out));
}

void TestBlurKernels::motionTransparentGivesZero()
{
    const QImage clear = solid(10, 10, 0);
    // All alpha weights are 0 here, so both kernels have to give 0 instead of dividing by the sum.
    QCOMPARE(banded("MotionBlur", clear, {{"amount", 80}, {"angle", 20}}, KernelWorker::Rows), clear);
    QCOMPARE(banded("RadialBlur", clear, {{"angle", 20}, {"pointparameters", centreAt(0.5, 0.5)}},
                    KernelWorker::Rows),
             clear);
}

void TestBlurKernels::radialReproducesAtAngleZero()
{
    const QImage src = generatedPicture(17, 13, 5);
    // With no angle there is no arc to average over, so an off-centre point must not shift or
    // resample the picture.
    QCOMPARE(banded("RadialBlur", src, {{"angle", 0}, {"pointparameters", centreAt(0.3, 0.6)}}, KernelWorker::Rows),
             src);
}

void TestBlurKernels::radialCentreKeepsItsValue()
{
    const QImage src = generatedPicture(21, 21, 14);
    const QImage out =
            banded("RadialBlur", src, {{"angle", 20}, {"pointparameters", centreAt(0.5, 0.5)}}, KernelWorker::Rows);
    // The centre does not move when the picture turns, so all its samples are the same pixel. The
    // check after it makes sure the kernel did blur and did not just copy.
    QCOMPARE(px(out, 10, 10), px(src, 10, 10));
    QVERIFY(out != src);
    // Without a centre the top-left corner is the centre.
    const QImage corner = banded("RadialBlur", src, {{"angle", 20}}, KernelWorker::Rows);
    QCOMPARE(px(corner, 0, 0), px(src, 0, 0));
}

void TestBlurKernels::radialFarPixelsStayInside_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QPointF>("centre");
    QTest::newRow("tall and narrow, corner centre") << 2 << 300 << QPointF(0, 0);
    QTest::newRow("wide and flat, far corner centre") << 300 << 2 << QPointF(1, 1);
    // As fractions of a 9 x 9 picture this centre lies far outside, so even the nearest pixels
    // sweep long arcs.
    QTest::newRow("centre outside the picture") << 9 << 9 << QPointF(-3, 4);
}

void TestBlurKernels::radialFarPixelsStayInside()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QPointF, centre);
    const QImage flat = solid(w, h, 0xffc08040u);
    const QVariantMap p{{"angle", 20}, {"pointparameters", centreAt(centre.x(), centre.y())}};
    // Samples taken outside the picture, or counted there as clear, would change the uniform
    // colour.
    QCOMPARE(banded("RadialBlur", flat, p, KernelWorker::Rows), flat);
    const QImage out = banded("RadialBlur", generatedPicture(w, h, 2), p, KernelWorker::Rows);
    QVERIFY(!out.isNull());
    QVERIFY(coloursWithinAlpha(out));
}

void TestBlurKernels::radialBandsAgree()
{
    const QImage src = generatedPicture(33, 27, 19);
    const QImage out =
            banded("RadialBlur", src, {{"angle", 15}, {"pointparameters", centreAt(0.4, 0.7)}}, KernelWorker::Rows);
    QVERIFY(!out.isNull());
    QVERIFY(out != src);
    // The angle and the off-centre point give rows different arc lengths, so each band has to work
    // from the position in the whole picture and not from its own first row.
    QVERIFY(coloursWithinAlpha(out));
}

void TestBlurKernels::cancelStopsAfterCurrentRow_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<int>("pass");
    // `done` counts rows for pass 1 and columns for pass 2. The box blur needs a width of 300 so
    // that a second column block, 256 to 299, exists and can be seen untouched.
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("width");
    // Rows 2..9 of the band, or all columns (the column pass of "BoxBlur" walks 256 at a time).
    QTest::newRow("BoxBlur rows") << "BoxBlur" << 1 << 1 << 100;
    QTest::newRow("BoxBlur columns") << "BoxBlur" << 2 << 256 << 300;
    QTest::newRow("SmartBlur rows") << "SmartBlur" << 1 << 1 << 100;
    QTest::newRow("SmartBlur columns") << "SmartBlur" << 2 << 1 << 100;
    QTest::newRow("LensBlur") << "LensBlur" << 1 << 1 << 100;
}

// Only the first row (or column block) of the band is written; later ones keep their content.
void TestBlurKernels::cancelStopsAfterCurrentRow()
{
    QFETCH(QString, kernel);
    QFETCH(int, pass);
    QFETCH(int, done);
    QFETCH(int, width);
    // White blurs to white, which differs from the marker, so a written pixel can be told from one
    // left alone.
    const QImage src = solid(width, 12, 0xffffffffu);
    const std::vector<float> weights = smartWeights(2.0f);
    QImage side = marked(width, 12);
    // One map serves all three kernels. Threshold 255 lets the smart blur mix any two levels,
    // without which the alternating rows below would come through unchanged.
    QVariantMap band{{"pass", pass}, {"startY", 2}, {"endY", 10}, {"startX", 0}, {"endX", width},
                     {"radius", 2}, {"kernel", ptr(weights.data())}, {"kernelSize", int(weights.size())},
                     {"threshold", 255}};
    QImage initial = marked(width, 12);
    if (kernel == "BoxBlur") {
        band.insert("buf", ptr(side.bits()));
        // The column pass reads what the row pass would have left in the side buffer, so that is
        // filled in here by hand.
        if (pass != 1)
            side.fill(0xffffffffu);
    }
    if (kernel == "SmartBlur" && pass != 1) {
        // The column pass filters the destination itself: alternating rows change when filtered.
        for (int y = 0; y < 12; ++y)
            std::fill_n(reinterpret_cast<quint32*>(initial.scanLine(y)), width, grey(y % 2 ? 200 : 0));
    }
    // A deep copy is needed: the kernel writes through the raw address in `buf`, which bypasses
    // the copy-on-write of `QImage` and would change a shared copy as well.
    const QImage before = kernel == "BoxBlur" && pass == 1 ? side.copy() : initial.copy();
    const QImage out = runCanceled(kernel, src, band, initial);
    // The box blur's row pass writes the side buffer; its column pass and the others the destination.
    const QImage& written = kernel == "BoxBlur" && pass == 1 ? side : out;
    if (pass == 1) {
        for (int y = 0; y < 12; ++y) {
            // Only row 2 may differ. Rows 0 and 1 lie before the band, 3 to 9 come after the stop,
            // and 10 and 11 lie past its end.
            const bool wrote = y >= 2 && y < 2 + done;
            QVERIFY2((px(written, 5, y) != px(before, 5, y)) == wrote, qPrintable(QString::number(y)));
        }
    } else {
        // Row 5 lies inside the band, so it shows for each column whether that column was
        // processed before the stop.
        for (int x = 0; x < width; ++x)
            QVERIFY2((px(written, x, 5) != px(before, x, 5)) == (x < done), qPrintable(QString::number(x)));
    }
}

QTEST_MAIN(TestBlurKernels)
#include "tst_blurkernels.moc"
