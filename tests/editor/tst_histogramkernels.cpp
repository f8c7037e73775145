/*
 * Checks the CPU kernels that count histograms and the one that maps colour bytes through a table.
 * countRows sends an image through the row bands and runItems a packed buffer through the item
 * bands, each with its own controller for a given number of threads. The counting kernels add to
 * the table they are given, so a test starts from an empty table or includes the earlier counts in
 * what it expects. Results are compared with counts made in the test or with a run on one thread.
 * A small worker covers the case of a cancel that is set before the bands start.
 */
#include "KernelTestSupport.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/Histogram.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Counts the source's rows into a histogram through the real band road.
void countRows(int threads, const QString& kernel, const QImage& image, Histogram* histogram)
{
    // The request holds bare pointers into the image and the worker one to the controller, so all
    // of them must live until the run returns. constBits() reads the pixels without making the
    // image detach.
    FilterWorkerController controller(threads);
    KernelWorker worker;
    worker.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = kernel;
    req.srcBits = image.constBits();
    req.srcWidth = image.width();
    req.srcHeight = image.height();
    req.srcBytesPerLine = image.bytesPerLine();
    worker.runKernelRows(&req, {{"histogram", ptr(histogram)}}, true, 0, 100);
}

// Runs a kernel over the rows of a packed buffer ("startN", "endN").
void runItems(int threads, const QString& kernel, const QVariantMap& parameters, int rows)
{
    // The buffer, its width and its bytes per pixel travel in the parameters, so the request needs
    // nothing but the kernel's name.
    FilterWorkerController controller(threads);
    KernelWorker worker;
    worker.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = kernel;
    worker.runKernelN(&req, parameters, rows, 0, 100);
}

bool sameCounts(const Histogram& a, const Histogram& b)
{
    // counts is an array inside the histogram, so sizeof covers all channels and one differing bin
    // is enough to fail.
    return std::memcmp(a.counts, b.counts, sizeof(a.counts)) == 0;
}

// Cancels its own request (which takes only when the request may be cancelled), then runs the
// item bands of "HistogramRGB" one after another on a band context of the same controller, so
// every band starts with the cancel already set.
class CancelingItemsWorker : public FilterWorker {
public:
    // The request to cancel. It is not owned, and it must be set and registered with the
    // controller before the worker runs.
    FilterProcessor* processor = nullptr;
    QVariantMap parameters;
    // Row ranges with the end left out: {0, 3} and {3, 5} cover five rows without overlap.
    QVector<QPair<int, int>> bands;
    // What the controller said right after the cancel, kept for the test to read once the request
    // is over.
    bool canceled = false;

    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        // The cancel comes before any band is started. Set later, it would let the first band
        // count more rows than expected.
        controller()->cancel(processor);
        canceled = controller()->isCanceled();
        FilterThreadWorkerController context(0, controller());
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("HistogramRGB");
        // Each band gets its own copy of the parameters with its own range, while the pointers in
        // them still lead to one shared table.
        for (const auto& b : bands) {
            QVariantMap map = parameters;
            map.insert(QStringLiteral("startN"), b.first);
            map.insert(QStringLiteral("endN"), b.second);
            req.bands.append(map);
        }
        req.bandCount = req.bands.size();
        req.activeBands = 1;
        for (int i = 0; i < req.bands.size(); ++i)
            context.worker()->runWorker(&req, i);
        return image;
    }
};

} // namespace

class TestHistogramKernels : public QObject {
    Q_OBJECT

private slots:
    void pixelCounts_data();
    void pixelCounts();
    void countsAddUp();
    void sameCountsForAnyBandCount_data();
    void sameCountsForAnyBandCount();
    void rgbBufferCounts();
    void rgbSameForAnyBandCount();
    void rgbCancelKeepsCountedRows_data();
    void rgbCancelKeepsCountedRows();
    void stretch_data();
    void stretch();
    void stretchSameForAnyBandCount();
};

// Each row names the bin that all pixels of a one-colour image must fall into, for each of the
// three channels.
void TestHistogramKernels::pixelCounts_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("third");
    // -1: the table stays empty.
    QTest::newRow("white counts 255 in each channel") << "Histogram" << 0xffffffffu << 255 << 255 << 255;
    QTest::newRow("channels counted as stored") << "Histogram" << 0xff102030u << 0x10 << 0x20 << 0x30;
    QTest::newRow("half transparent counted premultiplied") << "Histogram" << 0x80402010u << 0x40 << 0x20 << 0x10;
    QTest::newRow("grey of white is 255") << "HistogramGray" << 0xffffffffu << 255 << -1 << -1;
    // The pixel is 100, 140, 200, so the sum is 1100 + 2240 + 1000 = 4340, and 4340 / 32 rounds
    // down to 135. As the weights add up to 32, white stays at 255.
    QTest::newRow("grey weights 11 16 5 of 32") << "HistogramGray" << 0xff648cc8u << (11 * 100 + 16 * 140 + 5 * 200) / 32 << -1 << -1;
    QTest::newRow("yuv of black is 16 128 128") << "HistogramYuv" << 0xff000000u << 16 << 128 << 128;
    QTest::newRow("yuv of white is 235 128 128") << "HistogramYuv" << 0xffffffffu << 235 << 128 << 128;
}

