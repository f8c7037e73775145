/*
 * Exercises the editor's mask code from the inside out: first the blur and its contrast table,
 * then the mask context's layers, the replay that blends a picture with its filtered copy,
 * clipboard data, the mask history, and finally the control frame driven by clicks, keys and mouse
 * events. Free helpers build alpha images, mask maps and broken containers, and FrameRig wires a
 * view, a mask item and a frame together. Coverage is one byte per pixel, so most checks read scan
 * lines directly. The mask history is shared by the whole process, so the tests that use it depend
 * on the order in which the slots run.
 */
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/mask/EditorGradientRubberBand.h"
#include "editor/brushengine/FilterBrushBlurWorker.h"
#include "editor/mask/FilterMaskWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/mask/EditorMaskContext.h"
#include "editor/mask/EditorMaskControlFrame.h"
#include "editor/mask/EditorMaskHistoryFrame.h"
#include "editor/mask/EditorMaskItem.h"
#include "editor/mask/MaskHistory.h"
#include "editor/mask/MaskClipboard.h"
#include "editor/mask/MaskSource.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"

#include <QApplication>
#include <QDataStream>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

#include <cmath>

namespace {

// The value is stored as the raw alpha byte of the 8-bit format, so 77 here is read back as 77
// from constScanLine.
QImage alphaImage(int w, int h, int value)
{
    QImage image(w, h, QImage::Format_Alpha8);
    image.fill(value);
    return image;
}

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// Builds a new controller and worker for each call, so two results for the same mask and radius
// can differ through the thread count alone.
QImage blurOn(int threads, const QImage& mask, double radius)
{
    FilterWorkerController controller(threads);
    FilterBrushBlurWorker worker;
    worker.setController(&controller);
    return worker.process(mask, {{"radius", radius}}, 0, 100);
}

// The mask a replay renders, read back through the blend of black (source) and white (filter).
QImage blendThrough(const QVariantMap& mask, const QSize& size)
{
    // Both images are opaque, so the red channel of the result reads as coverage: 0 where the
    // source stays, 255 where the filter shows fully, about 128 for a half mask.
    QImage source(size, QImage::Format_ARGB32_Premultiplied);
    source.fill(qRgb(0, 0, 0));
    QImage filtered(size, QImage::Format_ARGB32_Premultiplied);
    filtered.fill(qRgb(255, 255, 255));
    // Declared before the worker that holds its address, so it is destroyed after it.
    FilterWorkerController controller(3);
    FilterMaskWorker worker;
    worker.setController(&controller);
    return worker.blendThroughMask(source, filtered, mask, 0, 100, false);
}

// The rectangle is the area the shape was drawn in and the centre uses its coordinates. One number
// serves for x and y of a point: with inner 30 and outer 70 about (100, 100), the source stays at
// distance 15, mixes at 50 and is gone at 85.
QVariantMap circularShape(const QSizeF& rect, const QPointF& centre, double inner, double outer)
{
    return {{"mode", 0},
            {"inverted", false},
            {"rect", QRectF(QPointF(0, 0), rect)},
            {"center", centre},
            {"angle", 0.0},
            {"innerPoint", QPointF(inner, inner)},
            {"outerPoint", QPointF(outer, outer)}};
}

// Gives a well-formed container whose single entry has any name and content, so a refusal comes
// from the entry and not from the container around it.
QByteArray streamWithEntry(const QString& name, const QByteArray& bytes)
{
    ProjectWriter writer;
    writer.addData(name, bytes);
    return writer.toData();
}

// An Apple icon file of one entry, a PNG that states w x h over a few bytes of data: Qt's icns
// reader tells no size before it decodes.
QByteArray icnsStating(quint32 w, quint32 h)
{
    // PNG and icns both store their numbers with the highest byte first, whatever the machine's
    // own order is.
    auto be32 = [](QByteArray& b, quint32 v) {
        b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The chunk starts with its type name because a PNG checksum covers the name and the data, but
    // not the length in front of them.
    QByteArray chunk("IHDR");
    be32(chunk, w);
    be32(chunk, h);
    chunk.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    // Two sizes of 4 bytes and five single bytes make 13. The 4 bytes of the type name are not
    // counted.
    be32(png, 13);
    png.append(chunk);
    // The checksum is a real one, so the stated size is not hidden behind a damaged header.
    be32(png, quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()))));
    // The length 9 must be given because the data holds zero bytes, at which a plain C string
    // would end.
    const QByteArray idat = QByteArray("IDAT") + QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);
    // The array holds name and data, 13 bytes, and the length field counts the data alone: 13 - 4
    // = 9.
    be32(png, quint32(idat.size() - 4));
    png.append(idat);
    be32(png, quint32(crc32(0, reinterpret_cast<const Bytef*>(idat.constData()), uInt(idat.size()))));
    // The end chunk has no data, so its length is 0 and its checksum, taken over the name alone,
    // is a constant.
    be32(png, 0);
    png.append("IEND");
    be32(png, 0xAE426082u);
    QByteArray icns("icns");
    // Both lengths include their own headers of 8 bytes. The PNG built above is 66 bytes long, so
    // its entry states 74 and the whole file 82.
    be32(icns, quint32(16 + png.size()));
    icns.append("ic10");
    be32(icns, quint32(8 + png.size()));
    return icns + png;
}

// The good clipboard data with its bitmap's bytes replaced.
QByteArray withBitmapBytes(const QByteArray& good, const QByteArray& bitmap)
{
    // Unpacks the container and packs it again under the same entry names. An entry counts as the
    // bitmap by the marker at its start, not by its name, and the others are copied as they are.
    ProjectReader reader;
    reader.readFromData(good);
    ProjectWriter writer;
    for (auto it = reader.entries().constBegin(); it != reader.entries().constEnd(); ++it)
        writer.addData(it.key(), it.value().startsWith("DUSKMEADOW-IMAGE") ? bitmap : it.value());
    return writer.toData();
}

// Valid for one byte per pixel only. It stops at the width, so padding at the end of a scan line
// is not compared, and a null image passes because it has no rows; test for null separately where
// that matters.
bool allBytes(const QImage& image, int value)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.constScanLine(y)[x] != value)
                return false;
    return true;
}

// The half is rounded down: a width of 8 sets columns 0 to 3 and a width of 100 sets columns 0 to
// 49.
QImage leftHalf(const QSize& size)
{
    QImage image = alphaImage(size.width(), size.height(), 0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.scanLine(y)[x] = 255;
    return image;
}

// A thumbnail that tells entries apart by its first pixel.
QImage marked(int value)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    // Full alpha keeps the red value unscaled in the premultiplied format, so qRed gives the
    // number back exactly.
    image.fill(qRgba(value, 0, 0, 255));
    return image;
}

// Hands the event straight to the item without going through the scene. As in real Qt events, a
// move names no causing button but has the left one held, and a release names the left one with
// none held any more.
void mouse(EditorMaskItem* item, QEvent::Type type, QPointF at)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    item->handleSceneMouseEvent(&event);
}

// A mask item over a 100 x 100 picture at zoom 1 and the frame that drives it, shown.
struct FrameRig {
    GraphicsView view;
    EditorMaskItem* item = nullptr;
    EditorMaskControlFrame* frame = nullptr;

