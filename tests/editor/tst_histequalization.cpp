/*
 * Checks local histogram equalisation at two levels: the engine that turns a window of lightness
 * values into a running sum over 128 bins, and the kernels that use it in three phases. The phase
 * called prehist writes a lightness per pixel, calc turns those into a table of 128 values per
 * cell scaled to 10000, and apply looks each pixel's lightness up in its cell and writes the new
 * colour. The phases share nothing but the buffers whose addresses travel in the parameter map, so
 * they must run in that order and the buffers must outlive them. Expected results come from closed
 * formulas, from recounting by hand, from a one-band run, or from the plain road when the vector
 * road is tested.
 */
#include "KernelCancelSupport.h"
#include "KernelTestSupport.h"

#include "editor/kernels/FilterHistogramEqualizationEngine.h"
#include "editor/filter/ColorUtil.h"
#include "editor/kernels/HistEqualizationKernels.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// Runs one request of a kernel over bands of the source's columns.
class ColumnWorker : public FilterWorker {
public:
    // Set this and the destination before process is called, since the request is built from both.
    QString kernel;
    QImage destination; // null: the phase has no destination

    // The phases that write into caller buffers return a null image here, because their results
    // travel through the addresses in the parameters.
    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, destination);
        runKernelColumns(&req, parameters, true, from, to);
        return destination;
    }
};

QImage runColumns(int threads, const QString& kernel, const QImage& src, const QVariantMap& params,
                  const QImage& destination = QImage())
{
    FilterWorkerController controller(threads);
    ColumnWorker worker;
    worker.kernel = kernel;
    worker.destination = destination;
    // QImage shares its pixels between copies. Detaching gives the worker pixels of its own, so
    // the image the caller passed in stays as it was.
    worker.destination.detach();
    worker.setController(&controller);
    return worker.process(src, params, 0, 100);
}

// What the three phases leave behind. Cells are stored row by row, and the table holds 128 values
// for each, so bin k of cell (x, y) sits at (y * width + x) * 128 + k.
struct Equalised {
    std::vector<qint16> lightness;
    std::vector<quint16> table;
    QImage image;
};

// The three phases as the filter runs them, over a reduced image of the source's own size.
Equalised equalise(int threads, const QImage& src, float clip, int window, int saturation = 0)
{
    Equalised e;
    // -1 is no lightness and 0xffff lies above the scale of 10000, so a cell that a phase skipped
    // stands out.
    e.lightness.assign(size_t(src.width()) * size_t(src.height()), -1);
    e.table.assign(size_t(src.width()) * size_t(src.height()) * 128, 0xffff);
    // The map keeps raw addresses into both vectors, so neither may be resized until the last
    // phase is done.
    QVariantMap p{{"srcdata", ptr(e.lightness.data())}, {"histdata", ptr(e.table.data())},
                  {"srcdatawidth", src.width()}, {"srcdataheight", src.height()},
                  {"cliplevel", clip}, {"windowsize", window}, {"saturation", saturation}};
    // prehist fills the lightness that calc reads, and calc fills the table that apply reads.
    p.insert("mode", "prehist");
    runColumns(threads, "HistEqualization", src, p);
    p.insert("mode", "calc");
    runColumns(threads, "HistEqualizationCPU", src, p);
    p.insert("mode", "apply");
    // Of the three phases this one alone gets a destination. It starts with a fixed word, so a
    // skipped pixel is noticed.
    e.image = runColumns(threads, "HistEqualization", src, p, solid(src.width(), src.height(), 0x12345678u));
    return e;
}

// Steps of 37 across and 11 down, wrapped at 256, put unlike levels next to each other: the top
// row starts 0, 37, 74 and has wrapped to 3 by its eighth pixel.
QImage greyRamp(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = grey((x * 37 + y * 11) % 256);
    return img;
}

// Every byte of every word drawn (colours above their alpha too), with white, black and grey
// pixels: the white one at the bottom right reads the table's very last value.
QImage randomWords(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // Unsigned arithmetic wraps at 2^32, so a seed gives the same picture on every platform and a
    // failure can be repeated.
    quint32 s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = s;
        }
    // Order: top left, top right, bottom left, bottom right. The third is white at half alpha, so
    // its colour bytes exceed its alpha.
    const quint32 corners[] = {0xff000000u, grey(128), 0x80ffffffu, 0xffffffffu};
    // In a 1 x 1 image the four land on the same pixel, and the opaque white written last remains.
    for (int i = 0; i < 4; ++i)
        reinterpret_cast<quint32*>(img.scanLine(i < 2 ? 0 : h - 1))[i % 2 ? w - 1 : 0] = corners[i];
    return img;
}