void TestHistogramKernels::pixelCounts()
{
    QFETCH(QString, kernel);
    QFETCH(quint32, pixel);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, third);
    // Six equal pixels in two rows, counted with three threads, so there are fewer rows than
    // threads.
    const QImage image = solid(3, 2, pixel);
    auto histogram = std::make_unique<Histogram>();
    countRows(3, kernel, image, histogram.get());
    const int expected[3] = {first, second, third};
    for (int c = 0; c < 3; ++c) {
        // The total shows that no pixel landed in another bin, and that a channel marked -1 was
        // not touched.
        QCOMPARE(histogram->total(c), expected[c] < 0 ? 0 : 6);
        if (expected[c] >= 0)
            QCOMPARE(histogram->counts[c][expected[c]], 6);
    }
}

// Counting the same image into one table with 3 and then 16 threads must give exactly twice a
// single count, so the kernel neither clears the table nor depends on how the rows were split.
void TestHistogramKernels::countsAddUp()
{
    const QImage image = generatedPicture(17, 9, 4);
    auto once = std::make_unique<Histogram>();
    countRows(3, "Histogram", image, once.get());
    auto twice = std::make_unique<Histogram>();
    countRows(3, "Histogram", image, twice.get());
    countRows(16, "Histogram", image, twice.get());
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(once->total(c), 17 * 9);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(twice->counts[c][i], 2 * once->counts[c][i]);
    }
}

void TestHistogramKernels::sameCountsForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::newRow("Histogram") << "Histogram";
    QTest::newRow("HistogramGray") << "HistogramGray";
    QTest::newRow("HistogramYuv") << "HistogramYuv";
}

void TestHistogramKernels::sameCountsForAnyBandCount()
{
    QFETCH(QString, kernel);
    // 47 rows divide evenly by neither 3 nor 16, so bands of unequal height are covered.
    const QImage image = generatedPicture(61, 47, 8);
    auto expected = std::make_unique<Histogram>();
    // Counted here pixel by pixel, as the kernels are meant to.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const quint32 p = px(image, x, y);
            const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            if (kernel == "Histogram") {
                ++expected->counts[0][r];
                ++expected->counts[1][g];
                ++expected->counts[2][b];
            } else if (kernel == "HistogramGray") {
                // The shift by 5 is the division by 32 of the grey weights, rounding down.
                ++expected->counts[0][(11 * r + 16 * g + 5 * b) >> 5];
            } else {
                int yy, cb, cr;
                ColorUtil::rgbToYuv(r, g, b, &yy, &cb, &cr);
                ++expected->counts[0][yy];
                ++expected->counts[1][cb];
                ++expected->counts[2][cr];
            }
        }
    }
    for (int threads : {1, 3, 16}) {
        // A fresh table for each run, because the counts of the previous one would be added to.
        auto histogram = std::make_unique<Histogram>();
        countRows(threads, kernel, image, histogram.get());
        QVERIFY2(sameCounts(*histogram, *expected), qPrintable(QString("%1 bands").arg(threads)));
    }
}

void TestHistogramKernels::rgbBufferCounts()
{
    // Two pixels of four bytes. The first three bytes of each go into one common table, so the
    // second pixel adds 3 to bin 0, while the fourth bytes 17 and 255 must not appear.
    const uchar buffer[8] = {68, 51, 34, 17, 0, 0, 0, 255};
    qint32 counts[256] = {};
    counts[1] = 5; // the kernel adds to what the table holds
    runItems(3, "HistogramRGB", {{"src", ptr(buffer)}, {"histogram", ptr(counts)}, {"srcbytes", 4}, {"width", 2}}, 1);
    QCOMPARE(counts[68], 1);
    QCOMPARE(counts[51], 1);
    QCOMPARE(counts[34], 1);
    QCOMPARE(counts[0], 3);
    QCOMPARE(counts[17], 0);
    QCOMPARE(counts[255], 0);
    QCOMPARE(counts[1], 5);
}

void TestHistogramKernels::rgbSameForAnyBandCount()
{
    // Three bytes a pixel (the buffer need not be ARGB32) or four, the fourth not counted; 41
    // pixels a row leave one past the blocks of four.
    for (int bytes : {3, 4}) {
        // The rows are packed without padding: a row takes 41 * bytes, and the kernel can find it
        // from the width and the bytes per pixel alone.
        QByteArray buffer(41 * 23 * bytes, Qt::Uninitialized);
        // The i / 7 part keeps the pattern from repeating every 256 bytes, so a band that reads
        // the wrong rows is likely to give other counts.
        for (int i = 0; i < buffer.size(); ++i)
            buffer[i] = char((i * 37 + i / 7) & 0xff);
        qint32 expected[256] = {};
        for (int i = 0; i < buffer.size(); ++i)
            if (i % bytes < 3)
                ++expected[uchar(buffer[i])];
        for (int threads : {1, 3, 16}) {
            qint32 counts[256] = {};
            runItems(threads, "HistogramRGB",
                     {{"src", ptr(buffer.constData())}, {"histogram", ptr(counts)}, {"srcbytes", bytes}, {"width", 41}},
                     23);
            for (int i = 0; i < 256; ++i)
                QCOMPARE(counts[i], expected[i]);
        }
    }
}

