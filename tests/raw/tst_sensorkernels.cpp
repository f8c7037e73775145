/*
 * Checks the sensor kernels in three ways: against results worked by hand, against slow per-pixel
 * versions of the same rule written out in the tests, and against their own output at other thread
 * counts. A test builds its buffers, packs their addresses and sizes into a QVariantMap and hands
 * the map to runRawKernel with an item count and a thread count, or calls a kernel body directly
 * on a band set through startN and endN. The map carries raw pointers, so the buffers must outlive
 * the run and must not be reallocated. Some kernels work in place, so a test that repeats such a
 * run rebuilds its input first. Outputs are mostly preset to -1, which tells a sample that was not
 * written from one written as 0.
 */
#include "RawKernelTestSupport.h"

#include "raw/BadPixelMap.h"
#include "raw/FloatRowTable.h"
#include "raw/image/Imagefloat.h"
#include "raw/kernels/FastDemosaicKernels.h"
#include "raw/kernels/TranslineKernels.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Each group of two bits is a colour, lowest bits first: the byte 0x94 is 10 01 01 00, so row 0
// holds 0 1 (red, green) and row 1 holds 1 2 (green, blue), and the four equal bytes repeat that
// pair of rows. The value does not fit a signed int and turns negative; fcOf converts it back to
// unsigned before shifting.
constexpr int kRggb = int(0x94949494u);

// Colour of a site: 0 red, 1 green, 2 blue. The word covers eight rows by two columns and repeats
// beyond them. For kRggb at row 9, column 3 the shift is 4 * 1 + 2 * 1 = 6, which leaves 2, blue.
// Row and column must not be negative, since % would then give a negative shift.
int fcOf(int filters, int row, int col)
{
    return int((unsigned(filters) >> (4 * (row % 8) + 2 * (col % 2))) & 3u);
}

// An X-Trans-like 6 x 6 table: every row and column holds all three colours.
const int kXtrans[36] = {1, 1, 0, 1, 1, 2, 1, 1, 2, 1, 1, 0, 2, 0, 1, 0, 2, 1,
                         1, 1, 2, 1, 1, 0, 1, 1, 0, 1, 1, 2, 0, 2, 1, 2, 0, 1};

// Repeatable sensor data: smooth gradients, a texture and a few spikes.
std::vector<float> sensorData(int width, int height, unsigned seed)
{
    std::vector<float> data(size_t(width) * size_t(height));
    unsigned s = seed;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same data
            // each time, which tests that build their input afresh for each run rely on.
            s = s * 1664525u + 1013904223u;
            // The top ten bits add 0 to 1023 to the gradients. No sample is below 300, so neither
            // a raw value nor a mean of raw values can be mistaken for the -1 that marks an
            // untouched output.
            float v = 300.f + 20.f * r + 7.f * c + float(s >> 22);
            if ((s >> 8) % 997 == 0)
                v = 30000.f;
            data[size_t(r) * size_t(width) + size_t(c)] = v;
        }
    }
    return data;
}

// Comparing bits is stricter than ==, as 0 and -0 differ, and much stricter than QCOMPARE, which
// accepts floats that are merely close. memcpy reads the bits without breaking the aliasing rules.
quint32 bitsOf(float v)
{
    quint32 u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Copies the n bytes, so the result stays valid after the buffer it came from has gone. The length
// passes through int, so n must stay below 2 GB.
QByteArray bytesOf(const void* p, size_t n)
{
    return QByteArray(static_cast<const char*>(p), int(n));
}

// Input, three output planes, tile row starts and parameter map for one demosaic run. params holds
// the addresses of the vectors' storage, so none of them may be resized after construction, and a
// copy of the object would still point at the planes of the one it was copied from. Tests that
// compare two runs therefore construct two objects.
struct Demosaic {
    int width, height;
    std::vector<float> src, red, green, blue;
    std::vector<int> index;
    QVariantMap params;

    // Members are initialised in the order of their declaration, so src is already filled when
    // red, green and blue take their size from it.
    Demosaic(int w, int h, std::vector<float> data, float clip = 262140.f)
        : width(w), height(h), src(std::move(data)), red(src.size(), -1.f), green(src.size(), -1.f),
          blue(src.size(), -1.f)
    {
        // The first call, without an array, returns how many tile rows the height needs; the
        // second fills that many entries. For height 460 they are 3, 223 and 443, as
        // tileRowsAreFinishedAndSkipped checks.
        index.resize(size_t(RawKernels::fastDemosaicTileRows(h, 5, nullptr, 0)));
        RawKernels::fastDemosaicTileRows(h, 5, index.data(), int(index.size()));
        params = {{"width", w}, {"height", h}, {"filters", kRggb}, {"bord", 5}, {"clip_pt", clip},
                  {"count", int(index.size())}, {"index", ptr(index.data())}, {"src", ptr(src.data())},
                  {"red", ptr(red.data())}, {"green", ptr(green.data())}, {"blue", ptr(blue.data())}};
    }
    float at(const std::vector<float>& plane, int r, int c) const { return plane[size_t(r) * width + c]; }
    float raw(int r, int c) const { return at(src, r, c); }
    // Fills the picture in three parts: preprocessing writes the first and last five columns, the
    // border step the rest of the top and bottom five rows, and the main pass the interior. The
    // item counts differ because an item is a picture row for preprocessing and a tile row for the
    // main pass.
    void runAll(int threads)
    {
        runRawKernel("FastDemosaicPreprocess", params, height, threads);
        RawKernels::fillDemosaicBorderRows(params);
        runRawKernel("FastDemosaic", params, int(index.size()), threads);
    }
};

using Pixel = quint16[4];

// A work image whose every channel k of (row, col) holds 7 row² + 3 col² + 1 + 1000 k.
struct WorkImage {
    int width, height;
    std::vector<quint16> data;
    // Points into data, so a copied WorkImage still refers to the original's storage until pixels
    // is set again, as scaleRawPerPhotosite does. Kernels receive the address of this pointer, not
    // the pointer itself.
    Pixel* pixels;

    WorkImage(int w, int h) : width(w), height(h), data(size_t(w) * h * 4)
    {
        // On large images the formula exceeds 16 bits and wraps: row 100, column 0 gives 70001,
        // stored as 4465. The tests with hand-worked numbers stay at 6 x 5 or less, where nothing
        // wraps.
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                for (int k = 0; k < 4; ++k)
                    data[(size_t(r) * w + c) * 4 + k] = quint16(7 * r * r + 3 * c * c + 1 + 1000 * k);
        pixels = reinterpret_cast<Pixel*>(data.data());
    }
    // Generated sensor values in every channel.
    void randomise(unsigned seed)
    {
        for (quint16& v : data) {
            // Shifting by 17 keeps the top 15 bits, so values run from 0 to 32767. They depend on
            // the seed and the size alone, so each run of a case starts from the same image.
            seed = seed * 1664525u + 1013904223u;
            v = quint16(seed >> 17);
        }
    }
};

// Presets every channel. The tests use -1, so pixels that a kernel left alone can be recognised
// afterwards.
void fill(Imagefloat& image, float value)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.r(y, x) = image.g(y, x) = image.b(y, x) = value;
}

QVector<float> pixelOf(const Imagefloat& image, int y, int x)
{
    return {image.r(y, x), image.g(y, x), image.b(y, x)};
}

// Joins the rows of red, then green, then blue. Going row by row takes just width samples from
// each, so whatever may lie between the end of one row and the start of the next does not enter
// the comparison.
QByteArray planesOf(const Imagefloat& image)
{
    QByteArray out;
    for (const PlanarRows* p : {&image.r, &image.g, &image.b})
        for (int y = 0; y < image.height; ++y)
            out += bytesOf((*p)[y], size_t(image.width) * 4);
    return out;
}

// The levelling rule written out: (v - black) * mul, 65535 at most, 0 unless above 0.
quint16 levelled(float v, float black, float mul)
{
    // The order of the arguments decides what NaN gives. std::min returns its first argument
    // unless the second is smaller; 65535 < NaN is false, so NaN passes through, fails s > 0 and
    // ends as 0. Swapped, it would end as 65535. The cap also has to come before the cast, since
    // converting a float too large for quint16 is undefined.
    const float s = std::min((v - black) * mul, 65535.f);
    return s > 0.f ? quint16(s) : quint16(0);
}

// Three source planes of width x height for the line kernels, and the same interleaved.
struct LineSource {
    int width, height;
    std::vector<float> red, green, blue;
    FloatRowTable interleaved;
    LineSource(int w, int h)
        : width(w), height(h), red(size_t(w) * h), green(red.size()), blue(red.size()), interleaved(3 * w, h)
    {
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const size_t k = size_t(r) * w + c;
                // The planes follow different formulas, so a mixed-up channel, row or column
                // changes the sums. The values are whole numbers small enough for float to hold
                // exactly, which lets translinePlacement compare without a tolerance.
                red[k] = float(100 * r + c);
                green[k] = float(1000 + 10 * r + 3 * c);
                blue[k] = float(2000 + r * c);
                for (int ch = 0; ch < 3; ++ch)
                    interleaved.row(r)[3 * c + ch] = (ch == 0 ? red : ch == 1 ? green : blue)[k];
            }
        }
    }
    // W and H are the picture's size in line order, before the orientation is applied; for an odd
    // tran, out must be H wide and W high. Both the separate planes and rawData are passed, so the
    // same map serves either line kernel. The three gains differ and are exact in float, so a gain
    // on the wrong channel shows without rounding in the way.
    QVariantMap params(int W, int H, int skip, int tran, Imagefloat* out, const float* hlmax) const
    {
        return {{"imwidth", W},       {"imheight", H},        {"red", ptr(red.data())},
                {"green", ptr(green.data())}, {"blue", ptr(blue.data())}, {"width", width},
                {"height", height},   {"rawData", ptr(&interleaved)}, {"image", ptr(out)},
                {"skip", skip},       {"maxx", width},        {"maxy", height},
                {"rm", 1.f},          {"gm", 2.f},            {"bm", 0.5f},
                {"hlmax", ptr(hlmax)}, {"tran", tran}};
    }
};

// Where the plain placement puts line i, pixel j of a W x H picture.
QPoint placed(int tran, int i, int j, int W, int H)
{
    switch (tran) {
    case 0: return {j, i};
    case 1: return {H - 1 - i, j};
    case 2: return {W - 1 - j, H - 1 - i};
    default: return {i, W - 1 - j};
    }
}

} // namespace

// Qt Test calls a slot once for each row added by the function of the same name with _data, or
// once if there is none. QVERIFY and QCOMPARE return from the slot when they fail, so nothing
// after a failing check runs.
class TestSensorKernels : public QObject {
    Q_OBJECT

