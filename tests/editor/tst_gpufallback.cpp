/*
 * Checks that a request still ends with the CPU's result when its device program cannot be loaded.
 * Each test first obtains the expected result without the device, then sends the same request
 * through the controller with the device enabled. The expected count of two stands for the failed
 * device run and the CPU rerun after it. No resource bundle is registered here, since that would
 * bring in programs that work.
 */
#include "GpuTestSupport.h"

#include "common/pickers/Lut.h"
#include "editor/filter/ColorMatrix.h"
#include "editor/filter/Histogram.h"

#include <QFile>
#include <QtTest>

#include <cstring>
#include <memory>

// This program's built-in tree holds "blend.cl", "lut.cl" and "histogramyuv.cl" that do not compile, and no
// "luty.cl": every GPU run fails at loading and the request gives the CPU's pixels.
class TestGpuFallback : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void failedLoadGivesCpuPixels_data();
    void failedLoadGivesCpuPixels();
    void brokenProgramGivesCpuPixels_data();
    void brokenProgramGivesCpuPixels();
    void failedLoadAddsOnlyCpuCounts();
};

void TestGpuFallback::initTestCase()
{
    // Admits a CPU device so that a machine without a GPU gets as far as loading the program,
    // instead of failing earlier at the choice of a device.
    GpuTest::allowCpuDevice(true);
    // Confirms the conditions that the rows rely on: one program present but broken, another
    // absent.
    QVERIFY(QFile::exists(":/res/shader/blend.cl"));
    QVERIFY(!QFile::exists(":/res/shader/luty.cl"));
}

void TestGpuFallback::failedLoadGivesCpuPixels_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("pattern");
    QTest::newRow("Blend over a pattern") << "Blend" << "overlay" << true;
    // Without a pattern, "Blend" passes its work to "Lut", so this row meets the broken "lut.cl"
    // and not "blend.cl".
    QTest::newRow("Blend by itself through Lut") << "Blend" << "screen" << false;
    QTest::newRow("BlendBloom") << "BlendBloom" << "multiply" << false;
    QTest::newRow("LutY without its program") << "LutY" << QString() << false;
}

void TestGpuFallback::failedLoadGivesCpuPixels()
{
    QFETCH(QString, kernel);
    QFETCH(QString, mode);
    QFETCH(bool, pattern);
    DMX_REQUIRE_OPENCL_DEVICE();
    const QImage src = generatedPicture(11, 7, 5);
    const QImage layer = generatedPicture(3, 2, 6);
    const QImage bloom = generatedPicture(11, 7, 7);
    Lut table;
    for (int i = 0; i < 256; ++i)
        table.red[i] = uchar(255 - i);
    // One map serves all rows, with the table's address passed along even where the kernel has no
    // use for it.
    QVariantMap p{{"blendMode", mode}, {"alpha", 75}, {"lutYuv", ptr(&table)}};
    if (pattern)
        p.insert("pattern", ptr(&layer));
    // BlendBloom blends into what the destination already holds, so it gets a layer of the
    // source's size; the other kernels get a null image.
    const QImage dst = kernel == QLatin1String("BlendBloom") ? bloom : QImage();
    const QImage cpu = runKernel(3, kernel, src, p, KernelWorker::Rows, dst);
    // If the CPU left the picture unchanged, a request that did nothing would pass the comparison
    // below.
    QVERIFY(cpu != src);
    const GpuTest::Run run = GpuTest::throughController(true, kernel, src, p, dst);
    QCOMPARE(run.runs, 2);
    QVERIFY(run.image == cpu);
}

void TestGpuFallback::brokenProgramGivesCpuPixels_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::newRow("ColorMatrix") << "ColorMatrix";
    QTest::newRow("Dehaze") << "Dehaze";
    QTest::newRow("HighlightShadow") << "HighlightShadow";
}

// "colormatrix.cl", "dehaze.cl" and "highshadow.cl" here do not compile either.
void TestGpuFallback::brokenProgramGivesCpuPixels()
{
    QFETCH(QString, kernel);
    DMX_REQUIRE_OPENCL_DEVICE();
    const QImage src = generatedPicture(11, 7, 5);
    const QImage pattern = generatedPicture(11, 7, 9);
    QVector<uchar> dark(11 * 7);
    for (int i = 0; i < dark.size(); ++i)
        dark[i] = uchar(i * 37);
    ColorMatrix sepia;
    sepia.setHueRotation(30.0f);
    const QVariantMap p{{"matrix", QVariant::fromValue(sepia)}, {"type", 8}, {"amount", 90}, {"airlight", 250},
                        {"dark", ptr(dark.data())}, {"pattern", ptr(&pattern)}, {"shadowAlpha", 70},
                        {"highlightAlpha", 70}, {"shadowGamma", 2.0}, {"highlightGamma", 3.0}};
    const QImage cpu = runKernel(3, kernel, src, p);
    QVERIFY(cpu != src);
    const GpuTest::Run run = GpuTest::throughController(true, kernel, src, p);
    QCOMPARE(run.runs, 2);
    QVERIFY(run.image == cpu);
}

// The device run of a program that does not build adds nothing to the table; the CPU rerun
// adds each pixel once.
void TestGpuFallback::failedLoadAddsOnlyCpuCounts()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    const QImage src = generatedPicture(13, 9, 8);
    auto expected = std::make_unique<Histogram>();
    // A count that is already there shows whether a run clears the table. The copy is made before
    // the first request, so both tables start with the same 5.
    expected->counts[0][16] = 5;
    auto histogram = std::make_unique<Histogram>(*expected);
    QCOMPARE(GpuTest::throughController(false, "HistogramYuv", src, {{"histogram", ptr(expected.get())}}).runs, 1);
    // 5 + 117 = 122 entries. Had the failed device run counted the pixels as well, the second
    // table would hold 239 and differ from this one.
    QCOMPARE(expected->total(0), 5 + 13 * 9);
    const GpuTest::Run run = GpuTest::throughController(true, "HistogramYuv", src, {{"histogram", ptr(histogram.get())}});
    QCOMPARE(run.runs, 2);
    QVERIFY(std::memcmp(histogram->counts, expected->counts, sizeof(expected->counts)) == 0);
}

QTEST_MAIN(TestGpuFallback)
#include "tst_gpufallback.moc"
