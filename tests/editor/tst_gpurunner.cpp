/*
 * Tests GpuKernelRunner from its planning arithmetic up to real runs on a device. The planning
 * tests need no device: they compare piece counts, piece geometry and local sizes with values
 * worked out by hand. The device tests follow one order of calls: load a program, create a kernel,
 * set the images or buffers and margins, add the arguments, plan the pieces, then run each piece.
 * They then compare the memory read back with what the planned geometry predicts. The last tests
 * cover how program sources are found, joined and refused.
 */
#include "GpuTestSupport.h"

#include "common/shell/Resources.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/GpuProgramCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

using Record = GpuKernelRunner::KernelRecord;

namespace {

// Builds a record by hand, so that the geometry can be tested without a device. Rows that do not
// divide evenly go into one extra piece: 10 rows with a count of 3 give 3 rows per piece and 4
// pieces. A count above the rows gives 0 rows per piece. The count must not be 0.
Record planned(int rows, int top, int bottom, int count)
{
    Record r;
    r.totalRows = rows;
    r.topMargin = top;
    r.bottomMargin = bottom;
    r.rowsPerPiece = rows / count;
    r.pieces = rows % count ? count + 1 : count;
    return r;
}

} // namespace

class TestGpuRunner : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void planningCount_data();
    void planningCount();
    void pieceGeometry_data();
    void pieceGeometry();
    void localSizes_data();
    void localSizes();
    void piecesOnDevice_data();
    void piecesOnDevice();
    void marginRowsReachTheKernel();
    void morePiecesThanRowsFails();
    void workGroupUnderSixteenFails();
    void readOnlySlotIsRecreatedForWriting();
    void rotatedReadBackTransposes();
    void perPieceBuffersReadBackInPlace();
    void brokenProgramDoesNotLoad();
    void programsTakeInSharedCode();
    void programsComeFromTheResourceFolder();
};

void TestGpuRunner::init()
{
    GpuTest::startCase();
}

void TestGpuRunner::cleanup()
{
    // Both settings outlive a test function, and a failed check leaves the function early, so they
    // are put back here and not at the end of the tests that change them.
    GpuKernelRunner::setDefaultPixelLimit(0);
    setExternalResourcePath(QString());
}

void TestGpuRunner::planningCount_data()
{
    QTest::addColumn<quint64>("memory");
    QTest::addColumn<quint64>("global");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("maxPixels");
    QTest::addColumn<int>("count");
    // One column of 10 rows: 10 pixels.
    QTest::newRow("10 rows under a 4-pixel limit: 3") << quint64(0) << quint64(0) << 0 << 10 << 0 << 0 << 4 << 3;
    // A pixel limit of 0 means no limit, so nothing asks for a cut here.
    QTest::newRow("margins 1 and 1 keep one piece") << quint64(0) << quint64(0) << 0 << 10 << 1 << 1 << 0 << 1;
    // 250 / 100 is 2 in whole numbers, and one more makes 3. The pixel limit counts the same way:
    // 10 pixels at 4 give 2 + 1.
    QTest::newRow("memory over twice the device: 3") << quint64(250) << quint64(100) << 0 << 30 << 0 << 0 << 0 << 3;
    // Three pieces of 6 rows hold 2 rows each, no more than the two margins together; the count is
    // still the 3 that the memory asks for.
    QTest::newRow("margins eat the rows: count stays") << quint64(250) << quint64(100) << 0 << 6 << 1 << 1 << 0 << 3;
    // The memory of 1 fits easily into 100, so the 5 comes from the minimum alone.
    QTest::newRow("largest buffer over the allocation limit") << quint64(1) << quint64(100) << 5 << 30 << 0 << 0 << 0 << 5;
    // A global memory of 0 must not be divided by; the expected answer is a single piece.
    QTest::newRow("no device memory known") << quint64(1) << quint64(0) << 0 << 7 << 0 << 0 << 0 << 1;
}

void TestGpuRunner::planningCount()
{
    QFETCH(quint64, memory);
    QFETCH(quint64, global);
    QFETCH(int, minimum);
    QFETCH(int, rows);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, maxPixels);
    QFETCH(int, count);
    // The rows are passed a second time as the pixel count, since the picture is one column wide.
    QCOMPARE(GpuKernelRunner::plannedCount(memory, global, minimum, rows, top, bottom, rows, maxPixels), count);
}

