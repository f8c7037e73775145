// The exemplar inpainting engine: its work rectangle, level choice, search windows, priority
// terms, and holes in flat and striped pictures filled through the inpaint worker's method 0.
#include "editor/brushengine/engines/BrushInpaintExemplarEngine.h"
#include "editor/brushengine/FilterInpaintWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

// The hole becomes alpha 255 and the rest stays 0. The temporary painter is destroyed at the end
// of its statement, so painting has finished before the image is returned. An empty rectangle
// leaves an all-zero mask.
QImage maskOf(const QSize& size, const QRect& hole)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    QPainter(&mask).fillRect(hole, Qt::white);
    return mask;
}

QImage flat(const QSize& size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

class TestInpaintExemplar : public QObject {
    Q_OBJECT
private slots:
    void workRectangleAndLevels_data();
    void workRectangleAndLevels();
    void searchWindows_data();
    void searchWindows();
    void priorityTerms();
    void holesAreFilled_data();
    void holesAreFilled();
    void emptyOrForeignMaskLeavesThePhoto();
};

// The expected rectangles fit a margin of rate times (last - first), plus 7 more pixels on the
// left and top. For columns 20 to 29 at 0.5 the margin is 4.5: 15.5 is cut to 15 and less 7 gives
// 8, 33.5 is cut to 33, and 8 to 33 is 26 wide.
void TestInpaintExemplar::workRectangleAndLevels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("hole");
    QTest::addColumn<float>("margin");
    QTest::addColumn<QRect>("work");
    QTest::addColumn<int>("scale");
    QTest::newRow("10 x 10") << QSize(60, 60) << QRect(20, 20, 10, 10) << 0.5f << QRect(8, 8, 26, 26) << 0;
    QTest::newRow("columns 100 to 200") << QSize(320, 80) << QRect(100, 30, 101, 10) << 0.5f
                                        << QRect(43, 18, 208, 26) << 0;
    QTest::newRow("100 x 100") << QSize(260, 260) << QRect(60, 60, 100, 100) << 0.5f << QRect(3, 3, 206, 206) << 4;
    QTest::newRow("no margin") << QSize(60, 60) << QRect(20, 20, 10, 10) << 0.0f << QRect(13, 13, 17, 17) << 0;
}

// Built with factor 0, the engine chooses the factor itself, and it is read after prepareLevels().
// A coarse request may be filled only for a factor above 1; for 260 x 260 and factor 4 the coarse
// image is then 65 x 65.
void TestInpaintExemplar::workRectangleAndLevels()
{
    QFETCH(QSize, size);
    QFETCH(QRect, hole);
    QFETCH(float, margin);
    QFETCH(QRect, work);
    QFETCH(int, scale);
    BrushInpaintExemplarEngine engine(0);
    engine.setMarginRate(margin);
    engine.setSource(flat(size, qRgb(10, 20, 30)), maskOf(size, hole));
    engine.initMask(false);
    QCOMPARE(engine.fine().workRect, work);
    QCOMPARE(engine.fine().total, hole.width() * hole.height());
    engine.prepareLevels();
    QCOMPARE(engine.scale(), scale);
    QVariantMap map;
    QCOMPARE(engine.fillCoarseSourceRequest(map), scale > 1);
    if (scale > 1)
        QCOMPARE(engine.coarseImage().size(), size / scale);
}

// All expected windows fit the radius divided by the level's factor and held within 6 to 60:
// radius 3 rises to 6, 100 drops to 60, and 100 / 4 = 25 stays as it is on the coarse level.
void TestInpaintExemplar::searchWindows_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("fine");
    QTest::addColumn<int>("coarse");
    QTest::newRow("radius 3") << 3 << 1 << 6 << 6;
    QTest::newRow("radius 100") << 100 << 1 << 60 << 60;
    QTest::newRow("radius 100, factor 4") << 100 << 4 << 60 << 25;
}

// The calls with false set up the fine level and come before prepareLevels(); those with true set
// up the coarse level and come after it. The windows are read once run() has returned.
void TestInpaintExemplar::searchWindows()
{
    QFETCH(int, radius);
    QFETCH(int, scale);
    QFETCH(int, fine);
    QFETCH(int, coarse);
    const QSize size(40, 40);
    const QImage source = flat(size, qRgb(1, 2, 3));
    BrushInpaintExemplarEngine engine(scale);
    engine.setBrushRadius(radius);
    engine.setSource(source, maskOf(size, QRect(18, 18, 3, 3)));
    engine.initMask(false);
    engine.markFront(false);
    engine.prepareLevels();
    engine.initMask(true);
    engine.markFront(true);
    QImage result = source.copy();
    // Without source candidates nothing is found; the run still ends.
    engine.run(nullptr, source, result);
    QCOMPARE(engine.fine().window, fine);
    QCOMPARE(engine.coarse().window, coarse);
}

