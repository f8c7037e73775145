/*
 * Checks the "Cellophane" kernel, which keeps a pixel's alpha and red and takes its green and its
 * blue from two other places of the source. The distance comes from "level" or "amount", and
 * places beyond an edge are mirrored back inside. The tests run the kernel through runKernel with
 * different band counts and compare single pixels with the source. The large source and its result
 * are made once and shared by the tests that read them. The last test builds a request by hand to
 * run a band without a source.
 */
#include "KernelTestSupport.h"

#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QtTest>

namespace {

// Pixels are 0xAARRGGBB, so green is the second lowest byte and blue the lowest.
int green(quint32 p) { return int((p >> 8) & 0xff); }
int blue(quint32 p) { return int(p & 0xff); }

// Small pictures whose green and blue bytes say where a pixel is: column and row, or swapped.
QImage coordinatePicture(int w, int h, bool swapped)
{
    // Columns and rows must stay below 256: they are not masked, and a larger one would run into
    // the next byte. The red byte varies too, so a red taken from a wrong place would usually
    // show.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = 0xff000000u | (quint32((x * 7 + y) & 0xff) << 16) |
                                                              (quint32(swapped ? y : x) << 8) | quint32(swapped ? x : y);
    return img;
}

// An opaque picture of seeded noise, so a pixel's bytes do not repeat its neighbours'.
QImage noisePicture(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed gives the same picture on each run.
    quint32 s = 77;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            // Uses the upper 24 bits, because the low bits of such a generator repeat after short
            // periods. The top byte is set to opaque, so any colour is valid in the premultiplied
            // format.
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = 0xff000000u | (s >> 8);
        }
    return img;
}

const QImage& bigSource()
{
    // Built on the first call and kept, so the six million pixels are generated only once.
    static const QImage src = noisePicture(3000, 2000);
    return src;
}

const QImage& bigResult()
{
    // One run on three bands serves all the rows and tests that read it, so callers get it by
    // const reference and must not change it.
    static const QImage out = runKernel(3, "Cellophane", bigSource(), {{"amount", 50}});
    return out;
}

} // namespace

class TestCellophaneKernels : public QObject {
    Q_OBJECT
private slots:
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
    void amountFiftyOnThreeThousandByTwoThousand_data();
    void amountFiftyOnThreeThousandByTwoThousand();
    void amountFiftyAwayFromTheEdges();
    void sourcesOfOnePixel_data();
    void sourcesOfOnePixel();
    void copiesTheSource_data();
    void copiesTheSource();
    void transparentPixelStaysTransparent();
    void colourBytesStayWithinAlpha();
    void missingSourceWritesNothing();
};

void TestCellophaneKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QSize>("size");
    QTest::newRow("amount 50") << QVariantMap{{"amount", 50}} << QSize(300, 180);
    QTest::newRow("amount 100") << QVariantMap{{"amount", 100}} << QSize(720, 40);
    // Level 9 takes green 9 rows down and blue 13 rows down. With 17 rows, blue already passes the
    // bottom from row 4 on.
    QTest::newRow("level 9 reaches past the bottom") << QVariantMap{{"level", 9}} << QSize(23, 17);
    // A level of 40 is larger than both sides, 13 and 31.
    QTest::newRow("level wider than the picture") << QVariantMap{{"level", 40}} << QSize(13, 31);
}

void TestCellophaneKernels::sameResultForAnyBandCount()
{
    QFETCH(QVariantMap, params);
    QFETCH(QSize, size);
    const QImage src = generatedPicture(size.width(), size.height(), 5);
    const QImage one = runKernel(1, "Cellophane", src, params);
    // If the kernel only copied, all band counts would agree without proving anything.
    QVERIFY(one != src);
    QCOMPARE(runKernel(3, "Cellophane", src, params), one);
    // Sixteen bands on the 17-row picture hold about one row each, so the shifted pixels lie in
    // rows that belong to other bands.
    QCOMPARE(runKernel(16, "Cellophane", src, params), one);
}

