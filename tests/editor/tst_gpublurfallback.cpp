/*
 * Runs three blur filters through the controller with the GPU requested and checks that each ends
 * with exactly the pixels of a direct CPU run.
 */
#include "GpuTestSupport.h"

#include <QFile>
#include <QtTest>

#include <vector>

// This program's built-in tree holds blur programs that do not compile: every GPU run fails at
// loading and the filter gives the CPU's pixels.
class TestGpuBlurFallback : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void failedBuildGivesCpuPixels_data();
    void failedBuildGivesCpuPixels();
};

void TestGpuBlurFallback::initTestCase()
{
    GpuTest::allowCpuDevice(true);
    // Shows that the built-in tree is present, so a failed load is not just a missing resource.
    QVERIFY(QFile::exists(":/res/shader/lensblur.cl"));
}

void TestGpuBlurFallback::failedBuildGivesCpuPixels_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<bool>("columns");
    QTest::newRow("SmartBlur") << "SmartBlur" << true;
    QTest::newRow("LensBlur") << "LensBlur" << false;
    QTest::newRow("MotionBlur") << "MotionBlur" << false;
}

void TestGpuBlurFallback::failedBuildGivesCpuPixels()
{
    QFETCH(QString, kernel);
    QFETCH(bool, columns);
    DMX_REQUIRE_OPENCL_DEVICE();
    const QImage src = generatedPicture(13, 9, 4);
    // The parameter map holds only a pointer to these weights, so the vector must outlive both
    // runs.
    const std::vector<float> weights{0.25f, 0.5f, 0.25f};
    const QVariantMap p{{"kernel", ptr(weights.data())}, {"kernelSize", 3}, {"threshold", 40},
                        {"radius", 2}, {"amount", 60}, {"angle", 30}};
    const KernelWorker::Mode mode = columns ? KernelWorker::RowsThenColumns : KernelWorker::Rows;
    const QImage cpu = runKernel(3, kernel, src, p, mode);
    // If the blur changed nothing, an unprocessed copy would pass the comparison below.
    QVERIFY(cpu != src);

    const GpuTest::Run gpu = GpuTest::throughController(true, kernel, src, p, QImage(), 3, mode);
    // Two runs are the failed GPU attempt and the CPU run that replaces it.
    QCOMPARE(gpu.runs, 2);
    QVERIFY(gpu.image == cpu);
}

QTEST_MAIN(TestGpuBlurFallback)
#include "tst_gpublurfallback.moc"
