/*
 * Checks the HDR filter at three depths: single kernels on small byte buffers, FilterHDR as a
 * whole, and FilterHDRWorker with its stages, cache and presets. Expected bytes come from
 * hand-worked values or from a plain scalar version of the same arithmetic, and many cases repeat
 * with 1, 3 and 16 threads because the band split must not change a byte. The worker tests go
 * through RecordedRun, which notes the name of each kernel requested, so they can tell a cached
 * stage from a recomputed one. No state passes between tests; each builds its own pictures,
 * controller and filter.
 */
#include "KernelCancelSupport.h"
#include "KernelTestSupport.h"

#include "editor/workers/FilterHistogramEqualizationWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerPreset.h"
#include "editor/workers/FilterHDR.h"
#include "editor/workers/FilterHDRWorker.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Packs an image's pixels as the filter's 4-byte buffer (rows of a 32-bit image are packed).
std::vector<uchar> bufferOf(const QImage& img)
{
    // ARGB32 holds colour that is not multiplied by alpha, so the buffer carries full channel
    // values even for translucent pixels. Alpha ends up in byte 3 of each pixel on a little-endian
    // machine.
    const QImage c = img.convertToFormat(QImage::Format_ARGB32);
    std::vector<uchar> out(size_t(c.width()) * c.height() * 4);
    for (int y = 0; y < c.height(); ++y)
        memcpy(out.data() + size_t(y) * c.width() * 4, c.constScanLine(y), size_t(c.width()) * 4);
    return out;
}

// Makes a one-row picture from grey levels: level 77 becomes 77, 77, 77, 255. Each pixel therefore
// adds three equal samples to a histogram over the colour bytes.
std::vector<uchar> greyBuffer(const QVector<int>& levels)
{
    std::vector<uchar> out;
    for (int v : levels)
        out.insert(out.end(), {uchar(v), uchar(v), uchar(v), 255});
    return out;
}

// A worker run whose kernel names are recorded, in order.
struct RecordedRun {
    // The direct connection runs the lambda inside the emit, on the emitting thread, so the names
    // are in request order and complete when process() returns. The lambda holds this, so the
    // object has to stay where it was built.
    explicit RecordedRun(int threads = 3) : controller(threads)
    {
        QObject::connect(&controller, &FilterWorkerController::threadWorkerRequested, &controller,
                         [this](FilterThreadWorkerReq* r) { kernels.append(r->name); }, Qt::DirectConnection);
    }
    // The list is cleared first, so afterwards it describes this call alone; an empty list means
    // that the result came without any kernel request. The controller is detached at the end
    // because several tests declare the worker before the RecordedRun, and such a worker outlives
    // the controller.
    QImage run(FilterWorker& worker, const QImage& src, const QVariantMap& parameters)
    {
        kernels.clear();
        worker.setController(&controller);
        QImage out = worker.process(worker.prepareSource(src), parameters, 0, 100);
        worker.setController(nullptr);
        return out;
    }
    FilterWorkerController controller;
    QStringList kernels;
};

using Bytes = QVector<int>;

// Narrows each int to a byte, so the tables must stay within 0..255; 256 would turn into 0.
std::vector<uchar> bytesOf(const Bytes& values)
{
    return std::vector<uchar>(values.begin(), values.end());
}

// The saturation kernel over one picture of 4-byte pixels against its 3-byte saved copy.
std::vector<uchar> saturated(int threads, const Bytes& working, const Bytes& saved, int saturation)
{
    // The kernel changes image in place and only reads copy. Items are pixels, so 16 working bytes
    // mean 4 items and need 12 saved bytes.
    std::vector<uchar> image = bytesOf(working);
    const std::vector<uchar> copy = bytesOf(saved);
    runItemKernel(threads, QStringLiteral("HDRSaturation"),
                  {{"image", ptr(image.data())}, {"srcimage", ptr(copy.data())}, {"saturation", saturation}},
                  int(image.size() / 4));
    return image;
}

// The saturation step written from its definition with doubles, one pixel at a time.
void plainSaturation(std::vector<uchar>& image, const std::vector<uchar>& saved, int saturation)
{
    // L is the weight of the pixel's own saturation and D that of the saved one when saturation is
    // zero or less: -40 gives L = 60 and D = 40, and 0 gives 100 and 0. Above zero L is the
    // strength of the boost and D is not used.
    saturation = std::clamp(saturation, -100, 100);
    const int L = saturation > 0 ? saturation : saturation + 100;
    const int D = 100 - L;
    for (size_t k = 0; k < image.size() / 4; ++k) {
        uchar* p = image.data() + k * 4;
        const uchar* o = saved.data() + k * 3;
        const int omax = std::max({o[0], o[1], o[2]}), omin = std::min({o[0], o[1], o[2]});
        // Saturation is an integer in 0..255, and a black pixel gets 0 because the division by its
        // maximum would fail. A saved 100, 90, 80 gives 20 * 255 / 100 = 51.
        const int so = omax == 0 ? 0 : (omax - omin) * 255 / omax;
        const int p0 = p[0], p1 = p[1], p2 = p[2];
        const int v = std::max({p0, p1, p2});
        const int c = v - std::min({p0, p1, p2});
        const int s = v == 0 ? 0 : c * 255 / v;
        // The hue circle has 24576 units, 4096 for each of six sectors. Grey has no hue and keeps
        // 0, which is why a positive saturation tints it in favour of byte 0. The first branch can
        // go negative, so a full turn is added before the modulo: 180, 60, 180 gives -4096 and
        // ends as 20480, sector 5. On a tie the earlier channel's branch wins.
        int h = 0;
        if (c != 0)
            h = v == p0 ? ((p1 - p2) * 4096 / c + 24576) % 24576
                : v == p1 ? (p2 - p0) * 4096 / c + 8192
                          : (p0 - p1) * 4096 / c + 16384;
        double sn;
        if (saturation > 0) {
            // The boost grows with the pixel's darkness and with the room left above s, and is
            // nothing at v = 255. Grey 100 at saturation 50: (1 - 100/255) * 127.5 * 0.5 is 38.75,
            // rounded to 39, and the pixel becomes 100, 84, 84.
            sn = std::floor((1.0 - v / 255.0) * ((255.0 - s) * 0.5) * L / 100.0 + s + 0.5);
        } else {
            // At -100 this is the saved saturation alone. When the pixel is now brighter than its
            // saved copy, that saturation is first scaled down with integer division: 250, 10, 10
            // against a saved 100, 90, 80 has so = 51, then 51 * 100 / 251 = 20, and comes out as
            // 250, 230, 229.
            sn = std::floor(((100.0 - D) * s + double(so) * D) / 100.0 + 0.5);
            if (v > omax)
                sn = std::floor((double(int(sn) * omax / (v + 1)) * D + L * sn) / 100.0 + 0.5);
        }
        const int sat = std::clamp(int(sn), 0, 255);
        // Zero saturation needs its own exit because the shifts below lose a little: with v = 100
        // and sat = 0, 100 * 255 >> 8 is 99, so a grey pixel would get unequal bytes.
        if (sat == 0) {
            p[0] = p[1] = p[2] = uchar(v);
            continue;
        }
        // Bits 12 and up of h choose the sector and the eight bits below them are the position
        // inside it: h = 1365 is sector 0 with f = 85. The shifts truncate, and the kernel has to
        // match them exactly.
        const int f = (h >> 4) & 255;
        const int pp = (v * (255 - sat)) >> 8;
        const int qq = (v * (65535 - f * sat)) >> 16;
        const int tt = (v * (65535 - (255 - f) * sat)) >> 16;
        // One row per sector, with v in the place of the largest channel. Only bytes 0 to 2 are
        // written, so byte 3 keeps its value.
        const int b[6][3] = {{v, tt, pp}, {qq, v, pp}, {pp, v, tt}, {pp, qq, v}, {tt, pp, v}, {v, pp, qq}};
        for (int i = 0; i < 3; ++i)
            p[i] = uchar(b[(h >> 12) % 6][i]);
    }
}