    explicit FrameRig(bool startInBrushMode = false, bool on = true)
    {
        // Larger than the 100 x 100 picture, so the whole item fits into the view.
        view.resize(200, 200);
        item = new EditorMaskItem(&view);
        // The scene takes ownership of the item here, which is why the destructor does not delete
        // it.
        view.scene()->addItem(item);
        item->setRect(QRectF(0, 0, 100, 100));
        frame = new EditorMaskControlFrame(item);
        // Set before activate, so the wish is known when the mask is switched on, be it right
        // there or by a later click.
        frame->setStartInBrushMode(startInBrushMode);
        // The tests ask child widgets for isVisible, which is false as long as the window they sit
        // in is not shown.
        frame->show();
        frame->activate(QSize(100, 100), on);
        QImage white(100, 100, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        frame->setSourceImage(white);
    }
    // The frame has no parent to delete it. The body of a destructor runs before the members go,
    // so the view and the item still exist while the frame is torn down.
    ~FrameRig() { delete frame; }

    // Returns the context's brush layer whatever mode is selected, so a test can also see that a
    // gradient mode left it alone.
    QImage bitmap() const { return item->context()->bitmap(); }
    void clickBrush(int id) { clickWidget(frame->brushTabs()->widget(id)); }
    void clickMode(int id) { clickWidget(frame->modeTabs()->widget(id)); }
    // Takes a plain widget because that is what the tab bars return. The helper must return void,
    // since a failing QVERIFY leaves the function with a bare return.
    static void clickWidget(QWidget* widget)
    {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        // An id without a button ends as a test failure here instead of a null access. The return
        // leaves this helper only, so the calling test goes on, already marked as failed.
        QVERIFY(button);
        button->click();
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here and pairs a slot with the one of the
// same name ending in _data. Keep the history tests in order: historySkipsRepeatsAndKeepsTen needs
// an empty list to begin with and leaves ten entries, and historyUndoRedoThroughTheFrame adds
// three and still expects ten buttons.
class TestMaskContext : public QObject {
    Q_OBJECT

private slots:
    void maskSourceRecord();
    void contrastTable_data();
    void contrastTable();
    void blurKeepsArgbAndUniformMasks_data();
    void blurKeepsArgbAndUniformMasks();
    void blurSameOnAnyBandCount();
    void strokeRadii_data();
    void strokeRadii();
    void invertAndHasMask();
    void bitmapFitsCentred();
    void largeBitmapIsReducedFirst();
    void circularShapeInsideOutside();
    void shapeScalesWithTarget();
    void strokeRendersSoftCoverage();
    void replayBrushMaskMixes();
    void replayShapeAndForeignSizeBitmap();
    void clipboardRoundTrip();
    void clipboardRefusesMalformed_data();
    void clipboardRefusesMalformed();
    void layersFollowTheSize();
    void loadReadsBadValuesAsEmpty_data();
    void loadReadsBadValuesAsEmpty();
    void mapKeysFollowTheMode();
    void historySkipsRepeatsAndKeepsTen();
    void frameSwitchKeepsOrSelectsTheMode_data();
    void frameSwitchKeepsOrSelectsTheMode();
    void frameFillClearInvertSetTheBrush();
    void frameKeys_data();
    void frameKeys();
    void frameSlidersPaintAStroke();
    void frameShowMaskFollowsTheItem();
    void historyUndoRedoThroughTheFrame();
    void historyMenuOpensThePopup();
    void menuButtonShowsItsDots();
};

void TestMaskContext::contrastTable_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    // Both ends of the table are flat: the rows take the limits and the middle of 0 to 20 and of
    // 235 to 255.
    for (int i : {0, 10, 20})
        QTest::addRow("%d is 0", i) << i << 0;
    for (int i : {235, 245, 255})
        QTest::addRow("%d is 255", i) << i << 255;
    // Between the flat ends the curve pushes values away from the middle, nearly mirrored: 64
    // falls to 16 and 192 rises to 240, while 127 and 128 hardly move.
    QTest::newRow("32") << 32 << 2;
    QTest::newRow("64") << 64 << 16;
    QTest::newRow("96") << 96 << 54;
    QTest::newRow("127") << 127 << 126;
    QTest::newRow("128") << 128 << 129;
    QTest::newRow("160") << 160 << 202;
    QTest::newRow("192") << 192 << 240;
    QTest::newRow("224") << 224 << 253;
}

void TestMaskContext::contrastTable()
{
    QFETCH(int, in);
    QFETCH(int, out);
    // First the table by itself, so a wrong entry can be told from a fault in the blur below.
    QCOMPARE(int(FilterBrushBlurWorker::contrastTable()[size_t(in)]), out);
    // Through the kernel: a flat mask stays flat under the blur, so only the table acts.
    const QImage blurred = blurOn(3, alphaImage(24, 20, in), 4.0);
    QCOMPARE(blurred.format(), QImage::Format_Alpha8);
    QCOMPARE(blurred.size(), QSize(24, 20));
    // The centre and a corner must agree. At the corner the blur reaches past the picture, and
    // counting the outside as 0 would darken it.
    QCOMPARE(int(blurred.constScanLine(10)[12]), out);
    QCOMPARE(int(blurred.constScanLine(0)[0]), out);
}

void TestMaskContext::blurKeepsArgbAndUniformMasks_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("all 0") << 0;
    QTest::newRow("all 255") << 255;
}

void TestMaskContext::blurKeepsArgbAndUniformMasks()
{
    QFETCH(int, value);
    // 0 and 255 are fixed points of the contrast table, so a uniform mask must come back
    // unchanged. The odd size adds padding to the rows (33 bytes take 36) and 17 rows do not split
    // evenly among 4 threads.
    const QImage mask = alphaImage(33, 17, value);
    QCOMPARE(blurOn(4, mask, 6.5), mask);
    QImage argb(16, 16, QImage::Format_ARGB32_Premultiplied);
    // Alpha 200 lies on the steep part of the contrast table, which lifts 192 to 240. Getting the
    // same picture back shows that the table is not applied to this format.
    argb.fill(qRgba(10, 20, 30, 200));
    const QImage back = blurOn(4, argb, 6.5);
    QCOMPARE(back.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(back, argb);
}

void TestMaskContext::blurSameOnAnyBandCount()
{
    // 61 is a prime number, so its rows cannot be split evenly among 3 or 16 threads.
    QImage mask = alphaImage(97, 61, 0);
    {
        // The block ends the painter before the mask is read. An alpha image keeps only the alpha
        // of the pen, so opaque black writes 255.
        QPainter painter(&mask);
        painter.setPen(QPen(Qt::black, 14, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(10, 10, 80, 50);
    }
    const QImage one = blurOn(1, mask, 7.5);
    // Without this check a blur that returned its input would pass the comparisons between thread
    // counts.
    QVERIFY(one != mask);
    // The edge is softened: somewhere between the stroke and the background lies a middle value.
    bool middle = false;
    // Row 30 crosses the middle of the stroke: the line from (10, 10) to (80, 50) passes it at x =
    // 45, with soft edges to both sides.
    for (int x = 0; x < 97 && !middle; ++x)
        middle = one.constScanLine(30)[x] > 20 && one.constScanLine(30)[x] < 235;
    QVERIFY(middle);
    QCOMPARE(blurOn(3, mask, 7.5), one);
    // Sixteen threads for 61 rows would mean fewer than four rows each, less than the radius of
    // 7.5, so a pixel needs rows that belong to its neighbours' share.
    QCOMPARE(blurOn(16, mask, 7.5), one);
}

void TestMaskContext::strokeRadii_data()
{
    QTest::addColumn<int>("hardness");
    QTest::addColumn<double>("blur");
    QTest::addColumn<double>("draw");
    // The rows use brush radius 40. The blur radius is the soft share of it, and the draw radius
    // gives up half of the blur: hardness 50 means blur 20 and draw 40 - 20 / 2 = 30.
    QTest::newRow("100 is hard") << 100 << 0.0 << 40.0;
    QTest::newRow("0 blurs by the radius") << 0 << 40.0 << 20.0;
    // Hardness outside 0 to 100 is brought back to the nearer end; otherwise 150 would give a
    // negative blur radius.
    QTest::newRow("150 acts as 100") << 150 << 0.0 << 40.0;
    QTest::newRow("-20 acts as 0") << -20 << 40.0 << 20.0;
    QTest::newRow("50 halves") << 50 << 20.0 << 30.0;
}

void TestMaskContext::strokeRadii()
{
    QFETCH(int, hardness);
    QFETCH(double, blur);
    QFETCH(double, draw);
    EditorMaskContext context;
    context.setBrushRadius(40);
    context.setHardness(hardness);
    QCOMPARE(context.strokeBlurRadius(), blur);
    QCOMPARE(context.strokeDrawRadius(), draw);
}

void TestMaskContext::invertAndHasMask()
{
    EditorMaskContext context;
    context.setSize(QSize(20, 10));
    // A freshly sized mask counts as present although every pixel is 0.
    QVERIFY(!context.isEmpty());
    context.setMode("brush");
    context.fill();
    // Inverting a full mask leaves zeros, and the context must notice that the mask is now empty.
    context.invert();
    QCOMPARE(context.bitmap(), alphaImage(20, 10, 0));
    QVERIFY(context.isEmpty());
    QVERIFY(!context.hasMask());
    // In shape mode the gradient itself is the mask, so hasMask does not depend on the brush
    // layer, which is still all 0 here.
    context.setMode("shape");
    QVERIFY(context.hasMask());
    context.setMode("brush");
    context.invert();
    QCOMPARE(context.bitmap(), alphaImage(20, 10, 255));
    QVERIFY(context.hasMask());
    context.clear();
    QVERIFY(!context.hasMask());
    // Without layers nothing changes but the count.
    EditorMaskContext empty;
    empty.setMode("brush");
    // The count stays at nothing here, so hasMask is still false in brush mode after the invert.
    empty.invert();
    QVERIFY(empty.bitmap().isNull());
    QVERIFY(!empty.hasMask());
}

void TestMaskContext::bitmapFitsCentred()
{
    EditorMaskContext context;
    context.setSize(QSize(400, 400));
    // Fills with 255 first, so the rows that the loaded bitmap does not reach can be told from
    // those it covers.
    context.fill();
    context.load(EditorMaskContext::bitmapMaskMap(QSize(200, 100), alphaImage(200, 100, 77)));
    const QImage bitmap = context.bitmap();
    QCOMPARE(context.mode(), QStringLiteral("brush"));
    // The 200 x 100 bitmap is scaled by the smaller of 400 / 200 and 400 / 100, so by 2, to 400 x
    // 200. Centred, it covers rows 100 to 299, and the checks sit on the first and the last of
    // these.
    QCOMPARE(int(bitmap.constScanLine(100)[0]), 77);
    QCOMPARE(int(bitmap.constScanLine(200)[399]), 77);
    QCOMPARE(int(bitmap.constScanLine(299)[200]), 77);
    // Rows outside the drawn band keep their values.
    QCOMPARE(int(bitmap.constScanLine(99)[200]), 255);
    QCOMPARE(int(bitmap.constScanLine(300)[200]), 255);
    QCOMPARE(int(bitmap.constScanLine(0)[0]), 255);
    // A map without a bitmap loads as an empty mask.
    context.load({{"mode", "brush"}});
    QCOMPARE(context.bitmap(), alphaImage(400, 400, 0));
    // setBitmap keeps what lies outside the drawn band.
    context.fill();
    context.setBitmap(alphaImage(200, 100, 30));
    // Rows 50 and 350 lie above and below the band of rows 100 to 299, and row 150 lies inside it.
    QCOMPARE(int(context.bitmap().constScanLine(50)[10]), 255);
    QCOMPARE(int(context.bitmap().constScanLine(350)[390]), 255);
    QCOMPARE(int(context.bitmap().constScanLine(150)[10]), 30);
    QVariantMap map = context.toMap();
    QCOMPARE(map.value("mode").toString(), QStringLiteral("brush"));
    // The map describes the context's own layer, 400 x 400 with the bitmap already scaled in, and
    // not the 200 x 100 image that was handed over.
    QCOMPARE(map.value("size").toSize(), QSize(400, 400));
    QCOMPARE(map.value("bitmapImage").value<QImage>(), context.bitmap());
}

void TestMaskContext::largeBitmapIsReducedFirst()
{
    EditorMaskContext context;
    context.setSize(QSize(100, 100));
    QImage big = alphaImage(800, 800, 0);
    {
        QPainter painter(&big);
        // Only the alpha of the colour reaches the image, so columns 0 to 399 become 255.
        painter.fillRect(0, 0, 400, 800, Qt::black);
    }
    context.setBitmap(big);
    // The reduction is by 8, which puts the edge from column 400 at column 50. Columns 10 and 90
    // are far enough away that smoothing at the edge cannot change them.
    QCOMPARE(int(context.bitmap().constScanLine(50)[10]), 255);
    QCOMPARE(int(context.bitmap().constScanLine(50)[90]), 0);
}

void TestMaskContext::circularShapeInsideOutside()
{
    // Shape and target have the same size, so distances in the picture equal the radii given here.
    const QVariantMap mask{{"mode", "shape"}, {"shapeParameters", circularShape(QSizeF(200, 200), QPointF(100, 100), 30, 70)}};
    const QImage out = blendThrough(mask, QSize(200, 200));
    // The inside of the circle keeps the source. Distances 0 and 15 are below the inner radius 30,
    // while (2, 2) and (100, 185) lie beyond the outer radius 70.
    QCOMPARE(qRed(out.pixel(100, 100)), 0);
    QCOMPARE(qRed(out.pixel(115, 100)), 0);
    QCOMPARE(qRed(out.pixel(2, 2)), 255);
    QCOMPARE(qRed(out.pixel(100, 185)), 255);
    // Distance 50 is halfway between 30 and 70. The exact value depends on the ramp, so the test
    // asks only for something between the ends.
    const int between = qRed(out.pixel(150, 100));
    QVERIFY2(between > 0 && between < 255, qPrintable(QString::number(between)));
    QVariantMap invertedShape = circularShape(QSizeF(200, 200), QPointF(100, 100), 30, 70);
    // Inverting swaps the two sides: now the filter shows in the centre and the source stays
    // outside.
    invertedShape["inverted"] = true;
    const QImage inv = blendThrough({{"mode", "shape"}, {"shapeParameters", invertedShape}}, QSize(200, 200));
    QCOMPARE(qRed(inv.pixel(100, 100)), 255);
    QCOMPARE(qRed(inv.pixel(2, 2)), 0);
}

void TestMaskContext::shapeScalesWithTarget()
{
    // Drawn in 100 x 50, rendered into 200 x 150: radii double, the centre goes to (100, 75).
    const QVariantMap shape = circularShape(QSizeF(100, 50), QPointF(50, 25), 10, 20);
    // The scale is the smaller of 200 / 100 and 150 / 50, so 2. The area becomes 200 x 100 and is
    // centred with 25 rows above it, which puts the centre at y = 25 * 2 + 25 = 75 and makes the
    // radii 20 and 40.
    const QImage out = blendThrough({{"mode", "shape"}, {"shapeParameters", shape}}, QSize(200, 150));
    QCOMPARE(qRed(out.pixel(100, 75)), 0);
    // Distance 18 is just inside the doubled inner radius 20, and 42 on the next line just outside
    // the doubled outer radius 40.
    QCOMPARE(qRed(out.pixel(100 + 18, 75)), 0);
    QCOMPARE(qRed(out.pixel(100 + 42, 75)), 255);
    // Looks upward as well, because the shape must stay round: stretched by 150 / 50 = 3 in
    // height, the outer radius would be 60 and this point would still be in the ramp.
    QCOMPARE(qRed(out.pixel(100, 75 - 42)), 255);
    // A map without a mode renders nothing: the source stays everywhere.
    const QImage none = blendThrough({{"shapeParameters", QVariantMap{}}}, QSize(20, 20));
    QCOMPARE(qRed(none.pixel(10, 10)), 0);
}

void TestMaskContext::strokeRendersSoftCoverage()
{
    EditorMaskContext context;
    context.setSize(QSize(120, 80));
    context.setMode("brush");
    // Radius 10 with hardness 50 gives blur radius 5 and draw radius 10 - 5 / 2 = 7.5.
    context.setBrushRadius(10);
    context.setHardness(50);
    // A stroke goes through fixed steps: begin, render a path, copy the changed region into the
    // stroke layer, merge it into the bitmap, commit.
    context.beginStroke();
    QPainterPath path(QPointF(30, 40));
    path.lineTo(90, 40);
    FilterWorkerController controller(3);
    const QRectF changed = context.renderStroke(path, &controller, 0, 100);
    // Grown by draw radius 7.5 and blur radius 5, aligned outward.
    QCOMPARE(changed, QRectF(17, 27, 86, 26));
    context.addStrokePath(path);
    // The stroke layer is read after this copy, which brings the rendered region into it.
    context.copyStrokeRegion(changed.toAlignedRect());
    const QImage layer = context.strokeLayer();
    QCOMPARE(int(layer.constScanLine(40)[60]), 255);
    QCOMPARE(int(layer.constScanLine(5)[60]), 0);
    // Row 47 is 7 away from the line, just inside the draw radius 7.5, where the blur has already
    // taken part of the coverage. Row 5 above lies outside the changed region.
    const int edge = layer.constScanLine(47)[60];
    QVERIFY2(edge > 0 && edge < 255, qPrintable(QString::number(edge)));
    // True adds the stroke to the bitmap and false, further down, takes it out.
    context.mergeStroke(true);
    context.commitStroke();
    QCOMPARE(int(context.bitmap().constScanLine(40)[60]), 255);
    // After the commit the collected path is gone, so the next stroke starts from nothing.
    QVERIFY(context.strokePath().isEmpty());
    // Erasing the same stroke takes the coverage away again.
    context.beginStroke();
    context.renderStroke(path, &controller, 0, 100);
    // The region from the first stroke fits again because path, radius and hardness are the same.
    context.copyStrokeRegion(changed.toAlignedRect());
    context.mergeStroke(false);
    QCOMPARE(int(context.bitmap().constScanLine(40)[60]), 0);
}

void TestMaskContext::replayBrushMaskMixes()
{
    // Three stripes of ten columns hold 0, 128 and 255, so one replay shows the source, an even
    // mix and the filter.
    QImage bitmap = alphaImage(30, 10, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            bitmap.scanLine(y)[x] = x < 20 ? 128 : 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 20; x < 30; ++x)
            bitmap.scanLine(y)[x] = 255;
    const QImage out = blendThrough(EditorMaskContext::bitmapMaskMap(bitmap.size(), bitmap), QSize(30, 10));
    QCOMPARE(qRed(out.pixel(5, 5)), 0);
    QCOMPARE(qRed(out.pixel(25, 5)), 255);
    // One step of tolerance leaves room for rounding in the 8-bit blend.
    QVERIFY(qAbs(qRed(out.pixel(15, 5)) - 128) <= 1);
}

void TestMaskContext::replayShapeAndForeignSizeBitmap()
{
    // A 20 x 10 bitmap, left half set, replayed on a 40 x 40 picture: drawn scaled by 2 into the
    // band y 10..30.
    QImage bitmap = alphaImage(20, 10, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            bitmap.scanLine(y)[x] = 255;
    const QImage out = blendThrough(EditorMaskContext::bitmapMaskMap(bitmap.size(), bitmap), QSize(40, 40));
    // The set half covers x 0 to 19 after scaling. Rows 3 and 36 lie outside the band, where the
    // mask counts as 0 and the source stays.
    QCOMPARE(qRed(out.pixel(5, 20)), 255);
    QCOMPARE(qRed(out.pixel(35, 20)), 0);
    QCOMPARE(qRed(out.pixel(5, 3)), 0);
    QCOMPARE(qRed(out.pixel(5, 36)), 0);
}

void TestMaskContext::clipboardRoundTrip()
{
    QImage bitmap = alphaImage(8, 6, 0);
    // A single pixel off the diagonal, at x = 3 and y = 2, shows up swapped axes, shifted rows and
    // lossy storage.
    bitmap.scanLine(2)[3] = 200;
    const QByteArray data = maskClipboardData(EditorMaskContext::bitmapMaskMap(bitmap.size(), bitmap));
    QVariantMap mask;
    QVERIFY(readMaskClipboardData(data, &mask));
    QCOMPARE(mask.value("mode").toString(), QStringLiteral("brush"));
    QCOMPARE(mask.value("size").toSize(), QSize(8, 6));
    // The image may come back in another pixel format, and images of different formats do not
    // compare equal.
    const QImage back = mask.value("bitmapImage").value<QImage>().convertToFormat(QImage::Format_Alpha8);
    QCOMPARE(back, bitmap);
    const QVariantMap shape{{"mode", "shape"}, {"shapeParameters", circularShape(QSizeF(10, 10), QPointF(5, 5), 1, 4)}};
    QVariantMap shapeBack;
    QVERIFY(readMaskClipboardData(maskClipboardData(shape), &shapeBack));
    // The centre must return as a point inside a nested map, so its type has to survive the trip
    // through JSON as well as its numbers.
    QCOMPARE(shapeBack.value("shapeParameters").toMap().value("center").toPointF(), QPointF(5, 5));
}

void TestMaskContext::clipboardRefusesMalformed_data()
{
    QTest::addColumn<QByteArray>("data");
    // The rows below that damage real data start from this one, so what they change is the only
    // difference from data that can be read.
    const QByteArray good = maskClipboardData(EditorMaskContext::bitmapMaskMap(QSize(4, 4), alphaImage(4, 4, 9)));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a container") << QByteArray("{\"version\":421}");
    QTest::newRow("truncated") << good.left(good.size() / 2);
    // A sound container whose entry has another name than dmxmask.json.
    QTest::newRow("no entry") << streamWithEntry("other.json", "{}");
    QTest::newRow("entry not json") << streamWithEntry("dmxmask.json", "\x01\x02garbage");
    // The mask is a proper empty map here, so the version is what this row is about. The next row
    // carries 421 and makes the mask a number instead.
    QTest::newRow("version 420") << streamWithEntry("dmxmask.json", R"({"version":{"_t":"int","_v":"420"},"mask":{}})");
    QTest::newRow("mask not a map") << streamWithEntry("dmxmask.json", R"({"version":{"_t":"int","_v":"421"},"mask":3})");
    {
        // The bitmap's raw stream says it is 20000 x 20000: refused before it is decoded.
        QByteArray bytes = good;
        const int at = bytes.indexOf("DUSKMEADOW-IMAGE");
        // Without the marker the index would be -1 and the writes below would land in the wrong
        // place.
        QVERIFY(at >= 0);
        // Overwrites two 4-byte numbers in place, so the stream keeps its length and stays intact
        // elsewhere. 20000 x 20000 comes to 400 million pixels.
        qToBigEndian(quint32(20000), reinterpret_cast<uchar*>(bytes.data()) + at + 24);
        qToBigEndian(quint32(20000), reinterpret_cast<uchar*>(bytes.data()) + at + 32);
        QTest::newRow("bitmap past the pixel cap") << bytes;
    }
    // A bitmap of no size Qt tells before decoding (an icns around a PNG stating 17000 x 17000)
    // is held to the cap from its header, before it is decoded.
    QTest::newRow("icns bitmap stating past the pixel cap") << withBitmapBytes(good, icnsStating(17000, 17000));
    {
        // A stream whose header declares a huge entry count and an entry of gigabytes.
        QByteArray bytes = good.left(8);
        QDataStream stream(&bytes, QIODevice::Append);
        // Pins the stream format, so the text and the numbers are encoded alike whichever Qt
        // version builds the test.
        stream.setVersion(QDataStream::Qt_5_12);
        // The stream ends right after the size. A reader that believed either number would try to
        // reserve or read close to 2 GB.
        stream << qint32(0x7fffffff) << QString("dmxmask.json") << quint32(0x7ffffff0);
        QTest::newRow("overrunning count and size") << bytes;
    }
}

void TestMaskContext::clipboardRefusesMalformed()
{
    QFETCH(QByteArray, data);
    // The target holds a value beforehand, because a refused read must leave the caller's map
    // untouched rather than cleared or half filled.
    QVariantMap mask{{"kept", true}};
    QVERIFY(!readMaskClipboardData(data, &mask));
    QCOMPARE(mask, QVariantMap({{"kept", true}}));
}

void TestMaskContext::layersFollowTheSize()
{
    EditorMaskContext context;
    QVERIFY(context.isEmpty());
    QCOMPARE(context.mode(), QStringLiteral("shape"));
    context.setSize(QSize(30, 20));
    // Both layers are allocated together: same size, same format and zeroed, so no stale bytes
    // show up as coverage.
    for (const QImage& layer : {context.bitmap(), context.strokeLayer()}) {
        QCOMPARE(layer.size(), QSize(30, 20));
        QCOMPARE(layer.format(), QImage::Format_Alpha8);
        QVERIFY(allBytes(layer, 0));
    }
    QVERIFY(!context.isEmpty());
    context.clear();
    QVERIFY(context.isEmpty());
    context.fill();
    QVERIFY(allBytes(context.bitmap(), 255));
    QVERIFY(!context.isEmpty());
    // An empty size releases every layer; the operations then only count.
    context.setSize(QSize());
    QVERIFY(context.bitmap().isNull() && context.strokeLayer().isNull());
    context.fill();
    QVERIFY(!context.isEmpty());
    // An invert does not simply flip the state. Here it turns a filled mask into an empty one,
    // while a context that never had a size stays empty after an invert.
    context.invert();
    QVERIFY(context.isEmpty());
    context.setBitmap(alphaImage(4, 4, 255));
    QVERIFY(context.bitmap().isNull());
    // A stroke on released layers draws nothing.
    context.beginStroke();
    QPainterPath path(QPointF(1, 1));
    path.lineTo(3, 3);
    // The result is a null rectangle, even with no controller to work with, so the caller has no
    // region to copy or redraw.
    QCOMPARE(context.renderStroke(path, nullptr, 0, 100), QRectF());
}

void TestMaskContext::loadReadsBadValuesAsEmpty_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("hasMask");
    QTest::newRow("bitmap missing") << QVariantMap{{"mode", "brush"}} << "brush" << true;
    QTest::newRow("bitmap not an image") << QVariantMap{{"mode", "brush"}, {"bitmapImage", "pixels"}} << "brush" << true;
    QTest::newRow("shape not a map") << QVariantMap{{"mode", "shape"}, {"shapeParameters", 5}} << "shape" << true;
    // The map carries a full bitmap but no mode. It is not taken for a brush mask, so the layer
    // must still end up zeroed.
    QTest::newRow("no mode") << QVariantMap{{"bitmapImage", alphaImage(10, 10, 255)}} << "" << true;
    // The number 17 is converted to text and kept as the mode, although nothing is drawn for it.
    QTest::newRow("unknown mode") << QVariantMap{{"mode", 17}} << "17" << true;
}

void TestMaskContext::loadReadsBadValuesAsEmpty()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, mode);
    QFETCH(bool, hasMask);
    EditorMaskContext context;
    context.setSize(QSize(10, 10));
    // Starts from a full layer, so the zeros checked after the load prove that old coverage was
    // wiped.
    context.fill();
    context.load(map);
    QCOMPARE(context.mode(), mode);
    QVERIFY(allBytes(context.bitmap(), 0));
    QCOMPARE(context.hasMask(), hasMask);
    // A loaded mask counts as present even when its bytes are all 0, just like a freshly sized
    // one.
    QVERIFY(!context.isEmpty());
    // Nothing that renders: the blend keeps the source everywhere.
    QImage out(10, 10, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so anything the mask drew would show up as alpha above 0.
    out.fill(0);
    QPainter painter(&out);
    context.renderMask(&painter, QSizeF(10, 10), QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 10));
    // Ends the painter before the pixel is read, so that drawing is finished.
    painter.end();
    QCOMPARE(qAlpha(out.pixel(5, 5)), 0);
}

void TestMaskContext::mapKeysFollowTheMode()
{
    EditorMaskContext context;
    context.setSize(QSize(8, 4));
    context.setMode("brush");
    context.setBitmap(leftHalf(QSize(8, 4)));
    const QVariantMap brush = context.toMap();
    // QVariantMap sorts its keys, hence the alphabetical lists. A brush map carries the bitmap and
    // a shape map the parameters, not both.
    QCOMPARE(brush.keys(), QStringList({"bitmapImage", "mode", "size"}));
    QCOMPARE(brush.value("bitmapImage").value<QImage>(), leftHalf(QSize(8, 4)));
    context.setMode("shape");
    context.setShapeParameters(circularShape(QSizeF(8, 4), QPointF(4, 2), 1, 2));
    const QVariantMap shape = context.toMap();
    QCOMPARE(shape.keys(), QStringList({"mode", "shapeParameters", "size"}));
    QCOMPARE(shape.value("size").toSize(), QSize(8, 4));
    // A map read back gives the same mask.
    EditorMaskContext other;
    // The size must be set before the load, since the bitmap is drawn into layers that already
    // exist. With the same 8 x 4 it arrives unscaled and compares byte for byte.
    other.setSize(QSize(8, 4));
    other.load(brush);
    QCOMPARE(other.bitmap(), leftHalf(QSize(8, 4)));
    QCOMPARE(other.toMap(), brush);
}

void TestMaskContext::historySkipsRepeatsAndKeepsTen()
{
    auto mask = [](int value) { return EditorMaskContext::bitmapMaskMap(QSize(3, 3), alphaImage(3, 3, value)); };
    // The first masks of the process: three entries give two rows, the second completed by a
    // disabled button.
    QCOMPARE(maskHistoryCount(), 0);
    for (int i = 0; i < 3; ++i)
        pushMaskHistory(mask(50 + i), marked(50 + i));
    {
        EditorMaskHistoryFrame frame(nullptr);
        auto* grid = qobject_cast<QGridLayout*>(frame.layout());
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 2);
        // The grid has two columns and the newest entry comes first, so index 2 sits at row 1,
        // column 0.
        QCOMPARE(grid->itemAtPosition(1, 0)->widget()->property("_index").toInt(), 2);
        QWidget* filler = grid->itemAtPosition(1, 1)->widget();
        QVERIFY(!filler->isEnabled());
        // The filler carries no _index property. Later tests use this to tell it from a real
        // entry, since an absent property would read as 0.
        QVERIFY(!filler->property("_index").isValid());
        QCOMPARE(grid->horizontalSpacing(), 4);
    }
    for (int i = 0; i < 12; ++i)
        pushMaskHistory(mask(i), marked(i));
    // 3 + 12 pushes make 15 masks, of which the newest ten stay: 11 at the front down to 2 at the
    // back.
    QCOMPARE(maskHistoryCount(), 10);
    QList<QImage> thumbnails = maskHistoryThumbnails();
    QCOMPARE(qRed(thumbnails.first().pixel(0, 0)), 11);
    QCOMPARE(qRed(thumbnails.last().pixel(0, 0)), 2);
    // Equal by pixels, not by identity: a new image of the same bytes is the same mask.
    pushMaskHistory(mask(11), marked(99));
    // The repeated mask is dropped together with its new thumbnail, so the front still shows 11
    // and not 99.
    QCOMPARE(qRed(maskHistoryThumbnails().first().pixel(0, 0)), 11);
    pushMaskHistory(mask(20), marked(20));
    pushMaskHistory(mask(21), marked(21));
    // A mask is compared with the newest entry only. 20 was pushed before 21, so it is stored a
    // second time and the list begins with 22, 21, 20.
    pushMaskHistory(mask(20), marked(22));
    thumbnails = maskHistoryThumbnails();
    QCOMPARE(thumbnails.size(), 10);
    QCOMPARE(qRed(thumbnails.at(0).pixel(0, 0)), 22);
    QCOMPARE(qRed(thumbnails.at(1).pixel(0, 0)), 21);
    QCOMPARE(qRed(thumbnails.at(2).pixel(0, 0)), 20);
    QCOMPARE(maskHistoryMask(2), mask(20));
    // Valid indexes are 0 to 9; anything outside gives an empty map.
    QCOMPARE(maskHistoryMask(10), QVariantMap());
    QCOMPARE(maskHistoryMask(-1), QVariantMap());
}

void TestMaskContext::frameSwitchKeepsOrSelectsTheMode_data()
{
    QTest::addColumn<bool>("startInBrushMode");
    QTest::addColumn<int>("brushMode");
    QTest::addColumn<int>("modeTab");
    // The first three tabs match the item's shape modes 0 to 2, and tab 3 is the brush.
    QTest::newRow("the item's shape stays") << false << 0 << 2;
    QTest::newRow("brush when asked") << true << 1 << 3;
}

void TestMaskContext::frameSwitchKeepsOrSelectsTheMode()
{
    QFETCH(bool, startInBrushMode);
    QFETCH(int, brushMode);
    QFETCH(int, modeTab);
    // Starts switched off, so that the click on the label below is what turns the mask on.
    FrameRig rig(startInBrushMode, false);
    QVERIFY(!rig.item->isVisible());
    QVERIFY(!rig.frame->contentFrame()->isVisible());
    // Sets a shape before the mask is switched on. The frame must take it over in the first row
    // and replace it with the brush in the second.
    rig.item->setBrushMode(0);
    rig.item->setShapeMode(2);
    QSignalSpy state(rig.frame, &EditorMaskControlFrame::stateChanged);
    FrameRig::clickWidget(rig.frame->enableLabel());
    // One click may announce the new state just once, although several widgets change with it.
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.first().first().toBool(), true);
    QVERIFY(rig.frame->isMaskOn());
    QVERIFY(rig.item->isVisible());
    QVERIFY(rig.frame->contentFrame()->isVisible());
    QCOMPARE(rig.item->brushMode(), brushMode);
    QCOMPARE(rig.frame->modeTabs()->currentId(), modeTab);
    QCOMPARE(rig.frame->brushFrame()->isVisible(), brushMode == 1);
    // While the mask is on, the item is the one that receives the view's events.
    QCOMPARE(rig.view.graphicsEvent(), static_cast<GraphicsEvent*>(rig.item));
    // The switch off hands the view back.
    FrameRig::clickWidget(rig.frame->enableButton());
    QCOMPARE(state.count(), 2);
    QVERIFY(!rig.item->isVisible());
    QVERIFY(!rig.frame->contentFrame()->isVisible());
    // Activating with true switches the mask on without a click. Deactivating must then also
    // forget the image size and the source image, so nothing is left over for the next picture.
    rig.frame->activate(QSize(100, 100), true);
    QVERIFY(rig.item->isVisible());
    rig.frame->deactivate();
    QVERIFY(!rig.item->isVisible());
    QVERIFY(!rig.frame->imageSize().isValid());
    QVERIFY(rig.item->context()->sourceImage().isNull());
}

