// The four-times enlargement worker (tiling, mirrored edge tiles, stitching, transparency) and
// the timed progress it reports while a tile runs. No model is shipped: without one every tile
// comes back at its own size and is pasted unenlarged; tiny generated models stand in for it.
#include "KernelTestSupport.h"
#include "TinyModels.h"

#include "editor/artistic/FilterSuperResolutionWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerProgressHelper.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Each pixel carries its own column in red and its row in green.
QImage coordinatePicture(int w, int h)
{
    // The mask with 0xff makes the values repeat after 256. Pictures up to that size have a
    // different colour for every pixel, so a misplaced tile cannot go unnoticed.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x & 0xff, y & 0xff, 40, 255));
    return image;
}

// The picture with every pixel made opaque (its colours stay as stored).
QImage opaque(QImage image)
{
    // The picture comes in by value and scanLine detaches it, so the caller's copy keeps its
    // alpha. Raising alpha alone is valid for premultiplied pixels, as no channel can end up above
    // 255.
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xff000000u;
    }
    return image;
}

// One timed run from `from` to `to`, the worker waiting `waitMs` as a model call would.
class TimedRunWorker : public FilterWorker {
public:
    // The wait of 150 ms is longer than the 60 ms estimate, so the run is overdue for about 90 ms
    // and has to hold at its end value.
    int from = 10, to = 20, expected = 60, waitMs = 150;

    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        FilterWorkerProgressHelper helper(this);
        helper.start(from, to, expected);
        QThread::msleep(waitMs);
        return image;
    }
};

// A timed run stopped when its call returns, as the worker does after each tile.
class StoppedRunWorker : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        FilterWorkerProgressHelper helper(this);
        // The estimate is far longer than the call. When the run is stopped after 60 ms it stands
        // at 10 + 10 * 60 / 400 = 11, well short of its end.
        helper.start(10, 20, 400);
        QThread::msleep(60);
        // Stopping comes before the final value is set; in the other order a tick could still
        // report a lower number after the 20.
        helper.stop();
        setProgress(20);
        // Ticks at 100 and 150 ms would report 12 and 13 here.
        QThread::msleep(120);
        return image;
    }
};

QImage solidPremultiplied(const QSize& size, QRgb colour)
{
    // fill with a number stores it as it is, without premultiplying, so the caller must pass a
    // premultiplied colour. The calls here use opaque colours or 0.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Every pixel within one of the colour.
bool allNear(const QImage& image, QRgb colour)
{
    // Alpha must match exactly; only the colours have the tolerance of one. An empty picture
    // passes, since there is no pixel to fail, so callers compare the size first. The rows are
    // read as 32-bit pixels, so other depths do not fit.
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            if (std::abs(qRed(p) - qRed(colour)) > 1 || std::abs(qGreen(p) - qGreen(colour)) > 1 ||
                std::abs(qBlue(p) - qBlue(colour)) > 1 || qAlpha(p) != qAlpha(colour))
                return false;
        }
    }
    return true;
}

QList<int> progressValues(const QSignalSpy& spy)
{
    // Keeps the order of the signals, on which the tests for rising and last values depend.
    QList<int> values;
    for (const QList<QVariant>& args : spy)
        values << args.at(0).toInt();
    return values;
}

} // namespace

// The first group of tests relies on no model being found. Each test of the second group writes
// its own into a local folder object, which has to outlive the worker's run.
class TestSuperResolution : public QObject {
    Q_OBJECT

private slots:
    void tilesAndOutputSize_data();
    void tilesAndOutputSize();
    void edgeTilesAreMirrored();
    void tilesArePastedUnenlargedWithoutTheModel();
    void tooLargeComesBackUnchanged_data();
    void tooLargeComesBackUnchanged();
    void transparencyIsKept();
    void pasteCopiesThenTakesTheRootMeanSquare();
    void tensorBytesAreTruncatedAndClamped();
    void tileRunRefusesWhatItCannotFeed();
    void timedValues_data();
    void timedValues();
    void timedRunRisesToItsEnd();
    void workerReportsItsWholeRange();
    void stoppedRunReportsNothingAfterItsEnd();

