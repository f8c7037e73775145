/*
 * Runs the flip, rotate and straighten workers on generated pictures and checks the sizes, edges
 * and pixels they give back. Rows from a _data slot reach their test through QFETCH, become a
 * parameter map and go with a picture through runWorker. Expected pixels come from Qt's own
 * mirrored and transformed, from a plain colour or from the source itself. The last test compares
 * each worker with its own single-band run, so a split that shows in the result fails there.
 */
#include "KernelTestSupport.h"

#include "common/pickers/CoBrush.h"
#include "editor/filter/FilterFlipWorker.h"
#include "editor/filter/FilterRotateWorker.h"
#include "editor/filter/FilterStraightenWorker.h"

#include <QtTest>

#include <memory>

namespace {

// An opaque picture whose pixels all differ, so any moved pixel shows.
QImage opaquePicture(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // Red follows x, green follows y and blue their sum: pixel (2, 1) is 0xff0e0503, from 14, 5
    // and 3. As 7 and 5 are odd, red does not repeat within 256 columns nor green within 256 rows.
    // Alpha is full, so premultiplied and plain values are the same.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = 0xff000000u | quint32((x * 7) & 0xff) << 16 |
                                                             quint32((y * 5) & 0xff) << 8 | quint32((x + y) & 0xff);
    return img;
}

QString redBrush()
{
    // The workers get the background as text in the parameter map, hence the string form. The
    // tests look for this brush as 0xffff0000.
    return CoBrush(QColor(255, 0, 0), QString(), 255).toString();
}

} // namespace

class TestGeometryWorkers : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds a data slot by the suffix _data and runs the test once for each row, so the
    // two names must change together.
    void flip_data();
    void flip();
    void flipUnknownDirectionGivesClearedImage_data();
    void flipUnknownDirectionGivesClearedImage();
    void rotateRightAngles_data();
    void rotateRightAngles();
    void rotateSizes_data();
    void rotateSizes();
    void rotateKeepOriginalSizeShowsBackground();
    void rotateKeepOriginalSizeTurnsAboutTheCentre();
    void straightenSizes_data();
    void straightenSizes();
    void straightenWholeTurnsCopy_data();
    void straightenWholeTurnsCopy();
    void straightenKeepHidesTheCorners();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

void TestGeometryWorkers::flip_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("x") << "x" << true;
    QTest::newRow("y") << "y" << false;
}

void TestGeometryWorkers::flip()
{
    QFETCH(QString, direction);
    QFETCH(bool, horizontal);
    FilterFlipWorker worker;
    const QImage src = generatedPicture(45, 31, 2);
    const QImage out = runWorker(worker, 3, src, {{"direction", direction}});
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    // Just one of the two flags is set: "x" swaps left and right, "y" top and bottom. With odd
    // sides the middle line must stay: of 45 columns, 22 keeps its place while 0 goes to 44.
    QCOMPARE(out, src.mirrored(horizontal, !horizontal));
}

void TestGeometryWorkers::flipUnknownDirectionGivesClearedImage_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("z") << QVariantMap{{"direction", "z"}};
    // The direction is case sensitive, so "X" counts as unknown.
    QTest::newRow("upper case") << QVariantMap{{"direction", "X"}};
    QTest::newRow("missing") << QVariantMap{};
}

void TestGeometryWorkers::flipUnknownDirectionGivesClearedImage()
{
    QFETCH(QVariantMap, parameters);
    FilterFlipWorker worker;
    // The source is opaque and not black, so a worker that just copied it would fail against the
    // cleared image.
    const QImage out = runWorker(worker, 3, solid(20, 10, 0xff123456u), parameters);
    QCOMPARE(out.size(), QSize(20, 10));
    QImage cleared(20, 10, QImage::Format_ARGB32_Premultiplied);
    cleared.fill(0);
    QCOMPARE(out, cleared);
}

void TestGeometryWorkers::rotateRightAngles_data()
{
    QTest::addColumn<QVariant>("angle");
    QTest::addColumn<int>("qtAngle");
    QTest::newRow("90") << QVariant(90) << 90;
    QTest::newRow("90.0 takes the right-angle road") << QVariant(90.0) << 90;
    QTest::newRow("-90 is 270") << QVariant(-90) << 270;
    // Whole turns are taken off first: 450 - 360 = 90, and in the row above -90 + 360 = 270.
    QTest::newRow("450 is 90") << QVariant(450.0) << 90;
    QTest::newRow("180") << QVariant(180) << 180;
    // An invalid QVariant marks the row whose map must have no angle key at all; the test then
    // skips the insert.
    QTest::newRow("missing angle copies") << QVariant() << 0;
    QTest::newRow("-720 copies") << QVariant(-720) << 0;
}

