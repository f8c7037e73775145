/*
 * Compares the device's blend and table kernels with the CPU's pixels over several sizes and piece
 * limits, then tests what decides whether the device is used at all: admission of CPU devices, the
 * stored choice, the folder that programs come from and the cache of built programs. A run count
 * of 1 means that the device delivered the result, and 2 that it failed and the CPU took over.
 * Pixel limit, stored choice and resource folder outlast a single request, so cleanup() resets
 * them after each test. Tests that swap a program clear the cache first, or the earlier build
 * would be used.
 */
#include "GpuTestSupport.h"
#include "TestSupport.h"

#include "common/pickers/Lut.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/GpuProgramCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fills the three tables from one running generator state, so they differ from each other while
// the same seed gives the same Lut again.
Lut randomLut(quint32 seed)
{
    Lut lut;
    quint32 s = seed;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            s = s * 1103515245u + 12345u;
            // Uses bits 16 to 23 of the state, since the lowest bits of such a generator repeat
            // after a few steps.
            lut.table(c)[i] = uchar(s >> 16);
        }
    }
    return lut;
}

} // namespace

class TestGpuKernels : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void blendEveryMode_data();
    void blendEveryMode();
    void blendBloom_data();
    void blendBloom();
    void lutTables_data();
    void lutTables();
    void lutY_data();
    void lutY();
    void selfBlendRunsLutOnDevice();
    void cpuDeviceNeedsTheVariable();
    void storedChoiceOfAnotherDeviceRunsOnCpu();
    void externalResourceFolderIsRead();
    void programsAreBuiltOncePerDevice();
};

void TestGpuKernels::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestGpuKernels::init()
{
    GpuTest::startCase();
}

void TestGpuKernels::cleanup()
{
    GpuKernelRunner::setDefaultPixelLimit(0);
    // An empty name with index -1 stands for the automatic choice. Resetting here also covers a
    // test that stopped at a failed check while a choice or an external folder was set.
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Name"), QString());
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Index"), -1);
    setExternalResourcePath(QString());
}

void TestGpuKernels::blendEveryMode_data()
{
    GpuTest::addSizeRows("blend");
}

// Every blend mode at several opacities, over a pattern smaller than the picture: the device
// gives the CPU's pixels, the pattern's row phase continuing across pieces.
void TestGpuKernels::blendEveryMode()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    DMX_REQUIRE_OPENCL_DEVICE();
    GpuKernelRunner::setDefaultPixelLimit(limit);
    const QImage src = generatedPicture(w, h, 3);
    const QImage pattern = generatedPicture(5, 4, 8);
    // The modes come from the table in ColorUtil, so one added there is tested without a change
    // here.
    for (int row = 0; row < ColorUtil::blendModeRowCount(); ++row) {
        const ColorUtil::ModeRow mode = ColorUtil::blendModeRow(row);
        // Rows with an empty label are passed over; for the others the key, not the label, goes to
        // the kernel.
        if (mode.label[0] == '\0')
            continue;
        // The two ends of the opacity range and one value between them, where the mixed result has
        // to be rounded alike on both roads.
        for (int alpha : {0, 37, 100}) {
            const QVariantMap p{{"pattern", ptr(&pattern)}, {"blendMode", QString::fromLatin1(mode.key)},
                                {"alpha", alpha}};
            const QImage cpu = runKernel(3, "Blend", src, p);
            const GpuTest::Run gpu = GpuTest::throughController(true, "Blend", src, p);
            // Checked before the pixels: after a rerun on the CPU the images would be equal and
            // hide that the device had failed. The message names the mode, which the data row's
            // name does not.
            QVERIFY2(gpu.runs == 1, mode.key);
            QVERIFY2(gpu.image == cpu, qPrintable(QStringLiteral("%1 at %2").arg(mode.key).arg(alpha)));
        }
    }
}

void TestGpuKernels::blendBloom_data()
{
    GpuTest::addSizeRows("bloom");
}

