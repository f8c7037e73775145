/*
 * Checks the image worker's thread helpers from three sides: kernels looked up and run by name,
 * the splitting of an index range into bands, and the allocation of work images. The kernel tests
 * feed MaskBlend pictures whose rows have known greys, so a wrong row shows in a plain image
 * comparison. The band tests record what each callback receives and check it after the call has
 * returned. The thread count is state shared by the whole process, so a test that forces it sets
 * it back to 0 before its first check that could return early.
 */
#include "imageworker/ImageAllocation.h"
#include "imageworker/ImageKernels.h"
#include "imageworker/ThreadUtil.h"

#include <QImage>
#include <QMutex>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// MaskBlend takes pointers to QImage objects, not to their bits. The variant does not own the
// image, which must live until the call returns.
QVariant ptr(const QImage* image)
{
    return QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(image)));
}

// Every row different, so a row blended twice or skipped shows.
QImage rows(int w, int h, quint32 base)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        // The step of 7 is odd, so 256 successive rows have different greys before the sequence
        // repeats. Base 100 at row 23 gives 261 & 255 = 5. Pictures with bases 3 and 100 differ in
        // every row.
        const quint32 v = (base + quint32(y) * 7u) & 0xffu;
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = 0xff000000u | (v << 16) | (v << 8) | v;
    }
    return img;
}

QImage maskImage(int w, int h, int alpha)
{
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    // The fill value is the raw pixel: black with the given alpha, which is also valid
    // premultiplied data.
    mask.fill(quint32(alpha) << 24);
    return mask;
}

} // namespace

// There is no cleanup slot here, so a test that forces a thread count has to undo it itself.
class TestThreadUtil : public QObject {
    Q_OBJECT

private slots:
    void registry();
    void everyRowOnce_data();
    void everyRowOnce();
    void unusableParametersWriteNothing_data();
    void unusableParametersWriteNothing();
    void bandsCoverEveryIndexOnce_data();
    void bandsCoverEveryIndexOnce();
    void bandsInsideBandsFinish();
    void bandsUseEveryThread_data();
    void bandsUseEveryThread();
    void workImages_data();
    void workImages();
};

void TestThreadUtil::registry()
{
    QVERIFY(imageKernel("MaskBlend"));
    // Lookup is case sensitive.
    QVERIFY(!imageKernel("maskblend"));
    QVERIFY(!imageKernel("NoSuchKernel"));
    QVERIFY(ThreadUtil::imageWorkerThreadCount() >= 1);
    QVERIFY(ThreadUtil::imageWorkerThreadCount() <= 16);
    // Unknown kernels and empty ranges return at once.
    ThreadUtil::runImageKernel("NoSuchKernel", {}, 10);
    // With a count of 0 the missing buffers must not matter, since there is nothing to process.
    ThreadUtil::runImageKernel("MaskBlend", {}, 0);
}

void TestThreadUtil::everyRowOnce_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("one row") << 1;
    QTest::newRow("fewer rows than threads") << 3;
    QTest::newRow("many rows") << 517;
}

void TestThreadUtil::everyRowOnce()
{
    QFETCH(int, height);
    const QImage source = rows(5, height, 3);
    const QImage filtered = rows(5, height, 100);
    for (const int alpha : {0, 255}) {
        // dst is both input and output: its alpha is the mask, and the blend overwrites it with
        // the result. It therefore has to be built anew before the second call.
        QImage out = maskImage(5, height, alpha);
        ThreadUtil::runImageKernel("MaskBlend",
                                   {{"width", 5}, {"height", height}, {"src", ptr(&source)}, {"dst", ptr(&out)},
                                    {"filterImagePtr", ptr(&filtered)}},
                                   height);
        // The alpha 0 pass is what reveals a row blended twice: the first blend leaves opaque
        // source pixels, which a second blend would read as mask 255 and replace with the filtered
        // row. A skipped row keeps its black mask pixels and shows in either pass.
        QCOMPARE(out, alpha == 0 ? source : filtered);
        // "inverted" swaps the two.
        out = maskImage(5, height, alpha);
        ThreadUtil::runImageKernel("MaskBlend",
                                   {{"width", 5}, {"height", height}, {"src", ptr(&source)}, {"dst", ptr(&out)},
                                    {"filterImagePtr", ptr(&filtered)}, {"inverted", true}},
                                   height);
        QCOMPARE(out, alpha == 0 ? filtered : source);
    }
}

void TestThreadUtil::unusableParametersWriteNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("filtered missing") << "nofiltered";
    QTest::newRow("filtered as a number") << "number";
    QTest::newRow("filtered smaller") << "smaller";
    QTest::newRow("size larger than the pictures") << "size";
}

