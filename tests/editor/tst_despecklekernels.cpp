/*
 * Runs the "Despeckle" kernel on small generated pictures and compares the result with slow
 * reference filters written here. Two kinds of picture split the work. Where a luminance level
 * belongs to a single colour, the median is unique and whole images can be compared at several
 * thread counts. Where colours share a level, the pick inside it depends on the order of window
 * updates and on a random generator, so a single-threaded run is matched against a model of that
 * state. The remaining tests pin luminance rounding, median rank, level and radius limits, the
 * adaptive radius and cancellation.
 */
#include "KernelCancelSupport.h"
#include "KernelTestSupport.h"

#include "editor/kernels/DespeckleKernels.h"

#include <QtTest>

#include <QSet>
#include <algorithm>
#include <deque>
#include <vector>

namespace {

// Opaque colours of pairwise different luminance, so the median level names one colour and
// the pick inside a level cannot change the result.
const QVector<quint32>& palette()
{
    // Built once, on first use. Red and blue add up to 255, so no entry's luminance falls below
    // 18, and opaque white does not occur. With levels 0 and 255 every palette pixel is therefore
    // a candidate for the median.
    static const QVector<quint32> colours = [] {
        QVector<quint32> out;
        QSet<int> seen;
        for (int v = 1; v < 255; ++v) {
            const quint32 p = 0xff000000u | quint32(v) << 16 | quint32((v * 7) % 256) << 8 | quint32(255 - v);
            // The first colour found for a luminance keeps it. Dropping this test would let two
            // colours share a level, and comparisons with referenceMedian would then depend on
            // which one the kernel picks.
            if (!seen.contains(despeckleLuminance(p))) {
                seen.insert(despeckleLuminance(p));
                out << p;
            }
        }
        return out;
    }();
    return colours;
}

QImage palettePicture(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    quint32 s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same picture on every
            // platform. The index is taken from bits 16 and up because the low bits of such a
            // generator repeat after short periods.
            s = s * 1664525u + 1013904223u;
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = palette()[int((s >> 16) % quint32(palette().size()))];
        }
    return img;
}

// The median over a window without the extreme levels: the colour of the ((m + 1) / 2)-th
// smallest luminance, or the pixel itself when nothing lies between the levels.
QImage referenceMedian(const QImage& src, int r, int black, int white)
{
    QImage out(src.size(), src.format());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            std::vector<std::pair<int, quint32>> v;
            for (int yy = std::max(0, y - r); yy <= std::min(src.height() - 1, y + r); ++yy)
                for (int xx = std::max(0, x - r); xx <= std::min(src.width() - 1, x + r); ++xx) {
                    // Both levels are exclusive: a pixel exactly at black or at white does not
                    // count towards the median.
                    const int l = despeckleLuminance(px(src, xx, yy));
                    if (l > black && l < white)
                        v.emplace_back(l, px(src, xx, yy));
                }
            // Pairs sort by luminance first and by colour value second. In a palette picture equal
            // luminances mean equal colours, so the second key has no influence there.
            std::sort(v.begin(), v.end());
            const int m = int(v.size());
            // The rank is the lower median, and the -1 turns it into an index: 9 candidates give
            // (9 + 1) / 2 = 5, index 4, and 10 candidates give 11 / 2 = 5, index 4 again. With m
            // at 0 the index must not be formed, hence the fallback to the source pixel.
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = m ? v[size_t((m + 1) / 2 - 1)].second : px(src, x, y);
        }
    return out;
}

// A picture of few luminance levels, each worn by several colours, so the pick inside a level
// shows in the result.
QImage sharedLevelPicture(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    quint32 s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            // Nine values from 40 to 200 in steps of 20. With so few, a window usually holds
            // several pixels of its median level, which is what makes the generator draw.
            const int v = 40 + 20 * int((s >> 12) % 9u);
            // Blue moves the luminance by less than one level: the same level, another colour.
            const int b = int((s >> 20) % 4u);
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = 0xff000000u | quint32(v) << 16 | quint32(v) << 8 | quint32(b);
        }
    return img;
}