// Type 1 selects the tone mapping stage; mapWithoutTypeTakesHistStage shows what happens when the
// key is absent. Passing 0 for vibrance and brightness leaves that stage's result alone to
// compare.
QVariantMap hdrMap(int amount, int radius, int vibrance, int brightness)
{
    return {{"type", 1}, {"amount", amount}, {"radius", radius}, {"vibrance", vibrance}, {"skintones", true},
            {"brightness", brightness}};
}

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row, so the two names must stay in
// step.
class TestHdrFilter : public QObject {
    Q_OBJECT

private slots:
    void clipRangeAndStretchTable_data();
    void clipRangeAndStretchTable();
    void curveTableEnds_data();
    void curveTableEnds();
    void meanBranchesSplitAt128();
    void uniformExtremesStayPut_data();
    void uniformExtremesStayPut();
    void radiusZeroSkipsBlurButLooksUp();
    void effectKernelsAreRegistered();
    void copyKernel_data();
    void copyKernel();
    void copyKernelStopsAfterTheCanceledRow();
    void saturationKernel_data();
    void saturationKernel();
    void saturationMatchesItsDefinition_data();
    void saturationMatchesItsDefinition();
    void saturationIsLimited_data();
    void saturationIsLimited();
    void saturationKernelRunsThroughACancel();
    void meanKernelHandValues();
    void blurKernelHandValues();
    void blurKernelStopsAfterTheForwardSweep_data();
    void blurKernelStopsAfterTheForwardSweep();
    void blurDecay();
    void sameBufferForAnyBandCount();
    void settingsAreLimited();

    // From here on the tests go through FilterHDRWorker instead of FilterHDR or a single kernel.
    void stageRadiusFollowsShorterSide();
    void stagesAndCache();
    void vibranceZeroDropsCachedStage();
    void amountZeroKeepsSourceThroughHdr();
    void mapWithoutTypeTakesHistStage();
    void brightnessBeyondHundred_data();
    void brightnessBeyondHundred();
    void brightnessCurve();
    void badParameters_data();
    void badParameters();
    void translucentPixelsStayValid();
    void presetLevels();
    void presetBatchCombo();
    void resetCacheRunsEverythingAgain();
};

void TestHdrFilter::clipRangeAndStretchTable_data()
{
    QTest::addColumn<QVector<int>>("levels");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");

    QTest::newRow("small picture clips nothing") << QVector<int>{50, 80, 100, 150} << 50 << 150;
    // 1000 pixels: threshold 3 samples; one pixel (3 samples) does not exceed it.
    QVector<int> thousand(1000, 120);
    // Samples are counted inward from both ends. Level 0 brings 3, which does not exceed 3; level
    // 10 brings the sum to 6, so lo is 10. From the top, 250 is passed over in the same way and hi
    // is 240.
    thousand[0] = 0;
    thousand[1] = 10;
    thousand[2] = 250;
    thousand[3] = 240;
    QTest::newRow("threshold must be exceeded") << thousand << 10 << 240;
    // With lo equal to hi the stretch would divide by zero. The full range 0..255 makes the table
    // an identity: 256 * 77 / 255 is 77, and 255 gives 256, clamped to 255.
    QTest::newRow("uniform resets to full range") << QVector<int>(30, 77) << 0 << 255;
}

void TestHdrFilter::clipRangeAndStretchTable()
{
    QFETCH(QVector<int>, levels);
    QFETCH(int, lo);
    QFETCH(int, hi);
    std::vector<uchar> buffer = greyBuffer(levels);
    FilterWorkerController controller(3);
    FilterHDR filter;
    filter.setController(&controller);
    // The -1 start values lie outside the range of levels, so an output that is not written fails
    // the comparison.
    int gotLo = -1, gotHi = -1;
    filter.histogramClipRange(buffer.data(), levels.size(), 1, 4, gotLo, gotHi, 0, 100);
    QCOMPARE(gotLo, lo);
    QCOMPARE(gotHi, hi);
    uchar table[256];
    filter.stretchLevels(buffer.data(), levels.size(), 1, 4, gotLo, gotHi, table, 0, 100);
    // Probes both clip points, the middle and the two table ends. For 10..240 the middle level 125
    // gives 256 * 115 / 230 = 128; levels below lo go negative and clamp to 0, and hi itself gives
    // 256 and clamps to 255.
    for (int i : {0, lo, (lo + hi) / 2, hi, 255})
        QCOMPARE(int(table[i]), std::clamp(256 * (i - lo) / (hi - lo), 0, 255));
    // stretchLevels rewrites the buffer through the table it built, so the old values are taken
    // from levels. Alpha must not pass through the table.
    for (int i = 0; i < levels.size(); ++i) {
        QCOMPARE(int(buffer[size_t(i) * 4]), int(table[levels[i]]));
        QCOMPARE(int(buffer[size_t(i) * 4 + 3]), 255);
    }
}

