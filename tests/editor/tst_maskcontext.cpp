#include "editor/brushengine/FilterBrushBlurWorker.h"
#include "editor/filter/FilterMaskWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/mask/EditorMaskContext.h"
#include "editor/mask/MaskClipboard.h"
#include "editor/mask/MaskSource.h"
#include "editor/project/ProjectWriter.h"

#include <QDataStream>
#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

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
    QImage source(size, QImage::Format_ARGB32_Premultiplied);
    source.fill(qRgb(0, 0, 0));
    QImage filtered(size, QImage::Format_ARGB32_Premultiplied);
    filtered.fill(qRgb(255, 255, 255));
    FilterWorkerController controller(3);
    FilterMaskWorker worker;
    worker.setController(&controller);
    return worker.blendThroughMask(source, filtered, mask, 0, 100, false);
}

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

QByteArray streamWithEntry(const QString& name, const QByteArray& bytes)
{
    ProjectWriter writer;
    writer.addData(name, bytes);
    return writer.toData();
}

} // namespace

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
};

void TestMaskContext::contrastTable_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    for (int i : {0, 10, 20})
        QTest::addRow("%d is 0", i) << i << 0;
    for (int i : {235, 245, 255})
        QTest::addRow("%d is 255", i) << i << 255;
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
    QCOMPARE(int(FilterBrushBlurWorker::contrastTable()[size_t(in)]), out);
    // Through the kernel: a flat mask stays flat under the blur, so only the table acts.
    const QImage blurred = blurOn(3, alphaImage(24, 20, in), 4.0);
    QCOMPARE(blurred.format(), QImage::Format_Alpha8);
    QCOMPARE(blurred.size(), QSize(24, 20));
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
    const QImage mask = alphaImage(33, 17, value);
    QCOMPARE(blurOn(4, mask, 6.5), mask);
    QImage argb(16, 16, QImage::Format_ARGB32_Premultiplied);
    argb.fill(qRgba(10, 20, 30, 200));
    const QImage back = blurOn(4, argb, 6.5);
    QCOMPARE(back.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(back, argb);
}

