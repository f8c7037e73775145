// The cut-out flood fill worker on small pictures through the real band road: thresholds and
// the graded band, 4-connectivity, walls of filled pixels, global against contiguous, the
// difference formulas, the blurred copy and the mask edge blur helpers.
#include "KernelTestSupport.h"

#include "editor/brushengine/FilterCutoutFloodfillWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/kernels/LabDistanceKernels.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// value is the amount still unselected: 255 is untouched and 0 is fully selected. The fill only
// lowers these values, so a mask of 255 shows every change.
QImage alphaMask(int w, int h, int value)
{
    QImage m(w, h, QImage::Format_Alpha8);
    m.fill(value);
    return m;
}

int mv(const QImage& mask, int x, int y)
{
    return mask.constScanLine(y)[x];
}

QImage picture(int w, int h, QRgb background)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    return img;
}

// The defaults suit a global request without feathering, where no seed is needed. A contiguous
// request without a seed starts at (0, 0), because that is what QPoint() holds.
QVariantMap request(quint32 colour, int tolerance, bool contiguous, const QImage& mask, QPoint seed = QPoint(),
                    int feathering = 0, int type = 1)
{
    return {{"color", colour}, {"type", type}, {"tolerance", tolerance}, {"feathering", feathering},
            {"contiguous", contiguous}, {"mask", mask}, {"point", seed}};
}

// Reference distance by CIE 1976 between two opaque colours, worked out apart from the worker so
// that the feathering test has its own expected values.
double distance(QRgb a, QRgb b)
{
    float L1, a1, b1, L2, a2, b2;
    ColorUtil::rgbToLab(qRed(a), qGreen(a), qBlue(a), &L1, &a1, &b1);
    ColorUtil::rgbToLab(qRed(b), qGreen(b), qBlue(b), &L2, &a2, &b2);
    return std::fabs(ColorUtil::deltaE76(L1, a1, b1, L2, a2, b2));
}

QImage fill(const QImage& source, const QVariantMap& parameters)
{
    // A new worker for each call keeps results independent: no Lab table from an earlier picture
    // can be reused. Tests of the kept table hold on to their own worker instead.
    FilterCutoutFloodfillWorker worker;
    return runWorkerOnAnyBands(worker, source, parameters);
}

} // namespace

class TestFloodFill : public QObject {
    Q_OBJECT
private slots:
    void toleranceZeroSelectsNothing_data();
    void toleranceZeroSelectsNothing();
    void uniformPictureFillsWhole_data();
    void uniformPictureFillsWhole();
    void linesAreFourConnected_data();
    void linesAreFourConnected();
    void featheringGradesTheBand_data();
    void featheringGradesTheBand();
    void filledPixelsAreAWall();
    void contiguousEqualsGlobalWhenAllTouch();
    void typesZeroOneFiveAreCie1976();
    void noThreadMatchesTheKernels();
    void floodMatchesAPlainSearch_data();
    void floodMatchesAPlainSearch();
    void floodReadsTheKeptTable();
    void floodRoadGivesTheKernelsDistances_data();
    void floodRoadGivesTheKernelsDistances();
    void blurredCopy();
    void labTableFollowsTheSource();
    void badRequestsGiveNoMask();
    void blurRadius_data();
    void blurRadius();
    void blurTable();
};

void TestFloodFill::toleranceZeroSelectsNothing_data()
{
    QTest::addColumn<bool>("contiguous");
    QTest::newRow("contiguous") << true;
    QTest::newRow("global") << false;
}

void TestFloodFill::toleranceZeroSelectsNothing()
{
    QFETCH(bool, contiguous);
    const QImage src = picture(9, 7, 0xff336699u);
    QImage mask = alphaMask(9, 7, 255);
    // One partly selected pixel shows that the old mask is handed back value for value and not
    // rebuilt as plain 255.
    mask.scanLine(2)[3] = 100;
    // The seed has exactly the asked colour, distance 0, yet nothing is selected: a pixel passes
    // only when its distance is below the limit, and 0 < 0 fails.
    const QImage out = fill(src, request(0xff336699u, 0, contiguous, mask, QPoint(4, 4)));
    QCOMPARE(out.format(), QImage::Format_Alpha8);
    QCOMPARE(out, mask);
}

