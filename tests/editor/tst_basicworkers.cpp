#include "KernelTestSupport.h"

#include "editor/basic/FilterLensblurWorker.h"
#include "editor/basic/FilterSimpleWorker.h"

#include <QtTest>

namespace {

QImage throughWorker(FilterWorker& worker, int threads, const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(threads);
    worker.setController(&controller);
    const QImage out = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    return out;
}

} // namespace

class TestBasicWorkers : public QObject {
    Q_OBJECT
private slots:
    void lensblurRunsTheKernel_data()
    {
        QTest::addColumn<QVariant>("radius");
        QTest::addColumn<int>("kernelRadius");
        QTest::newRow("5.0 as the GPU test passes it") << QVariant(5.0) << 5;
        QTest::newRow("int 2") << QVariant(2) << 2;
        QTest::newRow("2.6 rounds to 3") << QVariant(2.6) << 3;
    }
    void lensblurRunsTheKernel()
    {
        QFETCH(QVariant, radius);
        QFETCH(int, kernelRadius);
        const QImage src = generatedPicture(37, 29, 3);
        const QImage expected = runKernelOnAnyBands("LensBlur", src, {{"radius", kernelRadius}});
        QVERIFY(!expected.isNull());
        QVERIFY(expected != src);
        for (int threads : {1, 4}) {
            FilterLensblurWorker worker;
            QCOMPARE(throughWorker(worker, threads, src, {{"radius", radius}}), expected);
        }
    }

    void lensblurWithoutRadiusCopies()
    {
        const QImage src = generatedPicture(9, 7, 2);
        FilterLensblurWorker worker;
        QCOMPARE(throughWorker(worker, 2, src, {{"radius", 0.4}}), src);
        QCOMPARE(throughWorker(worker, 2, src, {}), src);
    }

    void lensblurKeepsAFlatPicture()
    {
        const QImage flat = solid(20, 15, 0xc0406080u);
        FilterLensblurWorker worker;
        QCOMPARE(throughWorker(worker, 3, flat, {{"radius", 5.0}}), flat);
    }

    void simpleWorkerRunsItsKernel()
    {
        const QImage src = generatedPicture(41, 23, 5);
        const QVariantMap parameters{{"amount", 80}, {"angle", 0}};
        const QImage expected = runKernelOnAnyBands("MotionBlur", src, parameters);
        QVERIFY(!expected.isNull());
        QVERIFY(expected != src);
        FilterSimpleWorker worker(QStringLiteral("MotionBlur"));
        QCOMPARE(worker.kernel(), QStringLiteral("MotionBlur"));
        for (int threads : {1, 3})
            QCOMPARE(throughWorker(worker, threads, src, parameters), expected);
    }

    void nullPictureGivesNull()
    {
        FilterLensblurWorker lens;
        FilterSimpleWorker simple(QStringLiteral("MotionBlur"));
        QVERIFY(throughWorker(lens, 1, QImage(), {{"radius", 5.0}}).isNull());
        QVERIFY(throughWorker(simple, 1, QImage(), {{"amount", 10}}).isNull());
    }

    void otherFormatsArePremultipliedFirst()
    {
        // Opaque, so the straight-alpha copy holds the same pixels.
        const QImage src = generatedPicture(16, 12, 7)
                                   .convertToFormat(QImage::Format_RGB32)
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage expected = runKernel(1, "LensBlur", src, {{"radius", 2}});
        FilterLensblurWorker worker;
        const QImage out = throughWorker(worker, 1, src.convertToFormat(QImage::Format_ARGB32), {{"radius", 2}});
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(out, expected);
    }
};

QTEST_MAIN(TestBasicWorkers)
#include "tst_basicworkers.moc"
