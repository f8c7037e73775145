/*
 * Checks per-channel histogram counting, the level-stretching lookup table derived from the
 * counts, and a table-driven smooth image scaler. The histogram tests fill counts by hand and look
 * at chosen table entries. The scaling tests go from calcScaleInfo, which prepares row, column and
 * weight tables, through smoothScaleRows, which writes target rows, to freeScaleInfo. Results are
 * compared with fixed values, with Qt's own scaler or with a second run of the same code. Row
 * entries point into the source image, so the source must outlive the tables.
 */
#include "KernelTestSupport.h"

#include "editor/filter/Histogram.h"
#include "editor/filter/SmoothScale.h"

#include <QtTest>

#include <thread>
#include <vector>

using Levels = QList<QPair<int, int>>;
using Mapping = QList<QPair<int, int>>;

namespace {

// Counts are added, so a level listed twice accumulates. The channel indexes the array unchecked;
// callers pass 0 to 2.
Histogram histogramOf(const Levels& levels, int channel)
{
    Histogram h;
    for (const auto& l : levels)
        h.counts[channel][l.first] += l.second;
    return h;
}

// A negative dw or dh asks for a mirrored result, so the sign goes to the table while the image
// takes the absolute size. Sizes that yield no table give a null image.
QImage smoothScaled(const QImage& src, int dw, int dh)
{
    ScaleInfo* info = calcScaleInfo(src, src.width(), src.height(), dw, dh, true);
    if (!info)
        return QImage();
    QImage out(std::abs(dw), std::abs(dh), QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised. Zeroing them makes a row the scaler failed to write
    // show up as a repeatable difference.
    out.fill(0);
    smoothScaleRows(info, reinterpret_cast<uint*>(out.bits()), 0, 0, 0, 0, out.width(), out.height(), out.width(),
                    src.width(), 0, out.height(), nullptr);
    freeScaleInfo(info);
    return out;
}

// Compares byte by byte, so alpha counts like the colours. Both images need four bytes per pixel,
// and b must be at least as large as a.
int largestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const uchar*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const uchar*>(b.constScanLine(y));
        for (int i = 0; i < a.width() * 4; ++i)
            worst = std::max(worst, std::abs(pa[i] - pb[i]));
    }
    return worst;
}

} // namespace

class TestHistogram : public QObject {
    Q_OBJECT

private slots:
    void levelsLut_data();
    void levelsLut();
    void totalAndCopies();
    void addFromManyThreads();
    void upscaleTables();
    void downscaleWeights();
    void matchesQtSmoothScale_data();
    void matchesQtSmoothScale();
    void negativeWidthMirrors();
    void bandsMatchWhole();
    void sourceWiderThan32767();
    void emptySizesGiveNoTable();
};

void TestHistogram::levelsLut_data()
{
    QTest::addColumn<Levels>("levels");
    QTest::addColumn<uint>("clip");
    QTest::addColumn<bool>("stretched");
    QTest::addColumn<Mapping>("mapping");
    // With a single occupied level there is no range to stretch: the call reports false and the
    // table is the identity.
    QTest::newRow("one level is left alone") << Levels{{128, 1000}} << 5u << false
                                            << Mapping{{0, 0}, {128, 128}, {255, 255}};
    // The range 10 to 200 is spread over 0 to 255: (105 - 10) * 255 / 190 = 127.5, rounded to 128.
    // Levels outside the range saturate.
    QTest::newRow("10 and 200 stretch: 105 -> 128")
        << Levels{{10, 100}, {200, 100}} << 0u << true << Mapping{{5, 0}, {10, 0}, {105, 128}, {200, 255}, {250, 255}};
    // The 3 pixels at either end do not exceed the clip of 3, so the range becomes 50 to 150 and
    // level 100 gives 50 * 255 / 100 = 127.5, rounded to 128.
    QTest::newRow("clip skips the sparse ends")
        << Levels{{0, 3}, {50, 100}, {150, 100}, {255, 3}} << 3u << true
        << Mapping{{0, 0}, {49, 0}, {50, 0}, {100, 128}, {150, 255}, {255, 255}};
    // Counts are summed from both ends until they exceed 15. From below that happens at 120, from
    // above at 100, so the ends cross and the table becomes a hard step at 120.
    QTest::newRow("clip beyond the counts splits at the crossing")
        << Levels{{100, 10}, {120, 10}} << 15u << true << Mapping{{99, 0}, {119, 0}, {120, 255}, {200, 255}};
    // Nothing counted: low stays 255 and high 0, so only the top level stays lit.
    QTest::newRow("empty channel") << Levels{} << 0u << true << Mapping{{0, 0}, {254, 0}, {255, 255}};
}