void TestFloodFill::uniformPictureFillsWhole_data()
{
    QTest::addColumn<int>("tolerance");
    // Tolerance 1 puts the limit at 0.33, which is enough for pixels at distance 0.
    QTest::newRow("tolerance 1") << 1;
    QTest::newRow("tolerance 100") << 100;
}

void TestFloodFill::uniformPictureFillsWhole()
{
    QFETCH(int, tolerance);
    const QImage src = picture(13, 5, 0xff808080u);
    const QImage out = fill(src, request(0xff808080u, tolerance, true, alphaMask(13, 5, 255), QPoint(12, 0)));
    QCOMPARE(out, alphaMask(13, 5, 0));
}

void TestFloodFill::linesAreFourConnected_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("selected");
    QTest::newRow("diagonal: the seed alone") << 0 << 1;
    QTest::newRow("horizontal: the whole line") << 1 << 9;
    QTest::newRow("vertical: the whole line") << 2 << 9;
}

void TestFloodFill::linesAreFourConnected()
{
    QFETCH(int, shape);
    QFETCH(int, selected);
    QImage src = picture(9, 9, 0xffffffffu);
    for (int i = 0; i < 9; ++i) {
        // Each shape runs through (4, 4), the seed. On the diagonal, neighbouring black pixels
        // touch only at their corners, so a fill that steps sideways, up and down stays on the
        // seed.
        const QPoint p = shape == 0 ? QPoint(i, i) : shape == 1 ? QPoint(i, 4) : QPoint(4, i);
        src.setPixel(p, 0xff000000u);
    }
    // Tolerance 50 gives a limit of 16.5, far below the distance of about 100 between black and
    // white, so the fill cannot leak into the background.
    const QImage out = fill(src, request(0xff000000u, 50, true, alphaMask(9, 9, 255), QPoint(4, 4)));
    int zeros = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            if (mv(out, x, y) == 0)
                ++zeros;
            else
                QCOMPARE(mv(out, x, y), 255);
        }
    QCOMPARE(zeros, selected);
    QCOMPARE(mv(out, 4, 4), 0);
}

void TestFloodFill::featheringGradesTheBand_data()
{
    QTest::addColumn<bool>("contiguous");
    QTest::newRow("contiguous") << true;
    QTest::newRow("global") << false;
}

// Tolerance 100, feathering 100: 0 up to 26.4, linear to 39.6 (33.0 gives 127), then unchanged.
void TestFloodFill::featheringGradesTheBand()
{
    QFETCH(bool, contiguous);
    QImage src(256, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 256; ++x)
        src.setPixel(x, 0, qRgb(x, x, x));
    // The mask starts at 200 so that the result can be told apart from a plain overwrite: the fill
    // may lower a value but not raise it.
    QImage mask = alphaMask(256, 1, 200);
    const QImage out = fill(src, request(0xff000000u, 100, contiguous, mask, QPoint(0, 0), 100));
    // The base is 0.33 * 100 = 33 and full feathering spreads it by a fifth, 6.6, to either side.
    const double lower = 26.4, upper = 39.6;
    int graded = 0, zero = 0, kept = 0;
    for (int x = 0; x < 256; ++x) {
        // Along the ramp the distance from black grows with x, so the contiguous fill from x 0
        // meets no gap below the upper limit and must match the global one.
        const double d = distance(qRgb(0, 0, 0), qRgb(x, x, x));
        int expected = 200;
        if (d <= lower) {
            expected = 0;
            ++zero;
        } else if (d < upper) {
            // Past a distance of about 36.75 the grade exceeds 200, and the mask's own value wins.
            expected = std::min(200, int(std::floor(255.0 * (d - lower) / (upper - lower))));
            ++graded;
        } else {
            ++kept;
        }
        QCOMPARE(mv(out, x, 0), expected);
    }
    QVERIFY(zero > 0 && graded > 0 && kept > 0);
    // The band's middle gives 127.
    QCOMPARE(int(std::floor(255.0 * (33.0 - lower) / (upper - lower))), 127);
}