// -k reads k and k >= n reads n - (k mod n) - 1, repeated until inside.
int reflectAll(int c, int n)
{
    // The two edges differ: -1 reads 1 and skips the edge sample, while n reads n - 1 and repeats
    // it. With n = 3, -4 becomes 4, then 3 - 1 - 1 = 1. The second branch always lands inside, so
    // the loop ends.
    while (c < 0 || c >= n)
        c = c < 0 ? -c : n - (c % n) - 1;
    return c;
}

} // namespace

class TestHistEqualization : public QObject {
    Q_OBJECT
private slots:
    void engineClipping_data();
    void engineClipping();
    void windowLargerThanImageStaysInside();
    void slidingEqualsRecounting();
    void lightnessOutsideTheBinsIsKept();
    void prehistWritesHslLightness();
    void clipZeroGivesTheRamp();
    void uniformImage_data();
    void uniformImage();
    void calcStoresEachColumnsEngineMapping_data();
    void calcStoresEachColumnsEngineMapping();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
    void reducedCellOfEachPixel();
    void saturation_data();
    void saturation();
    void applyFollowsTheColourConversions_data();
    void applyFollowsTheColourConversions();
    void cancelStopsAfterCurrentColumn_data();
    void cancelStopsAfterCurrentColumn();
    void otherModesWriteNothing_data();
    void otherModesWriteNothing();
    void vectorRoadsEqualThePlainRoads_data();
    void vectorRoadsEqualThePlainRoads();
    void everyStoredValueGivesItsLevel_data();
    void everyStoredValueGivesItsLevel();
    // The choice of road is global state. Qt Test calls this after every row, also when a failed
    // check has left the test early, so the next one starts with the vector roads on.
    void cleanup() { setHistEqualizationVectorRoads(true); }
};

void TestHistEqualization::engineClipping_data()
{
    QTest::addColumn<float>("clip");
    QTest::newRow("clip 0 gives the ramp") << 0.0f;
    QTest::newRow("clip 0.1 keeps the bin at 0.1") << 0.1f;
    QTest::newRow("clip 1 does not clip") << 1.0f;
    QTest::newRow("clip 3 does not clip") << 3.0f;
}

// A uniform window of lightness 100 (bin 50): the bin keeps min(c, 1), every bin gains the
// excess / 128, and the running sum rises to 1.
void TestHistEqualization::engineClipping()
{
    QFETCH(float, clip);
    // 5 x 4 samples, each of level 100.
    const std::vector<qint16> data(5 * 4, 100);
    FilterHistogramEqualizationEngine engine;
    engine.init(128, clip, 3);
    QCOMPARE(engine.binWidth(), 2.0f);
    float out[128];
    // The 3 x 3 window at row 0 reaches above the picture. The missing row is mirrored and not
    // dropped, hence nine samples.
    engine.windowCdf(data.data(), out, 2, 0, 5, 4);
    QCOMPARE(engine.pixelCount(), 9);
    // At clip 0.1 each bin gains 0.9 / 128, about 0.00703. The sum is 0.3516 at bin 49, jumps to
    // 0.4586 at bin 50 and ends at 1. Clips above 1 behave like 1, because a bin cannot hold more
    // than the whole window.
    const double kept = std::min(1.0, double(clip)), share = (1.0 - kept) / 128;
    for (int k = 0; k < 128; ++k) {
        const double expected = (k + 1) * share + (k >= 50 ? kept : 0.0);
        QVERIFY2(std::abs(out[k] - expected) < 1e-5, qPrintable(QString::number(k)));
    }
}

// A 9 x 9 window over a 3 x 2 picture: all 81 samples are read, mirrored until inside.
void TestHistEqualization::windowLargerThanImageStaysInside()
{
    const int w = 3, h = 2, e = 9;
    const std::vector<qint16> data{0, 50, 100, 150, 200, 254};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // A new engine for each pixel means that each window is counted from nothing. Sliding
            // has its own test below.
            FilterHistogramEqualizationEngine engine;
            engine.init(128, 1.0f, e);
            float out[128];
            engine.windowCdf(data.data(), out, x, y, w, h);
            QCOMPARE(engine.pixelCount(), e * e);
            std::vector<int> counts(128, 0);
            // The window starts e / 2 before the pixel and spans e samples, the same placement for
            // rows and columns.
            for (int yy = y - e / 2; yy < y - e / 2 + e; ++yy)
                for (int xx = x - e / 2; xx < x - e / 2 + e; ++xx)
                    ++counts[size_t(data[size_t(reflectAll(yy, h) * w + reflectAll(xx, w))] / 2)];
            int sum = 0;
            for (int k = 0; k < 128; ++k) {
                sum += counts[size_t(k)];
                // Clip 1 cuts nothing, so the plain running count over 81 samples is the expected
                // sum.
                QVERIFY(std::abs(out[k] - float(sum) / float(e * e)) < 1e-5f);
            }
        }
    }
}

