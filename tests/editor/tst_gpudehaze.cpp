/*
 * Sends generated pictures and channels through a CPU kernel and through an OpenCL device and
 * compares what comes back. ColorMatrix, HighlightShadow, smoothing and clamping must agree byte
 * for byte, while restoration may differ by one step per channel. Inputs grow from fixed seeds, so
 * a failing case repeats with the same pixels. Image comparisons mostly go through the controller,
 * which reports how many runs a request took; tests that fill caller-owned buffers use a direct
 * request, which reports device errors. Some tests lower the default pixel limit to force a
 * picture into pieces, and cleanup() puts it back.
 */
#include "GpuTestSupport.h"
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "editor/kernels/MaxGrayValue.h"
#include "editor/filter/ColorMatrix.h"
#include "editor/filter/GpuKernelRunner.h"

#include <QtTest>

#include <cstdlib>

// The OpenCL roads of "ColorMatrix", "Dehaze" and "HighlightShadow" on the device the runner
// finds (pocl's CPU device admitted), against their CPU roads.
namespace {

using Bytes = QVector<uchar>;

// A linear congruential generator whose state wraps modulo 2^32 through unsigned arithmetic, so
// the same length and seed give the same bytes on every platform.
Bytes generatedBytes(int n, quint32 seed)
{
    Bytes b(n);
    quint32 s = seed;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        // Takes the top eight bits because the low ones repeat quickly: with an odd factor and an
        // odd addend, the lowest bit merely alternates between 0 and 1.
        b[i] = uchar(s >> 24);
    }
    return b;
}

} // namespace

class TestGpuDehaze : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void colorMatrixEveryClass_data();
    void colorMatrixEveryClass();
    void highlightShadow_data();
    void highlightShadow();
    void dehazeRestoration_data();
    void dehazeRestoration();
    void dehazeSmoothing_data();
    void dehazeSmoothing();
    void dehazeClamp();
    void dehazeAirlightReplaces();
    void dehazeOverSeveralLargePieces();
};

void TestGpuDehaze::initTestCase()
{
    // A failed check in initTestCase() makes Qt Test pass over all test functions, so a bundle
    // that cannot be registered shows up here and not as a row of kernel failures.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestGpuDehaze::init()
{
    GpuTest::startCase();
}

void TestGpuDehaze::cleanup()
{
    // The limit belongs to the class and not to one runner, so a value set by one data row would
    // carry into the next. Qt Test calls cleanup() after a failed row too, which a reset at the
    // end of the test body would miss.
    GpuKernelRunner::setDefaultPixelLimit(0);
}

void TestGpuDehaze::colorMatrixEveryClass_data()
{
    GpuTest::addSizeRows();
}

void TestGpuDehaze::colorMatrixEveryClass()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    DMX_REQUIRE_OPENCL_DEVICE();
    GpuKernelRunner::setDefaultPixelLimit(limit);
    const QImage src = generatedPicture(w, h, 21);
    ColorMatrix scale;
    scale.m[0][0] = 1.3f;
    scale.m[1][1] = 0.6f;
    scale.m[2][2] = 2.0f;
    ColorMatrix offset = scale;
    // The fractional offset makes both roads round, and the negative sign pushes dark green values
    // below zero, where both must clamp alike.
    offset.m[1][4] = -30.5f;
    offset.m[3][3] = 0.5f;
    ColorMatrix grey;
    grey.setGrayscale();
    ColorMatrix full;
    full.setHueRotation(47.0f);
    ColorMatrix halfAlpha;
    halfAlpha.m[3][3] = 0.5f;
    // The off-diagonal term mixes two channels, so this matrix is no longer a plain per-channel
    // scale even though its alpha factor is the same as in "offset".
    halfAlpha.m[0][1] = 0.2f;
    const QList<QPair<const char*, ColorMatrix>> cases{
        {"identity", ColorMatrix()}, {"scale", scale}, {"offset", offset},
        {"grey", grey},              {"full", full},   {"full with halved alpha", halfAlpha}};
    for (const auto& c : cases) {
        const QVariantMap p{{"matrix", QVariant::fromValue(c.second)}};
        const QImage cpu = runKernel(3, "ColorMatrix", src, p);
        const GpuTest::Run gpu = GpuTest::throughController(true, "ColorMatrix", src, p);
        // One run means that the device's result was accepted. After a device failure the
        // controller reruns the request on the CPU, and the pixels would match without the device
        // having done anything; the count is what tells the two apart.
        QVERIFY2(gpu.runs == 1, c.first);
        QVERIFY2(gpu.image == cpu, c.first);
    }
}