    void modelEnlargesATile();
    void modelEnlargesThePhoto_data();
    void modelEnlargesThePhoto();
    void modelKeepsTransparency();
    void failingTilesStayTransparent();
    void photoIsItsTilesPastedInOrder();
};

// Tiles are 128 wide and start every 120 pixels, so neighbours share 8. The count is (size - 8) /
// 120 rounded up and at least 1: 1024 gives 1016 / 120 = 8.5, so 9, and 768 gives 760 / 120 = 6.3,
// so 7.
void TestSuperResolution::tilesAndOutputSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");

    QTest::newRow("1024 x 768: 9 x 7 tiles") << QSize(1024, 768) << 9 << 7;
    QTest::newRow("128 x 128: one tile") << QSize(128, 128) << 1 << 1;
    QTest::newRow("129 x 128: two across") << QSize(129, 128) << 2 << 1;
    // A width of 8 leaves nothing after taking off the shared 8 pixels, which is where the lower
    // limit of one column matters.
    QTest::newRow("8 wide: still one column") << QSize(8, 130) << 1 << 2;
    QTest::newRow("3 x 2: one tile") << QSize(3, 2) << 1 << 1;
}

void TestSuperResolution::tilesAndOutputSize()
{
    QFETCH(QSize, size);
    QFETCH(int, columns);
    QFETCH(int, rows);

    QCOMPARE(FilterSuperResolutionWorker::tileColumns(size.width()), columns);
    QCOMPARE(FilterSuperResolutionWorker::tileRows(size.height()), rows);
    FilterSuperResolutionWorker worker;
    const QImage out = runWorker(worker, 1, generatedPicture(size.width(), size.height()), {}, true);
    // The output size is fixed by the photo alone and stays four times as large even when no tile
    // was enlarged.
    QCOMPARE(out.size(), size * 4);
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
}

void TestSuperResolution::edgeTilesAreMirrored()
{
    // At 129 pixels the second tile starts at column 120 and has just 9 real columns; the other
    // 119 must be mirrored.
    const QImage source = coordinatePicture(129, 128);
    const QImage inside = FilterSuperResolutionWorker::tileAt(source, 0, 0);
    QCOMPARE(inside, source.copy(0, 0, 128, 128));

    const QImage edge = FilterSuperResolutionWorker::tileAt(source, 120, 0);
    QCOMPARE(edge.size(), QSize(128, 128));
    // Columns 120..128 are the photo's; past them the border repeats once and the picture runs back.
    for (int column : {0, 8})
        QCOMPARE(qRed(edge.pixel(column, 5)), 120 + column);
    // Tile column 9 is photo column 129, one past the end: 2 * 129 - 129 - 1 = 128. Column 20 is
    // 140 and gives 258 - 140 - 1 = 117.
    QCOMPARE(qRed(edge.pixel(9, 5)), 128);
    QCOMPARE(qRed(edge.pixel(10, 5)), 127);
    QCOMPARE(qRed(edge.pixel(20, 5)), 117);
    // Only columns are mirrored here; the row stays as it was.
    QCOMPARE(qGreen(edge.pixel(20, 5)), 5);

    // A photo narrower than a tile: v past the end reads (2n - v mod 2n - 1) mod n.
    const QImage narrow = FilterSuperResolutionWorker::tileAt(coordinatePicture(3, 3), 0, 0);
    // With n = 3, v = 3 gives (6 - 3 - 1) mod 3 = 2 and v = 6 gives (6 - 0 - 1) mod 3 = 2. Past
    // the end the tile therefore repeats 2, 1, 0 and does not swing back to 0, 1, 2 as a true
    // mirror would.
    const QList<int> expected{0, 1, 2, 2, 1, 0, 2, 1, 0, 2};
    for (int x = 0; x < expected.size(); ++x)
        QCOMPARE(qRed(narrow.pixel(x, 0)), expected.at(x));
}

