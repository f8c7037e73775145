// The patch inpainting engine and its worker on small pictures: the image operations and the
// patch search on their own, then holes in flat, striped and bordered pictures filled through
// the worker's methods, on this thread and on a controller's bands.
#include "editor/brushengine/engines/BrushInpaintPatchEngine.h"
#include "editor/brushengine/FilterInpaintWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Paint = std::function<QRgb(int, int)>;

// The paint function's value is stored as it is, so a translucent colour would have to be
// premultiplied already. The tests pass opaque qRgb values.
QImage picture(int w, int h, const Paint& paint)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, paint(x, y));
    return image;
}

// Coverage is 255 inside the hole and 0 elsewhere, with hard edges. An empty rectangle paints
// nothing and so gives an empty mask.
QImage maskOf(const QSize& size, const QRect& hole)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.fillRect(hole, Qt::white);
    return mask;
}

// The largest gap of the three colour channels; alpha is not compared.
int difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// A single plane with the 5 x 5 patch size used by most tests here. Functions that return bool
// give 1 and 0.
PatchImage planeOf(int w, int h, const std::function<float(int, int)>& value)
{
    PatchImage image(w, h, 1, 5, 5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.at(x, y, 0) = value(x, y);
    return image;
}

// Runs one whole fill. With threads 0 the controller is built but never attached, so the worker
// has none to hand bands to.
QImage runWorker(const QImage& photo, const QImage& mask, const QRect& stroke, int type, bool antialias,
                 int threads)
{
    FilterInpaintWorker worker;
    FilterWorkerController controller(threads);
    if (threads > 0)
        worker.setController(&controller);
    QVariantMap map{{QStringLiteral("type"), type},
                    {QStringLiteral("srcRect"), stroke},
                    {QStringLiteral("antialias"), antialias}};
    // Type 3 takes the mask as an image inside the map, the other types as a bare pointer. The
    // pointer does not keep the mask alive, so the caller's image must last until process returns.
    if (type == 3)
        map.insert(QStringLiteral("maskImage"), mask);
    else
        map.insert(QStringLiteral("maskImage"), QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(&mask))));
    const QImage result = worker.process(photo, map, 0, 100);
    // The controller was declared after the worker and is destroyed before it, so the worker must
    // not keep its address.
    worker.setController(nullptr);
    return result;
}

} // namespace

// The class has no fields, and each test builds the images, engines and workers it uses, so
// nothing carries over from one slot to the next.
class TestInpaintEngine : public QObject {
    Q_OBJECT
private slots:
    void morphologyAndResampling();
    void maskWindows_data();
    void maskWindows();
    void distanceAndSigma();
    void interiorDistanceIsTheSumInOrder_data();
    void interiorDistanceIsTheSumInOrder();
    void searchOnTinyImages_data();
    void searchOnTinyImages();
    void holeInitialisation_data();
    void holeInitialisation();
    void workRectangleAndSoftEdge_data();
    void workRectangleAndSoftEdge();
    void softEdgeRemapsCoverage();
    void holesAreFilledFromTheirSurroundings_data();
    void holesAreFilledFromTheirSurroundings();
    void nothingToFillLeavesThePhoto_data();
    void nothingToFillLeavesThePhoto();
    void unknownMethodGivesNoResult();
    void paintedDiscIsRemoved_data();
    void paintedDiscIsRemoved();
    void progressCoversTheRange();
    void bandThreadsRepeatTheFill_data();
    void bandThreadsRepeatTheFill();
};

