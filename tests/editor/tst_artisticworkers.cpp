/*
 * Runs picture filters on generated images and checks the results pixel by pixel, against known
 * colours, a second run or a computed blend. A test that processes an image goes through run(),
 * which lends the worker a controller for one call; filters chosen by action name come from
 * worker(). The table-driven tests take their rows from the matching _data slot, so parameters and
 * expected values sit there and the logic sits in the test body. The resize level tests process no
 * image and look only at the sizes, names and enabled states that the preset reports.
 */
#include "KernelTestSupport.h"
#include "editor/pagebase/FilterPresetActions.h"

#include "editor/artistic/OneSliderFilters.h"
#include "editor/workers/FilterColorPencilWorker.h"
#include "editor/workers/FilterCrystallizeWorker.h"
#include "editor/workers/FilterNewsprintWorker.h"
#include "editor/workers/FilterWatercolorPencilWorker.h"
#include "editor/workers/FilterResizeWorker.h"
#include "editor/distort/FilterTrimWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterWorkerController.h"

#include <QAction>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// The worker only borrows the controller. It may be run again by the same test, as the band count
// and resize tests do, so nothing in it may depend on a controller from an earlier call.
QImage run(FilterWorker& worker, const QImage& source, const QVariantMap& parameters, int threads = 3)
{
    FilterWorkerController controller(threads);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    // The controller is a local that ends with this function while the worker lives on, so the
    // pointer is cleared before returning. Without this the worker would keep a dangling pointer
    // between runs.
    worker.setController(nullptr);
    return result;
}

// Square blocks of one colour each, the colour naming the block: red = column, green = row.
QImage blocks(int w, int h, int side)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // Red and green hold the block's column and row modulo 256, and blue carries the overflow of
    // both above a base of 40. Column 300, row 10 gives red 44, green 10, blue 40 + 1 + 0 = 41.
    // Colours stay distinct only below 1024 columns, because a column carry of 4 would look like a
    // row carry of 1. crystallizeGrid() decodes this same layout, so both must change together.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x / side) % 256, (y / side) % 256, 40 + (x / side) / 256 + 4 * ((y / side) / 256)));
    return image;
}

// Reads the scan lines as whole 32-bit pixels, so the image must be in a 32-bit format, and alpha
// counts as part of the colour.
QSet<QRgb> colours(const QImage& image)
{
    QSet<QRgb> set;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            set.insert(row[x]);
    }
    return set;
}

// A transparent picture with an opaque rectangle.
QImage framed(const QSize& size, const QRect& inner)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised memory, so the area outside the rectangle is transparent only
    // because of this fill.
    image.fill(0);
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence <=. For
    // QRect(2, 6, 1, 1) they are 6 and 2, which paints exactly one pixel.
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    return image;
}

// Takes ownership of the raw pointer from createWorker(). Callers check the result with QVERIFY
// before using it, so an unknown action ends the test instead of dereferencing null.
std::unique_ptr<FilterWorker> worker(const QString& action)
{
    return std::unique_ptr<FilterWorker>(OneSliderFilters::createWorker(action));
}

} // namespace

// Qt Test calls the private slots as tests and pairs a slot with its _data slot by name, so the
// two must be renamed together. As the Q_OBJECT class is defined in a .cpp file, the generated
// .moc has to be included at the end of it.
class TestArtisticWorkers : public QObject {
    Q_OBJECT
private slots:
    void crystallizeGrid_data();
    void crystallizeGrid();
    void sameForAnyBandCount_data();
    void sameForAnyBandCount();
    void colorPencilMakesFlatGreyWhite();
    void watercolorBlendsEdgesByAmount_data();
    void watercolorBlendsEdgesByAmount();
    void newsprintKeepsWhiteAndTransparent();
    void storedValuesAreLimited_data();
    void storedValuesAreLimited();
    void resizeSizes_data();
    void resizeSizes();
    void resizeLevels();
    void resizeBelowOnePixelMakesNoImage();
    void trim_data();
    void trim();
};