void TestGeometryWorkers::rotateRightAngles()
{
    QFETCH(QVariant, angle);
    QFETCH(int, qtAngle);
    FilterRotateWorker worker;
    const QImage src = opaquePicture(40, 30);
    QVariantMap parameters{{"backgroundBrush", redBrush()}};
    if (angle.isValid())
        parameters.insert("angle", angle);
    const QImage out = runWorker(worker, 3, src, parameters);
    // The comparison covers the size too: at 90 and 270 the 40 x 30 source must come out as 30 x
    // 40, with no red from the brush anywhere.
    QCOMPARE(out, src.transformed(QTransform().rotate(qtAngle)));
}

void TestGeometryWorkers::rotateSizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QSize>("expected");
    // The fitted size is the box around the turned picture: 100 * (cos 45 + sin 45) = 141.42,
    // rounded to 141.
    QTest::newRow("45 of 100 x 100 spans 141.42") << QSize(100, 100) << 45.0 << false << QSize(141, 141);
    QTest::newRow("90 of 400 x 300") << QSize(400, 300) << 90.0 << false << QSize(300, 400);
    QTest::newRow("90 kept") << QSize(400, 300) << 90.0 << true << QSize(400, 300);
    // Both sides round to the nearest pixel. The width is 400 * 0.0087 + 300 * 0.99996 = 303.48,
    // giving 303, and the height 399.98 + 2.62 = 402.60, giving 403, so cutting off the fraction
    // would fail here.
    QTest::newRow("90.5 takes the general road") << QSize(400, 300) << 90.5 << false << QSize(303, 403);
    QTest::newRow("30 kept") << QSize(64, 48) << 30.0 << true << QSize(64, 48);
    QTest::newRow("-30 fitted") << QSize(64, 48) << -30.0 << false << QSize(79, 74);
}

void TestGeometryWorkers::rotateSizes()
{
    QFETCH(QSize, source);
    QFETCH(double, angle);
    QFETCH(bool, keep);
    QFETCH(QSize, expected);
    FilterRotateWorker worker;
    const QImage out = runWorker(worker, 3, solid(source.width(), source.height(), 0xff808080u),
                                 {{"angle", angle}, {"keepOriginalSize", keep}, {"backgroundBrush", redBrush()}});
    QCOMPARE(out.size(), expected);
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    // The plain grey survives any blending of neighbours, so the centre must match exactly; red
    // here would mean the picture missed the centre.
    QCOMPARE(px(out, out.width() / 2, out.height() / 2), 0xff808080u);
}

void TestGeometryWorkers::rotateKeepOriginalSizeShowsBackground()
{
    FilterRotateWorker worker;
    const QImage src = opaquePicture(400, 300);
    const QImage out = runWorker(worker, 3, src, {{"angle", 90}, {"keepOriginalSize", true}, {"backgroundBrush", redBrush()}});
    QCOMPARE(out.size(), QSize(400, 300));
    // The turned picture is 300 wide: 50 columns of background on each side.
    for (int y : {0, 150, 299}) {
        // Columns 49 and 350 are the innermost background columns, so a shift by one pixel to
        // either side shows up.
        QCOMPARE(px(out, 0, y), 0xffff0000u);
        QCOMPARE(px(out, 49, y), 0xffff0000u);
        QCOMPARE(px(out, 350, y), 0xffff0000u);
        QCOMPARE(px(out, 399, y), 0xffff0000u);
    }
    // The 300 x 400 turned picture sits centred in 400 x 300: moved 50 columns right, with 50 rows
    // cut off at the top and at the bottom. So output (50, 0) is turned (0, 50).
    const QImage turned = src.transformed(QTransform().rotate(90));
    for (int y : {0, 150, 299})
        for (int x : {50, 200, 349})
            QCOMPARE(px(out, x, y), px(turned, x - 50, y + 50));
}

void TestGeometryWorkers::rotateKeepOriginalSizeTurnsAboutTheCentre()
{
    FilterRotateWorker worker;
    const QImage src = opaquePicture(64, 48);
    const QImage out = runWorker(worker, 3, src, {{"angle", 30}, {"keepOriginalSize", true}, {"backgroundBrush", redBrush()}});
    QCOMPARE(px(out, 32, 24), px(src, 32, 24));
    // Turned back by 30 degrees, the corner's offset (-32, -24) from the centre lands near (-39.7,
    // -4.8), beyond the half width of 32, so only the brush can show there.
    QCOMPARE(px(out, 0, 0), 0xffff0000u);
    QCOMPARE(px(out, 63, 47), 0xffff0000u);
}

void TestGeometryWorkers::straightenSizes_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QSize>("expected");
    // The size is the source divided by the zoom and rounded: 3000 / 1.1269283 = 2662.1 and 2000 /
    // 1.1269283 = 1774.7. The zoom equals cos 5 + 1.5 * sin 5, where 1.5 is 3000 / 2000. The next
    // row has another zoom, so both signs need their own numbers.
    QTest::newRow("5 zooms by 1.1269283") << 5.0 << false << QSize(2662, 1775);
    QTest::newRow("-5 zooms by 1.1345389") << -5.0 << false << QSize(2644, 1763);
    QTest::newRow("5 kept") << 5.0 << true << QSize(3000, 2000);
}