void TestMaskContext::blurSameOnAnyBandCount()
{
    QImage mask = alphaImage(97, 61, 0);
    {
        QPainter painter(&mask);
        painter.setPen(QPen(Qt::black, 14, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(10, 10, 80, 50);
    }
    const QImage one = blurOn(1, mask, 7.5);
    QVERIFY(one != mask);
    // The edge is softened: somewhere between the stroke and the background lies a middle value.
    bool middle = false;
    for (int x = 0; x < 97 && !middle; ++x)
        middle = one.constScanLine(30)[x] > 20 && one.constScanLine(30)[x] < 235;
    QVERIFY(middle);
    QCOMPARE(blurOn(3, mask, 7.5), one);
    QCOMPARE(blurOn(16, mask, 7.5), one);
}

void TestMaskContext::strokeRadii_data()
{
    QTest::addColumn<int>("hardness");
    QTest::addColumn<double>("blur");
    QTest::addColumn<double>("draw");
    QTest::newRow("100 is hard") << 100 << 0.0 << 40.0;
    QTest::newRow("0 blurs by the radius") << 0 << 40.0 << 20.0;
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
    context.invert();
    QCOMPARE(context.bitmap(), alphaImage(20, 10, 0));
    QVERIFY(context.isEmpty());
    QVERIFY(!context.hasMask());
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
    empty.invert();
    QVERIFY(empty.bitmap().isNull());
    QVERIFY(!empty.hasMask());
}

void TestMaskContext::bitmapFitsCentred()
{
    EditorMaskContext context;
    context.setSize(QSize(400, 400));
    context.fill();
    context.load(EditorMaskContext::bitmapMaskMap(QSize(200, 100), alphaImage(200, 100, 77)));
    const QImage bitmap = context.bitmap();
    QCOMPARE(context.mode(), QStringLiteral("brush"));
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
    QCOMPARE(int(context.bitmap().constScanLine(50)[10]), 255);
    QCOMPARE(int(context.bitmap().constScanLine(350)[390]), 255);
    QCOMPARE(int(context.bitmap().constScanLine(150)[10]), 30);
    QVariantMap map = context.toMap();
    QCOMPARE(map.value("mode").toString(), QStringLiteral("brush"));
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
        painter.fillRect(0, 0, 400, 800, Qt::black);
    }
    context.setBitmap(big);
    QCOMPARE(int(context.bitmap().constScanLine(50)[10]), 255);
    QCOMPARE(int(context.bitmap().constScanLine(50)[90]), 0);
}

void TestMaskContext::circularShapeInsideOutside()
{
    const QVariantMap mask{{"mode", "shape"}, {"shapeParameters", circularShape(QSizeF(200, 200), QPointF(100, 100), 30, 70)}};
    const QImage out = blendThrough(mask, QSize(200, 200));
    QCOMPARE(qRed(out.pixel(100, 100)), 0);
    QCOMPARE(qRed(out.pixel(115, 100)), 0);
    QCOMPARE(qRed(out.pixel(2, 2)), 255);
    QCOMPARE(qRed(out.pixel(100, 185)), 255);
    const int between = qRed(out.pixel(150, 100));
    QVERIFY2(between > 0 && between < 255, qPrintable(QString::number(between)));
    QVariantMap invertedShape = circularShape(QSizeF(200, 200), QPointF(100, 100), 30, 70);
    invertedShape["inverted"] = true;
    const QImage inv = blendThrough({{"mode", "shape"}, {"shapeParameters", invertedShape}}, QSize(200, 200));
    QCOMPARE(qRed(inv.pixel(100, 100)), 255);
    QCOMPARE(qRed(inv.pixel(2, 2)), 0);
}

void TestMaskContext::shapeScalesWithTarget()
{
    // Drawn in 100 x 50, rendered into 200 x 150: radii double, the centre goes to (100, 75).
    const QVariantMap shape = circularShape(QSizeF(100, 50), QPointF(50, 25), 10, 20);
    const QImage out = blendThrough({{"mode", "shape"}, {"shapeParameters", shape}}, QSize(200, 150));
    QCOMPARE(qRed(out.pixel(100, 75)), 0);
    QCOMPARE(qRed(out.pixel(100 + 18, 75)), 0);
    QCOMPARE(qRed(out.pixel(100 + 42, 75)), 255);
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
    context.setBrushRadius(10);
    context.setHardness(50);
    context.beginStroke();
    QPainterPath path(QPointF(30, 40));
    path.lineTo(90, 40);
    FilterWorkerController controller(3);
    const QRectF changed = context.renderStroke(path, &controller, 0, 100);
    // Grown by draw radius 7.5 and blur radius 5, aligned outward.
    QCOMPARE(changed, QRectF(17, 27, 86, 26));
    context.addStrokePath(path);
    context.copyStrokeRegion(changed.toAlignedRect());
    const QImage layer = context.strokeLayer();
    QCOMPARE(int(layer.constScanLine(40)[60]), 255);
    QCOMPARE(int(layer.constScanLine(5)[60]), 0);
    const int edge = layer.constScanLine(47)[60];
    QVERIFY2(edge > 0 && edge < 255, qPrintable(QString::number(edge)));
    context.mergeStroke(true);
    context.commitStroke();
    QCOMPARE(int(context.bitmap().constScanLine(40)[60]), 255);
    QVERIFY(context.strokePath().isEmpty());
    // Erasing the same stroke takes the coverage away again.
    context.beginStroke();
    context.renderStroke(path, &controller, 0, 100);
    context.copyStrokeRegion(changed.toAlignedRect());
    context.mergeStroke(false);
    QCOMPARE(int(context.bitmap().constScanLine(40)[60]), 0);
}

void TestMaskContext::replayBrushMaskMixes()
{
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
    QCOMPARE(qRed(out.pixel(5, 20)), 255);
    QCOMPARE(qRed(out.pixel(35, 20)), 0);
    QCOMPARE(qRed(out.pixel(5, 3)), 0);
    QCOMPARE(qRed(out.pixel(5, 36)), 0);
}

void TestMaskContext::clipboardRoundTrip()
{
    QImage bitmap = alphaImage(8, 6, 0);
    bitmap.scanLine(2)[3] = 200;
    const QByteArray data = maskClipboardData(EditorMaskContext::bitmapMaskMap(bitmap.size(), bitmap));
    QVariantMap mask;
    QVERIFY(readMaskClipboardData(data, &mask));
    QCOMPARE(mask.value("mode").toString(), QStringLiteral("brush"));
    QCOMPARE(mask.value("size").toSize(), QSize(8, 6));
    const QImage back = mask.value("bitmapImage").value<QImage>().convertToFormat(QImage::Format_Alpha8);
    QCOMPARE(back, bitmap);
    const QVariantMap shape{{"mode", "shape"}, {"shapeParameters", circularShape(QSizeF(10, 10), QPointF(5, 5), 1, 4)}};
    QVariantMap shapeBack;
    QVERIFY(readMaskClipboardData(maskClipboardData(shape), &shapeBack));
    QCOMPARE(shapeBack.value("shapeParameters").toMap().value("center").toPointF(), QPointF(5, 5));
}

void TestMaskContext::clipboardRefusesMalformed_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = maskClipboardData(EditorMaskContext::bitmapMaskMap(QSize(4, 4), alphaImage(4, 4, 9)));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a container") << QByteArray("{\"version\":421}");
    QTest::newRow("truncated") << good.left(good.size() / 2);
    QTest::newRow("no entry") << streamWithEntry("other.json", "{}");
    QTest::newRow("entry not json") << streamWithEntry("dmxmask.json", "\x01\x02garbage");
    QTest::newRow("version 420") << streamWithEntry("dmxmask.json", R"({"version":{"_t":"int","_v":"420"},"mask":{}})");
    QTest::newRow("mask not a map") << streamWithEntry("dmxmask.json", R"({"version":{"_t":"int","_v":"421"},"mask":3})");
    {
        // A stream whose header declares a huge entry count and an entry of gigabytes.
        QByteArray bytes = good.left(8);
        QDataStream stream(&bytes, QIODevice::Append);
        stream.setVersion(QDataStream::Qt_5_12);
        stream << qint32(0x7fffffff) << QString("dmxmask.json") << quint32(0x7ffffff0);
        QTest::newRow("overrunning count and size") << bytes;
    }
}