// The amount is relative to the picture, while cellSize is in pixels: amount 50 on 1440 x 960
// expects cells of 20, yet amount 100 on 360 x 240 expects only 10. The last two rows fix the
// precedence, where a positive cellSize beats the amount and 0 counts as not set.
void TestArtisticWorkers::crystallizeGrid_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("cell");
    QTest::newRow("amount 50 on 1440 x 960: 48 x 72 cells of 20") << QSize(1440, 960)
                                                                  << QVariantMap{{"cellSizeAmount", 50.0}} << 20;
    QTest::newRow("amount 0 gives cells of 4") << QSize(40, 24) << QVariantMap{{"cellSizeAmount", 0.0}} << 4;
    QTest::newRow("cellSize 0 falls back to the amount") << QSize(360, 240)
                                                         << QVariantMap{{"cellSize", 0}, {"cellSizeAmount", 100.0}} << 10;
    QTest::newRow("cellSize in pixels wins") << QSize(60, 30) << QVariantMap{{"cellSize", 6}, {"cellSizeAmount", 100.0}}
                                             << 6;
}

void TestArtisticWorkers::crystallizeGrid()
{
    QFETCH(QSize, size);
    QFETCH(QVariantMap, parameters);
    QFETCH(int, cell);
    // One source colour per grid cell: every cell's seed lies in its own cell, so the result
    // shows each cell's colour, and no pixel takes a colour from more than two cells away.
    const QImage source = blocks(size.width(), size.height(), cell);
    FilterCrystallizeWorker crystallize;
    const QImage result = run(crystallize, source, parameters);
    QCOMPARE(result.size(), size);
    // Rounds up so that a partly filled cell at the right or bottom edge would count too. For 1440
    // x 960 with cells of 20 this gives 48 rows and 72 columns, so 3456 colours are expected
    // below.
    const int rows = (size.height() + cell - 1) / cell, cols = (size.width() + cell - 1) / cell;
    QCOMPARE(colours(result), colours(source));
    QCOMPARE(colours(result).size(), rows * cols);
    // Samples the picture in steps of 7 rows and 5 columns to keep the number of checks down; the
    // colour sets above already cover all pixels.
    for (int y = 0; y < size.height(); y += 7) {
        for (int x = 0; x < size.width(); x += 5) {
            const QRgb p = result.pixel(x, y);
            // Reverses the colour layout of blocks(): blue less 40 gives the column carry in its
            // remainder by 4 and the row carry in its quotient. Red 44, green 10, blue 41 decodes
            // to column 44 + 256 = 300 and row 10.
            const int col = qRed(p) + 256 * ((qBlue(p) - 40) % 4), row = qGreen(p) + 256 * ((qBlue(p) - 40) / 4);
            QVERIFY(std::abs(col - x / cell) <= 2 && std::abs(row - y / cell) <= 2);
        }
    }
}

void TestArtisticWorkers::sameForAnyBandCount_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("crystallize with fixed seeds") << "Crystallize" << QVariantMap{{"cellSizeAmount", 60.0}};
    QTest::newRow("watercolor pencil") << "WatercolorPencil" << QVariantMap{{"amount", 70}};
    QTest::newRow("newsprint") << "Newsprint" << QVariantMap{{"cellWidthAmount", 80.0}};
    QTest::newRow("color pencil") << "ColorPencil" << QVariantMap{{"amount", 30}};
    QTest::newRow("cellophane") << "Cellophane" << QVariantMap{{"amount", 50.0}};
    QTest::newRow("illusion") << "Illusion" << QVariantMap{{"amount", 3}};
    QTest::newRow("dilate") << "Dilate" << QVariantMap{{"kernelSize", 3.5}};
    QTest::newRow("erode") << "Erode" << QVariantMap{{"kernelSize", 6.0}};
    QTest::newRow("crayon") << "Crayon" << QVariantMap{{"amount", 50}};
}

void TestArtisticWorkers::sameForAnyBandCount()
{
    QFETCH(QString, action);
    QFETCH(QVariantMap, parameters);
    // The height of 61 divides evenly by neither 3 nor 16, so the rows cannot be shared out
    // equally among the threads.
    const QImage source = generatedPicture(97, 61, 5);
    auto w = worker(action);
    QVERIFY(w);
    // Restarts the C random sequence, and the loop does so again before each run. A filter that
    // draws from std::rand() would otherwise continue the sequence and differ between runs for
    // reasons unrelated to the thread count.
    std::srand(7);
    const QImage one = run(*w, source, parameters, 1);
    QCOMPARE(one.size(), source.size());
    for (int threads : {3, 16}) {
        std::srand(7);
        QCOMPARE(run(*w, source, parameters, threads), one);
    }
    // A filter that returned its input untouched would pass all the comparisons above, so this
    // demands a visible effect. New rows therefore need parameters strong enough to change the
    // picture.
    QVERIFY(one != source);
}