void TestHistEqualization::slidingEqualsRecounting()
{
    const int w = 7, h = 11;
    // 97 is odd, so the 77 samples get 77 different levels, and a row added or removed wrongly
    // while sliding changes the counts.
    std::vector<qint16> data(size_t(w * h));
    for (int i = 0; i < w * h; ++i)
        data[size_t(i)] = qint16((i * 97) % 256);
    // One pixel, an even size, an odd size and one larger than the picture in both directions.
    for (int e : {1, 4, 5, 30}) {
        for (int x = 0; x < w; ++x) {
            // This engine goes down a column one row at a time and may reuse its counts, while the
            // fresh one below has to count the same window anew.
            FilterHistogramEqualizationEngine sliding;
            sliding.init(128, 0.05f, e);
            for (int y = 0; y < h; ++y) {
                float a[128], b[128];
                sliding.windowCdf(data.data(), a, x, y, w, h);
                FilterHistogramEqualizationEngine fresh;
                fresh.init(128, 0.05f, e);
                if (y > 0) // a call for another column: the next one must count again
                    fresh.windowCdf(data.data(), b, (x + 1) % w, y - 1, w, h);
                fresh.windowCdf(data.data(), b, x, y, w, h);
                for (int k = 0; k < 128; ++k)
                    QCOMPARE(a[k], b[k]);
            }
        }
    }
}

// Values past the 256 levels count in the end bins instead of outside the table.
void TestHistEqualization::lightnessOutsideTheBinsIsKept()
{
    // With two levels to a bin, -40 would fall below bin 0 and 300 and 256 past bin 127. 255 is
    // the last value with a bin of its own.
    const std::vector<qint16> data{-40, 300, 256, 255};
    FilterHistogramEqualizationEngine engine;
    // A one-pixel window holds a single sample, so the running sum is a step from 0 to 1 at that
    // sample's bin.
    engine.init(128, 1.0f, 1);
    float out[128];
    engine.windowCdf(data.data(), out, 0, 0, 4, 1);
    QCOMPARE(out[0], 1.0f);
    for (int x = 1; x < 4; ++x) {
        engine.windowCdf(data.data(), out, x, 0, 4, 1);
        // QCOMPARE allows floats a small relative error, but against 0 that leaves no slack:
        // nothing at all may be counted before the last bin.
        QCOMPARE(out[126], 0.0f);
        QCOMPARE(out[127], 1.0f);
    }
}

void TestHistEqualization::prehistWritesHslLightness()
{
    const QImage src = generatedPicture(19, 7, 3);
    for (int threads : {1, 3, 16}) {
        std::vector<qint16> lightness(19 * 7, -1);
        // No destination and no table are passed, since this phase needs just the lightness
        // buffer.
        runColumns(threads, "HistEqualization", src, {{"mode", "prehist"}, {"srcdata", ptr(lightness.data())}});
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 19; ++x) {
                const quint32 p = px(src, x, y);
                const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                // The + 1 rounds halves up: a largest byte of 10 and a smallest of 5 give 8. The
                // colour bytes are taken as stored, without dividing by alpha.
                QCOMPARE(int(lightness[size_t(y * 19 + x)]), (std::max({r, g, b}) + std::min({r, g, b}) + 1) / 2);
            }
    }
}

// Every bin cut to 0 and given 1/128: level l maps to (l/2 + 1) / 128 of the range.
void TestHistEqualization::clipZeroGivesTheRamp()
{
    const QImage src = greyRamp(16, 16);
    const Equalised e = equalise(3, src, 0.0f, 5);
    // The first 128 entries are those of cell (0, 0). With every bin cut to 0, the window's
    // content no longer matters.
    for (int k = 0; k < 128; ++k) {
        // Bin 0 gives 78.125, stored as 78. One unit of slack covers the float sum, which can fall
        // just below a whole number before it is truncated.
        const int expected = int((k + 1) / 128.0 * 10000);
        QVERIFY(std::abs(int(e.table[size_t(k)]) - expected) <= 1);
    }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int l = px(src, x, y) & 0xff;
            const int out = px(e.image, x, y) & 0xff;
            QCOMPARE(px(e.image, x, y), grey(out));
            // Level 100 is in bin 50, and 51 x 255 / 128 rounds to 102.
            QVERIFY2(std::abs(out - int(std::lround((l / 2 + 1) * 255.0 / 128))) <= 1, qPrintable(QString::number(l)));
            // The ramp nearly returns its input: level 0 becomes 2 and level 255 stays 255.
            QVERIFY(std::abs(out - l) <= 2);
        }
}