    // Runs one case at a forced thread count; every output (buffers, maxima, counters) as bytes.
    static QByteArray runCase(const QString& kase, int threads)
    {
        // At this size 16 bands still get 28 rows or so each, and the demosaic has three tile rows
        // to share out.
        const int w = 230, h = 460;
        std::vector<float> data = sensorData(w, h, 7u);
        float black[4] = {200.f, 210.f, 190.f, 205.f};
        float mul[4] = {2.1f, 1.0f, 1.6f, 1.05f};
        float chmax[3] = {0.f, 0.f, 0.f};
        // The window leaves margins on all sides: columns 3 to 227 of 230 and rows 2 to 457 of
        // 460. src and dst are the same buffer, so the bytes returned hold the scaled window
        // together with the margins around it.
        QVariantMap scale = {{"width", w}, {"height", h}, {"winx", 3}, {"winy", 2}, {"winw", w - 5},
                             {"winh", h - 4}, {"filters", kRggb}, {"xtrans", ptr(kXtrans)},
                             {"cblacksom", ptr(black)}, {"scale_mul", ptr(mul)}, {"chmax", ptr(chmax)},
                             {"src", ptr(data.data())}, {"dst", ptr(data.data())}};
        if (kase.startsWith("ScaleColor")) {
            // For this kernel width counts floats, while winx and winw count pixels of three
            // floats. 230 floats hold 76 whole pixels, and the window takes pixels 1 to 74, which
            // are floats 3 to 224.
            if (kase == "ScaleColorThree") {
                scale["width"] = w;
                scale["winx"] = 1;
                scale["winw"] = w / 3 - 2;
            }
            runRawKernel(kase, scale, h - 4, threads);
            // chmax is merged from the maxima of separate bands, so it has to be compared along
            // with the samples.
            return bytesOf(data.data(), data.size() * 4) + bytesOf(chmax, sizeof chmax);
        }
        if (kase == "Median9" || kase == "FindHotDead") {
            // FindHotDead takes the differences that Median9 leaves in diff as its source, so both
            // kernels run for that case, and a dependence on the thread count in either one shows.
            std::vector<float> diff(data.size(), 0.f);
            QVariantMap median = {{"width", w}, {"height", h}, {"src", ptr(data.data())}, {"dst", ptr(diff.data())}};
            runRawKernel("Median9", median, h, threads);
            if (kase == "Median9")
                return bytesOf(diff.data(), diff.size() * 4);
            BadPixelMap map(w, h);
            int counter = 0;
            // varthresh works out as (0.5 * 20 + 1) / 24 = 11 / 24, about 0.458. All bands add to
            // the one counter, so it is returned with the map.
            QVariantMap find = {{"width", w}, {"height", h}, {"src", ptr(diff.data())}, {"dst", ptr(&map)},
                                {"findDeadPixels", true}, {"findHotPixels", true},
                                {"varthresh", float((50 / 100.0 * 20 + 1) / 24)}, {"counter", ptr(&counter)}};
            runRawKernel("FindHotDead", find, h, threads);
            return bytesOf(map.words(), size_t(map.wordsPerRow()) * h * 4) + QByteArray::number(counter);
        }
        if (kase.startsWith("LoadRaw")) {
            WorkImage work(w, h);
            work.randomise(3u);
            const int hskip = 2, vskip = 3;
            // Taking 2 off before dividing gives 228 / 2 = 114 columns and 458 / 3 = 152 rows.
            // Sampling starts at column 2, so the last sample is at 2 + 2 * 113 = 228 and its
            // right-hand neighbour, 229, is the last column there is.
            const int tmpw = (w - 2) / hskip, tmph = (h - 2) / vskip;
            Imagefloat out(tmpw, tmph);
            fill(out, -1.f);
            QVariantMap p = {{"width", w}, {"height", h}, {"tmpw", tmpw}, {"tmph", tmph}, {"filter", kRggb},
                             {"firstgreen", 2}, {"vskip", vskip}, {"hskip", hskip}, {"xtrans", ptr(kXtrans)},
                             {"image", ptr(&work.pixels)}, {"tmpImg", ptr(&out)}};
            if (kase == "LoadRawExtra") {
                // Inserting a map replaces the keys it shares with the old one, so firstgreen
                // changes from 2 to 4. wmax and hmax fall short of tmpw and tmph, so the area
                // beyond them is part of the comparison.
                p.insert({{"iwidth", w}, {"iheight", h - 7}, {"top_margin", 5}, {"left_margin", 3},
                          {"wmax", tmpw - 9}, {"hmax", tmph - 4}, {"firstgreen", 4}});
                runRawKernel(kase, p, tmph, threads);
                return planesOf(out);
            }
            if (kase == "LoadRawFuji") {
                // LoadRawFuji reads an already reduced image, so one has to be made first. That
                // step stays on one thread, which leaves the resampling as the only step whose
                // thread count varies.
                runRawKernel("LoadRawBayer", p, tmph, 1);
                const double step = std::sqrt(0.5);
                const int fw = 30;
                Imagefloat upright(int(fw / step), int((tmph - fw) / step));
                fill(upright, -1.f);
                const QVariantMap f = {{"width", upright.width}, {"tmpw", tmpw}, {"tmph", tmph}, {"fw", fw},
                                       {"step", step}, {"tmpImg", ptr(&out)}, {"fImg", ptr(&upright)}};
                runRawKernel(kase, f, upright.height, threads);
                return planesOf(upright);
            }
            runRawKernel(kase, p, tmph, threads);
            return planesOf(out);
        }
        Demosaic d(w, h, data);
        if (kase == "FastDemosaic") {
            d.runAll(threads);
        } else {
            // The end of the case name selects the mode, while the kernel name passed on is plain
            // "NoDemosaic". For "NoDemosaic bayer" both flags are false.
            d.params["bw"] = kase.endsWith("bw");
            d.params["isfujixtrans"] = kase.endsWith("xtrans");
            d.params["xtrans"] = ptr(kXtrans);
            runRawKernel("NoDemosaic", d.params, h, threads);
        }
        return bytesOf(d.red.data(), d.red.size() * 4) + bytesOf(d.green.data(), d.green.size() * 4)
               + bytesOf(d.blue.data(), d.blue.size() * 4);
    }

private slots:
    void sameResultForAnyBandCount_data()
    {
        QTest::addColumn<QString>("kase");
        for (const char* k : {"ScaleColorBayer", "ScaleColorXtrans", "ScaleColorOne", "ScaleColorThree", "Median9",
                              "FindHotDead", "FastDemosaic", "NoDemosaic bayer", "NoDemosaic xtrans", "NoDemosaic bw",
                              "LoadRawBayer", "LoadRawOnecolor", "LoadRawXtrans", "LoadRawExtra", "LoadRawFuji"})
            QTest::newRow(k) << QString(k);
    }
    void sameResultForAnyBandCount()
    {
        QFETCH(QString, kase);
        // One thread gives the reference; three and sixteen cut the rows at other places. The
        // bytes must match exactly, so a kernel may not let a result depend on where its band
        // begins or on the order in which bands finish.
        const QByteArray one = runCase(kase, 1);
        QCOMPARE(runCase(kase, 3), one);
        QCOMPARE(runCase(kase, 16), one);
    }

    // RGGB, black 10 20 30 40 and multipliers 1 2 3 4 by slot: a green of row 0 takes slot 3.
    void scaleColorBayerByHand()
    {
        // Sixteen threads outnumber the two rows, so the split must cope with that as well. The
        // arrays are rebuilt on each pass because the kernel scales a in place and raises chmax.
        for (int threads : {1, 3, 16}) {
            std::vector<float> a = {110, 220, 130, 240, 250, 360, 270, 380};
            float black[4] = {10, 20, 30, 40};
            float mul[4] = {1, 2, 3, 4};
            float chmax[3] = {0, 0, 0};
            const QVariantMap p = {{"width", 4}, {"winx", 0}, {"winy", 0}, {"winw", 4}, {"winh", 2},
                                   {"filters", kRggb}, {"cblacksom", ptr(black)}, {"scale_mul", ptr(mul)},
                                   {"chmax", ptr(chmax)}, {"src", ptr(a.data())}};
            runRawKernel("ScaleColorBayer", p, 2, threads);
            // 220 is a green of row 0: (220 - 40) * 4 = 720. 250 is a green of row 1 and takes
            // slot 1: (250 - 20) * 2 = 460. Red 110 gives (110 - 10) * 1 = 100 and blue 360 gives
            // (360 - 30) * 3 = 990.
            const std::vector<float> want = {100, 720, 120, 800, 460, 990, 500, 1050};
            QCOMPARE(a, want);
            QCOMPARE(chmax[0], 120.f);
            QCOMPARE(chmax[1], 800.f); // the larger of the greens of rows 0 and 1
            QCOMPARE(chmax[2], 1050.f);
        }
    }

