/*
 * Checks the scale worker by comparing its pictures with references built another way: a cropped
 * source, a direct kernel run, a separate sharpening pass or pixel values worked out by hand. The
 * interpolation name in the parameter map picks the road, and the scale mode decides between
 * squeezing and cropping. Tests about pixels go through the support header's run helpers. Those
 * about progress, status and canceling go through a real controller and processor, where the
 * result arrives as a signal that has to be waited for.
 */
#include "KernelTestSupport.h"

#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterSharpenWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

// Builds the parameter map for a scale worker. The mode defaults to "stretch", so tests that don't
// care about cropping can leave it out.
QVariantMap scaling(const QString& interpolation, QSize size, const QString& mode = QStringLiteral("stretch"))
{
    return {{"size", size}, {"interpolation", interpolation}, {"scaleMode", mode}};
}

// Opaque: white where x + y is odd, black where it is even.
QImage checkerboard(int w, int h)
{
    // Each pixel is written as a whole 32-bit word. Both colours are opaque, so their
    // premultiplied and plain values are the same.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = (x + y) % 2 ? 0xffffffffu : 0xff000000u;
    return img;
}

// Cancels its own request, then runs the inner scale worker's road.
class CancelingWorker : public FilterWorker {
public:
    // Set by runThroughProcessor() before the request starts, because the processor exists only
    // inside that function. Not owned, and not to be used after that function returns.
    FilterProcessor* processor = nullptr;
    // Parameters for the inner scale worker. The map handed to process() is ignored, so the tests
    // set the real ones here.
    QVariantMap inner;
    // What scaleLanczos() left behind when called directly. It is kept apart from processed so
    // that a partly filled picture can be looked at.
    QImage lanczos;
    // What the inner worker's process() returned for the canceled request.
    QImage processed;

    QImage process(const QImage& image, const QVariantMap&, int from, int to) override
    {
        // Canceling comes before any scaling, so the inner worker meets a request that is already
        // canceled. The outcome therefore does not depend on thread timing.
        controller()->cancel(processor);
        FilterScaleWorker worker;
        // The inner worker has to share this controller, because the cancel was made there.
        worker.setController(controller());
        lanczos = worker.scaleLanczos(image, inner.value("size").toSize());
        processed = worker.process(image, inner, from, to);
        // Hands back the untouched source, which is not null. A null picture at the processor
        // therefore can't come from this worker's return value.
        return image;
    }
};

// Outcome of one request. A status of -1 means that no finish signal came in time; the tests
// expect 0 for a completed request and 1 for a canceled one.
struct Finished {
    QImage image;
    int status = -1;
};