void TestGpuRunner::pieceGeometry_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("piece");
    QTest::addColumn<QVector<int>>("geometry"); // rows, start, realoffset, offset, band rows
    // Pieces 0 to 2 take rows 0 to 8, three each, which leaves row 9 for piece 3.
    QTest::newRow("10 in 3: last piece of 1 row") << 10 << 0 << 0 << 3 << 3 << QVector<int>{1, 9, 9, 0, 1};
    QTest::newRow("10 in 3: second piece") << 10 << 0 << 0 << 3 << 1 << QVector<int>{3, 3, 3, 0, 3};
    // With both margins the band would be 1 + 10 + 1 = 12 rows, but the picture has only 10.
    QTest::newRow("margins 1 and 1: band lowered to 10") << 10 << 1 << 1 << 1 << 0 << QVector<int>{10, 0, 0, 0, 10};
    // No rows lie above row 0, so the first piece gets no top margin and its band is its own 5
    // rows.
    QTest::newRow("top margin 2, first piece") << 10 << 2 << 0 << 2 << 0 << QVector<int>{5, 0, 0, 0, 5};
    // The piece starts at row 5 and its band 2 rows earlier, at row 3. Its own rows therefore
    // begin 2 rows into the band, which holds 2 + 5 = 7 rows.
    QTest::newRow("top margin 2, second piece") << 10 << 2 << 0 << 2 << 1 << QVector<int>{5, 5, 3, 2, 7};
    // Row 2 less a margin of 4 would be -2, so the band starts at row 0. The offset shrinks to the
    // 2 rows that exist, and the band is 2 + 2 = 4.
    QTest::newRow("top margin past the start") << 10 << 4 << 0 << 5 << 1 << QVector<int>{2, 2, 0, 2, 4};
    // The piece ends at the last row, so none of the 3 margin rows exist and the band stays at 5.
    QTest::newRow("bottom margin past the last row") << 10 << 0 << 3 << 2 << 1 << QVector<int>{5, 5, 5, 0, 5};
    QTest::newRow("bottom margin inside") << 10 << 0 << 3 << 2 << 0 << QVector<int>{5, 0, 0, 0, 8};
    // The piece has 1 row and nothing above it, but the band is not allowed to be smaller than the
    // top margin of 6.
    QTest::newRow("band at least the top margin") << 10 << 6 << 0 << 10 << 0 << QVector<int>{1, 0, 0, 0, 6};
    QTest::newRow("more pieces than rows: empty") << 10 << 0 << 0 << 11 << 0 << QVector<int>{0, 0, 0, 0, 0};
}

void TestGpuRunner::pieceGeometry()
{
    QFETCH(int, rows);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, count);
    QFETCH(int, piece);
    QFETCH(QVector<int>, geometry);
    const GpuKernelRunner::PieceGeometry g = GpuKernelRunner::pieceGeometry(planned(rows, top, bottom, count), piece);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    QCOMPARE((QVector<int>{g.rows, g.start, g.realOffset, g.offset, g.bandRows}), geometry);
}

void TestGpuRunner::localSizes_data()
{
    QTest::addColumn<quint64>("workGroup");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // The width starts at 16 and grows with the group, and the height is what the group leaves:
    // 512 / 32 = 16. A group of 8 does not fill one row of 16, so the height is 0, which marks the
    // size as unusable.
    QTest::newRow("64") << quint64(64) << 16 << 4;
    QTest::newRow("256") << quint64(256) << 16 << 16;
    QTest::newRow("512") << quint64(512) << 32 << 16;
    QTest::newRow("2048") << quint64(2048) << 64 << 32;
    QTest::newRow("8: no rows") << quint64(8) << 16 << 0;
}

void TestGpuRunner::localSizes()
{
    QFETCH(quint64, workGroup);
    QFETCH(int, x);
    QFETCH(int, y);
    QCOMPARE(GpuKernelRunner::localWorkSize(workGroup), qMakePair(x, y));
}

