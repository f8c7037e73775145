/*
 * Checks the median kernels against slow references that gather and sort each pixel's window anew,
 * and against small pictures worked by hand. Source pictures come from fixed seeds, so a failure
 * repeats with the same pixels. The selection routines are tested on plain arrays first, because a
 * later test of ties uses selectMedianByKey itself to find the expected pixel. Two median ranks
 * are in play: the MedianBlur family takes index (count - 1) / 2 of the sorted window, the
 * histogram family count / 2, and these differ when a window holds an even number of pixels. The
 * remaining tests cover radius limits, independence from the band count, cancelling and a
 * destination of the wrong size.
 */
#include "KernelCancelSupport.h"
#include "KernelTestSupport.h"

#include "editor/kernels/MedianKernels.h"

#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Takes the vector by value, so sorting leaves the caller's order intact. Four values give index
// 1, the lower of the two middle ones; nine give index 4. The vector must not be empty, since
// size() - 1 is unsigned and would wrap.
int lowerMedian(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) / 2];
}

// The weighted sum is cut to an integer, not rounded, so different colours can share a key. Tests
// rely on such ties, and the float arithmetic decides which colours fall on the same key.
int lumKey(quint32 p)
{
    const float r = float((p >> 16) & 0xff), g = float((p >> 8) & 0xff), b = float(p & 0xff);
    return int(r * 0.299f + g * 0.587f + b * 0.114f) & 0xff;
}

// The pictures are premultiplied, so no colour may exceed the pixel's own alpha: a median of 200
// on a pixel with alpha 32 becomes 32.
quint32 greyLimited(int v, quint32 p)
{
    const int a = int(p >> 24);
    return grey(std::min(v, a), a);
}

// Grey medians by sorting each window: the window of "MedianBlur" reaches n/2 up and left and
// the rest down and right; "MedianBlurGray3" is centred and 2 * (n/2) + 1 wide.
QImage referenceGrey(const QImage& src, int n, bool centred)
{
    // The side n must be at least 1: the window then contains the pixel itself, so the list handed
    // to lowerMedian has an entry even at the picture's edge.
    QImage out(src.size(), src.format());
    // For n = 4, h is 2 and last is 1, or 2 when centred: x-2 .. x+1 against x-2 .. x+2. For odd n
    // both forms give the same window, so even sides are what tells the two kernels apart.
    const int h = n / 2, last = centred ? h : n - 1 - h;
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            // Positions outside the picture are left out, not padded, so a window shrinks at the
            // border and its median rank moves with its size.
            std::vector<int> v;
            for (int yy = y - h; yy <= y + last; ++yy)
                for (int xx = x - h; xx <= x + last; ++xx)
                    if (xx >= 0 && yy >= 0 && xx < src.width() && yy < src.height())
                        v.push_back(int((px(src, xx, yy) >> 16) & 0xff));
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = greyLimited(lowerMedian(v), px(src, x, y));
        }
    }
    return out;
}

// Square and diamond medians by sorting each window: the (n/2 + 1)-th smallest of each channel.
QImage referenceHistogramMedian(const QImage& src, int c, bool diamond)
{
    QImage out(src.size(), src.format());
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            // Index i stands for the byte at bit 8 * i: 0 is blue, 1 green, 2 red and 3 alpha. The
            // channels are sorted apart, so the result may be a colour that no pixel of the window
            // has.
            std::vector<int> ch[4];
            for (int dy = -c; dy <= c; ++dy)
                for (int dx = -c; dx <= c; ++dx) {
                    // The diamond keeps offsets with |dx| + |dy| <= c, so c = 1 gives five pixels
                    // where the square has nine. With c = 0 both shrink to the pixel itself.
                    const int xx = x + dx, yy = y + dy;
                    if ((diamond && std::abs(dx) + std::abs(dy) > c) || xx < 0 || yy < 0 || xx >= src.width() ||
                        yy >= src.height())
                        continue;
                    for (int i = 0; i < 4; ++i)
                        ch[i].push_back(int((px(src, xx, yy) >> (8 * i)) & 0xff));
                }
            int m[4];
            for (int i = 0; i < 4; ++i) {
                std::sort(ch[i].begin(), ch[i].end());
                // This is the upper median, unlike lowerMedian: four entries give index 2, the
                // third smallest. Odd counts give the same rank in both.
                m[i] = ch[i][ch[i].size() / 2];
            }
            // The diamond keeps the alpha of the centre pixel, while the square takes the median
            // alpha of the window. Either way the colours are then limited to the alpha chosen
            // here.
            const int a = diamond ? int(px(src, x, y) >> 24) : m[3];
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = (quint32(a) << 24) |
                                                             (quint32(std::min(m[2], a)) << 16) |
                                                             (quint32(std::min(m[1], a)) << 8) |
                                                             quint32(std::min(m[0], a));
        }
    }
    return out;
}

