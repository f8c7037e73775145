#include "GpuTestSupport.h"
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/Histogram.h"

#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Some counts the target holds before the request: every road adds to them.
void prefill(Histogram* histogram)
{
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i)
            histogram->counts[c][i] = (i * 7 + c * 3) % 5;
    }
}

bool sameCounts(const Histogram& a, const Histogram& b)
{
    return std::memcmp(a.counts, b.counts, sizeof(a.counts)) == 0;
}

// The counts the CPU road adds to a prefilled table.
std::unique_ptr<Histogram> cpuCounts(const QImage& image)
{
    auto expected = std::make_unique<Histogram>();
    prefill(expected.get());
    const GpuTest::Run run =
        GpuTest::throughController(false, "HistogramYuv", image, {{"histogram", ptr(expected.get())}});
    if (run.runs != 1)
        return nullptr;
    return expected;
}

// A device run on src with pieces of at most limit pixels leaves the prefilled table with
// exactly the CPU's counts added, after the given number of runs.
void verifyCountsAsCpu(const QImage& src, int limit, int runs)
{
    const auto expected = cpuCounts(src);
    QVERIFY(expected);
    GpuKernelRunner::setDefaultPixelLimit(limit);
    auto histogram = std::make_unique<Histogram>();
    prefill(histogram.get());
    const GpuTest::Run run =
        GpuTest::throughController(true, "HistogramYuv", src, {{"histogram", ptr(histogram.get())}});
    QCOMPARE(run.runs, runs);
    QVERIFY(sameCounts(*histogram, *expected));
}

} // namespace

class TestHistogramGpu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deviceCountsAsCpu_data();
    void deviceCountsAsCpu();
    void failedDeviceRunAddsOnlyCpuCounts_data();
    void failedDeviceRunAddsOnlyCpuCounts();
    void widestRowKeepsItsCounts();
};

void TestHistogramGpu::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestHistogramGpu::init()
{
    GpuTest::startCase();
}

void TestHistogramGpu::cleanup()
{
    GpuKernelRunner::setDefaultPixelLimit(0);
}

void TestHistogramGpu::deviceCountsAsCpu_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("limit");
    // The limit gives w * h / limit + 1 pieces of the rows, the last one short.
    QTest::newRow("one pixel") << 1 << 1 << 0;
    QTest::newRow("7x5 in one piece") << 7 << 5 << 0;
    QTest::newRow("33x21 in one piece") << 33 << 21 << 0;
    QTest::newRow("33x21 in 3 pieces") << 33 << 21 << 33 * 21 / 2 - 1;
    QTest::newRow("33x21 in 6 pieces") << 33 << 21 << 33 * 21 / 5 - 1;
    QTest::newRow("64x40 a piece a row") << 64 << 40 << 65;
}

// The device adds the CPU's counts exactly, in one piece or several, to what the table held.
void TestHistogramGpu::deviceCountsAsCpu()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    DMX_REQUIRE_OPENCL_DEVICE();
    const QImage src = generatedPicture(w, h, quint32(w * 31 + h));
    verifyCountsAsCpu(src, limit, 1);
}

void TestHistogramGpu::failedDeviceRunAddsOnlyCpuCounts_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("limit");
    QTest::newRow("more pieces than rows") << 6 << 2 << 1;
    QTest::newRow("a row wider than the device counts") << 65536 << 1 << 0;
}

// A device run that cannot finish adds nothing: the table ends with the CPU rerun's counts only.
void TestHistogramGpu::failedDeviceRunAddsOnlyCpuCounts()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    DMX_REQUIRE_OPENCL_DEVICE();
    const QImage src = solid(w, h, 0xff3080c0u);
    verifyCountsAsCpu(src, limit, 2);
}

// A row of 65535 equal pixels is the most a row's count holds on the device.
void TestHistogramGpu::widestRowKeepsItsCounts()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    const QImage src = solid(65535, 2, 0xffffffffu);
    auto histogram = std::make_unique<Histogram>();
    const GpuTest::Run run =
        GpuTest::throughController(true, "HistogramYuv", src, {{"histogram", ptr(histogram.get())}});
    QCOMPARE(run.runs, 1);
    QCOMPARE(histogram->counts[0][235], 2 * 65535);
    QCOMPARE(histogram->counts[1][128], 2 * 65535);
    QCOMPARE(histogram->counts[2][128], 2 * 65535);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(histogram->total(c), 2 * 65535);
}

QTEST_MAIN(TestHistogramGpu)
#include "tst_histogramgpu.moc"