// Runs one request through a private controller and waits for its end. With a progress list given,
// the reported values are appended in order and the list is not cleared first, so a caller that
// reuses a list must empty it between runs. The worker stays the caller's.
Finished runThroughProcessor(FilterWorker& worker, int threads, const QImage& source, const QVariantMap& parameters,
                             int from, int to, QList<int>* progress = nullptr)
{
    FilterProcessor processor;
    // Both spies are connected before the request is made, so that no early signal is missed. The
    // controller is declared after the processor and the spies and is therefore destroyed before
    // them.
    QSignalSpy progressSpy(&processor, &FilterProcessor::progressChanged);
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    FilterWorkerController controller(threads);
    controller.registerProcessor(&processor);
    // Must happen before processImage(), since the worker may use the pointer as soon as the
    // request is made.
    if (auto* canceling = dynamic_cast<CancelingWorker*>(&worker))
        canceling->processor = &processor;
    controller.processImage(&processor, &worker, source, ActionProperty("Scale", parameters), 1, from, to);
    Finished result;
    // wait() notices only signals that come while it is waiting. The list is therefore checked
    // first, or a request that had already finished would run into the 20 second limit.
    if (finished.isEmpty() && !finished.wait(20000))
        return result;
    // The finish signal carries the picture as its first argument and the status as its third.
    result.image = finished.first()[0].value<QImage>();
    result.status = finished.first()[2].toInt();
    if (progress) {
        for (const QList<QVariant>& args : progressSpy)
            progress->append(args[0].toInt());
    }
    controller.forgetProcessor(&processor);
    return result;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row.
class TestScaleWorker : public QObject {
    Q_OBJECT

private slots:
    void sizeBelowOneGivesNull_data();
    void sizeBelowOneGivesNull();
    void smoothScaleFillCropsTheCentre();
    void kernelRoadsRunTheScaleKernel_data();
    void kernelRoadsRunTheScaleKernel();
    void sharperSharpensTheSmoothScale_data();
    void sharperSharpensTheSmoothScale();
    void sharperProgressHalves();
    void lanczosHalvingSupersamples();
    void lanczosKeepsNoHalfPixelCorrection();
    void lanczosFlatPictures_data();
    void lanczosFlatPictures();
    void canceledRoads();
};

void TestScaleWorker::sizeBelowOneGivesNull_data()
{
    QTest::addColumn<QString>("interpolation");
    QTest::addColumn<QSize>("size");
    // The size check has to hold on each road, so the three bad sizes are crossed with four
    // interpolation names, giving twelve rows.
    for (const char* road : {"", "sharper", "lanczos", "fast"}) {
        QTest::addRow("\"%s\" 0 x 100", road) << QString(road) << QSize(0, 100);
        QTest::addRow("\"%s\" 100 x 0", road) << QString(road) << QSize(100, 0);
        // A default QSize is -1 x -1 and thus invalid. The test reads it as the sign to leave the
        // size out of the map.
        QTest::addRow("\"%s\" no size", road) << QString(road) << QSize();
    }
}

void TestScaleWorker::sizeBelowOneGivesNull()
{
    QFETCH(QString, interpolation);
    QFETCH(QSize, size);
    FilterScaleWorker worker;
    QVariantMap parameters = scaling(interpolation, size);
    // QSize(0, 100) and QSize(100, 0) count as valid, since isValid() only rejects negative sides.
    // Those rows keep their size entry, and only the third kind of row loses it.
    if (!size.isValid())
        parameters.remove("size");
    QVERIFY(runWorker(worker, 3, generatedPicture(20, 20), parameters, true).isNull());
}

void TestScaleWorker::smoothScaleFillCropsTheCentre()
{
    const QImage source = generatedPicture(4000, 3000, 9);
    FilterScaleWorker worker;
    // To cover the square, fill takes the larger of 1000 / 4000 and 1000 / 3000, which is 1/3. The
    // target then spans 3000 x 3000 source pixels, and the 1000 columns left over are split
    // evenly, 500 on each side.
    const QImage filled = runWorkerOnAnyBands(worker, source, scaling("", QSize(1000, 1000), "fill"), true);
    QCOMPARE(filled.size(), QSize(1000, 1000));
    // The centre 3000 x 3000 (x 500, y 0) scaled as a whole.
    const QImage centre = runWorker(worker, 3, source.copy(500, 0, 3000, 3000), scaling("", QSize(1000, 1000)), true);
    QCOMPARE(filled, centre);
    // A crop just one column to the left must give another picture. Without this check, the
    // equality above could also hold for a source too plain to show a wrong offset.
    QVERIFY(filled != runWorker(worker, 3, source.copy(499, 0, 3000, 3000), scaling("", QSize(1000, 1000)), true));
    // Stretched, the whole picture is squeezed into the square instead.
    QVERIFY(runWorker(worker, 3, source, scaling("", QSize(1000, 1000)), true) != filled);
}

void TestScaleWorker::kernelRoadsRunTheScaleKernel_data()
{
    QTest::addColumn<QString>("interpolation");
    QTest::addColumn<QString>("mode");
    QTest::newRow("fast") << "fast" << "stretch";
    QTest::newRow("bicubic") << "bicubic" << "stretch";
    QTest::newRow("bicubic fill") << "bicubic" << "fill";
    // The name reaches both the worker and the direct kernel run, so the row passes only if the
    // worker treats a name it doesn't know as the kernel does.
    QTest::newRow("an unknown name goes to the kernel's default") << "smooth" << "stretch";
}

void TestScaleWorker::kernelRoadsRunTheScaleKernel()
{
    QFETCH(QString, interpolation);
    QFETCH(QString, mode);
    const QImage source = generatedPicture(90, 60, 3);
    FilterScaleWorker worker;
    // 90 x 60 to 37 x 41 has a different, uneven ratio on each axis, so swapped axes or a lost
    // scale mode would show.
    const QImage result = runWorkerOnAnyBands(worker, source, scaling(interpolation, QSize(37, 41), mode), true);
    QCOMPARE(result.size(), QSize(37, 41));
    // The reference calls the kernel directly with the same name and mode. The target size is
    // passed as an argument here, not as an entry of the map.
    QCOMPARE(result, runKernel(1, "Scale", source, {{"interpolation", interpolation}, {"scaleMode", mode}},
                               KernelWorker::Rows, QImage(), QSize(37, 41)));
}

void TestScaleWorker::sharperSharpensTheSmoothScale_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<float>("radius");
    QTest::addColumn<int>("amount");
    // The rows fit one rule on s, the target height over the source height. When shrinking, the
    // radius is 1 and the amount is 50 x (1 - s) cut to a whole number: s = 0.25 gives 37.5, so
    // 37. From 1:1 upwards the radius is s - 1 and the amount 50: s = 3 gives radius 2.
    QTest::newRow("quarter size: radius 1.0, amount 37") << QSize(4000, 3000) << QSize(1000, 750) << 1.0f << 37;
    QTest::newRow("portrait half size: amount 25") << QSize(3000, 4000) << QSize(1500, 2000) << 1.0f << 25;
    // The two axes disagree on purpose. The height ratio 50 / 100 gives amount 25, while the width
    // ratio 100 / 400 would give 37.
    QTest::newRow("wider than tall, height decides") << QSize(400, 100) << QSize(100, 50) << 1.0f << 25;
    QTest::newRow("1:1: radius 0.0, amount 50") << QSize(64, 48) << QSize(64, 48) << 0.0f << 50;
    QTest::newRow("3x enlargement: radius 2.0, amount 50") << QSize(40, 30) << QSize(120, 90) << 2.0f << 50;
}

