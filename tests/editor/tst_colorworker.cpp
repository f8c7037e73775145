/*
 * Runs the colour worker over small pictures and checks the outcome in three ways: against exact
 * pixel values, against the same picture built kernel by kernel with runKernel, and by how often
 * its stages ran. Most tests take rows from the function of the same name ending in _data and go
 * through one of the two runColor helpers, which lend the worker a controller for one call. A test
 * that counts stage runs keeps its own worker, because both counters and cached stages live in it.
 * The curve file and the resource path set up in initTestCase must exist before the curve and look
 * tests run.
 */
#include "KernelTestSupport.h"

#include "TestSupport.h"

#include "common/pickers/Curve.h"
#include "common/shell/Resources.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerPreset.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/filter/Lut3D.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <cmath>
#include <memory>

namespace {

// Takes the worker from outside so that cached stages and run counters carry over from one call to
// the next. The thread count belongs to the controller, so successive calls on one worker can use
// different counts.
QImage runColor(int threads, FilterColorWorker& worker, const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(threads);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    // The controller is a local of this call while the worker lives on, so the pointer is taken
    // back before it dangles.
    worker.setController(nullptr);
    return result;
}

// Uses a new worker per call, so no stage cached by an earlier run can influence the pixels. Tests
// that also look at runCount need the other overload.
QImage runColor(int threads, const QImage& source, const QVariantMap& parameters)
{
    FilterColorWorker worker;
    return runColor(threads, worker, source, parameters);
}

// Packs an opaque pixel. At alpha 255 the premultiplied and the plain channel values are the same,
// so expected colours can be written as they look. Arguments must lie in 0..255, since a larger
// one would spill into the neighbouring channel.
quint32 rgb(int r, int g, int b)
{
    return 0xff000000u | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// These three read the stored byte. In a translucent pixel that is the premultiplied value, not
// the plain colour.
int red(quint32 p) { return int((p >> 16) & 0xff); }
int green(quint32 p) { return int((p >> 8) & 0xff); }
int blue(quint32 p) { return int(p & 0xff); }

// A curve preset that inverts the master channel.
QByteArray invertingAcv()
{
    Curve curve;
    // Only channel 0 gets inverting points. The other three keep what Curve gives them, and
    // curveFiles relies on them being neutral when it compares the result with a plain inverting
    // table.
    curve.setChannelCount(4);
    // Two end points make a straight falling line, so level v maps to 255 - v.
    curve.channel(0)->points = {{0, 255}, {255, 0}};
    return curve.toAcv();
}

QString sourceResources()
{
    return TestSupport::sourceDir() + QStringLiteral("/resources");
}

// The order matters: sliderMovesRerunOnlyLaterStages compares the run counts as a list in this
// order, with magiccolor at index 0, autolevel at 3, autocontrast at 4 and clarity at 6. The
// "hald" and "lut3d" counters are read separately.
const char* const kImageStages[] = {"magiccolor", "hdr", "autocolor", "autolevel", "autocontrast", "highshadow",
                                    "clarity"};

} // namespace

// Qt Test calls the private slots by name: initTestCase first, cleanupTestCase last, and before a
// test its _data slot if there is one. A renamed test therefore needs its _data slot renamed with
// it, or QFETCH finds no data.
class TestColorWorker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void modesSameForAnyBandCount_data();
    void modesSameForAnyBandCount();
    void modeEffects_data();
    void modeEffects();
    void looksStartFromGreyScale();
    void clarityIsTheSharpenStep();
    void contrastMaskingPipeline_data();
    void contrastMaskingPipeline();
    void contrastMaskingProgressInCallerRange_data();
    void contrastMaskingProgressInCallerRange();
    void curveFiles_data();
    void curveFiles();
    void unknownModeGivesNull_data();
    void unknownModeGivesNull();
    void autoContrast_data();
    void autoContrast();
    void autoLevel();
    void autoLevelFullRangeReturnsSource();
    void autoCorrectionsTakeOtherFormats();
    void colorWithOnlyModeIsTheSource();
    void pointTables_data();
    void pointTables();
    void exposureThroughTheTable();
    void toneKernelsInPointStages_data();
    void toneKernelsInPointStages();
    void temperatureRunsOnlyAwayFromDaylight_data();
    void temperatureRunsOnlyAwayFromDaylight();
    void sliderMovesRerunOnlyLaterStages();
    void realAndHaldModesSplitTheGroups();
    void clarityRadiusScalesWithPreview_data();
    void clarityRadiusScalesWithPreview();
    void batchParameters();
    void batchParametersToAction();
    void presets_data();
    void presets();
    void basicWorkersRegistered();

private:
    // Lives as long as the test object and deletes its folder on destruction, so the file named by
    // m_curve stays readable through all tests.
    QTemporaryDir m_dir;
    QString m_curve;
};

// A failure here makes Qt Test skip the test functions, which is why the folder and the file are
// verified before anything depends on them.
void TestColorWorker::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_curve = m_dir.filePath("invert.acv");
    QFile file(m_curve);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(invertingAcv());
    // Closing flushes the buffered bytes to disk. The worker opens the file by path later and
    // would otherwise see it empty or cut short.
    file.close();
    // The built-in curve presets are read from the source tree.
    setExternalResourcePath(sourceResources());
}

// The path was set through a free function, not on a worker, so it is taken back here and does not
// outlast the tests.
void TestColorWorker::cleanupTestCase()
{
    setExternalResourcePath(QString());
}

