// The paint bucket engine and its worker on small pictures with a real controller: the fill
// mask under clicks and strokes, the packed history entries, undo, redo, refresh and the
// replay of a stored history, including stored entries that do not fit the photo.
#include "common/pickers/CoBrush.h"
#include "editor/brush/engines/BrushPaintBucketEngine.h"
#include "editor/brushengine/FilterBucketWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The two colours lie far apart, so a click at the default tolerance stops at the border between
// them. White is what the engine paints while no brush has been set, and the tests without a
// setBrush call rely on that.
const QRgb kLeft = qRgb(30, 60, 200);
const QRgb kRight = qRgb(230, 210, 20);
const QRgb kWhite = qRgb(255, 255, 255);

// The border comes from whole-number division: width 40 puts columns 0 to 19 on the left and 20 to
// 39 on the right, and an odd width gives the extra column to the right.
QImage halves(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? kLeft : kRight);
    return img;
}

// In a fill mask 0 means filled and 255 untouched, with values between on a soft rim. The byte is
// taken by plain column index, so this fits 8-bit images only; on a packed mask x counts bytes of
// eight pixels.
int mv(const QImage& mask, int x, int y)
{
    return mask.constScanLine(y)[x];
}

// An image without pixels passes for whatever value is asked, because the loops find no byte that
// differs.
bool allMask(const QImage& mask, int value)
{
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mv(mask, x, y) != value)
                return false;
    return true;
}

CoBrush solid(QRgb rgb)
{
    return CoBrush(QColor(rgb), QString(), 255);
}

// An engine on its own pictures with a controller, smooth edge off unless asked.
struct Bench {
    // The engine works through the addresses of these members, so a Bench must stay where it was
    // built and not be copied. They are declared before the engine because members are destroyed
    // in reverse order: the engine goes first, while the pictures and the controller still exist.
    QImage source;
    QImage result;
    FilterWorkerController controller{2};
    BrushPaintBucketEngine engine;

    explicit Bench(const QImage& photo = halves(40, 20))
        : source(photo)
        , result(photo)
    {
        engine.setImages(&source, &result);
        engine.setController(&controller);
        // With a hard edge the pixels right next to the border can be compared exactly.
        engine.setBlurMask(false);
    }
    QVariant target() { return QVariant::fromValue(static_cast<void*>(&result)); }
};

// Call this only after something has been recorded, since last() must not be used on an empty
// list. The map is a copy, so later changes of the history do not show in it.
QVariantMap lastEntry(const BrushPaintBucketEngine& engine)
{
    return engine.undoList().last().toMap();
}

} // namespace

// Qt Test runs the private slots in this order and feeds a test the rows of the slot with the same
// name plus _data, so the two names must match. The tests share no engine, so none depends on what
// an earlier one did.
class TestBucketEngine : public QObject {
    Q_OBJECT
private slots:
    void freshImagesStartUntouched();
    void clickOnAUniformPicture_data();
    void clickOnAUniformPicture();
    void clicksAddUp();
    void fillEntryHoldsTheClick();
    void strokesPaintTheMask_data();
    void strokesPaintTheMask();
    void undoRedoThroughThePackedMask();
    void undoAllMovesEverything();
    void packedLayout();
    void packedRoundTrip_data();
    void packedRoundTrip();
    void toleranceChangeRerunsTheLastClick();
    void colourChangeRestylesTheHistory();
    void historyReplaysOntoAnotherEngine();
    void emptyHistory();
    void storedMaskAsAPicture();
    void storedEntriesThatDoNotFit_data();
    void storedEntriesThatDoNotFit();
    void renderRectangleRule();
    void workerAnswersUnknownFunctions();
};