// Each channel, alpha included, is either 0 or 255, though the pixels also include primary
// colours, yellow and transparent. Windows therefore hold long runs of equal values at the two
// ends of the histogram.
QImage blackWhitePicture(int w, int h, quint32 seed)
{
    const quint32 palette[] = {0xff000000u, 0xffffffffu, 0x00000000u, 0xffff0000u, 0xff00ff00u, 0xff0000ffu,
                               0xffffff00u};
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    quint32 s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned overflow wraps by definition, so the sequence is the same on each platform.
            // The index is drawn from the upper half of the state because the low bits of such a
            // generator repeat with short periods.
            s = s * 1664525u + 1013904223u;
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = palette[(s >> 16) % 7];
        }
    return img;
}

QImage fromRows(const QVector<QVector<quint32>>& rows)
{
    // The first row sets the width, so there must be at least one row and the others need the same
    // length: a longer row would write past its scan line, a shorter one would leave pixels unset.
    QImage img(rows[0].size(), rows.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = rows[y][x];
    return img;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row; slots without a table run once.
class TestMedianKernels : public QObject {
    Q_OBJECT
private slots:
    void selection_data();
    void selection();
    void selectionAgreesWithSorting();
    void selectionByKeyCarriesPayloads();
    void greyMediansMatchSortedWindows_data();
    void greyMediansMatchSortedWindows();
    void workedValues_data();
    void workedValues();
    void colourMedianPicksPixelOfMedianKey();
    void equalKeysFollowColumnOrder();
    void equalKeysFollowTheSelectionSwaps_data();
    void equalKeysFollowTheSelectionSwaps();
    void sideLargerThanImage();
    void histogramMediansMatchCountedWindows_data();
    void histogramMediansMatchCountedWindows();
    void histogramMedianValues_data();
    void histogramMedianValues();
    void radiusBeyondCountersIsLimited_data();
    void radiusBeyondCountersIsLimited();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
    void cancelStopsAfterCurrentRow_data();
    void cancelStopsAfterCurrentRow();
    void otherDestinationSizeWritesNothing_data();
    void otherDestinationSizeWritesNothing();
};

// The expected value is the one at index (count - 1) / 2 after sorting. The nine values sort to 0
// 1 2 5 5 5 9 9 9, where index 4 is 5; ten sorted values give index 4 as well, not 5.
void TestMedianKernels::selection_data()
{
    QTest::addColumn<QVector<int>>("values");
    QTest::addColumn<int>("expected");
    QTest::newRow("one value") << QVector<int>{7} << 7;
    QTest::newRow("two values give the lower") << QVector<int>{9, 3} << 3;
    QTest::newRow("three reversed") << QVector<int>{3, 2, 1} << 2;
    QTest::newRow("four give rank 1") << QVector<int>{40, 10, 30, 20} << 20;
    QTest::newRow("nine with repeats") << QVector<int>{5, 5, 1, 9, 5, 0, 9, 9, 2} << 5;
    QTest::newRow("all equal") << QVector<int>(25, 4) << 4;
    QTest::newRow("sorted ten") << QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 4;
}

void TestMedianKernels::selection()
{
    QFETCH(QVector<int>, values);
    QFETCH(int, expected);
    // The selection gets a writable pointer and may reorder the values. That is harmless here, as
    // QFETCH made a local copy of the row.
    QCOMPARE(selectMedian(values.data(), values.size()), expected);
}

void TestMedianKernels::selectionAgreesWithSorting()
{
    quint32 s = 3;
    for (int count = 1; count < 60; ++count) {
        for (int round = 0; round < 20; ++round) {
            // One element more than count is allocated and stays zero. It is not part of the
            // sample, so it must not influence the median.
            std::vector<int> v(size_t(count) + 1);
            for (int i = 0; i < count; ++i) {
                s = s * 1103515245u + 12345u;
                // Odd rounds draw from four values and so are full of repeats; even rounds draw
                // from 256 and are mostly distinct.
                v[size_t(i)] = int((s >> 16) % (round % 2 ? 4 : 256));
            }
            // Copied before the call, because the selection may leave v in another order.
            std::vector<int> copy(v.begin(), v.begin() + count);
            QCOMPARE(selectMedian(v.data(), count), lowerMedian(copy));
        }
    }
}

void TestMedianKernels::selectionByKeyCarriesPayloads()
{
    quint32 s = 5;
    for (int count = 1; count < 40; ++count) {
        std::vector<int> keys(size_t(count) + 1), payloads(size_t(count) + 1);
        for (int i = 0; i < count; ++i) {
            s = s * 1103515245u + 12345u;
            keys[size_t(i)] = int((s >> 16) % 50);
            // The payload carries its key in the thousands and its position below: key 37 at
            // position 4 becomes 37004. Positions stay under 40, so dividing by 1000 gives the key
            // back exactly.
            payloads[size_t(i)] = keys[size_t(i)] * 1000 + i;
        }
        // The reference needs the keys as they were before the selection starts to swap them.
        const std::vector<int> original(keys.begin(), keys.begin() + count);
        const int picked = selectMedianByKey(keys.data(), payloads.data(), count);
        QCOMPARE(picked / 1000, lowerMedian(original));
        // Swaps must move key and payload together. A swap applied to one array alone would break
        // this pairing even where the picked median happened to be right.
        for (int i = 0; i < count; ++i)
            QCOMPARE(payloads[size_t(i)] / 1000, keys[size_t(i)]);
    }
}

void TestMedianKernels::greyMediansMatchSortedWindows_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("width");
    // Even sides matter here: with n = 2 "MedianBlur" covers x-1 .. x while "MedianBlurGray3"
    // covers x-1 .. x+1.
    for (int n : {1, 2, 3, 4, 5, 7}) {
        QTest::addRow("MedianBlur grey n=%d", n) << "MedianBlur" << n << 13;
        QTest::addRow("MedianBlurGray3 n=%d", n) << "MedianBlurGray3" << n << 13;
    }
    // Wide enough for the sixteen-pixel blocks of the 3 x 3 window, with a tail after them.
    QTest::addRow("MedianBlur grey n=3 wide") << "MedianBlur" << 3 << 70;
    // 70 columns are four blocks of sixteen and six more pixels, so block code and tail both
    // contribute to the compared row.
    QTest::addRow("MedianBlurGray3 n=3 wide") << "MedianBlurGray3" << 3 << 70;
    // With three columns a single one has a full 3 x 3 window; the other two are clipped at the
    // sides.
    QTest::addRow("MedianBlurGray3 n=3 three columns") << "MedianBlurGray3" << 3 << 3;
}

void TestMedianKernels::greyMediansMatchSortedWindows()
{
    QFETCH(QString, kernel);
    QFETCH(int, n);
    QFETCH(int, width);
    const QImage src = generatedPicture(width, 9, 21);
    // The nine rows are shared among three threads, so windows near a band's edge must read source
    // rows belonging to its neighbour.
    const QImage out = runKernel(3, kernel, src, {{"radius", n}, {"isgray", 1}});
    QCOMPARE(out, referenceGrey(src, n, kernel == "MedianBlurGray3"));
}

void TestMedianKernels::workedValues_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QImage>("expected");
    // With n = 3 the window of each of these four pixels covers the whole picture. The values sort
    // to 10 20 30 40, and index 1 gives 20 throughout.
    const QImage corner = fromRows({{grey(40), grey(10)}, {grey(30), grey(20)}});
    QTest::newRow("n=1 grey copies the red byte into all colours")
        << "MedianBlur" << row({0xff0a141eu}) << QVariantMap{{"radius", 1}, {"isgray", 1}} << row({grey(10)});
    QTest::newRow("n=1 colour copies the pixel")
        << "MedianBlur" << row({0xff0a141eu, 0x80402010u}) << QVariantMap{{"radius", 1}}
        << row({0xff0a141eu, 0x80402010u});
    QTest::newRow("corner with n=3 takes the second smallest of four")
        << "MedianBlur" << corner << QVariantMap{{"radius", 3}, {"isgray", 1}} << fromRows({{grey(20), grey(20)}, {grey(20), grey(20)}});
    // At x = 2 the window is 90 0 0 90, whose index 1 is 0; at x = 4 it is clipped to 0 90 90,
    // giving 90.
    QTest::newRow("n=4 reaches x-2 .. x+1")
        << "MedianBlur" << row({grey(90), grey(0), grey(0), grey(90), grey(90)})
        << QVariantMap{{"radius", 4}, {"isgray", 1}} << row({grey(0), grey(0), grey(0), grey(0), grey(90)});
    // The same source as above, but x = 2 now sees all five values, 0 0 90 90 90, and index 2
    // gives 90. A kernel with the other window would fail at this pixel.
    QTest::newRow("n=4 in MedianBlurGray3 reaches x-2 .. x+2")
        << "MedianBlurGray3" << row({grey(90), grey(0), grey(0), grey(90), grey(90)})
        << QVariantMap{{"radius", 4}} << row({grey(0), grey(0), grey(90), grey(0), grey(90)});
    // The middle window holds the red bytes 200, 255 and 200, so the median is 200, cut to the
    // pixel's alpha of 32 (0x20).
    QTest::newRow("alpha below the median limits all colours")
        << "MedianBlurGray3" << row({grey(200), 0x20ffffffu, grey(200)}) << QVariantMap{{"radius", 3}}
        << row({grey(200), 0x20202020u, grey(200)});
    // No radius is passed at all, so this also fixes that a missing one acts as 0. The pixel comes
    // through with its colours even though isgray is set.
    QTest::newRow("radius 0 copies") << "MedianBlur" << row({0x80402010u, grey(7)}) << QVariantMap{{"isgray", 1}}
                                     << row({0x80402010u, grey(7)});
    QTest::newRow("negative radius copies") << "MedianBlurGray3" << row({0x80402010u, grey(7)})
                                            << QVariantMap{{"radius", -5}} << row({0x80402010u, grey(7)});
}