void TestHistogram::levelsLut()
{
    QFETCH(Levels, levels);
    QFETCH(uint, clip);
    QFETCH(bool, stretched);
    QFETCH(Mapping, mapping);
    for (int channel = 0; channel < 3; ++channel) {
        const Histogram h = histogramOf(levels, channel);
        uchar table[256];
        // No expected value is 7, so an entry that levelsLut leaves unwritten fails the
        // comparison.
        std::fill(table, table + 256, uchar(7));
        QCOMPARE(h.levelsLut(channel, clip, table), stretched);
        for (const auto& m : mapping)
            QCOMPARE(int(table[m.first]), m.second);
    }
}

void TestHistogram::totalAndCopies()
{
    Histogram h = histogramOf({{3, 4}, {250, 6}}, 1);
    QCOMPARE(h.total(1), 10);
    QCOMPARE(h.total(0), 0);
    QCOMPARE(h.total(3), 0);
    QCOMPARE(h.total(-1), 0);
    const Histogram copy(h);
    Histogram assigned;
    assigned = h;
    // Clearing the original after both copies were taken shows that they hold their own counts.
    h.clear();
    QCOMPARE(h.total(1), 0);
    QCOMPARE(copy.total(1), 10);
    QCOMPARE(assigned.counts[1][250], 6);
    uchar table[256];
    // A channel out of range reports false but still fills the table with the identity, so a
    // caller may apply it regardless.
    QVERIFY(!h.levelsLut(5, 0, table));
    QCOMPARE(int(table[9]), 9);
}

void TestHistogram::addFromManyThreads()
{
    Histogram shared;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The histogram is captured by reference because the threads share it; t is captured by
        // value because the loop goes on changing it.
        threads.emplace_back([&shared, t] {
            Histogram own;
            for (int i = 0; i < 256; ++i)
                own.counts[t % 3][i] = 1;
            // One add brings in 256 counts, so a thread contributes 200 * 256 = 51200. An update
            // lost between threads would leave a total too low.
            for (int k = 0; k < 200; ++k)
                shared.add(own);
        });
    }
    // Joining must come before the totals are read and before shared goes out of scope.
    for (auto& thread : threads)
        thread.join();
    // Threads 0, 3, 6 count red; 1, 4, 7 green; 2, 5 blue.
    QCOMPARE(shared.total(0), 3 * 200 * 256);
    QCOMPARE(shared.total(1), 3 * 200 * 256);
    QCOMPARE(shared.total(2), 2 * 200 * 256);
}

void TestHistogram::upscaleTables()
{
    const QImage src = generatedPicture(100, 10);
    ScaleInfo* info = calcScaleInfo(src, 100, 10, 200, 20, true);
    QVERIFY(info);
    QCOMPARE(info->xup_yup, 3);
    // Pixel centres are matched: target column i lies at (i + 0.5) / 2 - 0.5. Columns 0 to 3 give
    // -0.25 (held at 0), 0.25, 0.75 and 1.25, and the fraction times 256 is the weight of the
    // right neighbour: 0, 64, 192, 64.
    const int columns[4] = {0, 0, 0, 1};
    const int weights[4] = {0, 64, 192, 64};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(info->xpoints[i], columns[i]);
        QCOMPARE(info->xapoints[i], weights[i]);
    }
    // The last column sits on the last source pixel, unmixed.
    QCOMPARE(info->xpoints[199], 99);
    QCOMPARE(info->xapoints[199], 0);
    QCOMPARE(info->ypoints[3], reinterpret_cast<const uint*>(src.constScanLine(1)));
    freeScaleInfo(info);
    // Here the width shrinks and the height grows, which gives 2 instead of 3. Without smoothing
    // no weight tables are made.
    info = calcScaleInfo(src, 100, 10, 50, 20, false);
    QCOMPARE(info->xup_yup, 2);
    QVERIFY(!info->xapoints);
    QVERIFY(!info->yapoints);
    QCOMPARE(freeScaleInfo(info), nullptr);
    QCOMPARE(freeScaleInfo(nullptr), nullptr);
}

void TestHistogram::downscaleWeights()
{
    int* w = calcScaleWeights(100, 50, false);
    // An entry packs two weights, one in the upper and one in the lower 16 bits. Halving starts on
    // a whole source pixel, so the lower one is scaled by 256 / 256 and equals the upper.
    QCOMPARE(w[0] >> 16, 8193);
    QCOMPARE(w[0] & 0xffff, (256 * 8193) >> 8);
    QCOMPARE(w[49] >> 16, 8193);
    delete[] w;
    // A negative target size gives the same weights in reverse order. The returned arrays belong
    // to the caller.
    w = calcScaleWeights(100, -3, false);
    int* forward = calcScaleWeights(100, 3, false);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w[i], forward[2 - i]);
    delete[] w;
    delete[] forward;
}