// In every mode, the bloom layer in the destination goes up with each piece and is blended in place.
void TestGpuKernels::blendBloom()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    DMX_REQUIRE_OPENCL_DEVICE();
    GpuKernelRunner::setDefaultPixelLimit(limit);
    const QImage src = generatedPicture(w, h, 5);
    const QImage layer = generatedPicture(w, h, 6);
    for (int row = 0; row < ColorUtil::blendModeRowCount(); ++row) {
        const ColorUtil::ModeRow mode = ColorUtil::blendModeRow(row);
        if (mode.label[0] == '\0')
            continue;
        const QVariantMap p{{"blendMode", QString::fromLatin1(mode.key)}, {"alpha", 64}};
        // Both roads get the same layer as their starting destination, because the result depends
        // on what is already there.
        const QImage cpu = runKernel(3, "BlendBloom", src, p, KernelWorker::Rows, layer);
        const GpuTest::Run gpu = GpuTest::throughController(true, "BlendBloom", src, p, layer);
        QCOMPARE(gpu.runs, 1);
        QVERIFY2(gpu.image == cpu, mode.key);
    }
}

void TestGpuKernels::lutTables_data()
{
    GpuTest::addSizeRows("lut");
}

// Grey, per-channel and hue/saturation/lightness tables, alone and together, give the CPU's
// pixels; an identity hue table keeps the full hue resolution as on the CPU.
void TestGpuKernels::lutTables()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    DMX_REQUIRE_OPENCL_DEVICE();
    GpuKernelRunner::setDefaultPixelLimit(limit);
    const QImage src = generatedPicture(w, h, 11);
    const Lut curve = randomLut(4);
    const Lut hslRandom = randomLut(9);
    Lut hslShift;
    hslShift.setHsl(40, 30, -20, 10, 15);
    // The red table of an HSL Lut holds the hue. Making it the identity while the other two stay
    // random reaches the full-resolution hue path with saturation and lightness still changing.
    Lut hslKeepHue = randomLut(12);
    for (int i = 0; i < 256; ++i)
        hslKeepHue.red[i] = uchar(i);
    // The maps hold addresses of the Luts above, which therefore have to live until the loop is
    // done. The combined cases check that the stages are applied in the same order on both roads.
    const QList<QPair<const char*, QVariantMap>> cases{
        {"grey", {{"grayscale", true}}},
        {"rgb", {{"lutRgb", ptr(&curve)}}},
        {"hsl random", {{"lutHsl", ptr(&hslRandom)}}},
        {"hsl shift", {{"lutHsl", ptr(&hslShift)}}},
        {"hsl keeps hue", {{"lutHsl", ptr(&hslKeepHue)}}},
        {"all", {{"grayscale", true}, {"lutRgb", ptr(&curve)}, {"lutHsl", ptr(&hslShift)}}},
        {"rgb and hsl", {{"lutRgb", ptr(&curve)}, {"lutHsl", ptr(&hslRandom)}}},
    };
    for (const auto& c : cases) {
        const QImage cpu = runKernel(3, "Lut", src, c.second);
        const GpuTest::DirectRun gpu = GpuTest::gpuRequest("Lut", src, c.second);
        // A direct request returns the number of device errors instead of a run count; it has to
        // be 0 before the pixels say anything about the device.
        QVERIFY2(gpu.gpuErrors == 0, c.first);
        QVERIFY2(gpu.image == cpu, c.first);
    }
}

void TestGpuKernels::lutY_data()
{
    GpuTest::addSizeRows("luty");
}

// The luma table runs in place in the source buffer and reads back into the destination.
void TestGpuKernels::lutY()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    DMX_REQUIRE_OPENCL_DEVICE();
    GpuKernelRunner::setDefaultPixelLimit(limit);
    const QImage src = generatedPicture(w, h, 13);
    const Lut table = randomLut(21);
    const QVariantMap p{{"lutYuv", ptr(&table)}};
    const QImage cpu = runKernel(3, "LutY", src, p);
    const GpuTest::Run gpu = GpuTest::throughController(true, "LutY", src, p);
    QCOMPARE(gpu.runs, 1);
    QVERIFY(gpu.image == cpu);
    // A single pixel may map to itself in a random table, so the check that something changed is
    // left out for the 1x1 picture.
    if (w * h > 1)
        QVERIFY(cpu != src);
}

