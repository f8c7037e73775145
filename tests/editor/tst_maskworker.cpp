/*
 * Checks how a filtered picture is mixed with its source through a mask, from single pixels up to
 * the filter worker and the mask context. The blend runs on two roads: in bands of rows, through
 * runKernel and FilterMaskWorker::process, and on the image worker, through
 * ThreadUtil::runImageKernel and applyMask. MaskBlend takes its mask from the alpha of the
 * destination and overwrites it with the result, so each run needs a fresh copy of the mask.
 * Pictures travel in the parameters as pointers and must outlive the call. The pixel tests pin the
 * arithmetic to fixed numbers, and the worker tests then use the kernels to work out what they
 * expect.
 */
#include "KernelTestSupport.h"

#include "editor/mask/EditorMaskContext.h"
#include "editor/mask/FilterMaskWorker.h"
#include "editor/mask/MaskSource.h"
#include "editor/filter/FilterProcessor.h"
#include "imageworker/MaskKernels.h"
#include "imageworker/ThreadUtil.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

QImage maskOf(const QImage& alphaFrom)
{
    // A mask image as the worker paints it: black of the given alpha.
    QImage mask(alphaFrom.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            reinterpret_cast<quint32*>(mask.scanLine(y))[x] = px(alphaFrom, x, y) & 0xff000000u;
    return mask;
}

// Builds a bitmap with the same coverage in each pixel, so scaling it to another size does not
// change its values.
QImage alphaBitmap(int w, int h, int alpha)
{
    QImage bitmap(w, h, QImage::Format_Alpha8);
    bitmap.fill(alpha);
    return bitmap;
}

QVariantMap brushDescription(const QImage& bitmap)
{
    QVariantMap d{{"mode", "brush"}};
    // A null bitmap leaves the key out altogether, so the row for brush mode without a bitmap
    // tests a missing entry and not an empty image.
    if (!bitmap.isNull())
        d.insert("bitmapImage", bitmap);
    return d;
}

// Runs the worker's mask step as a filter page does, through the processor and the controller.
class ApplyMaskWorker : public FilterMaskWorker {
public:
    // Chooses the road: true blends in applyMask, false in the inherited process(). The processor
    // calls the same override in both cases, so the two runs differ in nothing else.
    bool direct = true;
    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        return direct ? applyMask(image, parameters) : FilterMaskWorker::process(image, parameters, from, to);
    }
};

