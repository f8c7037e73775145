/*
 * Checks that the cellophane filter gives exactly the CPU's pixels on an OpenCL device, both uncut
 * and split into slices of rows. Each row is tried twice, first as a direct GPU request and then
 * through the controller.
 */
#include "GpuTestSupport.h"
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/GpuProgramCache.h"

#include <QtTest>

class TestGpuCellophane : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deviceGivesTheCpuPixels_data();
    void deviceGivesTheCpuPixels();
};

void TestGpuCellophane::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestGpuCellophane::init()
{
    GpuTest::startCase();
}

void TestGpuCellophane::cleanup()
{
    // Puts the shared limit back after each row, also when a check has ended the test early.
    GpuKernelRunner::setDefaultPixelLimit(0);
}

void TestGpuCellophane::deviceGivesTheCpuPixels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<int>("slices");
    const QVariantMap amount{{"amount", 50}};
    const QVariantMap level{{"level", 7}};
    for (int slices : {1, 3, 8}) {
        QTest::addRow("amount 50 on 720 x 300 in %d slices", slices) << QSize(720, 300) << amount << slices;
        QTest::addRow("level 7 on 33 x 24 in %d slices", slices) << QSize(33, 24) << level << slices;
        // Offsets longer than a slice: rows come from slices further down and, mirrored, from above.
        QTest::addRow("level 13 on 19 x 16 in %d slices", slices) << QSize(19, 16) << QVariantMap{{"level", 13}}
                                                                  << slices;
    }
    // Empty parameters mean no shift, yet the request must still go through the device.
    QTest::newRow("no shift copies") << QSize(17, 9) << QVariantMap{} << 3;
}

// The device road, whole and cut into slices of rows, gives the CPU's pixels and runs once.
void TestGpuCellophane::deviceGivesTheCpuPixels()
{
    QFETCH(QSize, size);
    QFETCH(QVariantMap, params);
    QFETCH(int, slices);
    DMX_REQUIRE_OPENCL_DEVICE();
    const int w = size.width(), h = size.height();
    // The limit is just under an equal share for one slice fewer. For 720 x 300 in 3 slices it is
    // 216000 / 2 - 1 = 107999 pixels, which hold 149 whole rows, so 300 rows need a third slice.
    // qMax keeps a cut run from getting 0, the value used for the uncut one.
    GpuKernelRunner::setDefaultPixelLimit(slices == 1 ? 0 : qMax(1, w * h / (slices - 1) - 1));
    const QImage src = generatedPicture(w, h, 21);
    const QImage cpu = runKernel(3, "Cellophane", src, params);
    // Without this, a program left by an earlier row would satisfy the size check below.
    GpuProgramCache::clear();
    const GpuTest::DirectRun direct = GpuTest::gpuRequest("Cellophane", src, params);
    QCOMPARE(direct.gpuErrors, 0);
    QCOMPARE(GpuProgramCache::size(), 1); // the program was built: the pixels came from the device
    QCOMPARE(direct.image, cpu);
    const GpuTest::Run run = GpuTest::throughController(true, "Cellophane", src, params);
    QCOMPARE(run.runs, 1);
    QCOMPARE(run.image, cpu);
}

QTEST_GUILESS_MAIN(TestGpuCellophane)
#include "tst_gpucellophane.moc"