void TestMaskContext::frameFillClearInvertSetTheBrush()
{
    FrameRig rig;
    rig.clickMode(EditorMaskControlFrame::BrushMode);
    QCOMPARE(rig.item->brushMode(), 1);
    rig.clickBrush(EditorMaskControlFrame::FillButton);
    QVERIFY(allBytes(rig.bitmap(), 255));
    // On a full mask there is nothing to add, so the frame switches to erasing, and clearing
    // switches back to painting.
    QCOMPARE(rig.item->eraseMode(), 1);
    QCOMPARE(rig.frame->brushTabs()->currentId(), int(EditorMaskControlFrame::EraseTab));
    // Inverting the full mask leaves nothing, so the brush paints again.
    FrameRig::clickWidget(rig.frame->invertButton());
    QVERIFY(allBytes(rig.bitmap(), 0));
    QCOMPARE(rig.item->eraseMode(), 0);
    QVERIFY(!rig.item->hasMask());
    FrameRig::clickWidget(rig.frame->invertButton());
    QVERIFY(allBytes(rig.bitmap(), 255));
    QCOMPARE(rig.item->eraseMode(), 1);
    rig.clickBrush(EditorMaskControlFrame::ClearButton);
    QVERIFY(allBytes(rig.bitmap(), 0));
    QCOMPARE(rig.item->eraseMode(), 0);
    QCOMPARE(rig.frame->brushTabs()->currentId(), int(EditorMaskControlFrame::PaintTab));
    rig.clickBrush(EditorMaskControlFrame::EraseTab);
    QCOMPARE(rig.item->eraseMode(), 1);
    // A gradient mode hides the brush controls; inverting then turns the shape round.
    rig.clickMode(EditorMaskControlFrame::LinearMode);
    QCOMPARE(rig.item->brushMode(), 0);
    QCOMPARE(rig.item->shapeMode(), 1);
    QVERIFY(!rig.frame->brushFrame()->isVisible());
    // Compares with the state before the click, so the test does not depend on how a new gradient
    // starts out.
    const bool inverted = rig.item->rubberBand()->parameters().value("inverted").toBool();
    FrameRig::clickWidget(rig.frame->invertButton());
    QCOMPARE(rig.item->rubberBand()->parameters().value("inverted").toBool(), !inverted);
    // The invert went to the gradient alone; the brush layer is still as the clear button left it.
    QVERIFY(allBytes(rig.bitmap(), 0));
}