void TestThreadUtil::unusableParametersWriteNothing()
{
    QFETCH(QString, fault);
    const QImage source = rows(6, 9, 3);
    const QImage filtered = rows(6, 9, 100);
    const QImage small = rows(6, 4, 100);
    QImage out = maskImage(6, 9, 255);
    // A deep copy, so nothing written through the pointer to out can reach it.
    const QImage before = out.copy();
    // A complete, valid set of parameters. Each data row then spoils one entry, so a refusal can
    // only come from that entry.
    QVariantMap p{{"width", 6}, {"height", 9}, {"src", ptr(&source)}, {"dst", ptr(&out)},
                  {"filterImagePtr", ptr(&filtered)}};
    if (fault == "nofiltered")
        p.remove("filterImagePtr");
    else if (fault == "number")
        p.insert("filterImagePtr", qulonglong(quintptr(&filtered)));
    else if (fault == "smaller")
        p.insert("filterImagePtr", ptr(&small));
    else
        p.insert("height", 90);
    // The count follows the map, so the "size" row asks for 90 rows of pictures that have 9. The
    // kernel has to refuse before it touches a row.
    ThreadUtil::runImageKernel("MaskBlend", p, p.value("height").toInt());
    QCOMPARE(out, before);
}

void TestThreadUtil::bandsCoverEveryIndexOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<int>("threads");
    QTest::newRow("one") << 1 << false << 0;
    QTest::newRow("three") << 3 << false << 0;
    QTest::newRow("more than threads, not a multiple") << 1001 << false << 0;
    QTest::newRow("shared: one") << 1 << true << 0;
    QTest::newRow("shared: three") << 3 << true << 0;
    // With runs of 62, 1001 is 16 full runs and a last one of 9, so the short tail is covered as
    // well.
    QTest::newRow("shared: 1001 on 4, runs of 62") << 1001 << true << 4;
    QTest::newRow("shared: 1001 on one thread") << 1001 << true << 1;
    QTest::newRow("shared: 37 on 16, runs of one") << 37 << true << 16;
}

void TestThreadUtil::bandsCoverEveryIndexOnce()
{
    QFETCH(int, count);
    QFETCH(bool, shared);
    QFETCH(int, threads);
    ThreadUtil::setImageWorkerThreadCount(threads);
    // Atomics cannot be moved, so the vector gets its final size here; its elements start at 0.
    std::vector<std::atomic<int>> hits(static_cast<size_t>(count));
    std::atomic<int> emptyBands{0};
    // Called from several threads at once, hence the atomic counters. A start equal to end would
    // leave the hit counts right, so empty bands are counted separately.
    const auto body = [&](int start, int end) {
        if (start >= end)
            ++emptyBands;
        for (int i = start; i < end; ++i)
            ++hits[size_t(i)];
    };
    if (shared)
        ThreadUtil::runBandsShared(count, body);
    else
        ThreadUtil::runBands(count, body);
    // Restored before the checks, because a failing QCOMPARE leaves the function at once.
    ThreadUtil::setImageWorkerThreadCount(0);
    // Every unit is done by the time the call returns, once.
    for (int i = 0; i < count; ++i)
        QCOMPARE(hits[size_t(i)].load(), 1);
    QCOMPARE(emptyBands.load(), 0);
    // A count of 0 must not call the body at all, not even with an empty range.
    bool ran = false;
    ThreadUtil::runBands(0, [&](int, int) { ran = true; });
    ThreadUtil::runBandsShared(0, [&](int, int) { ran = true; });
    QVERIFY(!ran);
}

void TestThreadUtil::bandsUseEveryThread_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<int>>("lengths");
    // 10 / 4 is 2 with 2 left over, and the first two bands take one extra index each.
    QTest::newRow("10 on 4") << 4 << 10 << QVector<int>{3, 3, 2, 2};
    // 36 / 15 is 2 with 6 left over: six bands of 3 and nine of 2. Rounding the length up to 3
    // would fill only twelve bands and leave three threads idle.
    QTest::newRow("36 on 15: fifteen bands, not twelve of 3")
            << 15 << 36 << QVector<int>{3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    // Fewer indices than threads give one band per index and no empty bands.
    QTest::newRow("3 on 8") << 8 << 3 << QVector<int>{1, 1, 1};
}

