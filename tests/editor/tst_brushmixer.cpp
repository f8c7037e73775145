/*
 * Drives the mixer engine, directly or through its editor tool, over small synthetic images and
 * compares the resulting pixels, the rectangles reported as changed and the stored strength. A
 * source and a result image are handed over by address before a stroke, then press, move and
 * release follow in that order. Strokes drawn through the tool are recorded in its parameters, and
 * two tests replay that record on a fresh copy and demand the same picture. Tools share the
 * strength through the configuration store, which is emptied before each test.
 */
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/brush/EditorBrushMixer.h"
#include "editor/brush/engines/BrushMixerEngine.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const QString kKey = QStringLiteral("Editor/Brush.Mixerbrush");
const QRgb kRed = qRgba(255, 0, 0, 255);
const QRgb kBlue = qRgba(0, 0, 255, 255);

// Red left of split, blue from split on.
QImage redBlue(int w, int h, int split)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < split ? kRed : kBlue);
    return image;
}

// Every pixel different, so a copy from the wrong place shows.
QImage ramp(int w, int h)
{
    // 13 and 29 are odd, so red repeats only after 256 columns and green only after 256 rows;
    // images up to 256 x 256 therefore hold no two equal pixels.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((x * 13 + 7) % 256, (y * 29 + 3) % 256, (x * y) % 200, 255));
    return image;
}

// The variant carries the bare address, not the pixels, so the image has to outlive the command
// that receives it. The cast drops const because the payload type is void*.
QVariant pointer(const QImage* image)
{
    return QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(image)));
}

// points must hold at least one entry, since draw() takes the first without checking. A single
// point means a click: press and release with no move between them.
struct Stroke {
    int size;
    QList<QPoint> points;
};

// Drives a stroke through the tool's commands as the brush engine does.
void draw(EditorBrushMixer& tool, const Stroke& stroke)
{
    tool.setBrushSize(stroke.size);
    tool.command(EditorBrush::PressCommand, stroke.points.first());
    QPoint last = stroke.points.first();
    for (int i = 1; i < stroke.points.size(); ++i) {
        // A point equal to the one before sends no move, so repeated positions add nothing to the
        // recorded stroke.
        if (stroke.points.at(i) != last)
            tool.command(EditorBrush::MoveCommand, stroke.points.at(i));
        last = stroke.points.at(i);
    }
    tool.command(EditorBrush::ReleaseCommand, last);
}

} // namespace

// Lets addColumn and QFETCH carry a Stroke. The macro specialises a Qt template, so it has to
// stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Stroke)

class TestBrushMixer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void redFadesIntoBlue_data();
    void redFadesIntoBlue();
    void strengthExtremes_data();
    void strengthExtremes();
    void firstDabKeepsThePicture();
    void pressNearTheCornerPicksUpMirroredRows();
    void replayMatchesLiveStrokes();
    void storedStrength_data();
    void storedStrength();
    void sliderStoresStrength();
    void strokesAtTheEdgesStayInside_data();
    void strokesAtTheEdgesStayInside();
    void commandsWithoutUndo();
};

void TestBrushMixer::init()
{
    // QtTest calls init() before each test function and each data row. Without the reset, a
    // strength stored by one test would become the starting value of the next one's tools.
    CoConfigStore::setMapValue(kKey, QVariantMap());
}

void TestBrushMixer::redFadesIntoBlue_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("size");
    QTest::newRow("gentle") << 25 << 6;
    QTest::newRow("half") << 50 << 6;
    QTest::newRow("wide brush") << 50 << 12;
}