void TestInpaintEngine::morphologyAndResampling()
{
    BrushInpaintPatchEngine engine(nullptr, 0);
    // A lone dot grown by a 5 x 5 element must become the square from 2 to 6 on both axes, which
    // is a distance of at most 2 from the centre.
    const PatchImage dot = planeOf(9, 9, [](int x, int y) { return x == 4 && y == 4 ? 1.0f : 0.0f; });
    const PatchImage grown = engine.dilate(dot, makeStructuringElement("rectangle", 5, 5), 0, 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            QCOMPARE(grown.value(x, y, 0), std::abs(x - 4) <= 2 && std::abs(y - 4) <= 2 ? 1.0f : 0.0f);
    // The block covers 2 to 4 on both axes. Eroding with 3 x 3 takes one layer off each side and
    // leaves only 3,3.
    const PatchImage block = planeOf(7, 7, [](int x, int y) { return x >= 2 && x <= 4 && y >= 2 && y <= 4; });
    const PatchImage peeled = engine.erode(block, makeStructuringElement("rectangle", 3, 3), 0, 0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            QCOMPARE(peeled.value(x, y, 0), x == 3 && y == 3 ? 1.0f : 0.0f);
    // This shape name gives a null element, so a caller has to check the result before using it.
    QVERIFY(makeStructuringElement("ellipse", 3, 3).isNull());

    // Each sample encodes its position as 10 * y + x. Halving rounds the size up, 5 x 3 to 3 x 2,
    // and the last sample must be the source's at 4,2, which is 24.
    const PatchImage five = planeOf(5, 3, [](int x, int y) { return float(10 * y + x); });
    const PatchImage half = engine.subsample(five, 2.0f);
    QCOMPARE(half.width, 3);
    QCOMPARE(half.height, 2);
    QCOMPARE(half.value(2, 1, 0), 24.0f);
    // The reference fixes the size at 5 x 3, where plain doubling would give 6 x 4. Upsampling
    // also multiplies the values by the factor: 4,2 reads from 2,1, which holds 13, and becomes
    // 26. A map of pixel offsets needs this when its picture grows.
    const PatchImage small = planeOf(3, 2, [](int x, int y) { return float(10 * y + x + 1); });
    const PatchImage reference(5, 3, 1, 5, 5);
    const PatchImage doubled = engine.upsample(small, 2.0f, &reference);
    QCOMPARE(doubled.width, 5);
    QCOMPARE(doubled.height, 3);
    QCOMPARE(doubled.value(4, 2, 0), 2.0f * small.value(2, 1, 0));

    // A window of only masked pixels averages nothing.
    const PatchImage ones = planeOf(4, 4, [](int, int) { return 1.0f; });
    // The same plane serves as image and as mask, so all weights drop out. The result must be 0
    // and not the NaN of a division by zero.
    const PatchImage smoothed = engine.convolutionMasked(ones, makeFilterKernel("gaussian", 3, 3, 1.5f), &ones);
    QCOMPARE(smoothed.value(1, 1, 0), 0.0f);
    // The kernel is not normalised: its centre is 1, and the others are exp(-d2 / (2 * 1.5 * 1.5))
    // for squared distance d2. That is exp(-0.222) = 0.8007 beside the centre and exp(-0.444) =
    // 0.6412 at the corner.
    const PatchImage g = makeFilterKernel("gaussian", 3, 3, 1.5f);
    QCOMPARE(g.value(1, 1, 0), 1.0f);
    QVERIFY(std::fabs(g.value(0, 1, 0) - 0.8007f) < 1e-3f);
    QVERIFY(std::fabs(g.value(0, 0, 0) - 0.6412f) < 1e-3f);
}

// The answer is true only if a full 6 x 6 window of zeros exists. The first row puts it at the
// last possible position, since 14 + 6 = 20 and 8 + 6 = 14. The strip has 200 zero pixels but is
// only 5 high, and the next one is a single row short.
void TestInpaintEngine::maskWindows_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("zeros");
    QTest::addColumn<bool>("found");
    QTest::newRow("6x6 at the bottom right") << QSize(20, 14) << QRect(14, 8, 6, 6) << true;
    QTest::newRow("5 x 40 strip") << QSize(40, 12) << QRect(0, 3, 40, 5) << false;
    QTest::newRow("6 x 5 window") << QSize(12, 12) << QRect(3, 3, 6, 5) << false;
    QTest::newRow("all zero") << QSize(6, 6) << QRect(0, 0, 6, 6) << true;
}

void TestInpaintEngine::maskWindows()
{
    QFETCH(QSize, size);
    QFETCH(QRect, zeros);
    QFETCH(bool, found);
    QImage mask(size, QImage::Format_Alpha8);
    // A value below 255 shows that coverage reaches the output as its own number, neither scaled
    // nor turned into 0 and 1.
    mask.fill(200);
    QPainter painter(&mask);
    // With the default mode, painting a transparent colour would change nothing. Source mode
    // overwrites the 200 with 0.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(zeros, Qt::transparent);
    painter.end();
    // Filled with -1, which no mask byte can produce, so an element left unwritten shows. The last
    // element is checked in each row, so finding a window early must not cut the copy short.
    std::vector<float> out(size_t(size.width() * size.height()), -1.0f);
    QCOMPARE(maskToOcclusion(out.data(), mask), found);
    QCOMPARE(out.front(), zeros.contains(0, 0) ? 0.0f : 200.0f);
    QCOMPARE(out.back(), zeros.contains(size.width() - 1, size.height() - 1) ? 0.0f : 200.0f);
}

void TestInpaintEngine::distanceAndSigma()
{
    // This image is never filled: the expected distances rely on a new PatchImage holding zeros.
    PatchImage a(8, 8, 3, 5, 5);
    PatchImage b(8, 8, 3, 5, 5);
    std::fill_n(b.data, b.sampleCount(), 1.0f);
    PatchMatchParameters settings;
    // At the corner only 3 x 3 pixels of the patch lie inside: each of the 3 planes adds 9 x 1 / 9.
    QCOMPARE(patchDistance(a, b, PatchImage(), 0, 0, 2, 2, -1.0f, settings), 3.0f);
    // The last number before the settings is an upper bound, and a negative one means no bound.
    // The distance here is 3, so a bound of 2 is passed and -1 comes back.
    QCOMPARE(patchDistance(a, b, PatchImage(), 0, 0, 2, 2, 2.0f, settings), -1.0f);
    PatchImage other(8, 8, 3, 3, 3);
    // Images with different patch sizes cannot be compared. The result is -1 even without a bound.
    QCOMPARE(patchDistance(a, other, PatchImage(), 4, 4, 4, 4, -1.0f, settings), -1.0f);

    // The negative entry stands for no distance and is dropped before the percentile is taken. The
    // result is the square root of the chosen value, so 25 gives 5.
    const float values[9] = {9, -1, 1, 4, 16, 0, 25, 36, 49};
    // Kept: 0 1 4 9 16 25 36 49 (8 values) -> index floor(7 * 0.75) = 5 -> 25.
    QCOMPARE(adaptiveSigma(values, 9, 75.0f), 5.0f);
    // All nine count, so the index is floor(8 * 0.75) = 6, which is 49 in ascending order, and the
    // root is 7. The input runs downwards, so the function cannot rely on sorted data.
    const float nine[9] = {81, 64, 49, 36, 25, 16, 9, 4, 1};
    QCOMPARE(adaptiveSigma(nine, 9, 75.0f), 7.0f);
}

void TestInpaintEngine::interiorDistanceIsTheSumInOrder_data()
{
    QTest::addColumn<bool>("partial");
    QTest::addColumn<bool>("features");
    QTest::addColumn<bool>("bounded");
    for (bool partial : {false, true})
        for (bool features : {false, true})
            for (bool bounded : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("partial %1, features %2, bounded %3")
                                                 .arg(partial).arg(features).arg(bounded)))
                        << partial << features << bounded;
}