void TestScaleWorker::sharperSharpensTheSmoothScale()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(float, radius);
    QFETCH(int, amount);
    const QImage source = generatedPicture(from.width(), from.height(), 4);
    FilterScaleWorker worker;
    const QImage sharper = runWorkerOnAnyBands(worker, source, scaling("sharper", to), true);
    QCOMPARE(sharper.size(), to);
    const QImage smooth = runWorker(worker, 3, source, scaling("", to), true);
    FilterSharpenWorker sharpen;
    // Rebuilds the road from its two stages, a smooth scale followed by the sharpen worker with
    // threshold 0. The picture must match exactly, so a change in either stage's parameters shows
    // up here.
    const QImage expected =
        runWorker(sharpen, 3, smooth, {{"radius", radius}, {"threshold", 0}, {"amount", amount}}, true);
    QCOMPARE(sharper, expected);
    // Radius and amount are each moved by one step to prove that the source is detailed enough for
    // the equality above to pin down both values.
    QVERIFY(sharper != runWorker(sharpen, 3, smooth, {{"radius", radius + 1}, {"threshold", 0}, {"amount", amount}}, true));
    // Without a radius the amount has nothing to work on.
    if (radius > 0)
        QVERIFY(sharper != runWorker(sharpen, 3, smooth, {{"radius", radius}, {"threshold", 0}, {"amount", amount + 1}}, true));
    else
        QCOMPARE(sharper, smooth);
}