void TestHdrFilter::curveTableEnds_data()
{
    QTest::addColumn<float>("strength");
    QTest::newRow("weak") << 10.0f;
    QTest::newRow("default") << 59.2896f;
    QTest::newRow("full") << 100.0f;
}

void TestHdrFilter::curveTableEnds()
{
    QFETCH(float, strength);
    // The table has one entry for each pair of pixel level and surrounding mean, at level * 256 +
    // mean.
    std::vector<uchar> table(65536);
    FilterHDR::buildContrastTable(table.data(), strength, 0);
    for (int l = 0; l < 256; ++l) {
        // Black and white are fixed points at every mean and strength; uniformExtremesStayPut
        // relies on this.
        QCOMPARE(int(table[0 * 256 + l]), 0);
        QCOMPARE(int(table[255 * 256 + l]), 255);
    }
}

void TestHdrFilter::meanBranchesSplitAt128()
{
    std::vector<uchar> table(65536);
    FilterHDR::buildContrastTable(table.data(), 100.0f, 0);
    // e = 100: p = 10^(|2c - 1| * 2). Pixel level 100 (b = 100/255).
    const float b = 100.0f / 255.0f;
    // 127 and 128 are equally far from the middle, so both exponents are about 1.018 and only the
    // branch differs: level 100 becomes 98 at mean 128 and 101 at mean 127. The arithmetic stays
    // in float, like the table's, because the truncation to int could otherwise land on a
    // neighbouring value.
    const float c128 = 128.0f / 255.0f, c127 = 127.0f / 255.0f;
    const float p128 = std::pow(10.0f, std::fabs(2 * c128 - 1) * 2.0f);
    const float p127 = std::pow(10.0f, std::fabs(2 * c127 - 1) * 2.0f);
    QCOMPARE(int(table[100 * 256 + 128]), int(std::pow(b, p128) * 255.0f));
    QCOMPARE(int(table[100 * 256 + 127]), int((1.0f - std::pow(1.0f - b, p127)) * 255.0f));
    // Bright surroundings darken, dark ones brighten.
    QVERIFY(table[100 * 256 + 128] < 100);
    QVERIFY(table[100 * 256 + 127] > 100);
}

void TestHdrFilter::uniformExtremesStayPut_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("black") << 0;
    QTest::newRow("white") << 255;
}

void TestHdrFilter::uniformExtremesStayPut()
{
    QFETCH(int, level);
    const QImage src = solid(20, 12, grey(level));
    std::vector<uchar> buffer = bufferOf(src);
    const std::vector<uchar> before = buffer;
    FilterWorkerController controller(3);
    FilterHDR filter;
    filter.setController(&controller);
    ToneMappingSettings settings;
    settings.scales[0].strength = 100.0f;
    settings.scales[0].radius = 3.0f;
    // The second scale is switched on as well, so the picture has to survive two rounds of the
    // curve without losing a level. Alpha is part of the comparison.
    settings.scales[1].enabled = true;
    filter.setSettings(settings);
    filter.processBuffer(buffer.data(), 20, 12, 0, 100);
    QVERIFY(buffer == before);
}

void TestHdrFilter::radiusZeroSkipsBlurButLooksUp()
{
    const QImage src = generatedPicture(9, 7, 3);
    std::vector<uchar> buffer = bufferOf(src);
    std::vector<uchar> expected = buffer;
    FilterWorkerController controller(3);
    QStringList kernels;
    QObject::connect(&controller, &FilterWorkerController::threadWorkerRequested, &controller,
                     [&kernels](FilterThreadWorkerReq* r) { kernels.append(r->name); }, Qt::DirectConnection);
    FilterHDR filter;
    filter.setController(&controller);
    ToneMappingSettings settings;
    // Stretching would change the bytes before the lookup; without it the expected buffer can be
    // worked out from the source bytes.
    settings.stretch = false;
    settings.scales[0].radius = 0.0f;
    filter.setSettings(settings);
    filter.processBuffer(buffer.data(), 9, 7, 0, 100);
    // With no blur in between, the mean plane reaches the lookup as it was computed, so each pixel
    // is its own surroundings.
    QCOMPARE(kernels, (QStringList{"HDRMean", "HDRLookup"}));
    // By hand: each colour byte through the table at the pixel's own rounded grey mean.
    const uchar* table = filter.table(0);
    for (size_t i = 0; i < expected.size(); i += 4) {
        const int m = int(std::floor((expected[i] + expected[i + 1] + expected[i + 2]) / 3.0 + 0.5));
        for (int c = 0; c < 3; ++c)
            expected[i + c] = table[expected[i + c] * 256 + m];
    }
    QVERIFY(buffer == expected);
}

// All five kernels of the HDR effect are in every band thread's table, on the CPU.
void TestHdrFilter::effectKernelsAreRegistered()
{
    // Both checks are needed: value() gives false for a missing key, so the second alone would
    // pass for a kernel that is not in the table at all.
    const QHash<QString, bool> flags = FilterThreadWorker(nullptr).gpuFlags();
    for (const char* name : {"HDRCopy", "HDRMean", "HDRBlur", "HDRLookup", "HDRSaturation"}) {
        QVERIFY2(flags.contains(name), name);
        QVERIFY2(!flags.value(name), name);
    }
}