// One row per mode or mix of stages. A row must visibly change the generated picture, because the
// test also rejects a result equal to the source.
void TestColorWorker::modesSameForAnyBandCount_data()
{
    QTest::addColumn<QVariantMap>("params");
    // Mixes stages that look at the whole picture (auto level, auto contrast, clarity) with
    // adjustments that map one pixel at a time, so both kinds are covered for band independence in
    // one run.
    QTest::newRow("Color") << QVariantMap{{"mode", "Color"}, {"autoLevel", 1}, {"autoContrast", 2}, {"clarity", 40},
                                          {"colorFilter", "Sepia"}, {"negative", true}, {"screen", 30}, {"exposure", 20},
                                          {"gamma", -10}, {"red", 15}, {"brightness", 10}, {"contrast", 20},
                                          {"hue", 30}, {"saturation", -20}, {"temperature", 5000}, {"tint", 10}};
    QTest::newRow("Color with tone kernels") << QVariantMap{{"mode", "Color"}, {"vibrance", 40}, {"bw/whiteAmount", 30},
                                                            {"bw/blackAmount", -20}, {"colorFilter", "BlackAndWhite"},
                                                            {"dodge", 20}, {"vivid", 10}, {"burn", 15}};
    QTest::newRow("Sepia") << QVariantMap{{"mode", "Sepia"}};
    QTest::newRow("Bandicoot") << QVariantMap{{"mode", "Bandicoot"}};
    QTest::newRow("GrayScale") << QVariantMap{{"mode", "GrayScale"}};
    QTest::newRow("Negative") << QVariantMap{{"mode", "Negative"}};
    QTest::newRow("BlackAndWhite") << QVariantMap{{"mode", "BlackAndWhite"}, {"contrast", 40}};
    QTest::newRow("Saturation") << QVariantMap{{"mode", "Saturation"}, {"saturation", 50}};
    QTest::newRow("Blend") << QVariantMap{{"mode", "Blend"}, {"blendMode", "overlay"}, {"alpha", 60}};
    QTest::newRow("Clarity") << QVariantMap{{"mode", "Clarity"}, {"radius", 2.5}, {"threshold", 0}, {"amount", 20}};
    QTest::newRow("AutoContrast") << QVariantMap{{"mode", "AutoContrast"}, {"threshold", 0.5}};
    QTest::newRow("AutoLevel") << QVariantMap{{"mode", "AutoLevel"}, {"threshold", 0.5}};
    QTest::newRow("ContrastMasking") << QVariantMap{{"mode", "ContrastMasking"}, {"radius", 3.0}, {"opacity", 150},
                                                    {"darkSideOnly", true}};
    // "<curve>" is a marker that the test replaces with the path in m_curve.
    QTest::newRow("Curve") << QVariantMap{{"mode", "Curve"}, {"curveFile", "<curve>"}};
}

// Splitting the work must not show in the pixels: a seam between bands, or statistics gathered per
// band instead of for the whole picture, would make the three results differ.
void TestColorWorker::modesSameForAnyBandCount()
{
    QFETCH(QVariantMap, params);
    if (params.value("curveFile") == "<curve>")
        params.insert("curveFile", m_curve);
    // 61 and 47 are primes, so neither the columns nor the rows divide evenly by 3 or 16 and the
    // shares of the threads come out unequal.
    const QImage source = generatedPicture(61, 47, 5);
    QImage results[3];
    const int threads[3] = {1, 3, 16};
    for (int i = 0; i < 3; ++i)
        results[i] = runColor(threads[i], source, params);
    QCOMPARE(results[0].size(), source.size());
    QCOMPARE(results[0].format(), QImage::Format_ARGB32_Premultiplied);
    // Without this check a mode that did nothing would pass, since three untouched copies also
    // equal each other.
    QVERIFY(results[0] != source);
    QCOMPARE(results[1], results[0]);
    QCOMPARE(results[2], results[0]);
}

// Each row fills a small picture with one colour and names the exact pixel expected everywhere in
// it.
void TestColorWorker::modeEffects_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<quint32>("in");
    QTest::addColumn<quint32>("out");
    QTest::newRow("negative maps v to 255 - v") << QVariantMap{{"mode", "Negative"}} << grey(100) << grey(155);
    // A premultiplied channel may not exceed its alpha. Inverting the stored 0x40, 0x20 and 0x10
    // gives 191, 223 and 239, all above alpha 128, so each is capped at 128 (0x80).
    QTest::newRow("negative keeps a premultiplied pixel valid")
            << QVariantMap{{"mode", "Negative"}} << 0x80402010u << 0x80808080u;
    // Full desaturation of this colour lands on grey 117. The next row keeps 93 percent of each
    // channel's distance from that grey: 117 + 0.93 x 83 = 194.2, 117 - 0.93 x 17 = 101.2 and 117
    // - 0.93 x 67 = 54.7, with the fraction dropped.
    QTest::newRow("saturation -100 is grey") << QVariantMap{{"mode", "Saturation"}, {"saturation", -100}}
                                             << rgb(200, 100, 50) << grey(117);
    QTest::newRow("decolor preset -7 multiplies saturation by 0.93")
            << QVariantMap{{"mode", "Saturation"}, {"saturation", -7}} << rgb(200, 100, 50) << rgb(194, 101, 54);
    QTest::newRow("saturation without a value leaves the pixel")
            << QVariantMap{{"mode", "Saturation"}} << rgb(200, 100, 50) << rgb(200, 100, 50);
    // Pure red becomes 76 here, about 0.3 x 255. This grey scale weighs red more heavily than the
    // desaturation above, so the two are not interchangeable.
    QTest::newRow("black and white without contrast is grey scale")
            << QVariantMap{{"mode", "BlackAndWhite"}} << rgb(255, 0, 0) << grey(76);
    // The contrast works on the grey value: 128 + 2 x (76 - 128) = 24.
    QTest::newRow("black and white contrast 100 doubles the distance from 128")
            << QVariantMap{{"mode", "BlackAndWhite"}, {"contrast", 100}} << rgb(255, 0, 0) << grey(24);
    QTest::newRow("screen at alpha 0 leaves the pixel")
            << QVariantMap{{"mode", "Blend"}, {"blendMode", "screen"}, {"alpha", 0}} << rgb(100, 30, 220)
            << rgb(100, 30, 220);
    // The expected level comes from ColorUtil instead of a literal, so the Blend mode has to agree
    // with that helper down to the rounding.
    const int s = ColorUtil::blendSelf(100, ColorUtil::Screen, 100);
    QTest::newRow("screen at alpha 100 screens each level with itself")
            << QVariantMap{{"mode", "Blend"}, {"blendMode", "screen"}, {"alpha", 100}} << grey(100) << grey(s);
    // Opacity 0 leaves no overlay pass to run, which matches the pass loop in
    // contrastMaskingPipeline.
    QTest::newRow("contrast masking at opacity 0 is the source")
            << QVariantMap{{"mode", "ContrastMasking"}, {"radius", 4.0}, {"opacity", 0}} << rgb(10, 200, 90)
            << rgb(10, 200, 90);
}

void TestColorWorker::modeEffects()
{
    QFETCH(QVariantMap, params);
    QFETCH(quint32, in);
    QFETCH(quint32, out);
    const QImage result = runColor(3, solid(5, 4, in), params);
    QCOMPARE(result.size(), QSize(5, 4));
    // Every pixel is checked, not just one, so a band left unprocessed is noticed. The values are
    // compared as hexadecimal text to make a failure readable channel by channel.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(QString::number(px(result, x, y), 16), QString::number(out, 16));
}