void TestMaskContext::frameKeys_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("hardness");
    QTest::addColumn<bool>("used");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<int>("expectedHardness");
    QTest::addColumn<int>("eraseMode");
    // The size ends at 60 and 0. A key that meets an end still counts as used, so it does not go
    // on to another handler.
    QTest::newRow("] to the maximum") << QKeySequence(Qt::Key_BracketRight) << 59 << 50 << true << 60 << 50 << 0;
    QTest::newRow("] stays at the maximum") << QKeySequence(Qt::Key_BracketRight) << 60 << 50 << true << 60 << 50 << 0;
    QTest::newRow("[ stays at 0") << QKeySequence(Qt::Key_BracketLeft) << 1 << 50 << true << 0 << 50 << 0;
    // Shift moves the hardness in steps of 2, so 50 becomes 48, and 99 stops at 100 instead of
    // reaching 101.
    QTest::newRow("shift [ softens") << QKeySequence(Qt::SHIFT | Qt::Key_BracketLeft) << 30 << 50 << true << 30 << 48 << 0;
    QTest::newRow("shift ] hardens") << QKeySequence(Qt::SHIFT | Qt::Key_BracketRight) << 30 << 99 << true << 30 << 100
                                     << 0;
    QTest::newRow("- erases") << QKeySequence(Qt::Key_Minus) << 30 << 50 << true << 30 << 50 << 1;
    // A key that would change nothing is reported as not used, which leaves it to others.
    QTest::newRow("+ already paints") << QKeySequence(Qt::Key_Plus) << 30 << 50 << false << 30 << 50 << 0;
    QTest::newRow("other key") << QKeySequence(Qt::Key_Q) << 30 << 50 << false << 30 << 50 << 0;
    QTest::newRow("empty sequence") << QKeySequence() << 30 << 50 << false << 30 << 50 << 0;
}