void TestBucketEngine::freshImagesStartUntouched()
{
    Bench b;
    QSignalSpy rects(&b.engine, &BrushPaintBucketEngine::rectUpdated);
    // Bench has already called setImages once. The second call happens with the spy attached, so
    // an update signal sent from it would be counted below.
    b.engine.setImages(&b.source, &b.result);
    QVERIFY(allMask(b.engine.fillMask(), 255));
    QCOMPARE(b.engine.fillMask().format(), QImage::Format_Alpha8);
    QCOMPARE(b.engine.undoCount(), 0);
    QCOMPARE(b.engine.redoCount(), 0);
    QCOMPARE(b.result, b.source);
    QCOMPARE(rects.count(), 0);
    // A radius that is too small is raised, not refused: 1 reads back as 3.
    b.engine.setRadius(1);
    QCOMPARE(b.engine.radius(), 3);
}

void TestBucketEngine::clickOnAUniformPicture_data()
{
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("mask");
    // At tolerance 0 not even the clicked pixel is filled, although it equals itself. The click
    // still counts: one history entry and one update of the whole picture are expected in this row
    // too.
    QTest::newRow("tolerance 0 fills nothing") << 0 << 255;
    QTest::newRow("tolerance 1 fills all") << 1 << 0;
    QTest::newRow("tolerance 100 fills all") << 100 << 0;
}

void TestBucketEngine::clickOnAUniformPicture()
{
    QFETCH(int, tolerance);
    QFETCH(int, mask);
    QImage uniform(17, 9, QImage::Format_ARGB32_Premultiplied);
    uniform.fill(kLeft);
    Bench b(uniform);
    b.engine.setTolerance(tolerance);
    QSignalSpy rects(&b.engine, &BrushPaintBucketEngine::rectUpdated);
    b.engine.click(QPoint(3, 4));
    QVERIFY(allMask(b.engine.fillMask(), mask));
    QCOMPARE(b.engine.undoCount(), 1);
    QCOMPARE(rects.count(), 1);
    QCOMPARE(rects.at(0).at(0).toRectF(), QRectF(0, 0, 17, 9));
    // Column 16, row 8 is the corner farthest from the click, so the result picture must have been
    // repainted right to its last pixel.
    QCOMPARE(b.result.pixel(16, 8), mask == 0 ? kWhite : kLeft);
}

void TestBucketEngine::clicksAddUp()
{
    Bench b;
    b.engine.click(QPoint(5, 5));
    // Held by value: QImage shares pixels until one side writes, so this copy keeps the state
    // after the first click while the engine goes on changing its own mask.
    const QImage left = b.engine.fillMask();
    QCOMPARE(mv(left, 0, 0), 0);
    QCOMPARE(mv(left, 19, 19), 0);
    QCOMPARE(mv(left, 20, 0), 255);
    // Inside what is filled already: nothing more, but one more entry.
    b.engine.click(QPoint(6, 6));
    QCOMPARE(b.engine.fillMask(), left);
    QCOMPARE(b.engine.undoCount(), 2);
    b.engine.click(QPoint(30, 10));
    QVERIFY(allMask(b.engine.fillMask(), 0));
    QCOMPARE(b.engine.undoCount(), 3);
    QCOMPARE(b.result.pixel(39, 19), kWhite);
    // Clicks in the painting modes do nothing.
    b.engine.setMode(0);
    b.engine.click(QPoint(1, 1));
    QCOMPARE(b.engine.undoCount(), 3);
}

void TestBucketEngine::fillEntryHoldsTheClick()
{
    Bench b;
    b.engine.setTolerance(33);
    // Without contiguity matching pixels count wherever they lie. The fill still ends at the
    // middle here, because tolerance 33 does not reach from the left colour to the right one.
    b.engine.setContiguous(false);
    b.engine.setBlend(2);
    b.engine.click(QPoint(4, 7));
    const QVariantMap e = lastEntry(b.engine);
    QCOMPARE(e.value("mode").toInt(), 2);
    QCOMPARE(e.value("point").toPoint(), QPoint(4, 7));
    QCOMPARE(e.value("tolerance").toInt(), 33);
    QCOMPARE(e.value("contiguous").toBool(), false);
    QCOMPARE(e.value("feathering").toInt(), 0);
    QCOMPARE(e.value("transparent").toBool(), false);
    QCOMPARE(e.value("brush").toString(), b.engine.brush().toString());
    QCOMPARE(e.value("blurMask").toBool(), false);
    QCOMPARE(e.value("blend").toInt(), 2);
    QCOMPARE(e.value("maskSize").toSize(), QSize(40, 20));
    // One bit a pixel makes (40 + 7) / 8 = 5 bytes a row. The border falls inside byte 2, which
    // holds columns 16 to 23, so the checks read bytes 0 and 4, each lying wholly in one half.
    const QImage packed = e.value("mask").value<QImage>();
    QCOMPARE(packed.size(), QSize(5, 20));
    // Left half filled (bits 0), right half untouched (bits 1).
    QCOMPARE(mv(packed, 0, 0), 0x00);
    QCOMPARE(mv(packed, 4, 0), 0xff);
    QCOMPARE(b.engine.history().toList().size(), 1);
}