// Returns the processor's result and appends the progress values to the list without clearing it.
// After ten seconds without a result it returns a null image, which then fails the caller's
// comparison.
QImage runThroughProcessor(ApplyMaskWorker* worker, const QImage& filtered, const QVariantMap& parameters,
                           QList<int>* progress)
{
    FilterProcessor processor;
    QSignalSpy progressSpy(&processor, &FilterProcessor::progressChanged);
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    processor.process(worker, filtered, ActionProperty("___MASK_FINISH___", parameters), 0, 0, 100);
    // The signal may already have arrived during process(). Waiting without looking first would
    // then wait for a second one and time out.
    if (finished.isEmpty() && !finished.wait(10000))
        return QImage();
    // Progress is posted before the result; anything still queued has arrived by now.
    QCoreApplication::processEvents();
    for (const QList<QVariant>& args : progressSpy)
        progress->append(args[0].toInt());
    return finished.first()[0].value<QImage>();
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which Qt Test runs once
// for each row.
class TestMaskWorker : public QObject {
    Q_OBJECT

private slots:
    void maskBlendPixels_data();
    void maskBlendPixels();
    void maskBlendWithoutFilteredWritesNothing_data();
    void maskBlendWithoutFilteredWritesNothing();
    void opacityPixels_data();
    void opacityPixels();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
    void imageWorkerRoundsWhereBandRoadTruncates_data();
    void imageWorkerRoundsWhereBandRoadTruncates();
    void workerMixesThroughMask_data();
    void workerMixesThroughMask();
    void workerWithoutSourceReturnsInput_data();
    void workerWithoutSourceReturnsInput();
    void applyMaskReportsNoProgress();
    void resultOfAnotherSizeIsFitted();
    void maskContextBrushBitmap();
};

void TestMaskWorker::maskBlendPixels_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("filtered");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("mask 0 copies the source exactly") << 0 << 0x80402010u << 0xff00ff00u << false << 0x80402010u;
    QTest::newRow("mask 255 copies the filtered exactly") << 255 << 0x80402010u << 0x7f102030u << false << 0x7f102030u;
    QTest::newRow("inverted mask 0 copies the filtered") << 0 << 0x80402010u << 0x7f102030u << true << 0x7f102030u;
    QTest::newRow("inverted mask 255 copies the source") << 255 << 0x80402010u << 0x7f102030u << true << 0x80402010u;
    // Exact arithmetic would give 128 here. The weight is formed in floats and the result cut off,
    // so it lands on 127, or 7f, while two opaque pixels keep alpha 255.
    QTest::newRow("mask 128 black under white gives 127, alpha 255") << 128 << grey(0) << grey(255) << false
                                                                     << 0xff7f7f7fu;
    // Worked out: 200 * 191/255 + 100 * 64/255 = 149.8 + 25.1 = 174.9, which is cut to 174.
    QTest::newRow("mask 64 weights the source three to one") << 64 << grey(200) << grey(100) << false << grey(174);
    QTest::newRow("mask 200 leans to the filtered") << 200 << grey(10) << grey(250) << false << grey(198);
    // Alpha follows the same formula as the colours: 128 * 127/255 + 255 * 128/255 = 191.7, cut to
    // 191 or bf. Green gives 31.9 + 128 = 159.9, cut to 9f, and red and blue give 31.9, cut to 1f.
    QTest::newRow("half-transparent source mixes alpha too") << 128 << 0x80404040u << 0xff00ff00u << false
                                                             << 0xbf1f9f1fu;
}

void TestMaskWorker::maskBlendPixels()
{
    QFETCH(int, mask);
    QFETCH(quint32, source);
    QFETCH(quint32, filtered);
    QFETCH(bool, inverted);
    QFETCH(quint32, expected);
    const QImage src = solid(3, 2, source);
    const QImage filter = solid(3, 2, filtered);
    // The colour bytes of the mask are ignored: only its alpha counts.
    const QImage dst = solid(3, 2, (quint32(mask) << 24) | 0x00123456u);
    const QImage out = runKernel(1, "MaskBlend", src, {{"filterImagePtr", ptr(&filter)}, {"inverted", inverted}},
                                 KernelWorker::Rows, dst);
    // The first pixel is compared as hexadecimal text so that a failure prints readable values.
    // The comparison after it covers the other pixels.
    QCOMPARE(QString::number(px(out, 0, 0), 16), QString::number(expected, 16));
    QCOMPARE(out, solid(3, 2, expected));
}

void TestMaskWorker::maskBlendWithoutFilteredWritesNothing_data()
{
    QTest::addColumn<QVariant>("pointer");
    // The pictures are static because the rows hold their addresses, and this function has
    // returned by the time the test reads them.
    static const QImage filtered = solid(4, 4, grey(255));
    static const QImage narrow = solid(2, 4, grey(255));
    QTest::newRow("missing") << QVariant();
    // A number where the pointer belongs (as a stored file could hold) must not be taken as one.
    QTest::newRow("address as a number") << QVariant(qulonglong(quintptr(&filtered)));
    QTest::newRow("narrower picture") << ptr(&narrow);
}

void TestMaskWorker::maskBlendWithoutFilteredWritesNothing()
{
    QFETCH(QVariant, pointer);
    // With a mask alpha of 128, white over black would turn the destination grey. Getting it back
    // unchanged therefore shows that no row was blended.
    const QImage dst = solid(4, 4, 0x80000000u);
    QVariantMap params;
    if (pointer.isValid())
        params.insert("filterImagePtr", pointer);
    QCOMPARE(runKernel(3, "MaskBlend", solid(4, 4, grey(0)), params, KernelWorker::Rows, dst), dst);
}

