#include "KernelTestSupport.h"

#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

// Both passes as the mosaic worker runs them: cells averaged into a tile image of
// tilewidth x tileheight, then the picture painted from it.
class MosaicRun : public FilterWorker {
public:
    QString kernel;
    std::vector<quint32> tiles;
    int tileWidth = 0;
    int tileHeight = 0;
    bool averagePass = true;
    bool paintPass = true;
    bool withTiles = true;
    int items = -1; // items of the averaging pass, all tiles when negative
    quint32 start = 0; // what the destination and the tiles hold before

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        if (tiles.size() != size_t(tileWidth) * size_t(tileHeight))
            tiles.assign(size_t(tileWidth) * size_t(tileHeight), start);
        QImage dst(image.size(), image.format());
        dst.fill(start);
        QVariantMap params = parameters;
        params.insert("tilewidth", tileWidth);
        params.insert("tileheight", tileHeight);
        if (withTiles)
            params.insert("tileimage", ptr(tiles.data()));
        if (averagePass) {
            FilterThreadWorkerReq req;
            req.name = kernel;
            req.setImages(image, dst);
            params.insert("type", 0);
            runKernelN(&req, params, items < 0 ? tileWidth * tileHeight : items, from, (from + to) / 2);
        }
        if (paintPass) {
            FilterThreadWorkerReq req;
            req.name = kernel;
            req.setImages(image, dst);
            params.insert("type", 1);
            runKernelRows(&req, params, false, (from + to) / 2, to);
        }
        return dst;
    }
};

struct Result {
    QImage image;
    std::vector<quint32> tiles;
};

Result runMosaic(int threads, const QString& kernel, const QImage& src, const QVariantMap& params, int tw, int th,
                 const std::vector<quint32>& tiles = {})
{
    MosaicRun run;
    run.kernel = kernel;
    run.tileWidth = tw;
    run.tileHeight = th;
    run.tiles = tiles;
    const QImage out = runWorker(run, threads, src, params);
    return {out, run.tiles};
}

// The same picture and tiles on 1, 3 and 16 band threads.
bool sameOnAnyBands(const QString& kernel, const QImage& src, const QVariantMap& params, int tw, int th,
                    Result* result)
{
    *result = runMosaic(1, kernel, src, params, tw, th);
    for (int threads : {3, 16}) {
        const Result other = runMosaic(threads, kernel, src, params, tw, th);
        if (other.image != result->image || other.tiles != result->tiles)
            return false;
    }
    return true;
}

// The truncated per-channel average of the given pixels, colours limited to the alpha.
quint32 average(const QImage& src, const QVector<QPoint>& points)
{
    qint64 sum[4] = {0, 0, 0, 0};
    for (const QPoint& p : points)
        for (int c = 0; c < 4; ++c)
            sum[c] += (px(src, p.x(), p.y()) >> (8 * c)) & 0xff;
    const int n = points.size();
    const int a = int(sum[3] / n);
    return quint32(a) << 24 | quint32(qMin<qint64>(sum[2] / n, a)) << 16 | quint32(qMin<qint64>(sum[1] / n, a)) << 8 |
           quint32(qMin<qint64>(sum[0] / n, a));
}

QVector<QPoint> block(int x0, int x1, int y0, int y1)
{
    QVector<QPoint> points;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            points << QPoint(x, y);
    return points;
}

// Tile n has blue n + 1, so a painted pixel names its tile.
std::vector<quint32> numberedTiles(int count)
{
    std::vector<quint32> tiles;
    for (int n = 0; n < count; ++n)
        tiles.push_back(0xff000000u | quint32(n + 1));
    return tiles;
}

int tileOf(quint32 p)
{
    return int(p & 0xff) - 1;
}

Result paintOnly(const QString& kernel, const QSize& size, const QVariantMap& params, int tw, int th)
{
    MosaicRun run;
    run.kernel = kernel;
    run.tileWidth = tw;
    run.tileHeight = th;
    run.tiles = numberedTiles(tw * th);
    run.averagePass = false;
    const QImage out = runWorker(run, 3, solid(size.width(), size.height(), 0xff808080u), params);
    return {out, run.tiles};
}

} // namespace

class TestMosaicKernels : public QObject {
    Q_OBJECT

private slots:
    void bandsAgree_data();
    void bandsAgree();
    void cornerCellAveragesWhatIsInside();
    void offsetShiftsTheGrid();
    void cellsPastTheTileRowAreMirrored();
    void transparentCellIsZero();
    void triangleRowsSlideWithinThePeriod();
    void triangleCellsFollowTheShear();
    void triangleWithoutDirectionIsTheSquareMosaic();
    void badValuesDoNothing_data();
    void badValuesDoNothing();
    void tileIndexesStayInside_data();
    void tileIndexesStayInside();
};

