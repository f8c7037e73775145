/*
 * Checks the Embossing, EnhanceScans and Flip kernels by running them on small pictures and
 * comparing pixels with worked values or with another run. On the CPU, runKernel gets a band
 * count, a source, parameters and, where needed, the starting contents of the destination, which
 * EnhanceScans also reads as input. The device tests take the CPU picture as reference and cut the
 * work into slices through a default pixel limit. That limit is shared by the whole process, so it
 * is put back after each test.
 */
#include "GpuTestSupport.h"
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "editor/filter/GpuKernelRunner.h"

#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

// Fills a destination before a run that must not write. The colour channels stay below the alpha,
// so it is a valid premultiplied pixel.
constexpr quint32 kUnwritten = 0x5a3c2a1e;

// Flattens the picture row by row from the top left, the order in which the expected vectors are
// written.
QVector<quint32> values(const QImage& img)
{
    QVector<quint32> v;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            v.append(px(img, x, y));
    return v;
}

// Rows (or columns) of one flat level each, opaque; channel masks which bytes carry the level.
QImage bands(int w, int h, const QVector<int>& levels, bool alongRows, quint32 channels = 0xffffff)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Levels are indexed by row or by column, so the list needs at least as many entries
            // as the picture has rows or columns; at() asserts on a shorter one in debug builds.
            const quint32 v = quint32(levels.at(alongRows ? y : x));
            const quint32 grey = (v << 16) | (v << 8) | v;
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = 0xff000000u | (grey & channels);
        }
    }
    return img;
}

// Splits a square along its rising diagonal. Pixels with x + y >= n, the diagonal included, form
// the lower right half; they are white when darkUpperLeft is set and black otherwise.
QImage step(int n, bool darkUpperLeft)
{
    QImage img(n, n, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = ((x + y >= n) == darkUpperLeft) ? 0xffffffff : 0xff000000;
    return img;
}

} // namespace

class TestEmbossKernels : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sameForAnyBandCount_data();
    void sameForAnyBandCount();
    void flatArea_data();
    void flatArea();
    void edgesFold_data();
    void edgesFold();
    void stepGivesALine();
    void enhanceScans_data();
    void enhanceScans();
    void badRequestsWriteNothing_data();
    void badRequestsWriteNothing();
    void embossOnDevice_data();
    void embossOnDevice();
    void deviceLeavesAnotherSizeToTheCpu();
};

void TestEmbossKernels::initTestCase()
{
    // A failure here makes QtTest skip the tests, so a missing bundle is reported once and not as
    // a series of wrong pictures.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestEmbossKernels::init()
{
    GpuTest::startCase();
}

void TestEmbossKernels::cleanup()
{
    // Runs after each data row, also after a failed one, so a limit set by embossOnDevice cannot
    // cut up the runs of a later test.
    GpuKernelRunner::setDefaultPixelLimit(0);
}

void TestEmbossKernels::sameForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("emboss default") << "Embossing" << QVariantMap{{"amount", 10}, {"bias", 0}};
    QTest::newRow("emboss strong and bright") << "Embossing" << QVariantMap{{"amount", 20}, {"bias", 60}};
    QTest::newRow("emboss weak and dark") << "Embossing" << QVariantMap{{"amount", 1}, {"bias", -100}};
    QTest::newRow("enhance scans") << "EnhanceScans" << QVariantMap{{"strength", 60}, {"shadow", 30}};
    QTest::newRow("enhance scans without brightened") << "EnhanceScans" << QVariantMap{{"strength", 80}};
    QTest::newRow("flip x") << "Flip" << QVariantMap{{"direction", "x"}};
    QTest::newRow("flip y") << "Flip" << QVariantMap{{"direction", "y"}};
}

// A kernel that reads rows above and below its own must not depend on where the bands meet. 23
// rows divide evenly into neither 3 nor 16 bands, so bands of unequal height are covered too.
void TestEmbossKernels::sameForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    const QImage src = generatedPicture(31, 23, 5);
    const QImage dark = generatedPicture(31, 23, 9);
    const QImage light = generatedPicture(31, 23, 13);
    // The parameter carries a bare pointer to the pixels, so light has to outlive the runs below.
    // constBits() avoids a detach that would move them.
    if (parameters.contains("shadow"))
        parameters.insert("brighten", ptr(light.constBits()));
    const QImage one = runKernel(1, kernel, src, parameters, KernelWorker::Rows, dark);
    // Comparing with both inputs proves that the kernel wrote something; otherwise equal but
    // untouched destinations would pass the checks below.
    QVERIFY(one != src && one != dark);
    QVERIFY(channelsWithinAlpha(one));
    QCOMPARE(runKernel(3, kernel, src, parameters, KernelWorker::Rows, dark), one);
    QCOMPARE(runKernel(16, kernel, src, parameters, KernelWorker::Rows, dark), one);
}