void TestMaskWorker::opacityPixels_data()
{
    QTest::addColumn<QVariant>("opacity");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("100 reproduces the source") << QVariant(100) << 0x80402010u << 0x80402010u;
    QTest::newRow("0 gives transparent zero") << QVariant(0) << 0xffffffffu << 0u;
    QTest::newRow("absent reads as 0") << QVariant() << 0xffffffffu << 0u;
    // All four channels are scaled, as premultiplied pixels require: ff becomes 127.5 and is cut
    // to 7f, 80 becomes 40, and 01 becomes 0.5 and is cut to 0.
    QTest::newRow("50 halves with truncation") << QVariant(50) << 0xff8001ffu << 0x7f40007fu;
    QTest::newRow("above 100 is limited to 100") << QVariant(150) << 0x80402010u << 0x80402010u;
    QTest::newRow("below 0 is limited to 0") << QVariant(-20) << 0xffffffffu << 0u;
}

void TestMaskWorker::opacityPixels()
{
    QFETCH(QVariant, opacity);
    QFETCH(quint32, source);
    QFETCH(quint32, expected);
    QVariantMap params;
    // An invalid variant stands for an absent key, so nothing is inserted and the kernel has to
    // fall back to its own default.
    if (opacity.isValid())
        params.insert("opacity", opacity);
    // The destination starts with unrelated pixels. Unlike MaskBlend, this kernel must not let
    // them show in the result, not even at opacity 0, where it has to write zeros.
    const QImage out = runKernel(1, "Opacity", solid(5, 3, source), params, KernelWorker::Rows, solid(5, 3, 0x11223344u));
    QCOMPARE(out, solid(5, 3, expected));
}

void TestMaskWorker::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<bool>("inverted");
    QTest::newRow("MaskBlend") << "MaskBlend" << false;
    QTest::newRow("MaskBlend inverted") << "MaskBlend" << true;
    QTest::newRow("Opacity") << "Opacity" << false;
}

void TestMaskWorker::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(bool, inverted);
    // 47 rows divide evenly neither by 3 nor by 16, so the bands differ in height, and a row
    // skipped or done twice at a border would show.
    const QImage src = generatedPicture(61, 47, 5);
    const QImage filtered = generatedPicture(61, 47, 9);
    const QImage dst = generatedPicture(61, 47, 13);
    // One map serves both kernels: the blend uses the picture and the inverted flag, Opacity its
    // percentage.
    const QVariantMap params{{"filterImagePtr", ptr(&filtered)}, {"inverted", inverted}, {"opacity", 37}};
    QImage results[3];
    const int threads[3] = {1, 3, 16};
    for (int i = 0; i < 3; ++i)
        results[i] = runKernel(threads[i], kernel, src, params, KernelWorker::Rows, dst);
    // Without this check a kernel that wrote nothing would pass, since all three results would
    // equal the destination.
    QVERIFY(results[0] != dst);
    QCOMPARE(results[1], results[0]);
    QCOMPARE(results[2], results[0]);
}

void TestMaskWorker::imageWorkerRoundsWhereBandRoadTruncates_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("inverted");
    QTest::newRow("61 x 47") << QSize(61, 47) << false;
    QTest::newRow("61 x 47 inverted") << QSize(61, 47) << true;
    // A single row is fewer than the three threads asked for, so some bands have nothing to do.
    QTest::newRow("one row") << QSize(40, 1) << false;
    QTest::newRow("tall, more rows than threads") << QSize(7, 300) << false;
}