// The sliding window with its per-level rings, walked as written: whole rectangles leave and
// enter per pixel, a leaving pixel drops the oldest reference of its level, and the pick inside
// the median level draws from the band's xorshift generator whenever the ring holds more than
// one reference. One band over the whole picture, fixed radius.
QImage ringReference(const QImage& src, int r, int black, int white)
{
    const int w = src.width(), h = src.height();
    QImage out(src.size(), src.format());
    // The state lives outside the row loop, so draws continue from row to row. A pixel's result
    // thus depends on how many draws all earlier pixels made, and one draw too many or too few
    // shifts every later pick.
    quint32 state = 2463534242u;
    auto draw = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int y = 0; y < h; ++y) {
        // The rings start empty on each row and are refilled from the first window, so no order
        // carries over from the row above.
        std::vector<std::deque<QPoint>> rings(256);
        int between = 0;
        // Bounds are inclusive, and a rectangle with x1 below x0 does nothing. The scan order,
        // rows first and then columns, matters because it sets the order of references within a
        // ring.
        auto walk = [&](int x0, int x1, int y0, int y1, bool add) {
            for (int yy = y0; yy <= y1; ++yy)
                for (int xx = x0; xx <= x1; ++xx) {
                    const int l = despeckleLuminance(px(src, xx, yy));
                    if (l <= black || l >= white)
                        continue;
                    // Removal takes the front entry, not the position that is leaving. With radius
                    // 1 on the top row of a one-level picture, the rings start as (0,0), (1,0),
                    // (0,1), (1,1); when column 0 leaves, (0,0) and (1,0) are dropped and (0,1)
                    // stays although it is outside the window. Counts per level still match the
                    // window, so pop_front never meets an empty ring.
                    if (add)
                        rings[size_t(l)].push_back(QPoint(xx, yy));
                    else
                        rings[size_t(l)].pop_front();
                    between += add ? 1 : -1;
                }
        };
        // This is already the window of x = 0, so both walks of the first loop step are empty.
        int xmin = 0, xmax = std::min(w - 1, r);
        const int ymin = std::max(0, y - r), ymax = std::min(h - 1, y + r);
        walk(xmin, xmax, ymin, ymax, true);
        for (int x = 0; x < w; ++x) {
            const int nxmin = std::max(0, x - r), nxmax = std::min(w - 1, x + r);
            // Columns leave before new ones enter. Swapping the two calls could make a level with
            // an empty ring lose an entry that has just arrived, changing the order of the ring
            // and so the picks.
            walk(xmin, nxmin - 1, ymin, ymax, false);
            walk(xmax + 1, nxmax, ymin, ymax, true);
            xmin = nxmin;
            xmax = nxmax;
            quint32 result = px(src, x, y);
            if (between > 0) {
                int seen = 0, k = 0;
                // Stops at the first level whose running total reaches the rank. With level counts
                // 2, 3 and 4 the total is 9 and the rank 5: the first level gives 2, the second
                // reaches 5 and is chosen. The counts add up to between, so k stays inside the
                // rings.
                while (seen + int(rings[size_t(k)].size()) < (between + 1) / 2)
                    seen += int(rings[size_t(k++)].size());
                const auto& ring = rings[size_t(k)];
                // A single reference takes no draw. Drawing there as well would give the same
                // pixel but advance the generator and alter later picks.
                const size_t pick = ring.size() > 1 ? draw() % quint32(ring.size()) : 0;
                result = px(src, ring[pick].x(), ring[pick].y());
            }
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = result;
        }
    }
    return out;
}

QImage despeckle(int threads, const QImage& src, const QVariantMap& p)
{
    return runKernel(threads, "Despeckle", src, p);
}

} // namespace

class TestDespeckleKernels : public QObject {
    Q_OBJECT
private slots:
    void luminanceWeights_data();
    void luminanceWeights();
    void histogramClearsCountsAndKeepsLevels();
    void loneWhitePixelBecomesItsArea();
    void speckOnPureWhiteGoes_data();
    void speckOnPureWhiteGoes();
    void extremeWindowKeepsPixels();
    void medianRank_data();
    void medianRank();
    void everyBandCountMatchesTheMedian_data();
    void everyBandCountMatchesTheMedian();
    void picksFollowTheRings_data();
    void picksFollowTheRings();
    void resultIsAlwaysASourcePixel();
    void equalLuminancePicksAPixelOfThatLevel();
    void radiusLimits_data();
    void radiusLimits();
    void adaptiveRadiusShrinksToOne();
    void cancelStopsAfterTheFirstRow();
};

// The result is truncated, not rounded, and the weights in floating point can land just under a
// whole number. White at 254 is what lets a white level of 255 keep pure white as a candidate,
// which later tests rely on.
void TestDespeckleKernels::luminanceWeights_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<int>("lum");
    QTest::newRow("white is 254.99999, so 254") << 0xffffffffu << 254;
    QTest::newRow("green 100 is 71.52") << 0xff006400u << 71;
    QTest::newRow("red 100 is 21.26") << 0xff640000u << 21;
    QTest::newRow("blue 100 is 7.22") << 0xff000064u << 7;
    QTest::newRow("grey 5 is 4.99999, so 4") << grey(5) << 4;
    QTest::newRow("grey 6 is 6") << grey(6) << 6;
    QTest::newRow("grey 128 is 128") << grey(128) << 128;
    QTest::newRow("black") << 0xff000000u << 0;
}

