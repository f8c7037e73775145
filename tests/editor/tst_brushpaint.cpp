/*
 * Checks the paint and eraser tools at three levels: the effect image that process() computes from
 * a source, a rectangle and a parameter map, that effect blended through a stroke mask, and the
 * option widgets with the settings they store. Fill colour, opacity and texture travel as one text
 * inside the parameter map, and the same text is what the configuration store keeps. That store is
 * shared by the tools and is emptied before each test. The last test runs a whole editor page to
 * see that a slow texture does not block the window's thread.
 */
#include "BrushPageFixture.h"
#include "TestSupport.h"
#include "TickGaps.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/brush/EditorBrushControlFrame.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/brush/EditorBrushEngineContext.h"
#include "editor/brush/EditorBrushEraser.h"
#include "editor/brush/EditorBrushPaint.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kPaintKey = QStringLiteral("Editor/Brush.Paint");

// A QRgb selects the fill() overload that stores the raw pixel value without conversion.
// Translucent colours must therefore arrive already multiplied by their alpha: with alpha 128, no
// channel may exceed 128.
QImage solid(int w, int h, QRgb premultiplied)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(premultiplied);
    return image;
}

// Holds the same four keys that the tool's own parameters() returns. The "opacity" entry stays at
// 100 here; the opacity the tests vary belongs to the brush and is part of its text.
QVariantMap paintParameters(const CoBrush& brush, int blend = 0)
{
    QVariantMap map;
    map.insert(QStringLiteral("opacity"), 100);
    map.insert(QStringLiteral("opacityAdaptive"), false);
    map.insert(QStringLiteral("brush"), brush.toString());
    map.insert(QStringLiteral("blend"), blend);
    return map;
}

// Reads the store rather than the tool, so a test can tell a saved change from one that is merely
// held in memory.
CoBrush storedBrush()
{
    return CoBrush(CoConfigStore::mapValue(kPaintKey).value(QStringLiteral("brush")).toString());
}

// The tool's effect blended through a mask the way the engine does it: mask byte maskValue on
// the columns before split, 0 after.
QImage throughMask(EditorBrush* tool, const QImage& source, const QVariantMap& parameters, int split,
                   uchar maskValue)
{
    EditorBrushEngineContext context;
    // The image goes in before the mask is touched, because the loop below writes mask lines over
    // the image's full width and height.
    context.setImage(source);
    context.setBrush(tool);
    for (int y = 0; y < source.height(); ++y) {
        uchar* line = context.strokesMask.scanLine(y);
        for (int x = 0; x < source.width(); ++x)
            line[x] = x < split ? maskValue : 0;
    }
    const QRect rect = source.rect();
    // The whole picture is handled as a single block with index 0. The test images are far smaller
    // than the tools' 512 x 512 block size.
    context.storeBlock(0, tool->process(source, rect, parameters, 0, 100), rect);
    context.compose(rect, 100, false);
    // The tool belongs to the caller, so it is detached before the context goes out of scope.
    context.setBrush(nullptr);
    return context.result;
}

// A 720 x 720 view box of 90-unit squares in two colours: no two neighbouring squares match.
bool writeChecker(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 720 720' width='720' height='720'>"
                     "<rect width='720' height='720' fill='#2060c0'/>";
    // Squares with an even row + col are painted over the blue ground, 32 of the 64.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            if ((row + col) % 2 == 0)
                svg += QByteArray("<rect x='") + QByteArray::number(col * 90) + "' y='"
                    + QByteArray::number(row * 90) + "' width='90' height='90' fill='#f0a010'/>";
    svg += "</svg>";
    // A short write counts as failure, so a truncated SVG cannot reach the test.
    return file.write(svg) == svg.size();
}

bool writeTexture(const QString& path)
{
    // The top left and bottom right quarters get colours of their own and the other two stay
    // green, so a tile that is shifted or mirrored left to right looks different.
    QImage tile(64, 64, QImage::Format_RGB32);
    QPainter painter(&tile);
    painter.fillRect(tile.rect(), QColor(30, 160, 90));
    painter.fillRect(QRect(0, 0, 32, 32), QColor(220, 40, 40));
    painter.fillRect(QRect(32, 32, 32, 32), QColor(240, 230, 20));
    // Painting has to be finished before the image is saved.
    painter.end();
    return tile.save(path);
}