// Patches wholly inside the image are read without a check per sample: the sum must still be
// the one of the definition, term by term in scan order, to the last bit.
void TestInpaintEngine::interiorDistanceIsTheSumInOrder()
{
    QFETCH(bool, partial);
    QFETCH(bool, features);
    QFETCH(bool, bounded);
    const int w = 12, h = 10;
    PatchImage image(w, h, 3, 5, 5);
    // A fixed seed and wrapping unsigned arithmetic give the same samples on each run. The upper
    // 24 bits divided by 2^24 lie in 0 to just under 1 and fit a float without rounding.
    quint32 s = 11;
    for (qsizetype i = 0; i < image.sampleCount(); ++i) {
        s = s * 1664525u + 1013904223u;
        image.data[i] = float(s >> 8) / 16777216.0f;
    }
    PatchImage gx = planeOf(w, h, [](int x, int y) { return 0.01f * float((x * 7 + y * 3) % 11); });
    PatchImage gy = planeOf(w, h, [](int x, int y) { return 0.02f * float((x * 5 + y * 9) % 13); });
    // Takes the values 0, 1 and 2. In partial comparison a pixel with 0 is summed and counted in
    // n, one with 1 is neither, and one with 2 is summed but not counted.
    const PatchImage occ = planeOf(w, h, [](int x, int y) { return float((x + 2 * y) % 3); });
    PatchMatchParameters settings;
    settings.partialComparison = partial ? 1 : 0;
    if (features) {
        settings.gradX = &gx;
        settings.gradY = &gy;
    }
    // Bit patterns, since comparing floats would forgive the last places.
    const auto bits = [](float f) {
        quint32 b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    // Every interior centre against a mirrored one, so that rounding has many chances to differ.
    for (int y = 2; y <= 7; ++y) {
        for (int x = 2; x <= 9; ++x) {
            // Mirrors x from 2..9 to 9..2 and y from 2..7 to 7..2, so the second patch also lies
            // wholly inside the 12 x 10 image.
            const int u = 11 - x, v = 9 - y;
            float n = 0;
            for (int j = -2; j <= 2; ++j)
                for (int i = -2; i <= 2; ++i)
                    n += !partial || occ.value(x + i, y + j, 0) == 0.0f ? 1.0f : 0.0f;
            // Keeps the divisions below defined when no pixel of the patch counts.
            n = std::max(n, 1.0f);
            float expected = 0;
            std::vector<float> running;
            for (int j = -2; j <= 2; ++j) {
                for (int i = -2; i <= 2; ++i) {
                    if (partial && int(occ.value(x + i, y + j, 0)) == 1)
                        continue;
                    for (int c = 0; c < 3; ++c) {
                        const float d = image.value(x + i, y + j, c) - image.value(u + i, v + j, c);
                        // Each term is divided by n before it is added. Dividing the finished sum
                        // once would round differently and break the comparison of bits.
                        expected += d * d / n;
                    }
                    if (features) {
                        const float dx = gx.value(x + i, y + j, 0) - gx.value(u + i, v + j, 0);
                        const float dy = gy.value(x + i, y + j, 0) - gy.value(u + i, v + j, 0);
                        // Both gradient terms are added to each other first and then to the sum;
                        // two separate additions could differ in the last bit.
                        expected += 50.0f * dx * dx / n + 50.0f * dy * dy / n;
                    }
                    // Recorded once per compared pixel, so the middle entry is a sum reached about
                    // half way and serves below as a bound that must be passed.
                    running.push_back(expected);
                }
            }
            if (!bounded) {
                QCOMPARE(bits(patchDistance(image, image, occ, x, y, u, v, -1.0f, settings)), bits(expected));
                continue;
            }
            // A bound passed half way gives up; one at the very sum does not.
            if (running[running.size() / 2] < expected)
                QCOMPARE(patchDistance(image, image, occ, x, y, u, v, running[running.size() / 2], settings), -1.0f);
            QCOMPARE(bits(patchDistance(image, image, occ, x, y, u, v, expected, settings)), bits(expected));
        }
    }
}

// A 5 x 5 patch fits 5 x 5 at the single centre 2,2. In 7 x 6 the centres are 2..4 by 2..3, in 12
// x 5 only row 2 is left, and in 3 x 2 there is none.
void TestInpaintEngine::searchOnTinyImages_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("patch size") << QSize(5, 5);
    QTest::newRow("no room to draw") << QSize(7, 6);
    QTest::newRow("one row of centres") << QSize(12, 5);
    QTest::newRow("smaller than a patch") << QSize(3, 2);
}