void TestGpuDehaze::highlightShadow_data()
{
    GpuTest::addSizeRows();
}

void TestGpuDehaze::highlightShadow()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    DMX_REQUIRE_OPENCL_DEVICE();
    GpuKernelRunner::setDefaultPixelLimit(limit);
    const QImage src = generatedPicture(w, h, 13);
    // The mask comes from the CPU kernel for both roads, so a difference below can only arise in
    // HighlightShadow itself. Requests carry just its address, so it has to outlive the loop.
    const QImage pattern = runKernel(1, "HighlightShadowMask", generatedPicture(w, h, 14), {});
    // Covers alphas of both signs, sizes up to 260, gammas below, at and above 1, and a last case
    // where both alphas are 0.
    const struct {
        int shadow;
        double shadowGamma;
        int highlight;
        double highlightGamma;
    } cases[] = {{50, 2.0, 50, 3.0}, {-80, 1.0, 130, 0.7}, {260, 2.5, -240, 1.0}, {0, 2.0, 0, 3.0}};
    for (const auto& c : cases) {
        const QVariantMap p{{"pattern", ptr(&pattern)},
                            {"shadowAlpha", c.shadow},
                            {"shadowGamma", c.shadowGamma},
                            {"highlightAlpha", c.highlight},
                            {"highlightGamma", c.highlightGamma}};
        const QImage cpu = runKernel(3, "HighlightShadow", src, p);
        const GpuTest::Run gpu = GpuTest::throughController(true, "HighlightShadow", src, p);
        QCOMPARE(gpu.runs, 1);
        QVERIFY2(gpu.image == cpu, qPrintable(QStringLiteral("shadow %1 highlight %2").arg(c.shadow).arg(c.highlight)));
    }
}

void TestGpuDehaze::dehazeRestoration_data()
{
    // The restoration cuts pieces by its own pixel limit; dehazeOverSeveralLargePieces cuts it.
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("1x1") << 1 << 1;
    QTest::newRow("7x5") << 7 << 5;
    QTest::newRow("33x21") << 33 << 21;
}

void TestGpuDehaze::dehazeRestoration()
{
    QFETCH(int, w);
    QFETCH(int, h);
    DMX_REQUIRE_OPENCL_DEVICE();
    const QImage src = generatedPicture(w, h, 17);
    // One byte per pixel with no row padding: the value for (x, y) is at y * w + x.
    const Bytes dark = generatedBytes(w * h, 18);
    const QList<QVariantMap> cases{
        {{"amount", 100}},
        {{"amount", 60}, {"inverse", true}, {"tolerance", 10}},
        {{"amount", 85}, {"skintones", true}},
        {{"amount", 100}, {"airlight", 0}},
    };
    // Each map is taken by value, so the keys inserted below go into a copy and the constant list
    // keeps its cases.
    for (QVariantMap p : cases) {
        p.insert("type", 8);
        p.insert("dark", ptr(dark.data()));
        // The airlight is the brightest byte of the dark channel, raised to at least 1. The last
        // case brings its own 0, which must stay so that both roads meet a zero airlight.
        if (!p.contains("airlight"))
            p.insert("airlight", qMax(1, maxGrayValue(QSize(w, h), dark.constData())));
        const QImage cpu = runKernel(3, "DehazeNogpu", src, p);
        const GpuTest::Run gpu = GpuTest::throughController(true, "Dehaze", src, p);
        QCOMPARE(gpu.runs, 1);
        QVERIFY(largestChannelDifference(gpu.image, cpu) <= 1);
    }
}

void TestGpuDehaze::dehazeSmoothing_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    // Thin shapes leave one of the two smoothing directions without neighbours: a single row has
    // none above or below, a single column none beside it.
    QTest::newRow("one pixel") << 1 << 1;
    QTest::newRow("one row") << 9 << 1;
    QTest::newRow("one column") << 1 << 9;
    QTest::newRow("two rows") << 5 << 2;
    QTest::newRow("a block") << 37 << 23;
}

// Both smoothing passes in one device kernel give the CPU's two passes byte for byte.
void TestGpuDehaze::dehazeSmoothing()
{
    QFETCH(int, w);
    QFETCH(int, h);
    DMX_REQUIRE_OPENCL_DEVICE();
    const Bytes raw = generatedBytes(w * h, 23);
    const QImage frame = solid(w, h, 0);
    for (int cutoff : {0, 70}) {
        // The buffer between the two passes is handed to the CPU request only; the device request
        // manages without one.
        Bytes buf(w * h, 0), cpu(w * h, 0), gpu(w * h, 0);
        runKernel(3, "DehazeNogpu", frame,
                  {{"type", 3}, {"src", ptr(raw.data())}, {"dst", ptr(cpu.data())}, {"buf", ptr(buf.data())},
                   {"cutoff", cutoff}},
                  KernelWorker::RowsThenColumns);
        const GpuTest::DirectRun run =
            GpuTest::gpuRequest("Dehaze", frame, {{"type", 3}, {"src", ptr(raw.data())}, {"dst", ptr(gpu.data())},
                                                  {"cutoff", cutoff}});
        QCOMPARE(run.gpuErrors, 0);
        QCOMPARE(gpu, cpu);
    }
}