void TestCellophaneKernels::amountFiftyOnThreeThousandByTwoThousand_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QPoint>("greenFrom");
    QTest::addColumn<QPoint>("blueFrom");
    // Green moves by 33 both ways. Blue moves by 33 * 2 / 3 = 22 across and 33 * 3 / 2 = 49 down,
    // with the half dropped.
    QTest::newRow("origin: green from (33, 33), blue from (22, 49)") << QPoint(0, 0) << QPoint(33, 33) << QPoint(22, 49);
    QTest::newRow("inside: both shifted right and down")
        << QPoint(1234, 777) << QPoint(1267, 810) << QPoint(1256, 826);
    // Mirroring repeats the edge pixel: 2999 + 33 = 3032 becomes 2 * 3000 - 1 - 3032 = 2967, and
    // 1999 + 49 = 2048 becomes 3999 - 2048 = 1951.
    QTest::newRow("last pixel: both mirrored back")
        << QPoint(2999, 1999) << QPoint(2967, 1967) << QPoint(2978, 1951);
    // Each axis is mirrored by itself: 2990 + 33 = 3023 becomes 5999 - 3023 = 2976, while row 100
    // + 33 = 133 is still inside.
    QTest::newRow("right edge: mirrored across, not down") << QPoint(2990, 100) << QPoint(2976, 133)
                                                           << QPoint(2987, 149);
}

// "amount" 50 on 3000 x 2000 shifts by a third of a thirtieth of the shorter side: a = 33.
void TestCellophaneKernels::amountFiftyOnThreeThousandByTwoThousand()
{
    QFETCH(QPoint, at);
    QFETCH(QPoint, greenFrom);
    QFETCH(QPoint, blueFrom);
    const QImage& src = bigSource();
    const quint32 p = px(bigResult(), at.x(), at.y());
    QCOMPARE(p >> 16, px(src, at.x(), at.y()) >> 16); // alpha and red stay
    QCOMPARE(green(p), green(px(src, greenFrom.x(), greenFrom.y())));
    QCOMPARE(blue(p), blue(px(src, blueFrom.x(), blueFrom.y())));
}