void TestMedianKernels::workedValues()
{
    QFETCH(QString, kernel);
    QFETCH(QImage, source);
    QFETCH(QVariantMap, params);
    QFETCH(QImage, expected);
    QCOMPARE(runKernel(1, kernel, source, params), expected);
}

// In colour the result must be a whole pixel of the window, not a mix of channels. Where several
// pixels share the median key this test accepts whichever was chosen; the tests of equal keys
// below settle which it must be.
void TestMedianKernels::colourMedianPicksPixelOfMedianKey()
{
    const QImage src = generatedPicture(11, 8, 4);
    for (int n : {2, 3, 5}) {
        const QImage out = runKernel(3, "MedianBlur", src, {{"radius", n}});
        const int h = n / 2;
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                std::vector<int> keys;
                bool found = false;
                // The limits clip the window that starts at y - h and is n long. For n = 2 this is
                // y-1 .. y, so the extra row of an even side lies above.
                for (int yy = std::max(0, y - h); yy <= std::min(src.height() - 1, y - h + n - 1); ++yy)
                    for (int xx = std::max(0, x - h); xx <= std::min(src.width() - 1, x - h + n - 1); ++xx) {
                        keys.push_back(lumKey(px(src, xx, yy)));
                        found = found || px(src, xx, yy) == px(out, x, y);
                    }
                QVERIFY2(found, "the result is a pixel of the window");
                QCOMPARE(lumKey(px(out, x, y)), lowerMedian(keys));
            }
    }
}