void TestBucketEngine::strokesPaintTheMask_data()
{
    QTest::addColumn<int>("mode");
    // Mode 0 draws the mask towards 0 and mode 1 back towards 255. Mode 2, which is in force when
    // a test sets no mode, fills from a clicked point.
    QTest::newRow("add fills") << 0;
    QTest::newRow("subtract gives back") << 1;
}

void TestBucketEngine::strokesPaintTheMask()
{
    QFETCH(int, mode);
    QImage uniform(60, 40, QImage::Format_ARGB32_Premultiplied);
    uniform.fill(kLeft);
    Bench b(uniform);
    if (mode == 1)
        b.engine.click(QPoint(1, 1)); // all filled first
    // The click above has to come before this line, because clicks are ignored outside mode 2.
    // Without it the subtract row would have nothing to give back.
    b.engine.setMode(mode);
    b.engine.setRadius(6);
    QSignalSpy rects(&b.engine, &BrushPaintBucketEngine::rectUpdated);
    // The returned rectangle is empty even though the picture changes; the area to repaint arrives
    // through rectUpdated instead.
    QCOMPARE(b.engine.press(QPoint(20, 20)), QRect());
    // For radius 6 at (20, 20) the expected rectangle starts at 20 - 6 - 8 = 6 and is 12 + 8 + 1 +
    // 8 = 29 wide, so it ends at column and row 34.
    QCOMPARE(rects.count(), 1);
    // The squares of side 2r + 8 around both points, grown by 4.
    QCOMPARE(rects.at(0).at(0).toRectF(), QRectF(QRect(20 - 6 - 8, 20 - 6 - 8, 2 * 6 + 8 + 1 + 8, 2 * 6 + 8 + 1 + 8)));
    QCOMPARE(b.engine.move(QPoint(30, 20)), QRect());
    QCOMPARE(b.engine.release(QPoint(30, 20)), QRect());
    const int inside = mode == 0 ? 0 : 255, outside = mode == 0 ? 255 : 0;
    const QImage& m = b.engine.fillMask();
    QCOMPARE(mv(m, 20, 20), inside);
    // The stroke runs along row 20 from column 20 to 30. This point is 4 rows off it and within
    // the radius of 6, while (25, 28) is 8 rows off and outside. A pen only 6 wide would reach 3
    // rows and miss this one.
    QCOMPARE(mv(m, 25, 24), inside);
    QCOMPARE(mv(m, 30, 20), inside);
    // The pen's diameter is 2 * radius.
    QCOMPARE(mv(m, 25, 28), outside);
    QCOMPARE(mv(m, 45, 20), outside);
    QCOMPARE(b.result.pixel(25, 20), mode == 0 ? kWhite : kLeft);
    QCOMPARE(b.result.pixel(50, 5), mode == 0 ? kLeft : kWhite);
    const QVariantMap e = lastEntry(b.engine);
    QCOMPARE(e.value("mode").toInt(), mode);
    // A stroke has no start point or tolerance to run again from, so its entry leaves both keys
    // out; code that reads the history must look at the mode first.
    QVERIFY(!e.contains("point"));
    QVERIFY(!e.contains("tolerance"));
    QVERIFY(e.contains("contiguous"));
    QCOMPARE(e.value("maskSize").toSize(), QSize(60, 40));
    // Picking mode ignores strokes.
    b.engine.setMode(2);
    const int before = b.engine.undoCount();
    b.engine.press(QPoint(5, 5));
    b.engine.release(QPoint(5, 5));
    QCOMPARE(b.engine.undoCount(), before);
}