int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace

class TestBrushPaint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void toolDescribesItself();
    void opaqueColourReplacesUnderMask_data();
    void opaqueColourReplacesUnderMask();
    void translucentColourIsOverSource_data();
    void translucentColourIsOverSource();
    void colourChangeKeepsSliderOpacity_data();
    void colourChangeKeepsSliderOpacity();
    void sliderToCurrentValueStoresNothing_data();
    void sliderToCurrentValueStoresNothing();
    void fillIsContinuousAcrossBlocks_data();
    void fillIsContinuousAcrossBlocks();
    void eraserClearsUnderMask_data();
    void eraserClearsUnderMask();
    void blendIsPlainAfterPageRebuild();
    void brokenStoredBrushLoadsDefault_data();
    void brokenStoredBrushLoadsDefault();
    void largeTextureDecodesOffTheWindowThread();
};

void TestBrushPaint::init()
{
    // QtTest calls init() before each test function and each data row, so a tool built in a test
    // starts from its default fill unless the test stores one first.
    CoConfigStore::setMapValue(kPaintKey, QVariantMap());
}

void TestBrushPaint::toolDescribesItself()
{
    EditorBrushPaint paint;
    const int retouch = EditorBrush::HardnessFlag | EditorBrush::ModeFlag | EditorBrush::UndoFlag
        | EditorBrush::ShapeFlag;
    QCOMPARE(paint.flags(), retouch);
    // The block size does not follow the image: 3000 x 2000 gives 512 x 512, and so does 10 x 10
    // for the eraser below.
    QCOMPARE(paint.blockSize(QSize(3000, 2000)), QSize(512, 512));
    const QVariantMap map = paint.parameters();
    // QVariantMap keeps its keys sorted, so the expected list has to be in alphabetical order.
    QCOMPARE(map.keys(), (QStringList{"blend", "brush", "opacity", "opacityAdaptive"}));
    QCOMPARE(map.value("opacity").toInt(), 100);
    QCOMPARE(map.value("opacityAdaptive").toBool(), false);
    QCOMPARE(map.value("blend").toInt(), 0);
    // Compared as parsed brushes, not as text, so the order in which the fields are written does
    // not matter.
    QCOMPARE(CoBrush(map.value("brush").toString()), EditorBrushPaint::defaultBrush());

    EditorBrushEraser eraser;
    QCOMPARE(eraser.flags(), retouch);
    QCOMPARE(eraser.blockSize(QSize(10, 10)), QSize(512, 512));
    // The eraser has no fill, hence neither "brush" nor "blend".
    QCOMPARE(eraser.parameters().keys(), (QStringList{"opacity", "opacityAdaptive"}));
}

void TestBrushPaint::opaqueColourReplacesUnderMask_data()
{
    QTest::addColumn<QRgb>("source");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("red over grey") << qRgba(120, 120, 120, 255) << QColor(255, 0, 0);
    QTest::newRow("black over white") << qRgba(255, 255, 255, 255) << QColor(0, 0, 0);
    QTest::newRow("colour over transparent") << qRgba(0, 0, 0, 0) << QColor(12, 200, 99);
    // The source is given premultiplied: 40, 60 and 80 at alpha 128. An opaque fill must replace
    // the alpha as well, giving 255.
    QTest::newRow("colour over half alpha") << qRgba(40, 60, 80, 128) << QColor(250, 251, 252);
}

void TestBrushPaint::opaqueColourReplacesUnderMask()
{
    QFETCH(QRgb, source);
    QFETCH(QColor, colour);
    EditorBrushPaint paint;
    // With a split of 25, columns 0 to 24 have the full mask and columns 25 to 39 have none. The
    // checks below take the pixels on both sides of that edge and at the far corners.
    const QImage result = throughMask(&paint, solid(40, 20, source),
                                      paintParameters(CoBrush(colour, QString(), 255)), 25, 255);
    QCOMPARE(result.pixel(0, 0), colour.rgba());
    QCOMPARE(result.pixel(24, 19), colour.rgba());
    // Outside the mask the photo stays.
    QCOMPARE(reinterpret_cast<const QRgb*>(result.constScanLine(10))[25], source);
    // The untouched side is read from the scan line, so the stored bytes themselves are compared.
    QCOMPARE(reinterpret_cast<const QRgb*>(result.constScanLine(0))[39], source);
}