// Keys 50 at (0,0) and (1,0): gathered column by column the selection leaves the top-left one
// at rank 1; gathered row by row it would leave the other.
void TestMedianKernels::equalKeysFollowColumnOrder()
{
    const quint32 p = grey(50);
    // Zero means "not found yet". A colour that is found has alpha 255 and so cannot be zero,
    // which lets r end both loops.
    quint32 r = 0;
    for (int g = 0; g < 256 && !r; ++g)
        for (int b = 0; b < 256 && !r; ++b)
            if (lumKey(0xff000000u | quint32(g) << 8 | quint32(b)) == lumKey(p) && g != 50)
                r = 0xff000000u | quint32(g) << 8 | quint32(b);
    QVERIFY(r != 0);
    // Seen from (0,0) with n = 3 the window is the whole picture: column order is p, 10, r, 90 and
    // row order p, r, 10, 90. The sorted values are the same, so only the gathering order can
    // change which colour wins.
    const QImage src = fromRows({{p, r}, {grey(10), grey(90)}});
    const QImage out = runKernel(1, "MedianBlur", src, {{"radius", 3}});
    QCOMPARE(px(out, 0, 0), p);
}

void TestMedianKernels::equalKeysFollowTheSelectionSwaps_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("firstKey");
    QTest::addColumn<int>("keyCount");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Sides 2 to 5 give full windows of 4 to 25 entries, sides 6 and 7 give 36 and 49, which puts
    // cases on both sides of 32.
    for (int n : {2, 3, 4, 5, 6, 7})
        QTest::addRow("side %d", n) << n << 3 << 60 << 3 << 23 << 17;
    // One band gives a run without band edges, so a failure in the three-band row alone would
    // point to the division of the rows.
    QTest::addRow("side 5 in one band") << 5 << 1 << 60 << 3 << 23 << 17;
    // Twenty neighbouring keys: windows hold runs of several keys, most with ties at the median.
    for (int n : {2, 3, 4, 5})
        QTest::addRow("side %d, twenty keys", n) << n << 3 << 50 << 20 << 23 << 17;
    // Thirty-four keys: many windows hold their median key once, the rest tie at it.
    for (int n : {4, 5})
        QTest::addRow("side %d, thirty-four keys", n) << n << 3 << 76 << 34 << 23 << 17;
    // One key in three colours: every window is flat; two keys: two-valued noise.
    for (int n : {3, 5}) {
        QTest::addRow("side %d, one key", n) << n << 3 << 60 << 1 << 23 << 17;
        QTest::addRow("side %d, two keys", n) << n << 3 << 60 << 2 << 23 << 17;
    }
    QTest::addRow("side 5, one key in one band") << 5 << 1 << 90 << 1 << 23 << 17;
    // Rows of 5 x 5 windows wide enough for the groups of eight the vector road takes and a
    // remainder after them, in 1, 3 and 16 bands.
    for (int bands : {1, 3, 16})
        for (int keys : {2, 3, 5, 20})
            QTest::addRow("side 5, %d keys, 77 x 21 in %d bands", keys, bands) << 5 << bands << 50 << keys << 77 << 21;
    // Eight and twelve keys: the selection's later steps run on short ranges of mixed keys.
    for (int n : {3, 4, 5})
        for (int keys : {8, 12})
            QTest::addRow("side %d, %d keys, 77 x 21", n, keys) << n << 3 << 50 << keys << 77 << 21;
}

