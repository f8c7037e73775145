#include "GpuTestSupport.h"
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/GpuProgramCache.h"

#include <QtTest>

class TestGpuSobel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void edgesOnDevice_data();
    void edgesOnDevice();
};

void TestGpuSobel::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestGpuSobel::init()
{
    GpuTest::startCase();
}

void TestGpuSobel::cleanup()
{
    GpuKernelRunner::setDefaultPixelLimit(0);
}

void TestGpuSobel::edgesOnDevice_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("amount");
    const QSize sizes[] = {{1, 1}, {7, 5}, {5, 12}, {33, 21}};
    for (const QSize& s : sizes)
        for (int pieces : {1, 3, 6})
            for (int amount : {0, 13, 80})
                if (pieces <= s.height())
                    QTest::addRow("%dx%d in %d pieces, amount %d", s.width(), s.height(), pieces, amount)
                        << s.width() << s.height() << pieces << amount;
}

// The device road gives the CPU's pixels, whole and cut into pieces: each piece sees the rows
// next to it, so the seams match too. It runs once, without falling back.
void TestGpuSobel::edgesOnDevice()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, pieces);
    QFETCH(int, amount);
    DMX_REQUIRE_OPENCL_DEVICE();
    GpuKernelRunner::setDefaultPixelLimit(pieces == 1 ? 0 : qMax(1, w * h / (pieces - 1) - 1));
    const QImage src = generatedPicture(w, h, 21);
    const QVariantMap p{{"amount", amount}};
    const QImage cpu = runKernel(3, "SobelEdge", src, p);
    GpuProgramCache::clear();
    const GpuTest::DirectRun direct = GpuTest::gpuRequest("SobelEdge", src, p);
    QCOMPARE(direct.gpuErrors, 0);
    QCOMPARE(GpuProgramCache::size(), 1); // the program was built: the pixels came from the device
    QCOMPARE(direct.image, cpu);
    const GpuTest::Run run = GpuTest::throughController(true, "SobelEdge", src, p);
    QCOMPARE(run.runs, 1);
    QCOMPARE(run.image, cpu);
}

QTEST_GUILESS_MAIN(TestGpuSobel)
#include "tst_gpusobel.moc"