// "Blend" without a pattern hands its GPU request to "Lut", which then runs on the device.
void TestGpuKernels::selfBlendRunsLutOnDevice()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    const QImage src = generatedPicture(19, 11, 17);
    for (const char* mode : {"multiply", "screen", "vividlight"}) {
        const QVariantMap p{{"blendMode", QString::fromLatin1(mode)}, {"alpha", 70}};
        const QImage cpu = runKernel(3, "Blend", src, p);
        const GpuTest::Run gpu = GpuTest::throughController(true, "Blend", src, p);
        // Handing the request on to "Lut" does not count as another run; 2 would mean that the CPU
        // had finished the work.
        QCOMPARE(gpu.runs, 1);
        QVERIFY2(gpu.image == cpu, mode);
        // Together with the comparison above, this rules out that both roads merely returned the
        // source.
        QVERIFY(gpu.image != src);
    }
}

// Without DMX_OPENCL_ALLOW_CPU a CPU device is never chosen: the request then runs on the CPU
// (the controller's rerun), unless a real GPU took it.
void TestGpuKernels::cpuDeviceNeedsTheVariable()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    // Comes after the device check, which a CPU device may have satisfied; from here on only a
    // real GPU can take the request.
    GpuTest::allowCpuDevice(false);
    GpuKernelRunner runner;
    // A load that succeeds means that a device was chosen, and it must then have the GPU bit. The
    // test ends there, because no rerun on the CPU can be expected on such a machine.
    if (runner.loadProgram(QStringLiteral("blend.cl"), 4, 4)) {
        cl_device_type type = 0;
        QCOMPARE(clGetDeviceInfo(runner.device(), CL_DEVICE_TYPE, sizeof(type), &type, nullptr), CL_SUCCESS);
        QVERIFY(type & CL_DEVICE_TYPE_GPU);
        return;
    }
    const QImage src = generatedPicture(9, 7, 2);
    const QImage pattern = generatedPicture(3, 2, 4);
    const QVariantMap p{{"pattern", ptr(&pattern)}, {"blendMode", "overlay"}, {"alpha", 80}};
    const GpuTest::Run run = GpuTest::throughController(true, "Blend", src, p);
    QCOMPARE(run.runs, 2);
    QVERIFY(run.image == runKernel(2, "Blend", src, p));
}

// A stored choice of a device that is not there, or with a name in other letter case, fails the
// GPU run silently and the request gives the CPU's pixels.
void TestGpuKernels::storedChoiceOfAnotherDeviceRunsOnCpu()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    const GpuDeviceTable table = GpuDeviceTable::installed();
    // With only the table given, the choice is automatic. The device check above has to come
    // first, as the indices are used on the next line without a test.
    const GpuDeviceChoice found = chooseGpuDevice(table);
    const QString name = table.platforms.at(found.platform).devices.at(found.device).name;
    // The stored form of the choice: platform 1, device 1 becomes 101.
    const int index = found.platform * 100 + found.device;
    const QImage src = generatedPicture(8, 6, 30);
    const QImage pattern = generatedPicture(2, 2, 31);
    const QVariantMap p{{"pattern", ptr(&pattern)}, {"blendMode", "hardlight"}, {"alpha", 90}};
    const QImage cpu = runKernel(2, "Blend", src, p);

    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Name"), name);
    // First the matching pair, which must run on the device. This shows that the failures below
    // come from the altered name or index and not from storing a choice as such.
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Index"), index);
    GpuTest::Run run = GpuTest::throughController(true, "Blend", src, p);
    QCOMPARE(run.runs, 1);
    QVERIFY(run.image == cpu);

    // Turns to lower case when the name is already in capitals, so that the variant differs: "Card
    // One" becomes "CARD ONE", and "CARD ONE" becomes "card one". The second entry is the name
    // with an addition, so a match on the beginning alone would show.
    const QStringList others{name.toUpper() == name ? name.toLower() : name.toUpper(), name + QStringLiteral(" 2")};
    for (const QString& other : others) {
        CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Name"), other);
        run = GpuTest::throughController(true, "Blend", src, p);
        QCOMPARE(run.runs, 2);
        QVERIFY(run.image == cpu);
    }
    // The right name goes back first, so that the index alone is wrong in the last request. With
    // two platforms it is 200, the first number past the existing ones 0 and 1.
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Name"), name);
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Index"), table.platforms.size() * 100);
    run = GpuTest::throughController(true, "Blend", src, p);
    QCOMPARE(run.runs, 2);
    QVERIFY(run.image == cpu);
}