void TestGpuRunner::piecesOnDevice_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("maxPixels");
    QTest::addColumn<int>("pieces");
    // Pixels over the limit give the first count, and leftover rows add a piece. Here 10 pixels at
    // 4 give 3 pieces of 3 rows, and the last row makes 4.
    QTest::newRow("10 rows in 3 plus a last row") << 1 << 10 << 0 << 0 << 4 << 4;
    QTest::newRow("margins 1 and 1: one piece") << 3 << 10 << 1 << 1 << 0 << 1;
    QTest::newRow("top margin 2 in 2 pieces") << 2 << 10 << 2 << 0 << 11 << 2;
    QTest::newRow("bottom margin past the end") << 5 << 9 << 0 << 3 << 12 << 5;
    // 40 x 23 is 920 pixels; at 100 that gives 10 pieces of 2 rows, and the 3 rows left over make
    // the eleventh.
    QTest::newRow("wide rows, many pieces") << 40 << 23 << 1 << 2 << 100 << 11;
}

// Every image row records the geometry of the piece it was run in, as the planning gives it.
void TestGpuRunner::piecesOnDevice()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, maxPixels);
    QFETCH(int, pieces);
    DMX_REQUIRE_OPENCL_DEVICE();
    // The fill value matches no expected result, so a pixel that no piece wrote shows up as a
    // mismatch.
    std::vector<quint32> dst(size_t(w * h), 0xdeadbeefu);
    GpuKernelRunner runner;
    QVERIFY(runner.loadProgram("geometry.cl", w, h));
    QVERIFY(runner.createKernel("geometry", 1));
    runner.setDest(dst.data(), w, h, false);
    runner.setMargins(top, bottom);
    // The add calls carry no index, so their order is what gives each argument its place in the
    // kernel's parameter list.
    runner.addDestArg();
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    runner.addRealOffsetArg();
    runner.addOffsetArg();
    runner.addOffsetTotalArg();
    QCOMPARE(runner.planPieces(2, w, h, w, maxPixels), pieces);
    QCOMPARE(runner.pieceCount(), pieces);
    for (int i = 0; i < pieces; ++i)
        QVERIFY(runner.runPiece(i));
    // The expected values come from the runner's own record after planning, so the numbers the
    // kernel saw are held against the geometry function tested above.
    const Record& r = *runner.kernelRecord(0);
    for (int i = 0; i < pieces; ++i) {
        const GpuKernelRunner::PieceGeometry g = GpuKernelRunner::pieceGeometry(r, i);
        // Three numbers share one pixel: the real offset from bit 20, the offset from bit 10 and
        // the band rows below. For real offset 3, offset 2 and band 7 this is 3145728 + 2048 + 7 =
        // 3147783. The offset and the band must stay below 1024 or they would run into the next
        // field.
        const quint32 expected = (quint32(g.realOffset) << 20) | (quint32(g.offset) << 10) | quint32(g.bandRows);
        for (int y = g.start; y < g.start + g.rows; ++y) {
            for (int x = 0; x < w; ++x)
                QCOMPARE(dst[size_t(y * w + x)], expected);
        }
    }
}

// With a top margin the piece's band holds the row above its first row, so a kernel reading
// that row gives the same picture in any number of pieces.
void TestGpuRunner::marginRowsReachTheKernel()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    const int w = 6, h = 17;
    const QImage src = generatedPicture(w, h, 3);
    // The picture has 6 x 17 = 102 pixels. No limit gives one piece, 30 gives 5 pieces and 7 gives
    // 16, so nearly every row becomes a seam in the last round.
    for (int limit : {0, 30, 7}) {
        QImage dst(w, h, QImage::Format_ARGB32_Premultiplied);
        dst.fill(0);
        GpuKernelRunner runner;
        QVERIFY(runner.loadProgram("geometry.cl", w, h));
        QVERIFY(runner.createKernel("shiftdown", 1));
        runner.setImages(src.constBits(), dst.bits(), w, h);
        runner.setMargins(1, 0);
        runner.addSourceArg();
        runner.addDestArg();
        runner.addIntArg(w);
        runner.addPieceValueArg(1);
        runner.addRealOffsetArg();
        runner.addOffsetArg();
        const int pieces = runner.planPieces(2, w, h, 0, limit);
        QVERIFY(limit == 0 ? pieces == 1 : pieces > 2);
        for (int i = 0; i < pieces; ++i)
            QVERIFY(runner.runPiece(i));
        // Each row must equal the source row above it; row 0 has none and is expected to repeat
        // itself. Only the w * 4 bytes of pixels are compared, not any padding of the scan line.
        for (int y = 0; y < h; ++y)
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(dst.constScanLine(y)), w * 4),
                     QByteArray(reinterpret_cast<const char*>(src.constScanLine(qMax(0, y - 1))), w * 4));
    }
}