void TestMosaicKernels::bandsAgree_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<int>("cell");
    QTest::newRow("mosaic 4") << "Mosaic" << QVariantMap{{"cellwidth", 4}} << 4;
    QTest::newRow("mosaic 5 shifted 7") << "Mosaic" << QVariantMap{{"cellwidth", 5}, {"offsetX", 7}} << 5;
    QTest::newRow("mosaic 3 shifted -4") << "Mosaic" << QVariantMap{{"cellwidth", 3}, {"offsetX", -4}} << 3;
    QTest::newRow("triangle 6 rate 1 right")
            << "MosaicTriangle" << QVariantMap{{"cellwidth", 6}, {"rate", 1.0}, {"direction", 1}} << 6;
    QTest::newRow("triangle 8 rate 0.5 left")
            << "MosaicTriangle" << QVariantMap{{"cellwidth", 8}, {"rate", 0.5}, {"direction", -1}} << 8;
}

void TestMosaicKernels::bandsAgree()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(int, cell);
    const QImage src = generatedPicture(37, 29, 3);
    const int extra = kernel == "Mosaic" ? 1 : 2;
    Result result;
    QVERIFY(sameOnAnyBands(kernel, src, params, 37 / cell + extra, 29 / cell + extra, &result));
    QVERIFY(result.image != src);
    QVERIFY(channelsWithinAlpha(result.image));
    // Every painted pixel is one of the tiles.
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 37; ++x)
            QVERIFY(std::find(result.tiles.begin(), result.tiles.end(), px(result.image, x, y)) != result.tiles.end());
}

void TestMosaicKernels::cornerCellAveragesWhatIsInside()
{
    // Cell size 4 on 10 x 10 with three tiles a row: tile row 0, column 2 covers columns 8 and 9
    // of rows 0 .. 3, eight pixels.
    const QImage src = generatedPicture(10, 10, 7);
    Result result;
    QVERIFY(sameOnAnyBands("Mosaic", src, {{"cellwidth", 4}}, 3, 3, &result));
    QCOMPARE(result.tiles[2], average(src, block(8, 9, 0, 3)));
    QCOMPARE(result.tiles[0], average(src, block(0, 3, 0, 3)));
    QCOMPARE(result.tiles[8], average(src, block(8, 9, 8, 9)));
    QCOMPARE(px(result.image, 9, 9), result.tiles[8]);
    QCOMPARE(px(result.image, 3, 4), result.tiles[3]);
}

void TestMosaicKernels::offsetShiftsTheGrid()
{
    // An offset of 6 with cell size 4 shifts the grid by 2 pixels.
    const Result painted = paintOnly("Mosaic", QSize(10, 6), {{"cellwidth", 4}, {"offsetX", 6}}, 4, 2);
    const int expected[10] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    for (int x = 0; x < 10; ++x) {
        QCOMPARE(tileOf(px(painted.image, x, 0)), expected[x]);
        QCOMPARE(tileOf(px(painted.image, x, 5)), 4 + expected[x]);
    }
    // The averaging pass uses the same grid: tile column 0 holds source columns 0 and 1.
    const QImage src = generatedPicture(10, 6, 11);
    Result result;
    QVERIFY(sameOnAnyBands("Mosaic", src, {{"cellwidth", 4}, {"offsetX", 6}}, 4, 2, &result));
    QCOMPARE(result.tiles[0], average(src, block(0, 1, 0, 3)));
    QCOMPARE(result.tiles[1], average(src, block(2, 5, 0, 3)));
    QCOMPARE(result.tiles[6], average(src, block(6, 9, 4, 5)));
    QCOMPARE(px(result.image, 1, 5), result.tiles[4]);
}

void TestMosaicKernels::cellsPastTheTileRowAreMirrored()
{
    // Two tiles a row for three cells: the third cell takes the last tile again.
    const Result painted = paintOnly("Mosaic", QSize(12, 4), {{"cellwidth", 4}}, 2, 1);
    QCOMPARE(tileOf(px(painted.image, 0, 0)), 0);
    QCOMPARE(tileOf(px(painted.image, 4, 0)), 1);
    QCOMPARE(tileOf(px(painted.image, 8, 0)), 1);
    QCOMPARE(tileOf(px(painted.image, 11, 3)), 1);
}