// A flat picture has no contrast between neighbours, so the pencil has nothing to draw and leaves
// opaque white. Comparing the whole image also covers the borders, where neighbours are missing.
void TestArtisticWorkers::colorPencilMakesFlatGreyWhite()
{
    FilterColorPencilWorker pencil;
    const QImage result = run(pencil, solid(30, 20, grey(128)), {{"amount", 30}});
    QCOMPARE(result, solid(30, 20, 0xffffffffu));
}

// The expected blend strength rises linearly from 60 to 100, as 60 + 0.4 * amount: amount 50 gives
// 60 + 20 = 80. The last row shows that the amount is limited before this mapping, since the
// result stays at 100.
void TestArtisticWorkers::watercolorBlendsEdgesByAmount_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("alpha");
    QTest::newRow("amount 0 blends at 60") << 0 << 60;
    QTest::newRow("amount 50 blends at 80") << 50 << 80;
    QTest::newRow("amount 100 blends at 100") << 100 << 100;
    QTest::newRow("a stored 1e9 blends at 100 only") << 1000000000 << 100;
}

void TestArtisticWorkers::watercolorBlendsEdgesByAmount()
{
    QFETCH(int, amount);
    QFETCH(int, alpha);
    // A flat picture has no edges: the edge layer is white, laid over in the overlay mode.
    const quint32 colour = 0xff604020u;
    FilterWatercolorPencilWorker pencil;
    const QImage result = run(pencil, solid(12, 9, colour), {{"amount", amount}});
    // The expected value comes from the same ColorUtil functions, so the test pins down the layer,
    // mode and strength that the worker uses, not the overlay arithmetic itself.
    const quint32 expected =
            ColorUtil::blendPixel(colour, 0xffffffffu, ColorUtil::blendModeFromName("overlay"), alpha);
    QCOMPARE(result.pixel(6, 4), expected);
    // The corner has fewer neighbours than the inner pixel. Equal results show that the picture
    // border is not taken for an edge.
    QCOMPARE(result.pixel(0, 0), expected);
}

void TestArtisticWorkers::newsprintKeepsWhiteAndTransparent()
{
    QImage source = solid(40, 30, 0xffffffffu);
    // One fully transparent row crosses the white picture, so both cases are checked in a single
    // run, with transparent pixels directly next to white ones.
    for (int x = 0; x < 40; ++x)
        source.setPixel(x, 10, 0);
    FilterNewsprintWorker newsprint;
    const QImage result = run(newsprint, source, {{"cellWidthAmount", 80.0}});
    QCOMPARE(result.pixel(5, 3), 0xffffffffu);
    QCOMPARE(result.pixel(39, 29), 0xffffffffu);
    QCOMPARE(result.pixel(7, 10), 0u);
}

// Each row pairs an out-of-range stored value with the in-range parameters that must act the same.
void TestArtisticWorkers::storedValuesAreLimited_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("same");
    // NaN needs rows of its own because its ordered comparisons are all false: a test such as x <
    // min || x > max lets it through, and converting it to int has no defined result.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("dilate 1e9 is 11") << "Dilate" << QVariantMap{{"kernelSize", 1e9}} << QVariantMap{{"kernelSize", 11.0}};
    QTest::newRow("erode negative is a copy") << "Erode" << QVariantMap{{"kernelSize", -4.0}}
                                              << QVariantMap{{"kernelSize", 1.0}};
    // The empty map makes this row compare with a run that has no kernelSize at all, so NaN must
    // act like a missing value.
    QTest::newRow("erode NaN is a copy") << "Erode" << QVariantMap{{"kernelSize", nan}} << QVariantMap{};
    QTest::newRow("cellophane 1e9 is 100") << "Cellophane" << QVariantMap{{"amount", 1e9}} << QVariantMap{{"amount", 100.0}};
    QTest::newRow("illusion 1e9 is 12") << "Illusion" << QVariantMap{{"amount", 1000000000}} << QVariantMap{{"amount", 12}};
    QTest::newRow("illusion NaN is none") << "Illusion" << QVariantMap{{"amount", nan}} << QVariantMap{{"amount", 0}};
    QTest::newRow("jitter negative is still") << "Jitter" << QVariantMap{{"radiusAmount", -50.0}}
                                              << QVariantMap{{"radiusAmount", 0.0}};
    QTest::newRow("crayon 1e9 is 100") << "Crayon" << QVariantMap{{"amount", 1e9}} << QVariantMap{{"amount", 100}};
    QTest::newRow("newsprint 1e9 is 100") << "Newsprint" << QVariantMap{{"cellWidthAmount", 1e9}}
                                          << QVariantMap{{"cellWidthAmount", 100.0}};
    QTest::newRow("newsprint NaN is 0") << "Newsprint" << QVariantMap{{"cellWidthAmount", nan}}
                                        << QVariantMap{{"cellWidthAmount", 0.0}};
    QTest::newRow("newsprint cell width 1e9 is bounded") << "Newsprint" << QVariantMap{{"cellWidth", 1e9}}
                                                         << QVariantMap{{"cellWidth", 1000000}};
    QTest::newRow("color pencil 1e9 is 100") << "ColorPencil" << QVariantMap{{"amount", 1e9}}
                                             << QVariantMap{{"amount", 100}};
    QTest::newRow("color pencil negative is 0") << "ColorPencil" << QVariantMap{{"amount", -30}}
                                                << QVariantMap{{"amount", 0}};
}