void TestMaskContext::frameKeys()
{
    QFETCH(QKeySequence, key);
    QFETCH(int, size);
    QFETCH(int, hardness);
    QFETCH(bool, used);
    QFETCH(int, expectedSize);
    QFETCH(int, expectedHardness);
    QFETCH(int, eraseMode);
    FrameRig rig;
    rig.clickMode(EditorMaskControlFrame::BrushMode);
    // Set through the sliders, so the values reach the item in the same way as from a user.
    rig.frame->sizeSlider()->setValue(size);
    rig.frame->hardnessSlider()->setValue(hardness);
    QCOMPARE(rig.frame->keyPressed(key), used);
    QCOMPARE(rig.frame->sizeSlider()->intValue(), expectedSize);
    // Slider and item must agree; a key that changed just one of them would let the display and
    // the brush drift apart.
    QCOMPARE(rig.item->brushSize(), expectedSize);
    QCOMPARE(rig.item->hardness(), expectedHardness);
    QCOMPARE(rig.item->eraseMode(), eraseMode);
}

void TestMaskContext::frameSlidersPaintAStroke()
{
    FrameRig rig;
    rig.clickMode(EditorMaskControlFrame::BrushMode);
    // Empties the layer and also puts the brush into paint mode, so what is found later comes from
    // the stroke.
    rig.clickBrush(EditorMaskControlFrame::ClearButton);
    // Out-of-range values stop at the sliders' ends before they reach the item.
    rig.frame->sizeSlider()->setValue(10);
    rig.frame->hardnessSlider()->setValue(150);
    QCOMPARE(rig.item->brushSize(), 10);
    QCOMPARE(rig.item->hardness(), 100);
    // The 4 key selects the brush without using the key up; 1 goes back to the circle.
    QVERIFY(!rig.frame->keyPressed(QKeySequence(Qt::Key_1)));
    QCOMPARE(rig.item->brushMode(), 0);
    QVERIFY(!rig.frame->keyPressed(QKeySequence(Qt::Key_4)));
    QCOMPARE(rig.item->brushMode(), 1);
    // The end of a stroke is seen through this signal. The spy must exist before the press, or a
    // quick stroke could be missed.
    QSignalSpy done(rig.item, &EditorMaskItem::hideWaitingRequested);
    mouse(rig.item, QEvent::GraphicsSceneMousePress, QPointF(30, 50));
    mouse(rig.item, QEvent::GraphicsSceneMouseMove, QPointF(70, 50));
    mouse(rig.item, QEvent::GraphicsSceneMouseRelease, QPointF(70, 50));
    // Keeps the event loop running until the stroke is finished. Reading the bitmap straight after
    // the release could still show the old pixels.
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    // A hard brush of radius 10 along y = 50 from x = 30 to 70.
    const QImage bitmap = rig.bitmap();
    QCOMPARE(int(bitmap.constScanLine(50)[50]), 255);
    // Row 57 is 7 away from the line, inside the radius of 10, and row 63 is 13 away. Columns 15
    // and 85 lie 15 beyond the ends of the stroke, past its round caps.
    QCOMPARE(int(bitmap.constScanLine(57)[50]), 255);
    QCOMPARE(int(bitmap.constScanLine(63)[50]), 0);
    QCOMPARE(int(bitmap.constScanLine(50)[15]), 0);
    QCOMPARE(int(bitmap.constScanLine(50)[85]), 0);
    // Erasing through the - key takes the middle out again.
    QVERIFY(rig.frame->keyPressed(QKeySequence(Qt::Key_Minus)));
    // Press and release without a move leave a single dab, which takes out x 40 to 60 on this row.
    // Column 33 is 17 away from its centre and keeps its paint.
    mouse(rig.item, QEvent::GraphicsSceneMousePress, QPointF(50, 50));
    mouse(rig.item, QEvent::GraphicsSceneMouseRelease, QPointF(50, 50));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
    QCOMPARE(int(rig.bitmap().constScanLine(50)[50]), 0);
    QCOMPARE(int(rig.bitmap().constScanLine(50)[33]), 255);
}