// The draws have no range or no free centre: the search still ends and keeps to the image.
void TestInpaintEngine::searchOnTinyImages()
{
    QFETCH(QSize, size);
    BrushInpaintPatchEngine engine(nullptr, 0);
    PatchImage image(size.width(), size.height(), 3, 5, 5);
    for (qsizetype i = 0; i < image.sampleCount(); ++i)
        image.data[i] = float(i % 7) / 7.0f;
    PatchImage occ(size.width(), size.height(), 1, 5, 5);
    occ.at(size.width() / 2, size.height() / 2, 0) = 1.0f;
    PatchImage shift(size.width(), size.height(), 3, 5, 5);
    PatchMatchParameters settings;
    settings.searchRadius = std::max(size.width(), size.height());
    // A copy with its own samples, because patchMatch writes to shift while it still reads the
    // guess.
    const PatchImage guess = shift.clone();
    engine.patchMatch(image, image, shift, occ, occ, settings, &guess, 0, 10);
    engine.calcPatchDistances(image, shift, occ, settings, 0, 0);
    const PatchImage before = image.clone();
    engine.reconstructImage(image, occ, shift, 75.0f, 0, false);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Planes 0 and 1 hold the offset from a pixel to its match. Pixel plus offset must
            // stay inside the image, and the 64-bit sum leaves room for a stray large offset to be
            // caught instead of wrapping.
            const qint64 u = x + qint64(shift.value(x, y, 0)), v = y + qint64(shift.value(x, y, 1));
            QVERIFY(u >= 0 && v >= 0 && u < size.width() && v < size.height());
        }
    }
    // No patch fits here, so reconstruction has nothing to copy and must leave each sample as it
    // was. The mask of ones makes the mean cover the whole image.
    if (size.width() < 5 || size.height() < 5) {
        PatchImage everywhere(size.width(), size.height(), 1, 5, 5);
        std::fill_n(everywhere.data, everywhere.sampleCount(), 1.0f);
        QCOMPARE(image.meanAbsoluteDifference(before, everywhere), 0.0f);
    }

    // Inpainting the whole tiny picture: nothing crashes, the photo keeps its size.
    const QImage photo = picture(size.width(), size.height(), [](int x, int y) { return qRgb(20 * x, 30 * y, 90); });
    const QImage mask = maskOf(size, QRect(QPoint(size.width() / 2, size.height() / 2), QSize(1, 1)));
    const QImage result = runWorker(photo, mask, QRect(QPoint(size.width() / 2, size.height() / 2), QSize(1, 1)),
                                    1, false, 0);
    QCOMPARE(result.size(), size);
}