void TestBrushPaint::translucentColourIsOverSource_data()
{
    QTest::addColumn<QRgb>("source");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<QRgb>("expected");

    // C = qPremultiply(colour at alpha opacity); each channel floor(S * (255 - Ca) / 255) + C.
    QTest::newRow("red 128 over opaque") << qRgba(200, 100, 50, 255) << QColor(255, 0, 0) << 128
                                         << qRgba(227, 49, 24, 255);
    // Worked through: C is (0, 0, 128, 128) and 255 - 128 leaves 127. Red is 100 * 127 / 255 =
    // 49.8, cut to 49; green 24.9, cut to 24; blue 0 + 128; alpha 63.7, cut to 63, plus 128 = 191.
    QTest::newRow("blue 128 over half alpha") << qRgba(100, 50, 0, 128) << QColor(0, 0, 255) << 128
                                              << qRgba(49, 24, 128, 191);
    QTest::newRow("white 128 over transparent") << qRgba(0, 0, 0, 0) << QColor(255, 255, 255) << 128
                                                << qRgba(128, 128, 128, 128);
    // Grey 100 at alpha 64 premultiplies to 25, and white keeps 255 * 191 / 255 = 191, so each
    // colour channel ends at 216 and alpha at 191 + 64 = 255.
    QTest::newRow("grey 64 over white") << qRgba(255, 255, 255, 255) << QColor(100, 100, 100) << 64
                                        << qRgba(216, 216, 216, 255);
    QTest::newRow("nothing over opaque") << qRgba(10, 20, 30, 255) << QColor(255, 255, 255) << 0
                                         << qRgba(10, 20, 30, 255);
}