void TestGeometryWorkers::straightenSizes()
{
    QFETCH(double, angle);
    QFETCH(bool, keep);
    QFETCH(QSize, expected);
    FilterStraightenWorker worker;
    const QImage out = runWorker(worker, 3, solid(3000, 2000, 0xff336699u), {{"angle", angle}, {"keepOriginalSize", keep}});
    QCOMPARE(out.size(), expected);
    // No empty corner shows (the corner pixels themselves may touch the turned edge).
    for (const QPoint& p : {QPoint(1, 1), QPoint(out.width() - 2, 1), QPoint(1, out.height() - 2),
                            QPoint(out.width() - 2, out.height() - 2)})
        QCOMPARE(px(out, p.x(), p.y()) >> 24, 255u);
}

void TestGeometryWorkers::straightenWholeTurnsCopy_data()
{
    QTest::addColumn<QVariant>("angle");
    QTest::addColumn<bool>("copies");
    QTest::newRow("0") << QVariant(0) << true;
    QTest::newRow("360") << QVariant(360.0) << true;
    QTest::newRow("-720") << QVariant(-720) << true;
    QTest::newRow("missing") << QVariant() << true;
    // Small angles are not rounded to a whole degree, and 90 in the next row gets no copy either;
    // only whole turns do.
    QTest::newRow("0.2 rotates") << QVariant(0.2) << false;
    QTest::newRow("90 rotates") << QVariant(90) << false;
}

void TestGeometryWorkers::straightenWholeTurnsCopy()
{
    QFETCH(QVariant, angle);
    QFETCH(bool, copies);
    FilterStraightenWorker worker;
    const QImage src = opaquePicture(80, 60);
    // Keeping the size makes every row 80 x 60, so only the pixels tell a copy from a rotation.
    QVariantMap parameters{{"keepOriginalSize", true}};
    if (angle.isValid())
        parameters.insert("angle", angle);
    const QImage out = runWorker(worker, 1, src, parameters);
    QCOMPARE(out.size(), src.size());
    QCOMPARE(out == src, copies);
}

void TestGeometryWorkers::straightenKeepHidesTheCorners()
{
    FilterStraightenWorker worker;
    const QImage out = runWorker(worker, 1, opaquePicture(300, 200), {{"angle", -8.0}, {"keepOriginalSize", true}});
    QCOMPARE(out.size(), QSize(300, 200));
    // Here the outermost pixels themselves must be opaque, which is stricter than the inset points
    // in straightenSizes.
    for (const QPoint& p : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 199), QPoint(299, 199)})
        QCOMPARE(px(out, p.x(), p.y()) >> 24, 255u);
}

void TestGeometryWorkers::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("worker");
    QTest::addColumn<QVariantMap>("parameters");
    const QString brush = redBrush();
    QTest::newRow("flip x") << "flip" << QVariantMap{{"direction", "x"}};
    QTest::newRow("flip y") << "flip" << QVariantMap{{"direction", "y"}};
    QTest::newRow("rotate 7") << "rotate" << QVariantMap{{"angle", 7.0}, {"backgroundBrush", brush}};
    QTest::newRow("rotate 90") << "rotate" << QVariantMap{{"angle", 90}};
    QTest::newRow("rotate -30 kept") << "rotate" << QVariantMap{{"angle", -30.0}, {"keepOriginalSize", true}};
    QTest::newRow("straighten 3") << "straighten" << QVariantMap{{"angle", 3.0}};
}

void TestGeometryWorkers::sameResultForAnyBandCount()
{
    QFETCH(QString, worker);
    QFETCH(QVariantMap, parameters);
    std::unique_ptr<FilterWorker> w;
    if (worker == "flip")
        w.reset(new FilterFlipWorker);
    else if (worker == "rotate")
        w.reset(new FilterRotateWorker);
    else
        w.reset(new FilterStraightenWorker);
    // 43 rows divide evenly by neither 3 nor 16, so the bands cannot all be equally high.
    const QImage src = generatedPicture(71, 43, 3);
    const QImage one = runWorker(*w, 1, src, parameters);
    QVERIFY(!one.isNull());
    // Guards against a worker that only copies, since a copy would be the same for any band count.
    QVERIFY(one != src);
    // The picture has translucent parts: no channel may end above its alpha.
    QVERIFY(channelsWithinAlpha(one));
    // The same worker object runs again, so anything it kept from the run before would show here
    // as well.
    QCOMPARE(runWorker(*w, 3, src, parameters), one);
    QCOMPARE(runWorker(*w, 16, src, parameters), one);
}

// The class is declared in a .cpp file, so its moc output has to be included below, after the
// class.
QTEST_MAIN(TestGeometryWorkers)
#include "tst_geometryworkers.moc"