void TestArtisticWorkers::storedValuesAreLimited()
{
    QFETCH(QString, action);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, same);
    const QImage source = generatedPicture(64, 48, 3);
    auto w = worker(action);
    QVERIFY(w);
    const QImage limited = run(*w, source, stored);
    QCOMPARE(limited.size(), source.size());
    // The random sequence is not reset between the two runs here, so comparing them suits only
    // filters whose output does not depend on it. Jitter is held against the source instead: a
    // radius limited to 0 must move no pixel, and its "same" column goes unused.
    if (action != QLatin1String("Jitter"))
        QCOMPARE(limited, run(*w, source, same));
    else
        QCOMPARE(limited, source);
}

// Pixel levels set the long side and scale the other: 3000 x 4000 at 1024 gives 3000 * 1024 / 4000
// = 768. The short side is kept at 1 or more there, so 8000 x 2 at 100 gives 100 x 1 rather than
// 0.025 rounded to nothing. Ratio levels have no such floor, so 1/5 of 2 x 2 becomes 0 x 0. An
// invalid QSize() means that no size is offered, which is distinct from QSize(0, 0). Level -1
// leaves the default level in place.
void TestArtisticWorkers::resizeSizes_data()
{
    QTest::addColumn<bool>("pixels");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("level");
    QTest::addColumn<QSize>("size");
    QTest::newRow("3000 x 4000 at 1024 px") << true << QSize(3000, 4000) << 12 << QSize(768, 1024);
    QTest::newRow("4000 x 3000 at 100 px") << true << QSize(4000, 3000) << 0 << QSize(100, 75);
    QTest::newRow("level equal to the long side keeps the size") << true << QSize(1024, 512) << 12 << QSize(1024, 512);
    QTest::newRow("larger level does not enlarge") << true << QSize(800, 600) << 12 << QSize();
    QTest::newRow("thin strip keeps one pixel") << true << QSize(8000, 2) << 0 << QSize(100, 1);
    QTest::newRow("no image") << true << QSize() << 12 << QSize();
    QTest::newRow("1/3 of 1000 x 600") << false << QSize(1000, 600) << 1 << QSize(333, 200);
    QTest::newRow("2/3 by default") << false << QSize(300, 150) << -1 << QSize(200, 100);
    QTest::newRow("1/5 of 2 x 2 is nothing") << false << QSize(2, 2) << 5 << QSize(0, 0);
}

void TestArtisticWorkers::resizeSizes()
{
    QFETCH(bool, pixels);
    QFETCH(QSize, image);
    QFETCH(int, level);
    QFETCH(QSize, size);
    FilterResizeWorker resize(pixels);
    // A default QSize is -1 x -1, so the "no image" row is passed on as 0 x 0.
    resize.setImageSize(image.isValid() ? image : QSize(0, 0));
    if (level >= 0)
        resize.preset()->setCurrentLevel(level);
    const ActionProperty property = resize.presetProperty();
    QCOMPARE(property.parameters().size(), 1);
    QCOMPARE(property.value("size").toSize(), size);
    QVERIFY(property.name().isEmpty());
}

