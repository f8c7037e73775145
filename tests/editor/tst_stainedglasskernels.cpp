/*
 * Runs the StainedGlass and StretchRGB pixel kernels by name on small pictures and compares the
 * output pixel by pixel with worked values. A FilterStainedGlassEngine, built from a cell size, a
 * shape number and a border flag, reaches its kernel as a plain pointer among the parameters, so
 * it has to outlive the run. StretchRGB works differently: it maps bytes in place through a
 * 256-entry table. Marker colours and spare bytes around the target show whether a kernel wrote
 * outside its share.
 */
#include "KernelCancelSupport.h"

#include "editor/kernels/FilterStainedGlassEngine.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Sixteen is more than the 12 and 4 rows these counts are used on, so the split also has to work
// with fewer rows than bands.
const int kBandCounts[] = {1, 3, 16};

// Every pixel a different opaque colour: red from the column, green from the row.
QImage coordinatePicture(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // Red repeats after 64 columns and green after 128 rows, so a larger picture would no longer
    // have distinct colours; the largest used here is 60 by 50.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] =
                    0xff000000u | (quint32(x * 4 % 256) << 16) | (quint32(y * 6 % 256) << 8) | 77u;
    return img;
}

} // namespace

class TestStainedGlassKernels : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first to fill a table, then the slot of the same name
    // without the suffix once per row.
    void stainedGlassWorkedValues_data();
    void stainedGlassWorkedValues();
    void stainedGlassSeedPointsTakeTheColourUnderThem_data();
    void stainedGlassSeedPointsTakeTheColourUnderThem();
    void stainedGlassSameForAnyBandCount_data();
    void stainedGlassSameForAnyBandCount();
    void stainedGlassWritesOnlySourceWidth();
    void stainedGlassWithoutEngineWritesNothing();
    void stainedGlassBadCellSizes_data();
    void stainedGlassBadCellSizes();

    void stretchStopsAtTheRowOfACancel();
    void stretchPackedPixels_data();
    void stretchPackedPixels();
};

void TestStainedGlassKernels::stainedGlassWorkedValues_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<float>("cellSize");
    QTest::addColumn<bool>("border");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<quint32>("expected");
    const QImage flat = solid(120, 100, 0xffc86440u);
    // With square cells of 20 the centres lie at 10, 30, 50 and so on: (30, 10) is a centre, while
    // (20, 10) is half a cell from both (10, 10) and (30, 10).
    QTest::newRow("cell centre keeps the cell colour") << flat << 20.0f << true << QPoint(30, 10) << 0xffc86440u;
    QTest::newRow("halfway between two centres is lead") << flat << 20.0f << true << QPoint(20, 10) << 0xff000000u;
    // d1 0.45, d2 0.55: m 0.25, u 0.625, t = u^2 (3 - 2u) = 0.68359375.
    QTest::newRow("near the seam, small cells: smoothstep") << flat << 20.0f << true << QPoint(21, 10)
                                                            << 0xff88442bu;
    // d1 0.46, d2 0.54: m 0.2, u 0.5, t = (u^4)^2 (3 - 2u) = 0.0078125.
    QTest::newRow("near the seam, cells of 50: narrow seam") << flat << 50.0f << true << QPoint(52, 25)
                                                             << 0xff010000u;
    // Channels 100, 50 and 20 stay below alpha 128, so the premultiplied pixel is valid; black
    // lead changes the channels and leaves the 128.
    QTest::newRow("lead takes the cell's alpha") << solid(60, 40, 0x80643214u) << 20.0f << true << QPoint(20, 10)
                                                 << 0x80000000u;
    QTest::newRow("half-alpha cell centre") << solid(60, 40, 0x80643214u) << 20.0f << true << QPoint(30, 10)
                                            << 0x80643214u;
    // Colours at (15, 5) = (60, 30, 77) and (5, 5) = (20, 30, 77): the mix is (40, 30, 77).
    QTest::newRow("without lead the seam mixes both cells") << coordinatePicture(40, 30) << 10.0f << false
                                                            << QPoint(10, 5) << 0xff281e4du;
}