void TestMaskWorker::imageWorkerRoundsWhereBandRoadTruncates()
{
    QFETCH(QSize, size);
    QFETCH(bool, inverted);
    const QImage src = generatedPicture(size.width(), size.height(), 5);
    const QImage filtered = generatedPicture(size.width(), size.height(), 9);
    const QImage mask = generatedPicture(size.width(), size.height(), 13);
    const QImage banded = runKernel(3, "MaskBlend", src, {{"filterImagePtr", ptr(&filtered)}, {"inverted", inverted}},
                                    KernelWorker::Rows, mask);
    QVERIFY(banded != mask);
    // A deep copy is needed because the kernel writes through the pointer, and the mask is read
    // once more below to work out the nearest result.
    QImage out = mask.copy();
    ThreadUtil::runImageKernel("MaskBlend",
                               {{"width", size.width()},
                                {"height", size.height()},
                                {"src", ptr(&src)},
                                {"dst", ptr(&out)},
                                {"filterImagePtr", ptr(&filtered)},
                                {"inverted", inverted}},
                               size.height());
    // The image worker mixes to the nearest level in doubles, the band road truncates with a
    // weight formed in floats: at most one level apart.
    QImage nearest = mask.copy();
    // The expected picture is made row by row on this thread. As in the kernel, the row passed
    // last holds the mask on entry and the mixed pixels afterwards.
    for (int y = 0; y < size.height(); ++y)
        maskBlendRow(reinterpret_cast<const quint32*>(src.constScanLine(y)),
                     reinterpret_cast<const quint32*>(filtered.constScanLine(y)),
                     reinterpret_cast<quint32*>(nearest.scanLine(y)), size.width(), inverted, MaskMix::Nearest);
    QCOMPARE(out, nearest);
    // For example, 174.9 becomes 175 on the image worker and 174 on the band road.
    QVERIFY(largestChannelDifference(out, banded) <= 1);
}

void TestMaskWorker::workerMixesThroughMask_data()
{
    QTest::addColumn<QVariantMap>("description");
    QTest::addColumn<int>("expectedMask"); // -1: the source everywhere
    QTest::newRow("opaque mask gives the filtered picture") << brushDescription(alphaBitmap(40, 30, 255)) << 255;
    QTest::newRow("transparent mask gives the source") << brushDescription(alphaBitmap(40, 30, 0)) << 0;
    QTest::newRow("alpha 90 mixes by 90") << brushDescription(alphaBitmap(40, 30, 90)) << 90;
    // A 4 x 3 bitmap has to cover the 40 x 30 picture. If it were laid in unscaled, the pixels
    // outside its corner would still show the source.
    QTest::newRow("a smaller bitmap is scaled to fit") << brushDescription(alphaBitmap(4, 3, 255)) << 255;
    QImage argb(40, 30, QImage::Format_ARGB32);
    argb.fill(QColor(10, 200, 30, 90));
    QTest::newRow("a colour bitmap gives its alpha") << brushDescription(argb) << 90;
    QTest::newRow("brush mode without a bitmap gives the source") << brushDescription(QImage()) << 0;
    QTest::newRow("a shape mode paints no mask yet") << QVariantMap{{"mode", "shape"}, {"bitmapImage", alphaBitmap(40, 30, 255)}} << 0;
}