// More pieces than rows leaves pieces without rows: the run fails instead of running nothing.
void TestGpuRunner::morePiecesThanRowsFails()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    std::vector<quint32> dst(10, 0);
    GpuKernelRunner runner;
    QVERIFY(runner.loadProgram("geometry.cl", 1, 10));
    QVERIFY(runner.createKernel("geometry", 1));
    runner.setDest(dst.data(), 1, 10, false);
    runner.addDestArg();
    runner.addIntArg(1);
    runner.addPieceValueArg(1);
    runner.addRealOffsetArg();
    runner.addOffsetArg();
    runner.addOffsetTotalArg();
    // 10 pixels at a limit of 1 give a count of 11. That leaves 10 / 11 = 0 rows per piece, and
    // the 10 rows left over add the twelfth.
    QCOMPARE(runner.planPieces(2, 1, 10, 0, 1), 12);
    // Piece 0 has no rows. Piece 12 is one past the last valid index, 11, and is refused too.
    QVERIFY(!runner.runPiece(0));
    QVERIFY(!runner.runPiece(12));
}

void TestGpuRunner::workGroupUnderSixteenFails()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    std::vector<quint32> dst(64, 0);
    GpuKernelRunner runner;
    QVERIFY(runner.loadProgram("smallgroup.cl", 8, 8));
    QVERIFY(runner.createKernel("small", 1));
    // Asked from the device because the reported group size decides whether the check at the end
    // applies.
    size_t wgs = 0;
    QCOMPARE(clGetKernelWorkGroupInfo(runner.kernelRecord(0)->kernel, runner.device(), CL_KERNEL_WORK_GROUP_SIZE,
                                      sizeof(wgs), &wgs, nullptr),
             CL_SUCCESS);
    // Where the device reports the group size it requires, the local size rule refuses it;
    // elsewhere the device refuses the rule's local size. Either way the run fails.
    runner.setDest(dst.data(), 8, 8, false);
    runner.addDestArg();
    runner.addIntArg(8);
    runner.addPieceValueArg(1);
    QCOMPARE(runner.planPieces(2, 8, 8, 0, 0), 1);
    QVERIFY(!runner.runPiece(0));
    // The destination keeps its zero, so the failed run has read nothing back into this pixel.
    QCOMPARE(dst[0], 0u);
    if (wgs < 16)
        QCOMPARE(GpuKernelRunner::localWorkSize(wgs).second, 0);
}

// A slot made read-only for one kernel is made anew, writable, for a kernel that writes it and
// reads it back; an unchanged request keeps the buffer.
void TestGpuRunner::readOnlySlotIsRecreatedForWriting()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    const int w = 4, h = 3;
    std::vector<quint32> data(size_t(w * h), 0);
    GpuKernelRunner runner;
    QVERIFY(runner.loadProgram("geometry.cl", w, h));
    runner.defineExtraBuffer(0, data.size() * 4, 0);
    runner.setExtraData(0, data.data());
    // Both kernels share slot 0. The first asks for it read-only and the second writable, and each
    // keeps its own arguments and plan.
    QVERIFY(runner.createKernel("peek", 0));
    runner.addExtraArg(0, false);
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    QCOMPARE(runner.planPieces(2, w, h, 0, 0), 1);
    runner.resetMemoryTotals();
    QVERIFY(runner.createKernel("mark", 0));
    runner.addExtraArg(0, true);
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    QCOMPARE(runner.planPieces(2, w, h, 0, 0), 1);

    // The read-only kernel has to run first, so that a read-only buffer already fills the slot
    // when the second kernel asks for a writable one.
    runner.selectKernel(0);
    QVERIFY(runner.runPiece(0));
    cl_mem first = runner.slotBuffer(0);
    QVERIFY(first);
    cl_mem_flags flags = 0;
    QCOMPARE(clGetMemObjectInfo(first, CL_MEM_FLAGS, sizeof(flags), &flags, nullptr), CL_SUCCESS);
    QVERIFY(flags & CL_MEM_READ_ONLY);
    // A second run with the same request must keep the very same buffer.
    QVERIFY(runner.runPiece(0));
    QCOMPARE(runner.slotBuffer(0), first);

    runner.selectKernel(1);
    QVERIFY(runner.runPiece(0));
    // The flags are asked again instead of comparing handles, since a new buffer may be given the
    // address of a released one.
    QCOMPARE(clGetMemObjectInfo(runner.slotBuffer(0), CL_MEM_FLAGS, sizeof(flags), &flags, nullptr), CL_SUCCESS);
    QVERIFY(flags & CL_MEM_READ_WRITE);
    // The kernel numbers the pixels from 1, so the 4 x 3 buffer must end at 12. This also shows
    // that the data was read back to the host.
    for (int i = 0; i < w * h; ++i)
        QCOMPARE(data[size_t(i)], quint32(i + 1));
    // With -1 the count is the sum over both kernels, one piece each.
    QCOMPARE(runner.pieceCount(-1), 2);
}

