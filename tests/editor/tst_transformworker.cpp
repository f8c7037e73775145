// The transform worker on checkerboards: the band's geometry scaled from the preview to the photo,
// the three canvas rules, the warp pass and its limits, stored values that cannot make a picture,
// and the warp splats giving the same pixels on any number of bands.
#include "common/pickers/CoBrush.h"
#include "editor/distort/FilterTransformWorker.h"
#include "editor/kernels/WarpMeshEngine.h"
#include "editor/filter/FilterRotateWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "image/DecodeLimits.h"

#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QRgb kLight = qRgb(230, 220, 200);
const QRgb kDark = qRgb(30, 60, 90);
const QRgb kFill = qRgb(0, 0, 255);

QImage checkerboard(int w, int h, int cell = 10)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = ((x / cell + y / cell) % 2) ? kDark : kLight;
    }
    return image;
}

QRgb px(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

bool near(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// The map a fresh band over a w x h preview writes.
QVariantMap freshGeometry(int w, int h, int mode = 0)
{
    const QRectF rect(-(w / 2), -(h / 2), w, h);
    QVariantMap g;
    g.insert("mode", mode);
    g.insert("rect", rect);
    g.insert("topLeft", rect.topLeft());
    g.insert("topRight", rect.topRight());
    g.insert("bottomRight", rect.bottomRight());
    g.insert("bottomLeft", rect.bottomLeft());
    for (const char* key : {"warptopleft", "warptopright", "warpbottomright", "warpbottomleft", "warpleft1",
                            "warpleft2", "warpright1", "warpright2", "warptop1", "warptop2", "warpbottom1",
                            "warpbottom2"})
        g.insert(key, QPointF(0, 0));
    g.insert("center", QPointF(w / 2, h / 2));
    g.insert("angle", 0.0);
    g.insert("canTransform", true);
    return g;
}

QVariantMap action(const QSize& preview, const QVariantMap& geometry, bool keepOriginal, bool fullSize = false)
{
    QVariantMap p;
    p.insert("mode", "Transfrom");
    p.insert("angle", 0);
    p.insert("orgRect", QRect(QPoint(0, 0), preview));
    p.insert("keepOriginal", keepOriginal);
    p.insert("backgroundBrush", CoBrush(QColor(kFill), QString(), 255).toString());
    p.insert("transformParameters", geometry);
    if (fullSize)
        p.insert("fullSize", true);
    return p;
}

QImage run(const QImage& source, const QVariantMap& parameters, int threads = 3)
{
    FilterWorkerController controller(threads);
    FilterTransformWorker worker;
    worker.setController(&controller);
    return worker.process(source, parameters, 0, 100);
}

// Random premultiplied colours, some pixels translucent or clear, so every channel's sums matter.
QImage noisyPicture(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int a = (x + 2 * y) % 11 == 0 ? int(seed >> 24) : (x * 3 + y) % 29 == 0 ? 0 : 255;
            row[x] = qRgba(int((seed >> 16) & 0xff) * a / 255, int((seed >> 8) & 0xff) * a / 255,
                           int(((seed >> 4) + x) & 0xff) * a / 255, a);
        }
    }
    return image;
}

// A warp geometry over a w x h preview with all twelve points moved by amount times a fixed set.
QVariantMap bentGeometry(int w, int h, double amount)
{
    const char* const keys[12] = {"warptopleft", "warptopright", "warpbottomright", "warpbottomleft",
                                  "warpleft1",   "warpleft2",    "warpright1",      "warpright2",
                                  "warptop1",    "warptop2",     "warpbottom1",     "warpbottom2"};
    const QPointF offsets[12] = {{9, 6},   {-8, 5},   {-11, -7}, {6, -9},  {14, 2},   {-9, 3},
                                 {-12, 2}, {11, -4},  {3, 17},   {-2, -14}, {4, -12}, {-5, 15}};
    QVariantMap g = freshGeometry(w, h, 3);
    for (int i = 0; i < 12; ++i)
        g.insert(keys[i], offsets[i] * amount);
    return g;
}