// On a flat area the neighbours cancel out, so the amount has no effect and the result is 128 plus
// the bias, held between 0 and the pixel's alpha.
void TestEmbossKernels::flatArea_data()
{
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("bias");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("bias 0 is grey 128 at amount 1") << 0xc8643214u << 1.0 << 0.0 << 0xc8808080u;
    QTest::newRow("bias 0 is grey 128 at amount 10") << 0xffffffffu << 10.0 << 0.0 << 0xff808080u;
    QTest::newRow("bias 0 is grey 128 at amount 20") << 0xff102030u << 20.0 << 0.0 << 0xff808080u;
    // 228 and 28 come out one lower through the single-precision grey weights.
    QTest::newRow("bias 100 brightens") << 0xff102030u << 10.0 << 100.0 << 0xffe3e3e3u;
    QTest::newRow("bias -100 darkens") << 0xff102030u << 10.0 << -100.0 << 0xff1b1b1bu;
    // Alpha 0x64 is 100, and 128 is cut to it so that the pixel stays valid when premultiplied.
    QTest::newRow("grey stays within alpha") << 0x64646464u << 10.0 << 0.0 << 0x64646464u;
    QTest::newRow("bias far above clamps to the alpha") << 0xc8000000u << 10.0 << 5000.0 << 0xc8c8c8c8u;
    QTest::newRow("bias far below clamps to black") << 0xff808080u << 10.0 << -5000.0 << 0xff000000u;
    QTest::newRow("transparent stays transparent") << 0x00000000u << 10.0 << 0.0 << 0x00000000u;
}

void TestEmbossKernels::flatArea()
{
    QFETCH(quint32, colour);
    QFETCH(double, amount);
    QFETCH(double, bias);
    QFETCH(quint32, expected);
    // 6 x 5 pixels give the 30 expected values, edges included: folding at the border must not
    // make a flat picture look uneven.
    const QImage out = runKernel(3, "Embossing", solid(6, 5, colour), {{"amount", amount}, {"bias", bias}});
    QCOMPARE(values(out), QVector<quint32>(30, expected));
}

void TestEmbossKernels::edgesFold_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QVector<quint32>>("expected");
    // Levels 10, 50, 20: an inner pixel sees 2 x (before - after). The first row reads row 1
    // above it (128), the last row reads itself below (2 x (50 - 20) = 60 over 128).
    QTest::newRow("rows: first mirrored, last repeated")
        << bands(3, 3, {10, 50, 20}, true)
        << QVector<quint32>{0xff808080, 0xff808080, 0xff808080, 0xff6b6b6b, 0xff6b6b6b, 0xff6b6b6b,
                            0xffbbbbbb, 0xffbbbbbb, 0xffbbbbbb};
    QTest::newRow("columns: first mirrored, last repeated")
        << bands(3, 2, {10, 50, 20}, false)
        << QVector<quint32>{0xff808080, 0xff6b6b6b, 0xffbbbbbb, 0xff808080, 0xff6b6b6b, 0xffbbbbbb};
    // With one pixel both neighbours fold back onto it, so the difference is 0 and the grey is
    // 128.
    QTest::newRow("one pixel reads only itself") << solid(1, 1, 0xff402010) << QVector<quint32>{0xff808080};
    QTest::newRow("one row") << bands(3, 1, {10, 50, 20}, false)
                             << QVector<quint32>{0xff808080, 0xff6b6b6b, 0xffbbbbbb};
    // Only red changes: red 108 and 188 against green and blue 128, weighed 0.213 / 0.715 / 0.072.
    QTest::newRow("grey weights the channels")
        << bands(2, 3, {10, 50, 20}, true, 0xff0000)
        << QVector<quint32>{0xff808080, 0xff808080, 0xff7b7b7b, 0xff7b7b7b, 0xff8c8c8c, 0xff8c8c8c};
}