void TestGpuDehaze::dehazeClamp()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    const int w = 19, h = 11;
    const Bytes raw = generatedBytes(w * h, 31);
    const Bytes smoothed = generatedBytes(w * h, 32);
    // 19 * 11 = 209 pixels against a limit of 69, so the picture does not fit into one piece.
    GpuKernelRunner::setDefaultPixelLimit(w * h / 3);
    // Both roads start from the same destination content. The vectors share their data until the
    // non-const data() call detaches them, so writing through these pointers leaves "smoothed" as
    // it was for the check below.
    Bytes cpu = smoothed, gpu = smoothed;
    const QImage frame = solid(w, h, 0);
    runKernel(3, "DehazeNogpu", frame, {{"type", 5}, {"src", ptr(raw.data())}, {"dst", ptr(cpu.data())}, {"cutoff", 80}});
    const GpuTest::DirectRun run =
        GpuTest::gpuRequest("Dehaze", frame, {{"type", 5}, {"src", ptr(raw.data())}, {"dst", ptr(gpu.data())},
                                              {"cutoff", 80}});
    QCOMPARE(run.gpuErrors, 0);
    // Without this, two roads that both left the destination untouched would pass as equal.
    QVERIFY(cpu != smoothed);
    QCOMPARE(gpu, cpu);
}

// The device road measures the whole channel and replaces the value, whatever it held.
void TestGpuDehaze::dehazeAirlightReplaces()
{
    const int w = 13, h = 7;
    Bytes dark(w * h, 40);
    // Index 13 * 6 + 12 = 90 is the last of the 91 bytes, so a scan that stops one row or one
    // column early finds 40 instead of 201.
    dark[w * 6 + 12] = 201;
    // Starts above every byte in the channel: a device road that took the maximum with the old
    // value would leave 250 here.
    int airlight = 250;
    const GpuTest::DirectRun run = GpuTest::gpuRequest(
        "Dehaze", solid(w, h, 0), {{"type", 6}, {"src", ptr(dark.data())}, {"airlight", ptr(&airlight)}});
    QCOMPARE(run.gpuErrors, 0);
    QCOMPARE(airlight, 201);
}

// Types 3 and 8 cut pieces at 0x800000 pixels of their own: a picture above that runs in pieces
// with a short last one, the smoothing's margin rows crossing each cut.
void TestGpuDehaze::dehazeOverSeveralLargePieces()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    // 4100 * 2101 = 8614100 pixels, against 0x800000 = 8388608. Counted in whole rows, 2046 of
    // them fit (8388600 pixels) and 55 remain for the last piece.
    const int w = 4100, h = 2101;
    const Bytes raw = generatedBytes(w * h, 41);
    const QImage frame = solid(w, h, 0);
    Bytes buf(w * h, 0), cpu(w * h, 0), gpu(w * h, 0);
    runKernel(8, "DehazeNogpu", frame,
              {{"type", 3}, {"src", ptr(raw.data())}, {"dst", ptr(cpu.data())}, {"buf", ptr(buf.data())}},
              KernelWorker::RowsThenColumns);
    const GpuTest::DirectRun smoothing =
        GpuTest::gpuRequest("Dehaze", frame, {{"type", 3}, {"src", ptr(raw.data())}, {"dst", ptr(gpu.data())}});
    QCOMPARE(smoothing.gpuErrors, 0);
    QVERIFY(gpu == cpu);

    const QImage src = generatedPicture(w, h, 42);
    // The smoothed channel from the first half serves as the dark channel here, so the smoothing
    // has to come first.
    const QVariantMap p{{"type", 8}, {"amount", 90}, {"airlight", 230}, {"dark", ptr(cpu.data())}};
    const QImage cpuImage = runKernel(8, "DehazeNogpu", src, p);
    const GpuTest::DirectRun restoration = GpuTest::gpuRequest("Dehaze", src, p);
    QCOMPARE(restoration.gpuErrors, 0);
    QVERIFY(largestChannelDifference(restoration.image, cpuImage) <= 1);
}

QTEST_MAIN(TestGpuDehaze)
#include "tst_gpudehaze.moc"