// Three colours on each of three (or twenty) keys, so nearly every window ties at its median key
// with pixels of different colours: the winner must be the one the published selection leaves at
// rank k for the column-by-column gathering, at window sizes on both sides of 32 entries.
void TestMedianKernels::equalKeysFollowTheSelectionSwaps()
{
    QFETCH(int, n);
    QFETCH(int, threads);
    QFETCH(int, firstKey);
    QFETCH(int, keyCount);
    QFETCH(int, width);
    QFETCH(int, height);
    std::vector<quint32> palette;
    for (int key = firstKey; key < firstKey + keyCount; ++key) {
        int found = 0;
        for (int g = 0; g < 256 && found < 3; g += 7)
            for (int b = 0; b < 256 && found < 3; b += 5) {
                // Red is 40, 70 or 100 depending on how many colours this key already has, so the
                // three are distinct whatever green and blue turn out to be.
                const quint32 p = 0xff000000u | quint32(40 + found * 30) << 16 | quint32(g) << 8 | quint32(b);
                if (lumKey(p) == key) {
                    palette.push_back(p);
                    ++found;
                    // Leaves the blue loop only; the search goes on at the next green with the
                    // next red.
                    break;
                }
            }
        // Stops the test if a key lacks its three colours. Without this a sparse palette would
        // produce fewer ties and the comparison would prove less.
        QCOMPARE(found, 3);
    }
    const int w = width, h = height;
    QImage src(w, h, QImage::Format_ARGB32_Premultiplied);
    quint32 s = 77;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            reinterpret_cast<quint32*>(src.scanLine(y))[x] = palette[(s >> 16) % palette.size()];
        }
    const QImage out = runKernel(threads, "MedianBlur", src, {{"radius", n}});
    const int half = n / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Columns form the outer loop here, unlike in the other references. The selection
            // settles ties by position, so gathering by rows would give the same key but could
            // name another colour.
            std::vector<int> keys, words;
            for (int xx = std::max(0, x - half); xx <= std::min(w - 1, x - half + n - 1); ++xx)
                for (int yy = std::max(0, y - half); yy <= std::min(h - 1, y - half + n - 1); ++yy) {
                    keys.push_back(lumKey(px(src, xx, yy)));
                    words.push_back(int(px(src, xx, yy)));
                }
            // The pixel travels as an int payload and is cast back afterwards, which keeps its
            // bits. The plain selection serves as the reference because sorting could confirm the
            // key but not which of several equal pixels wins.
            const int expected = selectMedianByKey(keys.data(), words.data(), int(keys.size()));
            QCOMPARE(px(out, x, y), quint32(expected));
        }
}