void TestMaskWorker::workerMixesThroughMask()
{
    QFETCH(QVariantMap, description);
    QFETCH(int, expectedMask);
    const QImage source = generatedPicture(40, 30, 3);
    const QImage filtered = generatedPicture(40, 30, 8);
    QImage mask(40, 30, QImage::Format_ARGB32_Premultiplied);
    // Shifting the value into the top byte gives black with that alpha, the form in which the mask
    // reaches the kernel.
    mask.fill(quint32(expectedMask) << 24);
    const QImage expected =
            runKernel(1, "MaskBlend", source, {{"filterImagePtr", ptr(&filtered)}}, KernelWorker::Rows, mask);
    // The expected picture comes from the kernel itself, so at both ends of the range it is tied
    // to a known input: mask 0 must be the source and mask 255 the filtered picture.
    if (expectedMask == 0)
        QCOMPARE(expected, source);
    if (expectedMask == 255)
        QCOMPARE(expected, filtered);
    // applyMask runs the image worker's kernel, which mixes to the nearest level.
    QImage expectedApplied = mask.copy();
    ThreadUtil::runImageKernel("MaskBlend",
                               {{"width", 40}, {"height", 30}, {"src", ptr(&source)}, {"dst", ptr(&expectedApplied)},
                                {"filterImagePtr", ptr(&filtered)}},
                               30);

    // A page hands over its record, other callers the picture itself.
    MaskSource record;
    record.setSource(source);
    record.allocateMask(source.size());
    // The controller is declared before the worker that is given its address, so it is destroyed
    // after it.
    FilterWorkerController controller(3);
    FilterMaskWorker worker;
    worker.setController(&controller);
    // One worker handles both kinds of source and both roads in turn, so state left over from an
    // earlier call would spoil a later comparison.
    for (const QVariant& handOver : {ptr(&source), maskSourceVariant(&record)}) {
        const QVariantMap parameters{{"parameters", description}, {"sourceImagePtr", handOver}};
        QCOMPARE(worker.process(filtered, parameters, 0, 100), expected);
        QCOMPARE(worker.applyMask(filtered, parameters), expectedApplied);
    }
}

void TestMaskWorker::workerWithoutSourceReturnsInput_data()
{
    QTest::addColumn<QVariant>("source");
    // The picture is static, as the empty record below is, because the rows keep its address until
    // the test runs.
    static const QImage picture = generatedPicture(16, 12, 3);
    QTest::newRow("no source") << QVariant();
    // A stored number, even one that happens to be an address, is not a source pointer.
    QTest::newRow("address as a number") << QVariant(qulonglong(quintptr(&picture)));
    QTest::newRow("address as an int") << QVariant(int(quintptr(&picture)));
    QTest::newRow("a picture by value") << QVariant(picture);
    QTest::newRow("a null record") << maskSourceVariant(nullptr);
    static MaskSource empty;
    QTest::newRow("a record without a source") << maskSourceVariant(&empty);
}

void TestMaskWorker::workerWithoutSourceReturnsInput()
{
    QFETCH(QVariant, source);
    const QImage filtered = generatedPicture(16, 12, 8);
    // A mask of 0 would select the source, so getting the filtered picture back can only mean that
    // the blend was skipped.
    QVariantMap parameters{{"parameters", brushDescription(alphaBitmap(16, 12, 0))}};
    if (source.isValid())
        parameters.insert("sourceImagePtr", source);
    FilterWorkerController controller(3);
    FilterMaskWorker worker;
    worker.setController(&controller);
    QCOMPARE(worker.process(filtered, parameters, 0, 100), filtered);
    QCOMPARE(worker.applyMask(filtered, parameters), filtered);
}

void TestMaskWorker::applyMaskReportsNoProgress()
{
    const QImage source = generatedPicture(64, 200, 3);
    const QImage filtered = generatedPicture(64, 200, 8);
    // With an opaque mask both roads must return the filtered picture unchanged, which leaves the
    // progress reports as the one difference between the two runs.
    const QVariantMap parameters{{"parameters", brushDescription(alphaBitmap(64, 200, 255))},
                                 {"sourceImagePtr", ptr(&source)}};
    ApplyMaskWorker worker;
    QList<int> progress;
    worker.direct = false;
    QCOMPARE(runThroughProcessor(&worker, filtered, parameters, &progress), filtered);
    // The band road reports over its range; the same blend on the image worker reports nothing.
    QVERIFY(!progress.isEmpty());
    // The last report has to reach the end of the range from 0 to 100 that runThroughProcessor
    // passes on.
    QCOMPARE(progress.last(), 100);
    // The helper only appends, so the values of the first run have to go before the second.
    progress.clear();
    worker.direct = true;
    QCOMPARE(runThroughProcessor(&worker, filtered, parameters, &progress), filtered);
    QCOMPARE(progress, QList<int>());
}