// Scales every corner of a geometry about the image centre.
QVariantMap shrunk(QVariantMap g, double f)
{
    for (const char* key : {"topLeft", "topRight", "bottomRight", "bottomLeft"})
        g.insert(key, g.value(key).toPointF() * f);
    return g;
}

} // namespace

class TestTransformWorker : public QObject {
    Q_OBJECT
private slots:
    void zeroOffsetsKeepTheSource();
    void bandMoveIsScaledToThePhoto();
    void withoutKeepOriginalCutToOpaqueExtent();
    void previewCanvasKeepsTheSourceCentred_data();
    void previewCanvasKeepsTheSourceCentred();
    void notConvexReturnsTheSource();
    void warpOvershootIsLimited();
    void warpWithKeepOriginalKeepsTheSize();
    void warpKeepsAnOpaquePictureOpaque();
    void warpSameForAnyBandCount();
    void badStoredValues_data();
    void badStoredValues();
    void warpVectorRoadsEqualThePlainRoads_data();
    void warpVectorRoadsEqualThePlainRoads();
    void previewAfterAChangeEqualsAFreshOne_data();
    void previewAfterAChangeEqualsAFreshOne();
    void canvasFillIsThePaintedFill_data();
    void canvasFillIsThePaintedFill();
};

void TestTransformWorker::zeroOffsetsKeepTheSource()
{
    const QImage source = checkerboard(120, 80);
    const QImage out = run(source, action(QSize(120, 80), freshGeometry(120, 80), true));
    QCOMPARE(out.size(), source.size());
    QCOMPARE(out, source);
}

void TestTransformWorker::bandMoveIsScaledToThePhoto()
{
    // The band moved 50 preview pixels right on a 500-pixel preview of a 1000-pixel photo.
    const QImage source = checkerboard(1000, 600);
    QVariantMap g = freshGeometry(500, 300);
    g.insert("center", QPointF(250 + 50, 150));
    const QImage out = run(source, action(QSize(500, 300), g, true));
    QCOMPARE(out.size(), source.size());
    for (int y : {0, 299, 599}) {
        for (int x : {0, 50, 99})
            QCOMPARE(px(out, x, y), kFill);
        for (int x : {100, 433, 999})
            QCOMPARE(px(out, x, y), px(source, x - 100, y));
    }
}

void TestTransformWorker::withoutKeepOriginalCutToOpaqueExtent()
{
    // Corners at half their distance from the centre: a 100 x 50 picture in the middle.
    const QImage source = checkerboard(200, 100);
    const QImage out = run(source, action(QSize(200, 100), shrunk(freshGeometry(200, 100), 0.5), false));
    QVERIFY2(std::abs(out.width() - 100) <= 1 && std::abs(out.height() - 50) <= 1,
             qPrintable(QString("%1 x %2").arg(out.width()).arg(out.height())));
    // Every edge of the cut result is the picture, not the fill.
    for (int x = 0; x < out.width(); x += 7) {
        QVERIFY(qAlpha(px(out, x, 0)) > 0);
        QVERIFY(px(out, x, out.height() / 2) != kFill);
    }
    // Halved: a 10-pixel cell becomes about 5 pixels, the colours stay.
    QCOMPARE(px(out, 2, 2), kLight);
    QCOMPARE(px(out, 7, 2), kDark);
}

void TestTransformWorker::previewCanvasKeepsTheSourceCentred_data()
{
    QTest::addColumn<double>("shift");
    QTest::addColumn<int>("width");
    QTest::newRow("30 right widens both sides by 30") << 30.0 << 260;
    QTest::newRow("30 left widens both sides by 30") << -30.0 << 260;
    QTest::newRow("300 right stops at twice the source") << 300.0 << 400;
}