void TestHistogramKernels::rgbCancelKeepsCountedRows_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QVector<int>>("rows");
    QTest::newRow("cancelled: each band adds its first row") << 1 << QVector<int>{0, 3};
    QTest::newRow("not cancellable: every row") << 0 << QVector<int>{0, 1, 2, 3, 4};
}

// A cancel stops a band after the row it is on, and the rows counted so far still reach the
// caller's table.
void TestHistogramKernels::rgbCancelKeepsCountedRows()
{
    QFETCH(int, options);
    QFETCH(QVector<int>, rows);
    const int width = 3, bytes = 4, height = 5;
    QByteArray buffer(width * bytes * height, Qt::Uninitialized);
    // Each of the 60 bytes holds its own offset, so a counted value tells which byte was read. Row
    // 3 starts at 3 * 3 * 4 = 36 and adds bins 36 to 38, 40 to 42 and 44 to 46.
    for (int i = 0; i < buffer.size(); ++i)
        buffer[i] = char(i);
    qint32 expected[256] = {};
    // Offset 7 is the fourth byte of the second pixel, which is not counted. The 2 must therefore
    // survive, whichever rows are added.
    expected[7] = 2;
    for (int r : rows) {
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k)
                ++expected[(r * width + x) * bytes + k];
        }
    }
    qint32 counts[256] = {};
    counts[7] = 2;

    FilterWorkerController controller(1);
    FilterProcessor processor;
    // The cancel names this processor, so the controller has to know it before the request runs.
    // It is forgotten again below, before the processor goes out of scope.
    controller.registerProcessor(&processor);
    CancelingItemsWorker worker;
    worker.processor = &processor;
    worker.parameters = {{"src", ptr(buffer.constData())}, {"histogram", ptr(counts)}, {"srcbytes", bytes},
                         {"width", width}};
    worker.bands = {{0, 3}, {3, 5}};
    // The one pixel image only carries the request; the kernel reads the buffer named in the
    // worker's parameters. options decides whether the cancel takes.
    controller.processImage(&processor, &worker, solid(1, 1, 0xff000000u), ActionProperty("HistogramRGB", QVariantMap()),
                            options, 0, 100);
    controller.forgetProcessor(&processor);
    QCOMPARE(worker.canceled, options == 1);
    for (int i = 0; i < 256; ++i)
        QVERIFY2(counts[i] == expected[i], qPrintable(QString("value %1: %2 for %3").arg(i).arg(counts[i]).arg(expected[i])));
}

void TestHistogramKernels::stretch_data()
{
    QTest::addColumn<bool>("identity");
    QTest::newRow("identity table leaves the buffer") << true;
    QTest::newRow("inverting table maps colour bytes only") << false;
}

// The kernel writes in place, so each output pixel is compared with the untouched source: the top
// byte is equal, the other three are looked up in the table. Inverted, 0x10 becomes 0xef.
void TestHistogramKernels::stretch()
{
    QFETCH(bool, identity);
    uchar table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uchar(identity ? i : 255 - i);
    const QImage source = generatedPicture(13, 7, 3);
    // The copy is deep, which keeps source as it was while the kernel writes through the bits.
    QImage image = source.copy();
    runItems(3, "StretchRGB", {{"src", ptr(image.bits())}, {"table", ptr(table)}, {"srcbytes", 4}, {"width", 13}}, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) {
            const quint32 in = px(source, x, y), out = px(image, x, y);
            QCOMPARE(out >> 24, in >> 24);
            for (int shift : {0, 8, 16})
                QCOMPARE(int((out >> shift) & 0xff), int(table[(in >> shift) & 0xff]));
        }
    }
}

void TestHistogramKernels::stretchSameForAnyBandCount()
{
    // The table brightens by half and stops at 255: 100 becomes 150, and from 170 on the result is
    // 255. Mapping a row twice would turn 100 into 225, so overlapping bands would show.
    uchar table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uchar((i * 3 / 2) > 255 ? 255 : i * 3 / 2);
    const QImage source = generatedPicture(61, 47, 9);
    QImage results[3];
    const int threads[3] = {1, 3, 16};
    for (int i = 0; i < 3; ++i) {
        results[i] = source.copy();
        runItems(threads[i], "StretchRGB",
                 {{"src", ptr(results[i].bits())}, {"table", ptr(table)}, {"srcbytes", 4}, {"width", 61}}, 47);
    }
    // Without this check three runs that changed nothing would also agree with each other.
    QVERIFY(results[0] != source);
    QCOMPARE(results[1], results[0]);
    QCOMPARE(results[2], results[0]);
}

// Only images and plain buffers are used, no widgets, so a main without a GUI application is
// enough.
QTEST_GUILESS_MAIN(TestHistogramKernels)
#include "tst_histogramkernels.moc"