void TestSuperResolution::tilesArePastedUnenlargedWithoutTheModel()
{
    // A 250 x 130 photo is 3 x 2 tiles (the last column and row mirrored).
    const QImage source = opaque(generatedPicture(250, 130, 7));
    // A tile that already has the model's size passes through without a model pixel for pixel.
    QCOMPARE(runSuperResolutionTile(source.copy(0, 0, 128, 128)), source.copy(0, 0, 128, 128));
    FilterSuperResolutionWorker worker;
    const QImage out = runWorker(worker, 1, source, {}, true);
    QCOMPARE(out.size(), QSize(1000, 520));
    // The places are 480 apart but the unenlarged tiles only 128 wide, so they never overlap. No
    // blending takes place and the pixels can be compared exactly.
    const int step = 4 * FilterSuperResolutionWorker::TileStep;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Each tile lands at its own size at four times its place.
            const QImage tile = FilterSuperResolutionWorker::tileAt(source, 120 * j, 120 * i);
            // Cuts off what reaches past the output. The third column starts at 960 of 1000 and
            // the second row at 480 of 520, so 40 pixels remain in each.
            const QRect target = QRect(step * j, step * i, 128, 128) & out.rect();
            QCOMPARE(out.copy(target), tile.copy(0, 0, target.width(), target.height()));
        }
    }
    // Between the tiles the enlargement stays transparent.
    QCOMPARE(out.pixel(300, 100), 0u);
    QCOMPARE(out.pixel(100, 300), 0u);
    // This point lies between tiles both ways: column 700 is past 480 + 128 = 608 and before 960.
    QCOMPARE(out.pixel(700, 500), 0u);
}

// The limit applies to each side on its own. These pictures have few pixels but one side that is
// one too long.
void TestSuperResolution::tooLargeComesBackUnchanged_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1025 wide") << QSize(1025, 20);
    QTest::newRow("1025 tall") << QSize(20, 1025);
}

void TestSuperResolution::tooLargeComesBackUnchanged()
{
    QFETCH(QSize, size);
    QVERIFY(!fitsSuperResolutionLimit(size));
    // 1024 itself is still accepted, so the limit is inclusive.
    QVERIFY(fitsSuperResolutionLimit(QSize(1024, 1024)));
    const QImage source = generatedPicture(size.width(), size.height(), 3);
    FilterSuperResolutionWorker worker;
    QVERIFY(!worker.isPlaceholder());
    // Unchanged includes the size: such a photo is not put on an output four times as large.
    QCOMPARE(runWorker(worker, 1, source, {}, true), source);
}

void TestSuperResolution::transparencyIsKept()
{
    // Left third clear, middle half-covered, right third opaque.
    QImage source(90, 30, QImage::Format_ARGB32_Premultiplied);
    // The half-covered colour is already premultiplied: none of 128, 90 and 20 is above its alpha
    // of 128.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 90; ++x)
            source.setPixel(x, y, x < 30 ? 0u : x < 60 ? qRgba(128, 90, 20, 128) : qRgba(200, 150, 100, 255));
    FilterSuperResolutionWorker worker;
    const QImage out = runWorker(worker, 1, source, {}, true);
    QCOMPARE(out.size(), QSize(360, 120));
    // Output (40, 60) goes back to photo pixel (10, 15), which is clear, although a tile was
    // pasted over this spot.
    QCOMPARE(out.pixel(40, 60), 0u);
    // Column 180 goes back to photo column 45, the half-covered band. The unenlarged tile ends at
    // 128, so this alpha cannot come from the paste and must be taken from the photo.
    QCOMPARE(qAlpha(out.pixel(180, 60)), 128);
    // Opaque there, but past the unenlarged tile: nothing was pasted.
    QCOMPARE(out.pixel(320, 60), 0u);
    // In premultiplied pixels no channel may exceed alpha; restoring alpha without adjusting the
    // colours would break this.
    QVERIFY(channelsWithinAlpha(out));
}