void TestStainedGlassKernels::stainedGlassWorkedValues()
{
    QFETCH(QImage, source);
    QFETCH(float, cellSize);
    QFETCH(bool, border);
    QFETCH(QPoint, at);
    QFETCH(quint32, expected);
    const FilterStainedGlassEngine engine(cellSize, 4, border);
    const QImage out = runKernelOnAnyBands("StainedGlass", source, {{"engine", ptr(&engine)}});
    QVERIFY(!out.isNull());
    // Products are cut, not rounded: 200 * 0.68359375 = 136.7 gives 136 (0x88), and in the narrow
    // seam 100 * 0.0078125 = 0.78 gives 0.
    QCOMPARE(px(out, at.x(), at.y()), expected);
}

void TestStainedGlassKernels::stainedGlassSeedPointsTakeTheColourUnderThem_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QPoint>("seed");
    // Seeds are cell index plus offset, times 20: (1 + 0.5, 0 + 0.5) gives (30, 10), and for the
    // odd hexagon column (1 + 0.75, 1 + 0.5) gives (35, 30).
    QTest::newRow("square (0.5, 0.5)") << 4 << QPoint(30, 10);
    QTest::newRow("hexagon even column (0.75, 0)") << 6 << QPoint(15, 0);
    QTest::newRow("hexagon odd column (0.75, 0.5)") << 6 << QPoint(35, 30);
}

void TestStainedGlassKernels::stainedGlassSeedPointsTakeTheColourUnderThem()
{
    QFETCH(int, number);
    QFETCH(QPoint, seed);
    const QImage source = coordinatePicture(60, 50);
    const FilterStainedGlassEngine engine(20.0f, number, true);
    const QImage out = runKernel(3, "StainedGlass", source, {{"engine", ptr(&engine)}});
    // No two source pixels match, so a cell sampled even one pixel off its seed fails here.
    QCOMPARE(px(out, seed.x(), seed.y()), px(source, seed.x(), seed.y()));
}

void TestStainedGlassKernels::stainedGlassSameForAnyBandCount_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("border");
    for (int number : {3, 4, 6, 8, 0}) {
        for (bool border : {true, false})
            QTest::newRow(qPrintable(QString("number %1%2").arg(number).arg(border ? " lead" : " mixed")))
                    << number << border;
    }
}

void TestStainedGlassKernels::stainedGlassSameForAnyBandCount()
{
    QFETCH(int, number);
    QFETCH(bool, border);
    // Cells of 7.5 do not divide 53 or 41, so the right and bottom cells are cut by the picture
    // edge.
    const QImage source = generatedPicture(53, 41, 4);
    const FilterStainedGlassEngine engine(7.5f, number, border);
    const QImage out = runKernelOnAnyBands("StainedGlass", source, {{"engine", ptr(&engine)}});
    QVERIFY(!out.isNull());
    // Equal output for all band counts would also hold for a plain copy of the source; this rules
    // that out.
    QVERIFY(out != source);
    QVERIFY(channelsWithinAlpha(out));
    // Random cells are seeded per cell: a second engine draws the same picture.
    const FilterStainedGlassEngine again(7.5f, number, border);
    QCOMPARE(runKernel(3, "StainedGlass", source, {{"engine", ptr(&again)}}), out);
    // Shape 4 is left out because it would be compared with itself; the other shapes must not fall
    // back to squares.
    if (number != 4) {
        const FilterStainedGlassEngine squares(7.5f, 4, border);
        QVERIFY(runKernel(3, "StainedGlass", source, {{"engine", ptr(&squares)}}) != out);
    }
}

void TestStainedGlassKernels::stainedGlassWritesOnlySourceWidth()
{
    const QImage source = coordinatePicture(30, 20);
    // The target is six pixels wider than the source, so the two row strides differ (144 and 120
    // bytes) and the marker colour fills the extra columns.
    QImage wide = solid(36, 20, 0x80402010u);
    const FilterStainedGlassEngine engine(10.0f, 4, true);
    const QImage out = runKernelOnAnyBands("StainedGlass", source, {{"engine", ptr(&engine)}}, KernelWorker::Rows, wide);
    QVERIFY(!out.isNull());
    for (int y = 0; y < 20; ++y) {
        // pixelAt gets no stride; rows of 30 four-byte pixels have no padding, so constBits() can
        // be read as one packed array.
        QCOMPARE(px(out, 15, y),
                 engine.pixelAt(15, y, reinterpret_cast<const quint32*>(source.constBits()), 30, 20));
        for (int x = 30; x < 36; ++x)
            QCOMPARE(px(out, x, y), 0x80402010u);
    }
}