// Checks the fixed looks on flat colours, where one pixel stands for the picture. GrayScale and
// Bandicoot are compared with tables built here; Sepia is only checked for its tint.
void TestColorWorker::looksStartFromGreyScale()
{
    // Pure red is grey 76 after the grey-scale matrix; each look then applies its own table.
    const QImage source = solid(3, 3, rgb(255, 0, 0));
    Lut brightness;
    // GrayScale is more than the matrix: a brightness of 5 and a contrast of 10 follow it, so red
    // ends at entry 76 of this table and not at 76 itself.
    brightness.setBrightnessContrast(5, 10);
    QCOMPARE(px(runColor(3, source, {{"mode", "GrayScale"}}), 1, 1), grey(brightness.red[76]));

    // A neutral mid grey has equal channels, so the order red over green over blue can only come
    // from the look.
    const quint32 sepia = px(runColor(3, solid(3, 3, grey(128)), {{"mode", "Sepia"}}), 1, 1);
    QVERIFY2(red(sepia) > green(sepia) && green(sepia) > blue(sepia), qPrintable(QString::number(sepia, 16)));

    Curve curve;
    // Reads the preset straight from the source tree. The worker has to find the same curve
    // through the resource path set in initTestCase.
    QVERIFY(curve.loadFile(sourceResources() + "/res/curves/basic/bandicoot.acv"));
    const Lut look = curve.toLut(1.0);
    const quint32 bandicoot = px(runColor(3, source, {{"mode", "Bandicoot"}}), 1, 1);
    QCOMPARE(bandicoot, rgb(look.red[76], look.green[76], look.blue[76]));
    // Makes sure the curve really treats the channels differently; with equal tables the
    // comparison above would also pass for a worker that used one table for all three.
    QVERIFY(red(bandicoot) != blue(bandicoot));
}

void TestColorWorker::clarityIsTheSharpenStep()
{
    const QImage source = generatedPicture(40, 30, 7);
    const QVariantMap map{{"radius", 3.0}, {"threshold", 0}, {"amount", 20}};
    QVariantMap kernel = map;
    // The mode is given only radius, threshold and amount and has to switch on sharpening itself,
    // so the flag goes into the kernel's map alone.
    kernel.insert("sharpen", true);
    const QImage expected = runKernel(3, "Blur", source, kernel, KernelWorker::RowsThenColumns);
    QVariantMap params = map;
    params.insert("mode", "Clarity");
    const QImage result = runColor(3, source, params);
    QVERIFY(result != source);
    QCOMPARE(result, expected);
}

// Opacity 100 needs a single overlay pass. 250 needs three, of 100, 100 and 50, and the second row
// adds the lift to 128 on top.
void TestColorWorker::contrastMaskingPipeline_data()
{
    QTest::addColumn<int>("opacity");
    QTest::addColumn<bool>("darkSideOnly");
    QTest::newRow("opacity 100") << 100 << false;
    QTest::newRow("opacity 250 dark side only") << 250 << true;
}

void TestColorWorker::contrastMaskingPipeline()
{
    QFETCH(int, opacity);
    QFETCH(bool, darkSideOnly);
    const QImage source = generatedPicture(33, 21, 4);
    // The mask built kernel by kernel: inverted grey, blurred, optionally lifted to 128, then
    // overlaid onto the photo in passes of at most 100 percent.
    ColorMatrix mask;
    mask.setGrayscale();
    ColorMatrix invert;
    invert.setInvert();
    // The inversion is appended after the grey scale, so the mask is the negative of the photo's
    // grey: dark parts of the photo become bright in it.
    mask.postConcat(invert);
    const QImage inverted = runKernel(3, "ColorMatrix", source, {{"matrix", QVariant::fromValue(mask)}});
    QImage blurred = runKernel(3, "Blur", inverted, {{"radius", 3.0}}, KernelWorker::RowsThenColumns);
    // Overlaying a level of 128 leaves the photo practically unchanged. Raising darker mask levels
    // to 128 therefore switches off the effect where the photo is bright and keeps it in the
    // shadows, e.g. a mask level of 60 becomes 128 while 200 stays.
    if (darkSideOnly) {
        uchar t[256];
        for (int i = 0; i < 256; ++i)
            t[i] = uchar(std::max(i, 128));
        const Lut lift(t, t, t);
        // The table is handed over as a pointer, so it has to stay alive until the run is
        // finished.
        blurred = runKernel(3, "Lut", blurred, {{"lutRgb", ptr(&lift)}});
    }
    QImage expected = source;
    // Each pass starts from the result of the one before, so the order and the sizes count: 250
    // runs as 100, 100, 50. An opacity of 0 skips the loop and leaves the source.
    for (int a = opacity; a > 0; a -= 100)
        expected = runKernel(3, "Blend", expected,
                             {{"pattern", ptr(&blurred)}, {"blendMode", "overlay"}, {"alpha", std::min(a, 100)}});
    const QImage result = runColor(
            3, source, {{"mode", "ContrastMasking"}, {"radius", 3.0}, {"opacity", opacity}, {"darkSideOnly", darkSideOnly}});
    QVERIFY(result != source);
    QCOMPARE(result, expected);
}

void TestColorWorker::contrastMaskingProgressInCallerRange_data()
{
    QTest::addColumn<bool>("darkSideOnly");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("40 to 60") << false << 40 << 60;
    QTest::newRow("dark side only, 10 to 30") << true << 10 << 30;
}

// Contrast masking is a chain of several kernel runs. This checks that together they report inside
// the slice of progress given by the caller, instead of each starting over from 0 to 100.
void TestColorWorker::contrastMaskingProgressInCallerRange()
{
    QFETCH(bool, darkSideOnly);
    QFETCH(int, from);
    QFETCH(int, to);
    // Declared before the processor and so destroyed after it, because the processor works with a
    // pointer to this worker.
    FilterColorWorker worker;
    FilterProcessor processor;
    // The spies have to be connected before process() starts, or early signals would be missed.
    QSignalSpy progress(&processor, &FilterProcessor::progressChanged);
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    processor.process(&worker, generatedPicture(64, 120, 3),
                      ActionProperty("ContrastMasking", {{"mode", "ContrastMasking"},
                                                         {"radius", 2.0},
                                                         {"opacity", 250},
                                                         {"darkSideOnly", darkSideOnly}}),
                      0, from, to);
    // wait() returns true only for a signal that arrives while it waits. The second half accepts
    // one that was already recorded before the wait began.
    QVERIFY(finished.wait(20000) || !finished.isEmpty());
    QCOMPARE(finished.first()[2].toInt(), 0);
    QVERIFY(!progress.isEmpty());
    for (const QList<QVariant>& args : progress) {
        QVERIFY2(args[0].toInt() >= from && args[0].toInt() <= to, qPrintable(args[0].toString()));
    }
    // The last report must reach the end of the slice, so a caller that chains further work can
    // continue from there.
    QCOMPARE(progress.last()[0].toInt(), to);
}