void TestBucketEngine::undoRedoThroughThePackedMask()
{
    QImage uniform(60, 40, QImage::Format_ARGB32_Premultiplied);
    uniform.fill(kLeft);
    Bench b(uniform);
    b.engine.setMode(0);
    b.engine.setRadius(8);
    b.engine.press(QPoint(20, 20));
    b.engine.release(QPoint(20, 20));
    // The antialiased rim has values between.
    QPoint rim(-1, -1);
    // Walks right from the centre of the dot to the first byte that is neither 0 nor 255 and stops
    // there.
    for (int x = 20; x < 40 && rim.x() < 0; ++x)
        if (mv(b.engine.fillMask(), x, 20) > 0 && mv(b.engine.fillMask(), x, 20) < 255)
            rim = QPoint(x, 20);
    // Without this check a dot with no soft rim would leave the point at (-1, -1), and the later
    // mask reads would go outside the image.
    QVERIFY(rim.x() >= 0);
    QSignalSpy rects(&b.engine, &BrushPaintBucketEngine::rectUpdated);
    QVERIFY(b.engine.undo(&b.result));
    QCOMPARE(b.result, b.source);
    QCOMPARE(b.engine.redoCount(), 1);
    QCOMPARE(b.engine.undoCount(), 0);
    // With nothing left to undo the call returns false and sends no signal, which the count of 2
    // further down also proves.
    QVERIFY(!b.engine.undo(&b.result));
    QVERIFY(b.engine.redo(&b.result));
    QVERIFY(!b.engine.redo(&b.result));
    QCOMPARE(mv(b.engine.fillMask(), 20, 20), 0);
    // Redo takes the mask from the packed entry, where a pixel is just zero or not. The partly
    // filled rim byte was stored as 1 and returns as 255, so undo followed by redo makes the fill
    // slightly smaller.
    QCOMPARE(mv(b.engine.fillMask(), rim.x(), rim.y()), 255);
    QCOMPARE(b.result.pixel(20, 20), kWhite);
    QCOMPARE(rects.count(), 2);
    QCOMPARE(rects.at(1).at(0).toRectF(), QRectF(0, 0, 60, 40));
}

void TestBucketEngine::undoAllMovesEverything()
{
    Bench b;
    // An empty history is reported as false, not treated as a successful undo.
    QVERIFY(!b.engine.undoAll());
    b.engine.click(QPoint(2, 2));
    b.engine.click(QPoint(30, 2));
    const QVariant first = b.engine.undoList().at(0);
    QSignalSpy rects(&b.engine, &BrushPaintBucketEngine::rectUpdated);
    QVERIFY(b.engine.undoAll());
    QCOMPARE(b.engine.undoCount(), 0);
    QCOMPARE(b.engine.redoCount(), 2);
    // The oldest entry stands at the front of the redo list, which is where redo starts.
    QCOMPARE(b.engine.redoList().at(0), first);
    QCOMPARE(b.result, b.source);
    // Unlike undo, undoAll repaints the result without sending rectUpdated, so its caller has to
    // refresh the view.
    QCOMPARE(rects.count(), 0);
    // Redo takes them back in their order.
    QVERIFY(b.engine.redo(&b.result));
    QCOMPARE(b.result.pixel(2, 2), kWhite);
    QCOMPARE(b.result.pixel(30, 2), kRight);
}