    void scaleColorEdges_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("winx");
        QTest::addColumn<int>("winw");
        QTest::addColumn<QVector<float>>("want");     // the 4 x 2 array afterwards
        // In the first row the window is column 0: (5 - 10) * 1 = -5 is stored as it is, and (70 -
        // 20) * 2 = 100. The -5 does not become the red maximum; a band's maxima start at 0, which
        // replaces the preset -1 of red and also the -3 of blue, a colour without a sample here.
        QTest::addColumn<QVector<float>>("wantMax");  // chmax, started at -1 -2 -3
        // Values: row 0 = 5 30 50 60, row 1 = 70 80 90 100; black 10 20 30 40, mul 1 2 3 4.
        QTest::newRow("negative result stored, maximum not lowered")
                << "ScaleColorBayer" << 0 << 1 << QVector<float>{-5, 30, 50, 60, 100, 80, 90, 100}
                << QVector<float>{0, 100, 0};
        // The merge takes the larger of the old value and the band's 0, so even an empty window
        // lifts negative presets to 0 while no sample changes.
        QTest::newRow("window without samples still merges 0")
                << "ScaleColorBayer" << 2 << 0 << QVector<float>{5, 30, 50, 60, 70, 80, 90, 100}
                << QVector<float>{0, 0, 0};
        // Row 0 gives (30 - 40) * 4 = -40 and (50 - 10) * 1 = 40, row 1 gives (80 - 30) * 3 = 150
        // and (90 - 20) * 2 = 140. Columns 0 and 3 keep their raw values.
        QTest::newRow("window columns 1 and 2 only")
                << "ScaleColorBayer" << 1 << 2 << QVector<float>{5, -40, 40, 60, 70, 150, 140, 100}
                << QVector<float>{40, 140, 150};
        // Black 10 and factor 1 apply at every site, so 100 becomes 90. The -2 and -3 stay, as the
        // other two maxima are not merged at all.
        QTest::newRow("one colour: slot 0 everywhere, chmax[0] only")
                << "ScaleColorOne" << 0 << 4 << QVector<float>{-5, 20, 40, 50, 60, 70, 80, 90}
                << QVector<float>{90, -2, -3};
        // Row 0 of the table begins 1 1 0 1, so 5 gives (5 - 40) * 4 = -140 and 60 gives 80. Row 1
        // begins 1 1 2 1 and its greens take slot 1, so 100 gives (100 - 20) * 2 = 160, the green
        // maximum.
        QTest::newRow("X-Trans: greens of even rows take slot 3")
                << "ScaleColorXtrans" << 0 << 4 << QVector<float>{-140, -40, 40, 80, 100, 120, 180, 160}
                << QVector<float>{40, 160, 180};
    }
    void scaleColorEdges()
    {
        QFETCH(QString, kernel);
        QFETCH(int, winx);
        QFETCH(int, winw);
        QFETCH(QVector<float>, want);
        QFETCH(QVector<float>, wantMax);
        for (int threads : {1, 3, 16}) {
            QVector<float> a = {5, 30, 50, 60, 70, 80, 90, 100};
            float black[4] = {10, 20, 30, 40};
            float mul[4] = {1, 2, 3, 4};
            // Negative presets show whether a maximum was merged at all; with 0 the result would
            // look the same either way.
            float chmax[3] = {-1, -2, -3};
            const QVariantMap p = {{"width", 4}, {"winx", winx}, {"winy", 0}, {"winw", winw}, {"winh", 2},
                                   {"filters", kRggb}, {"xtrans", ptr(kXtrans)}, {"cblacksom", ptr(black)},
                                   {"scale_mul", ptr(mul)}, {"chmax", ptr(chmax)}, {"src", ptr(a.data())}};
            runRawKernel(kernel, p, 2, threads);
            QCOMPARE(a, want);
            QCOMPARE(QVector<float>(chmax, chmax + 3), wantMax);
        }
    }

    void scaleColorThreeInterleaved()
    {
        // Two pixels a row, three floats each: slot k for the k-th sample.
        QVector<float> a = {11, 22, 33, 41, 52, 63};
        // The fourth entries are far from the others, so a sample that took slot 3 would stand
        // out.
        float black[4] = {1, 2, 3, 100};
        float mul[4] = {1, 2, 3, 100};
        float chmax[3] = {0, 0, 0};
        const QVariantMap p = {{"width", 6}, {"winx", 1}, {"winy", 0}, {"winw", 1}, {"cblacksom", ptr(black)},
                               {"scale_mul", ptr(mul)}, {"chmax", ptr(chmax)}, {"src", ptr(a.data())}};
        // winx and winw count pixels and width counts floats: pixel 1 is floats 3 to 5, so the
        // first three stay. The rest become (41 - 1) * 1 = 40, (52 - 2) * 2 = 100 and (63 - 3) * 3
        // = 180.
        runRawKernel("ScaleColorThree", p, 1, 3);
        QCOMPARE(a, (QVector<float>{11, 22, 33, 40, 100, 180}));
        QCOMPARE(QVector<float>(chmax, chmax + 3), (QVector<float>{40, 100, 180}));
    }

    void hotAndDeadPixels_data()
    {
        QTest::addColumn<float>("spike");
        QTest::addColumn<bool>("dead");
        QTest::addColumn<bool>("hot");
        QTest::addColumn<int>("marked");
        // A spike of 1000 lies 900 above its surroundings and one of 10 lies 90 below. The sign
        // decides which search finds it, so the bright pixel goes unmarked when just the dead
        // search is on.
        QTest::newRow("hot pixel, hot search") << 1000.f << false << true << 1;
        QTest::newRow("hot pixel, dead search only") << 1000.f << true << false << 0;
        QTest::newRow("dead pixel, dead search") << 10.f << true << false << 1;
        QTest::newRow("both flags off") << 1000.f << false << false << 0;
    }
    void hotAndDeadPixels()
    {
        QFETCH(float, spike);
        QFETCH(bool, dead);
        QFETCH(bool, hot);
        QFETCH(int, marked);
        const int w = 40, h = 9;
        std::vector<float> a(size_t(w * h), 100.f);
        // Column 33 puts the pixel into the second 32-bit word of its row, so a wrong word index
        // cannot pass unseen.
        a[size_t(4 * w + 33)] = spike;
        std::vector<float> diff(a.size(), 0.f);
        runRawKernel("Median9", {{"width", w}, {"height", h}, {"src", ptr(a.data())}, {"dst", ptr(diff.data())}}, h, 3);
        // Its own sample less the median of the nine around it; the neighbours see a median of 100.
        QCOMPARE(diff[size_t(4 * w + 33)], spike - 100.f);
        // These sites lie two columns to the left and two rows up, the nearest ones of the same
        // colour in a Bayer layout. One spike among nine samples does not move the median, so
        // their difference stays 0.
        QCOMPARE(diff[size_t(4 * w + 31)], 0.f);
        QCOMPARE(diff[size_t(2 * w + 33)], 0.f);
        BadPixelMap map(w, h);
        QCOMPARE(map.wordsPerRow(), 2);
        // Starting at 5 shows that the kernel adds to the counter and does not overwrite it.
        int counter = 5;
        runRawKernel("FindHotDead", {{"width", w}, {"height", h}, {"src", ptr(diff.data())}, {"dst", ptr(&map)},
                                     {"findDeadPixels", dead}, {"findHotPixels", hot}, {"varthresh", 0.5f},
                                     {"counter", ptr(&counter)}},
                     h, 16);
        QCOMPARE(counter, 5 + marked);
        QCOMPARE(map.count(), marked);
        QCOMPARE(map.isSet(4, 33), marked == 1);
        // Bit 33 % 32 of the second word of row 4.
        QCOMPARE(map.words()[4 * 2 + 1], marked ? 2u : 0u);
    }

    void tooSmallForTheWindow_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        // The median's samples are spaced two apart and so span five columns and five rows; a
        // picture with 4 of either has no place for them.
        QTest::newRow("4 wide") << 4 << 9;
        QTest::newRow("4 high") << 9 << 4;
    }
    void tooSmallForTheWindow()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        std::vector<float> a(size_t(w * h), 100.f);
        a[size_t(w * h / 2)] = 5000.f;
        // For these samples a median difference could be 0 or 4900 but not 7, so any write shows.
        std::vector<float> diff(a.size(), 7.f);
        runRawKernel("Median9", {{"width", w}, {"height", h}, {"src", ptr(a.data())}, {"dst", ptr(diff.data())}}, h, 3);
        QVERIFY(std::all_of(diff.begin(), diff.end(), [](float v) { return v == 7.f; }));
        BadPixelMap map(w, h);
        int counter = 0;
        // The source is the raw samples, all far above 0, and the threshold is 0, so that the size
        // of the picture, and not mild input, explains a count of 0.
        runRawKernel("FindHotDead", {{"width", w}, {"height", h}, {"src", ptr(a.data())}, {"dst", ptr(&map)},
                                     {"findDeadPixels", true}, {"findHotPixels", true}, {"varthresh", 0.0f},
                                     {"counter", ptr(&counter)}},
                     h, 3);
        QCOMPARE(counter, 0);
        QCOMPARE(map.count(), 0);
    }

    void fastDemosaicKeepsAndBuilds()
    {
        const int w = 60, h = 50;
        // With clip_pt at 2000 the sum of four diagonal samples often exceeds it, so the clipped
        // case is met many times; clipped counts those sites.
        Demosaic d(w, h, sensorData(w, h, 3u), 2000.f);
        d.runAll(3);
        int checkedRed = 0, checkedGreen = 0, clipped = 0;
        for (int r = 5; r < h - 5; ++r) {
            for (int c = 5; c < w - 5; ++c) {
                const int colour = fcOf(kRggb, r, c);
                if (colour == 1) {
                    QCOMPARE(d.at(d.green, r, c), d.raw(r, c));
                    // Sites next to the border have neighbours that were filled by the border's 3
                    // x 3 rule, so this check leaves out one more ring: rows 5 and h - 6, columns
                    // 5 and w - 6.
                    if (r < 6 || r > h - 7 || c < 6 || c > w - 7)
                        continue;
                    // Red and blue at a green site from the four neighbours' colour differences.
                    for (const std::vector<float>* X : {&d.red, &d.blue}) {
                        const auto diff = [&](int rr, int cc) { return d.at(d.green, rr, cc) - d.at(*X, rr, cc); };
                        // Averages green minus colour over the four direct neighbours and takes
                        // that off the site's own green. Two of the four hold the colour as raw
                        // data and two as a reconstructed value, so the red and blue sites have to
                        // be finished before the green site between them is worked.
                        const float want = d.at(d.green, r, c)
                                           - 0.25f * (diff(r + 1, c) + diff(r - 1, c) + diff(r, c - 1) + diff(r, c + 1));
                        // The tolerance is a thousandth of the value, or 0.001 where the value is
                        // smaller than 1.
                        QVERIFY(qAbs(d.at(*X, r, c) - want) <= 1e-3f * qMax(1.f, qAbs(want)));
                    }
                    ++checkedGreen;
                    continue;
                }
                QCOMPARE(d.at(colour == 0 ? d.red : d.blue, r, c), d.raw(r, c));
                if (colour != 0 || r < 6 || r > h - 7 || c < 6 || c > w - 7)
                    continue;
                // Blue at a red site: from the greens and the diagonal raw sum, held at clip_pt.
                const float gd = d.at(d.green, r - 1, c - 1) + d.at(d.green, r - 1, c + 1)
                                 + d.at(d.green, r + 1, c + 1) + d.at(d.green, r + 1, c - 1);
                const float rd = d.raw(r - 1, c - 1) + d.raw(r - 1, c + 1) + d.raw(r + 1, c + 1) + d.raw(r + 1, c - 1);
                // rd is the sum of the four samples, not their mean, and it is the sum that
                // clip_pt limits. With rd = 5000 the result comes out 0.25 * 3000 = 750 lower than
                // the unclipped sum would make it.
                clipped += rd > 2000.f;
                const float want = d.at(d.green, r, c) - 0.25f * (gd - std::min(2000.f, rd));
                QVERIFY(qAbs(d.at(d.blue, r, c) - want) <= 1e-3f * qMax(1.f, qAbs(want)));
                ++checkedRed;
            }
        }
        // The counts keep the test from passing with nothing checked. In this 60 x 50 picture the
        // range holds 456 red and 912 green sites.
        QVERIFY(checkedRed > 100);
        QVERIFY(checkedGreen > 200);
        QVERIFY(clipped > 100);
        // Green at a red site (10, 10), by the four gradient weights.
        const auto R = [&](int r, int c) { return double(d.raw(r, c)); };
        // The arguments are three absolute steps along one direction. A flat direction weighs 16 /
        // 16 = 1 and steps that add up to 4 weigh 16 / 64 = 0.25, so the estimate leans away from
        // edges. The 4 keeps the divisor from reaching 0.
        const auto wgt = [](double a, double b, double c) { return 16.0 / ((4 + a + b + c) * (4 + a + b + c)); };
        const int i = 10, j = 10;
        const double wu = wgt(qAbs(R(i, j) - R(i - 2, j)), qAbs(R(i + 1, j) - R(i - 1, j)), qAbs(R(i - 1, j) - R(i - 3, j)));
        const double wd = wgt(qAbs(R(i, j) - R(i + 2, j)), qAbs(R(i - 1, j) - R(i + 1, j)), qAbs(R(i + 1, j) - R(i + 3, j)));
        const double wl = wgt(qAbs(R(i, j) - R(i, j - 2)), qAbs(R(i, j + 1) - R(i, j - 1)), qAbs(R(i, j - 1) - R(i, j - 3)));
        const double wr = wgt(qAbs(R(i, j) - R(i, j + 2)), qAbs(R(i, j - 1) - R(i, j + 1)), qAbs(R(i, j + 1) - R(i, j + 3)));
        // Dividing by the sum of the weights makes this a mean, so it lies between the smallest
        // and the largest of the four greens. The test works in double, hence a tolerance and not
        // equality.
        const double g = (wu * R(i - 1, j) + wd * R(i + 1, j) + wl * R(i, j - 1) + wr * R(i, j + 1)) / (wu + wd + wl + wr);
        QVERIFY(qAbs(d.at(d.green, i, j) - g) < 1e-3 * g);
    }

    // A sample depends only on its neighbourhood: a picture wider than one working strip gives,
    // across the seam, what a narrow cut of the same samples gives.
    void fastDemosaicWideMatchesCut()
    {
        // The cut starts at an even column, so each sample keeps its colour under the two-column
        // pattern; an odd start would swap the colours. Its 400 columns, 8000 to 8399, reach the
        // right edge of the wide picture.
        const int w = 8400, h = 40, from = 8000, cw = 400;
        const std::vector<float> data = sensorData(w, h, 17u);
        Demosaic wide(w, h, data, 20000.f);
        wide.runAll(8);
        std::vector<float> cut(size_t(cw) * h);
        for (int r = 0; r < h; ++r)
            std::copy_n(data.begin() + ptrdiff_t(size_t(r) * w + from), cw, cut.begin() + ptrdiff_t(size_t(r) * cw));
        Demosaic narrow(cw, h, cut, 20000.f);
        narrow.runAll(3);
        for (int r = 5; r < h - 5; ++r) {
            // Ten columns at each side of the cut are left out, as samples near its left edge lack
            // the neighbours they have in the wide picture. The rest must be equal, not merely
            // close.
            for (int c = 10; c < cw - 10; ++c) {
                for (auto plane : {&Demosaic::red, &Demosaic::green, &Demosaic::blue}) {
                    if (wide.at(wide.*plane, r, from + c) != narrow.at(narrow.*plane, r, c))
                        QFAIL(qPrintable(QStringLiteral("row %1, column %2").arg(r).arg(from + c)));
                }
            }
        }
    }

    // A run's bands share out the rows of its tile rows, starting inside a tile row: the planes
    // are those of each tile row worked on its own from its top. A pattern whose green sites
    // keep their column from one row to the next works by tile rows.
    void tileRowAtATimeMatchesSharedRows_data()
    {
        QTest::addColumn<int>("filters");
        QTest::addColumn<int>("threads");
        QTest::newRow("RGGB, 3 threads") << kRggb << 3;
        QTest::newRow("RGGB, 16 threads") << kRggb << 16;
        QTest::newRow("GBRG, 2 threads") << int(0x49494949u) << 2;
        // The fourth band starts at row 522, row 2 of the pattern's eight, whose greens lie in
        // the columns of the greens of row 1.
        QTest::newRow("rows 1 and 2 with greens in one column, 4 threads") << int(0x16949461u) << 4;
    }
    void tileRowAtATimeMatchesSharedRows()
    {
        QFETCH(int, filters);
        QFETCH(int, threads);
        const int w = 60, h = 700;
        const std::vector<float> data = sensorData(w, h, 23u);
        Demosaic alone(w, h, data, 30000.f), shared(w, h, data, 30000.f);
        alone.params["filters"] = filters;
        shared.params["filters"] = filters;
        // The band starts named in the table assume these four tile rows: rows 5 to 694 are shared
        // out, and three quarters of 690 rows put the start of the fourth band at 522, inside the
        // tile row that begins at 443.
        QCOMPARE(int(alone.index.size()), 4);
        QMutex merge;
        for (int t = 0; t < int(alone.index.size()); ++t) {
            QVariantMap band = alone.params;
            // Calling the body directly leaves out the share-out among threads, so the caller
            // supplies the band and the mutex. endN is exclusive: t to t + 1 is a single tile row.
            band["startN"] = t;
            band["endN"] = t + 1;
            RawKernels::body("FastDemosaic")(band, &merge);
        }
        runRawKernel("FastDemosaic", shared.params, int(shared.index.size()), threads);
        // Vector equality takes in the whole planes. No preprocessing ran, so the border samples
        // are still -1 in both, and a write there by one run alone would show.
        for (auto plane : {&Demosaic::red, &Demosaic::green, &Demosaic::blue})
            QVERIFY((alone.*plane) == (shared.*plane));
        // Two runs that wrote nothing would be equal too, so one interior sample is checked. Green
        // serves for this because it is a raw sample or a weighted mean of raw samples and cannot
        // come out as -1.
        QVERIFY(alone.at(alone.green, 300, 30) != -1.f);
    }

    // Bands take their rows in runs as they ask for them: however the runs fall (one caller
    // taking every run of a 16-band share-out, callers racing for them), the planes are those of
    // each tile row worked on its own; a pattern that keeps tile rows works the band's own ones.
    void rowsTakenInRunsMatchTileRows_data()
    {
        QTest::addColumn<int>("filters");
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("callers");
        QTest::newRow("RGGB, 1 band") << kRggb << 1 << 1;
        QTest::newRow("RGGB, the runs of 16 bands in one caller") << kRggb << 16 << 1;
        QTest::newRow("GBRG, 5 bands, 3 callers racing") << int(0x49494949u) << 5 << 3;
        // This pattern works the tile rows of the band's own range, and each caller is given the
        // whole range. Hence the single caller: a second one would write the same samples at the
        // same time.
        QTest::newRow("greens in one column on rows 1 and 2") << int(0x16949461u) << 4 << 1;
    }
    void rowsTakenInRunsMatchTileRows()
    {
        QFETCH(int, filters);
        QFETCH(int, bands);
        QFETCH(int, callers);
        const int w = 60, h = 700;
        const std::vector<float> data = sensorData(w, h, 29u);
        Demosaic alone(w, h, data, 30000.f), taken(w, h, data, 30000.f);
        alone.params["filters"] = filters;
        taken.params["filters"] = filters;
        const int count = int(alone.index.size());
        QMutex merge;
        for (int t = 0; t < count; ++t) {
            QVariantMap band = alone.params;
            band["startN"] = t;
            band["endN"] = t + 1;
            RawKernels::body("FastDemosaic")(band, &merge);
        }
        QVariantMap band = taken.params;
        band["startN"] = 0;
        band["endN"] = count;
        // The callers draw their runs of rows from this one counter, so it has to start at 0 and
        // outlive the threads.
        std::atomic<int> counter{0};
        std::vector<std::thread> others;
        // The loop starts at 1 because the test's own thread is a caller too: with 3 callers, two
        // threads are started here and the third call follows the loop.
        for (int c = 1; c < callers; ++c)
            others.emplace_back([&] { RawKernels::fastDemosaicTake(band, 0, count, counter, bands); });
        RawKernels::fastDemosaicTake(band, 0, count, counter, bands);
        // Joining has to come before the planes are read. It is also required in itself, as
        // destroying a std::thread that is still joinable ends the program.
        for (std::thread& t : others)
            t.join();
        for (auto plane : {&Demosaic::red, &Demosaic::green, &Demosaic::blue})
            QVERIFY((alone.*plane) == (taken.*plane));
        QVERIFY(taken.at(taken.green, 300, 30) != -1.f);
        // Rows 5 to 694 are handed out once each; tile rows are not counted.
        QCOMPARE(counter.load(), filters == kRggb || filters == int(0x49494949u) ? h - 10 : 0);
    }

    // The strips' rows handed out in runs: the same planes as band by band, every row once.
    void stripRowsTakenInRuns_data()
    {
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("callers");
        QTest::addColumn<int>("first");
        QTest::newRow("1 band") << 1 << 1 << 0;
        QTest::newRow("the runs of 16 bands in one caller") << 16 << 1 << 0;
        QTest::newRow("5 bands, 3 callers racing") << 5 << 3 << 0;
        // From row 37 the range holds 663 rows. The counter counts rows handed out from the start
        // of the range, so it ends at 663 and not at 700.
        QTest::newRow("8 bands, 4 callers, from row 37") << 8 << 4 << 37;
    }
    void stripRowsTakenInRuns()
    {
        QFETCH(int, bands);
        QFETCH(int, callers);
        QFETCH(int, first);
        const int w = 23, h = 700;
        const std::vector<float> data = sensorData(w, h, 31u);
        Demosaic alone(w, h, data), taken(w, h, data);
        QMutex merge;
        for (int r = first; r < h; ++r) {
            QVariantMap band = alone.params;
            band["startN"] = r;
            band["endN"] = r + 1;
            RawKernels::body("FastDemosaicPreprocess")(band, &merge);
        }
        std::atomic<int> counter{0};
        std::vector<std::thread> others;
        for (int c = 1; c < callers; ++c)
            others.emplace_back([&] { RawKernels::fastDemosaicPreprocessTake(taken.params, first, h, counter, bands); });
        RawKernels::fastDemosaicPreprocessTake(taken.params, first, h, counter, bands);
        for (std::thread& t : others)
            t.join();
        for (auto plane : {&Demosaic::red, &Demosaic::green, &Demosaic::blue})
            QVERIFY((alone.*plane) == (taken.*plane));
        QVERIFY(taken.at(taken.red, h - 1, 0) != -1.f);
        // If the range starts below the top, the row above it must still be -1. If it starts at 0
        // there is no such row, and the same line checks that row 0 was written.
        QCOMPARE(taken.at(taken.red, first > 0 ? first - 1 : 0, 0) == -1.f, first > 0);
        // The end value is exact, so a caller that asks for more after the last row has gone must
        // leave the counter where it is.
        QCOMPARE(counter.load(), h - first);
    }

    // Tile rows are the bands: each is finished whole, past the top of the next tile row.
    void tileRowsAreFinishedAndSkipped_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lastWritten");
        // Tile rows start at 3, 223 and 443, so writing through row 224 passes the start of the
        // next one by two rows. With all three, the last row is 454, just above the five border
        // rows.
        QTest::newRow("one tile row of three: written through row 224") << 1 << 224;
        QTest::newRow("all three") << 3 << 460 - 6;
    }
    void tileRowsAreFinishedAndSkipped()
    {
        QFETCH(int, count);
        QFETCH(int, lastWritten);
        const int w = 40, h = 460;
        Demosaic d(w, h, sensorData(w, h, 5u));
        QCOMPARE(d.index, (std::vector<int>{3, 223, 443}));
        // Makes sure that the case with one tile row does test the overlap: its last row must lie
        // beyond the start of the second.
        QVERIFY(d.index[1] < lastWritten || count == 3);
        d.params["count"] = count;
        // The run covers all three tile rows; those not below "count" are skipped.
        runRawKernel("FastDemosaic", d.params, 3, 3);
        for (int r = 0; r < h; ++r) {
            // Column 20 is interior and follows the rows. Columns 4 and w - 5 are the innermost of
            // the side strips, which this kernel has to leave to FastDemosaicPreprocess.
            const bool written = r >= 5 && r <= lastWritten;
            QCOMPARE(d.at(d.green, r, 20) != -1.f, written);
            QCOMPARE(d.at(d.green, r, 4) != -1.f, false);
            QCOMPARE(d.at(d.green, r, w - 5) != -1.f, false);
        }
    }

    void preprocessCornerAverages()
    {
        const int w = 12, h = 12;
        Demosaic d(w, h, sensorData(w, h, 9u));
        // At width 12 the strips take columns 0 to 4 and 7 to 11, so columns 5 and 6 lie between
        // them. There are more threads than rows.
        runRawKernel("FastDemosaicPreprocess", d.params, h, 16);
        // The clipped 3 x 3 block at (0, 0) holds one red, two greens and one blue.
        QCOMPARE(d.at(d.red, 0, 0), d.raw(0, 0));
        // The block is cut off at the picture's edge, so the divisor is the number of samples
        // present, here two, and not a fixed number.
        QCOMPARE(d.at(d.green, 0, 0), (d.raw(0, 1) + d.raw(1, 0)) / 2.f);
        QCOMPARE(d.at(d.blue, 0, 0), d.raw(1, 1));
        // Right strip, corner (11, 11): a blue site with red at (10, 10).
        QCOMPARE(d.at(d.blue, 11, 11), d.raw(11, 11));
        // The block at this corner covers rows and columns 10 and 11. Its one red sample is its
        // own mean.
        QCOMPARE(d.at(d.red, 11, 11), d.raw(10, 10));
        // Columns between the strips are left alone.
        QCOMPARE(d.at(d.green, 6, 6), -1.f);
        // Fills the part of the top and bottom five rows that the strips left open. (2, 6) is in
        // such a row, while (6, 6) is interior and has to be -1 even after this.
        RawKernels::fillDemosaicBorderRows(d.params);
        // A top border row, red site (2, 6): the four greens around it.
        QCOMPARE(fcOf(kRggb, 2, 6), 0);
        QCOMPARE(d.at(d.green, 2, 6), (d.raw(1, 6) + d.raw(2, 5) + d.raw(2, 7) + d.raw(3, 6)) / 4.f);
        QCOMPARE(d.at(d.red, 2, 6), d.raw(2, 6));
        QCOMPARE(d.at(d.green, 6, 6), -1.f);
    }

    // The planes come out the same whatever their place in memory: rows aligned alike (each step
    // streaming its own planes, blue a few columns behind red, by either distance) or blue one
    // sample off (the steps' rows copied out), on a width with ragged ends.
    void fastDemosaicPlaneLayouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("700 x 60") << 700 << 60;
        QTest::newRow("1333 x 41") << 1333 << 41;
    }
    void fastDemosaicPlaneLayouts()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const size_t n = size_t(width) * size_t(height);
        // Planes placed from a 4 KB boundary: red at it, green and blue 4 KB multiples on, blue
        // then shifted by the given number of samples.
        const size_t span = (n + 1023) / 1024 * 1024;
        // span is the plane size rounded up to whole 4 KB blocks of 1024 floats, so 42000 samples
        // become 43008. The slack in the pool covers up to 1023 samples skipped for alignment and
        // a blue shift of up to 1000.
        std::vector<float> pool(3 * span + 2048 + 1024);
        float* base = pool.data();
        // Going one float at a time is sure to meet a boundary, because the vector's storage is
        // aligned for float.
        while (reinterpret_cast<quintptr>(base) % 4096)
            ++base;
        Demosaic d(width, height, sensorData(width, height, 21u));
        QByteArray first;
        // The layout with blue one sample off runs first and sets the reference, so every aligned
        // layout is compared with the unaligned one.
        for (int shift : {1, 0, 64, 512, 1000}) {
            float* planes[3] = {base, base + span, base + 2 * span + size_t(shift)};
            // Each layout starts from -1 again, so results left by the one before cannot hide a
            // row that was not written.
            for (float* p : planes)
                std::fill(p, p + n, -1.f);
            // These replace the addresses of the object's own planes, which then go unused; src
            // and index remain its own.
            d.params["red"] = ptr(planes[0]);
            d.params["green"] = ptr(planes[1]);
            d.params["blue"] = ptr(planes[2]);
            d.runAll(3);
            const QByteArray out = bytesOf(planes[0], n * 4) + bytesOf(planes[1], n * 4) + bytesOf(planes[2], n * 4);
            if (first.isEmpty())
                first = out;
            QVERIFY2(out == first, qPrintable(QString("blue shifted by %1").arg(shift)));
        }
    }

    // Every sample of the border strips and rows by the clipped 3 x 3 rule, summed in reading
    // order, exactly; patterns whose colours follow the column parity or not, and pictures down
    // to one column.
    void borderRule_data()
    {
        QTest::addColumn<int>("filters");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // The border rows' threads (0: the machine's).
        QTest::addColumn<int>("threads");
        QTest::newRow("RGGB 12 x 12") << kRggb << 12 << 12 << 0;
        QTest::newRow("GBRG 37 x 13") << int(0x49494949u) << 37 << 13 << 0;
        // The byte 0x1e gives row 0 the codes 2 and 3 and row 1 the codes 1 and 0. The % 3 below
        // folds code 3 onto 0, so row 0 reads blue, red and row 1 green, red, with red twice in
        // one column.
        QTest::newRow("irregular 19 x 11") << int(0x1e1e1e1eu) << 19 << 11 << 0;
        // With fewer than eleven rows or columns no interior is left, so the whole picture follows
        // the border rule.
        QTest::newRow("RGGB 2 x 3") << kRggb << 2 << 3 << 0;
        // One column of this pattern holds just blue and green. Red has no sample anywhere and
        // must come out as 0.
        QTest::newRow("BGGR 1 x 7") << int(0x16161616u) << 1 << 7 << 0;
        // Rows long enough to be worked four pixels at a time, every tail length, bands starting
        // at odd and even columns; one pattern with a colour missing from every neighbourhood.
        QTest::newRow("GRBG 41 x 12, one band") << int(0x61616161u) << 41 << 12 << 1;
        QTest::newRow("RGGB 62 x 11, one band") << kRggb << 62 << 11 << 1;
        QTest::newRow("irregular 67 x 13, two bands") << int(0x1e1e1e1eu) << 67 << 13 << 2;
        QTest::newRow("BGGR 44 x 14, one band") << int(0x16161616u) << 44 << 14 << 1;
        QTest::newRow("GBRG 203 x 12, three bands") << int(0x49494949u) << 203 << 12 << 3;
        QTest::newRow("one colour 29 x 12, one band") << 0 << 29 << 12 << 1;
    }
    void borderRule()
    {
        QFETCH(int, filters);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, threads);
        Demosaic d(width, height, sensorData(width, height, 5u));
        d.params["filters"] = filters;
        runRawKernel("FastDemosaicPreprocess", d.params, height, 3);
        // The setting is shared by the whole process, so it goes back to 0 directly after the
        // call. The checks below return on failure and would otherwise leave it changed for the
        // tests that follow.
        ThreadUtil::setImageWorkerThreadCount(threads);
        RawKernels::fillDemosaicBorderRows(d.params);
        ThreadUtil::setImageWorkerThreadCount(0);
        const std::vector<float>* planes[3] = {&d.red, &d.green, &d.blue};
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                if (r >= 5 && r < height - 5 && c >= 5 && c < width - 5)
                    continue;
                float sum[3] = {0.f, 0.f, 0.f};
                int n[3] = {0, 0, 0};
                for (int rr = std::max(r - 1, 0); rr <= std::min(r + 1, height - 1); ++rr) {
                    // Rows outside and columns inside is part of the rule: float addition is not
                    // associative, and the bitwise comparison below would notice another order.
                    for (int cc = std::max(c - 1, 0); cc <= std::min(c + 1, width - 1); ++cc) {
                        sum[fcOf(filters, rr, cc) % 3] += d.raw(rr, cc);
                        ++n[fcOf(filters, rr, cc) % 3];
                    }
                }
                for (int k = 0; k < 3; ++k) {
                    // The site's own colour is copied and not averaged. A colour without a sample
                    // in the block gives 0, which also avoids dividing by 0.
                    const float want = k == fcOf(filters, r, c) % 3 ? d.raw(r, c) : n[k] ? sum[k] / float(n[k]) : 0.f;
                    // Bit for bit: QCOMPARE would let floats differ in their last digits.
                    QVERIFY2(bitsOf(d.at(*planes[k], r, c)) == bitsOf(want),
                             qPrintable(QString("plane %1 at (%2, %3)").arg(k).arg(r).arg(c)));
                }
            }
        }
    }

    void noDemosaicPlanes()
    {
        const int w = 30, h = 20;
        for (bool bw : {false, true}) {
            Demosaic d(w, h, sensorData(w, h, 11u));
            // A sample of 0 leaves all three planes at 0, which is why the count of non-zero
            // planes expects 0 for it and 1 elsewhere.
            d.src[0] = 0.f;
            d.params["bw"] = bw;
            runRawKernel("NoDemosaic", d.params, h, 3);
            for (size_t k = 0; k < d.src.size(); ++k) {
                if (bw) {
                    QVERIFY(d.red[k] == d.src[k] && d.green[k] == d.src[k] && d.blue[k] == d.src[k]);
                } else {
                    // The planes start at -1, which counts as non-zero, so this also shows that
                    // the other two colours were written as 0 and not skipped.
                    const int nonZero = (d.red[k] != 0) + (d.green[k] != 0) + (d.blue[k] != 0);
                    QCOMPARE(nonZero, d.src[k] == 0.f ? 0 : 1);
                    const int colour = fcOf(kRggb, int(k) / w, int(k) % w);
                    QCOMPARE((colour == 0 ? d.red : colour == 1 ? d.green : d.blue)[k], d.src[k]);
                }
            }
        }
    }

    void emptyBandWritesNothing()
    {
        const int w = 30, h = 20;
        Demosaic d(w, h, sensorData(w, h, 1u));
        QMutex merge;
        for (const char* k : {"NoDemosaic", "FastDemosaicPreprocess", "FastDemosaic", "Median9"}) {
            // startN equal to endN makes the band empty. dst is there for Median9, which writes to
            // it and not to the colour planes; aimed at red, it comes under the same check as the
            // others.
            QVariantMap band = d.params;
            band["startN"] = 4;
            band["endN"] = 4;
            band["dst"] = ptr(d.red.data());
            RawKernels::body(k)(band, &merge);
        }
        QVERIFY(std::all_of(d.red.begin(), d.red.end(), [](float v) { return v == -1.f; }));
        QVERIFY(std::all_of(d.green.begin(), d.green.end(), [](float v) { return v == -1.f; }));
    }

    // Work image 6 x 5, steps of 2: output pixel (0, x) samples row 1, columns 2 and 4.
    void loadRawByHand_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("filter");
        // Traced for RGGB: site (1, 2) holds 7 + 12 + 1 = 20, so green is 1020. Red is the mean of
        // 13 above and 41 below, 27. Blue is the mean of 11 on the left and 35 on the right, 23,
        // plus 2000. The second pixel follows in the same way from site (1, 4), which holds 56.
        QTest::addColumn<QVector<float>>("first");
        QTest::addColumn<QVector<float>>("second");
        // (1, 2) is a green of RGGB: red from above and below, blue from left and right.
        QTest::newRow("Bayer RGGB") << "LoadRawBayer" << kRggb << QVector<float>{27, 1020, 2023}
                                    << QVector<float>{63, 1056, 2059};
        // Pattern word 0: every right-hand neighbour is red, so red from left and right.
        QTest::newRow("Bayer word 0") << "LoadRawBayer" << 0 << QVector<float>{23, 1020, 2027}
                                      << QVector<float>{59, 1056, 2063};
        // Channel 0 of the site fills all three colours, so the 1000 and 2000 of the other
        // channels do not appear.
        QTest::newRow("one colour") << "LoadRawOnecolor" << kRggb << QVector<float>{20, 20, 20}
                                    << QVector<float>{56, 56, 56};
    }
    void loadRawByHand()
    {
        QFETCH(QString, kernel);
        QFETCH(int, filter);
        QFETCH(QVector<float>, first);
        QFETCH(QVector<float>, second);
        for (int threads : {1, 3, 16}) {
            WorkImage work(6, 5);
            // The image is one column wider than tmpw, so a kernel that went by the image's width
            // would give itself away in the third pixel.
            Imagefloat out(3, 1);
            fill(out, -1.f);
            const QVariantMap p = {{"width", 6}, {"height", 5}, {"tmpw", 2}, {"tmph", 1}, {"filter", filter},
                                   {"firstgreen", 2}, {"vskip", 2}, {"hskip", 2}, {"image", ptr(&work.pixels)},
                                   {"tmpImg", ptr(&out)}};
            runRawKernel(kernel, p, 1, threads);
            QCOMPARE(pixelOf(out, 0, 0), first);
            QCOMPARE(pixelOf(out, 0, 1), second);
            // tmpw limits the columns.
            QCOMPARE(pixelOf(out, 0, 2), (QVector<float>{-1, -1, -1}));
        }
    }

    void loadRawXtransByHand()
    {
        WorkImage work(4, 4);
        Imagefloat out(1, 1);
        const QVariantMap p = {{"width", 4}, {"height", 4}, {"tmpw", 1}, {"tmph", 1}, {"firstgreen", 3},
                               {"vskip", 1}, {"hskip", 1}, {"xtrans", ptr(kXtrans)}, {"image", ptr(&work.pixels)},
                               {"tmpImg", ptr(&out)}};
        // Channel 0 holds 13 at (0, 2) and 32 at (2, 1), mean 22.5. Channel 2 holds 2020 at (1, 2)
        // and 2029 at (2, 0), mean 2024.5. The halves survive because the output is float.
        runRawKernel("LoadRawXtrans", p, 1, 3);
        // Centre (1, 1) is green: red from (0, 2) and (2, 1), blue from (1, 2) and (2, 0), halved.
        QCOMPARE(pixelOf(out, 0, 0), (QVector<float>{22.5f, 1011, 2024.5f}));
    }

    void loadRawExtraMarginsAndZeros()
    {
        // iheight 4 + top margin 1: the work image holds 5 rows, as LoadRawExtra reads them.
        WorkImage work(6, 5);
        Imagefloat out(4, 4);
        fill(out, -1.f);
        // The output is 4 x 4 but wmax and hmax are 2. Pixels past those limits must become 0, and
        // the -1 put in before shows that they are written and not skipped.
        const QVariantMap p = {{"iwidth", 6}, {"iheight", 4}, {"top_margin", 1}, {"left_margin", 1},
                               {"tmpw", 4}, {"tmph", 4}, {"wmax", 2}, {"hmax", 2}, {"firstgreen", 2},
                               {"vskip", 1}, {"hskip", 1}, {"image", ptr(&work.pixels)}, {"tmpImg", ptr(&out)}};
        runRawKernel("LoadRawExtra", p, 4, 3);
        // All three colours come from the one site, without interpolation: the channels at (2, 2)
        // hold 28 + 12 + 1 = 41, 1041 and 2041.
        QCOMPARE(pixelOf(out, 0, 0), (QVector<float>{41, 1041, 2041}));   // row 2, column 2
        QCOMPARE(pixelOf(out, 0, 1), (QVector<float>{56, 1056, 2056}));   // row 2, column 3
        QCOMPARE(pixelOf(out, 1, 1), (QVector<float>{91, 1091, 2091}));   // row 3, column 3
        for (int y = 0; y < 4; ++y)
            for (int x = (y < 2 ? 2 : 0); x < 4; ++x)
                QCOMPARE(pixelOf(out, y, x), (QVector<float>{0, 0, 0}));
    }

    void loadRawFujiUpright()
    {
        // A plane linear in row and column: the bilinear resampling is exact, 10 r + c.
        Imagefloat in(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                in.r(y, x) = in.g(y, x) = in.b(y, x) = float(10 * y + x);
        Imagefloat out(4, 2);
        // The preset marks pixels without a source. Pixel (0, 3) asks for row 1 - 3 * 0.7071 =
        // -1.12, which does not exist.
        fill(out, -1.f);
        // The source of pixel (y, x) is row fw + (y - x) * step and column (y + x) * step, a turn
        // by 45 degrees. Pixel (1, 0) reads row 1.7071, column 0.7071, and so must give 17.071 +
        // 0.707 = 17.778.
        const double step = std::sqrt(0.5);
        const QVariantMap p = {{"width", 4}, {"tmpw", 4}, {"tmph", 4}, {"fw", 1}, {"step", step},
                               {"tmpImg", ptr(&in)}, {"fImg", ptr(&out)}};
        runRawKernel("LoadRawFuji", p, 2, 16);
        const auto want = [step](int y, int x) {
            return float(10 * float(double(y - x) * step + 1.0) + float(double(y + x) * step));
        };
        QVERIFY(qAbs(out.g(0, 0) - 10.f) < 1e-4f);
        QVERIFY(qAbs(out.g(0, 1) - want(0, 1)) < 1e-3f);
        QVERIFY(qAbs(out.b(1, 0) - want(1, 0)) < 1e-3f);
        QVERIFY(qAbs(out.r(1, 1) - want(1, 1)) < 1e-3f);
        // Its source lies above the reduced image: the pixel keeps what it had.
        QCOMPARE(out.g(0, 3), -1.f);
    }

    // Every "ScaleRaw" kernel on small generated work images, against the rule per photosite:
    // the channel of its colour (all four for "ScaleRawExtra") changes, the others stay.
    void scaleRawPerPhotosite_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("isFloat");
        QTest::newRow("Bayer 5 x 4") << "ScaleRawBayer" << 5 << 4 << false;
        QTest::newRow("Bayer width 1") << "ScaleRawBayer" << 1 << 5 << false;
        QTest::newRow("Bayer from floats") << "ScaleRawBayer" << 6 << 3 << true;
        QTest::newRow("X-Trans 6 x 6") << "ScaleRawXtrans" << 6 << 6 << false;
        QTest::newRow("X-Trans width 5") << "ScaleRawXtrans" << 5 << 7 << false;
        QTest::newRow("X-Trans 13 x 6 from floats") << "ScaleRawXtrans" << 13 << 6 << true;
        QTest::newRow("float three colours") << "ScaleRawFloat" << 5 << 4 << true;
        QTest::newRow("extra") << "ScaleRawExtra" << 5 << 4 << false;
    }
    void scaleRawPerPhotosite()
    {
        QFETCH(QString, kernel);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, isFloat);
        // Pixel (r, c) is raw sample (r + 1, c + 2). The extra rows and columns leave room for
        // these margins and for the three floats that ScaleRawFloat reads from the last column on.
        const int top = 1, left = 2, rawWidth = width + 6;
        std::vector<float> raw = sensorData(rawWidth, height + 2, 11);
        // The photosite of pixel (0, 0) becomes NaN and that of (1, 1) becomes -5; where a kernel
        // reads the float array, both must be levelled to 0.
        raw[size_t(top) * rawWidth + left] = std::nanf("");
        raw[size_t(top + 1) * rawWidth + left + 1] = -5.f;
        const float black[4] = {200.f, 256.f, 300.f, 150.f};
        // The factor 40 drives channel 3 into the cap: (1789 - 150) * 40 = 65560, so stored values
        // from 1789 up give 65535. Just "ScaleRawExtra" gets there, as neither kRggb nor the
        // X-Trans table holds a colour 3.
        const float mul[4] = {2.5f, 1.25f, 3.0f, 40.f};
        WorkImage before(width, height);
        before.randomise(3);
        for (int threads : {1, 3, 16}) {
            WorkImage work = before;
            // The copied struct still points at the samples of before. Without this line the
            // kernel would overwrite before, and with it the reference for the checks and the
            // input for the next thread count.
            work.pixels = reinterpret_cast<Pixel*>(work.data.data());
            const QVariantMap p = {{"width", width},          {"height", height},
                                   {"top_margin", top},       {"left_margin", left},
                                   {"raw_width", rawWidth},   {"isFloat", isFloat},
                                   {"colors", 3},             {"filters", kRggb},
                                   {"xtrans", ptr(kXtrans)},  {"float_raw_image", ptr(raw.data())},
                                   {"cblack", ptr(black)},    {"scale_mul", ptr(mul)},
                                   {"image", ptr(&work.pixels)}};
            runRawKernel(kernel, p, height, threads);
            for (int r = 0; r < height; ++r) {
                for (int c = 0; c < width; ++c) {
                    const float* f = raw.data() + size_t(r + top) * rawWidth + c + left;
                    for (int k = 0; k < 4; ++k) {
                        const quint16 old = before.pixels[r * width + c][k];
                        quint16 want = old;
                        if (kernel == "ScaleRawExtra") {
                            want = levelled(float(old), black[k], mul[k]);
                        } else if (kernel == "ScaleRawFloat") {
                            // The channels come from three consecutive floats beginning at the
                            // photosite itself, and the next pixel starts one float further on, so
                            // their sources overlap. Channel 3 stays as it was, as colors is 3.
                            if (k < 3)
                                want = levelled(f[k], black[k], mul[k]);
                        } else {
                            // Both greens of the Bayer pattern are channel 1 here and use its
                            // black and factor, unlike in ScaleColorBayer, where one of them takes
                            // slot 3.
                            const int colour = kernel == "ScaleRawBayer" ? fcOf(kRggb, r, c) : kXtrans[(r % 6) * 6 + c % 6];
                            if (k == colour)
                                want = levelled(isFloat ? f[0] : float(old), black[k], mul[k]);
                        }
                        QCOMPARE(work.pixels[r * width + c][k], want);
                    }
                }
            }
        }
    }

    void scaleRawEdgeValues_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("expected");
        // With black 100 and factor 2, 99 gives -2 and is held at 0, 100.75 gives 1.5 and the cast
        // drops the half, and 40000 gives 79800 and is capped.
        QTest::newRow("below black") << 99.f << 0;
        QTest::newRow("at black") << 100.f << 0;
        QTest::newRow("fraction dropped") << 100.75f << 1;
        QTest::newRow("in range") << 1100.f << 2000;
        QTest::newRow("past 65535") << 40000.f << 65535;
        QTest::newRow("not a number") << std::nanf("") << 0;
        QTest::newRow("infinite") << float(INFINITY) << 65535;
    }
    void scaleRawEdgeValues()
    {
        QFETCH(float, value);
        QFETCH(int, expected);
        // Channel 3 through "ScaleRawExtra", channel 1 of the float array through "ScaleRawFloat".
        const float black[4] = {0.f, 100.f, 0.f, 100.f};
        const float mul[4] = {1.f, 2.f, 1.f, 2.f};
        std::vector<quint16> pixel(4, 0);
        // Converting NaN, infinity or a value of 65536 or more to quint16 is undefined, so such
        // values are stored as 0, and the second kernel below is not run for them.
        pixel[3] = quint16(std::isfinite(value) && value < 65536.f ? value : 0.f);
        Pixel* pixels = reinterpret_cast<Pixel*>(pixel.data());
        const float floats[2] = {0.f, value};
        QVariantMap p = {{"width", 1}, {"height", 1}, {"raw_width", 2}, {"colors", 2}, {"cblack", ptr(black)},
                         {"scale_mul", ptr(mul)}, {"float_raw_image", ptr(floats)}, {"image", ptr(&pixels)}};
        // colors is 2, so channels 0 and 1 are written and channel 3 is still the input for the
        // second run.
        runRawKernel("ScaleRawFloat", p, 1, 1);
        QCOMPARE(int(pixel[1]), expected);
        // The work image holds whole numbers, so 100.75 can go through the float kernel alone:
        // stored as 100 it would give 0, not 1.
        if (std::isfinite(value) && value < 65536.f && value == std::floor(value)) {
            runRawKernel("ScaleRawExtra", p, 1, 1);
            QCOMPARE(int(pixel[3]), expected);
        }
    }

    // Line i pixel j lands where the orientation puts it, from blocks of skip x skip photosites
    // times the gains; the right and bottom blocks are pulled back inside the source.
    void translinePlacement_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("tran");
        QTest::addColumn<int>("skip");
        for (int tran = 0; tran < 4; ++tran) {
            for (int skip : {1, 2}) {
                QTest::addRow("one colour, tran %d, skip %d", tran, skip) << "TranslineOneColor" << tran << skip;
                QTest::addRow("three colour, tran %d, skip %d", tran, skip) << "TranslineThreeColor" << tran << skip;
            }
        }
    }
    void translinePlacement()
    {
        QFETCH(QString, kernel);
        QFETCH(int, tran);
        QFETCH(int, skip);
        // 9 x 7 photosites; 4 x 3 output pixels reach past them at skip 2 and are clamped.
        const LineSource src(9, 7);
        const int W = 4, H = 3;
        const float hlmax[3] = {65535.f, 65535.f, 65535.f};
        const bool one = kernel == "TranslineOneColor";
        for (int threads : {1, 3, 16}) {
            // An odd orientation turns lines into columns, so the output's width and height trade
            // places.
            Imagefloat out(tran & 1 ? H : W, tran & 1 ? W : H);
            fill(out, -1.f);
            runRawKernel(kernel, src.params(W, H, skip, tran, &out, hlmax), H, threads);
            for (int i = 0; i < H; ++i) {
                const int sy = std::min(skip * i, src.height - skip);
                int jx = 0;
                for (int j = 0; j < W; ++j) {
                    if (j > 0)
                        jx += skip;
                    // The kernels differ in how they pull back a start that would leave the
                    // source. On a width of 9 with skip 2 the last start that fits is 7:
                    // "TranslineOneColor" moves a start of 8 to 7, "TranslineThreeColor" moves it
                    // to 6. Counting goes on from the moved start, so both then stay on the same
                    // block.
                    if (one)
                        jx = std::min(jx, src.width - skip);
                    else if (jx > src.width - skip)
                        jx = src.width - skip - 1;
                    float sum[3] = {0.f, 0.f, 0.f};
                    for (int r = sy; r < sy + skip; ++r)
                        for (int c = jx; c < jx + skip; ++c) {
                            sum[0] += src.red[size_t(r) * src.width + c];
                            sum[1] += src.green[size_t(r) * src.width + c];
                            sum[2] += src.blue[size_t(r) * src.width + c];
                        }
                    const QPoint at = placed(tran, i, j, W, H);
                    // Blocks are summed and not averaged before the gains, so skip 2 gives about
                    // four times the level of skip 1. The comparison is exact.
                    QCOMPARE(pixelOf(out, at.y(), at.x()), (QVector<float>{sum[0], sum[1] * 2.f, sum[2] * 0.5f}));
                }
            }
        }
        // Skip 1, upright: the picture is the planes times the gains.
        if (tran == 0 && skip == 1) {
            Imagefloat out(W, H);
            runRawKernel(kernel, src.params(W, H, 1, 0, &out, hlmax), H, 3);
            // Nothing is turned or summed here, so the numbers can be read off: red at (2, 3) is
            // 203, and green at (1, 2) is 1016 times its gain of 2.
            QCOMPARE(out.r(2, 3), src.red[2 * 9 + 3]);
            QCOMPARE(out.g(1, 2), 2.f * src.green[1 * 9 + 2]);
        }
    }

    // Lines long enough for the whole-row roads, with clamped blocks at their ends and
    // scattered highlights: every pixel as the per-block sums and the blend of its line give it.
    void translineWideLines_data()
    {
        QTest::addColumn<int>("tran");
        QTest::addColumn<int>("skip");
        QTest::addColumn<bool>("clip");
        QTest::addColumn<int>("lines");
        for (int tran : {0, 1})
            for (int skip : {1, 2})
                for (bool clip : {false, true})
                    QTest::addRow("tran %d, skip %d%s", tran, skip, clip ? ", clipped" : "") << tran << skip << clip << 6;
        // Enough lines for every band to take many short runs of them.
        QTest::addRow("tran 0, skip 2, 300 lines") << 0 << 2 << true << 300;
        QTest::addRow("tran 1, skip 1, 300 lines") << 1 << 1 << false << 300;
    }
    void translineWideLines()
    {
        QFETCH(int, tran);
        QFETCH(int, skip);
        QFETCH(bool, clip);
        QFETCH(int, lines);
        // The last line starts at skip * (lines - 1), which is less than height - skip, so blocks
        // are pulled back at the ends of lines but not at the bottom. For 300 lines at skip 2 the
        // height is 601.
        const int width = 83, height = std::max(13, skip * lines + 1);
        // 41 blocks (skip 2) or 83 (skip 1) fit across: the last few of each line are clamped.
        const int W = skip == 2 ? 45 : 86, H = lines;
        std::vector<float> planes[3];
        // The values repeat every 1000 and are shifted from channel to channel. Blue is 30 lower,
        // so single photosites can be negative, and at skip 1 the clipped runs have something to
        // raise to 0.
        for (int k = 0; k < 3; ++k) {
            planes[k].resize(size_t(width) * height);
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c)
                    planes[k][size_t(r) * width + c] = float((c * 37 + r * 11 + k * 5) % 1000) - (k == 2 ? 30.f : 0.f);
        }
        // Blown photosites: a whole block, one channel of a block, and one past the last vector.
        for (const QPoint& at : {QPoint(10, 2), QPoint(11, 3), QPoint(36, 4), QPoint(80, 8)})
            for (int k = 0; k < (at.x() == 36 ? 1 : 3); ++k)
                planes[k][size_t(at.y()) * width + at.x()] = 70000.f;
        const float hlmax[3] = {65535.f, 60000.f, 65535.f};
        const float gains[3] = {1.f, 1.5f, 0.75f};
        Imagefloat want(W, H);
        for (int i = 0; i < H; ++i) {
            const int sy = std::min(skip * i, height - skip);
            int jx = 0;
            for (int j = 0; j < W; ++j) {
                if (j > 0)
                    jx += skip;
                // At skip 2 pixel 40 starts at column 80; pixel 41 would start at 82 and is pulled
                // back to 81, where pixels 42 to 44 stay. At skip 1 pixels 83 to 85 all use column
                // 82.
                jx = std::min(jx, width - skip);
                for (int k = 0; k < 3; ++k) {
                    float s = 0.f;
                    for (int r = sy; r < sy + skip; ++r)
                        for (int c = jx; c < jx + skip; ++c)
                            s += planes[k][size_t(r) * width + c];
                    float v = s * gains[k];
                    if (clip)
                        v = v > 65535.f ? 65535.f : v > 0.f ? v : 0.f;
                    (k == 0 ? want.r : k == 1 ? want.g : want.b)(i, j) = v;
                }
            }
            // The blend goes over the finished line, after gains and clipping, and writes back
            // into the same three rows. It runs whether or not clip is set.
            RawKernels::blendClippedHighlights(want.r[i], want.g[i], want.b[i], W, 65535.f, hlmax);
        }
        const QVariantMap p = {{"imwidth", W},      {"imheight", H},       {"red", ptr(planes[0].data())},
                               {"green", ptr(planes[1].data())}, {"blue", ptr(planes[2].data())},
                               {"width", width},    {"height", height},    {"skip", skip},
                               {"maxx", width},     {"maxy", height},      {"rm", gains[0]},
                               {"gm", gains[1]},    {"bm", gains[2]},      {"hlmax", ptr(hlmax)},
                               {"doclip", clip},    {"tran", tran}};
        for (int threads : {1, 3, 16}) {
            Imagefloat out(tran & 1 ? H : W, tran & 1 ? W : H);
            fill(out, -1.f);
            QVariantMap run = p;
            run.insert("image", ptr(&out));
            runRawKernel("TranslineOneColor", run, H, threads);
            for (int i = 0; i < H; ++i)
                for (int j = 0; j < W; ++j) {
                    // want is kept upright and read by line and pixel. placed turns that into the
                    // position in out, so one reference serves every orientation.
                    const QPoint at = placed(tran, i, j, W, H);
                    const QVector<float> got = pixelOf(out, at.y(), at.x());
                    const QVector<float> expected = pixelOf(want, i, j);
                    QVERIFY2(got == expected, qPrintable(QString("line %1 pixel %2 on %3 threads").arg(i).arg(j).arg(threads)));
                }
        }
    }

    void highlightBlend_data()
    {
        QTest::addColumn<QVector<float>>("pixel");
        QTest::addColumn<QVector<float>>("hlmax");
        QTest::addColumn<bool>("unchanged");
        // A pixel that just reaches 0.95 of white, about 62258, still counts as below the limit
        // and must come back unchanged.
        const float t = 0.95f * 65535.f;
        QTest::newRow("below 0.95 white") << QVector<float>{t, t - 1.f, 100.f}
                                          << QVector<float>{65535.f, 65535.f, 65535.f} << true;
        // Clip levels lower than the samples do not start the blend by themselves; the limit
        // follows the white value.
        QTest::newRow("below, low clip levels") << QVector<float>{t, t, t} << QVector<float>{30000.f, 40000.f, 50000.f}
                                                << true;
        // s0 = s1 = 0: the chroma ratio is 0 / 0, and the pixel must still come out grey.
        QTest::newRow("grey at white") << QVector<float>{65535.f, 65535.f, 65535.f}
                                       << QVector<float>{65535.f, 65535.f, 65535.f} << false;
        QTest::newRow("grey at white, unequal clips") << QVector<float>{65535.f, 65535.f, 65535.f}
                                                      << QVector<float>{60000.f, 65535.f, 50000.f} << false;
        QTest::newRow("grey past white") << QVector<float>{90000.f, 90000.f, 90000.f}
                                         << QVector<float>{65535.f, 65535.f, 65535.f} << false;
        QTest::newRow("one channel blown") << QVector<float>{65535.f, 40000.f, 20000.f}
                                           << QVector<float>{65535.f, 65535.f, 65535.f} << false;
    }
    void highlightBlend()
    {
        QFETCH(QVector<float>, pixel);
        QFETCH(QVector<float>, hlmax);
        QFETCH(bool, unchanged);
        float r = pixel[0], g = pixel[1], b = pixel[2];
        // The function takes three rows and a length and changes them in place. Length 1 makes
        // each variable a row of its own.
        RawKernels::blendClippedHighlights(&r, &g, &b, 1, 65535.f, hlmax.constData());
        QVERIFY(std::isfinite(r) && std::isfinite(g) && std::isfinite(b));
        if (unchanged) {
            QCOMPARE((QVector<float>{r, g, b}), pixel);
        } else if (pixel[0] == pixel[1] && pixel[1] == pixel[2]) {
            // Grey need not stay exact: the channels may drift apart by less than 0.05 and the
            // level may change, as long as it ends above 0 and no higher than white.
            QVERIFY2(qAbs(r - g) < 0.05f && qAbs(b - g) < 0.05f, qPrintable(QString("%1 %2 %3").arg(r).arg(g).arg(b)));
            QVERIFY(g > 0.f && g <= 65535.f);
        } else {
            // Toward the mean of the clip levels, its order kept.
            QVERIFY(r <= 65535.f && r >= g && g >= b);
        }
    }

    // Three lines doubled into six (seven when odd), for each orientation, in one band.
    void doubledRows_data()
    {
        QTest::addColumn<int>("tran");
        QTest::addColumn<bool>("odd");
        for (int tran = 0; tran < 4; ++tran) {
            QTest::addRow("tran %d", tran) << tran << false;
            QTest::addRow("tran %d odd", tran) << tran << true;
        }
    }
    void doubledRows()
    {
        QFETCH(int, tran);
        QFETCH(bool, odd);
        const int W = 2, H = 3;
        const int extent = 2 * H + (odd ? 1 : 0);
        // Grey lines pass the highlight blend unchanged: 100, 200, 400 and near white.
        for (bool clip : {false, true}) {
            // In the clipped set the interpolation can pass white. Between two lines of 65535,
            // with 60000 as the outer line on one side, it gives 131070 * 0.5625 - 125535 * 0.0625
            // = 65880.9, which doclip has to bring back to 65535.
            const float values[H] = {clip ? 60000.f : 100.f, clip ? 65535.f : 200.f, clip ? 65535.f : 400.f};
            std::vector<float> plane(size_t(W) * H);
            for (int i = 0; i < H; ++i)
                for (int j = 0; j < W; ++j)
                    plane[size_t(i) * W + j] = values[i];
            const float hlmax[3] = {65535.f, 65535.f, 65535.f};
            for (int threads : {1, 3, 16}) {
                Imagefloat out(tran & 1 ? extent : W, tran & 1 ? W : extent);
                fill(out, -1.f);
                const QVariantMap p = {{"imwidth", W},   {"imheight", H},  {"red", ptr(plane.data())},
                                       {"green", ptr(plane.data())},      {"blue", ptr(plane.data())},
                                       {"width", W},     {"image", ptr(&out)}, {"skip", 1},
                                       {"maxx", W},      {"maxy", H},      {"rm", 1.f},
                                       {"gm", 1.f},      {"bm", 1.f},      {"hlmax", ptr(hlmax)},
                                       {"tran", tran},   {"d1x", true},    {"fuji", true},
                                       {"d1xHeightOdd", odd ? 1 : 0},      {"doclip", clip}};
                // The item count is 1 although there are three source lines, because a line in
                // between is built from the lines on both sides of it and these must be at hand in
                // the same band.
                runRawKernel("TranslineOneColor", p, 1, threads);
                // L(k) along the doubled axis at j = 0.
                const auto L = [&](int k) {
                    // Follows the doubled axis as it lies in the output: down the rows for tran 0
                    // and 2, along the columns for 1 and 3. The input is constant along a line, so
                    // one position for each line is enough.
                    switch (tran) {
                    case 0: return out.g(k, 0);
                    case 1: return out.g(0, k);
                    case 2: return out.g(k, W - 1);
                    default: return out.g(W - 1, k);
                    }
                };
                for (int k = 0; k < extent; ++k) {
                    // The image started at -1 and the inputs are positive, so a negative value
                    // means a line that was not written.
                    QVERIFY2(L(k) >= 0.f, qPrintable(QString("line %1 not written").arg(k)));
                    if (clip)
                        QVERIFY(L(k) <= 65535.f);
                }
                for (int i = 0; i < H; ++i) {
                    const int k = tran == 0 || tran == 3 ? 2 * i : 2 * (H - 1 - i);
                    QCOMPARE(L(k), values[i]);
                }
                if (tran == 0 && !clip) {
                    // L(1) is the plain mean of 100 and 200, as there is no line further out at
                    // the start. For L(3) the line missing past the end is replaced by the last
                    // one, 400. L(5) is the mean of 306.25 and 400, and L(6) the mean of 200 and
                    // 400.
                    QCOMPARE(L(1), 150.f);
                    QCOMPARE(L(3), 306.25f); // (200 + 400) 0.5625 - (100 + 400) 0.0625
                    QCOMPARE(L(5), 353.125f);
                    if (odd)
                        QCOMPARE(L(6), 300.f);
                }
            }
        }
    }

    void floatRowTableAndBadPixelMap()
    {
        // Rows follow each other without a gap, so row 2 starts at 2 * 7 = 14, and a new table is
        // cleared through index 20, the last of its 21 samples.
        FloatRowTable t(7, 3);
        QVERIFY(!t.isNull());
        QCOMPARE(t.row(2), t.data() + 14);
        QCOMPARE(t.rows()[1], t.data() + 7);
        QCOMPARE(t.data()[20], 0.f);
        QVERIFY(FloatRowTable(0, 3).isNull());
        // A table of several megabytes: cleared to its last sample, and its block, once handed
        // over, freed as the header says.
        FloatRowTable large(3001, 1000);
        QVERIFY(!large.isNull());
        QCOMPARE(large.row(999)[3000], 0.f);
        QCOMPARE(large.row(500)[7], 0.f);
        large.row(999)[3000] = 1.f;
        // From here the caller owns the block and must return it with std::free, not delete[]. The
        // table itself is null afterwards.
        float* block = large.release();
        QVERIFY(large.isNull());
        QCOMPARE(block[size_t(3001) * 1000 - 1], 1.f);
        std::free(block);
        BadPixelMap m(64, 2);
        // 64 columns give three words a row, though two would hold them, so code that steps from
        // row to row has to ask wordsPerRow and not divide the width by 32.
        QCOMPARE(m.wordsPerRow(), 3);
        m.set(1, 63);
        // Row 1 starts at word 3. Column 63 is bit 31 of the word after that, hence index 4 and
        // the top bit alone.
        QCOMPARE(m.words()[3 + 1], 0x80000000u);
        QVERIFY(m.isSet(1, 63) && !m.isSet(0, 63));
    }
};

// Supplies a main without a GUI application. The include after it brings in what moc generates for
// the Q_OBJECT class, which is needed because the class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSensorKernels)
#include "tst_sensorkernels.moc"