void TestBrushPaint::translucentColourIsOverSource()
{
    QFETCH(QRgb, source);
    QFETCH(QColor, colour);
    QFETCH(int, opacity);
    QFETCH(QRgb, expected);
    EditorBrushPaint paint;
    const QImage image = solid(16, 16, source);
    // Off the origin and not square, so an effect of the image's size or with width and height
    // swapped fails the size check.
    const QRect rect(3, 4, 5, 6);
    // process() is called without a mask: it returns the fully applied effect, and weakening it at
    // the stroke's edge is left to the compose step.
    const QImage effect = paint.process(image, rect, paintParameters(CoBrush(colour, QString(), opacity)), 0, 100);
    QCOMPARE(effect.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(effect.size(), rect.size());
    for (int y = 0; y < effect.height(); ++y)
        for (int x = 0; x < effect.width(); ++x)
            QCOMPARE(reinterpret_cast<const QRgb*>(effect.constScanLine(y))[x], expected);
}

void TestBrushPaint::colourChangeKeepsSliderOpacity_data()
{
    QTest::addColumn<double>("slider");
    QTest::addColumn<int>("opacity");

    QTest::newRow("40 %") << 40.0 << 102;
    // 50 * 255 / 100 = 127.5 goes up to 128, while 73 * 255 / 100 = 186.15 goes down to 186.
    QTest::newRow("50 % rounds half up") << 50.0 << 128;
    QTest::newRow("none") << 0.0 << 0;
    QTest::newRow("73 %") << 73.0 << 186;
}

void TestBrushPaint::colourChangeKeepsSliderOpacity()
{
    QFETCH(double, slider);
    QFETCH(int, opacity);
    EditorBrushPaint paint;
    std::unique_ptr<QWidget> page(paint.createOptionsWidget(nullptr));
    QVERIFY(page);
    auto* box = page->findChild<CoSliderBox*>();
    auto* button = page->findChild<CoBrushButton*>();
    QVERIFY(box && button);
    // Opacity has a single control on this page, the slider; the fill button must not offer a
    // second one.
    QVERIFY(!button->isOpacityEnabled());
    QCOMPARE(box->intValue(), 100);
    QVERIFY(!box->hasTracking());

    box->setValue(slider);
    QCOMPARE(paint.paintBrush().opacity(), opacity);
    // The slider's change reaches the store at once, without a separate save.
    QCOMPARE(storedBrush().opacity(), opacity);

    // Created after the slider was moved, so the spy counts the colour change alone.
    QSignalSpy changed(&paint, &EditorBrush::parameterChanged);
    // The new colour comes with alpha 255. The tool has to take its red, green and blue and keep
    // the opacity set by the slider, for example 102 at 40 %.
    button->colorButton()->onColorChanged(QColor(10, 20, 30));
    QCOMPARE(changed.count(), 1);
    const CoBrush stored = storedBrush();
    QCOMPARE(stored.color(), QColor(10, 20, 30));
    QCOMPARE(stored.opacity(), opacity);
    QCOMPARE(CoBrush(paint.parameters().value("brush").toString()), stored);
}

void TestBrushPaint::sliderToCurrentValueStoresNothing_data()
{
    QTest::addColumn<int>("opacity");
    QTest::addColumn<double>("slider");
    // The opacity the slider value gives: value x 255 / 100, halves up.
    QTest::addColumn<int>("given");

    QTest::newRow("128 at 50") << 128 << 50.0 << 128;
    QTest::newRow("255 at 100") << 255 << 100.0 << 255;
    QTest::newRow("0 at 0") << 0 << 0.0 << 0;
    // 51 * 255 / 100 = 130.05 gives 130 again, so nothing changes. In the next row 50 gives 128, a
    // real change of two steps.
    QTest::newRow("130 at 51") << 130 << 51.0 << 130;
    QTest::newRow("130 at 50") << 130 << 50.0 << 128;
    // 99 * 255 / 100 = 252.45, rounded down to 252.
    QTest::newRow("255 at 99") << 255 << 99.0 << 252;
}

void TestBrushPaint::sliderToCurrentValueStoresNothing()
{
    QFETCH(int, opacity);
    QFETCH(double, slider);
    QFETCH(int, given);
    const bool changes = given != opacity;
    // As read back from the store: parsing fills in the gradient's defaults.
    const CoBrush start(CoBrush(QColor(90, 80, 70), QString(), opacity).toString());
    QVariantMap settings;
    settings.insert("brush", start.toString());
    CoConfigStore::setMapValue(kPaintKey, settings);
    EditorBrushPaint paint;
    // The constructor alone loads the stored fill; no options page is needed.
    QCOMPARE(paint.paintBrush(), start);

    // A marker in the store shows whether anything was written.
    QVariantMap marker;
    marker.insert("marker", "untouched");
    // Placed after the tool has loaded its fill. Saving replaces the whole map under this key, so
    // the marker disappears as soon as the tool writes anything.
    CoConfigStore::setMapValue(kPaintKey, marker);
    QSignalSpy changed(&paint, &EditorBrush::parameterChanged);
    // The slot is called directly, so the exact value arrives without a slider widget that might
    // round it or drop a repeat.
    paint.onSliderValueChanged(slider);

    const QVariantMap after = CoConfigStore::mapValue(kPaintKey);
    QCOMPARE(after.contains("marker"), !changes);
    QCOMPARE(changed.count(), changes ? 1 : 0);
    if (changes)
        QCOMPARE(storedBrush().opacity(), given);
    else
        QCOMPARE(paint.paintBrush(), start);
}

void TestBrushPaint::fillIsContinuousAcrossBlocks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("blend");
    QTest::addColumn<QRect>("first");
    QTest::addColumn<QRect>("second");

    // Each pair of rectangles covers the 200 x 120 source without gap or overlap. A fill that
    // started afresh at each block's corner would break at the seam, x = 37 or y = 53.
    const QRect left(0, 0, 37, 120), right(37, 0, 163, 120);
    const QRect top(0, 0, 200, 53), bottom(0, 53, 200, 67);
    QTest::newRow("pattern, side by side") << int(CoBrush::Pattern) << 255 << 0 << left << right;
    QTest::newRow("pattern, one above the other") << int(CoBrush::Pattern) << 255 << 0 << top << bottom;
    QTest::newRow("translucent pattern") << int(CoBrush::Pattern) << 150 << 0 << left << right;
    // Multiply mixes the fill with the photo beneath, so this row also shows whether a block reads
    // the source at its own position.
    QTest::newRow("pattern, multiply") << int(CoBrush::Pattern) << 255 << int(ColorUtil::Multiply) << top
                                       << bottom;
    QTest::newRow("texture, side by side") << int(CoBrush::Texture) << 255 << 0 << left << right;
}