void TestMaskContext::frameShowMaskFollowsTheItem()
{
    FrameRig rig;
    rig.item->setShowMask(true);
    // The link runs both ways: a change on the item moves the button, and a click on the button
    // changes the item.
    QVERIFY(rig.frame->showMaskButton()->isChecked());
    FrameRig::clickWidget(rig.frame->showMaskButton());
    QVERIFY(!rig.item->isShowMask());
    // The S key does its work and still returns false, so the return value does not tell whether
    // something changed.
    QVERIFY(!rig.frame->keyPressed(QKeySequence(Qt::Key_S)));
    QVERIFY(rig.item->isShowMask());
    QVERIFY(rig.frame->showMaskButton()->isChecked());
    // The enable key toggles the switch but leaves the key to the page.
    QVERIFY(!rig.frame->keyPressed(QKeySequence(Qt::Key_M)));
    QVERIFY(!rig.frame->isMaskOn());
    QVERIFY(!rig.item->isVisible());
}

void TestMaskContext::historyUndoRedoThroughTheFrame()
{
    FrameRig rig;
    rig.clickMode(EditorMaskControlFrame::BrushMode);
    rig.clickBrush(EditorMaskControlFrame::FillButton);
    rig.item->addToHistory();
    const QImage full = rig.bitmap();
    rig.frame->setMaskBitmap(leftHalf(QSize(100, 100)));
    rig.item->addToHistory();
    // Adding the same mask twice in a row leaves one entry. This is why the full mask is found at
    // index 2 further down and not at 3.
    rig.item->addToHistory();
    // A cleared brush mask has nothing to keep.
    rig.clickBrush(EditorMaskControlFrame::ClearButton);
    rig.item->addToHistory();
    rig.clickMode(EditorMaskControlFrame::ReflectedMode);
    rig.item->addToHistory();
    QCOMPARE(maskHistoryMask(0).value("mode").toString(), QStringLiteral("shape"));
    QCOMPARE(maskHistoryMask(1).value("bitmapImage").value<QImage>(), leftHalf(QSize(100, 100)));
    QCOMPARE(maskHistoryMask(2).value("bitmapImage").value<QImage>(), full);
    // The thumbnail shows the mask in dark red.
    const QImage thumbnail = maskHistoryThumbnails().at(1);
    // The half mask fills columns 0 to 63 of the 128, so x = 20 shows the colour and x = 108 stays
    // transparent.
    QCOMPARE(thumbnail.size(), QSize(128, 128));
    QCOMPARE(thumbnail.pixel(20, 64), qRgb(145, 16, 16));
    QCOMPARE(qAlpha(thumbnail.pixel(108, 64)), 0);

    EditorMaskHistoryFrame history(rig.item);
    QList<CoIconButton*> buttons;
    for (CoIconButton* button : history.findChildren<CoIconButton*>())
        if (button->property("_index").isValid())
            buttons.append(button);
    // Three entries come from this test and seven from the list an earlier slot filled.
    QCOMPARE(buttons.size(), 10);
    auto button = [&](int index) {
        for (CoIconButton* b : buttons)
            if (b->property("_index").toInt() == index)
                return b;
        // The cast gives both returns of the lambda the same type; a bare nullptr would not
        // compile.
        return static_cast<CoIconButton*>(nullptr);
    };
    auto* grid = qobject_cast<QGridLayout*>(history.layout());
    QVERIFY(grid);
    // Position 1 * 2 + 1 = 3: entries run from left to right and then down.
    QCOMPARE(grid->itemAtPosition(1, 1)->widget(), button(3));
    QSignalSpy selected(&history, &EditorMaskHistoryFrame::historySelected);
    QSignalSpy loaded(rig.item, &EditorMaskItem::maskLoaded);
    // Back two steps to the full mask: the frame follows into brush mode.
    button(2)->click();
    QCOMPARE(selected.count(), 1);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(rig.bitmap(), full);
    QCOMPARE(rig.item->brushMode(), 1);
    QCOMPARE(rig.frame->modeTabs()->currentId(), int(EditorMaskControlFrame::BrushMode));
    QVERIFY(rig.frame->brushFrame()->isVisible());
    // And forward again to the half mask and the reflected gradient.
    button(1)->click();
    // Index 1 still means the half mask, so loading an entry neither reorders the list nor adds to
    // it.
    QCOMPARE(rig.bitmap(), leftHalf(QSize(100, 100)));
    button(0)->click();
    QCOMPARE(rig.item->brushMode(), 0);
    QCOMPARE(rig.item->shapeMode(), 2);
    QCOMPARE(rig.frame->modeTabs()->currentId(), int(EditorMaskControlFrame::ReflectedMode));
    // Indexes outside the list are ignored.
    rig.item->selectHistory(-1);
    rig.item->selectHistory(10);
    // Three clicks made three loads, and the two calls with a bad index added none.
    QCOMPARE(loaded.count(), 3);
}

