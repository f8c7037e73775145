/*
 * Checks that the kernel "MedianBlurGray3" gives the same pixels through the GPU road as on the
 * CPU. Each case computes the CPU picture first, then asks for the same picture directly and again
 * through the controller. The program cache, emptied in between, tells whether a device program
 * was built: one for side 3, none for the other sides. The pixel limit is shared static state, so
 * cleanup() puts it back after each data row.
 */
#include "GpuTestSupport.h"
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/GpuProgramCache.h"

#include <QtTest>

class TestGpuMedian : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void threeByThreeOnDevice_data();
    void threeByThreeOnDevice();
    void otherSidesGiveTheCpuResult_data();
    void otherSidesGiveTheCpuResult();
};

void TestGpuMedian::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestGpuMedian::init()
{
    GpuTest::startCase();
}

void TestGpuMedian::cleanup()
{
    GpuKernelRunner::setDefaultPixelLimit(0);
}

void TestGpuMedian::threeByThreeOnDevice_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("pieces");
    const QSize sizes[] = {{1, 1}, {7, 5}, {5, 12}, {33, 21}};
    for (const QSize& s : sizes)
        for (int pieces : {1, 3, 6})
            if (pieces <= s.height())
                QTest::addRow("%dx%d in %d pieces", s.width(), s.height(), pieces) << s.width() << s.height() << pieces;
}

// The device road of the 3 x 3 grey median, whole and cut into pieces with margin rows, gives
// the CPU's pixels, and runs once without falling back.
void TestGpuMedian::threeByThreeOnDevice()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, pieces);
    DMX_REQUIRE_OPENCL_DEVICE();
    // The limit forces the cut: 7 x 5 in 3 pieces gives 35 / 2 - 1 = 16 pixels. One piece is
    // handled apart, as it would divide by zero; 0 means no limit, so qMax keeps the others above
    // it.
    GpuKernelRunner::setDefaultPixelLimit(pieces == 1 ? 0 : qMax(1, w * h / (pieces - 1) - 1));
    const QImage src = generatedPicture(w, h, 13);
    const QVariantMap p{{"radius", 3}, {"isgray", 1}};
    const QImage cpu = runKernel(3, "MedianBlurGray3", src, p);
    GpuProgramCache::clear();
    const GpuTest::DirectRun direct = GpuTest::gpuRequest("MedianBlurGray3", src, p);
    QCOMPARE(direct.gpuErrors, 0);
    QCOMPARE(GpuProgramCache::size(), 1); // the program was built: the pixels came from the device
    QCOMPARE(direct.image, cpu);
    const GpuTest::Run run = GpuTest::throughController(true, "MedianBlurGray3", src, p);
    QCOMPARE(run.runs, 1);
    QCOMPARE(run.image, cpu);
}

void TestGpuMedian::otherSidesGiveTheCpuResult_data()
{
    QTest::addColumn<int>("n");
    for (int n : {-2, 0, 1, 2, 4, 5})
        QTest::addRow("n=%d", n) << n;
}

void TestGpuMedian::otherSidesGiveTheCpuResult()
{
    QFETCH(int, n);
    DMX_REQUIRE_OPENCL_DEVICE();
    const QImage src = generatedPicture(17, 12, 3);
    const QVariantMap p{{"radius", n}};
    const QImage cpu = runKernel(3, "MedianBlurGray3", src, p);
    GpuProgramCache::clear();
    const GpuTest::DirectRun direct = GpuTest::gpuRequest("MedianBlurGray3", src, p);
    QCOMPARE(direct.gpuErrors, 0);
    // For sides other than 3 no program is built, yet this counts as no error and the picture
    // still has to match.
    QCOMPARE(GpuProgramCache::size(), 0);
    QCOMPARE(direct.image, cpu);
    const GpuTest::Run run = GpuTest::throughController(true, "MedianBlurGray3", src, p);
    QCOMPARE(run.runs, 1);
    QCOMPARE(run.image, cpu);
}

QTEST_GUILESS_MAIN(TestGpuMedian)
#include "tst_gpumedian.moc"