void TestSuperResolution::pasteCopiesThenTakesTheRootMeanSquare()
{
    QImage output(4, 2, QImage::Format_ARGB32_Premultiplied);
    // Has to start fully clear, since a clear pixel is copied onto while a covered one is
    // averaged.
    output.fill(0);
    pasteTileRms(output, solid(3, 2, qRgba(100, 10, 0, 255)), 0, 0);
    QCOMPARE(output.pixel(0, 0), qRgba(100, 10, 0, 255));
    QCOMPARE(output.pixel(3, 0), 0u);
    // The second tile reaches past the right edge: only its inside part lands.
    pasteTileRms(output, solid(3, 2, qRgba(200, 30, 0, 255)), 2, 0);
    // Column 1 is reached by the first tile alone and must keep its value.
    QCOMPARE(output.pixel(1, 1), qRgba(100, 10, 0, 255));
    // sqrt((100² + 200²) / 2) = 158.1, sqrt((10² + 30²) / 2) = 22.4.
    QCOMPARE(output.pixel(2, 1), qRgba(158, 22, 0, 255));
    // Column 3 was still clear, so the second tile is copied there. Averaging with the empty pixel
    // would give sqrt(200² / 2) = 141.
    QCOMPARE(output.pixel(3, 1), qRgba(200, 30, 0, 255));
}

void TestSuperResolution::tensorBytesAreTruncatedAndClamped()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Covers both ends of the range, truncation and a value that is no number. 12.9 must become 12
    // and 254.99 must become 254, where rounding would give 13 and 255.
    const float values[6] = {-5.0f, 300.0f, 12.9f, nan, 254.99f, 0.5f};
    QImage image(2, 1, QImage::Format_ARGB32);
    // The line length is passed separately because a QImage row may be padded beyond its pixels.
    tensorToImage(values, image.bits(), 2, 1, image.bytesPerLine());
    // Bytes in memory order blue, green, red: the first pixel is blue 0, green 255, red 12.
    QCOMPARE(image.pixel(0, 0), qRgba(12, 255, 0, 255));
    // NaN turns into 0. Converting it to an integer directly is undefined in C++, so it has to be
    // caught before the cast. Alpha is written as 255, as the tensor has no such channel.
    QCOMPARE(image.pixel(1, 0), qRgba(0, 254, 0, 255));
}