void TestFloodFill::filledPixelsAreAWall()
{
    // The picture has one colour, so nothing but the zero column of the mask can stop the fill on
    // its way right.
    const QImage src = picture(11, 6, 0xff204060u);
    QImage mask = alphaMask(11, 6, 255);
    for (int y = 0; y < 6; ++y)
        mask.scanLine(y)[5] = 0;
    const QImage out = fill(src, request(0xff204060u, 30, true, mask, QPoint(2, 3)));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x)
            QCOMPARE(mv(out, x, y), x <= 5 ? 0 : 255);
}

void TestFloodFill::contiguousEqualsGlobalWhenAllTouch()
{
    QImage src = picture(20, 12, 0xffe0e0e0u);
    for (int y = 2; y < 9; ++y)
        for (int x = 3; x < 15; ++x)
            src.setPixel(x, y, qRgb(20 + x, 30, 40 + y));
    const QImage mask = alphaMask(20, 12, 255);
    // The reference is the colour of the block's pixel (5, 5): 20 + 5, 30, 40 + 5. The block is
    // one connected patch on a distant background, so searching from the seed and testing every
    // pixel must agree.
    const QImage contiguous = fill(src, request(qRgb(25, 30, 45), 40, true, mask, QPoint(5, 5)));
    const QImage global = fill(src, request(qRgb(25, 30, 45), 40, false, mask));
    QCOMPARE(contiguous, global);
    QCOMPARE(mv(contiguous, 5, 5), 0);
    QCOMPARE(mv(contiguous, 0, 0), 255);
}

void TestFloodFill::typesZeroOneFiveAreCie1976()
{
    const QImage src = generatedPicture(17, 9, 5);
    const QImage mask = alphaMask(17, 9, 255);
    const QRgb ref = src.pixel(8, 4);
    for (bool contiguous : {true, false}) {
        const QImage one = fill(src, request(ref, 60, contiguous, mask, QPoint(8, 4), 30, 1));
        QCOMPARE(fill(src, request(ref, 60, contiguous, mask, QPoint(8, 4), 30, 0)), one);
        QCOMPARE(fill(src, request(ref, 60, contiguous, mask, QPoint(8, 4), 30, 5)), one);
        // Without this, three masks that were all left untouched would also compare equal.
        QVERIFY(one != mask);
    }
}

void TestFloodFill::noThreadMatchesTheKernels()
{
    const QImage src = generatedPicture(23, 11, 9);
    const QImage mask = alphaMask(23, 11, 255);
    const QRgb ref = src.pixel(3, 3);
    // Type 1 is required here: the noThread road measures by CIE 1976 whatever type is asked, so
    // another type could differ between the two roads.
    QVariantMap threaded = request(ref, 70, true, mask, QPoint(3, 3), 50, 1);
    QVariantMap plain = threaded;
    plain.insert("noThread", true);
    QCOMPARE(fill(src, plain), fill(src, threaded));
}