// The button after the four mode icons reads "..." and draws it on its face.
void TestMaskContext::menuButtonShowsItsDots()
{
    FrameRig rig;
    auto* menu = qobject_cast<CoIconButton*>(rig.frame->modeTabs()->widget(EditorMaskControlFrame::MenuButton));
    QVERIFY(menu);
    QCOMPARE(menu->text(), QStringLiteral("..."));
    // Waits until the window is really on screen, so the button has its final size and look when
    // it is grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(rig.frame));
    const QImage face = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(face.width() > 8 && face.height() > 8);
    // Inside the border: the most common colour is the face; the dots are what differs from it.
    QHash<QRgb, int> counts;
    // Leaves out 3 pixels on each side, where the border would otherwise count as drawing.
    for (int y = 3; y < face.height() - 3; ++y)
        for (int x = 3; x < face.width() - 3; ++x)
            ++counts[face.pixel(x, y)];
    // Works as a start value because RGB32 pixels are opaque and so never equal 0: the count
    // looked up for it is 0 and the first colour wins.
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    int drawn = 0;
    for (int y = 3; y < face.height() - 3; ++y)
        for (int x = 3; x < face.width() - 3; ++x) {
            const QRgb p = face.pixel(x, y);
            // The limit of 60 grey levels ignores faint shading of the face and counts what
            // clearly stands out.
            if (qAbs(qGray(p) - qGray(ground)) > 60)
                ++drawn;
        }
    QVERIFY2(drawn >= 3, qPrintable(QString::number(drawn)));
}