void TestHistEqualization::uniformImage_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<float>("clip");
    // For level 100 this comes to 51 x 0.98 / 128 + 0.02 = 0.4105, or 105 of 255.
    QTest::addColumn<int>("expected");
    // (b + 1) * (1 - c) / 128 + c of 255, with b = level / 2.
    QTest::newRow("level 100 at clip 0.02") << 100 << 0.02f << int(std::lround((51 * 0.98 / 128 + 0.02) * 255));
    // Bin 100 with a clip of 0.3 gives 101 x 0.7 / 128 + 0.3 = 0.8523, or 217 of 255.
    QTest::newRow("level 200 at clip 0.3") << 200 << 0.3f << int(std::lround((101 * 0.7 / 128 + 0.3) * 255));
    // Unclipped, the whole window lies in the pixel's own bin, so the running sum is already 1
    // there, whatever the level.
    QTest::newRow("clip 1 turns white") << 100 << 1.0f << 255;
    QTest::newRow("clip 2 turns white") << 7 << 2.0f << 255;
}

void TestHistEqualization::uniformImage()
{
    QFETCH(int, level);
    QFETCH(float, clip);
    QFETCH(int, expected);
    const Equalised e = equalise(3, solid(9, 6, grey(level)), clip, 4);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) {
            const quint32 p = px(e.image, x, y);
            QCOMPARE(p, grey(p & 0xff));
            // One level of slack for the truncated table value and the float sums behind it.
            QVERIFY(std::abs(int(p & 0xff) - expected) <= 1);
        }
}

void TestHistEqualization::calcStoresEachColumnsEngineMapping_data()
{
    QTest::addColumn<float>("clip");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("threads");
    QTest::newRow("window 4, one band") << 0.03f << 4 << 1;
    QTest::newRow("window 9, three bands") << 0.01f << 9 << 3;
    QTest::newRow("window past the picture") << 0.05f << 40 << 2;
    QTest::newRow("no clipping") << 1.0f << 5 << 1;
}

// Every cell against one engine slid down its column, truncate(fraction x 10000) per bin,
// on a picture wide enough for columns taken four at a time and the rest one by one.
void TestHistEqualization::calcStoresEachColumnsEngineMapping()
{
    QFETCH(float, clip);
    QFETCH(int, window);
    QFETCH(int, threads);
    // One band of 19 columns makes four groups of four and leaves three single columns.
    const int w = 19, h = 11;
    std::vector<qint16> lightness(size_t(w * h));
    for (int i = 0; i < w * h; ++i)
        lightness[size_t(i)] = qint16((i * 53 + (i / w) * 17) % 256);
    std::vector<quint16> table(size_t(w * h * 128), 0xffff);
    // The source is plain black while the lightness buffer is not, so calc has to take its levels
    // from srcdata. The image still has the same 19 x 11 size as the buffers.
    runColumns(threads, "HistEqualizationCPU", solid(w, h, 0xff000000u),
               {{"mode", "calc"}, {"srcdata", ptr(lightness.data())}, {"histdata", ptr(table.data())},
                {"cliplevel", clip}, {"windowsize", window}});
    for (int x = 0; x < w; ++x) {
        // One engine per column, fed its rows from the top, gives the reference the same sliding
        // order as the kernel.
        FilterHistogramEqualizationEngine engine;
        engine.init(128, clip, window);
        for (int y = 0; y < h; ++y) {
            float out[128];
            engine.windowCdf(lightness.data(), out, x, y, w, h);
            // The fraction is truncated and not rounded: 0.35156 is stored as 3515. The comparison
            // is between integers, so it is exact.
            for (int k = 0; k < 128; ++k)
                QCOMPARE(table[size_t((y * w + x) * 128 + k)], quint16(int(out[k] * 10000.0f)));
        }
    }
}

void TestHistEqualization::sameResultForAnyBandCount_data()
{
    QTest::addColumn<float>("clip");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("saturation");
    QTest::newRow("small window") << 0.02f << 3 << 0;
    QTest::newRow("window past the picture, saturated") << 0.05f << 50 << 40;
    QTest::newRow("one-pixel window, desaturated") << 0.5f << 1 << -60;
}

void TestHistEqualization::sameResultForAnyBandCount()
{
    QFETCH(float, clip);
    QFETCH(int, window);
    QFETCH(int, saturation);
    const QImage src = generatedPicture(21, 13, 5);
    // One band is the reference; with more, columns at a band's edge have window samples that
    // belong to another band.
    const Equalised whole = equalise(1, src, clip, window, saturation);
    // Makes sure that there is an effect to compare.
    QVERIFY(whole.image != src);
    for (int threads : {3, 16}) {
        const Equalised banded = equalise(threads, src, clip, window, saturation);
        QVERIFY(banded.table == whole.table);
        QCOMPARE(banded.image, whole.image);
    }
}