// While an external resource folder is set, programs come from its res/shader: the program
// placed there runs, one there that does not compile sends the request to the processor, and
// names that leave the shader folder are refused.
void TestGpuKernels::externalResourceFolderIsRead()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    // The folder is deleted when this object goes out of scope, so the external path has to be
    // reset before the test ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("res/shader")));
    // The file is closed, and its text thereby written out, when the lambda returns, which is
    // before a request reads it. Opening for writing empties an existing file, so a second call
    // replaces the program. A failed check in here leaves only the lambda.
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile file(dir.filePath(QStringLiteral("res/shader/") + QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // Takes the same arguments in the same order as the runner sets for "blend", but writes one
    // constant colour, so the result shows which program ran. The test against width and rows
    // keeps a work range larger than the piece from writing outside it.
    write("blend.cl", "__kernel void blend(__global const uint* src, __global uint* dst, __global const uint* pattern,\n"
                      "                    int width, int rows, int patternWidth, int patternHeight, int realOffset,\n"
                      "                    int mode, int opacity)\n"
                      "{\n"
                      "    const int x = get_global_id(0), y = get_global_id(1);\n"
                      "    if (x < width && y < rows)\n"
                      "        dst[y * width + x] = 0xff204060u;\n"
                      "}\n");
    setExternalResourcePath(dir.path());
    // A build left by an earlier test would otherwise be used, and the program in the folder would
    // not be read.
    GpuProgramCache::clear();
    const QImage src = generatedPicture(6, 5, 40);
    const QImage pattern = generatedPicture(2, 3, 41);
    const QVariantMap p{{"pattern", ptr(&pattern)}, {"blendMode", "difference"}, {"alpha", 100}};
    const GpuTest::Run run = GpuTest::throughController(true, "Blend", src, p);
    setExternalResourcePath(QString());
    QCOMPARE(run.runs, 1);
    // The size comes first because pixel() may only be asked for positions inside the image.
    QCOMPARE(run.image.size(), src.size());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            QCOMPARE(QString::number(run.image.pixel(x, y), 16), QStringLiteral("ff204060"));
    // Without the folder the built-in program is built again.
    GpuProgramCache::clear();
    QVERIFY(GpuTest::throughController(true, "Blend", src, p).image == runKernel(2, "Blend", src, p));

    write("blend.cl", "__kernel void blend(__global int* x) { x[0] = 1; } this does not compile");
    setExternalResourcePath(dir.path());
    // Cleared once more, since the request just before has put the working built-in program into
    // the cache.
    GpuProgramCache::clear();
    const GpuTest::Run broken = GpuTest::throughController(true, "Blend", src, p);
    setExternalResourcePath(QString());
    QCOMPARE(broken.runs, 2);
    QVERIFY(broken.image == runKernel(2, "Blend", src, p));

    // Relative and absolute ways out of the folder, and a name in which ".." only cancels an
    // earlier part. A new runner for each name keeps one attempt from influencing the next.
    for (const char* name : {"../lang/en.ini", "/etc/hostname", "", "shader/../blend.cl"}) {
        GpuKernelRunner runner;
        QVERIFY2(!runner.loadProgram(QString::fromLatin1(name), 4, 4), name);
    }
}

// The second request of a program reuses the build of the first.
void TestGpuKernels::programsAreBuiltOncePerDevice()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    // Earlier tests leave their builds in the cache, so the counts below need an empty start.
    GpuProgramCache::clear();
    QCOMPARE(GpuProgramCache::size(), 0);
    const QImage src = generatedPicture(5, 4, 50);
    const Lut table = randomLut(51);
    const QVariantMap p{{"lutYuv", ptr(&table)}};
    QCOMPARE(GpuTest::throughController(true, "LutY", src, p).runs, 1);
    QCOMPARE(GpuProgramCache::size(), 1);
    QCOMPARE(GpuTest::throughController(true, "LutY", src, p).runs, 1);
    // Still one entry after a second request with the same program; a rebuild stored as a new
    // entry would make it 2.
    QCOMPARE(GpuProgramCache::size(), 1);
    const QImage pattern = generatedPicture(2, 2, 52);
    QCOMPARE(GpuTest::throughController(true, "Blend", src, {{"pattern", ptr(&pattern)}, {"alpha", 50}}).runs, 1);
    // The blend program is a different one and adds an entry, while the LutY build stays. As the
    // device does not change here, the size equals the number of programs used.
    QCOMPARE(GpuProgramCache::size(), 2);
}

QTEST_MAIN(TestGpuKernels)
#include "tst_gpukernels.moc"