void TestInpaintEngine::holeInitialisation_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("this thread") << 0;
    QTest::newRow("bands") << 3;
}

// The coarsest level's hole peeled layer by layer: every pixel of it takes the flat colour
// around, and the same input gives the same shifts again.
void TestInpaintEngine::holeInitialisation()
{
    QFETCH(int, threads);
    // Stays true only if both runs leave the settings in partial comparison.
    bool partial = true;
    // Builds everything anew for each run, so equal results mean that the search depends on its
    // input alone and not on anything left from an earlier run.
    const auto once = [&](PatchImage* filled) -> PatchImage {
        FilterInpaintWorker owner;
        // Built in the single-thread case too, hence at least one thread; the engine is then given
        // no owner and works without it.
        FilterWorkerController controller(std::max(1, threads));
        owner.setController(&controller);
        BrushInpaintPatchEngine engine(threads > 0 ? &owner : nullptr, threads > 0 ? 1 : 0);
        PatchImage image(24, 20, 3, 5, 5);
        PatchImage occ(24, 20, 1, 5, 5);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 24; ++x) {
                // The hole is 3 x 8 pixels of colour 0 amid 0.25, 0.5 and 0.75, so a pixel left
                // unfilled misses its colour by at least 0.25.
                const bool hole = x >= 10 && x <= 12 && y >= 6 && y <= 13;
                occ.at(x, y, 0) = hole ? 1.0f : 0.0f;
                for (int c = 0; c < 3; ++c)
                    image.at(x, y, c) = hole ? 0.0f : 0.25f * float(c + 1);
            }
        }
        PatchImage shift(24, 20, 3, 5, 5);
        PatchMatchParameters settings;
        settings.searchRadius = 24;
        engine.initialiseHole(image, occ, FeaturePyramid(), shift, settings, 0, 100);
        // The search settings stay in partial comparison until the caller resets them.
        partial = partial && settings.partialComparison == 1u;
        *filled = std::move(image);
        return shift;
    };
    PatchImage first, second;
    const PatchImage a = once(&first);
    const PatchImage b = once(&second);
    for (int y = 6; y <= 13; ++y)
        for (int x = 10; x <= 12; ++x)
            for (int c = 0; c < 3; ++c)
                QVERIFY(std::fabs(first.value(x, y, c) - 0.25f * float(c + 1)) < 1e-4f);
    QVERIFY(partial);
    // The colours above get a small tolerance because they are averages, but the two runs must
    // agree sample for sample.
    QVERIFY(std::equal(a.data, a.data + a.sampleCount(), b.data));
    QVERIFY(std::equal(first.data, first.data + first.sampleCount(), second.data));
}