void TestMedianKernels::sideLargerThanImage()
{
    const QImage src = generatedPicture(5, 4, 9);
    std::vector<int> all;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            all.push_back(int((px(src, x, y) >> 16) & 0xff));
    // A side of 100001 reaches 50000 pixels each way, so each window is the whole picture of 20
    // values and the median is index 9. Results can differ between pixels only through their
    // alpha.
    const int m = lowerMedian(all);
    for (const char* kernel : {"MedianBlur", "MedianBlurGray3"}) {
        const QImage out = runKernel(3, kernel, src, {{"radius", 100001}, {"isgray", 1}});
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(px(out, x, y), greyLimited(m, px(src, x, y)));
    }
}

void TestMedianKernels::histogramMediansMatchCountedWindows_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<double>("radius");
    // The whole radius the reference uses. Fractions count upwards: 0.2 becomes 1 and 2.5 becomes
    // 3.
    QTest::addColumn<int>("c");
    QTest::addColumn<bool>("twoLevels");
    QTest::addColumn<int>("width");
    for (const char* k : {"HistogramMedian", "HistogramBilateral"}) {
        for (bool two : {true, false}) {
            const char* what = two ? "black and white" : "any levels";
            QTest::addRow("%s, %s: radius 0 is the pixel", k, what) << k << 0.0 << 0 << two << 12;
            QTest::addRow("%s, %s: radius 0.2 counts as 1", k, what) << k << 0.2 << 1 << two << 12;
            QTest::addRow("%s, %s: radius 1", k, what) << k << 1.0 << 1 << two << 12;
            QTest::addRow("%s, %s: radius 2.5", k, what) << k << 2.5 << 3 << two << 12;
            // Radius 6 asks for 13 rows and columns, more than the picture's 9 by 12, so no pixel
            // has a full window.
            QTest::addRow("%s, %s: radius 6 reaches past the picture", k, what) << k << 6.0 << 6 << two << 12;
        }
    }
    // The square radius-1 road works four pixels at a time and leaves the rest to a tail.
    for (int width : {1, 2, 3, 4, 5, 6, 70, 71})
        QTest::addRow("HistogramMedian, any levels: radius 1, %d wide", width)
            << "HistogramMedian" << 1.0 << 1 << false << width;
}

void TestMedianKernels::histogramMediansMatchCountedWindows()
{
    QFETCH(QString, kernel);
    QFETCH(double, radius);
    QFETCH(int, c);
    QFETCH(bool, twoLevels);
    QFETCH(int, width);
    const QImage src = twoLevels ? blackWhitePicture(width, 9, 17) : generatedPicture(width, 9, 17);
    const QImage out = runKernel(3, kernel, src, {{"radius", radius}});
    QCOMPARE(out, referenceHistogramMedian(src, c, kernel == "HistogramBilateral"));
}