void TestArtisticWorkers::resizeLevels()
{
    FilterResizeWorker pixels(true);
    QCOMPARE(FilterResizeWorker::pixelSizes().size(), 21);
    QCOMPARE(pixels.preset()->levelCount(), 21);
    QCOMPARE(pixels.preset()->defaultLevel(), 12);
    QCOMPARE(pixels.preset()->levelName(12, false), QStringLiteral("1024"));
    QCOMPARE(pixels.preset()->levelName(12, true), QStringLiteral("1024px"));
    // A level is enabled only if it is smaller than the long side. With 1024 as the long side,
    // level 11 (1000) is allowed, while level 12 (1024) would change nothing and is disabled.
    pixels.setImageSize(QSize(1024, 700));
    QVERIFY(pixels.preset()->isLevelEnabled(11));
    QVERIFY(!pixels.preset()->isLevelEnabled(12));
    QVERIFY(!pixels.preset()->isLevelEnabled(20));
    const QList<QAction*> actions = presetActions(&pixels, this, "Resize", "Resize", true);
    QCOMPARE(actions.size(), 21);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("100px"));
    QVERIFY(!actions.at(12)->isEnabled());
    // The size travels inside the action: 700 * 1000 / 1024 = 683.6, rounded to the nearest pixel
    // as 684.
    QCOMPARE(actionPropertyFromAction(actions.at(11)).value("size").toSize(), QSize(1000, 684));
    // Deletes the actions while the worker they were made from still exists.
    qDeleteAll(actions);

    FilterResizeWorker ratio(false);
    QCOMPARE(ratio.preset()->levelCount(), 6);
    QCOMPARE(ratio.preset()->defaultLevel(), 2);
    QCOMPARE(ratio.preset()->levelName(2, false), QStringLiteral("2/3"));
    QCOMPARE(ratio.preset()->levelName(5, true), QStringLiteral("1/5%"));
    ratio.setImageSize(QSize(10, 10));
    // Ratios shrink relative to the picture, so unlike pixel levels they stay enabled even for 10
    // x 10.
    for (int i = 0; i < 6; ++i)
        QVERIFY(ratio.preset()->isLevelEnabled(i));
}

// The target size is read from the parameters here, as setImageSize() is not called. One zero side
// is enough to give a null image, so callers must be ready for that result.
void TestArtisticWorkers::resizeBelowOnePixelMakesNoImage()
{
    FilterResizeWorker resize(false);
    const QImage source = generatedPicture(40, 30);
    QCOMPARE(run(resize, source, {{"size", QSize(20, 15)}}).size(), QSize(20, 15));
    QVERIFY(run(resize, source, {{"size", QSize(0, 0)}}).isNull());
    QVERIFY(run(resize, source, {{"size", QSize(5, 0)}}).isNull());
}

// The offset is the source centre minus the centre of the kept part. With a frame of 10 on the
// left of 100 pixels, the centres are 50 and 55, giving -5. For the single pixel at (2, 6) in 9 x
// 9 it is 4.5 - 2.5 = 2 and 4.5 - 6.5 = -2.
void TestArtisticWorkers::trim_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QRect>("kept");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("10-pixel frame trims to the inside") << framed(QSize(100, 80), QRect(10, 10, 80, 60))
                                                        << QRect(10, 10, 80, 60) << QPoint(0, 0);
    QTest::newRow("left frame only moves the centre by -5") << framed(QSize(100, 80), QRect(10, 0, 90, 80))
                                                            << QRect(10, 0, 90, 80) << QPoint(-5, 0);
    // Passing through RGB32 drops the alpha channel, so the picture is fully opaque whatever
    // generatedPicture() returns.
    QTest::newRow("no transparency keeps the picture") << generatedPicture(30, 20, 2).convertToFormat(QImage::Format_RGB32)
                                                           .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                                       << QRect(0, 0, 30, 20) << QPoint(0, 0);
    QTest::newRow("all transparent keeps the picture") << solid(30, 20, 0u) << QRect(0, 0, 30, 20) << QPoint(0, 0);
    QTest::newRow("one opaque pixel") << framed(QSize(9, 9), QRect(2, 6, 1, 1)) << QRect(2, 6, 1, 1) << QPoint(2, -2);
}

void TestArtisticWorkers::trim()
{
    QFETCH(QImage, source);
    QFETCH(QRect, kept);
    QFETCH(QPoint, offset);
    FilterTrimWorker trim;
    const QImage result = run(trim, source, QVariantMap());
    QCOMPARE(result, source.copy(kept));
    // The offset is computed from the untrimmed source, since the result no longer shows where it
    // was cut from.
    QCOMPARE(trimCenterOffset(source), offset);
}

// Starts a QCoreApplication without a GUI, so the tests can work with QImage but must not create
// windows or pixmaps.
QTEST_GUILESS_MAIN(TestArtisticWorkers)
#include "tst_artisticworkers.moc"