void TestBucketEngine::packedLayout()
{
    BrushPaintBucketEngine engine;
    FilterWorkerController controller(1);
    engine.setController(&controller);
    QImage mask(10, 2, QImage::Format_Alpha8);
    mask.fill(0);
    // The leftmost pixel goes to the highest bit, and any non-zero byte sets its bit. Row 0 has
    // pixels 0 and 7 set, 0x80 + 0x01 = 0x81, then pixels 8 and 9, 0x80 + 0x40 = 0xc0. Pixel 1 of
    // the next row gives 0x40.
    mask.scanLine(0)[0] = 255;
    mask.scanLine(0)[7] = 1;
    mask.scanLine(0)[8] = 255;
    mask.scanLine(0)[9] = 128;
    mask.scanLine(1)[1] = 255;
    const QImage packed = engine.compressMask(mask, 0, 100);
    QCOMPARE(packed.size(), QSize(2, 2));
    QCOMPARE(packed.format(), QImage::Format_Alpha8);
    QCOMPARE(mv(packed, 0, 0), 0x81);
    QCOMPARE(mv(packed, 1, 0), 0xc0);
    QCOMPARE(mv(packed, 0, 1), 0x40);
    QCOMPARE(mv(packed, 1, 1), 0x00);
    // The size must be passed along, because a packed width of 2 bytes fits any mask from 9 to 16
    // pixels wide.
    const QImage back = engine.restoreMask(packed, QSize(10, 2), 0, 100);
    QCOMPARE(mv(back, 7, 0), 255); // partly filled comes back untouched
    QCOMPARE(mv(back, 9, 0), 255);
    QCOMPARE(mv(back, 1, 0), 0);
    // The controller was declared after the engine and is destroyed before it, so the engine lets
    // go of it here instead of keeping a pointer to a dead object.
    engine.setController(nullptr);
}

void TestBucketEngine::packedRoundTrip_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("width 1") << 1;
    QTest::newRow("width 8") << 8;
    QTest::newRow("width 13") << 13;
    QTest::newRow("width 31") << 31;
}

void TestBucketEngine::packedRoundTrip()
{
    QFETCH(int, width);
    BrushPaintBucketEngine engine;
    FilterWorkerController controller(3);
    engine.setController(&controller);
    QImage mask(width, 7, QImage::Format_Alpha8);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < width; ++x)
            mask.scanLine(y)[x] = (x * 3 + y) % 4 == 0 ? 0 : 255;
    const QImage packed = engine.compressMask(mask, 0, 100);
    // Width 13 needs (13 + 7) / 8 = 2 bytes. The second byte uses 13 % 8 = 5 bits, and 0xff >> 5 =
    // 0x07 picks out the three spare ones.
    QCOMPARE(packed.width(), (width + 7) / 8);
    // Bits beyond the width are 0.
    if (width % 8)
        QCOMPARE(mv(packed, packed.width() - 1, 0) & (0xff >> (width % 8)), 0);
    // The round trip loses nothing here because the mask holds only 0 and 255. Comparing whole
    // images checks size and format as well.
    QCOMPARE(engine.restoreMask(packed, mask.size(), 0, 100), mask);
    engine.setController(nullptr);
}