void TestFloodFill::floodMatchesAPlainSearch_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("feathering");
    QTest::addColumn<bool>("noThread");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<bool>("spread");
    for (int type = 1; type <= 4; ++type) {
        // Feathering 0 gives a hard edge, where both limits coincide; 60 also brings in graded
        // pixels.
        for (int feathering : {0, 60}) {
            const QByteArray name = QByteArray::number(type) + "/" + QByteArray::number(feathering);
            QTest::newRow(name + "/bands") << type << feathering << false << 70 << false;
            QTest::newRow(name + "/noThread") << type << feathering << true << 70 << false;
        }
    }
    // A limit far out: most colours lie near it.
    QTest::newRow("1/0/far") << 1 << 0 << false << 250 << false;
    // Tolerance 250 puts the base at 82.5, and feathering 60 spreads it by 9.9, so the grades run
    // from 72.6 to 92.4.
    QTest::newRow("1/60/far") << 1 << 60 << false << 250 << false;
    // Colours of most RGB blocks, in flat runs of two: more blocks lie across the limit than get
    // an answer of their own.
    QTest::newRow("1/0/far/every block") << 1 << 0 << false << 250 << true;
    QTest::newRow("1/60/far/every block") << 1 << 60 << false << 250 << true;
}

// Every pixel tested at once in bands (four at a time where the processor can) must flood what
// a plain breadth-first search of the same test floods, on a picture of smooth colours and
// grain whose rows are no multiple of four long, with a mask that has holes.
void TestFloodFill::floodMatchesAPlainSearch()
{
    QFETCH(int, type);
    QFETCH(int, feathering);
    QFETCH(bool, noThread);
    QFETCH(int, tolerance);
    QFETCH(bool, spread);
    const int w = spread ? 255 : 45, h = spread ? 128 : 27;
    QImage src(w, h, QImage::Format_ARGB32_Premultiplied);
    quint32 s = 11;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A fixed start value and unsigned wrap-around make the same grain on every run. The
            // top three bits give an offset from 0 to 7.
            s = s * 1664525u + 1013904223u;
            const int grain = int(s >> 29);
            if (spread) {
                // k numbers the colour runs, 128 to a row, and its bits are dealt out five at a
                // time to blue, green and red. At the seed (128, 64) k is 64 + 8192 = 8256, which
                // gives red 66, green 19 and blue 5.
                const int k = x / 2 + y * 128;
                src.setPixel(x, y, qRgb((k >> 10 & 31) * 8 + 2, (k >> 5 & 31) * 8 + 3, (k & 31) * 8 + 5));
            } else {
                src.setPixel(x, y, qRgb(std::min(255, 40 + x * 4 + grain), std::min(255, 60 + y * 5 + grain), 120 + grain));
            }
        }
    QImage mask = alphaMask(w, h, 255);
    // Holes of 0 block the flood, while those of 100, on every third row, let it through and cap
    // the result. Neither seed may lie in a hole: 3 * 20 + 5 * 12 = 120 leaves 1 when divided by
    // 17, and (128, 64) leaves 7.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x * 3 + y * 5) % 17 == 0)
                mask.scanLine(y)[x] = uchar(y % 3 ? 0 : 100);
    const QPoint seed = spread ? QPoint(128, 64) : QPoint(20, 12);
    const QRgb ref = src.pixel(seed);
    QVariantMap parameters = request(ref, tolerance, true, mask, seed, feathering, type);
    if (noThread)
        parameters.insert("noThread", true);
    FilterCutoutFloodfillWorker worker;
    const QImage out = noThread ? runWorker(worker, 1, src, parameters) : runWorkerOnAnyBands(worker, src, parameters);

    // The plain search: each pixel's distance as "LabDistance" gives it from the table "Rgb2LAB"
    // fills, the limits as the worker states them. The calling thread's road always measures by
    // CIE 1976.
    const double base = 0.33 * tolerance, e = base * 0.2 * feathering / 100.0;
    const double lower = base - e, upper = base + e;
    std::vector<float> lab(size_t(w * h) * 3), distances(size_t(w * h), -1.0f);
    // This has to run before "LabDistance", which reads the table it fills.
    runKernel(3, "Rgb2LAB", src, {{"labTable", ptr(lab.data())}});
    runKernel(3, "LabDistance", src,
              {{"color", ref}, {"type", noThread ? 1 : type}, {"labTable", ptr(lab.data())}, {"dTable", ptr(distances.data())}});
    auto distanceAt = [&](int x, int y) { return distances[size_t(y * w + x)]; };
    QImage expected = mask.copy();
    std::vector<bool> seen(size_t(w * h), false);
    // The vector serves as queue and history: i moves forward while new pixels are added at the
    // end, and the flood is over when i catches up.
    std::vector<QPoint> queue{seed};
    seen[size_t(seed.y() * w + seed.x())] = true;
    int filled = 0;
    for (size_t i = 0; i < queue.size(); ++i) {
        // Taken by value, since push_back below may move the vector's storage and leave a
        // reference dangling.
        const QPoint p = queue[i];
        const float d = distanceAt(p.x(), p.y());
        const int m = mask.constScanLine(p.y())[p.x()];
        // The distance is compared with the limit in float, while the grade below is worked out in
        // double. Pixels that fail are not passed through, but graded ones are, so the flood runs
        // on to the upper limit.
        if (m == 0 || !(d < float(upper)))
            continue;
        // With no feathering both limits are equal and the division would be by zero, so each
        // pixel that passed goes straight to 0.
        const int grade = double(d) <= lower || e == 0 ? 0 : std::clamp(int(std::floor(255.0 * (d - lower) / (upper - lower))), 0, 255);
        expected.scanLine(p.y())[p.x()] = uchar(std::min(m, grade));
        ++filled;
        for (const QPoint n : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
            if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h || seen[size_t(n.y() * w + n.x())])
                continue;
            // Marked when queued rather than when visited, so a pixel reached from several
            // neighbours enters the queue once.
            seen[size_t(n.y() * w + n.x())] = true;
            queue.push_back(n);
        }
    }
    // A real flood: neither nothing nor the whole picture.
    QVERIFY2(filled > 40 && (tolerance > 100 || filled < w * h * 9 / 10), qPrintable(QString::number(filled)));
    QCOMPARE(out, expected);
}

