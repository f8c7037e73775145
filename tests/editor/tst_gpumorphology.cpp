/*
 * Checks that the dilate and erode kernels give the CPU's pixels when run on the device, for whole
 * and fractional window sizes. The first test cuts the picture into slices and also requires that
 * one program was built and that the controller needed a single run. The second takes window sizes
 * at the edges: zero, negative, one or less, and larger than the picture. Both set the shared
 * pixel limit, which cleanup() resets after each data row, even a failed one.
 */
#include "GpuTestSupport.h"
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/GpuProgramCache.h"

#include <QtTest>

class TestGpuMorphology : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deviceEqualsCpu_data();
    void deviceEqualsCpu();
    void smallSizesOnDevice_data();
    void smallSizesOnDevice();
};

void TestGpuMorphology::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestGpuMorphology::init()
{
    GpuTest::startCase();
}

void TestGpuMorphology::cleanup()
{
    GpuKernelRunner::setDefaultPixelLimit(0);
}

void TestGpuMorphology::deviceEqualsCpu_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("slices");
    const struct {
        const char* kernel;
        QVariant size;
    } cases[] = {{"Dilate", 3},       {"Dilate", 4},         {"Dilate", 7},       {"Erode", 6},
                 {"DilateFloat", 2.6}, {"DilateFloat", 5.0}, {"ErodeFloat", 3.5}, {"DilateGray", 4.2},
                 {"ErodeGray", 2.0}};
    // Slice counts above the height are left out, so 1 x 1 runs whole only, 7 x 5 in 1 and 3, and
    // 33 x 21 in 1, 3 and 6: six rows for each kernel and size.
    const QSize sizes[] = {{1, 1}, {7, 5}, {33, 21}};
    for (const auto& c : cases)
        for (const QSize& s : sizes)
            for (int slices : {1, 3, 6})
                if (slices <= s.height())
                    QTest::addRow("%s %s %dx%d in %d slices", c.kernel, qPrintable(c.size.toString()), s.width(),
                                  s.height(), slices)
                        << QString::fromLatin1(c.kernel) << c.size << s.width() << s.height() << slices;
}

// Whole and in slices of rows (the window rows above and below each slice come along as margins), the
// device gives the CPU's pixels, without a fallback run.
void TestGpuMorphology::deviceEqualsCpu()
{
    QFETCH(QString, kernel);
    QFETCH(QVariant, size);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, slices);
    DMX_REQUIRE_OPENCL_DEVICE();
    // For 33 x 21 in 6 slices the limit is 693 / 5 - 1 = 137 pixels. A leftover of rows can add
    // one more slice, so the number asked for is not exact.
    GpuKernelRunner::setDefaultPixelLimit(slices == 1 ? 0 : qMax(1, w * h / (slices - 1) - 1));
    const QImage src = generatedPicture(w, h, 17);
    const QVariantMap p{{"kernelSize", size}};
    const QImage cpu = runKernel(3, kernel, src, p);
    // Emptied after the CPU run and before the device run, so that the size checked below counts
    // this request's program alone.
    GpuProgramCache::clear();
    const GpuTest::DirectRun direct = GpuTest::gpuRequest(kernel, src, p);
    QCOMPARE(direct.gpuErrors, 0);
    QCOMPARE(GpuProgramCache::size(), 1); // built and run on the device
    QCOMPARE(direct.image, cpu);
    const GpuTest::Run run = GpuTest::throughController(true, kernel, src, p);
    QCOMPARE(run.runs, 1);
    QCOMPARE(run.image, cpu);
}

void TestGpuMorphology::smallSizesOnDevice_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariant>("size");
    QTest::newRow("Dilate 0") << "Dilate" << QVariant(0);
    QTest::newRow("Erode -2") << "Erode" << QVariant(-2);
    QTest::newRow("Erode 1") << "Erode" << QVariant(1);
    QTest::newRow("DilateFloat 1 copies") << "DilateFloat" << QVariant(1.0);
    QTest::newRow("ErodeGray 0.5 copies") << "ErodeGray" << QVariant(0.5);
    QTest::newRow("Dilate larger than the picture") << "Dilate" << QVariant(50);
    QTest::newRow("ErodeFloat larger than the picture") << "ErodeFloat" << QVariant(40.5);
}

void TestGpuMorphology::smallSizesOnDevice()
{
    QFETCH(QString, kernel);
    QFETCH(QVariant, size);
    DMX_REQUIRE_OPENCL_DEVICE();
    // The picture has 11 x 9 = 99 pixels, more than this limit, so these sizes do not run under
    // the unlimited default.
    GpuKernelRunner::setDefaultPixelLimit(40);
    const QImage src = generatedPicture(11, 9, 4);
    const QVariantMap p{{"kernelSize", size}};
    const QImage cpu = runKernel(3, kernel, src, p);
    const GpuTest::DirectRun direct = GpuTest::gpuRequest(kernel, src, p);
    // The number of built programs is not checked here, so a size that only copies the picture may
    // be served without one.
    QCOMPARE(direct.gpuErrors, 0);
    QCOMPARE(direct.image, cpu);
}

QTEST_GUILESS_MAIN(TestGpuMorphology)
#include "tst_gpumorphology.moc"