// "kind" tells curveFiles what to put at the path, and "applies" whether the picture may change. A
// curve that cannot be used gives back the source, unlike an unknown mode, which gives a null
// image.
void TestColorWorker::curveFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("applies");
    QTest::newRow("a curve preset applies") << "valid" << true;
    QTest::newRow("missing file gives the source") << "missing" << false;
    QTest::newRow("folder gives the source") << "folder" << false;
    QTest::newRow("FIFO gives the source without blocking") << "fifo" << false;
    QTest::newRow("file over 64 KiB gives the source") << "oversized" << false;
    QTest::newRow("garbage gives the source") << "garbage" << false;
    QTest::newRow("empty path gives the source") << "empty" << false;
}

void TestColorWorker::curveFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, applies);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only a name at this point. For "missing" no branch below creates anything there.
    QString path = dir.filePath("curve.acv");
    if (kind == "valid" || kind == "oversized" || kind == "garbage") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == "garbage")
            file.write("this is not a curve preset at all");
        else
            file.write(invertingAcv());
        // The file starts with a valid preset and 65536 zero bytes follow, so its size exceeds 64
        // KiB by the length of the preset. The start alone would not give a reason to reject it.
        if (kind == "oversized")
            file.write(QByteArray(64 * 1024, '\0'));
        file.close();
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("curve.acv"));
    } else if (kind == "fifo") {
        // Opening a FIFO for reading normally blocks until a writer appears, and none ever does
        // here. A worker that simply opened the path would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "empty") {
        path.clear();
    }
    const QImage source = generatedPicture(23, 17, 2);
    const QImage result = runColor(3, source, {{"mode", "Curve"}, {"curveFile", path}});
    QCOMPARE(result.size(), source.size());
    if (!applies) {
        QCOMPARE(result, source);
        return;
    }
    Lut invert;
    invert.setInvert();
    // The curve file falls from 255 to 0 on the master channel, so the mode must match a plain
    // inverting table pixel for pixel.
    QCOMPARE(result, runKernel(3, "Lut", source, {{"lutRgb", ptr(&invert)}}));
}

// Mode names are matched exactly, including case, and other parameters such as a contrast do not
// select a mode by themselves.
void TestColorWorker::unknownModeGivesNull_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("no mode") << QVariantMap{{"contrast", 20}};
    QTest::newRow("unknown mode") << QVariantMap{{"mode", "Sharpen"}};
    QTest::newRow("mode in other case") << QVariantMap{{"mode", "negative"}};
}

// Null rather than the source lets a caller tell an unsupported mode from one that had nothing to
// change.
void TestColorWorker::unknownModeGivesNull()
{
    QFETCH(QVariantMap, params);
    QVERIFY(runColor(3, generatedPicture(8, 8), params).isNull());
}

// "threshold" is the share of pixels to clip, in percent. The rows cover a plain stretch, a range
// of zero width, a clip that leaves nothing to stretch, and translucent pixels.
void TestColorWorker::autoContrast_data()
{
    QTest::addColumn<QVector<quint32>>("in");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<QVector<quint32>>("out");
    // (110 - 20) x 255 / (200 - 20) = 127.5, rounded to 128. The last pixel shows that the three
    // channels share one range: its red 20, green 110 and blue 200 map just as the greys do.
    QTest::newRow("20..200 stretched: 110 -> 128")
            << QVector<quint32>{grey(20), grey(110), grey(200), rgb(20, 110, 200)} << 0.0
            << QVector<quint32>{grey(0), grey(128), grey(255), rgb(0, 128, 255)};
    // Lowest and highest level coincide, so stretching would divide by zero; the picture has to
    // come back as it was.
    QTest::newRow("one grey level is left alone") << QVector<quint32>{grey(90), grey(90)} << 0.0
                                                  << QVector<quint32>{grey(90), grey(90)};
    QTest::newRow("clip of 100 percent is the identity")
            << QVector<quint32>{grey(20), grey(110), grey(200)} << 100.0
            << QVector<quint32>{grey(20), grey(110), grey(200)};
    // The stretch works on the stored channels: 0x50 is 80, and (80 - 20) x 255 / 180 = 85, which
    // is 0x55. The alpha 0x80 is untouched.
    QTest::newRow("alpha is kept") << QVector<quint32>{0xff141414u, 0xffc8c8c8u, 0x80505050u} << 0.0
                                   << QVector<quint32>{0xff000000u, 0xffffffffu, 0x80555555u};
}

void TestColorWorker::autoContrast()
{
    QFETCH(QVector<quint32>, in);
    QFETCH(double, threshold);
    QFETCH(QVector<quint32>, out);
    // The picture is a single row, so 3 and 16 threads are more than there are rows to share out.
    for (int threads : {1, 3, 16}) {
        const QImage result = runColor(threads, row(in), {{"mode", "AutoContrast"}, {"threshold", threshold}});
        for (int i = 0; i < out.size(); ++i)
            QCOMPARE(QString::number(px(result, i, 0), 16), QString::number(out[i], 16));
    }
}