void TestTransformWorker::previewCanvasKeepsTheSourceCentred()
{
    QFETCH(double, shift);
    QFETCH(int, width);
    const QImage source = checkerboard(200, 100);
    QVariantMap g = freshGeometry(200, 100);
    g.insert("center", QPointF(100 + shift, 50));
    const QImage out = run(source, action(QSize(200, 100), g, false, true));
    QCOMPARE(out.width(), width);
    QCOMPARE(out.height(), 100);
    QVERIFY(out.width() <= 2 * source.width());
    if (width < 400) {
        // The picture sits at the shift from the canvas centre.
        const int left = (width - 200) / 2 + int(shift);
        QCOMPARE(px(out, left + 5, 5), kLight);
        QCOMPARE(px(out, left + 15, 5), kDark);
        QCOMPARE(px(out, shift > 0 ? 2 : width - 3, 50), kFill);
    }
}

void TestTransformWorker::notConvexReturnsTheSource()
{
    const QImage source = checkerboard(60, 40);
    QVariantMap g = shrunk(freshGeometry(60, 40), 0.5);
    g.insert("center", QPointF(80, 20));
    g.insert("canTransform", false);
    QCOMPARE(run(source, action(QSize(60, 40), g, false, true)), source);
}

void TestTransformWorker::warpOvershootIsLimited()
{
    const QImage source = checkerboard(120, 80);
    QVariantMap g = freshGeometry(120, 80, 3);
    g.insert("warptopleft", QPointF(-400, -300));
    g.insert("warpright1", QPointF(30, 0));
    FilterWorkerController controller(3);
    FilterTransformWorker worker;
    worker.setController(&controller);
    // Process sets the scale the warp pass uses; the pass alone is checked after it.
    const QImage full = worker.process(source, action(QSize(120, 80), g, false, true), 0, 100);
    QVERIFY(full.width() <= 240 && full.height() <= 160);
    QPoint offset(0, 0);
    const QImage warped = worker.warpImage(source, action(QSize(120, 80), g, false), 0, 100, offset);
    QCOMPARE(offset, QPoint(60, 40));
    QCOMPARE(warped.size(), QSize(240, 160));
    // Nothing reaches beyond the unmoved top-right corner; the middle still shows the board.
    QCOMPARE(qAlpha(px(warped, 239, 0)), 0);
    QCOMPARE(qAlpha(px(warped, 60 + 60, 40 + 40)), 255);
}

void TestTransformWorker::warpWithKeepOriginalKeepsTheSize()
{
    const QImage source = checkerboard(120, 80);
    QVariantMap g = freshGeometry(120, 80, 3);
    g.insert("warpright1", QPointF(40, 0));
    g.insert("warpright2", QPointF(40, 0));
    const QImage out = run(source, action(QSize(120, 80), g, true));
    QCOMPARE(out.size(), source.size());
    // The left edge does not move: the cells there keep their places.
    for (int y : {5, 25, 45, 65}) {
        QVERIFY(near(px(out, 2, y), px(source, 2, y)));
        QVERIFY(near(px(out, 3, y + 10), px(source, 3, y + 10)));
    }
}

// Every cell an opaque picture reaches is opaque: the weighted sums of alpha 255 divided by their
// weights come out a hair either side of 255 in single precision, and must not show as 254.
void TestTransformWorker::warpKeepsAnOpaquePictureOpaque()
{
    QImage source(150, 110, QImage::Format_ARGB32_Premultiplied);
    quint32 seed = 7;
    for (int y = 0; y < source.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (seed >> 8);
        }
    }
    QVariantMap g = freshGeometry(150, 110, 3);
    g.insert("warptopleft", QPointF(12, 9));
    g.insert("warpbottomright", QPointF(-10, -7));
    g.insert("warptop1", QPointF(4, 15));
    g.insert("warpleft2", QPointF(13, -3));
    FilterWorkerController controller(3);
    FilterTransformWorker worker;
    worker.setController(&controller);
    QPoint offset(0, 0);
    const QImage warped = worker.warpImage(source, action(QSize(150, 110), g, false), 0, 100, offset);
    QVERIFY(!warped.isNull());
    int reached = 0;
    for (int y = 0; y < warped.height(); ++y)
        for (int x = 0; x < warped.width(); ++x) {
            const int alpha = qAlpha(px(warped, x, y));
            QVERIFY2(alpha == 0 || alpha == 255, qPrintable(QString("(%1, %2): %3").arg(x).arg(y).arg(alpha)));
            reached += alpha == 255;
        }
    QVERIFY(reached > 150 * 110 / 2);
}