void TestMedianKernels::histogramMedianValues_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QVariant>("radius");
    QTest::addColumn<QImage>("expected");
    // At (0,0) the square holds 10 20 30 40 and index 2 gives 30. The middle column sees all six
    // values, 0 0 10 20 30 40, and index 3 gives 20.
    const QImage corner = fromRows({{grey(40), grey(10), grey(0)}, {grey(30), grey(20), grey(0)}});
    QTest::newRow("square corner of four takes the third smallest")
        << "HistogramMedian" << corner << QVariant(1)
        << fromRows({{grey(30), grey(20), grey(10)}, {grey(30), grey(20), grey(10)}});
    // At (0,0) the diamond leaves out the diagonal 20 and holds 10 30 40, so index 1 gives 30.
    QTest::newRow("diamond corner of three takes the second smallest")
        << "HistogramBilateral" << fromRows({{grey(40), grey(10)}, {grey(30), grey(20)}}) << QVariant(1.0)
        << fromRows({{grey(30), grey(20)}, {grey(30), grey(20)}});
    QImage dot = solid(5, 5, grey(10));
    reinterpret_cast<quint32*>(dot.scanLine(2))[2] = grey(250);
    QTest::newRow("square: a bright dot disappears") << "HistogramMedian" << dot << QVariant(1) << solid(5, 5, grey(10));
    QTest::newRow("diamond: a bright dot disappears")
        << "HistogramBilateral" << dot << QVariant(1.0) << solid(5, 5, grey(10));
    // Without a radius the window is the pixel itself, yet it still passes through the limiting
    // step: red 0xff is cut to the alpha 0x80.
    QTest::newRow("square: absent radius limits colours to alpha")
        << "HistogramMedian" << row({0x80ff0000u, grey(9)}) << QVariant() << row({0x80800000u, grey(9)});
    QTest::newRow("diamond: radius 0 limits colours to alpha")
        << "HistogramBilateral" << row({0x80ff0000u, grey(9)}) << QVariant(0.0) << row({0x80800000u, grey(9)});
    // A negative radius differs from 0: the pixel is copied as it is, with red 0xff above its
    // alpha.
    QTest::newRow("square: negative radius copies")
        << "HistogramMedian" << row({0x80ff0000u, grey(9)}) << QVariant(-3.0) << row({0x80ff0000u, grey(9)});
    QTest::newRow("diamond: negative radius copies")
        << "HistogramBilateral" << row({0x80ff0000u, grey(9)}) << QVariant(-1.5) << row({0x80ff0000u, grey(9)});
    // Alpha 255, 0, 0: the median alpha is 0, so the colours go too.
    QTest::newRow("square: the median alpha of a transparent edge")
        << "HistogramMedian" << row({0xffffffffu, 0u, 0u, 0u}) << QVariant(1) << row({0xffffffffu, 0u, 0u, 0u});
    // The middle window has a colour median of 0xff, but the centre's own alpha 0x40 is kept and
    // limits it to 0x40.
    QTest::newRow("diamond keeps each pixel's alpha")
        << "HistogramBilateral" << row({0xffffffffu, 0x40404040u, 0xffffffffu}) << QVariant(1.0)
        << row({0xffffffffu, 0x40404040u, 0xffffffffu});
}

void TestMedianKernels::histogramMedianValues()
{
    QFETCH(QString, kernel);
    QFETCH(QImage, source);
    QFETCH(QVariant, radius);
    QFETCH(QImage, expected);
    QVariantMap p;
    // An invalid QVariant stands for a missing parameter, so the key is left out instead of being
    // inserted empty.
    if (radius.isValid())
        p.insert("radius", radius);
    QCOMPARE(runKernel(1, kernel, source, p), expected);
}

void TestMedianKernels::radiusBeyondCountersIsLimited_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<double>("limit");
    // A square of radius 127 holds up to 255 * 255 = 65025 pixels and a diamond of radius 180 up
    // to 2 * 180 * 181 + 1 = 65161; one step more would pass 65535 in both. The pictures are wider
    // than these windows, 300 against 255 and 400 against 361, so a larger radius could still take
    // in new pixels.
    QTest::newRow("square stops at 127") << "HistogramMedian" << 300 << 2 << 127.0;
    QTest::newRow("diamond stops at 180") << "HistogramBilateral" << 400 << 1 << 180.0;
}