void TestSuperResolution::tileRunRefusesWhatItCannotFeed()
{
    QVERIFY(runSuperResolutionTile(QImage()).isNull());
    // An 8-bit picture has no colour channels to feed to the model, so it is refused with a null
    // image and not converted.
    QVERIFY(runSuperResolutionTile(QImage(16, 16, QImage::Format_Grayscale8)).isNull());
    // Without the model file the tile comes back, brought to the model's 128 x 128.
    const QImage small = generatedPicture(64, 40);
    const QImage back = runSuperResolutionTile(small);
    // The scaling ignores the aspect ratio: 64 x 40 is stretched twofold across and 3.2 times
    // down, picking nearest pixels.
    QCOMPARE(back, small.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// The value is from + (to - from) * elapsed / expected, truncated and held at the end: 750 of 1500
// ms gives 10 + 10 / 2 = 15.
void TestSuperResolution::timedValues_data()
{
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("value");

    QTest::newRow("at the start: 10") << 0 << 1500 << 10;
    QTest::newRow("after 750 of 1500 ms: 15") << 750 << 1500 << 15;
    QTest::newRow("truncated: 1499 ms gives 19") << 1499 << 1500 << 19;
    QTest::newRow("at 1500 ms: 20") << 1500 << 1500 << 20;
    QTest::newRow("past the estimate: 20") << 4000 << 1500 << 20;
    // Dividing by this estimate is not possible, so it must be treated as already over.
    QTest::newRow("an estimate of 0 ms is already due") << 0 << 0 << 20;
}

void TestSuperResolution::timedValues()
{
    QFETCH(int, elapsed);
    QFETCH(int, expected);
    QFETCH(int, value);
    QCOMPARE(FilterWorkerProgressHelper::valueAt(10, 20, elapsed, expected), value);
}

void TestSuperResolution::timedRunRisesToItsEnd()
{
    FilterProcessor processor;
    // Both spies are attached before the run starts, or the first value could be missed.
    QSignalSpy progress(&processor, &FilterProcessor::progressChanged);
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    TimedRunWorker worker;
    processor.process(&worker, generatedPicture(4, 4), ActionProperty("P", {}), 0, 0, 100);
    QVERIFY(finished.wait(5000));
    // Progress signals may still be queued when the finish arrives; this delivers them before the
    // values are read.
    QCoreApplication::processEvents();
    const QList<int> values = progressValues(progress);
    QVERIFY(values.size() >= 2);
    QCOMPARE(values.first(), 10);
    QCOMPARE(values.last(), 20);
    // Strictly rising also means that the overdue time adds no repeated 20.
    for (int i = 1; i < values.size(); ++i)
        QVERIFY2(values.at(i) > values.at(i - 1), "each tick reports a new, higher value");
}

void TestSuperResolution::workerReportsItsWholeRange()
{
    FilterProcessor processor;
    QSignalSpy progress(&processor, &FilterProcessor::progressChanged);
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    FilterSuperResolutionWorker worker;
    // The picture is cut into 3 x 2 tiles that share the range from 20 to 80, 10 for each if split
    // evenly.
    processor.process(&worker, generatedPicture(250, 130), ActionProperty("SuperResolution", {}), 0, 20, 80);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().at(0).value<QImage>().size(), QSize(1000, 520));
    QCoreApplication::processEvents();
    const QList<int> values = progressValues(progress);
    QVERIFY(!values.isEmpty());
    QCOMPARE(values.first(), 20);
    // Only asks that the end is reached; the loop below makes sure that nothing leaves the range.
    QVERIFY(values.contains(80));
    for (int value : values)
        QVERIFY(value >= 20 && value <= 80);
}

void TestSuperResolution::stoppedRunReportsNothingAfterItsEnd()
{
    FilterProcessor processor;
    QSignalSpy progress(&processor, &FilterProcessor::progressChanged);
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    StoppedRunWorker worker;
    processor.process(&worker, generatedPicture(4, 4), ActionProperty("P", {}), 0, 0, 100);
    QVERIFY(finished.wait(5000));
    QCoreApplication::processEvents();
    const QList<int> values = progressValues(progress);
    QVERIFY(values.contains(20));
    // A late tick would add a 12 or 13 behind the 20 and become the last value.
    QCOMPARE(values.last(), 20);
}

void TestSuperResolution::modelEnlargesATile()
{
    TinyModels::ResourceFolder resources;
    QVERIFY2(resources.model(TinyModels::SuperResolutionModel, {"x4"}).isEmpty(), "model not written");
    const QImage tile = solidPremultiplied(QSize(128, 128), qRgba(30, 140, 220, 255));
    const QImage out = runSuperResolutionTile(tile);
    // Without a usable model the tile would come back at 128 x 128, so the size alone shows that
    // the model ran.
    QCOMPARE(out.size(), QSize(512, 512));
    QVERIFY(allNear(out, qRgba(30, 140, 220, 255)));
}

void TestSuperResolution::modelEnlargesThePhoto_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024 x 768: 63 tiles") << QSize(1024, 768);
    QTest::newRow("129 x 128: two tiles, the second mirrored") << QSize(129, 128);
    QTest::newRow("8 wide") << QSize(8, 20);
}

// A flat colour makes overlaps easy to judge: the root mean square of two equal values is that
// value, so a seam, a gap or an unblended strip would stand out from the rest.
void TestSuperResolution::modelEnlargesThePhoto()
{
    QFETCH(QSize, size);
    // Halving after the enlargement tells the model's pixels from the smooth fallback's.
    TinyModels::ResourceFolder resources;
    QVERIFY2(resources.model(TinyModels::SuperResolutionModel, {"x4", "--gain", "0.5"}).isEmpty(), "model not written");
    FilterSuperResolutionWorker worker;
    const QImage out = runWorker(worker, 1, solidPremultiplied(size, qRgba(200, 100, 60, 255)), {}, true);
    QCOMPARE(out.size(), size * 4);
    // 200, 100 and 60 halved. Pixels that came from plain scaling would still hold 200, and an
    // uncovered one would be clear.
    QVERIFY(allNear(out, qRgba(100, 50, 30, 255)));
}