// A flood works out its distances from the Lab table a global request kept, or from the
// pixels without one: the same mask for every formula.
void TestFloodFill::floodReadsTheKeptTable()
{
    const QImage src = generatedPicture(29, 13, 4);
    QImage mask = alphaMask(29, 13, 255);
    for (int y = 0; y < 13; ++y)
        mask.scanLine(y)[20] = 0;
    const QRgb ref = src.pixel(6, 6);
    for (int type = 1; type <= 4; ++type) {
        const QVariantMap flood = request(ref, 80, true, mask, QPoint(6, 6), 40, type);
        FilterCutoutFloodfillWorker fresh;
        const QImage fromPixels = runWorker(fresh, 3, src, flood);
        FilterCutoutFloodfillWorker kept;
        // This global request is run only for the Lab table it leaves in the worker; its mask is
        // dropped. The flood that follows on the same source then reads the table, while the fresh
        // worker has none.
        runWorker(kept, 3, src, request(ref, 80, false, mask, QPoint(), 40, type));
        QCOMPARE(runWorker(kept, 3, src, flood), fromPixels);
        QVERIFY(fromPixels != mask);
        // The wall of column 20 is not crossed.
        for (int y = 0; y < 13; ++y)
            QCOMPARE(mv(fromPixels, 25, y), 255);
    }
}

void TestFloodFill::floodRoadGivesTheKernelsDistances_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withTable");
    for (int type = 1; type <= 4; ++type) {
        QTest::newRow(QByteArray::number(type) + "/table") << type << true;
        QTest::newRow(QByteArray::number(type) + "/pixels") << type << false;
    }
}