void TestInpaintEngine::workRectangleAndSoftEdge_data()
{
    QTest::addColumn<QRect>("stroke");
    QTest::addColumn<QRect>("work");
    // The margin is 20 on each side: 400 - 20 = 380 and 10 + 2 * 20 = 50.
    QTest::newRow("narrow") << QRect(400, 300, 10, 10) << QRect(380, 280, 50, 50);
    // Here it is 200 on both axes, so 500 x 200 becomes 900 x 600, starting at 200,100.
    QTest::newRow("wide") << QRect(400, 300, 500, 200) << QRect(200, 100, 900, 600);
    // A margin of 30 would start at -30. The part outside the photo is cut off, so only the right
    // and bottom sides grow.
    QTest::newRow("at the border") << QRect(0, 0, 30, 30) << QRect(0, 0, 60, 60);
}

void TestInpaintEngine::workRectangleAndSoftEdge()
{
    QFETCH(QRect, stroke);
    QFETCH(QRect, work);
    QCOMPARE(FilterInpaintWorker::workRect(stroke, QSize(2000, 1500)), work);
    // Each pair lies on the two sides of a step: 100 still belongs to the lower one and 101 to the
    // next, and likewise for 4000 and 4001.
    QCOMPARE(FilterInpaintWorker::antialiasRadius(100), 2);
    QCOMPARE(FilterInpaintWorker::antialiasRadius(101), 4);
    QCOMPARE(FilterInpaintWorker::antialiasRadius(4000), 16);
    QCOMPARE(FilterInpaintWorker::antialiasRadius(4001), 20);
}

void TestInpaintEngine::softEdgeRemapsCoverage()
{
    FilterInpaintWorker worker;
    FilterWorkerController controller(2);
    worker.setController(&controller);
    const QImage mask = maskOf(QSize(40, 40), QRect(10, 10, 20, 20));
    const QImage soft = worker.antialiasMask(mask);
    worker.setController(nullptr);
    // Above any byte, so if no pixel of the hole keeps coverage the last check fails instead of
    // passing by default.
    int smallest = 256;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const int a = soft.constScanLine(y)[x];
            if (!mask.constScanLine(y)[x])
                QCOMPARE(a, 0);
            else if (a > 0)
                smallest = std::min(smallest, a);
        }
    }
    // The blur spreads only inward; the centre keeps full coverage.
    QCOMPARE(int(soft.constScanLine(20)[20]), 255);
    // The hole's corner has clear pixels on two sides, so less than half of its coverage may
    // remain.
    QVERIFY(soft.constScanLine(10)[10] < 128);
    QVERIFY(smallest < 255);
}

// Each type runs on the same six pictures. The centre hole is wider and higher than two 3-pixel
// stripes, so the pattern has to be continued, not just smeared inwards. The border hole touches
// the left edge and has known pixels on three sides only.
void TestInpaintEngine::holesAreFilledFromTheirSurroundings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("pattern");
    QTest::addColumn<QRect>("hole");
    const QRect centre(20, 18, 7, 6);
    const QRect border(0, 17, 4, 7);
    // pattern 0 flat, 1 vertical stripes, 2 horizontal stripes.
    for (int type : {1, 2, 3}) {
        // Only type 2 is given a controller, here with three threads.
        const int threads = type == 2 ? 3 : 0;
        const QByteArray t = QByteArray::number(type);
        QTest::newRow("flat " + t) << type << threads << 0 << centre;
        QTest::newRow("stripes " + t) << type << threads << 1 << centre;
        QTest::newRow("rows " + t) << type << threads << 2 << centre;
        QTest::newRow("columns at the border " + t) << type << threads << 1 << border;
        QTest::newRow("flat at the border " + t) << type << threads << 0 << border;
        QTest::newRow("rows at the border " + t) << type << threads << 2 << border;
    }
    QTest::newRow("bands on one thread") << 2 << 1 << 1 << centre;
}