void TestMaskContext::historyMenuOpensThePopup()
{
    FrameRig rig;
    rig.clickMode(EditorMaskControlFrame::BrushMode);
    auto mask = [](int value) { return EditorMaskContext::bitmapMaskMap(QSize(3, 3), alphaImage(3, 3, value)); };
    // Ten pushes replace the whole list, so its content no longer depends on earlier slots. The
    // newest mask, of value 109, ends up at index 0.
    for (int i = 0; i < 10; ++i)
        pushMaskHistory(mask(100 + i), marked(i));
    QCOMPARE(maskHistoryCount(), 10);
    bool menuSeen = false;
    QStringList enabled;
    // The click below does not return while the menu is open, because exec runs its own event
    // loop. The timer is set beforehand and fires inside that loop; its references stay valid
    // because the function is still waiting there.
    QTimer::singleShot(0, [&] {
        auto* menu = rig.frame->findChild<QMenu*>();
        if (!menu)
            return;
        menuSeen = true;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isEnabled())
                enabled.append(action->text());
        // The last entry is the history.
        QTest::keyClick(menu, Qt::Key_Up);
        QTest::keyClick(menu, Qt::Key_Return);
        // Never left open: exec would wait for ever.
        if (menu->isVisible())
            menu->close();
    });
    FrameRig::clickWidget(rig.frame->modeTabs()->widget(EditorMaskControlFrame::MenuButton));
    QVERIFY(menuSeen);
    // Looks the texts up through the translator as well, so the test holds in any language.
    QVERIFY(enabled.contains(QCoreApplication::translate("", "mask/copy")));
    QVERIFY(enabled.contains(QCoreApplication::translate("", "mask/history") + "..."));
    EditorMaskHistoryFrame* history = nullptr;
    QTRY_VERIFY((history = rig.frame->findChild<EditorMaskHistoryFrame*>()) != nullptr);
    QSignalSpy loaded(rig.item, &EditorMaskItem::maskLoaded);
    // The validity check matters: a button without the property would read as index 0 and be
    // clicked too.
    for (CoIconButton* button : history->findChildren<CoIconButton*>())
        if (button->property("_index").toInt() == 0 && button->property("_index").isValid())
            button->click();
    QCOMPARE(loaded.count(), 1);
    // The 3 x 3 mask is uniform, so scaled up to 100 x 100 it still reads 109 in the middle.
    QCOMPARE(int(rig.bitmap().constScanLine(50)[50]), 109);
    // Choosing closes the popup, which deletes itself.
    QTRY_VERIFY(!rig.frame->findChild<EditorMaskHistoryFrame*>());
}

// Provides a main function with a QApplication, which the widgets need, and runs the slots. The
// place of a slot's body in the file does not matter, so maskSourceRecord below is still the first
// to run.
QTEST_MAIN(TestMaskContext)
void TestMaskContext::maskSourceRecord()
{
    MaskSource record;
    QVERIFY(record.source.isNull() && record.mask.isNull());
    // A new mask is zeroed; the check reads the last pixel, (5, 3) of 6 x 4, to show that the
    // whole image was cleared.
    record.allocateMask(QSize(6, 4));
    QCOMPARE(record.mask.format(), QImage::Format_Alpha8);
    QCOMPARE(record.mask.size(), QSize(6, 4));
    QCOMPARE(record.mask.pixelColor(5, 3).alpha(), 0);
    record.allocateSource(QSize(3, 2));
    QCOMPARE(record.source.format(), QImage::Format_ARGB32_Premultiplied);
    // The last pixel of 3 x 2 again, with 0 meaning fully transparent.
    QCOMPARE(record.source.pixel(2, 1), 0u);
    // A new source releases the mask drawn for the old one.
    QImage photo(5, 5, QImage::Format_ARGB32_Premultiplied);
    photo.fill(Qt::red);
    record.setSource(photo);
    QCOMPARE(record.source, photo);
    // The 6 x 4 mask from above would not fit the new 5 x 5 picture, so after setSource a mask has
    // to be allocated anew before it can be drawn on.
    QVERIFY(record.mask.isNull());
    record.clear();
    QVERIFY(record.source.isNull() && record.mask.isNull());
}

#include "tst_maskcontext.moc"