void TestTransformWorker::warpSameForAnyBandCount()
{
    const QImage source = checkerboard(97, 61, 4);
    QVariantMap g = freshGeometry(97, 61, 3);
    g.insert("warptopleft", QPointF(25, 18));
    g.insert("warpbottomright", QPointF(-30, 10));
    g.insert("warptop1", QPointF(5, 40));
    g.insert("warpleft2", QPointF(60, -5));
    g.insert("warpbottom2", QPointF(-10, -70));
    const QVariantMap parameters = action(QSize(97, 61), g, false, true);
    const QImage one = run(source, parameters, 1);
    QVERIFY(!one.isNull());
    QVERIFY(one != run(source, action(QSize(97, 61), freshGeometry(97, 61, 3), false, true), 1));
    for (int threads : {3, 16})
        QCOMPARE(run(source, parameters, threads), one);
}

void TestTransformWorker::badStoredValues_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QVariantMap>("parameters");
    QVariantMap zero = action(QSize(100, 60), freshGeometry(100, 60), false, true);
    zero.insert("orgRect", QRect(0, 0, 0, 60));
    QTest::newRow("orgRect with a zero width") << zero;
    QVariantMap missing = action(QSize(100, 60), freshGeometry(100, 60), false);
    missing.remove("orgRect");
    QTest::newRow("no orgRect") << missing;
    QVariantMap g = freshGeometry(100, 60);
    g.insert("topLeft", QPointF(nan, 0));
    QTest::newRow("NaN corner") << action(QSize(100, 60), g, false);
    g = freshGeometry(100, 60, 3);
    g.insert("warptop1", QPointF(0, std::numeric_limits<double>::infinity()));
    QTest::newRow("infinite warp offset") << action(QSize(100, 60), g, true);
    g = freshGeometry(100, 60);
    g.insert("bottomRight", QPointF(9.0e5, 9.0e5));
    QTest::newRow("far corner") << action(QSize(100, 60), g, false);
    g = freshGeometry(100, 60);
    g.insert("bottomRight", QPointF(3.0e4, 3.0e4));
    QTest::newRow("corner whose canvas passes the decode limit") << action(QSize(100, 60), g, false);
    // Stored warp maps (band type 3) as a recorded or fuzzed warp gives them.
    QVariantMap warpZero = action(QSize(100, 60), freshGeometry(100, 60, 3), true, true);
    warpZero.insert("orgRect", QRect(0, 0, 0, 0));
    QTest::newRow("warp with a zero orgRect") << warpZero;
    g = freshGeometry(100, 60, 3);
    g.insert("warptopleft", QPointF(nan, nan));
    QTest::newRow("NaN warp offset") << action(QSize(100, 60), g, true, true);
    g = freshGeometry(100, 60, 3);
    g.insert("warpbottom2", QPointF(2.0e6, -3.0e6));
    QTest::newRow("warp offset beyond a million pixels") << action(QSize(100, 60), g, false, true);
    QVariantMap tiny = action(QSize(1, 1), freshGeometry(1, 1), false);
    tiny.insert("transformParameters", shrunk(freshGeometry(100, 60), 400));
    QTest::newRow("one-pixel orgRect scaling far corners") << tiny;
}