void TestInpaintEngine::holesAreFilledFromTheirSurroundings()
{
    QFETCH(int, type);
    QFETCH(int, threads);
    QFETCH(int, pattern);
    QFETCH(QRect, hole);
    const QRgb a = qRgb(200, 60, 40), b = qRgb(30, 90, 180);
    const Paint paint = [&](int x, int y) {
        if (pattern == 1)
            return (x / 3) % 2 ? a : b;
        if (pattern == 2)
            return (y / 3) % 2 ? a : b;
        return qRgb(90, 140, 70);
    };
    const QSize size(48, 40);
    QImage photo = picture(size.width(), size.height(), paint);
    // The copy shares pixels with the photo until the painter starts on it and detaches it, so the
    // photo stays the undamaged reference.
    QImage damaged = photo;
    QPainter painter(&damaged);
    // Black is more than 12 away from each colour in use, so an untouched hole pixel counts as
    // wrong.
    painter.fillRect(hole, QColor(0, 0, 0));
    painter.end();
    const QImage result = runWorker(damaged, maskOf(size, hole), hole, type, false, threads);
    QCOMPARE(result.size(), size);
    int wrong = 0;
    for (int y = hole.top(); y <= hole.bottom(); ++y)
        for (int x = hole.left(); x <= hole.right(); ++x)
            wrong += difference(result.pixel(x, y), photo.pixel(x, y)) > 12 ? 1 : 0;
    QCOMPARE(wrong, 0);
    // The far corner lies outside the hole and must come back as it was.
    QCOMPARE(result.pixel(size.width() - 1, size.height() - 1), photo.pixel(size.width() - 1, size.height() - 1));
}

// In each row there is nothing to fill or nothing to fill from. A stroke of width 0 is empty even
// though the mask has marked pixels, and a fully marked photo leaves no known pixel to copy.
void TestInpaintEngine::nothingToFillLeavesThePhoto_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QRect>("marked");
    QTest::addColumn<QRect>("stroke");
    QTest::newRow("empty mask") << 1 << QRect() << QRect(10, 10, 8, 8);
    QTest::newRow("empty mask, bands") << 2 << QRect() << QRect(10, 10, 8, 8);
    QTest::newRow("everything marked") << 1 << QRect(0, 0, 30, 30) << QRect(10, 10, 8, 8);
    QTest::newRow("empty stroke") << 3 << QRect(10, 10, 8, 8) << QRect(10, 10, 0, 8);
}

void TestInpaintEngine::nothingToFillLeavesThePhoto()
{
    QFETCH(int, type);
    QFETCH(QRect, marked);
    QFETCH(QRect, stroke);
    const QImage photo = picture(30, 30, [](int x, int y) { return qRgb(7 * x, 5 * y, 100); });
    const QImage result = runWorker(photo, maskOf(photo.size(), marked), stroke, type, true, 2);
    QCOMPARE(result, photo);
}

// A dark disc painted over on a flat grey photo, as a user removes a spot: the covered area
// takes the surroundings' grey, and nothing of the disc's colour is left.
void TestInpaintEngine::paintedDiscIsRemoved_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("threads");
    for (int type : {1, 2, 3})
        for (int threads : {0, 4, 15})
            QTest::newRow(qPrintable(QStringLiteral("type %1, %2 threads").arg(type).arg(threads)))
                << type << threads;
}

void TestInpaintEngine::paintedDiscIsRemoved()
{
    QFETCH(int, type);
    QFETCH(int, threads);
    const QSize size(240, 200);
    const QPoint centre(120, 100);
    QImage photo = picture(size.width(), size.height(), [](int, int) { return qRgb(128, 128, 128); });
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(centre), 30, 30);
    painter.end();
    // The strokes cover the disc with a few pixels to spare, as a brush does.
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    QPainter strokes(&mask);
    strokes.setRenderHint(QPainter::Antialiasing);
    strokes.setPen(Qt::NoPen);
    strokes.setBrush(Qt::white);
    strokes.drawEllipse(QPointF(centre), 36, 36);
    strokes.end();
    // Spans 83 to 157 on both axes, one pixel beyond the strokes' 84 to 156.
    const QRect stroke(centre.x() - 37, centre.y() - 37, 75, 75);
    const QImage result = runWorker(photo, mask, stroke, type, true, threads);
    QCOMPARE(result.size(), size);
    double sum = 0;
    int count = 0, dark = 0;
    for (int y = stroke.top(); y <= stroke.bottom(); ++y)
        for (int x = stroke.left(); x <= stroke.right(); ++x) {
            // Pixels on the soft rim of the strokes are left out; the checks concern full coverage
            // only.
            if (qAlpha(mask.pixel(x, y)) < 255)
                continue;
            // The photo is grey, so one channel is enough.
            const int grey = qGreen(result.pixel(x, y));
            sum += grey;
            ++count;
            dark += grey < 64 ? 1 : 0;
        }
    // Also protects the division below, since a failed QVERIFY leaves the function.
    QVERIFY(count > 0);
    QVERIFY2(std::abs(sum / count - 128) <= 8, qPrintable(QString::number(sum / count)));
    // A mean within 8 of 128 could still hide a few black pixels among thousands, so pixels darker
    // than half the grey are counted on their own.
    QCOMPARE(dark, 0);
}