void TestMedianKernels::radiusBeyondCountersIsLimited()
{
    QFETCH(QString, kernel);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(double, limit);
    const QImage src = generatedPicture(w, h, 6);
    const QImage limited = runKernel(3, kernel, src, {{"radius", limit}});
    // Shows that the radius still affects the result near the limit. If it did not, the next
    // comparison would pass with no limit at work.
    QVERIFY(limited != runKernel(3, kernel, src, {{"radius", limit - 40}}));
    QCOMPARE(runKernel(3, kernel, src, {{"radius", 1.0e9}}), limited);
}

// The division into bands is a matter of speed, so the picture must be identical however the rows
// are shared out. Odd and even sides are both listed, since their windows reach differently across
// a band's edge.
void TestMedianKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<int>("height");
    QTest::newRow("MedianBlur grey n=4") << "MedianBlur" << QVariantMap{{"radius", 4}, {"isgray", 1}} << 19;
    QTest::newRow("MedianBlur colour n=3") << "MedianBlur" << QVariantMap{{"radius", 3}} << 19;
    // The colour bands take rows in pieces from one another: several pieces, an even side.
    QTest::newRow("MedianBlur colour n=5, many pieces") << "MedianBlur" << QVariantMap{{"radius", 5}} << 75;
    QTest::newRow("MedianBlur colour n=4, many pieces") << "MedianBlur" << QVariantMap{{"radius", 4}} << 75;
    QTest::newRow("MedianBlurGray3 n=3") << "MedianBlurGray3" << QVariantMap{{"radius", 3}} << 19;
    QTest::newRow("HistogramMedian radius 2") << "HistogramMedian" << QVariantMap{{"radius", 2.0}} << 19;
    QTest::newRow("HistogramBilateral radius 3") << "HistogramBilateral" << QVariantMap{{"radius", 3.0}} << 19;
}

void TestMedianKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(int, height);
    verifySameOnAnyBandCount(kernel, generatedPicture(23, height, 8), params);
}

void TestMedianKernels::cancelStopsAfterCurrentRow_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::newRow("HistogramMedian") << "HistogramMedian";
    QTest::newRow("HistogramBilateral") << "HistogramBilateral";
}

void TestMedianKernels::cancelStopsAfterCurrentRow()
{
    QFETCH(QString, kernel);
    const QImage src = generatedPicture(9, 6, 2);
    const QImage full = runKernel(1, kernel, src, {{"radius", 1.0}});
    // The fill has red 0x34 above its alpha 0x12. These kernels limit colours to alpha at radius
    // 1, so they cannot produce this value and a written pixel cannot pass for an untouched one.
    const CancelTest::Result r = CancelTest::run(kernel, src, {{"radius", 1.0}}, false, solid(9, 6, 0x12345678u));
    QVERIFY(r.cancelled);
    // The row in progress must be finished and equal to the uncancelled run; the rows after it
    // must still hold the fill.
    for (int x = 0; x < 9; ++x)
        QCOMPARE(px(r.image, x, 0), px(full, x, 0));
    for (int y = 1; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            QCOMPARE(px(r.image, x, y), 0x12345678u);
}

void TestMedianKernels::otherDestinationSizeWritesNothing_data()
{
    QTest::addColumn<QString>("kernel");
    for (const char* k : {"MedianBlur", "MedianBlurGray3", "HistogramMedian", "HistogramBilateral"})
        QTest::newRow(k) << k;
}

// A destination of another size would be addressed by the source width: nothing is written.
void TestMedianKernels::otherDestinationSizeWritesNothing()
{
    QFETCH(QString, kernel);
    const QImage src = generatedPicture(8, 6, 1);
    // The height matches the source and the width does not, so comparing heights alone would not
    // be enough to refuse this destination.
    const QImage narrow = solid(5, 6, 0x11223344u);
    QCOMPARE(runKernel(3, kernel, src, {{"radius", 3}}, KernelWorker::Rows, narrow), narrow);
}

// Runs without a GUI application, which is enough for work on QImage. The moc output is included
// below it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestMedianKernels)
#include "tst_mediankernels.moc"
