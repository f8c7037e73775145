/*
 * Compares the pictures that filter workers produce with those of the kernels run directly through
 * the shared test helpers. A typical test builds a source picture, computes the reference with the
 * parameters the worker should arrive at, then sends the same source through the worker, often
 * with two thread counts that must not change a pixel. Other tests cover the edges: radii rounded
 * or capped, input that comes back as a copy, null pictures, and kernel names that match nothing.
 * Slots ending in _data supply rows to the slot of the same name, which Qt Test runs once per row.
 */
#include "KernelTestSupport.h"

#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/workers/FilterLensblurWorker.h"
#include "editor/workers/FilterSmartBlurWorker.h"
#include "editor/workers/FilterSimpleWorker.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// The controller lives on this stack frame, so the worker has to let go of it before the return.
// Some callers run the same worker again, and a pointer left behind would dangle.
QImage throughWorker(FilterWorker& worker, int threads, const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(threads);
    worker.setController(&controller);
    const QImage out = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    return out;
}

} // namespace

// A failed QCOMPARE or QVERIFY returns from its slot at once, so later checks in a slot can rely
// on the earlier ones.
class TestBasicWorkers : public QObject {
    Q_OBJECT
private slots:
    void lensblurRunsTheKernel_data()
    {
        // The radius is a QVariant so that a row can hold a double or an int, as a parameter map
        // may. The second column is the whole number the kernel should receive; 2.6 giving 3 rules
        // out truncation.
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
        // If the kernel left the picture alone, a worker that merely copies would pass too, so the
        // reference must differ from the source.
        QVERIFY(expected != src);
        for (int threads : {1, 4}) {
            FilterLensblurWorker worker;
            QCOMPARE(throughWorker(worker, threads, src, {{"radius", radius}}), expected);
        }
    }

    void smartBlurTaps_data()
    {
        // The rows follow one pattern: the array reaches out to the radius rounded up, at least 1,
        // on both sides of the centre, and taps farther out than the radius are zero. Radius 2.5
        // gives 2 * 3 + 1 = 7 taps, of which 2 * 2 + 1 = 5 are not zero.
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("nonZero");
        QTest::newRow("0: the centre") << 0.0 << 3 << 1;
        QTest::newRow("0.4: one each side, beyond the radius") << 0.4 << 3 << 1;
        QTest::newRow("1") << 1.0 << 3 << 3;
        QTest::newRow("1.5: five taps, the outer two beyond the radius") << 1.5 << 5 << 3;
        QTest::newRow("2.5") << 2.5 << 7 << 5;
        QTest::newRow("negative") << -4.0 << 3 << 1;
        QTest::newRow("not a number") << std::nan("") << 3 << 1;
        // The test passes 40 as the side, so this radius stops at 81 taps instead of asking for an
        // array of its own size.
        QTest::newRow("past the picture: capped at its side") << 1.0e12 << 2 * 40 + 1 << 2 * 40 + 1;
    }
    void smartBlurTaps()
    {
        QFETCH(double, radius);
        QFETCH(int, count);
        QFETCH(int, nonZero);
        const std::vector<float> taps = FilterSmartBlurWorker::gaussianTaps(radius, 40);
        QCOMPARE(int(taps.size()), count);
        // Compared with exact zero: a tap beyond the radius has to be 0, not just very small.
        QCOMPARE(int(std::count_if(taps.begin(), taps.end(), [](float t) { return t != 0.0f; })), nonZero);
        // Normalised, symmetric, highest in the middle.
        double sum = 0;
        for (float t : taps)
            sum += t;
        QVERIFY(std::abs(sum - 1.0) < 1e-5);
        // Walks the left half and compares it with its mirror. With 7 taps, i runs from 0 to 2, so
        // taps[i + 1] ends on the centre at index 3.
        for (size_t i = 0; i < taps.size() / 2; ++i) {
            QCOMPARE(taps[i], taps[taps.size() - 1 - i]);
            QVERIFY(taps[i] <= taps[i + 1]);
        }
    }

    void smartBlurRunsTheKernel()
    {
        const QImage src = generatedPicture(37, 29, 5);
        // 37 is the longer side of the picture and serves as the cap. The parameter map below
        // carries just a raw pointer into this vector, so the vector must stay alive and keep its
        // size until the kernel has run.
        const std::vector<float> taps = FilterSmartBlurWorker::gaussianTaps(3.0, 37);
        // The threshold of the selective blur is fixed at 20, whatever the map says.
        const QImage expected = runKernelOnAnyBands(
                "SmartBlur", src,
                {{"kernel", QVariant::fromValue(static_cast<void*>(const_cast<float*>(taps.data())))},
                 {"kernelSize", int(taps.size())},
                 {"threshold", 20}},
                KernelWorker::RowsThenColumns);
        QVERIFY(expected != src);
        for (int threads : {1, 4}) {
            FilterSmartBlurWorker worker;
            QCOMPARE(throughWorker(worker, threads, src, {{"radius", 3.0}, {"threshold", 30}}), expected);
        }
        // No radius: the centre tap alone gives the picture back.
        FilterSmartBlurWorker worker;
        QCOMPARE(throughWorker(worker, 2, src, {}), src);
        QVERIFY(!worker.isPlaceholder());
        // The blur-and-restore form keeps the size and changes the picture.
        const QImage adaptive = throughWorker(worker, 2, src, {{"type", 2}, {"radius", 10.0}, {"threshold", 10}});
        // No reference picture is computed for this form, so the checks stop at the size and the
        // fact of a change.
        QCOMPARE(adaptive.size(), src.size());
        QVERIFY(adaptive != src);
    }