void TestEmbossKernels::edgesFold()
{
    QFETCH(QImage, source);
    QFETCH(QVector<quint32>, expected);
    QCOMPARE(values(runKernel(1, "Embossing", source, {{"amount", 10}, {"bias", 0}})), expected);
}

// Dark on the upper left against light on the lower right draws a dark line along the step;
// the opposite step a light one. Away from the step the relief is flat grey.
void TestEmbossKernels::stepGivesALine()
{
    const QVariantMap p{{"amount", 10}, {"bias", 0}};
    const QImage dark = runKernel(3, "Embossing", step(4, true), p);
    const QImage light = runKernel(3, "Embossing", step(4, false), p);
    // Pixel (2, 1) has x + y = 3 and lies just before the step. Its neighbour before is 0 and the
    // one after 255, so 128 + 2 x (0 - 255) is far below 0 and clamps to black; the opposite step
    // clamps to white.
    QCOMPARE(px(dark, 2, 1), 0xff000000u);
    QCOMPARE(px(light, 2, 1), 0xffffffffu);
    // At the corner the mirrored neighbours lie on the same side of the step, so nothing is left
    // but the base grey.
    QCOMPARE(px(dark, 0, 0), 0xff808080u);
    QCOMPARE(px(light, 0, 0), 0xff808080u);
}

// The kernel replaces the luma and keeps the chroma. The target luma is the red of the dark image,
// or a mix with the red of the brightened one weighed by shadow, and strength moves the source's
// luma towards it.
void TestEmbossKernels::enhanceScans_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("brightened");
    QTest::addColumn<QVector<quint32>>("expected");
    // The round trip is not exact: green 0x64 comes back as 0x65, so strength 0 does not reproduce
    // the source bit for bit.
    QTest::newRow("strength 0 only goes through YCbCr and back")
        << QVariantMap{{"strength", 0}} << false << QVector<quint32>{0xffc86532, 0x64593c1d};
    QTest::newRow("strength 100 without brightened takes the prepared red as luma")
        << QVariantMap{{"strength", 100}} << false << QVector<quint32>{0xff7e1b00, 0x64341700};
    // First pixel: the target is 0.25 x 60 + 0.75 x 230 = 187.5. The source luma is about 123, so
    // half strength gives about 155 and each channel rises by some 37 to 38.
    QTest::newRow("strength 50 mixes a quarter of the dark image into the target")
        << QVariantMap{{"strength", 50}, {"shadow", 25}} << true << QVector<quint32>{0xffed8a57, 0x6464593a};
    QTest::newRow("shadow 100 ignores the brightened image")
        << QVariantMap{{"strength", 100}, {"shadow", 100}} << true << QVector<quint32>{0xff7e1b00, 0x64341700};
    // Ten times the way from 123 to 60 would end far below 0. The luma stops at 0, and the
    // channels follow from there.
    QTest::newRow("strength above 100 keeps the luma a byte")
        << QVariantMap{{"strength", 1000}} << false << QVector<quint32>{0xff380000, 0x64050000};
    QTest::newRow("negative strength keeps the luma a byte")
        << QVariantMap{{"strength", -300}} << false << QVector<quint32>{0xfffffecc, 0x64646464};
    // The target would be -60 + 2 x 230 = 400. Held at 255, it gives the same picture as the
    // negative strength above, whose luma also stops at 255.
    QTest::newRow("negative shadow keeps the target a byte")
        << QVariantMap{{"strength", 100}, {"shadow", -100}} << true << QVector<quint32>{0xfffffecc, 0x64646464};
}

void TestEmbossKernels::enhanceScans()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, brightened);
    QFETCH(QVector<quint32>, expected);
    // The second pixel of source and dark image has alpha 0x64, so the expected values also show
    // the channels being held to the alpha.
    const QImage src = row({0xffc86432, 0x645a3c1e});
    const QImage dark = row({0xff3c0000, 0x64280000});
    const QImage light = row({0xffe60000, 0xff960000});
    if (brightened)
        parameters.insert("brighten", ptr(light.constBits()));
    QCOMPARE(values(runKernel(3, "EnhanceScans", src, parameters, KernelWorker::Rows, dark)), expected);
}