// A 2 x 1 table for a 5 x 2 picture: columns 0..2 take cell 0 (black), 3 and 4 cell 1 (white).
void TestHistEqualization::reducedCellOfEachPixel()
{
    // Cell 0 maps any lightness to 0 and cell 1 any lightness to 10000, so each output pixel tells
    // which cell it read.
    std::vector<quint16> table(2 * 128, 0);
    std::fill(table.begin() + 128, table.end(), quint16(10000));
    const QImage src = solid(5, 2, grey(90));
    const QImage out = runColumns(3, "HistEqualization", src,
                                  {{"mode", "apply"}, {"histdata", ptr(table.data())}, {"srcdatawidth", 2},
                                   {"srcdataheight", 1}},
                                  solid(5, 2, 0u));
    // The scale is 2 / 5: column 2 gives 0.8 and stays in cell 0, column 3 gives 1.2 and moves to
    // cell 1. Both rows fall into the single table row.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(px(out, x, y), x < 3 ? grey(0) : grey(255));
}

void TestHistEqualization::saturation_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("expected");
    QTest::newRow("grey stays grey") << grey(120) << 80 << 0;
    QTest::newRow("-100 turns grey") << 0xff806040u << -100 << 0;
    // Negative expectations are codes that the test resolves once it knows the pixel's own
    // saturation: -2 is twice that value and -1 is the value itself. Here it is about 85 of 255,
    // so about 170 is expected.
    QTest::newRow("+100 doubles") << 0xff806040u << 100 << -2;
    // This colour starts at about 216 of 255, so doubling it has to be cut at the top.
    QTest::newRow("+100 stops at 255") << 0xffc02010u << 100 << 255;
    QTest::newRow("0 keeps it") << 0xff806040u << 0 << -1;
}

// A table that maps each lightness to itself, so only the saturation changes.
void TestHistEqualization::saturation()
{
    QFETCH(quint32, pixel);
    QFETCH(int, saturation);
    QFETCH(int, expected);
    int h, s, l;
    ColorUtil::rgbToHsl((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff, &h, &s, &l);
    if (expected == -1)
        expected = s;
    if (expected == -2)
        expected = std::min(255, 2 * s);
    // One cell with the same value in its 128 entries, so the bin read does not matter. Lightness
    // 96 is stored as 3765, which gives 96 again.
    std::vector<quint16> table(128, quint16(std::lround(l / 255.0 * 10000)));
    const QImage out = runColumns(1, "HistEqualization", solid(1, 1, pixel),
                                  {{"mode", "apply"}, {"histdata", ptr(table.data())}, {"srcdatawidth", 1},
                                   {"srcdataheight", 1}, {"saturation", saturation}},
                                  solid(1, 1, 0u));
    const quint32 p = px(out, 0, 0);
    int h2, s2, l2;
    ColorUtil::rgbToHsl((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, &h2, &s2, &l2);
    // The result went through 8-bit RGB and back, which costs up to one step of lightness and a
    // few of saturation.
    QVERIFY(std::abs(l2 - l) <= 1);
    QVERIFY2(std::abs(s2 - expected) <= 3, qPrintable(QStringLiteral("%1 %2").arg(s2).arg(expected)));
    // Saturation 0 must give three equal bytes, with no slack for rounding.
    if (expected == 0)
        QCOMPARE(p, grey(p & 0xff));
}

void TestHistEqualization::applyFollowsTheColourConversions_data()
{
    QTest::addColumn<int>("saturation");
    QTest::newRow("saturation kept") << 0;
    QTest::newRow("saturation raised") << 35;
    QTest::newRow("saturation lowered") << -60;
}

// Every pixel against the conversions of ColorUtil and the table value of its cell, including
// stored values past 10000 and past the lightness table, over colours of every hue.
void TestHistEqualization::applyFollowsTheColourConversions()
{
    QFETCH(int, saturation);
    // 150 and 40 are not multiples of 7 and 3, so the cell borders fall between pixels and the
    // rounding of the scale counts.
    const int w = 150, h = 40, wr = 7, hr = 3;
    QImage src(w, h, QImage::Format_ARGB32_Premultiplied);
    quint32 s = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            // Every ninth diagonal gets a drawn alpha, and the colours are then held to it so that
            // the words stay valid premultiplied pixels.
            const quint32 a = (x + y) % 9 == 0 ? (s >> 24) : 255u;
            const quint32 c = (s >> 8) & 0xffffffu;
            reinterpret_cast<quint32*>(src.scanLine(y))[x] =
                (a << 24) | (std::min((c >> 16) & 0xff, a) << 16) | (std::min((c >> 8) & 0xff, a) << 8) |
                std::min(c & 0xff, a);
        }
    std::vector<quint16> table(size_t(wr * hr * 128));
    // Every 37th entry lies between 10000 and 49999 and must end at full lightness. The others
    // cover 0 to 10000.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = quint16(i % 37 == 0 ? 10000 + (i * 311) % 40000 : (i * 7919) % 10001);
    const QImage out = runColumns(3, "HistEqualization", src,
                                  {{"mode", "apply"}, {"histdata", ptr(table.data())}, {"srcdatawidth", wr},
                                   {"srcdataheight", hr}, {"saturation", saturation}},
                                  solid(w, h, 0u));
    const float sx = float(wr) / float(w), sy = float(hr) / float(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const quint32 p = px(src, x, y);
            int hue, sat, l;
            ColorUtil::rgbToHsl(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), &hue, &sat, &l);
            // Column 21 gives 0.98 and reads cell 0, column 22 gives 1.03 and reads cell 1. The
            // minimum keeps a product that rounds up to the table's size inside it.
            const int gx = std::min(int(float(x) * sx), wr - 1), gy = std::min(int(float(y) * sy), hr - 1);
            const int m = table[size_t((gy * wr + gx) * 128 + std::min(int(float(l) * 0.5f), 127))];
            // The steps keep the same mix of double and float throughout, because the pixels are
            // compared exactly and another order could round to a neighbouring level.
            const int mapped = std::clamp(int(std::round(float(double(m) / 10000.0) * 255.0f)), 0, 255);
            // The setting is a percentage of the pixel's own saturation: 85 raised by 35 gives
            // 114.75, cut to 114.
            if (saturation != 0)
                sat = std::clamp(int(float(sat) * float(saturation) / 100.0f + float(sat)), 0, 255);
            int r, g, b;
            ColorUtil::hslToRgb(hue, sat, mapped, &r, &g, &b);
            // Alpha passes through unchanged, and each new colour byte is limited to it, since
            // raising the lightness could otherwise lift it above.
            const quint32 a = p >> 24;
            const quint32 expected = (a << 24) | (std::min(quint32(r), a) << 16) | (std::min(quint32(g), a) << 8) |
                                     std::min(quint32(b), a);
            QCOMPARE(px(out, x, y), expected);
        }
}