void TestMosaicKernels::transparentCellIsZero()
{
    QImage src = solid(8, 4, 0xff402010u);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            reinterpret_cast<quint32*>(src.scanLine(y))[x] = 0x00000000u;
    // A cell with one faint pixel: colours stay within the averaged alpha.
    reinterpret_cast<quint32*>(src.scanLine(0))[4] = 0x10101010u;
    Result result;
    QVERIFY(sameOnAnyBands("Mosaic", src, {{"cellwidth", 4}}, 3, 2, &result));
    QCOMPARE(result.tiles[0], 0xff402010u);
    QCOMPARE(result.tiles[1], 0x01010101u);
    // Wholly transparent, over tiles that held something else.
    const Result clear = runMosaic(3, "Mosaic", solid(8, 4, 0), {{"cellwidth", 4}}, 3, 2,
                                   std::vector<quint32>(6, 0xff445566u));
    QCOMPARE(clear.tiles[0], 0u);
    QCOMPARE(clear.tiles[1], 0u);
    QCOMPARE(clear.tiles[2], 0xff445566u);
}

void TestMosaicKernels::triangleRowsSlideWithinThePeriod()
{
    // Rate 1 and cell size 8: a period of 8 rows, sliding 0 .. 7 pixels, then again from 0.
    const Result painted =
            paintOnly("MosaicTriangle", QSize(40, 16), {{"cellwidth", 8}, {"rate", 1.0}, {"direction", 1}}, 7, 4);
    for (int y = 0; y < 16; ++y) {
        const int edge = 8 + y % 8;
        const int row = y / 8 * 7;
        QCOMPARE(tileOf(px(painted.image, edge - 1, y)), row + 1);
        QCOMPARE(tileOf(px(painted.image, edge, y)), row + 2);
        // The first column has not yet reached the slid edge of the cell before, except where
        // the slide starts again.
        QCOMPARE(tileOf(px(painted.image, 0, y)), row + (y % 8 == 0 ? 1 : 0));
    }
    // Rate 0.5 doubles the period: row 9 has slid by 4.5 pixels.
    const Result half =
            paintOnly("MosaicTriangle", QSize(40, 16), {{"cellwidth", 8}, {"rate", 0.5}, {"direction", 1}}, 7, 4);
    QCOMPARE(tileOf(px(half.image, 12, 9)), 7 + 1);
    QCOMPARE(tileOf(px(half.image, 13, 9)), 7 + 2);
}

void TestMosaicKernels::triangleCellsFollowTheShear()
{
    // Black with one white pixel at (10, 3): row 3 slides by 3, so with direction 1 the cell of
    // tile 1 (columns -8 + 8 .. 0 + 7, shifted) covers columns 3 .. 10 there.
    QImage src = solid(24, 8, 0xff000000u);
    reinterpret_cast<quint32*>(src.scanLine(3))[10] = 0xffffffffu;
    const QVariantMap params{{"cellwidth", 8}, {"rate", 1.0}, {"direction", 1}};
    Result result;
    QVERIFY(sameOnAnyBands("MosaicTriangle", src, params, 5, 3, &result));
    QCOMPARE(result.tiles[1], 0xff030303u);
    QCOMPARE(result.tiles[2], 0xff000000u);
    // Tile 0 starts a cell to the left: it counts y pixels of row y, 28 in all.
    src.fill(0xff000000u);
    reinterpret_cast<quint32*>(src.scanLine(3))[2] = 0xffffffffu;
    QVERIFY(sameOnAnyBands("MosaicTriangle", src, params, 5, 3, &result));
    QCOMPARE(result.tiles[0], 0xff090909u);
}

void TestMosaicKernels::triangleWithoutDirectionIsTheSquareMosaic()
{
    const QImage src = generatedPicture(30, 22, 13);
    Result square, sheared;
    QVERIFY(sameOnAnyBands("Mosaic", src, {{"cellwidth", 4}}, 30 / 4 + 1, 22 / 4 + 1, &square));
    QVERIFY(sameOnAnyBands("MosaicTriangle", src, {{"cellwidth", 4}, {"rate", 1.0}, {"direction", 0}}, 30 / 4 + 2,
                           22 / 4 + 2, &sheared));
    QCOMPARE(sheared.image, square.image);
}

