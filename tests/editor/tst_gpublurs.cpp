/*
 * Compares the smart, lens and motion blurs on an OpenCL device with the CPU kernels over a range
 * of picture sizes and pixel limits. Each test sets the limit from its row, makes a CPU reference
 * and sends the same parameters through the controller. The run count must be 1 as well, because a
 * fallback to the CPU would give matching pixels without testing the device.
 */
#include "GpuTestSupport.h"
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "editor/filter/GpuKernelRunner.h"

#include <QtTest>

#include <cmath>
#include <vector>


namespace {

} // namespace

class TestGpuBlurs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void smartBlur_data();
    void smartBlur();
    void lensBlur_data();
    void lensBlur();
    void motionBlur_data();
    void motionBlur();
};

void TestGpuBlurs::initTestCase()
{
    // The bundle has to be registered before the first test, since this program loads its
    // resources from the build directory.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestGpuBlurs::init()
{
    GpuTest::startCase();
}

// The pixel limit is a static setting that outlives a test. Resetting it here works even when a
// failed check leaves the test function early.
void TestGpuBlurs::cleanup()
{
    GpuKernelRunner::setDefaultPixelLimit(0);
}

void TestGpuBlurs::smartBlur_data()
{
    GpuTest::addSizeRows("smart");
}

// Both passes on the device, the row pass read back turned and the column pass turning it back.
void TestGpuBlurs::smartBlur()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    DMX_REQUIRE_OPENCL_DEVICE();
    GpuKernelRunner::setDefaultPixelLimit(limit);
    const QImage src = generatedPicture(w, h, 3);
    for (float radius : {1.0f, 2.5f, 6.0f}) {
        // The map stores a pointer into this vector, so it must stay alive and unchanged until
        // both runs for this radius are done.
        const std::vector<float> weights = smartWeights(radius);
        for (int threshold : {0, 20, 255}) {
            const QVariantMap p{{"kernel", ptr(weights.data())}, {"kernelSize", int(weights.size())},
                                {"threshold", threshold}};
            const QImage cpu = runKernel(3, "SmartBlur", src, p, KernelWorker::RowsThenColumns);
            const GpuTest::Run gpu =
                    GpuTest::throughController(true, "SmartBlur", src, p, QImage(), 3, KernelWorker::RowsThenColumns);
            QCOMPARE(gpu.runs, 1);
            // One step per channel is allowed because the weights are floats, and the device may
            // round a sum differently from the CPU.
            QVERIFY2(largestChannelDifference(gpu.image, cpu) <= 1, qPrintable(QString::number(threshold)));
        }
    }
}

void TestGpuBlurs::lensBlur_data()
{
    GpuTest::addSizeRows("lens");
}

// Integer sums: the device gives the CPU's pixels exactly, across piece edges too.
void TestGpuBlurs::lensBlur()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    DMX_REQUIRE_OPENCL_DEVICE();
    GpuKernelRunner::setDefaultPixelLimit(limit);
    const QImage src = generatedPicture(w, h, 5);
    // Radius 0 covers the case with no neighbours to gather.
    for (int radius : {0, 1, 2, 4, 9}) {
        const QVariantMap p{{"radius", radius}};
        const QImage cpu = runKernel(3, "LensBlur", src, p);
        const GpuTest::Run gpu = GpuTest::throughController(true, "LensBlur", src, p);
        QCOMPARE(gpu.runs, 1);
        QVERIFY2(gpu.image == cpu, qPrintable(QString::number(radius)));
    }
}

void TestGpuBlurs::motionBlur_data()
{
    GpuTest::addSizeRows("motion");
}

// Paths up, down and sideways, longer than the pieces and than the picture.
void TestGpuBlurs::motionBlur()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    DMX_REQUIRE_OPENCL_DEVICE();
    GpuKernelRunner::setDefaultPixelLimit(limit);
    const QImage src = generatedPicture(w, h, 7);
    for (int amount : {0, 40, 100, 5000}) {
        // The angles include both axes and slanted directions, so paths leave the picture on
        // different sides.
        for (int angle : {0, 33, 90, 180, 250, 300}) {
            const QVariantMap p{{"amount", amount}, {"angle", angle}};
            const QImage cpu = runKernel(3, "MotionBlur", src, p);
            const GpuTest::Run gpu = GpuTest::throughController(true, "MotionBlur", src, p);
            QCOMPARE(gpu.runs, 1);
            // Only a difference of one step is accepted here, and the message names the amount and
            // angle that failed.
            QVERIFY2(largestChannelDifference(gpu.image, cpu) <= 1,
                     qPrintable(QStringLiteral("amount %1 angle %2").arg(amount).arg(angle)));
        }
    }
}

QTEST_MAIN(TestGpuBlurs)
#include "tst_gpublurs.moc"