// The flood fill runs "LabDistance" with its pass: the distances are those of the kernel's plain
// road, and each pixel inside the mask passes when its distance is under the limit.
void TestFloodFill::floodRoadGivesTheKernelsDistances()
{
    QFETCH(int, type);
    QFETCH(bool, withTable);
    const int w = 37, h = 19;
    const QImage src = generatedPicture(w, h, 5);
    QImage mask = alphaMask(w, h, 255);
    // A row of zeros makes sure that pixels outside the mask get no flag even when their colour is
    // close enough.
    for (int x = 0; x < w; ++x)
        mask.scanLine(7)[x] = 0;
    const QRgb ref = src.pixel(9, 9);
    std::vector<float> lab(size_t(w * h) * 3), plain(size_t(w * h), -1.0f), road(size_t(w * h), -1.0f);
    runKernel(3, "Rgb2LAB", src, {{"labTable", ptr(lab.data())}});
    runKernel(3, "LabDistance", src,
              {{"color", ref}, {"type", type}, {"labTable", ptr(lab.data())}, {"dTable", ptr(plain.data())}});
    // Starting from 0xff exposes any flag the pass does not write, since a failing pixel must end
    // at exactly 0. The image out starts at 1 for the same reason, as it has to become a copy of
    // the mask.
    std::vector<uchar> flags(size_t(w * h), 0xff);
    QImage out(w, h, QImage::Format_Alpha8);
    out.fill(1);
    LabFloodPass pass;
    pass.pixels = src.constBits();
    // The strides are given apart from the width because QImage pads its rows to four bytes: a
    // mask row of 37 pixels takes 40. The flags and distances have no padding and are indexed by y
    // * w + x.
    pass.pixelStride = src.bytesPerLine();
    pass.mask = mask.constBits();
    pass.maskStride = mask.bytesPerLine();
    pass.flags = flags.data();
    pass.out = out.bits();
    pass.outStride = out.bytesPerLine();
    pass.width = w;
    pass.height = h;
    pass.upper = 20.0;
    // The kernel's own "color" and "type" rule, not what the pass holds.
    pass.type = type == 1 ? 3 : 1;
    QVariantMap parameters{{"color", ref}, {"type", type}, {"dTable", ptr(road.data())}, {"floodPass", ptr(&pass)}};
    // Left out, the table forces the kernel to work out Lab values from the pass's pixels, and the
    // distances must still be the same.
    if (withTable)
        parameters.insert("labTable", ptr(lab.data()));
    runKernel(3, "LabDistance", src, parameters);
    int passing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y * w + x);
            // Exact equality is intended: both roads must give the same float, not merely a close
            // one.
            QVERIFY2(road[i] == plain[i], qPrintable(QStringLiteral("%1 against %2 at %3, %4").arg(road[i]).arg(plain[i]).arg(x).arg(y)));
            const bool inside = mask.constScanLine(y)[x] != 0;
            // One bit records the comparison in float and the other in double. The limit 20 is
            // exact in both types, so here the two bits are set together or not at all.
            const uchar want = uchar((inside && plain[i] < 20.0f ? LabFloodPass::kFloodPassFloat : 0)
                                     | (inside && double(plain[i]) < 20.0 ? LabFloodPass::kFloodPassDouble : 0));
            QCOMPARE(int(flags[i]), int(want));
            passing += want ? 1 : 0;
        }
    QVERIFY2(passing > 10 && passing < w * h / 2, qPrintable(QString::number(passing)));
    QCOMPARE(out, mask);
}

void TestFloodFill::blurredCopy()
{
    QImage src = picture(30, 20, 0xffffffffu);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 25; ++x)
            src.setPixel(x, y, 0xff000000u);
    QImage blurred;
    QVariantMap parameters = request(0xff000000u, 20, true, alphaMask(30, 20, 255), QPoint(10, 10));
    // The worker writes the blurred copy through this pointer, so the image must live until the
    // run is over.
    parameters.insert("maskBlurPtr", QVariant::fromValue(static_cast<void*>(&blurred)));
    FilterCutoutFloodfillWorker worker;
    const QImage out = runWorker(worker, 2, src, parameters);
    QCOMPARE(blurred.size(), out.size());
    QCOMPARE(blurred.format(), QImage::Format_Alpha8);
    // Well inside and far outside the selection the blur changes nothing.
    QCOMPARE(mv(blurred, 15, 10), 0);
    QCOMPARE(mv(blurred, 0, 0), 255);
    // A null mask gives a null selection and a null copy.
    parameters.insert("mask", QImage());
    // Filled beforehand, so that the null check below proves the run cleared it rather than left
    // it alone.
    blurred = alphaMask(2, 2, 1);
    QVERIFY(runWorker(worker, 2, src, parameters).isNull());
    QVERIFY(blurred.isNull());
}