// One hole pixel on a ramp keeps the terms small enough for hand calculation: the gradient (10, 0)
// along the direction (0.8, 0.6) gives 8, and dividing by 255 scales it to the grey range.
void TestInpaintExemplar::priorityTerms()
{
    QImage ramp(12, 12, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ramp.setPixel(x, y, qRgb(10 * x, 10 * x, 10 * x));
    ExemplarLevel level;
    QImage copy = ramp.copy();
    const QImage mask = maskOf(ramp.size(), QRect(6, 6, 1, 1));
    QVERIFY(level.build(copy, mask.constBits(), 1));
    level.initMask();
    level.markFront();
    // Grey values over the whole level, so that every gradient of the window is the ramp's.
    level.workRect = QRect(0, 0, 12, 12);
    level.computeGray();
    QCOMPARE(int(level.state[size_t(level.index(6, 6))]), 254);
    // One front pixel has no neighbour on the front: the direction is (0.8, 0.6); the ramp's
    // grey rises by 10 a column.
    QVERIFY(std::fabs(level.dataTerm(6, 6) - 8.0f / 255.0f) < 1e-3f);
    // A corner's window holds 16 pixels but is divided by 49.
    QCOMPARE(level.confidenceTerm(0, 0), 16.0f / 49.0f);
    // The 7 x 7 window around (6, 6) lies wholly inside the level, and the hole pixel itself adds
    // no confidence, which leaves 48 of 49.
    QCOMPARE(level.confidenceTerm(6, 6), 48.0f / 49.0f);
}

void TestInpaintExemplar::holesAreFilled_data()
{
    QTest::addColumn<int>("pattern");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QRect>("hole");
    QTest::newRow("flat, global") << 0 << 0 << QRect(18, 16, 6, 6);
    QTest::newRow("flat, local") << 0 << 12 << QRect(18, 16, 6, 6);
    QTest::newRow("stripes, global") << 1 << 0 << QRect(18, 16, 6, 6);
    QTest::newRow("stripes, local") << 1 << 12 << QRect(18, 16, 6, 6);
    QTest::newRow("at the border") << 1 << 0 << QRect(0, 16, 5, 6);
}

// Stripes are two columns wide, so the pattern repeats every 4 columns and a hole 6 wide has one
// exact continuation. The comparison is exact: the fill has to copy source colours, not blend
// them.
void TestInpaintExemplar::holesAreFilled()
{
    QFETCH(int, pattern);
    QFETCH(int, radius);
    QFETCH(QRect, hole);
    const QSize size(44, 40);
    QImage photo(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            photo.setPixel(x, y, pattern == 1 && (x / 2) % 2 ? qRgb(220, 40, 60) : qRgb(40, 120, 200));
    QImage damaged = photo;
    // Neither pattern contains black, so a hole that was left alone cannot pass.
    QPainter(&damaged).fillRect(hole, Qt::black);
    const QImage mask = maskOf(size, hole);
    FilterInpaintWorker worker;
    FilterWorkerController controller(2);
    worker.setController(&controller);
    // The mask travels as a bare pointer inside the variant map, so the image has to outlive the
    // call to process().
    const QImage result = worker.process(damaged,
                                         {{QStringLiteral("type"), 0},
                                          {QStringLiteral("scale"), 0},
                                          {QStringLiteral("brushRadius"), radius},
                                          {QStringLiteral("maskImage"),
                                           QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(&mask)))}},
                                         0, 100);
    // The controller is declared after the worker and is destroyed first; clearing the pointer
    // keeps the worker from holding a dead one.
    worker.setController(nullptr);
    for (int y = hole.top(); y <= hole.bottom(); ++y)
        for (int x = hole.left(); x <= hole.right(); ++x)
            QCOMPARE(result.pixel(x, y), photo.pixel(x, y));
    QCOMPARE(result.pixel(43, 0), photo.pixel(43, 0));
}

// An all-zero mask and a 10 x 10 mask for a 30 x 30 photo must both return the photo unchanged,
// even with a margin rate that is not a number.
void TestInpaintExemplar::emptyOrForeignMaskLeavesThePhoto()
{
    const QImage photo = flat(QSize(30, 30), qRgb(9, 8, 7));
    FilterInpaintWorker worker;
    FilterWorkerController controller(1);
    worker.setController(&controller);
    for (const QImage& mask : {maskOf(photo.size(), QRect()), maskOf(QSize(10, 10), QRect(2, 2, 4, 4))}) {
        const QVariantMap map{{QStringLiteral("type"), 0},
                              {QStringLiteral("marginRate"), std::nan("")},
                              {QStringLiteral("maskImage"),
                               QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(&mask)))}};
        QCOMPARE(worker.process(photo, map, 0, 100), photo);
    }
    worker.setController(nullptr);
}

QTEST_GUILESS_MAIN(TestInpaintExemplar)
#include "tst_inpaintexemplar.moc"