void TestHistEqualization::cancelStopsAfterCurrentColumn_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("kernel");
    QTest::newRow("prehist") << "prehist" << "HistEqualization";
    QTest::newRow("calc") << "calc" << "HistEqualizationCPU";
    // Both kernel names accept calc, so each has to stop on a cancel request.
    QTest::newRow("calc through HistEqualization") << "calc" << "HistEqualization";
    QTest::newRow("apply") << "apply" << "HistEqualization";
}

void TestHistEqualization::cancelStopsAfterCurrentColumn()
{
    QFETCH(QString, mode);
    QFETCH(QString, kernel);
    const int w = 6, h = 5;
    const QImage src = generatedPicture(w, h, 7);
    const Equalised full = equalise(1, src, 0.03f, 3);
    // The buffer that the tested phase writes starts with marker values. The other comes from the
    // finished run, so the phase has valid input.
    std::vector<qint16> lightness = mode == "prehist" ? std::vector<qint16>(w * h, -1) : full.lightness;
    std::vector<quint16> table = mode == "calc" ? std::vector<quint16>(w * h * 128, 0xffff) : full.table;
    const QVariantMap p{{"mode", mode}, {"srcdata", ptr(lightness.data())}, {"histdata", ptr(table.data())},
                        {"srcdatawidth", w}, {"srcdataheight", h}, {"cliplevel", 0.03f}, {"windowsize", 3}};
    // The destination gets a marker as well, which the apply case relies on.
    const CancelTest::Result r = CancelTest::run(kernel, src, p, true, solid(w, h, 0x12345678u));
    QVERIFY(r.cancelled);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The request falls into the first column. That one is finished from top to bottom,
            // and no other may have been started.
            const bool done = x == 0;
            const size_t i = size_t(y * w + x);
            if (mode == "prehist")
                QCOMPARE(lightness[i], done ? full.lightness[i] : qint16(-1));
            if (mode == "calc")
                for (int k = 0; k < 128; ++k)
                    QCOMPARE(table[i * 128 + size_t(k)], done ? full.table[i * 128 + size_t(k)] : quint16(0xffff));
            // An untouched pixel still holds the marker the destination was filled with.
            if (mode == "apply")
                QCOMPARE(px(r.image, x, y), done ? px(full.image, x, y) : 0x12345678u);
        }
    }
}