void TestMosaicKernels::badValuesDoNothing_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<bool>("withTiles");
    QTest::addColumn<int>("tileWidth");
    QTest::newRow("mosaic cell 0") << "Mosaic" << QVariantMap{{"cellwidth", 0}} << true << 4;
    QTest::newRow("mosaic cell -3") << "Mosaic" << QVariantMap{{"cellwidth", -3}} << true << 4;
    QTest::newRow("mosaic without tile image") << "Mosaic" << QVariantMap{{"cellwidth", 4}} << false << 4;
    QTest::newRow("mosaic without tile width") << "Mosaic" << QVariantMap{{"cellwidth", 4}} << true << 0;
    QTest::newRow("triangle cell 0")
            << "MosaicTriangle" << QVariantMap{{"cellwidth", 0}, {"rate", 1.0}, {"direction", 1}} << true << 4;
    QTest::newRow("triangle rate 0")
            << "MosaicTriangle" << QVariantMap{{"cellwidth", 4}, {"rate", 0.0}, {"direction", 1}} << true << 4;
    QTest::newRow("triangle rate above the cell")
            << "MosaicTriangle" << QVariantMap{{"cellwidth", 4}, {"rate", 4.5}, {"direction", 1}} << true << 4;
    QTest::newRow("triangle negative rate")
            << "MosaicTriangle" << QVariantMap{{"cellwidth", 4}, {"rate", -1.0}, {"direction", 1}} << true << 4;
    QTest::newRow("triangle without tile image")
            << "MosaicTriangle" << QVariantMap{{"cellwidth", 4}, {"rate", 1.0}, {"direction", 1}} << false << 4;
    QTest::newRow("unknown type") << "Mosaic" << QVariantMap{{"cellwidth", 4}, {"type", 2}} << true << 4;
}

void TestMosaicKernels::badValuesDoNothing()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(bool, withTiles);
    QFETCH(int, tileWidth);
    const quint32 marker = 0xff224466u;
    MosaicRun run;
    run.kernel = kernel;
    run.tileWidth = tileWidth;
    run.tileHeight = 4;
    run.withTiles = withTiles;
    run.start = marker;
    if (params.contains("type")) {
        // A type of its own in both passes.
        run.averagePass = false;
        run.paintPass = false;
        FilterWorkerController controller(3);
        run.setController(&controller);
        QImage dst = solid(12, 10, marker);
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(generatedPicture(12, 10, 17), dst);
        std::vector<quint32> tiles(16, marker);
        QVariantMap p = params;
        p.insert("tilewidth", 4);
        p.insert("tileheight", 4);
        p.insert("tileimage", ptr(tiles.data()));
        run.runKernelN(&req, p, 16, 0, 50);
        run.runKernelRows(&req, p, false, 50, 100);
        QCOMPARE(dst, solid(12, 10, marker));
        QVERIFY(std::all_of(tiles.begin(), tiles.end(), [&](quint32 t) { return t == marker; }));
        run.setController(nullptr);
        return;
    }
    const QImage out = runWorker(run, 3, generatedPicture(12, 10, 17), params);
    QCOMPARE(out, solid(12, 10, marker));
    QVERIFY(std::all_of(run.tiles.begin(), run.tiles.end(), [&](quint32 t) { return t == marker; }));
}

void TestMosaicKernels::tileIndexesStayInside_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("mosaic") << "Mosaic" << QVariantMap{{"cellwidth", 3}, {"offsetX", 2}};
    QTest::newRow("triangle right") << "MosaicTriangle" << QVariantMap{{"cellwidth", 3}, {"rate", 1.0}, {"direction", 1}};
    QTest::newRow("triangle left, steep")
            << "MosaicTriangle" << QVariantMap{{"cellwidth", 3}, {"rate", 1.5}, {"direction", -7}};
}

void TestMosaicKernels::tileIndexesStayInside()
{
    // A tile image far too small for the picture, with more items asked than it holds: every
    // index stays inside it (the vector's exact size lets the address checker see any stray one).
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    MosaicRun run;
    run.kernel = kernel;
    run.tileWidth = 2;
    run.tileHeight = 2;
    run.items = 40;
    run.start = 0xff010203u;
    const QImage src = generatedPicture(31, 23, 19);
    const QImage out = runWorker(run, 3, src, params);
    QCOMPARE(run.tiles.size(), size_t(4));
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 31; ++x)
            QVERIFY(std::find(run.tiles.begin(), run.tiles.end(), px(out, x, y)) != run.tiles.end());
}

QTEST_GUILESS_MAIN(TestMosaicKernels)
#include "tst_mosaickernels.moc"