    void medianDenoise_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<int>("radius");
        // The expected radius is half the amount with the fraction dropped: 7 / 2 = 3.5 becomes 3
        // and 10.8 / 2 = 5.4 becomes 5. It is kept between 1 and the longer side, 37 for the 37 by
        // 29 picture.
        QTest::newRow("amount 7: 3") << QVariantMap{{"amount", 7}, {"type", 4}} << 3;
        QTest::newRow("amount 10.8: 5") << QVariantMap{{"amount", 10.8}, {"type", 4}} << 5;
        QTest::newRow("amount 0: at least 1") << QVariantMap{{"amount", 0}, {"type", 4}} << 1;
        QTest::newRow("not a number: 1") << QVariantMap{{"amount", std::nan("")}, {"type", 4}} << 1;
        QTest::newRow("past the picture: its side") << QVariantMap{{"amount", 1.0e9}, {"type", 4}} << 37;
    }
    void medianDenoise()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(int, radius);
        const QImage src = generatedPicture(37, 29, 7);
        const QImage expected = runKernelOnAnyBands("MedianBlur", src, {{"radius", radius}});
        for (int threads : {1, 3}) {
            // The map's type decides, whatever the worker was made for.
            FilterDenoiseWorker worker(FilterDenoiseWorker::MedianNoise, 0);
            QVERIFY(!worker.isPlaceholder());
            QCOMPARE(throughWorker(worker, threads, src, parameters), expected);
        }
    }

    void unknownDenoiseTypesCopyThePicture()
    {
        const QImage src = generatedPicture(21, 17, 2);
        FilterDenoiseWorker worker(FilterDenoiseWorker::MedianNoise, 0);
        for (int type : {3, 10, -1, 1000}) {
            const QImage out = throughWorker(worker, 2, src, {{"amount", 20.0}, {"type", type}});
            QCOMPARE(out, src);
            // QImage copies share their pixel data, so equal content could still be the same
            // buffer. constBits() does not detach, so differing pointers show that the worker
            // returned pixels of its own.
            QVERIFY(out.constBits() != src.constBits());
        }
    }

    void lensblurWithoutRadiusCopies()
    {
        const QImage src = generatedPicture(9, 7, 2);
        FilterLensblurWorker worker;
        // 0.4 rounds to 0, which has the same effect as the missing key below.
        QCOMPARE(throughWorker(worker, 2, src, {{"radius", 0.4}}), src);
        QCOMPARE(throughWorker(worker, 2, src, {}), src);
    }

    void lensblurKeepsAFlatPicture()
    {
        // Averaging equal pixels must give that same pixel, at the borders and with partial alpha
        // too, so a drift in the weights or in the edge handling would show here.
        const QImage flat = solid(20, 15, 0xc0406080u);
        FilterLensblurWorker worker;
        QCOMPARE(throughWorker(worker, 3, flat, {{"radius", 5.0}}), flat);
    }

    void simpleWorkerRunsItsKernel()
    {
        const QImage src = generatedPicture(41, 23, 5);
        // The same map goes to the kernel and to the worker, with no rounding or renaming expected
        // in between.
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
        // The result stays premultiplied and is not converted back to the format of the input.
        // QImage equality takes the format into account, so the reference has to be premultiplied
        // as well.
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(out, expected);
    }

    void simpleWorkerNamesItsKernel()
    {
        // Two names, one parameter map: different kernels, each as its own band road gives it.
        const QImage src = generatedPicture(40, 30, 11);
        const QVariantMap parameters{{"amount", 60},
                                     {"angle", 60},
                                     {"radius", 50},
                                     {"wavelength", 20.0},
                                     {"amplitudeAmount", 40.0},
                                     {"pointparameters", QVariantMap{{"centerpos", QPointF(0.5, 0.5)}}}};
        FilterSimpleWorker swirl(QStringLiteral("Swirl"));
        FilterSimpleWorker wave(QStringLiteral("Wave"));
        const QImage a = throughWorker(swirl, 3, src, parameters);
        const QImage b = throughWorker(wave, 3, src, parameters);
        QCOMPARE(a, runKernelOnAnyBands("Swirl", src, parameters));
        QCOMPARE(b, runKernelOnAnyBands("Wave", src, parameters));
        // Backs up the two checks above: had both kernels given the same picture, they could not
        // show that the name picks the kernel.
        QVERIFY(a != b);
    }

    void simpleWorkerClearsItsResult_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("unknown kernel") << QStringLiteral("NoSuchKernel") << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("unknown kernel, straight alpha") << QStringLiteral("NoSuchKernel") << QImage::Format_ARGB32;
        QTest::newRow("empty name, RGB32") << QString() << QImage::Format_RGB32;
    }

    void simpleWorkerClearsItsResult()
    {
        // Nothing written shows as transparent, never as whatever the allocation held.
        QFETCH(QString, kernel);
        QFETCH(QImage::Format, format);
        // The source is opaque grey, so a copy of it cannot pass for the transparent result.
        const QImage src = solid(23, 9, 0xff808080u).convertToFormat(format);
        FilterSimpleWorker worker(kernel);
        for (int threads : {1, 8}) {
            const QImage out = throughWorker(worker, threads, src, {});
            QCOMPARE(out.size(), src.size());
            QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(out, solid(23, 9, 0));
        }
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is defined in
// a .cpp file, so its meta-object code has to be compiled along with it.
QTEST_MAIN(TestBasicWorkers)
#include "tst_basicworkers.moc"