void TestHdrFilter::copyKernel_data()
{
    QTest::addColumn<int>("srcBytes");
    QTest::addColumn<int>("dstBytes");
    QTest::addColumn<Bytes>("expected");
    // 2 x 2 pixels; the source bytes count up from 0, the destination starts at 238.
    QTest::newRow("3 to 3") << 3 << 3 << Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QTest::newRow("4 to 3: the saved copy is packed") << 4 << 3 << Bytes{0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    QTest::newRow("3 to 4: every fourth byte untouched")
        << 3 << 4 << Bytes{0, 1, 2, 238, 3, 4, 5, 238, 6, 7, 8, 238, 9, 10, 11, 238};
}

void TestHdrFilter::copyKernel()
{
    QFETCH(int, srcBytes);
    QFETCH(int, dstBytes);
    QFETCH(Bytes, expected);
    std::vector<uchar> src(size_t(4 * srcBytes));
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uchar(i);
    // With 3 and 16 threads there are more threads than rows, so surplus bands must not copy
    // anything twice or out of bounds.
    for (int threads : {1, 3, 16}) {
        std::vector<uchar> dst(size_t(4 * dstBytes), 238);
        runItemKernel(threads, QStringLiteral("HDRCopy"),
                      {{"width", 2}, {"src", ptr(src.data())}, {"srcbytes", srcBytes}, {"dst", ptr(dst.data())},
                       {"dstbytes", dstBytes}},
                      2);
        QVERIFY2(dst == bytesOf(expected), qPrintable(QString::number(threads)));
    }
}

// The copy polls after each row, so a canceled run copies its first row and stops.
void TestHdrFilter::copyKernelStopsAfterTheCanceledRow()
{
    // Three rows of two pixels: 24 source bytes at 4 per pixel and 18 destination bytes at 3. The
    // first row is thus the first 6 destination bytes.
    std::vector<uchar> src(24, 9);
    std::vector<uchar> dst(18, 0);
    QImage unused = solid(1, 1, 0);
    QVERIFY(runCanceled([&](FilterThreadWorker* worker) {
        QVERIFY(worker->isCanceled());
        runSingleBand(worker, QStringLiteral("HDRCopy"), unused, unused,
                      {{"width", 2}, {"src", ptr(src.data())}, {"srcbytes", 4}, {"dst", ptr(dst.data())},
                       {"dstbytes", 3}},
                      "startN", "endN", 3);
    }));
    QVERIFY(std::all_of(dst.begin(), dst.begin() + 6, [](uchar b) { return b == 9; }));
    QVERIFY(std::all_of(dst.begin() + 6, dst.end(), [](uchar b) { return b == 0; }));
}

void TestHdrFilter::saturationKernel_data()
{
    QTest::addColumn<Bytes>("working");
    QTest::addColumn<Bytes>("saved");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<Bytes>("expected");
    const Bytes greys{100, 100, 100, 7, 0, 0, 0, 9, 255, 255, 255, 1, 37, 37, 37, 200};
    const Bytes savedGreys{50, 50, 50, 0, 0, 0, 200, 200, 200, 37, 37, 37};
    // All saturations involved are 0, so any blend of them is 0 and the greys pass unchanged. The
    // four different values in byte 3 would reveal a write to it.
    QTest::newRow("grey on grey keeps its value") << greys << savedGreys << -40 << greys;
    // Hue 0: byte 0 stays V, bytes 1 and 2 become t and p of sector 0.
    QTest::newRow("positive saturation tints grey")
        << greys << savedGreys << 50 << Bytes{100, 84, 84, 7, 0, 0, 0, 9, 255, 255, 255, 1, 37, 29, 28, 200};
    // The first three have V <= Omax and take So with their own hue and value; the last has
    // V > Omax and takes So scaled by Omax / (V + 1).
    QTest::newRow("-100 restores the saved saturation")
        << Bytes{200, 100, 50, 33, 60, 200, 90, 255, 30, 40, 120, 0, 250, 10, 10, 17}
        << Bytes{10, 240, 120, 200, 210, 100, 130, 0, 60, 100, 90, 80} << -100
        << Bytes{200, 73, 8, 33, 95, 200, 118, 255, 0, 14, 120, 0, 250, 230, 229, 17};
    // Even at 0 a coloured pixel goes through hue and back, and truncation can cost a level: 180,
    // 180, 60 has s = 170 and sector 1, and comes out as 179, 180, 59. Grey takes the zero exit
    // and stays exact.
    QTest::newRow("hue ties take the first channel's rule")
        << Bytes{180, 180, 60, 5, 180, 60, 180, 6, 60, 180, 180, 7, 90, 90, 90, 8}
        << Bytes{180, 180, 60, 180, 60, 180, 60, 180, 180, 90, 90, 90} << 0
        << Bytes{179, 180, 59, 5, 180, 59, 179, 6, 59, 179, 180, 7, 90, 90, 90, 8};
}

void TestHdrFilter::saturationKernel()
{
    QFETCH(Bytes, working);
    QFETCH(Bytes, saved);
    QFETCH(int, saturation);
    QFETCH(Bytes, expected);
    for (int threads : {1, 3, 16})
        QVERIFY2(saturated(threads, working, saved, saturation) == bytesOf(expected),
                 qPrintable(QString::number(threads)));
    // Sixteen copies in a row: long bands take eight pixels at a time, short ones one.
    Bytes manyWorking, manySaved, manyExpected;
    // Four pixels cannot fill a group of eight, so the wide path is reached only by repeating
    // them, here to 64.
    for (int copy = 0; copy < 16; ++copy) {
        manyWorking += working;
        manySaved += saved;
        manyExpected += expected;
    }
    for (int threads : {1, 3, 16})
        QVERIFY2(saturated(threads, manyWorking, manySaved, saturation) == bytesOf(manyExpected),
                 qPrintable(QString::number(threads)));
}

void TestHdrFilter::saturationMatchesItsDefinition_data()
{
    QTest::addColumn<int>("saturation");
    for (int saturation : {-100, -73, -40, -1, 0, 1, 37, 100})
        QTest::newRow(qPrintable(QString::number(saturation))) << saturation;
}

// Every road (sixteen, eight and one pixel at a time) over an odd count of pixels: edge levels,
// ties, greys and a spread of colours, each pixel against a saved copy of another.
void TestHdrFilter::saturationMatchesItsDefinition()
{
    QFETCH(int, saturation);
    const int levels[] = {0, 1, 2, 127, 128, 200, 254, 255};
    Bytes working, saved;
    quint32 seed = 12345;
    // A fixed seed and unsigned wrap-around give the same bytes in every run. Each call takes bits
    // 16 to 23 of the new state.
    auto next = [&seed] { return int((seed = seed * 1103515245u + 12345u) >> 16) & 255; };
    for (int a : levels)
        for (int b : levels)
            for (int c : {0, 128, 255}) {
                // These loops give 8 * 8 * 3 = 192 pixels. The elements of a braced list are
                // evaluated from left to right, so the order of the next() calls is fixed here and
                // below.
                working += {a, b, c, next()};
                saved += {c, a, b};
            }
    // Enough pixels that every band's progress runs are long enough for the wide roads.
    for (int k = 0; k < 40001 - 192; ++k) {
        const int v = next();
        working += {v, k % 5 == 0 ? v : next(), k % 7 == 0 ? v : next(), next()};
        saved += {next(), next(), k % 3 == 0 ? 0 : next()};
    }
    std::vector<uchar> expected = bytesOf(working);
    plainSaturation(expected, bytesOf(saved), saturation);
    // Keeps the comparison below from passing on a kernel that does nothing. It holds at
    // saturation 0 too, because of the level lost in the hue conversion.
    QVERIFY(expected != bytesOf(working));
    for (int threads : {1, 3, 16})
        QVERIFY2(saturated(threads, working, saved, saturation) == expected, qPrintable(QString::number(threads)));
}

void TestHdrFilter::saturationIsLimited_data()
{
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("limit");
    QTest::newRow("-300") << -300 << -100;
    QTest::newRow("-100") << -100 << -100;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("300") << 300 << 100;
}

// Unlimited, 300 lifts the dark pixel's saturation past 255 and -300 the restored one, and p
// wraps; limited, every pixel keeps its value as its largest byte and its byte 3.
void TestHdrFilter::saturationIsLimited()
{
    QFETCH(int, saturation);
    QFETCH(int, limit);
    // Pixel 20, 15, 10 has s = 127. A factor of 300 would lift it to about 304, beyond a byte,
    // while the limit of 100 gives 186.
    const Bytes working{20, 15, 10, 40, 100, 90, 80, 250, 12, 200, 7, 3, 128, 128, 0, 128};
    const Bytes saved{20, 15, 10, 200, 0, 0, 0, 255, 0, 90, 10, 10};
    // The limited run uses another thread count, so the comparison also covers the band split.
    const std::vector<uchar> out = saturated(3, working, saved, saturation);
    QVERIFY(out == saturated(1, working, saved, limit));
    for (int k = 0; k < 4; ++k) {
        const int v = std::max({working[4 * k], working[4 * k + 1], working[4 * k + 2]});
        QCOMPARE(int(std::max({out[size_t(4 * k)], out[size_t(4 * k + 1)], out[size_t(4 * k + 2)]})), v);
        QCOMPARE(int(out[size_t(4 * k + 3)]), working[4 * k + 3]);
    }
}

// The saturation pass does not poll: a canceled run still corrects every pixel of its band.
void TestHdrFilter::saturationKernelRunsThroughACancel()
{
    // All four pixels change at -100, so a pass that stopped early would leave a visible
    // difference.
    const Bytes working{200, 100, 50, 33, 60, 200, 90, 255, 30, 40, 120, 0, 250, 10, 10, 17};
    const Bytes saved{10, 240, 120, 200, 210, 100, 130, 0, 60, 100, 90, 80};
    std::vector<uchar> image = bytesOf(working);
    const std::vector<uchar> copy = bytesOf(saved);
    QImage unused = solid(1, 1, 0);
    QVERIFY(runCanceled([&](FilterThreadWorker* worker) {
        runSingleBand(worker, QStringLiteral("HDRSaturation"), unused, unused,
                      {{"image", ptr(image.data())}, {"srcimage", ptr(copy.data())}, {"saturation", -100}}, "startN",
                      "endN", 4);
    }));
    QVERIFY(image == saturated(1, working, saved, -100));
    QVERIFY(image != bytesOf(working));
}

void TestHdrFilter::meanKernelHandValues()
{
    // The thirds fall on both sides of one half: 61 / 3 rounds down to 20 and 1 / 3 to 0, while 5
    // / 3 rounds up to 2 and 302 / 3 to 101. Byte 3 is 0 and takes no part in the mean.
    std::vector<uchar> pixels{10, 20, 31, 0, 0, 0, 1, 0, 255, 254, 254, 0, 1, 2, 2, 0, 100, 101, 101, 0};
    std::vector<uchar> mean(5, 99);
    FilterWorkerController controller(2);
    FilterHDR filter;
    filter.setController(&controller);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("HDRMean");
    filter.runKernelN(&request, {{"src", ptr(pixels.data())}, {"dst", ptr(mean.data())}, {"srcbytes", 4}, {"width", 5}},
                      1, 0, 100);
    QCOMPARE(mean, (std::vector<uchar>{20, 0, 254, 2, 101}));
}

void TestHdrFilter::blurKernelHandValues()
{
    const std::vector<uchar> plane{10, 200, 30, 40, 250, 0, 255, 128, 64, 1, 90, 90, 90, 200, 7};
    // The plane after both passes: each row swept forward and back, then each column. The passes
    // work in place and a line depends on itself alone within a pass, so bands of whole lines give
    // the same bytes for any thread count, even with more threads than lines.
    const std::vector<uchar> expected{10, 84, 85, 100, 130, 25, 87, 87, 91, 96, 38, 88, 89, 93, 94};
    for (int threads : {1, 3, 16}) {
        std::vector<uchar> data = plane;
        FilterWorkerController controller(threads);
        FilterHDR filter;
        filter.setController(&controller);
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("HDRBlur");
        request.srcWidth = 5;
        request.srcHeight = 3;
        filter.runKernelRowsThenColumns(&request, {{"a", 40000u}, {"data", ptr(data.data())}}, true, 0, 100);
        QCOMPARE(data, expected);
    }
}

void TestHdrFilter::blurKernelStopsAfterTheForwardSweep_data()
{
    QTest::addColumn<int>("pass");
    QTest::newRow("rows") << 1;
    QTest::newRow("columns") << 2;
}

// A canceled blur polls after the forward sweep of its first line: that line keeps the forward
// sweep alone (no backward sweep), every other line is untouched.
void TestHdrFilter::blurKernelStopsAfterTheForwardSweep()
{
    QFETCH(int, pass);
    const bool rows = pass == 1;
    const std::vector<uchar> plane{10, 200, 30, 40, 250, 0, 255, 128, 64, 1, 90, 90, 90, 200, 7};
    const int width = 5, height = 3;
    const quint32 a = 40000u;
    // The forward sweep of the first line, as its definition gives it.
    std::vector<uchar> expected = plane;
    // The first row is 5 values one byte apart, the first column 3 values one row apart.
    const int n = rows ? width : height;
    const int stride = rows ? 1 : width;
    // t is the running value with eight fraction bits, and only its top byte is stored. In the
    // first row 200 becomes 84 (t = 21511) and the next value 30 becomes 62. The weights add up to
    // 65535 and t is at most 65280, so the sum fits in 32 unsigned bits.
    quint32 t = quint32(expected[0]) * 256u;
    for (int i = 1; i < n; ++i) {
        const quint32 u = quint32(expected[size_t(i * stride)]) * 256u * (65535u - a) + t * a;
        t = u >> 16;
        expected[size_t(i * stride)] = uchar(t >> 8);
    }
    QVERIFY(expected != plane);
    std::vector<uchar> data = plane;
    // Has the plane's size but not its pixels, which reach the kernel through data.
    QImage shape(width, height, QImage::Format_Grayscale8);
    QVERIFY(runCanceled([&](FilterThreadWorker* worker) {
        QVERIFY(worker->isCanceled());
        runSingleBand(worker, QStringLiteral("HDRBlur"), shape, shape,
                      {{"a", a}, {"data", ptr(data.data())}, {"pass", pass}}, rows ? "startY" : "startX",
                      rows ? "endY" : "endX", rows ? height : width);
    }));
    QCOMPARE(data, expected);
}

void TestHdrFilter::blurDecay()
{
    // The decay is the weight of the running value out of 65535, so a larger one blurs wider.
    // Radii of zero or less give 0. By the sweep's formula, running with 0 would still turn a 100
    // into 99, so it is not the same as skipping the blur.
    QCOMPARE(FilterHDR::blurDecay(80.0f), 63949u);
    QCOMPARE(FilterHDR::blurDecay(0.0f), 0u);
    QCOMPARE(FilterHDR::blurDecay(-5.0f), 0u);
}

void TestHdrFilter::sameBufferForAnyBandCount()
{
    // Neither 61 nor 37 divides by 3 or 16, so the bands are of uneven size in both directions.
    const QImage src = generatedPicture(61, 37, 7);
    std::vector<uchar> reference;
    for (int threads : {1, 3, 16}) {
        std::vector<uchar> buffer = bufferOf(src);
        FilterWorkerController controller(threads);
        FilterHDR filter;
        filter.setController(&controller);
        ToneMappingSettings settings;
        settings.scales[0].radius = 6.0f;
        filter.setSettings(settings);
        filter.processBuffer(buffer.data(), 61, 37, 0, 100);
        // The single-threaded run comes first and becomes the reference, after a check that the
        // filter changed the picture at all.
        if (reference.empty()) {
            reference = buffer;
            QVERIFY(buffer != bufferOf(src));
        } else {
            QVERIFY2(buffer == reference, qPrintable(QString::number(threads)));
        }
    }
}

void TestHdrFilter::settingsAreLimited()
{
    // No controller is set: the setters limit their values without one, and settings() returns the
    // limited values.
    FilterHDR filter;
    filter.setScaleStrength(0, -20.0f);
    filter.setScaleRadius(0, 20000.0f);
    filter.setCurveMode(7);
    filter.setReservedA(300);
    QCOMPARE(filter.settings().scales[0].strength, 0.0f);
    QCOMPARE(filter.settings().scales[0].radius, 10000.0f);
    QCOMPARE(filter.settings().curveMode, 1);
    QCOMPARE(filter.settings().reservedA, 100);
    filter.setCurveMode(-1);
    QCOMPARE(filter.settings().curveMode, 0);
    QVERIFY(filter.process(generatedPicture(4, 4), {}, 0, 100).isNull());
}

void TestHdrFilter::stageRadiusFollowsShorterSide()
{
    // The radius is scaled by the shorter side over 1024: 100 * 1536 / 1024 = 150 in either
    // orientation. The long side of 4000 has no influence.
    QCOMPARE(FilterHDRWorker::stageRadius(100, QSize(2048, 1536)), 150.0f);
    QCOMPARE(FilterHDRWorker::stageRadius(100, QSize(1536, 2048)), 150.0f);
    QCOMPARE(FilterHDRWorker::stageRadius(10, QSize(1024, 4000)), 10.0f);
}

void TestHdrFilter::stagesAndCache()
{
    const QImage src = generatedPicture(48, 32, 5);
    FilterHDRWorker worker;
    RecordedRun run;
    const QImage first = run.run(worker, src, hdrMap(50, 100, 50, 0));
    QVERIFY(run.kernels.contains("HDRMean"));
    QVERIFY(run.kernels.contains("HDRLookup"));
    QVERIFY(run.kernels.size() > 3);
    QVERIFY(first != src.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    const QImage again = run.run(worker, src, hdrMap(50, 100, 50, 0));
    // Same picture and same parameters: the finished stages are reused and no kernel is requested.
    QCOMPARE(run.kernels, QStringList());
    QCOMPARE(again, first);

    const QImage brighter = run.run(worker, src, hdrMap(50, 100, 50, 40));
    // Brightness is applied last, as one table pass over the cached stages. Its result is not
    // kept, so the same request runs Lut again below.
    QCOMPARE(run.kernels, QStringList{"Lut"});
    QVERIFY(brighter != first);
    const QImage brighterAgain = run.run(worker, src, hdrMap(50, 100, 50, 40));
    QCOMPARE(run.kernels, QStringList{"Lut"});
    QCOMPARE(brighterAgain, brighter);
    // Brightness on the cached stages is the brightness of a whole first run.
    FilterHDRWorker fresh;
    QCOMPARE(run.run(fresh, src, hdrMap(50, 100, 50, 40)), brighter);
    // The brightness pass never wrote into the cached stage.
    QCOMPARE(run.run(worker, src, hdrMap(50, 100, 50, 0)), first);

    // Only vibrance changes, so its stage is computed again from the cached HDR stage, and no mean
    // or histogram is needed. A new amount, further down, invalidates the HDR stage itself.
    run.run(worker, src, hdrMap(50, 100, 70, 0));
    QVERIFY(!run.kernels.isEmpty());
    QVERIFY(!run.kernels.contains("HDRMean"));
    QVERIFY(!run.kernels.contains("HistogramRGB"));

    run.run(worker, src, hdrMap(80, 100, 70, 0));
    QVERIFY(run.kernels.contains("HDRMean"));
}

void TestHdrFilter::vibranceZeroDropsCachedStage()
{
    const QImage src = generatedPicture(40, 30, 9);
    FilterHDRWorker worker;
    RecordedRun run;
    const QImage withVibrance = run.run(worker, src, hdrMap(50, 100, 50, 0));
    // Vibrance 0 needs no kernel, because the answer is the cached HDR stage. It also drops the
    // vibrance stage while keeping the HDR one, so going back to 50 recomputes just the former.
    const QImage plain = run.run(worker, src, hdrMap(50, 100, 0, 0));
    QCOMPARE(run.kernels, QStringList());
    QVERIFY(plain != withVibrance);
    // The stage is recomputed, not served from a stale entry.
    const QImage back = run.run(worker, src, hdrMap(50, 100, 50, 0));
    QVERIFY(!run.kernels.isEmpty());
    QVERIFY(!run.kernels.contains("HDRMean"));
    QCOMPARE(back, withVibrance);
}

void TestHdrFilter::amountZeroKeepsSourceThroughHdr()
{
    // The worker returns premultiplied images, so the source is converted first; otherwise the
    // comparison with the output would mix two formats.
    const QImage src = generatedPicture(40, 30, 2).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FilterHDRWorker worker;
    RecordedRun run;
    QCOMPARE(run.run(worker, src, hdrMap(0, 100, 0, 0)), src);
    QVERIFY(!run.kernels.contains("HDRMean"));
    const QImage brighter = run.run(worker, src, hdrMap(0, 100, 0, 60));
    QCOMPARE(run.kernels, QStringList{"Lut"});
    QVERIFY(qRed(brighter.pixel(3, 3)) >= qRed(src.pixel(3, 3)));
    QVERIFY(brighter != src);
    // Vibrance and brightness still act at amount 0; they then start from the source picture.
    const QImage vivid = run.run(worker, src, hdrMap(0, 100, 50, 0));
    QVERIFY(!run.kernels.isEmpty());
    QVERIFY(vivid != src);
}

void TestHdrFilter::mapWithoutTypeTakesHistStage()
{
    const QImage src = generatedPicture(20, 10, 4).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FilterHDRWorker worker;
    RecordedRun run;
    // Vibrance and brightness are absent as well and must count as no change, or the comparison
    // with the plain equalisation would fail.
    const QImage out = run.run(worker, src, {{"amount", 50}, {"radius", 100}});
    QVERIFY(!run.kernels.contains("HDRMean"));
    QVERIFY(run.kernels.contains("HistEqualizationCPU"));
    // The stage is the local equalisation of the same amount and radius, nothing more.
    FilterHistogramEqualizationWorker equalization;
    RecordedRun alone;
    QCOMPARE(out, alone.run(equalization, src, {{"amount", 50}, {"radius", 100}}));
}

void TestHdrFilter::brightnessBeyondHundred_data()
{
    QTest::addColumn<int>("beyond");
    QTest::addColumn<int>("limit");
    QTest::newRow("150 is 100") << 150 << 100;
    QTest::newRow("-150 is -100") << -150 << -100;
}

void TestHdrFilter::brightnessBeyondHundred()
{
    QFETCH(int, beyond);
    QFETCH(int, limit);
    const QImage src = generatedPicture(30, 20, 6);
    FilterHDRWorker worker;
    RecordedRun run;
    const QImage a = run.run(worker, src, hdrMap(50, 100, 0, beyond));
    const QImage b = run.run(worker, src, hdrMap(50, 100, 0, limit));
    QCOMPARE(a, b);
    // Half the limit must look different; otherwise a worker that ignored brightness would pass.
    QVERIFY(a != run.run(worker, src, hdrMap(50, 100, 0, limit / 2)));
}

void TestHdrFilter::brightnessCurve()
{
    const QImage src = row({grey(0), grey(64), grey(128), grey(200), grey(255)});
    FilterHDRWorker worker;
    RecordedRun run;
    // Amount and vibrance are 0, so only the brightness curve touches the greys, and the red
    // channel speaks for all three.
    const QImage up = run.run(worker, src, hdrMap(0, 100, 0, 100));
    const QImage down = run.run(worker, src, hdrMap(0, 100, 0, -100));
    for (int x = 0; x < 5; ++x) {
        const int v = qRed(src.pixel(x, 0));
        QCOMPARE(qRed(up.pixel(x, 0)), ColorUtil::blendSelf(v, ColorUtil::Screen, 100));
        QCOMPARE(qRed(down.pixel(x, 0)), ColorUtil::blendSelf(v, ColorUtil::Multiply, 100));
    }
    // Screen of a level with itself, in numbers: 191 * 191 = 36481, shifted right by 8 is 142, and
    // 255 - 142 = 113.
    QCOMPARE(qRed(up.pixel(1, 0)), 255 - ((64 - 255) * (64 - 255) >> 8));
}

void TestHdrFilter::badParameters_data()
{
    QTest::addColumn<QVariantMap>("bad");
    QTest::addColumn<QVariantMap>("limited");
    QTest::newRow("negative amount") << hdrMap(-40, 100, 0, 0) << hdrMap(0, 100, 0, 0);
    QTest::newRow("amount above 100") << hdrMap(400, 50, 0, 0) << hdrMap(100, 50, 0, 0);
    QTest::newRow("vibrance above 100") << hdrMap(50, 100, 300, 0) << hdrMap(50, 100, 100, 0);
    QTest::newRow("negative vibrance") << hdrMap(50, 100, -30, 0) << hdrMap(50, 100, 0, 0);
    QTest::newRow("negative radius skips the blur") << hdrMap(50, -8, 0, 0) << hdrMap(50, 0, 0, 0);
}

void TestHdrFilter::badParameters()
{
    QFETCH(QVariantMap, bad);
    QFETCH(QVariantMap, limited);
    const QImage src = generatedPicture(24, 18, 8);
    FilterHDRWorker worker;
    RecordedRun run;
    const QImage a = run.run(worker, src, bad);
    // Without the reset the second run could be answered from the stages of the first, and a
    // difference between the two maps would stay hidden.
    worker.resetCache(QVariant());
    const QImage b = run.run(worker, src, limited);
    // Two null images compare equal, so a run that failed both times has to be caught separately.
    QVERIFY(!a.isNull());
    QCOMPARE(a, b);
}

void TestHdrFilter::translucentPixelsStayValid()
{
    QImage src(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            src.setPixel(x, y, qRgba(x * 10, 255 - y * 12, 90, x < 12 ? 60 : 255));
    FilterHDRWorker worker;
    RecordedRun run;
    // The left half has alpha 60. In the premultiplied result no channel may exceed its pixel's
    // alpha, however far the full amount lifts the colour, and alpha itself stays as it was.
    const QImage out = run.run(worker, src, hdrMap(100, 10, 0, 0));
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(channelsWithinAlpha(out));
    QCOMPARE(qAlpha(out.pixel(3, 3)), 60);
}

void TestHdrFilter::presetLevels()
{
    FilterHDRWorker worker;
    FilterWorkerPreset* preset = worker.preset();
    QVERIFY(preset);
    // Twelve levels are three radii with four amounts each: level i has amount i % 4 and radius
    // group i / 4, so level 5 is 80 at radius 30. Only the first name of a group shows the radius,
    // and a separator stands before levels 4 and 8.
    QCOMPARE(preset->levelCount(), 12);
    QCOMPARE(preset->defaultLevel(), 2);
    QCOMPARE(preset->levelName(0, true), QStringLiteral("100% (radius=100)"));
    QCOMPARE(preset->levelName(1, true), QStringLiteral("80% "));
    QCOMPARE(preset->levelName(2, true), QStringLiteral("50% *"));
    QCOMPARE(preset->levelName(4, true), QStringLiteral("100% (radius=30)"));
    QCOMPARE(preset->levelName(5, true), QStringLiteral("80% *"));
    QCOMPARE(preset->levelName(9, true), QStringLiteral("80% *"));
    QCOMPARE(preset->levelName(11, true), QStringLiteral("30% "));
    for (int i = 0; i < 12; ++i)
        QCOMPARE(preset->hasSeparatorAt(i), i == 4 || i == 8);
    const int radii[12] = {100, 100, 100, 100, 30, 30, 30, 30, 10, 10, 10, 10};
    const int amounts[4] = {100, 80, 50, 30};
    for (int i = 0; i < 12; ++i) {
        // The preset belongs to the worker's state: a level set here shows up in what
        // presetProperty() returns.
        preset->setCurrentLevel(i);
        const ActionProperty p = worker.presetProperty();
        QCOMPARE(p.value("amount").toInt(), amounts[i % 4]);
        QCOMPARE(p.value("radius").toInt(), radii[i]);
    }
}

void TestHdrFilter::presetBatchCombo()
{
    FilterHDRWorker worker;
    const QList<FilterBatchParameter*> parameters = worker.batchParameters();
    QCOMPARE(parameters.size(), 1);
    auto* combo = dynamic_cast<FilterBatchComboParameter*>(parameters.first());
    QVERIFY(combo);
    QCOMPARE(combo->name(), QStringLiteral("amount"));
    const auto items = combo->items();
    // One nameless entry for off, twelve levels and two separators. The separators shift the
    // positions, so an entry's data, not its index, identifies the level.
    QCOMPARE(items.size(), 15);
    QCOMPARE(items.first().first, QString());
    QCOMPARE(items.first().second.toInt(), 0);
    // Index 5 is the separator after the first four levels. It is tested with isValid() because
    // toInt() on an invalid value also gives 0, the data of the off entry.
    QVERIFY(!items.at(5).second.isValid());
    QCOMPARE(items.at(1).first, QStringLiteral("100% (radius=100)"));
    QCOMPARE(items.at(3).second.toInt(), 3);

    // Data 0 means off, and any other value is the level plus one: 6 selects level 5, which is 80
    // at radius 30.
    combo->setCurrentData(0);
    ActionProperty off = worker.propertyFromBatchParameters(parameters);
    QCOMPARE(off.value("amount").toInt(), 0);
    QCOMPARE(off.value("radius").toInt(), 100);
    combo->setCurrentData(6);
    const ActionProperty level5 = worker.propertyFromBatchParameters(parameters);
    QCOMPARE(level5.value("amount").toInt(), 80);
    QCOMPARE(level5.value("radius").toInt(), 30);
    // The caller owns the objects in the list.
    qDeleteAll(parameters);
}

void TestHdrFilter::resetCacheRunsEverythingAgain()
{
    const QImage src = generatedPicture(30, 20, 1);
    FilterHDRWorker worker;
    RecordedRun run;
    const QImage first = run.run(worker, src, hdrMap(50, 100, 50, 0));
    worker.resetCache(QVariant());
    const QImage second = run.run(worker, src, hdrMap(50, 100, 50, 0));
    // The same request without the reset would record no kernels, as stagesAndCache shows.
    QVERIFY(run.kernels.contains("HDRMean"));
    QCOMPARE(second, first);
}

// The class is declared in this .cpp, so its generated moc code has to be included here, after the
// declaration, or the link fails.
QTEST_MAIN(TestHdrFilter)
#include "tst_hdrfilter.moc"