void TestColorWorker::autoLevel()
{
    // A ramp per channel, with a few outliers at each end that a clip can cut off.
    QImage source(100, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            reinterpret_cast<quint32*>(source.scanLine(y))[x] = rgb(30 + x, 60 + (x * y) % 120, 250 - x * 2);
    QImage results[4];
    // 45 and 30 must give the same picture while 20 gives another, which pins an upper limit on
    // the clip: beyond it a larger threshold has no further effect.
    const double clips[4] = {45, 30, 20, 0};
    for (int i = 0; i < 4; ++i)
        results[i] = runColor(3, source, {{"mode", "AutoLevel"}, {"threshold", clips[i]}});
    QCOMPARE(results[0], results[1]);
    QVERIFY(results[1] != results[2]);
    QVERIFY(results[2] != results[3]);
    // Clip 0: each channel on its own, so red 30..129 spans 0..255.
    QCOMPARE(red(px(results[3], 0, 0)), 0);
    // Red ends at 129. Over a range shared by the channels, 30..250, it would reach only about
    // 115, so 255 proves that red is stretched by itself. Blue falls from 250 to 52, which puts
    // its brightest column at x = 0.
    QCOMPARE(red(px(results[3], 99, 0)), 255);
    QCOMPARE(blue(px(results[3], 0, 0)), 255);
    for (int threads : {1, 16})
        QCOMPARE(runColor(threads, source, {{"mode", "AutoLevel"}, {"threshold", 20}}), results[2]);
}

void TestColorWorker::autoCorrectionsTakeOtherFormats()
{
    // A three-byte picture is read as the 32-bit picture it stands for.
    const QImage source = generatedPicture(37, 11, 3).convertToFormat(QImage::Format_RGB888);
    // Built from the three-byte picture and not from the generated one, so both inputs hold the
    // same colours after the alpha has been dropped.
    const QImage same = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FilterColorWorker worker;
    FilterWorkerController controller(3);
    worker.setController(&controller);
    QCOMPARE(worker.autoContrast(source, 0.5f, 0, 100), worker.autoContrast(same, 0.5f, 0, 100));
    QCOMPARE(worker.autoLevel(source, 0.5f, 0, 100), worker.autoLevel(same, 0.5f, 0, 100));
    // One parameter map serves the three modes; the curve file is there for "Curve".
    for (const char* mode : {"Negative", "Sepia", "Curve"})
        QCOMPARE(worker.process(source, {{"mode", mode}, {"curveFile", m_curve}}, 0, 100),
                 worker.process(same, {{"mode", mode}, {"curveFile", m_curve}}, 0, 100));
}

// The first two pixels put 0 and 255 in each channel, and a clip of 0 cuts nothing off, so there
// is nothing left to stretch.
void TestColorWorker::autoLevelFullRangeReturnsSource()
{
    const QImage source = row({rgb(0, 0, 0), rgb(255, 255, 255), rgb(10, 200, 30)});
    FilterColorWorker worker;
    FilterWorkerController controller(3);
    worker.setController(&controller);
    const QImage result = worker.autoLevel(source, 0.0f, 0, 100);
    // Equal cache keys mean that both images share the same data. An equal copy would fail here,
    // so this also checks that no new picture was made.
    QCOMPARE(result.cacheKey(), source.cacheKey());
}

void TestColorWorker::colorWithOnlyModeIsTheSource()
{
    FilterColorWorker worker;
    const QImage source = generatedPicture(31, 19, 6);
    const QImage result = runColor(3, worker, source, {{"mode", "Color"}});
    QCOMPARE(result, source);
    // The point adjustments are still baked once, since only the finished table shows that nothing
    // changes. The photo pass is then left out, hence 0 for "lut3d".
    QCOMPARE(worker.runCount("hald"), 1);
    QCOMPARE(worker.runCount("lut3d"), 0);
    for (const char* stage : kImageStages)
        QCOMPARE(worker.runCount(stage), 0);
}

// Each row gives one adjustment, or two where their order matters, and the pixel it must produce.
void TestColorWorker::pointTables_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<quint32>("in");
    QTest::addColumn<quint32>("out");
    QTest::newRow("exposure 100: 255 -> 254") << QVariantMap{{"exposure", 100}} << grey(255) << grey(254);
    QTest::newRow("exposure -100: 255 -> 24") << QVariantMap{{"exposure", -100}} << grey(255) << grey(24);
    QTest::newRow("gamma 100: 128 -> 226") << QVariantMap{{"gamma", 100}} << grey(128) << grey(226);
    // Red 100 lifts 128 to the same 226 as gamma 100 does, but in one channel only.
    QTest::newRow("red 100 changes red only") << QVariantMap{{"red", 100}} << grey(128) << rgb(226, 128, 128);
    QTest::newRow("blue -100 darkens blue only") << QVariantMap{{"blue", -100}} << grey(128) << rgb(128, 128, 0);
    // 128 + 2 x (100 - 128) = 72.
    QTest::newRow("contrast 100 about 128") << QVariantMap{{"contrast", 100}} << grey(100) << grey(72);
    QTest::newRow("temperature 6500 is no change") << QVariantMap{{"temperature", 6500}} << rgb(10, 20, 30)
                                                  << rgb(10, 20, 30);
    // Shows the order: 0 is first inverted to 255, and exposure then maps 255 to 254. The other
    // way round 0 would stay 0 and end as 255.
    QTest::newRow("negative then exposure") << QVariantMap{{"negative", true}, {"exposure", 100}} << grey(0)
                                            << grey(254);
}

void TestColorWorker::pointTables()
{
    QFETCH(QVariantMap, params);
    QFETCH(quint32, in);
    QFETCH(quint32, out);
    params.insert("mode", "Color");
    // With "hald" the adjustments run directly on the given picture and not through the 3D table,
    // so the results are exact and free of interpolation.
    params.insert("lut3dmode", "hald");
    const QImage result = runColor(3, solid(4, 2, in), params);
    QCOMPARE(QString::number(px(result, 3, 1), 16), QString::number(out, 16));
}

void TestColorWorker::exposureThroughTheTable()
{
    // 0 and 255 are grid levels of the 3D table, so the photo pass keeps them exact.
    FilterColorWorker worker;
    const QImage result = runColor(3, worker, row({grey(255), grey(0)}), {{"mode", "Color"}, {"exposure", 100}});
    QCOMPARE(px(result, 0, 0), grey(254));
    QCOMPARE(px(result, 1, 0), grey(0));
    // Confirms that the values above came through the table and not from a direct run of the
    // adjustments.
    QCOMPARE(worker.runCount("lut3d"), 1);
}

// Each row pairs a setting of the "Color" mode with the kernel and parameters it must amount to.
// The half of WhiteBlack that is not set has to arrive as 0.
void TestColorWorker::toneKernelsInPointStages_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("kernelParams");
    QTest::newRow("white point") << QVariantMap{{"bw/whiteAmount", 40}} << "WhiteBlack"
                                 << QVariantMap{{"whiteAmount", 40}, {"blackAmount", 0}};
    QTest::newRow("black point") << QVariantMap{{"bw/blackAmount", -60}} << "WhiteBlack"
                                 << QVariantMap{{"whiteAmount", 0}, {"blackAmount", -60}};
    QTest::newRow("vibrance") << QVariantMap{{"vibrance", 70}} << "Vibrance" << QVariantMap{{"amount", 70}};
}