void TestBrushMixer::redFadesIntoBlue()
{
    QFETCH(int, percent);
    QFETCH(int, size);
    QImage image = redBlue(240, 60, 100);
    BrushMixerEngine engine;
    // Source and result are the same image here, so the engine has to cope with reading from the
    // picture it paints on.
    engine.setImages(&image, &image);
    engine.setAmountPercent(percent);
    engine.setSize(size);
    engine.press(QPoint(60, 30));
    const QRect changed = engine.move(QPoint(180, 30));
    engine.release(QPoint(180, 30));
    QVERIFY(changed.contains(QPoint(170, 30)));

    // Red was carried past the border and thins out along the way.
    const int nearRed = qRed(image.pixel(102, 30));
    // The three samples lie 2, 10 and 18 pixels past the border at x = 100, inside the stroke that
    // runs from 60 to 180.
    const int midRed = qRed(image.pixel(110, 30));
    const int farRed = qRed(image.pixel(118, 30));
    QVERIFY2(nearRed > midRed && midRed > farRed && farRed > 0,
             qPrintable(QString("%1 %2 %3").arg(nearRed).arg(midRed).arg(farRed)));
    // Not strictly less: the red may already have run out before the end of the stroke.
    QVERIFY(qRed(image.pixel(178, 30)) <= farRed);
    QVERIFY(qBlue(image.pixel(102, 30)) < 255);
    // Beyond the stroke the picture is as it was.
    QCOMPARE(image.pixel(230, 30), kBlue);
    QCOMPARE(image.pixel(20, 30), kRed);
    QCOMPARE(engine.historyCount(), 1);
}

void TestBrushMixer::strengthExtremes_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("strength 0 leaves the picture") << 0 << true;
    QTest::newRow("full strength lays the carried colour") << 100 << false;
}

void TestBrushMixer::strengthExtremes()
{
    QFETCH(int, percent);
    QFETCH(bool, unchanged);
    // size 4: r = 5, spacing 2; dabs at x = 56, 58, 60, 62, 64.
    const QImage original = redBlue(100, 40, 62);
    QImage image = original;
    BrushMixerEngine engine;
    engine.setImages(&original, &image);
    engine.setAmountPercent(percent);
    engine.setSize(4);
    QCOMPARE(engine.brushRadius(), 5);
    engine.press(QPoint(56, 20));
    // Left edge 56 - 5 = 51, top 20 - 5 = 15. The width is the 8 pixels between the first and last
    // dab centres plus one dab of 2 * 5 + 1 = 11. The move ends at 65, but the last dab stays at
    // 64 because a further full spacing does not fit.
    QCOMPARE(engine.move(QPoint(65, 20)), QRect(51, 15, 8 + 11, 11));
    engine.release(QPoint(65, 20));
    if (unchanged) {
        // The rectangle checked above is reported at strength 0 too, although no pixel differs.
        QCOMPARE(image, original);
        return;
    }
    // The inner half of the dab at 58 lays red (picked up from 54..60) over the blue at 62.
    QCOMPARE(image.pixel(62, 20), kRed);
    // Column 66 lies four pixels inside the former blue, so red must have been carried there along
    // the stroke.
    QCOMPARE(image.pixel(66, 20), kRed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // In a premultiplied format a channel above its alpha is no valid colour; rounding in
            // the blend must not push one past it.
            const QRgb p = image.pixel(x, y);
            QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
        }
}

void TestBrushMixer::firstDabKeepsThePicture()
{
    const QImage original = ramp(80, 60);
    QImage image = original;
    BrushMixerEngine engine;
    engine.setImages(&original, &image);
    engine.setAmountPercent(80);
    engine.setSize(6); // r = 8, spacing 4
    // The first dab lays down what was picked up at the same spot, so it changes nothing at any
    // strength. Its rectangle starts at (40 - 8, 30 - 8) and is 2 * 8 + 1 = 17 pixels wide.
    engine.press(QPoint(40, 30));
    // Shorter than the spacing: the only dab sits on the press point.
    QCOMPARE(engine.move(QPoint(43, 30)), QRect(32, 22, 17, 17));
    QCOMPARE(image, original);
    // 10 r to the right: 20 dabs, the last at 9.5 r.
    engine.press(QPoint(0, 30));
    // Dabs sit at 0, 4, ... 76, none on the end point 80. The rectangle is not clipped to the
    // picture: it starts at x = -8.
    QCOMPARE(engine.move(QPoint(80, 30)), QRect(-8, 22, 76 + 17, 17));
}

void TestBrushMixer::pressNearTheCornerPicksUpMirroredRows()
{
    const QImage original = ramp(10, 10);
    QImage image = original;
    BrushMixerEngine engine;
    engine.setImages(&original, &image);
    engine.setAmountPercent(100);
    engine.setSize(1); // r = 2, spacing 1
    QCOMPARE(engine.brushRadius(), 2);
    engine.press(QPoint(0, 0));
    engine.move(QPoint(0, 2)); // dabs centred on (0, 0) and (0, 1)
    // The second dab lays the picked-up window one row down: row -1 held row 1.
    QCOMPARE(image.pixel(0, 0), original.pixel(0, 1));
    // The mirror axis is row 0 itself, which is not doubled: with radius 2 the window around (0,
    // 0) spans rows -2 to 2, and row -1 repeats row 1. No dab falls on (0, 2), the end of the
    // move.
    QCOMPARE(image.pixel(0, 1), original.pixel(0, 0));
    QCOMPARE(image.pixel(0, 2), original.pixel(0, 1));
}