void TestTransformWorker::badStoredValues()
{
    QFETCH(QVariantMap, parameters);
    const QImage source = checkerboard(100, 60);
    const QImage out = run(source, parameters);
    QCOMPARE(out, source);
    QVERIFY(quint64(out.width()) * quint64(out.height()) <= IMG::MaxDecodePixels);
}

void TestTransformWorker::warpVectorRoadsEqualThePlainRoads_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("transparent");
    // Widths that are no whole number of vector lanes or column blocks; pictures taller than a
    // strip of canvas rows; bent far enough to fold, so the four quadrant passes splat too.
    QTest::newRow("3 x 5, 1 band") << QSize(3, 5) << 0.1 << 1 << false;
    QTest::newRow("37 x 23, 2 bands") << QSize(37, 23) << 0.7 << 2 << false;
    QTest::newRow("131 x 67, 5 bands, folded") << QSize(131, 67) << 3.0 << 5 << false;
    QTest::newRow("203 x 97, 7 bands, one pass") << QSize(203, 97) << 1.5 << 7 << true;
    QTest::newRow("157 x 141, 16 bands, folded") << QSize(157, 141) << 4.0 << 16 << false;
}

// The warp pass on its vector roads gives the pixels of its plain roads, bit for bit.
void TestTransformWorker::warpVectorRoadsEqualThePlainRoads()
{
    QFETCH(QSize, size);
    QFETCH(double, amount);
    QFETCH(int, threads);
    QFETCH(bool, transparent);
    if (!WarpMeshEngine::useVectorRoads(true))
        QSKIP("this processor has no AVX2: the plain roads are the only ones");
    const QImage source = noisyPicture(size.width(), size.height(), quint32(size.width() * 31 + threads));
    QVariantMap parameters = action(size, bentGeometry(size.width(), size.height(), amount), false);
    parameters.insert("transparent", transparent);
    auto warped = [&](bool vector) -> QImage {
        WarpMeshEngine::useVectorRoads(vector);
        FilterWorkerController controller(threads);
        FilterTransformWorker worker;
        worker.setController(&controller);
        QPoint offset(0, 0);
        // Process sets the scale; the warp pass alone is compared.
        worker.process(source, parameters, 0, 100);
        return worker.warpImage(source, parameters, 0, 100, offset);
    };
    const QImage vector = warped(true);
    const QImage plain = warped(false);
    WarpMeshEngine::useVectorRoads(true);
    QVERIFY(!vector.isNull());
    int reached = 0;
    for (int y = 0; y < vector.height(); ++y)
        for (int x = 0; x < vector.width(); ++x)
            reached += px(vector, x, y) != 0;
    QVERIFY(reached >= size.width() * size.height() / 2);
    for (int y = 0; y < vector.height(); ++y)
        for (int x = 0; x < vector.width(); ++x)
            if (px(vector, x, y) != px(plain, x, y))
                QFAIL(qPrintable(QString("(%1, %2): %3 on the vector roads, %4 on the plain ones")
                                         .arg(x)
                                         .arg(y)
                                         .arg(px(vector, x, y), 8, 16)
                                         .arg(px(plain, x, y), 8, 16)));
    QCOMPARE(vector, plain);
}

void TestTransformWorker::previewAfterAChangeEqualsAFreshOne_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("differs");
    QTest::newRow("nothing") << "nothing" << false;
    // The full-size canvas of a warp is never narrower than the photo: the box changes nothing.
    QTest::newRow("keep-size box ticked") << "keepOriginal" << false;
    QTest::newRow("another fill") << "fill" << true;
    QTest::newRow("one point moved") << "point" << true;
    QTest::newRow("transparent") << "transparent" << true;
    QTest::newRow("the picture changed in place") << "picture" << true;
    QTest::newRow("a picture of another size") << "size" << true;
    // The band threads keep their splat strips from one warp for the next: a wider canvas after
    // a narrower one, each strip laid into rows the last warp used.
    QTest::newRow("a wider picture") << "wider" << true;
}