void TestMaskWorker::resultOfAnotherSizeIsFitted()
{
    // A filter result smaller than the source would be read past its end; it is fitted instead.
    const QImage source = generatedPicture(16, 12, 3);
    // A plain white picture stays white however it is scaled from 8 x 6 to 16 x 12, so the result
    // can be compared exactly. The opaque mask keeps the source out of it.
    const QImage filtered = solid(8, 6, grey(255));
    const QVariantMap parameters{{"parameters", brushDescription(alphaBitmap(16, 12, 255))},
                                 {"sourceImagePtr", ptr(&source)}};
    FilterWorkerController controller(3);
    FilterMaskWorker worker;
    worker.setController(&controller);
    QCOMPARE(worker.process(filtered, parameters, 0, 100), solid(16, 12, grey(255)));
    QCOMPARE(worker.applyMask(filtered, parameters), solid(16, 12, grey(255)));
}

void TestMaskWorker::maskContextBrushBitmap()
{
    EditorMaskContext context;
    QCOMPARE(context.mode(), QStringLiteral("shape"));
    // Before a size there is no mask image to draw into.
    context.setBitmap(alphaBitmap(4, 4, 200));
    QVERIFY(context.bitmap().isNull());
    context.setSize(QSize(8, 6));
    QCOMPARE(context.bitmap().format(), QImage::Format_Alpha8);
    QCOMPARE(context.bitmap().pixelColor(3, 3).alpha(), 0);
    // The bitmap is half the height and half the width of the context and has to be stretched over
    // it, which the checks of two opposite corners confirm.
    context.setBitmap(alphaBitmap(4, 3, 200));
    // The mode starts as "shape", for which the worker test above expects no mask, so it must be
    // switched before rendering.
    context.setMode("brush");
    QImage out(8, 6, QImage::Format_ARGB32_Premultiplied);
    out.fill(0);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&out);
        context.renderMask(&painter, QSizeF(8, 6), QRectF(0, 0, 8, 6), QRectF(0, 0, 8, 6));
    }
    // Over a transparent picture the mask lands as black of its alpha.
    QCOMPARE(QString::number(px(out, 0, 0), 16), QString::number(0xc8000000u, 16));
    QCOMPARE(QString::number(px(out, 7, 5), 16), QString::number(0xc8000000u, 16));
    // Through the painter (a clip keeps the direct copy out) the same pixels come out.
    QImage painted(8, 6, QImage::Format_ARGB32_Premultiplied);
    painted.fill(0);
    {
        QPainter painter(&painted);
        painter.setClipRect(QRect(0, 0, 8, 6));
        context.renderMask(&painter, QSizeF(8, 6), QRectF(0, 0, 8, 6), QRectF(0, 0, 8, 6));
    }
    QCOMPARE(painted, out);
    // A gradient bitmap keeps its levels, on both roads.
    QImage ramp(8, 6, QImage::Format_Alpha8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ramp.scanLine(y)[x] = uchar(x * 30 + y);
    context.setBitmap(ramp);
    out.fill(0);
    painted.fill(0);
    {
        QPainter direct(&out);
        context.renderMask(&direct, QSizeF(8, 6), QRectF(0, 0, 8, 6), QRectF(0, 0, 8, 6));
        QPainter clipped(&painted);
        clipped.setClipRect(QRect(0, 0, 8, 6));
        context.renderMask(&clipped, QSizeF(8, 6), QRectF(0, 0, 8, 6), QRectF(0, 0, 8, 6));
    }
    // The pixel at x = 5, y = 3 must be 153 in the alpha byte and zero in the colours.
    QCOMPARE(px(out, 5, 3), quint32(5 * 30 + 3) << 24);
    QCOMPARE(painted, out);
    // An empty size takes the bitmap away again, back to the state before the first setSize.
    context.setSize(QSize());
    QVERIFY(context.bitmap().isNull());
}

QTEST_MAIN(TestMaskWorker)
#include "tst_maskworker.moc"