void TestBucketEngine::toleranceChangeRerunsTheLastClick()
{
    // Two close blues on the left: a low tolerance takes one band, a high one both.
    QImage photo = halves(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            photo.setPixel(x, y, qRgb(30, 80, 200));
    Bench b(photo);
    b.engine.setTolerance(5);
    b.engine.click(QPoint(2, 2));
    QCOMPARE(mv(b.engine.fillMask(), 15, 5), 255);
    b.engine.click(QPoint(30, 5));
    QVERIFY(b.engine.undo(&b.result));
    QCOMPARE(b.engine.redoCount(), 1);
    b.engine.setTolerance(60);
    // The last entry still on the undo list is run again with the new tolerance and replaced, so
    // the count stays at 1. The undone click on the right is dropped from the redo list and not
    // run again.
    b.engine.refresh();
    QCOMPARE(b.engine.undoCount(), 1);
    QCOMPARE(b.engine.redoCount(), 0);
    QCOMPARE(mv(b.engine.fillMask(), 15, 5), 0);
    QCOMPARE(lastEntry(b.engine).value("tolerance").toInt(), 60);
    QCOMPARE(b.result.pixel(15, 5), kWhite);
    QCOMPARE(b.result.pixel(30, 5), kRight);
}

void TestBucketEngine::colourChangeRestylesTheHistory()
{
    Bench b;
    b.engine.click(QPoint(2, 2));
    b.engine.click(QPoint(30, 2));
    const QString red = solid(qRgb(255, 0, 0)).toString();
    b.engine.setBrush(solid(qRgb(255, 0, 0)));
    b.engine.refresh();
    QCOMPARE(b.engine.undoCount(), 2);
    for (const QVariant& e : b.engine.undoList())
        QCOMPARE(e.toMap().value("brush").toString(), red);
    QCOMPARE(b.result.pixel(30, 2), qRgb(255, 0, 0));
    // Undo repaints from the entry that is left. Had refresh changed only the newest entry, the
    // left half would return to white here.
    QVERIFY(b.engine.undo(&b.result));
    QCOMPARE(b.result.pixel(2, 2), qRgb(255, 0, 0));
    QCOMPARE(b.result.pixel(30, 2), kRight);
}

void TestBucketEngine::historyReplaysOntoAnotherEngine()
{
    Bench a;
    a.engine.setBlurMask(true);
    a.engine.setBrush(CoBrush(QColor(10, 200, 90), QString(), 180));
    a.engine.click(QPoint(2, 2));
    a.engine.setMode(0);
    a.engine.setRadius(4);
    a.engine.press(QPoint(30, 10));
    a.engine.release(QPoint(30, 10));
    const QVariant stored = a.engine.history();
    // This engine has the smooth edge off and no brush set, so it can match the first one only by
    // taking brush and edge from the stored entries.
    Bench b;
    QSignalSpy rects(&b.engine, &BrushPaintBucketEngine::rectUpdated);
    b.engine.restoreHistory(&b.result, stored);
    // Two entries are replayed, but the view is told once.
    QCOMPARE(rects.count(), 1);
    // The stroke's antialiased rim comes back untouched, so compare away from it.
    for (const QPoint& p : {QPoint(2, 2), QPoint(15, 15), QPoint(30, 10), QPoint(38, 18)})
        QCOMPARE(b.result.pixel(p), a.result.pixel(p));
    // Guards against a false pass in which both pictures simply stayed the photo.
    QVERIFY(b.result.pixel(2, 2) != b.source.pixel(2, 2));
    QCOMPARE(b.result.pixel(38, 18), kRight);
}

void TestBucketEngine::emptyHistory()
{
    Bench b;
    QCOMPARE(b.engine.history().toList(), QVariantList());
    // Black is painted over the result first, so that equality with the source proves the restore
    // wrote the picture again.
    b.result.fill(0xff000000u);
    b.engine.restoreHistory(&b.result, b.engine.history());
    QCOMPARE(b.result, b.source);
    QVERIFY(allMask(b.engine.fillMask(), 255));
}

// A saved action gives its packed mask back as a 32-bit picture: the bits are in its alpha.
void TestBucketEngine::storedMaskAsAPicture()
{
    Bench a;
    a.engine.click(QPoint(2, 2));
    QVariantMap entry = a.engine.history().toList().first().toMap();
    entry.insert("mask", entry.value("mask").value<QImage>().convertToFormat(QImage::Format_ARGB32));
    Bench b;
    b.engine.restoreHistory(&b.result, QVariantList{entry});
    QCOMPARE(b.result, a.result);
    QCOMPARE(b.engine.fillMask(), a.engine.fillMask());
    // A click outside the photo is no fill.
    b.engine.click(QPoint(40, 3));
    // The replayed entry is not on the undo list either, so 0 covers both: the replay adds nothing
    // there, and column 40, the first past the edge, is refused.
    QCOMPARE(b.engine.undoCount(), 0);
}

void TestBucketEngine::storedEntriesThatDoNotFit_data()
{
    QTest::addColumn<QVariant>("entry");
    // All bits are 0, which means filled everywhere, so an entry accepted by mistake would show as
    // a full fill.
    QImage packed(5, 20, QImage::Format_Alpha8);
    packed.fill(0);
    QImage shortRows(5, 3, QImage::Format_Alpha8);
    shortRows.fill(0);
    QImage wide(6, 20, QImage::Format_Alpha8);
    wide.fill(0);
    auto entry = [](const QImage& mask, const QVariant& size) {
        return QVariant(QVariantMap{{"mode", 2}, {"mask", mask}, {"maskSize", size}, {"brush", "type=color"}});
    };
    QTest::newRow("huge size") << entry(packed, QSize(2000000000, 2000000000));
    QTest::newRow("negative size") << entry(packed, QSize(-40, 20));
    // Width 39 also packs into (39 + 7) / 8 = 5 bytes, so the packed picture looks right; only
    // comparing maskSize with the photo tells them apart.
    QTest::newRow("size of another photo") << entry(packed, QSize(39, 20));
    QTest::newRow("too few rows") << entry(shortRows, QSize(40, 20));
    QTest::newRow("too wide rows") << entry(wide, QSize(40, 20));
    QTest::newRow("no picture") << entry(QImage(), QSize(40, 20));
    QTest::newRow("size as text") << entry(packed, QString("40x20"));
    QTest::newRow("not a map") << QVariant(QString("mask"));
}

// A stored history is outside input: what does not describe a mask of this photo fills nothing.
void TestBucketEngine::storedEntriesThatDoNotFit()
{
    QFETCH(QVariant, entry);
    Bench b;
    b.result.fill(0xff000000u);
    b.engine.restoreHistory(&b.result, QVariantList{entry});
    // For the entry that is not a map only the mask size is checked; the state of the result is
    // left open.
    if (entry.type() == QVariant::Map)
        QCOMPARE(b.result, b.source);
    QCOMPARE(b.engine.fillMask().size(), QSize(40, 20));
}

void TestBucketEngine::renderRectangleRule()
{
    Bench b;
    QImage filled(40, 20, QImage::Format_Alpha8);
    filled.fill(0);
    b.engine.render(filled, &b.result, false, solid(kWhite), 0, false, QRect(2, 3, 4, 2), 0, 100);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            // In Qt's terms QRect(2, 3, 4, 2) ends at column 5 and row 4. The render goes on to
            // left + width = 6 and top + height = 5, both included.
            const bool inside = x >= 2 && x <= 6 && y >= 3 && y <= 5;
            QCOMPARE(b.result.pixel(x, y), inside ? kWhite : b.source.pixel(x, y));
        }
    // Clamped to the picture; a null rectangle covers it all.
    b.result = b.source;
    b.engine.render(filled, &b.result, false, solid(kWhite), 0, false, QRect(35, 15, 30, 30), 0, 100);
    QCOMPARE(b.result.pixel(39, 19), kWhite);
    QCOMPARE(b.result.pixel(34, 19), kRight);
    b.engine.render(filled, &b.result, false, solid(kWhite), 0, false, QRect(), 0, 100);
    QCOMPARE(b.result.pixel(0, 0), kWhite);
    // Transparent keeps the colour under an alpha of the mask.
    b.result = b.source;
    b.engine.render(filled, &b.result, true, solid(kWhite), 0, false, QRect(), 0, 100);
    // Painting with the opaque white brush would leave alpha 255, so alpha 0 shows that the mask
    // became the alpha.
    QCOMPARE(qAlpha(b.result.pixel(3, 3)), 0);
}

void TestBucketEngine::workerAnswersUnknownFunctions()
{
    FilterBucketWorker worker;
    const QImage src = halves(8, 4);
    QCOMPARE(worker.process(src, {{"func", "other"}}, 0, 100), src);
    QImage packed(1, 4, QImage::Format_Alpha8);
    packed.fill(0xff);
    // One packed byte covers at most 8 pixels, while a width of 100000 needs 12500 bytes a row.
    // The answer is a null image, so callers have to test for it.
    QVERIFY(worker.process(packed, {{"func", "maskRestore"}, {"size", QSize(100000, 4)}}, 0, 100).isNull());
    // Rounding up gives (10 + 7) / 8 = 2, and an exact multiple gets no extra byte: (16 + 7) / 8 =
    // 2.
    QCOMPARE(FilterBucketWorker::packedWidth(10), 2);
    QCOMPARE(FilterBucketWorker::packedWidth(16), 2);
}

// This main starts no GUI application, so the tests run without a display. The .moc include below
// has to stay, because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestBucketEngine)
#include "tst_bucketengine.moc"