void TestHistEqualization::otherModesWriteNothing_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariant>("mode");
    QTest::newRow("unknown mode") << "HistEqualization" << QVariant("equalise");
    // An invalid QVariant makes the test leave the key out altogether, which is a different case
    // from an unknown word.
    QTest::newRow("absent mode") << "HistEqualization" << QVariant();
    QTest::newRow("HistEqualizationCPU does not apply") << "HistEqualizationCPU" << QVariant("apply");
    QTest::newRow("HistEqualizationCPU does not prehist") << "HistEqualizationCPU" << QVariant("prehist");
}

void TestHistEqualization::otherModesWriteNothing()
{
    QFETCH(QString, kernel);
    QFETCH(QVariant, mode);
    const QImage src = generatedPicture(6, 4, 2);
    std::vector<qint16> lightness(24, -1);
    // 7 is just a fill value: the vector must come back with nothing else in it.
    std::vector<quint16> table(24 * 128, 7);
    QVariantMap p{{"srcdata", ptr(lightness.data())}, {"histdata", ptr(table.data())}, {"srcdatawidth", 6},
                  {"srcdataheight", 4}, {"windowsize", 3}};
    if (mode.isValid())
        p.insert("mode", mode);
    // A destination is passed for each mode, so a phase that did run would have somewhere to
    // write.
    const QImage out = runColumns(3, kernel, src, p, solid(6, 4, 0x12345678u));
    QCOMPARE(out, solid(6, 4, 0x12345678u));
    QVERIFY(lightness == std::vector<qint16>(24, -1));
    QVERIFY(table == std::vector<quint16>(24 * 128, 7));
}

void TestHistEqualization::vectorRoadsEqualThePlainRoads_data()
{
    QTest::addColumn<QSize>("reduced");
    QTest::addColumn<QSize>("full");
    QTest::addColumn<int>("window");
    QTest::addColumn<float>("clip");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("threads");
    QTest::newRow("two tiles and a part, the filter's window")
        << QSize(300, 20) << QSize(704, 50) << 64 << 0.007f << 0 << 1;
    // 181 and 182 lie on the two sides of the vector road's limit and belong together: 181 x 181 =
    // 32761 still fits a qint16, while 182 x 182 = 33124 does not. If the limit moves, both rows
    // have to follow.
    QTest::newRow("largest vector window, three bands") << QSize(37, 23) << QSize(90, 61) << 181 << 0.02f << 35 << 3;
    QTest::newRow("past the vector window") << QSize(37, 23) << QSize(90, 61) << 182 << 0.02f << -60 << 2;
    QTest::newRow("one-pixel window, 16 bands") << QSize(21, 13) << QSize(64, 40) << 1 << 0.5f << 0 << 16;
    QTest::newRow("unclipped, same size") << QSize(45, 9) << QSize(45, 9) << 5 << 1.0f << 100 << 2;
    QTest::newRow("clip 0") << QSize(17, 30) << QSize(100, 77) << 8 << 0.0f << 0 << 3;
    QTest::newRow("negative clip") << QSize(19, 11) << QSize(40, 33) << 4 << -0.01f << 0 << 1;
    // A single cell leaves no group of columns to take together, and a window of 9 is mirrored
    // many times over it.
    QTest::newRow("one reduced pixel") << QSize(1, 1) << QSize(3, 2) << 9 << 0.03f << 0 << 1;
}