void TestFloodFill::labTableFollowsTheSource()
{
    FilterCutoutFloodfillWorker worker;
    const QImage black = picture(8, 8, 0xff000000u);
    const QImage white = picture(8, 8, 0xffffffffu);
    const QImage mask = alphaMask(8, 8, 255);
    const QVariantMap onBlack = request(0xff000000u, 10, false, mask);
    QCOMPARE(runWorker(worker, 1, black, onBlack), alphaMask(8, 8, 0));
    // The kept table is reused for a second request on the same source.
    QCOMPARE(runWorker(worker, 1, black, onBlack), alphaMask(8, 8, 0));
    // The table kept so far belongs to the black picture, so it is dropped before the source
    // changes. Distances read from it would clear the whole mask, while white lies far beyond the
    // limit of 3.3 and leaves the mask as it was.
    worker.resetCache(QVariant());
    QCOMPARE(runWorker(worker, 1, white, onBlack), mask);
}

void TestFloodFill::badRequestsGiveNoMask()
{
    FilterCutoutFloodfillWorker worker;
    const QImage src = picture(8, 8, 0xff000000u);
    // A mask of another size is no selection of this picture.
    QVERIFY(runWorker(worker, 1, src, request(0xff000000u, 10, true, alphaMask(4, 8, 255))).isNull());
    // A seed off the picture selects nothing.
    const QImage mask = alphaMask(8, 8, 255);
    // Column 8 is the first one past the right edge of a picture 8 wide. The mask comes back
    // unchanged, unlike the null image given for a mask of the wrong size.
    QCOMPARE(runWorker(worker, 1, src, request(0xff000000u, 10, true, mask, QPoint(8, 2))), mask);
    QCOMPARE(runWorker(worker, 1, src, request(0xff000000u, 10, true, mask, QPoint(-1, 0))), mask);
}

void TestFloodFill::blurRadius_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("radius");
    // This size and 1000 x 1000 have the same number of pixels but give 1 and 3, so the radius
    // does not follow the area. The other rows pin the steps just past 500 and just past 1000.
    QTest::newRow("500 x 2000") << QSize(500, 2000) << 1;
    QTest::newRow("501 x 800") << QSize(501, 800) << 2;
    QTest::newRow("1000 x 1000") << QSize(1000, 1000) << 3;
    QTest::newRow("1001 x 1001") << QSize(1001, 1001) << 4;
}

void TestFloodFill::blurRadius()
{
    QFETCH(QSize, size);
    QFETCH(int, radius);
    QCOMPARE(maskBlurRadius(size), radius);
}

void TestFloodFill::blurTable()
{
    const auto& table = maskBlurTable();
    for (int i = 0; i < 128; ++i)
        QCOMPARE(int(table[size_t(i)]), 0);
    // The lower half of the table is 0 and the upper half is stretched over the full range. The
    // three values checked fit 2 * (i - 128) + 1: 128 gives 1, 200 gives 145 and 255 gives 255.
    QCOMPARE(int(table[128]), 1);
    QCOMPARE(int(table[200]), 145);
    QCOMPARE(int(table[255]), 255);
}

// No GUI application is needed, as the tests work on QImage alone and open no window.
QTEST_GUILESS_MAIN(TestFloodFill)
#include "tst_floodfill.moc"