void TestThreadUtil::bandsUseEveryThread()
{
    QFETCH(int, threads);
    QFETCH(int, count);
    QFETCH(QVector<int>, lengths);
    ThreadUtil::setImageWorkerThreadCount(threads);
    QMutex mutex;
    QVector<QPair<int, int>> bands;
    ThreadUtil::runBands(count, [&](int start, int end) {
        // Bands report from different threads, and appending to the vector needs exclusive access.
        QMutexLocker locker(&mutex);
        bands.append({start, end});
    });
    ThreadUtil::setImageWorkerThreadCount(0);
    // Bands may report in any order. Sorting by start index restores the order of the range, which
    // the expected lengths rely on.
    std::sort(bands.begin(), bands.end());
    QVector<int> got;
    int next = 0;
    for (const auto& band : bands) {
        // Each band has to begin where the one before ended, which rules out gaps and overlaps;
        // the check of next against count below closes the end of the range.
        QCOMPARE(band.first, next);
        next = band.second;
        got.append(band.second - band.first);
    }
    QCOMPARE(next, count);
    QCOMPARE(got, lengths);
}

void TestThreadUtil::bandsInsideBandsFinish()
{
    // Every pool thread busy with an outer band that waits for inner bands: the inner ones must
    // still run (on the caller) instead of waiting for a free thread.
    std::atomic<int> inner{0};
    // Coming back from this call is itself part of the test: if inner bands waited for a pool
    // thread while outer bands held them all, it would never return.
    ThreadUtil::runBands(64, [&](int start, int end) {
        for (int i = start; i < end; ++i)
            ThreadUtil::runBands(8, [&](int a, int b) { inner += b - a; });
    });
    // Each of the 64 outer indices adds the full 8 inner ones, however the ranges were cut.
    QCOMPARE(inner.load(), 64 * 8);

    // Shared runs inside bands that hold every pool thread: the caller takes every run itself.
    std::atomic<int> sharedInner{0};
    ThreadUtil::runBands(64, [&](int start, int end) {
        for (int i = start; i < end; ++i)
            ThreadUtil::runBandsShared(40, [&](int a, int b) { sharedInner += b - a; });
    });
    QCOMPARE(sharedInner.load(), 64 * 40);
}

void TestThreadUtil::workImages_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("clear");
    for (bool clear : {false, true}) {
        const char* kind = clear ? ", clear" : "";
        QTest::addRow("small ARGB%s", kind) << QSize(7, 5) << int(QImage::Format_ARGB32_Premultiplied) << clear;
        QTest::addRow("large ARGB%s", kind) << QSize(3001, 1000) << int(QImage::Format_ARGB32_Premultiplied) << clear;
        // Alpha8 rows are padded to a multiple of 4 bytes, so 4099 pixels take 4100 bytes. The
        // padding byte is what the cleared variant must zero too.
        QTest::addRow("large Alpha8, odd width%s", kind) << QSize(4099, 3000) << int(QImage::Format_Alpha8) << clear;
    }
}

void TestThreadUtil::workImages()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QFETCH(bool, clear);
    QImage image = clear ? newClearWorkImage(size, QImage::Format(format)) : newWorkImage(size, QImage::Format(format));
    QVERIFY(!image.isNull());
    if (clear) {
        // Every byte zero, padding included.
        const uchar* bits = image.constBits();
        // sizeInBytes is bytes per line times height, so the test reads the padding as well as the
        // pixels.
        QVERIFY(std::all_of(bits, bits + image.sizeInBytes(), [](uchar b) { return b == 0; }));
    }
    QCOMPARE(image.size(), size);
    QCOMPARE(int(image.format()), format);
    // The row layout QImage makes itself.
    QCOMPARE(image.bytesPerLine(), QImage(size, QImage::Format(format)).bytesPerLine());
    // Writable in place, and a copy is independent of it.
    image.fill(0);
    // The last pixel of the last row sits at the far end of the buffer, where a wrong size or
    // stride would show.
    image.setPixelColor(size.width() - 1, size.height() - 1, QColor(10, 20, 30, 255));
    const QImage copy = image.copy();
    image.fill(0);
    // Alpha is compared because it is the one channel that both formats under test store.
    QCOMPARE(copy.pixelColor(size.width() - 1, size.height() - 1).alpha(), 255);
    QCOMPARE(image.pixelColor(size.width() - 1, size.height() - 1).alpha(), 0);
    // An empty size gives a null image from both functions, not a picture without pixels.
    QVERIFY(newWorkImage(QSize(0, 10), QImage::Format_ARGB32).isNull());
    QVERIFY(newClearWorkImage(QSize(0, 10), QImage::Format_ARGB32).isNull());
}

QTEST_MAIN(TestThreadUtil)
#include "tst_threadutil.moc"