void TestHistogram::matchesQtSmoothScale_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    // The rows cover growing and shrinking in the four combinations of axes, plus an exact
    // halving.
    QTest::newRow("both down") << QSize(97, 61) << QSize(31, 20);
    QTest::newRow("both up") << QSize(23, 17) << QSize(71, 40);
    QTest::newRow("wider, lower") << QSize(30, 80) << QSize(75, 33);
    QTest::newRow("narrower, higher") << QSize(80, 30) << QSize(33, 75);
    QTest::newRow("halving") << QSize(64, 64) << QSize(32, 32);
}

void TestHistogram::matchesQtSmoothScale()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    const QImage src = generatedPicture(source.width(), source.height(), 9);
    const QImage ours = smoothScaled(src, target.width(), target.height());
    // Ignoring the aspect ratio makes Qt hit the target size exactly, and the conversion gives
    // both images the same byte layout for the raw comparison.
    const QImage qt = src.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A failed QCOMPARE leaves the function, so images of different size never reach the byte
    // loop.
    QCOMPARE(ours.size(), target);
    QVERIFY2(largestDifference(ours, qt) <= 1, qPrintable(QString::number(largestDifference(ours, qt))));
}

void TestHistogram::negativeWidthMirrors()
{
    const QImage src = generatedPicture(40, 30, 4);
    const QImage forward = smoothScaled(src, 25, 18);
    const QImage mirrored = smoothScaled(src, -25, 18);
    QCOMPARE(mirrored, forward.mirrored(true, false));
    QCOMPARE(smoothScaled(src, 25, -18), forward.mirrored(false, true));
}

void TestHistogram::bandsMatchWhole()
{
    // Bands written one after another give the whole picture; a band past the table is ignored.
    const QImage src = generatedPicture(50, 40, 2);
    const QImage whole = smoothScaled(src, 33, 27);
    ScaleInfo* info = calcScaleInfo(src, 50, 40, 33, 27, true);
    QImage banded(33, 27, QImage::Format_ARGB32_Premultiplied);
    banded.fill(0);
    // One table serves six bands. The last runs from row 25 to 30 although the picture ends at 27.
    for (int first = 0; first < 27; first += 5)
        smoothScaleRows(info, reinterpret_cast<uint*>(banded.bits()), 0, 0, 0, 0, 33, 27, 33, 50, first,
                        std::min(first + 5, 40), nullptr);
    freeScaleInfo(info);
    QCOMPARE(banded, whole);
}

void TestHistogram::sourceWiderThan32767()
{
    // In 16.16 fixed point a signed 32-bit position overflows from 32768 on, so this width needs
    // wider arithmetic.
    QImage src(40000, 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y) {
        auto* line = reinterpret_cast<uint*>(src.scanLine(y));
        for (int x = 0; x < 40000; ++x)
            line[x] = x < 20000 ? 0xff323232u : 0xfffafafau;
    }
    // 100 source pixels fall into one target pixel, so the edge at 20000 lands exactly between
    // columns 199 and 200 and neither may contain a mixture.
    const QImage out = smoothScaled(src, 400, 2);
    QCOMPARE(out.size(), QSize(400, 2));
    QCOMPARE(out.pixel(0, 0), 0xff323232u);
    QCOMPARE(out.pixel(199, 1), 0xff323232u);
    QCOMPARE(out.pixel(200, 0), 0xfffafafau);
    QCOMPARE(out.pixel(399, 1), 0xfffafafau);
    // The copied strip holds ten dark and ten light columns. This time the target is the wide
    // side.
    const QImage up = smoothScaled(src.copy(19990, 0, 20, 2), 40000, 2);
    QCOMPARE(up.pixel(0, 0), 0xff323232u);
    QCOMPARE(up.pixel(39999, 0), 0xfffafafau);
}

void TestHistogram::emptySizesGiveNoTable()
{
    const QImage src = generatedPicture(10, 10);
    // A zero target, a zero source, a null image and an 8-bit format must each be refused with a
    // null table.
    QVERIFY(!calcScaleInfo(src, 10, 10, 0, 5, true));
    QVERIFY(!calcScaleInfo(src, 0, 10, 5, 5, true));
    QVERIFY(!calcScaleInfo(QImage(), 10, 10, 5, 5, true));
    QVERIFY(!calcScaleInfo(QImage(10, 10, QImage::Format_Grayscale8), 10, 10, 5, 5, true));
}

QTEST_GUILESS_MAIN(TestHistogram)
#include "tst_histogram.moc"