void TestBrushMixer::replayMatchesLiveStrokes()
{
    const QImage source = ramp(120, 90);
    QImage live = source;
    EditorBrushMixer tool;
    tool.init(source, &live);
    const QList<Stroke> strokes = {
        {5, {QPoint(10, 10), QPoint(60, 40), QPoint(100, 80), QPoint(118, 88)}},
        {12, {QPoint(70, 20)}},
        {3, {QPoint(-30, 45), QPoint(150, 45), QPoint(60, -20)}},
        {20, {QPoint(119, 0), QPoint(0, 89)}},
    };
    for (int i = 0; i < strokes.size(); ++i)
        draw(tool, strokes.at(i));
    QVERIFY(live != source);
    const QVariantMap parameters = tool.parameters();
    // The single click is recorded as a stroke as well, though it has no move to paint.
    QCOMPARE(parameters.value("data").toList().size(), strokes.size());

    QImage fresh = source;
    EditorBrushMixer other;
    QSignalSpy progress(other.engine(), &BrushMixerEngine::progressChanged);
    other.command(EditorBrush::RestoreCommand,
                  QVariantMap{{"sourceImage", pointer(&source)},
                              {"resultImage", pointer(&fresh)},
                              {"brushParameters", parameters}});
    QCOMPARE(fresh, live);
    QCOMPARE(progress.size(), 3 + 0 + 2 + 1);
    // Progress is signalled once per move, 6 times, but measured against the number of points, 4 +
    // 1 + 3 + 2 = 10, so the last value is 60.
    QCOMPARE(progress.last().first().toInt(), 100 * 6 / 10);
}

void TestBrushMixer::storedStrength_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("absent") << QVariant() << 25;
    QTest::newRow("kept") << QVariant(40) << 40;
    // 0.29 * 100 in double arithmetic lies just below 29, so a strength kept as a fraction and cut
    // to an integer would read back as 28. The next row has the same trap with 57.
    QTest::newRow("29 reads back as 29") << QVariant(29) << 29;
    QTest::newRow("57 reads back as 57") << QVariant(57) << 57;
    QTest::newRow("text") << QVariant(QStringLiteral("strong")) << 25;
    // The engine itself accepts 0 percent, as strengthExtremes() shows; as a stored value it
    // counts as unusable and gives the default.
    QTest::newRow("zero") << QVariant(0) << 25;
    QTest::newRow("huge") << QVariant(1e12) << 25;
    QTest::newRow("negative") << QVariant(-5) << 25;
    // NaN compares false with everything, so a test for "too small or too large" alone would let
    // it through.
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 25;
}

void TestBrushMixer::storedStrength()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QVariantMap map;
    if (stored.isValid())
        map.insert("amount", stored);
    CoConfigStore::setMapValue(kKey, map);
    EditorBrushMixer tool;
    QCOMPARE(tool.engine()->amountPercent(), expected);
    // Writing back replaces an unusable entry with the strength actually in use.
    tool.writeSettings();
    QCOMPARE(CoConfigStore::mapValue(kKey).value("amount").toInt(), expected);
}

void TestBrushMixer::sliderStoresStrength()
{
    EditorBrushMixer tool;
    // The page has no parent, so the test owns it. Declared after the tool, it is destroyed first,
    // while the tool its slider reports to still exists.
    std::unique_ptr<QWidget> page(tool.createOptionsWidget(nullptr));
    QVERIFY(tool.strengthSlider());
    QCOMPARE(tool.strengthSlider()->intValue(), 25);
    tool.strengthSlider()->setValue(58);
    QCOMPARE(tool.engine()->amountPercent(), 58);
    // No writeSettings() call is needed here: moving the slider updates both the engine and the
    // store.
    QCOMPARE(CoConfigStore::mapValue(kKey).value("amount").toInt(), 58);
    EditorBrushMixer next;
    QCOMPARE(next.engine()->amountPercent(), 58);
}