void TestBrushPaint::fillIsContinuousAcrossBlocks()
{
    QFETCH(int, type);
    QFETCH(int, opacity);
    QFETCH(int, blend);
    QFETCH(QRect, first);
    QFETCH(QRect, second);
    QTemporaryDir dir;
    // The directory and its files vanish when this object is destroyed, so it has to stay alive
    // until the last process() call.
    QVERIFY(dir.isValid());
    CoBrush fill(QColor(255, 255, 255), QString(), opacity);
    fill.setType(type);
    if (type == CoBrush::Pattern) {
        const QString path = dir.filePath("checker.svg");
        QVERIFY(writeChecker(path));
        fill.setPattern(path);
    } else {
        // "-nop" textures are used whole, not cut from a larger sheet.
        const QString path = dir.filePath("tiles-nop.png");
        QVERIFY(writeTexture(path));
        fill.setTexture(path);
    }

    QImage source(200, 120, QImage::Format_ARGB32_Premultiplied);
    // Red holds x and green holds y, at most 199 and 119, so each source pixel is unique and a
    // misplaced read shows in the blended rows.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgba(x, y, 128, 255));

    EditorBrushPaint paint;
    // The fill reaches process() as text that names the file by its path, not as a loaded image.
    const QVariantMap parameters = paintParameters(fill, blend);
    const QRect whole = first | second;
    const QImage all = paint.process(source, whole, parameters, 0, 100);
    const QImage a = paint.process(source, first, parameters, 0, 100);
    const QImage b = paint.process(source, second, parameters, 0, 100);
    // The fill really is a pattern, not a flat fallback colour.
    QVERIFY(distinctColours(all) > 1);
    // The large effect starts at whole.topLeft(), so the block is shifted into its coordinates
    // before the copy. With the rectangles used here that shift is zero.
    QCOMPARE(a, all.copy(first.translated(-whole.topLeft())));
    QCOMPARE(b, all.copy(second.translated(-whole.topLeft())));
}

void TestBrushPaint::eraserClearsUnderMask_data()
{
    QTest::addColumn<QRgb>("source");

    QTest::newRow("opaque") << qRgba(10, 200, 30, 255);
    QTest::newRow("half alpha") << qRgba(60, 20, 100, 128);
    QTest::newRow("white") << qRgba(255, 255, 255, 255);
}