void TestScaleWorker::sharperProgressHalves()
{
    const QImage source = generatedPicture(800, 600, 6);
    FilterScaleWorker worker;
    QList<int> progress;
    const Finished done = runThroughProcessor(worker, 3, source, scaling("sharper", QSize(200, 150)), 0, 100, &progress);
    QCOMPARE(done.status, 0);
    QCOMPARE(done.image.size(), QSize(200, 150));
    QVERIFY(!progress.isEmpty());
    // Scaling reports within 0 to 50, sharpening within 50 to 100, one after the other.
    for (int i = 1; i < progress.size(); ++i)
        QVERIFY2(progress[i] >= progress[i - 1], qPrintable(QString::number(i)));
    // 50 is where scaling hands over to sharpening. The next two checks want a value strictly
    // inside each half, so a stage that only reported its end would fail.
    QVERIFY(progress.contains(50));
    QVERIFY(std::any_of(progress.begin(), progress.end(), [](int v) { return v > 0 && v < 50; }));
    QVERIFY(std::any_of(progress.begin(), progress.end(), [](int v) { return v > 50 && v < 100; }));
    QCOMPARE(progress.first() >= 0, true);
    QCOMPARE(progress.last(), 100);

    // A range of its own is split the same way.
    progress.clear();
    // The handover lies at the middle of the given range: (20 + 60) / 2 = 40.
    runThroughProcessor(worker, 3, source, scaling("sharper", QSize(200, 150)), 20, 60, &progress);
    QVERIFY(progress.contains(40));
    QCOMPARE(*std::min_element(progress.begin(), progress.end()) >= 20, true);
    QCOMPARE(progress.last(), 60);
}

void TestScaleWorker::lanczosHalvingSupersamples()
{
    FilterScaleWorker worker;
    // Source and target are both square, so "fill" cuts nothing off and the positions below refer
    // to the whole checkerboard.
    const QImage half = runWorkerOnAnyBands(worker, checkerboard(100, 100), scaling("lanczos", QSize(50, 50), "fill"), true);
    QCOMPARE(half.size(), QSize(50, 50));
    // Halving supersamples every pixel: four samples at the centres of the pixel's four
    // quarter diamonds, (2x, 2y+1), (2x+1, 2y), (2x+2, 2y+1), (2x+1, 2y+2), all on white cells.
    QCOMPARE(px(half, 0, 0), 0xffffffffu);
    QCOMPARE(px(half, 20, 31), 0xffffffffu);
    QCOMPARE(px(half, 48, 48), 0xffffffffu);
    // Past the last column, column 100 reads column 99 (a black cell there): 3 of 4 white.
    QCOMPARE(px(half, 49, 10), 0xffbfbfbfu);
    // The last row behaves the same way: sample (21, 100) reads (21, 99), a black cell. Three
    // white samples of four give 255 x 3 / 4 = 191.25, stored as 191 or 0xbf.
    QCOMPARE(px(half, 10, 49), 0xffbfbfbfu);
    // In the corner, (100, 99) and (99, 100) both fall back to the black cell (99, 99). Two white
    // samples of four give 127.5, stored as 127 or 0x7f.
    QCOMPARE(px(half, 49, 49), 0xff7f7f7fu);
}

void TestScaleWorker::lanczosKeepsNoHalfPixelCorrection()
{
    // Black columns 0 to 5, white from 6; at the same size each pixel is sampled half a pixel
    // to the right of its own centre, so the edge moves into column 5.
    QImage source = solid(12, 4, 0xff000000u);
    for (int y = 0; y < 4; ++y)
        for (int x = 6; x < 12; ++x)
            reinterpret_cast<quint32*>(source.scanLine(y))[x] = 0xffffffffu;
    FilterScaleWorker worker;
    const QImage same = runWorkerOnAnyBands(worker, source, scaling("lanczos", QSize(12, 4)), true);
    QCOMPARE(same.size(), source.size());
    for (int y = 0; y < 4; ++y) {
        QCOMPARE(px(same, 0, y), 0xff000000u);
        QCOMPARE(px(same, 4, y), 0xff000000u);
        const int middle = int(px(same, 5, y) & 0xff);
        // The sample lies exactly between black column 5 and white column 6, so the true value is
        // 127.5 and rounding either way is accepted.
        QVERIFY2(middle == 127 || middle == 128, qPrintable(QString::number(middle)));
        // Only the colour is mixed at the edge; the alpha must stay full.
        QCOMPARE(px(same, 5, y) >> 24, 0xffu);
        QCOMPARE(px(same, 6, y), 0xffffffffu);
        QCOMPARE(px(same, 11, y), 0xffffffffu);
    }
}