void TestCellophaneKernels::amountFiftyAwayFromTheEdges()
{
    const QImage& src = bigSource();
    const QImage& out = bigResult();
    // The limits use the larger shift of each axis, 49 down for blue and 33 across for green, so
    // no sample needs mirroring. The steps of 7 and 5 keep the walk short.
    for (int y = 0; y + 49 < 2000; y += 7) {
        for (int x = 0; x + 33 < 3000; x += 5) {
            const quint32 p = px(out, x, y);
            if (green(p) != green(px(src, x + 33, y + 33)) || blue(p) != blue(px(src, x + 22, y + 49)) ||
                p >> 16 != px(src, x, y) >> 16)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestCellophaneKernels::sourcesOfOnePixel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QPoint>("greenFrom");
    QTest::addColumn<QPoint>("blueFrom");
    // Green's column 9 + 1 = 10 mirrors to 19 - 10 = 9. Blue's shift across is 1 * 2 / 3 = 0, so
    // it stays in column 9 as well.
    QTest::newRow("last column with a shift of 1 takes its own column")
        << QSize(10, 6) << QVariantMap{{"level", 1}} << QPoint(9, 0) << QPoint(9, 1) << QPoint(9, 1);
    // Green's column 11 mirrors to 19 - 11 = 8. Blue moves by 1 across and 3 down, and its column
    // 10 mirrors to 9.
    QTest::newRow("last column with a shift of 2 takes the column before")
        << QSize(10, 6) << QVariantMap{{"level", 2}} << QPoint(9, 0) << QPoint(8, 2) << QPoint(9, 3);
    // A shift across that is wider than the picture loses a whole width first: 25 - 20 = 5, not
    // the mirrored 14. Blue is derived from the full level: 25 * 2 / 3 = 16 across and 25 * 3 / 2
    // = 37 down.
    QTest::newRow("level W + 5 shifts green across by 5")
        << QSize(20, 40) << QVariantMap{{"level", 25}} << QPoint(0, 0) << QPoint(5, 25) << QPoint(16, 37);
    QTest::newRow("level wins over amount")
        << QSize(20, 40) << QVariantMap{{"level", 3}, {"amount", 100}} << QPoint(4, 4) << QPoint(7, 7)
        << QPoint(6, 8);
}

void TestCellophaneKernels::sourcesOfOnePixel()
{
    QFETCH(QSize, size);
    QFETCH(QVariantMap, params);
    QFETCH(QPoint, at);
    QFETCH(QPoint, greenFrom);
    QFETCH(QPoint, blueFrom);
    const QImage plain = coordinatePicture(size.width(), size.height(), false);
    const QImage swapped = coordinatePicture(size.width(), size.height(), true);
    const quint32 p = px(runKernel(3, "Cellophane", plain, params), at.x(), at.y());
    const quint32 q = px(runKernel(3, "Cellophane", swapped, params), at.x(), at.y());
    QCOMPARE(p >> 16, px(plain, at.x(), at.y()) >> 16);
    // The green byte holds the source's column in the plain picture and its row in the swapped
    // one, so two runs give the whole place. For blue the roles are reversed, hence q before p
    // below.
    QCOMPARE(QPoint(green(p), green(q)), greenFrom);
    QCOMPARE(QPoint(blue(q), blue(p)), blueFrom);
}

void TestCellophaneKernels::copiesTheSource_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("amount 0") << QVariantMap{{"amount", 0}};
    QTest::newRow("no parameter") << QVariantMap{};
    // The presence of "level" decides, not its size: a level of 0 still overrides the amount.
    QTest::newRow("level 0 even with an amount") << QVariantMap{{"level", 0}, {"amount", 80}};
    // On 40 x 30 the shift comes out below one pixel and is cut to 0.
    QTest::newRow("amount too small for a pixel") << QVariantMap{{"amount", 2}};
    QTest::newRow("negative level counts as 0") << QVariantMap{{"level", -7}};
    QTest::newRow("negative amount counts as 0") << QVariantMap{{"amount", -100}};
}

void TestCellophaneKernels::copiesTheSource()
{
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(40, 30, 9);
    QCOMPARE(runKernel(3, "Cellophane", src, params), src);
}

void TestCellophaneKernels::transparentPixelStaysTransparent()
{
    QImage src = solid(8, 8, 0xffffffffu);
    reinterpret_cast<quint32*>(src.scanLine(2))[3] = 0;
    const QImage out = runKernel(3, "Cellophane", src, {{"level", 2}});
    // Its green and blue would come from white pixels at (5, 4) and (4, 5), but no colour byte may
    // exceed an alpha of 0.
    QCOMPARE(px(out, 3, 2), 0u);
    QCOMPARE(px(out, 4, 2), 0xffffffffu);
    // The transparent pixel is a source of others: its zero green and blue arrive there.
    QCOMPARE(px(out, 1, 0), 0xffff00ffu); // green from (3, 2)
}

void TestCellophaneKernels::colourBytesStayWithinAlpha()
{
    const QImage src = generatedPicture(37, 29, 4);
    // Green and blue may come from pixels with a higher alpha than the target's, so they have to
    // be limited for the result to remain valid premultiplied data.
    QVERIFY(channelsWithinAlpha(runKernel(3, "Cellophane", src, {{"level", 5}})));
}

void TestCellophaneKernels::missingSourceWritesNothing()
{
    FilterWorkerController controller(1);
    FilterThreadWorkerController band(0, &controller);
    // A fill that is neither empty nor plain, so any write by the kernel would show.
    QImage dst = solid(6, 4, 0x80402010u);
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Cellophane");
    req.setImages(QImage(), dst);
    // The request still gives the size of a real picture and one band over all four rows with a
    // level of 1, so only the null source can stop the kernel.
    req.srcWidth = 6;
    req.srcHeight = 4;
    req.bandCount = req.activeBands = 1;
    req.bands.append({{"startY", 0}, {"endY", 4}, {"level", 1}});
    band.worker()->runWorker(&req, 0);
    QCOMPARE(dst, solid(6, 4, 0x80402010u));
}

// Only images are used and no widget, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestCellophaneKernels)
#include "tst_cellophanekernels.moc"