void TestColorWorker::toneKernelsInPointStages()
{
    QFETCH(QVariantMap, params);
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, kernelParams);
    const QImage source = generatedPicture(29, 23, 14);
    params.insert("mode", "Color");
    params.insert("lut3dmode", "hald");
    const QImage result = runColor(3, source, params);
    QVERIFY(result != source);
    QCOMPARE(result, runKernel(3, kernel, source, kernelParams));
    // Through the baked table the photo changes as well.
    params.remove("lut3dmode");
    FilterColorWorker worker;
    // Interpolation between table entries may shift levels slightly, so here only a change is
    // required and not equality with the kernel.
    QVERIFY(runColor(3, worker, source, params) != source);
    QCOMPARE(worker.runCount("lut3d"), 1);
}

// An invalid QVariant stands for a setting that is not there at all.
void TestColorWorker::temperatureRunsOnlyAwayFromDaylight_data()
{
    QTest::addColumn<QVariant>("temperature");
    QTest::addColumn<bool>("runs");
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("6500") << QVariant(6500) << false;
    // 6600 K is still white in the kelvin formula: the baked table is the identity.
    QTest::newRow("6600") << QVariant(6600) << false;
    QTest::newRow("7000") << QVariant(7000) << true;
    QTest::newRow("3000") << QVariant(3000) << true;
}

void TestColorWorker::temperatureRunsOnlyAwayFromDaylight()
{
    QFETCH(QVariant, temperature);
    QFETCH(bool, runs);
    QVariantMap params{{"mode", "Color"}};
    // The key is left out instead of being stored with an invalid value, as those are different
    // inputs for the worker.
    if (temperature.isValid())
        params.insert("temperature", temperature);
    FilterColorWorker worker;
    const QImage source = generatedPicture(20, 20, 3);
    const QImage result = runColor(3, worker, source, params);
    // Both sides are checked: a neutral temperature must skip the photo pass, and a real one must
    // run it and change the picture.
    QCOMPARE(worker.runCount("lut3d"), runs ? 1 : 0);
    QCOMPARE(result != source, runs);
}

// The stages form a chain, and a changed setting may rerun its own stage and those after it but
// none before. One worker is kept for the whole test, as its counters only ever add up.
void TestColorWorker::sliderMovesRerunOnlyLaterStages()
{
    FilterColorWorker worker;
    const QImage source = generatedPicture(48, 36, 9);
    QVariantMap params{{"mode", "Color"},  {"magiccolor", true}, {"autoLevel", 2}, {"autoContrast", 1},
                       {"clarity", 30},    {"contrast", 10}};
    // Captures the worker by reference, so each call reads the counters as they stand at that
    // moment.
    const auto counts = [&worker]() {
        QList<int> c;
        for (const char* stage : kImageStages)
            c << worker.runCount(stage);
        return c;
    };
    const QImage first = runColor(3, worker, source, params);
    // Only the four stages that are switched on have run; hdr, autocolor and highshadow stay at 0
    // throughout.
    QCOMPARE(counts(), (QList<int>{1, 0, 0, 1, 1, 0, 1}));
    QCOMPARE(worker.runCount("hald"), 1);

    params.insert("contrast", 30);
    // Contrast is a point adjustment, so the image stages stay cached and only "hald" runs again.
    // The new thread count does not invalidate the cache either.
    const QImage second = runColor(16, worker, source, params);
    QCOMPARE(counts(), (QList<int>{1, 0, 0, 1, 1, 0, 1}));
    QCOMPARE(worker.runCount("hald"), 2);
    QVERIFY(second != first);
    // The cached stages give what a fresh worker computes.
    QCOMPARE(second, runColor(1, source, params));

    params.insert("autoLevel", 3);
    const QImage third = runColor(3, worker, source, params);
    // Auto level feeds auto contrast, which feeds clarity, so those three rerun. Magic color comes
    // before them and keeps its count of 1.
    QCOMPARE(counts(), (QList<int>{1, 0, 0, 2, 2, 0, 2}));
    QCOMPARE(third, runColor(3, source, params));

    // Turning a stage off drops the later ones: turning it on again recomputes them.
    params.insert("autoContrast", 0);
    runColor(3, worker, source, params);
    // Auto contrast is off and not counted again, but clarity now gets the output of auto level as
    // its input and has to run a third time.
    QCOMPARE(counts(), (QList<int>{1, 0, 0, 2, 2, 0, 3}));

    worker.resetCache(QVariant());
    runColor(3, worker, source, params);
    // After the reset the active stages run again from the start: magic color, auto level and
    // clarity each go up by one, while auto contrast is still off and stays at 2.
    QCOMPARE(counts(), (QList<int>{2, 0, 0, 3, 2, 0, 4}));
}

// Shows that the default mode is the sum of two halves: "real" runs the stages that work on the
// whole picture, "hald" the point adjustments, and a table made from the second half is applied to
// the output of the first.
void TestColorWorker::realAndHaldModesSplitTheGroups()
{
    const QImage source = generatedPicture(40, 28, 12);
    QVariantMap params{{"mode", "Color"},      {"autoContrast", 3}, {"contrast", 25},
                       {"saturation", 40},     {"exposure", 30},    {"colorFilter", "Sepia"}};
    const QImage full = runColor(3, source, params);

    QVariantMap real = params;
    real.insert("lut3dmode", "real");
    const QImage staged = runColor(3, source, real);
    // Contrast, saturation, exposure and the colour filter have no effect in "real" mode, and auto
    // contrast level 3 equals a threshold of 0.5.
    QCOMPARE(staged, runColor(3, source, {{"mode", "AutoContrast"}, {"threshold", 0.5}}));

    QVariantMap hald = params;
    hald.insert("lut3dmode", "hald");
    // Running the adjustments over an identity table image records what they do to each grid
    // colour, which turns the output into the lookup table itself.
    const QImage baked = runColor(3, Lut3D::identityHaldImage(1), hald);
    Lut3D lut;
    QVERIFY(lut.fromHaldImage(baked));
    // The table goes onto the staged picture and not onto the source, as the point adjustments
    // follow auto contrast.
    QCOMPARE(full, runKernel(3, "Lut3D", staged, {{"lut", ptr(&lut)}}));
}

