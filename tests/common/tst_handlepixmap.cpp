/*
 * Checks the handle images that graphicsHandlePixmap picks by type number, and the helpers that
 * measure and draw them. QtTest calls init before each test, so every test starts from the same
 * theme and a pixel ratio of 1.0. The size and drawing tests are split into a _data method that
 * fills a table and a method that runs once per row. The drawing test paints onto an image in
 * memory and reads the pixels back.
 */
#include "common/graphics/HandlePixmap.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"

#include "TestSupport.h"

#include <QPainter>
#include <QtTest>

class TestHandlePixmap : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void sizesByType_data();
    void sizesByType();
    void unknownTypeIsTheSmallHandle();
    void doubleResolutionKeepsLogicalSize();
    void radiusAndExtent();
    void drawsCentredOnWholePixels_data();
    void drawsCentredOnWholePixels();
};

void TestHandlePixmap::init()
{
    // The theme images straight from the source tree.
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    QVERIFY(selectTheme("basic"));
    setHiDpiImagesEnabled(true);
    // The ratio is shared state: doubleResolutionKeepsLogicalSize leaves it at 2.0, and without
    // this line later tests would get 26 pixel images.
    setCachedDevicePixelRatio(1.0);
}

void TestHandlePixmap::cleanupTestCase()
{
    setCachedDevicePixelRatio(0);
    setExternalResourcePath(QString());
}

void TestHandlePixmap::sizesByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("side");
    QTest::newRow("0 small") << 0 << 13;
    QTest::newRow("1 small second style") << 1 << 13;
    QTest::newRow("2 small grey") << 2 << 13;
    QTest::newRow("3 small red") << 3 << 13;
    QTest::newRow("4 big") << 4 << 19;
    QTest::newRow("5 big grey") << 5 << 19;
    QTest::newRow("6 move") << 6 << 21;
}

void TestHandlePixmap::sizesByType()
{
    QFETCH(int, type);
    QFETCH(int, side);
    const HandlePixmap handle = graphicsHandlePixmap(type);
    QVERIFY(!handle.pixmap.isNull());
    QCOMPARE(handle.size, QSize(side, side));
    // The image has as many pixels as the logical size only because init set the ratio to 1.0.
    QCOMPARE(handle.pixmap.size(), QSize(side, side));
}

void TestHandlePixmap::unknownTypeIsTheSmallHandle()
{
    const QImage small = graphicsHandlePixmap(0).pixmap.toImage();
    QCOMPARE(graphicsHandlePixmap(9).pixmap.toImage(), small);
    QCOMPARE(graphicsHandlePixmap(-1).pixmap.toImage(), small);
    // Type 3 is also 13 pixels wide, so this shows that the comparisons above tell pictures apart,
    // not just sizes.
    QVERIFY(graphicsHandlePixmap(3).pixmap.toImage() != small);
}

void TestHandlePixmap::doubleResolutionKeepsLogicalSize()
{
    setCachedDevicePixelRatio(2.0);
    const HandlePixmap handle = graphicsHandlePixmap(0);
    QCOMPARE(handle.pixmap.size(), QSize(26, 26));
    QCOMPARE(handle.pixmap.devicePixelRatio(), 2.0);
    QCOMPARE(handle.size, QSize(13, 13));
    // The radius comes from the logical size, 13 / 2 = 6; the 26 image pixels would give 13.
    QCOMPARE(handleRadius(handle), 6);
}

void TestHandlePixmap::radiusAndExtent()
{
    HandlePixmap handle;
    handle.size = QSize(13, 13);
    QCOMPARE(handleRadius(handle), 6);
    QCOMPARE(handleExtent(handle), 13);
    // With unequal sides the longer one counts: the extent is 21 and the radius 21 / 2 = 10.
    handle.size = QSize(8, 21);
    QCOMPARE(handleRadius(handle), 10);
    QCOMPARE(handleExtent(handle), 21);
}

void TestHandlePixmap::drawsCentredOnWholePixels_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("expected");
    // int(cx - w s / 2) for the top-left corner.
    QTest::newRow("scale 1 at (20, 20)") << QPointF(20, 20) << 1.0 << QRect(13, 13, 13, 13);
    // 20.9 - 6.5 = 14.4 gives 14 and 10.2 - 6.5 = 3.7 gives 3, where rounding would give 4.
    QTest::newRow("fraction truncated") << QPointF(20.9, 10.2) << 1.0 << QRect(14, 3, 13, 13);
    QTest::newRow("scale 2 doubles it") << QPointF(20, 20) << 2.0 << QRect(7, 7, 26, 26);
}

void TestHandlePixmap::drawsCentredOnWholePixels()
{
    QFETCH(QPointF, centre);
    QFETCH(double, scale);
    QFETCH(QRect, expected);
    // A fully opaque handle shows exactly where it lands.
    HandlePixmap handle;
    QImage solid(13, 13, QImage::Format_ARGB32_Premultiplied);
    solid.fill(0xff102030u);
    handle.pixmap = QPixmap::fromImage(solid);
    handle.size = QSize(13, 13);
    QImage canvas(48, 48, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        drawHandlePixmap(handle, &painter, centre, scale);
    }
    // Starts null and grows to the bounding box of the opaque pixels.
    QRect painted;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(canvas.pixel(x, y)) == 255)
                painted |= QRect(x, y, 1, 1);
    QCOMPARE(painted, expected);
    // The other overload is the same.
    QImage again(48, 48, QImage::Format_ARGB32_Premultiplied);
    again.fill(0);
    {
        QPainter painter(&again);
        drawHandlePixmap(handle, &painter, centre.x(), centre.y(), scale);
    }
    QCOMPARE(again, canvas);
}

QTEST_MAIN(TestHandlePixmap)
#include "tst_handlepixmap.moc"
