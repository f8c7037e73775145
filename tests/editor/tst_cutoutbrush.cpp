/*
 * Checks that a blur request changes an 8-bit mask only near a given rectangle, and that an
 * unusable request changes nothing. Each test builds a sharp mask and a target filled with 77,
 * passes the target's address in the request map and then reads the target back, because the
 * returned image is expected to be null. A blur over the whole mask supplies the expected values.
 * The workers share the one controller held by the test object.
 */
#include "editor/brushengine/FilterCutoutBrushWorker.h"
#include "editor/brushengine/FilterCutoutFloodfillWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include <QtTest>

namespace {

// A sharp mask with edges everywhere, so every blurred pixel differs from the filler.
QImage sharpMask(const QSize& size)
{
    QImage mask(size, QImage::Format_Alpha8);
    // The pattern is a checkerboard of blocks 3 pixels wide and 2 high: (3, 0) gives 1 + 0, so
    // 255, while (3, 2) gives 1 + 1, so 0.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            mask.scanLine(y)[x] = ((x / 3 + y / 2) % 2) ? 255 : 0;
    return mask;
}

QImage filled(const QSize& size, int value)
{
    QImage image(size, QImage::Format_Alpha8);
    image.fill(value);
    return image;
}

// The variant carries only the address, so the image must outlive the process() call that writes
// through it.
QVariant pointer(QImage* image)
{
    return QVariant::fromValue(static_cast<void*>(image));
}

int at(const QImage& image, int x, int y)
{
    return image.constScanLine(y)[x];
}

} // namespace

class TestCutoutBrush : public QObject {
    Q_OBJECT

    FilterWorkerController controller{3};

    // What the worker gives over the whole mask: the blur the tab applies to all of it.
    QImage fullBlur(const QImage& sharp)
    {
        QImage blurred = filled(sharp.size(), 0);
        FilterCutoutBrushWorker worker;
        worker.setController(&controller);
        worker.process(sharp, {{"maskRect", sharp.rect()}, {"blurImage", pointer(&blurred)}}, 0, 100);
        return blurred;
    }

private slots:
    void blursOnlyAroundTheStroke_data();
    void blursOnlyAroundTheStroke();
    void leavesTheMaskAloneForBadRequests_data();
    void leavesTheMaskAloneForBadRequests();
};

void TestCutoutBrush::blursOnlyAroundTheStroke_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("maskRect");
    QTest::addColumn<QRect>("written");
    // Radius 1 for a shorter side up to 500, 4 past 1000.
    QTest::newRow("inside, radius 1") << QSize(400, 300) << QRect(10, 10, 5, 5) << QRect(9, 9, 7, 7);
    // The rectangle grows by 1 to start at (394, 294), and clipping to 400 by 300 leaves 6 by 6
    // pixels.
    QTest::newRow("at the border") << QSize(400, 300) << QRect(395, 295, 10, 10) << QRect(394, 294, 6, 6);
    QTest::newRow("at the origin") << QSize(400, 300) << QRect(-3, -3, 5, 5) << QRect(0, 0, 3, 3);
    // Here the rectangle grows by 4 on each side: 500 - 4 = 496 and 20 + 2 * 4 = 28.
    QTest::newRow("radius 4") << QSize(1100, 1100) << QRect(500, 600, 20, 10) << QRect(496, 596, 28, 18);
}

void TestCutoutBrush::blursOnlyAroundTheStroke()
{
    QFETCH(QSize, size);
    QFETCH(QRect, maskRect);
    QFETCH(QRect, written);
    const QImage sharp = sharpMask(size);
    const QImage expected = fullBlur(sharp);
    QImage blurred = filled(size, 77);
    FilterCutoutBrushWorker worker;
    worker.setController(&controller);
    QCOMPARE(worker.prepareSource(sharp).format(), QImage::Format_Alpha8);
    const QImage result =
            worker.process(sharp, {{"maskRect", maskRect}, {"blurImage", pointer(&blurred)}}, 0, 100);
    QVERIFY(result.isNull());
    int changed = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (written.contains(x, y)) {
                // The margin of 2d around the stroke gives the same values as blurring everything.
                QCOMPARE(at(blurred, x, y), at(expected, x, y));
                // Counting the pixels that left the filler value keeps the test from passing when
                // the expected blur happens to be 77 as well.
                changed += at(blurred, x, y) != 77;
            } else if (at(blurred, x, y) != 77) {
                QFAIL(qPrintable(QString("written outside at %1, %2").arg(x).arg(y)));
            }
        }
    }
    QVERIFY(changed > 0);
}

void TestCutoutBrush::leavesTheMaskAloneForBadRequests_data()
{
    QTest::addColumn<QVariant>("maskRect");
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<bool>("nullSource");
    QTest::newRow("outside the image") << QVariant(QRect(500, 500, 5, 5)) << true << false;
    QTest::newRow("no blurred mask") << QVariant(QRect(10, 10, 5, 5)) << false << false;
    QTest::newRow("no rectangle") << QVariant() << true << false;
    QTest::newRow("rectangle not a rectangle") << QVariant("10,10,5,5") << true << false;
    QTest::newRow("null source") << QVariant(QRect(10, 10, 5, 5)) << true << true;
}

void TestCutoutBrush::leavesTheMaskAloneForBadRequests()
{
    QFETCH(QVariant, maskRect);
    QFETCH(bool, withTarget);
    QFETCH(bool, nullSource);
    const QImage sharp = nullSource ? QImage() : sharpMask(QSize(400, 300));
    QImage blurred = filled(QSize(400, 300), 77);
    QVariantMap request{{"maskRect", maskRect}};
    // Without a target the key is absent from the map. The worker then has no way to reach the
    // local image, so the null return is the telling check for that row.
    if (withTarget)
        request.insert("blurImage", pointer(&blurred));
    FilterCutoutBrushWorker worker;
    worker.setController(&controller);
    QVERIFY(worker.process(sharp, request, 0, 100).isNull());
    QCOMPARE(blurred, filled(QSize(400, 300), 77));
}

QTEST_MAIN(TestCutoutBrush)
#include "tst_cutoutbrush.moc"