// Both roads through the three phases, and again on lightness beyond the levels and stored
// values up to 65535 (which the filter never produces): tables and pixels must be the same.
void TestHistEqualization::vectorRoadsEqualThePlainRoads()
{
    QFETCH(QSize, reduced);
    QFETCH(QSize, full);
    QFETCH(int, window);
    QFETCH(float, clip);
    QFETCH(int, saturation);
    QFETCH(int, threads);
    const int rw = reduced.width(), rh = reduced.height(), cells = rw * rh;
    // The small image feeds prehist and calc, the large one apply, as in a filter that computes
    // its tables on a reduced picture.
    const QImage small = randomWords(rw, rh, 3), large = randomWords(full.width(), full.height(), 5);
    std::vector<qint16> wildLightness(static_cast<size_t>(cells));
    std::vector<quint16> wildValues(size_t(cells) * 128);
    quint32 s = 11;
    for (auto& v : wildLightness) {
        s = s * 1664525u + 1013904223u;
        // One value in five is any 16-bit number, the rest run from -20 to 279 and so pass both
        // ends of the 256 levels by a little.
        v = qint16(s % 5 == 0 ? qint16(s >> 16) : qint16((s >> 16) % 300) - 20);
    }
    for (auto& v : wildValues) {
        s = s * 1664525u + 1013904223u;
        // One value in seven is drawn from the full 16 bits, the others stay within the scale of
        // 10000.
        v = quint16(s % 7 == 0 ? (s >> 16) : (s >> 16) % 10001);
    }
    // The results of one road, kept together so that two runs can be compared field by field.
    struct Run {
        std::vector<qint16> lightness;
        std::vector<quint16> table, wildTable;
        QImage image, wildImage;
    };
    auto run = [&](bool vector) {
        // The switch is set before any phase runs, so one call keeps to one road from start to
        // end.
        setHistEqualizationVectorRoads(vector);
        Run r;
        r.lightness.assign(size_t(cells), -1);
        r.table.assign(size_t(cells) * 128, 0xffff);
        r.wildTable.assign(size_t(cells) * 128, 0xffff);
        QVariantMap p{{"srcdata", ptr(r.lightness.data())}, {"histdata", ptr(r.table.data())},
                      {"srcdatawidth", rw}, {"srcdataheight", rh}, {"cliplevel", clip},
                      {"windowsize", window}, {"saturation", saturation}};
        p.insert("mode", "prehist");
        runColumns(threads, "HistEqualization", small, p);
        p.insert("mode", "calc");
        runColumns(threads, "HistEqualizationCPU", small, p);
        p.insert("mode", "apply");
        r.image = runColumns(threads, "HistEqualization", large, p, solid(full.width(), full.height(), 0x12345678u));
        // From here the ordinary table is left alone: the out-of-range lightness goes into a table
        // of its own.
        p.insert("srcdata", ptr(wildLightness.data()));
        p.insert("histdata", ptr(r.wildTable.data()));
        p.insert("mode", "calc");
        runColumns(threads, "HistEqualizationCPU", small, p);
        // apply now reads the drawn values instead of the table just computed, so the second image
        // tests the lookup apart from calc.
        p.insert("histdata", ptr(wildValues.data()));
        p.insert("mode", "apply");
        r.wildImage = runColumns(threads, "HistEqualization", large, p, solid(full.width(), full.height(), 0u));
        return r;
    };
    const Run plain = run(false);
    const Run vector = run(true);
    // Compared in the order of the phases, so the first failure names the earliest one in which
    // the roads part.
    QVERIFY(plain.lightness == vector.lightness);
    QVERIFY(plain.table == vector.table);
    QVERIFY(plain.wildTable == vector.wildTable);
    QCOMPARE(vector.image, plain.image);
    QCOMPARE(vector.wildImage, plain.wildImage);
    // Two roads that both wrote nothing would agree too. This shows that calc has filled at least
    // part of the table.
    QVERIFY(plain.table != std::vector<quint16>(size_t(cells) * 128, 0xffff));
}

void TestHistEqualization::everyStoredValueGivesItsLevel_data()
{
    QTest::addColumn<bool>("vector");
    QTest::newRow("vector road") << true;
    QTest::newRow("plain road") << false;
}

// A 512 x 1 table holding every 16-bit value once, entry i = (i x 101 + 5000) mod 2^16, read by
// grey pixels of level 2 x bin at (cell, bin): each comes out at round(value / 10000 x 255), at
// most 255. The last pixel reads the table's last value, whose level differs from its neighbour's.
void TestHistEqualization::everyStoredValueGivesItsLevel()
{
    QFETCH(bool, vector);
    // 512 x 128 is 65536 entries. 101 is odd and so shares no factor with 2^16, which is why no
    // value comes up twice.
    std::vector<quint16> table(512 * 128);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = quint16(i * 101 + 5000);
    QImage src(512, 128, QImage::Format_ARGB32_Premultiplied);
    // The image is as wide as the table, so column x reads cell x. Odd columns use level 2y + 1,
    // which shares bin y with 2y, and the highest level is 2 x 127 + 1 = 255.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 512; ++x)
            reinterpret_cast<quint32*>(src.scanLine(y))[x] = grey(2 * y + (x & 1));
    setHistEqualizationVectorRoads(vector);
    // One band: its eight-pixel steps reach the last pixel.
    const QImage out = runColumns(1, "HistEqualization", src,
                                  {{"mode", "apply"}, {"histdata", ptr(table.data())}, {"srcdatawidth", 512},
                                   {"srcdataheight", 1}},
                                  solid(512, 128, 0u));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 512; ++x) {
            // The cast wraps as it did when the table was filled. The last pixel, at (511, 127),
            // reads entry 65535, which holds 4899 and gives level 125. The entry before it holds
            // 4798 and gives 122.
            const int m = quint16((x * 128 + y) * 101 + 5000);
            const int level = std::clamp(int(std::round(float(double(m) / 10000.0) * 255.0f)), 0, 255);
            QCOMPARE(px(out, x, y), grey(level));
        }
}

// Images are the only graphics here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestHistEqualization)
#include "tst_histequalization.moc"