// A kernel that writes its rows transposed fills the transposed picture, row pieces becoming
// column strips of the destination.
void TestGpuRunner::rotatedReadBackTransposes()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    const int w = 5, h = 13;
    const QImage src = generatedPicture(w, h, 9);
    std::vector<quint32> dst(size_t(w * h), 0);
    GpuKernelRunner runner;
    QVERIFY(runner.loadProgram("geometry.cl", w, h));
    QVERIFY(runner.createKernel("transpose", 1));
    runner.setImages(src.constBits(), dst.data(), w, h);
    runner.setRotate(true);
    runner.addSourceArg();
    runner.addDestArg();
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    // 65 pixels at 20 give a count of 4, so 3 rows per piece; the thirteenth row makes a fifth
    // piece.
    const int pieces = runner.planPieces(2, w, h, 0, 20);
    QCOMPARE(pieces, 5);
    for (int i = 0; i < pieces; ++i)
        QVERIFY(runner.runPiece(i));
    // The destination is h pixels wide, so source pixel (2, 4) lands at 2 * 13 + 4 = 30. The first
    // piece, rows 0 to 2, fills columns 0 to 2 of every destination row.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            QCOMPARE(dst[size_t(x * h + y)], px(src, x, y));
    }
}

// A per-piece buffer holds the piece's own rows; read back, each lands at its piece's rows.
void TestGpuRunner::perPieceBuffersReadBackInPlace()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    const int w = 3, h = 10;
    std::vector<quint32> data(size_t(w * h), 0);
    GpuKernelRunner runner;
    QVERIFY(runner.loadProgram("geometry.cl", w, h));
    QVERIFY(runner.createKernel("mark", 0));
    runner.defineExtraBuffer(0, data.size() * 4, 0);
    runner.setExtraData(0, data.data());
    runner.addExtraArg(0, true, 4);
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    // 30 pixels at 8 give a count of 4 with 2 rows each, and the 2 rows left over make the fifth
    // piece.
    const int pieces = runner.planPieces(2, w, h, 0, 8);
    QCOMPARE(pieces, 5);
    for (int i = 0; i < pieces; ++i)
        QVERIFY(runner.runPiece(i));
    const Record& r = *runner.kernelRecord(0);
    for (int i = 0; i < pieces; ++i) {
        const GpuKernelRunner::PieceGeometry g = GpuKernelRunner::pieceGeometry(r, i);
        // The numbering starts again in each piece, because the kernel sees only that piece's
        // buffer. The first pixel of row 4 opens piece 2 and holds 1; in one buffer for the whole
        // picture it would hold 13.
        for (int y = 0; y < g.rows; ++y) {
            for (int x = 0; x < w; ++x)
                QCOMPARE(data[size_t((g.start + y) * w + x)], quint32(y * w + x + 1));
        }
    }
}