void TestDespeckleKernels::luminanceWeights()
{
    QFETCH(quint32, pixel);
    QFETCH(int, lum);
    QCOMPARE(despeckleLuminance(pixel), lum);
}

void TestDespeckleKernels::histogramClearsCountsAndKeepsLevels()
{
    DespeckleHistogram histogram(12, 240);
    QCOMPARE(histogram.black, 12);
    QCOMPARE(histogram.white, 240);
    QCOMPARE(histogram.belowBlack + histogram.aboveWhite + histogram.between, 0);
    // Three different non-zero counts, so a counter that clearCounts forgets shows up; the levels
    // must survive it.
    histogram.belowBlack = 3;
    histogram.aboveWhite = 4;
    histogram.between = 5;
    histogram.clearCounts();
    QCOMPARE(histogram.belowBlack, 0);
    QCOMPARE(histogram.aboveWhite, 0);
    QCOMPARE(histogram.between, 0);
    QCOMPARE(histogram.black, 12);
    QCOMPARE(histogram.white, 240);
}

// In a 3 x 3 window around the speck, eight greys sort before the one white, so the 5th smallest
// is grey. Windows further out see grey alone.
void TestDespeckleKernels::loneWhitePixelBecomesItsArea()
{
    QImage src = solid(7, 7, grey(100));
    reinterpret_cast<quint32*>(src.scanLine(3))[3] = 0xffffffffu;
    const QImage out = despeckle(3, src, {{"radius", 1}, {"black", 0}, {"white", 255}});
    QCOMPARE(out, solid(7, 7, grey(100)));
}

void TestDespeckleKernels::speckOnPureWhiteGoes_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<bool>("adaptive");
    QTest::addColumn<quint32>("speck");
    // The page's levels 0 and 255: white (254) is a candidate, so the speck is outvoted.
    QTest::newRow("grey, radius 1") << 1 << false << grey(128);
    // Black has luminance 0 and is not above the black level 0, so this speck is left out of the
    // count altogether instead of being outvoted.
    QTest::newRow("black, radius 2") << 2 << false << 0xff000000u;
    QTest::newRow("grey, the page's radius 3, adaptive") << 3 << true << grey(90);
    QTest::newRow("red, radius 5") << 5 << false << 0xffc00000u;
}

void TestDespeckleKernels::speckOnPureWhiteGoes()
{
    QFETCH(int, radius);
    QFETCH(bool, adaptive);
    QFETCH(quint32, speck);
    // Wide enough for the vector blocks of the window road.
    QImage src = solid(70, 9, 0xffffffffu);
    // Neighbouring specks are at least 17 columns apart and the widest window spans 11, so no
    // window holds two. A darker speck sorts first and takes rank 1 at most, while the rank sought
    // lies in the white.
    for (int x : {3, 20, 41, 66})
        reinterpret_cast<quint32*>(src.scanLine(4))[x] = speck;
    const QVariantMap p{{"radius", radius}, {"black", 0}, {"white", 255}, {"adaptive", adaptive}};
    for (int threads : {1, 3})
        QCOMPARE(despeckle(threads, src, p), solid(70, 9, 0xffffffffu));
}

void TestDespeckleKernels::extremeWindowKeepsPixels()
{
    QImage src(6, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            reinterpret_cast<quint32*>(src.scanLine(y))[x] = (x + y) % 2 ? 0xffffffffu : 0xff000000u;
    // White is 254: a white level of 254 leaves no candidate.
    QCOMPARE(despeckle(3, src, {{"radius", 2}, {"black", 0}, {"white", 254}}), src);
    // Crossed levels put every pixel at or below black or at or above white.
    const QImage colours = palettePicture(6, 5, 1);
    QCOMPARE(despeckle(3, colours, {{"radius", 2}, {"black", 200}, {"white", 50}}), colours);
}

void TestDespeckleKernels::medianRank_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("radius");
    // Greys 10, 20, ... in a scrambled order; the window covers every pixel.
    QTest::newRow("9 pixels give the 5th smallest") << 3 << 3 << 1 << 1 << 1;
    QTest::newRow("10 pixels give the 5th smallest too") << 5 << 2 << 2 << 0 << 2;
}