void TestBrushMixer::strokesAtTheEdgesStayInside_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<Stroke>("stroke");
    QTest::newRow("along the top edge") << QSize(40, 30) << Stroke{8, {QPoint(0, 0), QPoint(39, 0)}};
    QTest::newRow("corner to corner") << QSize(40, 30) << Stroke{8, {QPoint(39, 29), QPoint(0, 0)}};
    QTest::newRow("wholly outside") << QSize(40, 30) << Stroke{8, {QPoint(-200, -200), QPoint(-100, 500)}};
    QTest::newRow("through from far away")
        << QSize(40, 30) << Stroke{4, {QPoint(-2000000000, 15), QPoint(2000000000, 15)}};
    QTest::newRow("brush wider than the picture") << QSize(5, 4) << Stroke{100, {QPoint(2, 2), QPoint(4, 3)}};
    QTest::newRow("one pixel picture") << QSize(1, 1) << Stroke{1, {QPoint(0, 0), QPoint(3, 0), QPoint(-3, -3)}};
    // Sizes outside 1 to kMaxSize, as here and in the next row, must be brought into that range
    // rather than refused.
    QTest::newRow("huge size") << QSize(20, 20) << Stroke{2000000000, {QPoint(5, 5), QPoint(6, 6)}};
    QTest::newRow("negative size") << QSize(20, 20) << Stroke{-7, {QPoint(5, 5), QPoint(15, 5)}};
}

void TestBrushMixer::strokesAtTheEdgesStayInside()
{
    QFETCH(QSize, imageSize);
    QFETCH(Stroke, stroke);
    const QImage source = ramp(imageSize.width(), imageSize.height());
    QImage live = source;
    EditorBrushMixer tool;
    tool.command(EditorBrush::PressCommand, QPoint(3, 3)); // before any image: nothing to touch
    tool.command(EditorBrush::ReleaseCommand, QPoint(3, 3));
    tool.init(source, &live);
    // No press is open at this point, and neither coordinate fits an int; the move must leave no
    // trace in picture or record.
    tool.command(EditorBrush::MoveCommand, QPointF(std::nan(""), 1e300));
    draw(tool, stroke);
    QCOMPARE(live.size(), imageSize);
    QCOMPARE(live.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(tool.engine()->size() >= 1 && tool.engine()->size() <= BrushMixerEngine::kMaxSize);

    QImage fresh = source;
    // The replay is static and runs here without an engine. It starts from a copy of the source,
    // as the live strokes did.
    BrushMixerEngine::renderStrokes(nullptr, &source, &fresh, tool.parameters().value("data"));
    QCOMPARE(fresh, live);
}

void TestBrushMixer::commandsWithoutUndo()
{
    QImage image = ramp(30, 30);
    EditorBrushMixer tool;
    QCOMPARE(tool.flags(), 0x98);
    tool.init(image, &image);
    QCOMPARE(tool.command(EditorBrush::ModifiedCommand, QVariant()).toBool(), false);
    draw(tool, Stroke{3, {QPoint(5, 5), QPoint(25, 25)}});
    QCOMPARE(tool.command(EditorBrush::ModifiedCommand, QVariant()).toBool(), true);
    // An invalid QVariant is the tool's answer to a command it does not handle; this tool keeps no
    // undo steps of its own.
    for (int code : {EditorBrush::UndoCountCommand, EditorBrush::RedoCountCommand, EditorBrush::UndoAllCommand,
                     EditorBrush::UndoCommand, EditorBrush::RedoCommand})
        QVERIFY(!tool.command(code, QVariant()).isValid());
    // Bad replay data changes nothing.
    const QImage before = image;
    // Three kinds of damage: an entry without points and with words for numbers, one with points
    // but no radius or amount, and one that is not a map at all.
    BrushMixerEngine::renderStrokes(nullptr, &image, &image,
                                    QVariantList{QVariantMap{{"mode", 2}, {"radius", "x"}, {"amount", "y"}},
                                                 QVariantMap{{"mode", 0}, {"pointList", QVariantList{QPoint(1, 1)}}},
                                                 QVariant(7)});
    QCOMPARE(image, before);
}

int main(int argc, char** argv)
{
    // The slider test creates widgets, which Qt allows only once a QApplication exists.
    QApplication app(argc, argv);
    TestBrushMixer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_brushmixer.moc"