void TestMaskContext::clipboardRefusesMalformed()
{
    QFETCH(QByteArray, data);
    QVariantMap mask{{"kept", true}};
    QVERIFY(!readMaskClipboardData(data, &mask));
    QCOMPARE(mask, QVariantMap({{"kept", true}}));
}

QTEST_MAIN(TestMaskContext)
void TestMaskContext::maskSourceRecord()
{
    MaskSource record;
    QVERIFY(record.source.isNull() && record.mask.isNull());
    record.allocateMask(QSize(6, 4));
    QCOMPARE(record.mask.format(), QImage::Format_Alpha8);
    QCOMPARE(record.mask.size(), QSize(6, 4));
    QCOMPARE(record.mask.pixelColor(5, 3).alpha(), 0);
    record.allocateSource(QSize(3, 2));
    QCOMPARE(record.source.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(record.source.pixel(2, 1), 0u);
    // A new source releases the mask drawn for the old one.
    QImage photo(5, 5, QImage::Format_ARGB32_Premultiplied);
    photo.fill(Qt::red);
    record.setSource(photo);
    QCOMPARE(record.source, photo);
    QVERIFY(record.mask.isNull());
    record.clear();
    QVERIFY(record.source.isNull() && record.mask.isNull());
}

#include "tst_maskcontext.moc"