void TestDespeckleKernels::medianRank()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, radius);
    QImage src(w, h, QImage::Format_ARGB32_Premultiplied);
    // 7 shares no factor with 9 or 10, so i * 7 modulo the pixel count visits each value once and
    // every grey from 10 upwards occurs exactly once. The 5th smallest is then 50 in both rows;
    // taking the upper median of 10 pixels would give 60.
    for (int i = 0; i < w * h; ++i)
        reinterpret_cast<quint32*>(src.scanLine(i / w))[i % w] = grey(10 * (1 + (i * 7) % (w * h)));
    const QImage out = despeckle(1, src, {{"radius", radius}, {"black", 0}, {"white", 255}});
    QCOMPARE(px(out, x, y), grey(50));
}

void TestDespeckleKernels::everyBandCountMatchesTheMedian_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("black");
    QTest::addColumn<int>("white");
    QTest::addColumn<int>("width");
    QTest::newRow("radius 1") << 1 << 0 << 255 << 29;
    // The palette has luminances on both sides of 60 and 190, so these levels really remove
    // candidates.
    QTest::newRow("radius 3 with levels") << 3 << 60 << 190 << 29;
    QTest::newRow("radius 6") << 6 << 0 << 255 << 29;
    QTest::newRow("radius 1, rows of several blocks") << 1 << 0 << 255 << 90;
    QTest::newRow("radius 2, rows of several blocks") << 2 << 0 << 255 << 90;
    QTest::newRow("radius 2 with levels, rows of several blocks") << 2 << 60 << 190 << 90;
}

// Without the adaptive radius the window is the plain square: any band split gives its median.
void TestDespeckleKernels::everyBandCountMatchesTheMedian()
{
    QFETCH(int, radius);
    QFETCH(int, black);
    QFETCH(int, white);
    QFETCH(int, width);
    const QImage src = palettePicture(width, 21, 5);
    const QImage expected = referenceMedian(src, radius, black, white);
    // A radius 6 window spans up to 13 of the 21 rows, so when threads share the picture, windows
    // need source rows beyond their own band.
    for (int threads : {1, 3, 16})
        QCOMPARE(despeckle(threads, src, {{"radius", radius}, {"black", black}, {"white", white}}), expected);
}

void TestDespeckleKernels::picksFollowTheRings_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("black");
    QTest::addColumn<int>("white");
    QTest::newRow("radius 2, narrower than a block") << 30 << 9 << 2 << 0 << 255;
    QTest::newRow("radius 2, blocks and an overlapping last one") << 101 << 8 << 2 << 0 << 255;
    QTest::newRow("radius 2 with levels") << 77 << 7 << 2 << 60 << 150;
    QTest::newRow("radius 2, the picture's own darkest and lightest as levels") << 101 << 9 << 2 << 40 << 200;
    QTest::newRow("radius 1, the picture's own darkest and lightest as levels") << 101 << 5 << 1 << 40 << 200;
    QTest::newRow("radius 2, one row") << 70 << 1 << 2 << 0 << 255;
    QTest::newRow("radius 1, blocks") << 90 << 6 << 1 << 0 << 255;
    QTest::newRow("radius 1, two rows") << 40 << 2 << 1 << 50 << 200;
    QTest::newRow("radius 3") << 50 << 9 << 3 << 0 << 255;
    // Five columns equal the full window, so from x = 2 on no column enters any more and columns
    // only leave.
    QTest::newRow("radius 2, window as wide as the picture") << 5 << 6 << 2 << 0 << 255;
}

// A level worn by several colours: which of them each pixel takes is fixed by the rings' order
// and the generator, whatever road computes it.
void TestDespeckleKernels::picksFollowTheRings()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, radius);
    QFETCH(int, black);
    QFETCH(int, white);
    const QImage src = sharedLevelPicture(w, h, quint32(w * 31 + h));
    // One thread, because ringReference models a single generator running through the whole
    // picture.
    const QImage out = despeckle(1, src, {{"radius", radius}, {"black", black}, {"white", white}});
    const QImage expected = ringReference(src, radius, black, white);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px(out, x, y) != px(expected, x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): %3 instead of %4")
                                         .arg(x).arg(y).arg(px(out, x, y), 8, 16).arg(px(expected, x, y), 8, 16)));
}

void TestDespeckleKernels::resultIsAlwaysASourcePixel()
{
    const QImage src = generatedPicture(31, 17, 2);
    QSet<quint32> words;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            words.insert(px(src, x, y));
    // Compares whole 32-bit words, so an averaged or blended colour would be caught unless it
    // happened to occur in the source. No particular pick is expected, which keeps the check valid
    // for three threads and the adaptive radius.
    for (bool adaptive : {false, true}) {
        const QImage out = despeckle(3, src, {{"radius", 4}, {"black", 20}, {"white", 230}, {"adaptive", adaptive}});
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                QVERIFY(words.contains(px(out, x, y)));
    }
}