void TestBrushPaint::eraserClearsUnderMask()
{
    QFETCH(QRgb, source);
    EditorBrushEraser eraser;
    const QImage image = solid(30, 12, source);

    const QRect rect(4, 2, 9, 7);
    const QImage effect = eraser.process(image, rect, eraser.parameters(), 0, 100);
    QCOMPARE(effect.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(effect.size(), rect.size());
    // Runs over bytes, four per pixel, so that alpha is checked as well as the colours.
    for (int y = 0; y < effect.height(); ++y)
        for (int x = 0; x < effect.width() * 4; ++x)
            QCOMPARE(int(effect.constScanLine(y)[x]), 0);

    const QImage result = throughMask(&eraser, image, eraser.parameters(), 10, 255);
    for (int y = 0; y < result.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(result.constScanLine(y));
        QCOMPARE(line[0], QRgb(0));
        // Column 9 is the last one under the mask and column 10 the first outside it, so an edge
        // off by one fails here.
        QCOMPARE(line[9], QRgb(0));
        QCOMPARE(line[10], source);
        QCOMPARE(line[29], source);
    }
}

void TestBrushPaint::blendIsPlainAfterPageRebuild()
{
    EditorBrushPaint paint;
    std::unique_ptr<QWidget> page(paint.createOptionsWidget(nullptr));
    auto* box = page->findChild<BlendModeComboBox*>();
    QVERIFY(box);
    // The list must open at full length, with no mode hidden behind scrolling.
    QCOMPARE(box->maxVisibleItems(), box->count());
    const int multiply = box->findData(ColorUtil::blendModeName(ColorUtil::Multiply));
    // Rules out both -1, not found, and 0, the entry expected to be current; selecting that one
    // again would send no signal.
    QVERIFY(multiply > 0);

    QSignalSpy changed(&paint, &EditorBrush::parameterChanged);
    box->setCurrentIndex(multiply);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(paint.parameters().value("blend").toInt(), int(ColorUtil::Multiply));
    // The blend mode is not a stored option.
    const QVariantMap stored = CoConfigStore::mapValue(kPaintKey);
    // The cleared map has gained the fill and nothing else, so the mode is not carried over to the
    // next tool.
    QCOMPARE(stored.keys(), QStringList{"brush"});

    // Multiplied, white leaves the photo nearly as it is; plain white paints it white.
    const QRgb photo = qRgba(90, 40, 10, 255);
    const QImage source = solid(8, 8, photo);
    const QImage multiplied = paint.process(source, source.rect(), paint.parameters(), 0, 100);
    QCOMPARE(multiplied.pixel(3, 3), ColorUtil::blendPixel(photo, qRgba(255, 255, 255, 255), ColorUtil::Multiply, 100));
    // One step of tolerance leaves room for rounding in the multiplication.
    QVERIFY(qAbs(qRed(multiplied.pixel(3, 3)) - 90) <= 1);

    // The argument is evaluated first, so the new page is built while the old one still exists and
    // is deleted afterwards. Neither step may bring the previous mode back: the tool has to follow
    // the fresh combo box, which starts at plain.
    page.reset(paint.createOptionsWidget(nullptr));
    QCOMPARE(paint.parameters().value("blend").toInt(), 0);
    auto* rebuilt = page->findChild<BlendModeComboBox*>();
    QVERIFY(rebuilt);
    QCOMPARE(ColorUtil::blendModeAt(rebuilt->currentIndex()), 0);
    const QImage plain = paint.process(source, source.rect(), paint.parameters(), 0, 100);
    QCOMPARE(plain.pixel(3, 3), qRgba(255, 255, 255, 255));
}

void TestBrushPaint::brokenStoredBrushLoadsDefault_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");

    CoBrush good(QColor(1, 2, 3), QString(), 77);
    QTest::newRow("written by the tool") << good.toString() << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("words") << QStringLiteral("not a brush at all") << false;
    // One unusable field rejects the whole text: the colour, fine in itself, is dropped too and
    // the complete default fill is used.
    QTest::newRow("unknown type") << QStringLiteral("color=4278190080&type=plaid") << false;
    QTest::newRow("opacity too large") << QStringLiteral("opacity=9999&type=color") << false;
    QTest::newRow("negative opacity") << QStringLiteral("opacity=-4&type=color") << false;
    QTest::newRow("opacity not a number") << QStringLiteral("opacity=half&type=color") << false;
    QTest::newRow("colour not a number") << QStringLiteral("color=red&type=color") << false;
    // The type has no fallback of its own; a text without it is refused even if the other fields
    // can be read.
    QTest::newRow("no type") << QStringLiteral("color=4278190080&opacity=20") << false;
    QTest::newRow("separators only") << QStringLiteral("&&==&=") << false;
    QTest::newRow("broken encoding") << QStringLiteral("type=%zz%&opacity=%") << false;
}

void TestBrushPaint::brokenStoredBrushLoadsDefault()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QVariantMap settings;
    settings.insert("brush", text);
    CoConfigStore::setMapValue(kPaintKey, settings);
    EditorBrushPaint paint;
    const CoBrush expected = readable ? CoBrush(text) : EditorBrushPaint::defaultBrush();
    QCOMPARE(paint.paintBrush(), expected);
    // The parameters must carry the replacement as well, so the broken text is not handed on to
    // process().
    QCOMPARE(paint.parameters().value("brush").toString(), expected.toString());
    if (!readable) {
        // The source is black so that the default fill, opaque white, is clearly seen to paint.
        const QImage source = solid(4, 4, qRgba(0, 0, 0, 255));
        const QImage effect = paint.process(source, source.rect(), paint.parameters(), 0, 100);
        QCOMPARE(effect.pixel(1, 1), qRgba(255, 255, 255, 255));
    }
}