// The blur radius depends on the shorter side of the full-size photo and shrinks with the preview,
// so a preview shows the effect in the same proportion as the final picture. For 3840 x 1000 that
// is 52.083 x 192 / 3840, about 2.6.
void TestColorWorker::clarityRadiusScalesWithPreview_data()
{
    QTest::addColumn<QVariant>("baseSize");
    QTest::addColumn<double>("radius");
    // min(3840, 1000) x 100 / 960 x 50 / 100 = 52.083..., scaled by 192 / 3840.
    QTest::newRow("preview of 3840 x 1000") << QVariant(QSize(3840, 1000)) << 192 * (1000 * 100.0 / 960 * 50 / 100) / 3840;
    // Without a base size the preview's own: 108 x 100 / 960 x 50 / 100 = 5.625.
    QTest::newRow("own size") << QVariant() << 5.625;
    QTest::newRow("invalid base size is the own size") << QVariant(QSize()) << 5.625;
}

void TestColorWorker::clarityRadiusScalesWithPreview()
{
    QFETCH(QVariant, baseSize);
    QFETCH(double, radius);
    const QImage source = generatedPicture(192, 108, 5);
    QVariantMap params{{"mode", "Color"}, {"clarity", -50}};
    if (baseSize.isValid())
        params.insert("baseImageSize", baseSize);
    const QImage result = runColor(3, source, params);
    // Clarity -50 enters the radius as its size, 50 / 100, while its sign goes into the amount,
    // which is -20 here. A stronger setting therefore widens the blur and does not raise the
    // amount.
    const QImage expected = runKernel(3, "Blur", source,
                                      {{"radius", radius}, {"sharpen", true}, {"threshold", 0}, {"amount", -20}},
                                      KernelWorker::RowsThenColumns);
    QVERIFY(result != source);
    QCOMPARE(result, expected);
}

// Fixes the order, names and kinds of the batch controls. The checks further down address controls
// by position, so adding or moving one means changing the name list, the kind string and those
// indices together.
void TestColorWorker::batchParameters()
{
    FilterColorWorker worker;
    const QList<FilterBatchParameter*> list = worker.batchParameters();
    const QStringList names{"colorFilter", "autoColor", "autoLevel", "autoContrast", "negative", "screen", "multiply",
                            "overlay", "vibrance", "clarity", "", "hdr", "magiccolor", "skintones", "hdr/ldrtonemap",
                            "hdr/drago", "magiccolor/amountDrk", "magiccolor/amountBrt", "shadow", "highlight", "",
                            "contrast", "saturation", "temperature", "tint", "", "exposure", "gamma", "brightness",
                            "bw/blackAmount", "bw/whiteAmount", "hue", "red", "green", "blue", "dodge", "burn", "vivid"};
    // Checked before the loop, which indexes both the names and the kind string by the list's
    // length.
    QCOMPARE(list.size(), 38);
    // One letter per control: C combo, K check box, S slider, and a dash for a separator, whose
    // name is empty.
    const QString kinds = "CCCCKSSSSS-KKKSSSSSS-SSSS-SSSSSSSSSSSS";
    for (int i = 0; i < list.size(); ++i) {
        const FilterBatchParameter* p = list[i];
        QCOMPARE(p->name(), names[i]);
        const int expected = kinds[i] == 'C' ? FilterBatchParameter::Combo
                             : kinds[i] == 'K' ? FilterBatchParameter::Check
                             : kinds[i] == 'S' ? FilterBatchParameter::Slider
                                               : FilterBatchParameter::Separator;
        QCOMPARE(p->type(), expected);
    }
    // The cast gives null for a control of another class, and the calls below do not test for it.
    // The kind comparison in the loop above leaves the test first if a type is wrong.
    const auto slider = [&list](int i) { return dynamic_cast<FilterBatchSliderParameter*>(list[i]); };
    const auto check = [&list](int i) { return dynamic_cast<FilterBatchCheckParameter*>(list[i]); };
    QCOMPARE(slider(23)->minimum(), 3000);
    QCOMPARE(slider(23)->maximum(), 15000);
    QCOMPARE(slider(23)->defaultValue(), 6500);
    QCOMPARE(slider(23)->style(), QString("temperature"));
    QCOMPARE(slider(24)->style(), QString("tint"));
    QCOMPARE(slider(31)->minimum(), -180);
    QCOMPARE(slider(32)->style(), QString("cyan-red"));
    QCOMPARE(slider(34)->style(), QString("yellow-blue"));
    QVERIFY(!slider(33)->suffix().isEmpty());
    QCOMPARE(slider(14)->defaultValue(), 50);
    QCOMPARE(slider(18)->defaultValue(), 0);
    QCOMPARE(slider(5)->stops(), QVector<int>());
    QCOMPARE(slider(21)->stops(), QVector<int>{0});
    QCOMPARE(check(4)->layout(), -1);
    QCOMPARE(check(12)->layout(), 1);
    // Only the default is checked here. A new control does not start with it, as
    // batchParametersToAction shows.
    QVERIFY(check(13)->defaultValue());
    const auto* filters = dynamic_cast<FilterBatchComboParameter*>(list[0]);
    QCOMPARE(filters->items().size(), 5);
    QCOMPARE(filters->items()[4].second.toString(), QString("BlackAndWhite"));
    QCOMPARE(filters->items()[0].second.toString(), QString());
    const auto* autoColor = dynamic_cast<FilterBatchComboParameter*>(list[1]);
    QCOMPARE(autoColor->items().size(), 4);
    QVERIFY(autoColor->items()[0].first.isEmpty());
    QCOMPARE(autoColor->items()[3].second.toInt(), 3);
    // The caller owns the controls returned by batchParameters() and has to delete them;
    // destroying the worker is not relied on for that.
    qDeleteAll(list);
}