void TestStainedGlassKernels::stainedGlassWithoutEngineWritesNothing()
{
    const QImage marked = solid(16, 12, 0x80402010u);
    for (int threads : kBandCounts)
        QCOMPARE(runKernel(threads, "StainedGlass", generatedPicture(16, 12), {}, KernelWorker::Rows, marked), marked);
}

void TestStainedGlassKernels::stainedGlassBadCellSizes_data()
{
    QTest::addColumn<float>("cellSize");
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("negative") << -8.0f;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity();
    QTest::newRow("larger than the picture") << 1.0e6f;
}

void TestStainedGlassKernels::stainedGlassBadCellSizes()
{
    QFETCH(float, cellSize);
    const FilterStainedGlassEngine engine(cellSize, 4, false);
    // NaN fails this comparison by itself; infinity passes it and is caught by the next check.
    QVERIFY(engine.cellSize() >= 1.0f);
    QVERIFY(std::isfinite(engine.cellSize()));
    const QImage source = generatedPicture(23, 17, 6);
    const QImage out = runKernelOnAnyBands("StainedGlass", source, {{"engine", ptr(&engine)}});
    QVERIFY(!out.isNull());
    QVERIFY(channelsWithinAlpha(out));
}

void TestStainedGlassKernels::stretchStopsAtTheRowOfACancel()
{
    uchar table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uchar(255 - i);
    const QImage source = generatedPicture(9, 6, 2);
    QImage buffer = source.copy();
    QImage unused(9, 6, QImage::Format_ARGB32_Premultiplied);
    const bool finished = runCanceled([&](FilterThreadWorker* worker) {
        // QVERIFY returns from the lambda only, so a failure here is recorded but the outer
        // function goes on.
        QVERIFY(worker->isCanceled());
        // The run is cancelled before the kernel starts, yet row 0 is still mapped: the kernel
        // finishes the row it is on. One band keeps that to a single first row.
        runSingleBand(worker, "StretchRGB", source, unused,
                      {{"src", ptr(buffer.bits())}, {"table", ptr(table)}, {"srcbytes", 4}, {"width", 9}},
                      "startN", "endN", 6);
    });
    QVERIFY(finished);
    for (int x = 0; x < 9; ++x) {
        const quint32 in = px(source, x, 0), out = px(buffer, x, 0);
        QCOMPARE(out >> 24, in >> 24);
        // 255 - v equals the bitwise complement of a byte (200 becomes 55), so the whole colour
        // can be checked at once.
        QCOMPARE(out & 0xffffffu, ~in & 0xffffffu);
    }
    for (int y = 1; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            QCOMPARE(px(buffer, x, y), px(source, x, y));
}

void TestStainedGlassKernels::stretchPackedPixels_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("changes");
    QTest::newRow("three bytes a pixel: every byte mapped") << 3 << true;
    QTest::newRow("two bytes a pixel cannot hold a colour: unchanged") << 2 << false;
    QTest::newRow("no byte count: unchanged") << 0 << false;
}

void TestStainedGlassKernels::stretchPackedPixels()
{
    QFETCH(int, bytes);
    QFETCH(bool, changes);
    uchar table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uchar(i / 2);
    const int width = 5, rows = 4;
    QByteArray buffer(width * rows * 3 + 7, '\0');
    // Bytes run from 200 to 249 and the table halves them, so a mapped byte cannot equal its old
    // value. The last 7 bytes lie behind the 60 bytes of pixels and must stay.
    for (int i = 0; i < buffer.size(); ++i)
        buffer[i] = char(200 + i % 50);
    const QByteArray before = buffer;
    for (int threads : kBandCounts) {
        // The assignment shares memory with before; the non-const data() call below detaches
        // buffer, so the kernel's writes do not reach the reference copy.
        buffer = before;
        FilterWorkerController controller(threads);
        KernelWorker worker;
        worker.setController(&controller);
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("StretchRGB");
        worker.runKernelN(&req,
                          {{"src", ptr(buffer.data())}, {"table", ptr(table)}, {"srcbytes", bytes}, {"width", width}},
                          rows, 0, 100);
        for (int i = 0; i < buffer.size(); ++i) {
            const uchar old = uchar(before[i]);
            const bool inside = i < width * rows * 3;
            QCOMPARE(uchar(buffer[i]), changes && inside ? table[old] : old);
        }
    }
}

// QImage needs no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestStainedGlassKernels)
#include "tst_stainedglasskernels.moc"