// A stored fill may name any picture as its texture: a large one of the user's is decoded on a
// pool thread behind the page's busy ring while the stroke shows in the fill's colour; the
// window's thread keeps serving, and the stroke then shows the texture.
void TestBrushPaint::largeTextureDecodesOffTheWindowThread()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // "-nop" textures are used whole: the photo's middle shows the picture's middle.
    const QString path = dir.filePath("grain-nop.jpg");
    {
        // Flat green in the middle, grained around it; progressive, so that it decodes slowly.
        QImage picture(6000, 6000, QImage::Format_RGB32);
        // The seed is fixed, so each run builds the same grain. The unsigned arithmetic below
        // wraps at 32 bits by definition, which the generator relies on.
        quint32 seed = 3;
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Covers columns and rows 1501 to 4499, a wide margin around the spot that the
                // stroke in the photo's centre will show.
                const bool middle = std::abs(x - 3000) < 1500 && std::abs(y - 3000) < 1500;
                line[x] = middle ? qRgb(40, 200, 60) : qRgb(seed >> 24, (seed >> 16) & 255, (seed >> 8) & 255);
            }
        }
        QVERIFY(TestSupport::writeSlowJpeg(path, picture));
    }
    QElapsedTimer clock;
    // Times a plain decode on this thread. The figure is only printed at the end, to judge the
    // count of turns by; no check depends on it.
    clock.start();
    QCOMPARE(IMG::loadImage(path).size(), QSize(6000, 6000));
    const qint64 decodeMs = clock.elapsed();

    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QImage photo(300, 200, QImage::Format_ARGB32);
    // Mid grey has equal channels, so the bare photo cannot pass the green test at the end.
    photo.fill(qRgb(128, 128, 128));
    BrushPageFixture brushes(photo);
    auto* tool = brushes.choose<EditorBrushPaint>(3);
    QVERIFY(tool);
    auto* button = brushes.dialog->controlFrame()->page(3)->findChild<CoBrushButton*>();
    QVERIFY(button);
    CoBrush fill(QColor(255, 255, 255), QString(), 255);
    fill.setType(CoBrush::Texture);
    fill.setTexture(path);
    // Sends the button's own signal, as if the user had picked the fill, so the tool gets it by
    // the normal route.
    emit button->brushChanged(fill);
    QCOMPARE(CoBrush(tool->parameters().value("brush").toString()).texture(), path);
    brushes.dialog->sizeSlider()->setValue(qRound(60 * brushes.area->view()->zoom()));

    // The turns the window serves while the texture decodes: none if its thread waits for it.
    TestSupport::TickGaps gaps;
    // The condition limits the count to turns served while the tile is still missing. It refers to
    // fill and photo by reference; both are declared earlier and so outlive gaps.
    gaps.countWhile([&] { return !fill.isTileReady(QSizeF(photo.size())); });
    gaps.start();
    // A stroke held down: the view shows it filled while it lasts.
    QWidget* viewport = brushes.area->view()->viewport();
    const QPoint centre = brushes.viewPoint(150, 100);
    // The button stays down until the end of the test, so the checks look at a stroke in progress
    // and not at a finished one.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centre);
    for (int i = 1; i <= 4; ++i) {
        // Built by hand so that the event states the left button as held; for a move, the button
        // that caused the event is none.
        QMouseEvent move(QEvent::MouseMove, centre + QPoint(i, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    // The macro keeps processing events while it waits, which is what gives the window its turns.
    // A plain blocking wait would hold up the very thread being measured.
    QTRY_VERIFY_WITH_TIMEOUT(fill.isTileReady(QSizeF(photo.size())), 30000);
    gaps.stop();
    qDebug() << "the texture takes" << decodeMs << "ms;" << gaps.servedWhileBusy << "turns served meanwhile";
    // Had the window's thread done the decoding itself, it could have served no turns before the
    // tile was ready.
    QVERIFY2(gaps.servedWhileBusy >= 2,
             qPrintable(QStringLiteral("the window served %1 turns while the texture decoded").arg(gaps.servedWhileBusy)));
    // The held stroke now shows the texture's green, not the white stand-in.
    const auto green = [](QRgb p) { return qGreen(p) > qRed(p) + 60 && qGreen(p) > qBlue(p) + 60; };
    // Retried because the repaint may come some time after the tile is ready. The sampled point
    // lies two pixels along the four pixel drag, inside the stroke. The flat green (40, 200, 60)
    // clears the margin of 60 easily, while white, with equal channels, never does.
    QTRY_VERIFY_WITH_TIMEOUT(green(viewport->grab().toImage().pixel(centre + QPoint(2, 0))), 10000);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre + QPoint(4, 0));
}

int main(int argc, char** argv)
{
    // Widgets, pages and viewport grabs need a QApplication, so it is created before the test
    // object.
    QApplication app(argc, argv);
    TestBrushPaint test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_brushpaint.moc"