void TestColorWorker::batchParametersToAction()
{
    FilterColorWorker worker;
    const QList<FilterBatchParameter*> list = worker.batchParameters();
    ActionProperty fresh = worker.propertyFromBatchParameters(list);
    QCOMPARE(fresh.value("mode").toString(), QString("Color"));
    QCOMPARE(fresh.value("colorFilter").toString(), QString());
    QCOMPARE(fresh.value("autoColor").toInt(), 0);
    QCOMPARE(fresh.value("autoContrast").toInt(), 0);
    // "skintones" is false at first although its default is true. A check box takes on its default
    // only through reset(), whereas the sliders below already start at theirs, such as 6500 and
    // 50.
    for (const char* key : {"negative", "hdr", "magiccolor", "skintones"})
        QCOMPARE(fresh.value(key).toBool(), false);
    QCOMPARE(fresh.value("temperature").toInt(), 6500);
    QCOMPARE(fresh.value("hdr/drago").toInt(), 50);
    QCOMPARE(fresh.value("contrast").toInt(), 0);
    for (FilterBatchParameter* p : list)
        p->reset();
    QVERIFY(worker.propertyFromBatchParameters(list).value("skintones").toBool());
    // The action runs as the "Color" mode; with every default the photo is unchanged.
    const QImage source = generatedPicture(16, 16, 4);
    // "fresh" was collected before the reset, so it still holds the starting values, with
    // "skintones" off.
    QCOMPARE(runColor(3, source, fresh.parameters()), source);
    qDeleteAll(list);
}

// Each row sets a colour type, the image size and a level, and lists the full parameter map
// expected. An empty map means that the type has no preset.
void TestColorWorker::presets_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("level"); // -1: the default level
    QTest::addColumn<QVariantMap>("expected");
    const QSize none(0, 0);
    QTest::newRow("0 has no preset") << 0 << none << -1 << QVariantMap();
    QTest::newRow("1 auto contrast mid") << 1 << none << -1 << QVariantMap{{"mode", "AutoContrast"}, {"threshold", 0.1}};
    QTest::newRow("2 auto level high") << 2 << none << 2 << QVariantMap{{"mode", "AutoLevel"}, {"threshold", 0.5}};
    QTest::newRow("3 decolor first") << 3 << none << -1 << QVariantMap{{"mode", "Saturation"}, {"saturation", -7}};
    QTest::newRow("3 decolor last") << 3 << none << 9 << QVariantMap{{"mode", "Saturation"}, {"saturation", -78}};
    QTest::newRow("4 brighten") << 4 << none << -1
                                << QVariantMap{{"mode", "Blend"}, {"blendMode", "screen"}, {"grayMask", false}, {"alpha", 40}};
    QTest::newRow("5 darken low") << 5 << none << 0
                                  << QVariantMap{{"mode", "Blend"}, {"blendMode", "multiply"}, {"grayMask", false}, {"alpha", 20}};
    QTest::newRow("6 deepen high") << 6 << none << 2
                                   << QVariantMap{{"mode", "Blend"}, {"blendMode", "overlay"}, {"grayMask", false}, {"alpha", 60}};
    // 2000 x 100 / 960 x 60 / 100 = 125, taken from the shorter side. The next two rows cover the
    // limits: 9600 gives 1000 before the strength is applied and is held at 300, and a size of 0
    // is raised to 0.1.
    QTest::newRow("7 clarity 3000 x 2000 at 60") << 7 << QSize(3000, 2000) << -1
                                                 << QVariantMap{{"mode", "Clarity"}, {"radius", 125.0}, {"threshold", 0}, {"amount", 20}};
    QTest::newRow("7 clarity capped at 300") << 7 << QSize(9600, 9600) << 9
                                             << QVariantMap{{"mode", "Clarity"}, {"radius", 300.0}, {"threshold", 0}, {"amount", 20}};
    QTest::newRow("7 clarity without a size is 0.1") << 7 << none << -1
                                                     << QVariantMap{{"mode", "Clarity"}, {"radius", 0.1}, {"threshold", 0}, {"amount", 20}};
    QTest::newRow("8 auto colour mid") << 8 << none << -1 << QVariantMap{{"mode", "AutoColor"}, {"threshold", 0.5}};
    QTest::newRow("9 has no preset") << 9 << none << -1 << QVariantMap();
}

void TestColorWorker::presets()
{
    QFETCH(int, type);
    QFETCH(QSize, size);
    QFETCH(int, level);
    QFETCH(QVariantMap, expected);
    FilterColorWorker worker;
    // Starts from a type that has a preset, so the following call must replace it, and for types 0
    // and 9 remove it.
    worker.setColorType(7);
    worker.setColorType(type);
    QCOMPARE(worker.colorType(), type);
    QCOMPARE(worker.preset() != nullptr, !expected.isEmpty());
    if (!worker.preset()) {
        QVERIFY(worker.presetProperty().parameters().isEmpty());
        return;
    }
    // Size and level are set before presetProperty() is called, as the clarity radius is worked
    // out from both.
    worker.setImageSize(size);
    if (level >= 0)
        worker.preset()->setCurrentLevel(level);
    const ActionProperty property = worker.presetProperty();
    QVERIFY(property.name().isEmpty());
    const QVariantMap p = property.parameters();
    // QVariantMap keeps its keys sorted, so equal key lists mean that nothing is missing and
    // nothing extra was added.
    QCOMPARE(p.keys(), expected.keys());
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        // Doubles are compared with a tolerance. qFuzzyCompare is unreliable against 0, but the
        // doubles expected here start at 0.1, and a threshold of 0 is stored as an integer and
        // compared exactly.
        if (it.value().type() == QVariant::Double)
            QVERIFY2(qFuzzyCompare(p.value(it.key()).toDouble(), it.value().toDouble()), qPrintable(it.key()));
        else
            QCOMPARE(p.value(it.key()), it.value());
    }
}

void TestColorWorker::basicWorkersRegistered()
{
    FilterWorkerSet set;
    FilterColorWorker::insertBasicWorkers(&set);
    // The numbers are the colour types from presets_data. "Color" is type 0 and so carries no
    // preset.
    const QList<QPair<QString, int>> expected{{"Color", 0},    {"Clarity", 7}, {"AutoContrast", 1}, {"AutoLevel", 2},
                                              {"Brighten", 4}, {"Darken", 5},  {"Deepen", 6},       {"Decolor", 3}};
    // The count catches extra entries, which the loop over the expected names would not notice.
    QCOMPARE(set.count(), expected.size());
    for (const auto& e : expected) {
        auto* worker = dynamic_cast<FilterColorWorker*>(set.worker(e.first));
        QVERIFY2(worker, qPrintable(e.first));
        QCOMPARE(worker->colorType(), e.second);
    }
}

// Provides the application object that the signal wait in the progress test needs for its event
// loop. The .moc include after it is required because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_MAIN(TestColorWorker)
#include "tst_colorworker.moc"