// The source is 9 x 6. The rows with another size fail on the size, while the last two flips fit
// and fail on the direction alone.
void TestEmbossKernels::badRequestsWriteNothing_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QSize>("destination");
    QTest::newRow("emboss into a narrower image") << "Embossing" << QVariantMap{{"amount", 10}} << QSize(5, 6);
    QTest::newRow("emboss into a shorter image") << "Embossing" << QVariantMap{{"amount", 10}} << QSize(9, 2);
    QTest::newRow("enhance scans into another size") << "EnhanceScans" << QVariantMap{{"strength", 50}}
                                                     << QSize(12, 6);
    QTest::newRow("flip into another size") << "Flip" << QVariantMap{{"direction", "x"}} << QSize(9, 5);
    QTest::newRow("flip in no known direction") << "Flip" << QVariantMap{{"direction", "z"}} << QSize(9, 6);
    QTest::newRow("flip without a direction") << "Flip" << QVariantMap{} << QSize(9, 6);
}

void TestEmbossKernels::badRequestsWriteNothing()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    QFETCH(QSize, destination);
    const QImage before = solid(destination.width(), destination.height(), kUnwritten);
    // The same picture serves as destination and as expected result, so a single written pixel
    // fails the row.
    QCOMPARE(runKernel(3, kernel, generatedPicture(9, 6, 2), parameters, KernelWorker::Rows, before), before);
}

void TestEmbossKernels::embossOnDevice_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("slices");
    QTest::addColumn<QVariantMap>("parameters");
    const QVariantMap plain{{"amount", 10}, {"bias", 0}};
    const QVariantMap strong{{"amount", 17}, {"bias", -35}};
    QTest::newRow("1x1 whole") << 1 << 1 << 1 << plain;
    QTest::newRow("7x5 whole") << 7 << 5 << 1 << strong;
    QTest::newRow("7x5 in 3 slices") << 7 << 5 << 3 << plain;
    QTest::newRow("33x21 whole") << 33 << 21 << 1 << plain;
    QTest::newRow("33x21 in 3 slices") << 33 << 21 << 3 << strong;
    QTest::newRow("33x21 in 6 slices") << 33 << 21 << 6 << plain;
    QTest::newRow("33x21 one row a slice") << 33 << 21 << 20 << strong;
}

// The device road gives the CPU's relief, also when the rows are cut into slices whose window
// reaches into the next slice; the controller runs it once, with no CPU rerun.
void TestEmbossKernels::embossOnDevice()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, slices);
    QFETCH(QVariantMap, parameters);
    DMX_REQUIRE_OPENCL_DEVICE();
    // The limit is chosen so that the whole picture exceeds it. 33 x 21 = 693 pixels in 3 slices
    // gives 693 / 2 - 1 = 345, room for 10 rows of 33, hence 10 + 10 + 1 rows. 0 leaves the
    // picture whole, and max() keeps a tiny picture from reaching that value by accident.
    GpuKernelRunner::setDefaultPixelLimit(slices == 1 ? 0 : std::max(1, w * h / (slices - 1) - 1));
    const QImage src = generatedPicture(w, h, 21);
    const QImage cpu = runKernel(3, "Embossing", src, parameters);
    // The direct request shows device errors that the controller would cover up with a CPU rerun,
    // so both ways are tried.
    const GpuTest::DirectRun direct = GpuTest::gpuRequest("Embossing", src, parameters);
    QCOMPARE(direct.gpuErrors, 0);
    // One level of difference is allowed, as device and CPU may round floating-point results
    // differently.
    QVERIFY2(largestChannelDifference(direct.image, cpu) <= 1, "device and CPU differ by more than 1");
    const GpuTest::Run run = GpuTest::throughController(true, "Embossing", src, parameters);
    QCOMPARE(run.runs, 1);
    QVERIFY(largestChannelDifference(run.image, cpu) <= 1);
}

// A destination of another size cannot go to the device whole: the run records a GPU failure
// and writes nothing, so the framework's CPU rerun decides.
void TestEmbossKernels::deviceLeavesAnotherSizeToTheCpu()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    const QImage before = solid(5, 4, kUnwritten);
    // The source is 7 x 4 and the destination 5 x 4, so only the width differs.
    const GpuTest::DirectRun direct =
        GpuTest::gpuRequest("Embossing", generatedPicture(7, 4, 3), {{"amount", 10}}, before);
    QCOMPARE(direct.gpuErrors, 1);
    QCOMPARE(direct.image, before);
}

QTEST_MAIN(TestEmbossKernels)
#include "tst_embosskernels.moc"