void TestSuperResolution::modelKeepsTransparency()
{
    TinyModels::ResourceFolder resources;
    QVERIFY2(resources.model(TinyModels::SuperResolutionModel, {"x4"}).isEmpty(), "model not written");
    // The left 20 of 60 columns are cleared below, which is output columns 0 to 79.
    QImage source = solidPremultiplied(QSize(60, 20), qRgba(200, 150, 100, 255));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            source.setPixel(x, y, 0u);
    FilterSuperResolutionWorker worker;
    const QImage out = runWorker(worker, 1, source, {}, true);
    QCOMPARE(out.size(), QSize(240, 80));
    QCOMPARE(out.pixel(10, 40), 0u);
    // Column 200 goes back to photo column 50, well inside the opaque part and away from the edge,
    // where scaling could mix in clear pixels.
    QVERIFY(std::abs(qRed(out.pixel(200, 40)) - 200) <= 1);
    QCOMPARE(qAlpha(out.pixel(200, 40)), 255);
}

void TestSuperResolution::failingTilesStayTransparent()
{
    // A model with another input size fails every tile.
    TinyModels::ResourceFolder resources;
    QVERIFY2(resources.model(TinyModels::SuperResolutionModel, {"x4", "--side", "64"}).isEmpty(), "model not written");
    // A model that is present but does not fit gives a null tile, unlike an absent one, which
    // hands the tile back.
    QVERIFY(runSuperResolutionTile(solidPremultiplied(QSize(128, 128), qRgba(9, 9, 9, 255))).isNull());
    FilterSuperResolutionWorker worker;
    // 130 pixels take two tiles, so the run has to carry on after the first failure and still
    // return the full-size picture.
    const QImage out = runWorker(worker, 1, solidPremultiplied(QSize(130, 40), qRgba(200, 100, 60, 255)), {}, true);
    QCOMPARE(out.size(), QSize(520, 160));
    QVERIFY(allNear(out, 0u));
}

void TestSuperResolution::photoIsItsTilesPastedInOrder()
{
    // 2 x 2 tiles: a corner where four tiles meet and strips where two do, each pasted over the
    // ones before in row order.
    TinyModels::ResourceFolder resources;
    QVERIFY2(resources.model(TinyModels::SuperResolutionModel, {"x4"}).isEmpty(), "model not written");
    // Just above 128 on both sides, which gives two columns and two rows, and small enough for
    // every coordinate to have its own colour.
    const QImage photo = coordinatePicture(130, 131);
    FilterSuperResolutionWorker worker;
    const QImage out = runWorker(worker, 2, photo, {});
    QImage expected(photo.size() * 4, QImage::Format_ARGB32_Premultiplied);
    // The worker's output is rebuilt by hand from the same parts, so this test checks their order
    // and places; what each part does is covered above.
    expected.fill(Qt::transparent);
    const int step = FilterSuperResolutionWorker::TileStep;
    // The order counts because each paste averages with the result so far. Values 100, 100, 200
    // end at 158, while 200, 100, 100 end at 132. Enlarged tiles are 512 wide at steps of 480, so
    // 32 pixels overlap.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            pasteTileRms(expected, runSuperResolutionTile(FilterSuperResolutionWorker::tileAt(photo, step * j, step * i)),
                         4 * step * j, 4 * step * i);
    QCOMPARE(out.size(), expected.size());
    // Compared pixel by pixel without tolerance, so that a failure names the place, which tells a
    // seam from a misplaced tile.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QString("at (%1, %2): %3, expected %4").arg(x).arg(y)
                                     .arg(out.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16)));
}

QTEST_MAIN(TestSuperResolution)
#include "tst_superresolution.moc"