// An unknown type yields a null image, which a caller can tell from the cases where the photo
// comes back unchanged.
void TestInpaintEngine::unknownMethodGivesNoResult()
{
    const QImage photo = picture(30, 30, [](int, int) { return qRgb(1, 2, 3); });
    QVERIFY(runWorker(photo, maskOf(photo.size(), QRect(5, 5, 5, 5)), QRect(5, 5, 5, 5), 7, false, 1).isNull());
    // A mask that is not the photo's size marks nothing.
    QCOMPARE(runWorker(photo, maskOf(QSize(10, 10), QRect(5, 5, 5, 5)), QRect(5, 5, 5, 5), 1, false, 1), photo);
}

// The first report is one past the start and the last the end, each value once.
void TestInpaintEngine::progressCoversTheRange()
{
    BrushInpaintPatchEngine engine(nullptr, 0);
    engine.setProgressRange(0, 100, nullptr);
    QSignalSpy reports(&engine, &BrushInpaintPatchEngine::progressChanged);
    const QImage photo = picture(30, 24, [](int x, int y) { return qRgb(8 * x, 9 * y, 60); });
    // inpaint writes its result into this image, so it needs pixels of its own.
    QImage work = photo.copy();
    engine.inpaint(photo, work, maskOf(photo.size(), QRect(12, 10, 4, 4)), photo.rect(), 0);
    QVERIFY(reports.size() >= 3);
    QCOMPARE(reports.first().first().toInt(), 1);
    QCOMPARE(reports.last().first().toInt(), 100);
    QCOMPARE(engine.progressFrom(), 1);
    for (int i = 1; i < reports.size(); ++i)
        QVERIFY(reports.at(i).first().toInt() != reports.at(i - 1).first().toInt());
    // A mask without a 6 x 6 window of known pixels: one report, the picture as it came.
    QSignalSpy none(&engine, &BrushInpaintPatchEngine::progressChanged);
    QImage untouched = photo.copy();
    engine.inpaint(photo, untouched, maskOf(photo.size(), photo.rect()), photo.rect(), 0);
    QCOMPARE(none.size(), 1);
    QCOMPARE(untouched, photo);
}

void TestInpaintEngine::bandThreadsRepeatTheFill_data()
{
    QTest::addColumn<QRect>("hole");
    QTest::newRow("inside") << QRect(90, 60, 60, 14);
    // Reaches the left edge and, with 140 + 20 = 160, the last row.
    QTest::newRow("at the edge") << QRect(0, 140, 50, 20);
}

// The steps run in bands of rows; the fill must be the one of a single band thread to the last
// bit, whatever the thread count.
void TestInpaintEngine::bandThreadsRepeatTheFill()
{
    QFETCH(QRect, hole);
    const QImage photo = picture(240, 160, [](int x, int y) {
        // Hashes blocks of 3 x 2 pixels, with wrapping unsigned products, into red and blue, while
        // green follows a slope. The picture has little exact repetition, so a band that chose
        // another patch would show in the result.
        const quint32 h = (quint32(x / 3) * 73856093u) ^ (quint32(y / 2) * 19349663u);
        return qRgb(int(h % 200) + 20, (x * 5 + y * 3) % 256, int((h >> 8) % 120) + 60);
    });
    const QImage mask = maskOf(photo.size(), hole);
    const QImage single = runWorker(photo, mask, hole, 2, false, 1);
    // Shows that the fill did something; otherwise the comparisons below would also hold for
    // untouched photos.
    QVERIFY(single != photo);
    for (int threads : {2, 5}) {
        const QImage several = runWorker(photo, mask, hole, 2, false, threads);
        QCOMPARE(several, single);
    }
}

// Creates only a QCoreApplication. That is enough here, because the tests paint shapes into images
// and use neither windows nor fonts.
QTEST_GUILESS_MAIN(TestInpaintEngine)
#include "tst_inpaintengine.moc"