// Two colours of one luminance share a level: the chosen pixel is one of them, never a mix.
void TestDespeckleKernels::equalLuminancePicksAPixelOfThatLevel()
{
    const quint32 a = 0xff640000u, b = 0xff001e00u; // red 100 and green 30: 21.26 and 21.456
    QCOMPARE(despeckleLuminance(a), 21);
    QCOMPARE(despeckleLuminance(b), 21);
    QImage src(5, 4, QImage::Format_ARGB32_Premultiplied);
    // Every third pixel is b, giving 7 of b and 13 of a, and all 20 fall into level 21. The median
    // level is therefore the same everywhere and just the pick varies.
    for (int i = 0; i < 20; ++i)
        reinterpret_cast<quint32*>(src.scanLine(i / 5))[i % 5] = i % 3 ? a : b;
    const QImage out = despeckle(3, src, {{"radius", 2}, {"black", 0}, {"white", 255}});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            QVERIFY(px(out, x, y) == a || px(out, x, y) == b);
}

void TestDespeckleKernels::radiusLimits_data()
{
    QTest::addColumn<int>("radius");
    // The radius whose result must be matched; -1 means the output must equal the source.
    QTest::addColumn<int>("same");
    QTest::newRow("0 copies") << 0 << -1;
    QTest::newRow("-5 copies") << -5 << -1;
    QTest::newRow("31 is held at 30") << 31 << 30;
    QTest::newRow("1000 is held at 30") << 1000 << 30;
}

void TestDespeckleKernels::radiusLimits()
{
    QFETCH(int, radius);
    QFETCH(int, same);
    // Larger than the 61 x 61 window of radius 30, so central pixels would see extra rows and
    // columns at radius 31. In a smaller picture the edges could hide a missing limit.
    const QImage src = palettePicture(70, 66, 3);
    const QImage out = despeckle(3, src, {{"radius", radius}, {"black", 0}, {"white", 255}});
    QCOMPARE(out, same < 0 ? src : despeckle(3, src, {{"radius", same}, {"black", 0}, {"white", 255}}));
}

// No extreme pixels: the radius falls by one per pixel to 1 and stays there for the next rows.
void TestDespeckleKernels::adaptiveRadiusShrinksToOne()
{
    const QImage src = palettePicture(19, 9, 7);
    const QImage adaptive = despeckle(1, src, {{"radius", 3}, {"black", 0}, {"white", 255}, {"adaptive", true}});
    const QImage small = despeckle(1, src, {{"radius", 1}, {"black", 0}, {"white", 255}});
    const QImage large = despeckle(1, src, {{"radius", 3}, {"black", 0}, {"white", 255}});
    // The first pixel still uses the full radius 3. The rest of row 0, where the radius is
    // falling, is not compared; from row 1 on it must be 1.
    QCOMPARE(px(adaptive, 0, 0), px(large, 0, 0));
    for (int y = 1; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            QCOMPARE(px(adaptive, x, y), px(small, x, y));
    // Guards the test itself: if both radii gave the same picture, the comparisons above would
    // prove nothing.
    QVERIFY(small != large);
}

void TestDespeckleKernels::cancelStopsAfterTheFirstRow()
{
    const QImage src = palettePicture(9, 6, 4);
    // The fill has alpha 0x12 while the source is opaque, so a pixel the kernel wrote cannot be
    // mistaken for an untouched one.
    const QImage before = solid(9, 6, 0x12345678u);
    const CancelTest::Result r =
        CancelTest::run("Despeckle", src, {{"radius", 2}, {"black", 0}, {"white", 255}}, false, before);
    QVERIFY(r.cancelled);
    // Row 0 must equal that of an uncancelled run, so the cancelled one has to finish the row it
    // started; rows 1 to 5 must still hold the fill.
    const QImage whole = despeckle(1, src, {{"radius", 2}, {"black", 0}, {"white", 255}});
    for (int x = 0; x < 9; ++x)
        QCOMPARE(px(r.image, x, 0), px(whole, x, 0));
    for (int y = 1; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            QCOMPARE(px(r.image, x, y), 0x12345678u);
}

// QImage works without a GUI application, so no display is needed to run these tests.
QTEST_GUILESS_MAIN(TestDespeckleKernels)
#include "tst_despecklekernels.moc"