// A panel's worker runs one preview after another; the next one, after any change of the
// action or the picture, is the picture a fresh worker makes of it.
void TestTransformWorker::previewAfterAChangeEqualsAFreshOne()
{
    QFETCH(QString, change);
    QFETCH(bool, differs);
    QImage source = noisyPicture(90, 70, 5);
    // Points moved inwards, so the fill shows around the bent picture.
    QVariantMap g = bentGeometry(90, 70, -1.0);
    QVariantMap first = action(QSize(90, 70), g, false, true);
    FilterWorkerController controller(3);
    FilterTransformWorker worker;
    worker.setController(&controller);
    const QImage before = worker.process(source, first, 0, 100);
    QVERIFY(!before.isNull());

    QVariantMap next = first;
    if (change == "keepOriginal") {
        next.insert("keepOriginal", true);
    } else if (change == "fill") {
        next.insert("backgroundBrush", CoBrush(QColor(Qt::red), QString(), 255).toString());
    } else if (change == "point") {
        g.insert("warpright1", QPointF(-20, 6));
        next.insert("transformParameters", g);
    } else if (change == "transparent") {
        next.insert("transparent", true);
    } else if (change == "picture") {
        for (int y = 20; y < 50; ++y)
            for (int x = 30; x < 60; ++x)
                source.setPixel(x, y, qRgb(255, 255, 0));
    } else if (change == "size") {
        source = noisyPicture(90, 71, 5);
        next.insert("orgRect", QRect(0, 0, 90, 71));
    } else if (change == "wider") {
        source = noisyPicture(150, 64, 9);
        next = action(QSize(150, 64), bentGeometry(150, 64, -1.0), false, true);
    }
    const QImage after = worker.process(source, next, 0, 100);
    // Fresh threads too: nothing the last warp left on the worker's threads may change the next.
    FilterWorkerController freshThreads(3);
    FilterTransformWorker fresh;
    fresh.setController(&freshThreads);
    const QImage expected = fresh.process(source, next, 0, 100);
    QVERIFY(!expected.isNull());
    QCOMPARE(after, expected);
    QCOMPARE(after != before, differs);
}

QTEST_GUILESS_MAIN(TestTransformWorker)
void TestTransformWorker::canvasFillIsThePaintedFill_data()
{
    QTest::addColumn<QString>("brush");
    QTest::newRow("white") << CoBrush(QColor(255, 255, 255), QString(), 255).toString();
    QTest::newRow("opaque colour") << CoBrush(QColor(200, 30, 90), QString(), 255).toString();
    QTest::newRow("translucent colour") << CoBrush(QColor(20, 200, 90, 100), QString(), 255).toString();
    QTest::newRow("colour at opacity 77") << CoBrush(QColor(200, 30, 90), QString(), 77).toString();
    CoBrush clear;
    clear.setType(CoBrush::Transparent);
    QTest::newRow("transparent") << clear.toString();
}

// The canvas under a warp shows the fill as the painter lays it, the picture drawn over it.
void TestTransformWorker::canvasFillIsThePaintedFill()
{
    QFETCH(QString, brush);
    const QImage source = noisyPicture(60, 40, 3);
    QVariantMap parameters = action(QSize(60, 40), freshGeometry(60, 40, 3), false, true);
    parameters.insert("backgroundBrush", brush);
    const QImage out = run(source, parameters);
    QCOMPARE(out.size(), source.size());
    QImage expected(out.size(), QImage::Format_ARGB32_Premultiplied);
    FilterRotateWorker::fillBackground(expected, parameters);
    {
        QPainter painter(&expected);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.drawImage(QPoint(0, 0), source);
    }
    QCOMPARE(out.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
}

#include "tst_transformworker.moc"