void TestScaleWorker::lanczosFlatPictures_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<quint32>("expected");
    // Enlarging and shrinking sample differently, so both directions get their own rows, opaque
    // and half-transparent.
    QTest::newRow("doubling opaque: one Lanczos sample") << QSize(30, 20) << QSize(60, 40) << 0xffc86432u << 0xffc86432u;
    QTest::newRow("halving opaque: supersampled") << QSize(30, 20) << QSize(15, 10) << 0xffc86432u << 0xffc86432u;
    // Colour 64 weighed by alpha 128 is 32; the mean 32 brought back: 32 x 255 / 128 = 63.
    QTest::newRow("halving half-transparent") << QSize(30, 20) << QSize(15, 10) << 0x80404040u << 0x803f3f3fu;
    QTest::newRow("doubling half-transparent") << QSize(30, 20) << QSize(60, 40) << 0x80404040u << 0x80404040u;
    // Shrinks the width from 30 to 7 while it enlarges the height from 20 to 50, so the two
    // directions meet in one picture.
    QTest::newRow("transparent stays transparent") << QSize(30, 20) << QSize(7, 50) << 0u << 0u;
    // With a single source pixel, each neighbour lies outside the picture, so the edge handling
    // alone has to bring the colour back.
    QTest::newRow("one pixel enlarged") << QSize(1, 1) << QSize(3, 2) << 0xff102030u << 0xff102030u;
    QTest::newRow("one row shrunk to one pixel") << QSize(9, 1) << QSize(1, 1) << 0xff102030u << 0xff102030u;
    QTest::newRow("a large picture shrunk to one pixel") << QSize(3000, 2000) << QSize(1, 1) << 0xff102030u << 0xff102030u;
}

void TestScaleWorker::lanczosFlatPictures()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(quint32, colour);
    QFETCH(quint32, expected);
    FilterScaleWorker worker;
    // On a flat picture the weights of a sample must add up to one, or the colour would drift.
    // That is why the whole result is compared and not just a few pixels.
    const QImage result = runWorkerOnAnyBands(worker, solid(from.width(), from.height(), colour), scaling("lanczos", to), true);
    QCOMPARE(result.size(), to);
    for (int y = 0; y < to.height(); ++y)
        for (int x = 0; x < to.width(); ++x)
            QCOMPARE(px(result, x, y), expected);
}

void TestScaleWorker::canceledRoads()
{
    const QImage source = solid(40, 40, 0xffffffffu);
    CancelingWorker lanczos;
    lanczos.inner = scaling("lanczos", QSize(20, 20));
    // The map passed here is empty because CancelingWorker works from its own inner parameters.
    QCOMPARE(runThroughProcessor(lanczos, 3, source, {}, 0, 100).status, 1);
    // The row at which the cancel is seen is finished; the later rows keep their content.
    QCOMPARE(px(lanczos.lanczos, 0, 0), 0xffffffffu);
    QCOMPARE(px(lanczos.lanczos, 19, 0), 0xffffffffu);
    // The target was not painted from row 1 on, so these pixels still read as fully transparent.
    QCOMPARE(px(lanczos.lanczos, 0, 1), 0u);
    QCOMPARE(px(lanczos.lanczos, 19, 19), 0u);

    CancelingWorker sharper;
    sharper.inner = scaling("sharper", QSize(20, 20));
    QCOMPARE(runThroughProcessor(sharper, 3, source, {}, 0, 100).status, 1);
    // Lanczos called directly leaves a partial picture, but process() on the sharper road must
    // return null, not an unsharpened or half-finished result.
    QVERIFY(sharper.processed.isNull());

    // A canceled request gives a null result whatever the road.
    CancelingWorker smooth;
    smooth.inner = scaling("", QSize(20, 20));
    const Finished done = runThroughProcessor(smooth, 3, source, {}, 0, 100);
    QCOMPARE(done.status, 1);
    // The worker itself returned the source picture, so the null seen here was put in place on the
    // way to the processor.
    QVERIFY(done.image.isNull());
}

// The spy's wait() needs an event loop, which a QCoreApplication provides. QImage works without a
// GUI application.
QTEST_GUILESS_MAIN(TestScaleWorker)
#include "tst_scaleworker.moc"