void TestGpuRunner::brokenProgramDoesNotLoad()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    GpuKernelRunner runner;
    QVERIFY(!runner.loadProgram("broken.cl", 4, 4));
    // After a failed load the later calls must also report failure, so a caller that checks only
    // the last one still notices.
    QVERIFY(!runner.createKernel("broken", 1));
    QVERIFY(!runner.runPiece(0));
    GpuKernelRunner missing;
    QVERIFY(!missing.loadProgram("missing.cl", 4, 4));
    GpuKernelRunner good;
    QVERIFY(good.loadProgram("geometry.cl", 4, 4));
    // An unknown kernel name fails without spoiling the runner: the next kernel is created, and
    // the count of 1 shows that the failed one left no record.
    QVERIFY(!good.createKernel("nosuchkernel", 1));
    QVERIFY(good.createKernel("geometry", 1));
    QCOMPARE(good.kernelCount(), 1);
}

// A program's #include lines take in built-in shader files, each once and never from outside
// the shader folder; a missing file leaves the program unbuilt.
void TestGpuRunner::programsTakeInSharedCode()
{
    QByteArray text;
    // The source text is put together without a device, so these checks come before the device is
    // required.
    QVERIFY(GpuProgramCache::programSource(":/res/shader/withcommon.cl", &text));
    QVERIFY(!text.contains("#include"));
    QCOMPARE(text.count("inline uint fillValue"), 1);
    // The shared function has to stand before the kernel that uses it, as OpenCL C needs a
    // declaration ahead of the call.
    QVERIFY(text.indexOf("fillValue(uint v)") < text.indexOf("__kernel void filled"));
    QVERIFY(!GpuProgramCache::programSource(":/res/shader/missingcommon.cl", &text));
    QVERIFY(!GpuProgramCache::programSource(":/res/shader/outsidecommon.cl", &text));

    DMX_REQUIRE_OPENCL_DEVICE();
    GpuKernelRunner runner;
    QVERIFY(runner.loadProgram("withcommon.cl", 4, 4));
    QVERIFY(runner.createKernel("filled", 1));
    GpuKernelRunner missing;
    QVERIFY(!missing.loadProgram("missingcommon.cl", 4, 4));
    GpuKernelRunner outside;
    QVERIFY(!outside.loadProgram("outsidecommon.cl", 4, 4));
}

// A program found only in the external resource folder is never compiled.
// With an external resource folder set, a program is read from its res/shader; names that
// leave the shader folder are refused either way.
void TestGpuRunner::programsComeFromTheResourceFolder()
{
    DMX_REQUIRE_OPENCL_DEVICE();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("res/shader"));
    // The result of the copy is not looked at here; the existence check after it catches a
    // failure.
    QFile::copy(":/res/shader/geometry.cl", dir.filePath("res/shader/outside.cl"));
    QVERIFY(QFile::exists(dir.filePath("res/shader/outside.cl")));
    setExternalResourcePath(dir.path());
    QCOMPARE(toResourceUrl(":/res/shader/outside.cl"), dir.path() + "/res/shader/outside.cl");
    GpuKernelRunner runner;
    // The name exists only in the external folder, so a successful load shows that the program was
    // read and built from there.
    QVERIFY(runner.loadProgram("outside.cl", 4, 4));
    QCOMPARE(GpuProgramCache::resourcePath("outside.cl"), dir.path() + "/res/shader/outside.cl");
    // The folder holds no geometry.cl of its own.
    GpuKernelRunner missing;
    // The external folder replaces the built-in one and there is no falling back, so even a
    // program that ships with the resources is not found.
    QVERIFY(!missing.loadProgram("geometry.cl", 4, 4));
    setExternalResourcePath(QString());
    GpuKernelRunner builtIn;
    QVERIFY(builtIn.loadProgram("geometry.cl", 4, 4));
    QCOMPARE(GpuProgramCache::resourcePath("geometry.cl"), QStringLiteral(":/res/shader/geometry.cl"));
    // A parent step, an absolute path, a subfolder and a bare parent name each give an empty path.
    // Only plain file names resolve.
    for (const char* name : {"../shader/geometry.cl", "/tmp/x.cl", "a/b.cl", ".."})
        QVERIFY2(GpuProgramCache::resourcePath(name).isEmpty(), name);
}

QTEST_MAIN(TestGpuRunner)
#include "tst_gpurunner.moc"
