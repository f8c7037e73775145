#include "GpuTestSupport.h"
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "editor/filter/GpuKernelRunner.h"

#include <QtTest>

#include <cmath>
#include <vector>


namespace {

struct Size {
    int w;
    int h;
};

// Sizes and per-piece pixel limits: one piece, and several with a short last piece.
void addSizeRows(const char* name)
{
    const Size sizes[] = {{1, 1}, {7, 5}, {33, 21}};
    for (const Size& s : sizes) {
        for (int pieces : {1, 3, 6}) {
            if (pieces > s.h)
                continue;
            const int limit = pieces == 1 ? 0 : qMax(1, s.w * s.h / (pieces - 1) - 1);
            QTest::addRow("%s %dx%d in %d pieces", name, s.w, s.h, pieces) << s.w << s.h << limit;
        }
    }
}

std::vector<float> smartWeights(float radius)
{
    const int m = std::max(1, int(std::ceil(radius)));
    std::vector<float> taps(size_t(2 * m + 1));
    const double sigma = radius / 3.0;
    double sum = 0;
    for (int j = -m; j <= m; ++j) {
        const double v = double(j) * j > double(radius) * radius
                                 ? 0.0
                                 : std::exp(-double(j) * j / (2 * sigma * sigma)) / std::sqrt(2 * M_PI * sigma);
        taps[size_t(j + m)] = float(v);
        sum += v;
    }
    for (float& t : taps)
        t = float(t / sum);
    return taps;
}

// The request as a filter run makes it, with the GPU switch on and the worker's dispatch mode.
GpuTest::Run onDevice(const QString& kernel, const QImage& source, const QVariantMap& parameters,
                      KernelWorker::Mode mode)
{
    FilterWorkerController controller(3);
    controller.setGpuEnabled(true);
    FilterProcessor processor;
    controller.registerProcessor(&processor);
    GpuTest::CountingKernelWorker worker;
    worker.kernel = kernel;
    worker.mode = mode;
    controller.processImage(&processor, &worker, source, ActionProperty(kernel, parameters), 0, 0, 100);
    controller.forgetProcessor(&processor);
    return {worker.last, worker.runs.load()};
}

// Largest difference of one channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int c = 0; c < 32; c += 8)
                most = std::max(most, std::abs(int((px(a, x, y) >> c) & 0xff) - int((px(b, x, y) >> c) & 0xff)));
    return most;
}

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

private:
    void requireDevice();
};

void TestGpuBlurs::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestGpuBlurs::init()
{
    GpuTest::allowCpuDevice(true);
    GpuKernelRunner::setDefaultPixelLimit(0);
}

void TestGpuBlurs::cleanup()
{
    GpuKernelRunner::setDefaultPixelLimit(0);
}

void TestGpuBlurs::requireDevice()
{
    if (!GpuTest::deviceFound())
        QSKIP("no OpenCL device");
}

void TestGpuBlurs::smartBlur_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("limit");
    addSizeRows("smart");
}

// Both passes on the device, the row pass read back turned and the column pass turning it back.
void TestGpuBlurs::smartBlur()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    requireDevice();
    GpuKernelRunner::setDefaultPixelLimit(limit);
    const QImage src = generatedPicture(w, h, 3);
    for (float radius : {1.0f, 2.5f, 6.0f}) {
        const std::vector<float> weights = smartWeights(radius);
        for (int threshold : {0, 20, 255}) {
            const QVariantMap p{{"kernel", ptr(weights.data())}, {"kernelSize", int(weights.size())},
                                {"threshold", threshold}};
            const QImage cpu = runKernel(3, "SmartBlur", src, p, KernelWorker::RowsThenColumns);
            const GpuTest::Run gpu = onDevice("SmartBlur", src, p, KernelWorker::RowsThenColumns);
            QCOMPARE(gpu.runs, 1);
            QVERIFY2(largestDifference(gpu.image, cpu) <= 1, qPrintable(QString::number(threshold)));
        }
    }
}

void TestGpuBlurs::lensBlur_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("limit");
    addSizeRows("lens");
}

// Integer sums: the device gives the CPU's pixels exactly, across piece edges too.
void TestGpuBlurs::lensBlur()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    requireDevice();
    GpuKernelRunner::setDefaultPixelLimit(limit);
    const QImage src = generatedPicture(w, h, 5);
    for (int radius : {0, 1, 2, 4, 9}) {
        const QVariantMap p{{"radius", radius}};
        const QImage cpu = runKernel(3, "LensBlur", src, p);
        const GpuTest::Run gpu = onDevice("LensBlur", src, p, KernelWorker::Rows);
        QCOMPARE(gpu.runs, 1);
        QVERIFY2(gpu.image == cpu, qPrintable(QString::number(radius)));
    }
}

void TestGpuBlurs::motionBlur_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("limit");
    addSizeRows("motion");
}

// Paths up, down and sideways, longer than the pieces and than the picture.
void TestGpuBlurs::motionBlur()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, limit);
    requireDevice();
    GpuKernelRunner::setDefaultPixelLimit(limit);
    const QImage src = generatedPicture(w, h, 7);
    for (int amount : {0, 40, 100, 5000}) {
        for (int angle : {0, 33, 90, 180, 250, 300}) {
            const QVariantMap p{{"amount", amount}, {"angle", angle}};
            const QImage cpu = runKernel(3, "MotionBlur", src, p);
            const GpuTest::Run gpu = onDevice("MotionBlur", src, p, KernelWorker::Rows);
            QCOMPARE(gpu.runs, 1);
            QVERIFY2(largestDifference(gpu.image, cpu) <= 1,
                     qPrintable(QStringLiteral("amount %1 angle %2").arg(amount).arg(angle)));
        }
    }
}

QTEST_MAIN(TestGpuBlurs)
#include "tst_gpublurs.moc"
