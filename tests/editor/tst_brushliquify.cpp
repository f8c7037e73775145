/*
 * Checks the liquify brush at three levels: dragged on an editor page, as a tool driven by
 * commands, and as a bare engine working on small images. The engine keeps a displacement for each
 * pixel, telling where that pixel takes its colour from, and renders the target from the source
 * through it. A stroke is press, then moves or timer ticks, then release, and becomes one history
 * entry if it made dabs. Undo, redo and the stored "data" all rest on replaying such entries, so
 * several tests demand identical pixels. The tool adds the options page and the stored strength.
 */
#include "BrushPageFixture.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushLiquify.h"
#include "editor/brush/EditorBrushPropertyDialog.h"
#include "editor/brush/engines/BrushLiquifyEngine.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/document/EditorDocument.h"
#include "editor/page/EditorWidget.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBrushMode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The tests write and read the settings under the same key as the tool, so they can plant a stored
// value and see what the tool saves.
const QString kKey = QStringLiteral("Editor/Brush.Liquify");

// Every pixel different, so content taken from elsewhere shows.
QImage ramp(int w, int h)
{
    // The factor 3 keeps red and green below 256 up to 85 pixels a side; the largest picture used
    // here is 64 and ends at 189. Alpha is 255, so the premultiplied colours equal the plain ones.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 3, y * 3, 128, 255));
    return image;
}

QVariant pointer(const void* p)
{
    // The request map carries bare addresses, not copies. The images must outlive the command that
    // uses them, and the cast drops const even for the source image.
    return QVariant::fromValue(const_cast<void*>(p));
}

double warpSum(const BrushLiquifyEngine& e, int w, int h)
{
    // Absolute values are summed so that opposite shifts cannot cancel out. The sum is 0 exactly
    // when no pixel is displaced.
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QPointF d = e.displacement(x, y);
            sum += std::abs(d.x()) + std::abs(d.y());
        }
    return sum;
}

bool allFinite(const BrushLiquifyEngine& e, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QPointF d = e.displacement(x, y);
            // The finite test has to come first, as a NaN would slip through the comparisons. A
            // pixel may read from 0 to w - 1 with 0.01 of rounding slack: at width 64 the upper
            // limit is 63.01.
            if (!std::isfinite(d.x()) || !std::isfinite(d.y()) || x + d.x() < -0.01 || x + d.x() > w - 0.99 ||
                y + d.y() < -0.01 || y + d.y() > h - 0.99)
                return false;
        }
    return true;
}

// A timed stroke without waiting for the timer: the ticks are driven by hand.
void timedStroke(BrushLiquifyEngine& e, const QPoint& at, int ticks)
{
    // The event loop does not run between press and release, so the engine's own timer cannot add
    // a tick. The number of dabs is exactly the number of calls.
    e.press(at);
    for (int i = 0; i < ticks; ++i)
        e.onTimeout();
    e.release(at);
}

void moveStroke(BrushLiquifyEngine& e, const QList<QPoint>& points)
{
    // The list must not be empty. The first point is the press and the others are moves, so three
    // points make two moves, and the release repeats the last position.
    e.press(points.first());
    for (int i = 1; i < points.size(); ++i)
        e.move(points.at(i));
    e.release(points.last());
}

} // namespace

// Most tests here need no window: they call the engine directly and read its displacements, which
// shows a wrong direction or strength more precisely than pixels would.
class TestBrushLiquify : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void defaultDragOnThePagePushesTheEdge();
    void brushSizeGivesRadii_data();
    void brushSizeGivesRadii();
    void moveDragShiftsContent();
    void removeBringsWarpBack();
    void pointerModesAreSymmetric_data();
    void pointerModesAreSymmetric();
    void strokesWithoutDabsRecordNothing_data();
    void strokesWithoutDabsRecordNothing();
    void undoRedoRestoreExactPixels();
    void recordedDataReplaysOnFreshImage();
    void storedStrength_data();
    void storedStrength();
    void modeButtonsAndActivate();
    void hostileRecordsStayInBounds_data();
    void hostileRecordsStayInBounds();
};

void TestBrushLiquify::initTestCase()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestBrushLiquify::init()
{
    CoConfigStore::reset();
    // An empty map means no stored strength, so each row starts with the default of 30 unless it
    // stores its own.
    CoConfigStore::setMapValue(kKey, QVariantMap());
}

// The tool as it starts (move, strength 30) dragged across an edge on the editor page: each dab
// moves what lies under the brush by 30 % of the pointer's step, so an 80 pixel drag carries
// the edge a clear way with the pointer, and the rows far from the brush stay.
void TestBrushLiquify::defaultDragOnThePagePushesTheEdge()
{
    // Black up to x = 149 and white from 150 on: one sharp vertical edge whose position can be
    // measured row by row after the drag.
    QImage photo(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            photo.setPixel(x, y, x < 150 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    BrushPageFixture brushes(photo);
    EditorArea* area = brushes.area;
    EditorBrushPropertyDialog* dialog = brushes.dialog;
    auto* tool = brushes.choose<EditorBrushLiquify>(16);
    QVERIFY(tool);
    // Mode 2 and 30 percent are what the tool brings along by itself. The distance expected below
    // depends on both.
    QCOMPARE(tool->engine()->mode(), 2);
    QCOMPARE(tool->engine()->amountPercent(), 30);
    // The slider counts in view pixels, so the wanted size in picture pixels is multiplied by the
    // zoom.
    dialog->sizeSlider()->setValue(qRound(20 * area->view()->zoom()));

    brushes.dragRow(100, 110, 190, 4);
    // The stroke on the page is a preview until it is applied, so the test waits for the button to
    // become enabled before clicking it.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->applyButton()->isEnabled(), 20000);
    dialog->applyButton()->click();
    // The photo is converted to the page's format first, because images of different formats never
    // compare equal.
    QTRY_VERIFY_WITH_TIMEOUT(area->currentImage() != photo.convertToFormat(area->currentImage().format()), 20000);
    const QImage after = area->currentImage().convertToFormat(QImage::Format_ARGB32);
    const auto edge = [&](int y) {
        int x = 0;
        // Finds the first pixel at least half bright. The width check ends the scan in a row with
        // no white, which then yields 300.
        while (x < after.width() && qRed(after.pixel(x, y)) < 128)
            ++x;
        return x;
    };
    const int moved = edge(100) - 150;
    // The full 30 percent of an 80 pixel drag would be 24. The accepted range of 8 to 20 shows a
    // clear push without fixing the exact falloff of the brush.
    QVERIFY2(moved >= 8 && moved <= 20, qPrintable(QString::number(moved)));
    QCOMPARE(edge(10), 150);
    QCOMPARE(edge(190), 150);
}

void TestBrushLiquify::brushSizeGivesRadii_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("radiusMax");
    QTest::addColumn<int>("radius");
    QTest::newRow("1") << 1 << 3 << 2;
    QTest::newRow("30") << 30 << 60 << 40;
    QTest::newRow("negative") << -7 << 3 << 2;
    // Doubling this size would overflow an int, so the table stops at 32768. In each row the
    // radius is two thirds of the table size, rounded down: 60 gives 40 and 32768 gives 21845.
    QTest::newRow("huge is held") << std::numeric_limits<int>::max() << 32768 << 21845;
}

void TestBrushLiquify::brushSizeGivesRadii()
{
    QFETCH(int, size);
    QFETCH(int, radiusMax);
    QFETCH(int, radius);
    EditorBrushLiquify tool;
    // Sizes out of range are accepted and held, not refused, so the call returns true for -7 as
    // well.
    QVERIFY(tool.setBrushSize(size));
    QCOMPARE(tool.engine()->radiusMax(), radiusMax);
    QCOMPARE(tool.engine()->radius(), radius);
}

void TestBrushLiquify::moveDragShiftsContent()
{
    const QImage source = ramp(64, 64);
    // The target starts as a copy of the source because a stroke redraws just the area it touches.
    // The rest must already show the right pixels.
    QImage target = source.copy();
    BrushLiquifyEngine e;
    e.setImages(&source, &target);
    e.setSize(10);
    e.setAmountPercent(100);
    e.setMode(2);
    QSignalSpy updates(&e, &BrushLiquifyEngine::rectUpdated);
    moveStroke(e, {QPoint(20, 32), QPoint(24, 32), QPoint(28, 32)});
    // The press alone draws nothing. Each of the two moves reports one changed area, and the whole
    // drag is one history entry.
    QCOMPARE(updates.count(), 2);
    QCOMPARE(e.historyCount(), 1);
    // Content follows the pointer: the end of the drag shows what lay to its left.
    const QPointF d = e.displacement(28, 32);
    // A displacement points to where the pixel reads from, so content pushed to the right shows as
    // a negative x. In the ramp that means a smaller red than the 84 the source has at x = 28.
    QVERIFY2(d.x() < -0.5, qPrintable(QString::number(d.x())));
    QVERIFY(std::abs(d.y()) < 1e-4);
    QVERIFY(qRed(target.pixel(28, 32)) < qRed(source.pixel(28, 32)));
    // Mirror rows about the drag line move alike, up and down mirrored.
    const QPointF above = e.displacement(26, 29), below = e.displacement(26, 35);
    QVERIFY(std::abs(above.x() - below.x()) < 1e-4);
    QVERIFY(std::abs(above.y() + below.y()) < 1e-4);
    // Border pixels never move; far pixels keep the source.
    for (int i = 0; i < 64; ++i) {
        QCOMPARE(e.displacement(0, i), QPointF());
        QCOMPARE(e.displacement(i, 63), QPointF());
    }
    QCOMPARE(target.pixel(60, 5), source.pixel(60, 5));
    QVERIFY(allFinite(e, 64, 64));
}

void TestBrushLiquify::removeBringsWarpBack()
{
    const QImage source = ramp(64, 64);
    QImage target = source.copy();
    BrushLiquifyEngine e;
    e.setImages(&source, &target);
    e.setSize(10);
    e.setAmountPercent(100);
    // No mode is set before this drag, so it relies on the engine starting in one that warps on
    // moves. The check on the sum below makes sure it did.
    moveStroke(e, {QPoint(20, 32), QPoint(26, 32), QPoint(32, 32)});
    const double warped = warpSum(e, 64, 64);
    QVERIFY(warped > 1.0);
    // At full strength a dab halves the warp at its centre.
    const QPointF before = e.displacement(30, 32);
    e.setMode(3);
    e.press(QPoint(29, 32));
    e.move(QPoint(30, 32));
    const QPointF after = e.displacement(30, 32);
    QVERIFY(std::abs(after.x() - before.x() / 2) < 1e-4);
    QVERIFY(std::abs(after.y() - before.y() / 2) < 1e-4);
    // Six passes of 11 dabs each. Odd rounds are shifted by one pixel, so odd columns get a dab
    // centred on them as well.
    for (int round = 0; round < 6; ++round)
        for (int x = 16; x <= 36; x += 2)
            e.move(QPoint(x + (round % 2), 32));
    e.release(QPoint(36, 32));
    // Repeated halving approaches zero without reaching it, so the test asks for less than 30
    // percent of the warp and not for none.
    QVERIFY(warpSum(e, 64, 64) < warped * 0.3);
    // Removing warp is a stroke like the others and gets its own history entry.
    QCOMPARE(e.historyCount(), 2);
    // Far from the warp the displacement is exactly zero, so the render copied the source.
    QCOMPARE(target.pixel(58, 58), source.pixel(58, 58));
}

void TestBrushLiquify::pointerModesAreSymmetric_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("signX");
    QTest::addColumn<int>("signY");
    // The sign of the displacement right of the pointer; the left pixel mirrors it.
    QTest::newRow("grow") << 0 << -1 << 0;
    // A pixel right of the pointer that reads from its left shows content from nearer the centre,
    // so the picture grows. Reading from further out, as here, shrinks it.
    QTest::newRow("shrink") << 1 << 1 << 0;
    // On screen y runs downwards. A positive y to the right of the pointer fetches content from
    // below, so it moves up on that side, which is a counterclockwise turn.
    QTest::newRow("swirl ccw") << 4 << 0 << 1;
    QTest::newRow("swirl cw") << 5 << 0 << -1;
}

void TestBrushLiquify::pointerModesAreSymmetric()
{
    QFETCH(int, mode);
    QFETCH(int, signX);
    QFETCH(int, signY);
    const QImage source = ramp(64, 64);
    QImage target = source.copy();
    BrushLiquifyEngine e;
    e.setImages(&source, &target);
    e.setSize(10);
    e.setAmountPercent(60);
    e.setMode(mode);
    timedStroke(e, QPoint(32, 32), 3);
    QCOMPARE(e.historyCount(), 1);
    // Three ticks leave three recorded points. The press and the release add none in these modes,
    // although the pointer never moved.
    QCOMPARE(e.history().toList().first().toMap().value("pointList").toList().size(), 3);
    QCOMPARE(e.displacement(32, 32), QPointF());
    const QPointF right = e.displacement(37, 32), left = e.displacement(27, 32);
    const QPointF below = e.displacement(32, 37), above = e.displacement(32, 27);
    // Values within 1e-6 count as zero, so rounding noise in the smaller component is not taken
    // for a direction.
    auto sign = [](double v) { return std::abs(v) < 1e-6 ? 0 : (v < 0 ? -1 : 1); };
    // The leading component: outwards or inwards for grow and shrink, along the turn for swirl.
    if (signX != 0) {
        QCOMPARE(sign(right.x()), signX);
        // Only the larger component is fixed by the mode. The other may be slightly off zero, so
        // its size is compared and its sign left open.
        QVERIFY(std::abs(right.x()) > std::abs(right.y()));
    } else {
        QCOMPARE(sign(right.y()), signY);
        QVERIFY(std::abs(right.y()) > std::abs(right.x()));
    }
    // Every mode is odd under a half turn about the pointer.
    QVERIFY(std::abs(right.x() + left.x()) < 1e-4);
    QVERIFY(std::abs(right.y() + left.y()) < 1e-4);
    QVERIFY(std::abs(below.x() + above.x()) < 1e-4);
    QVERIFY(std::abs(below.y() + above.y()) < 1e-4);
    // The pixels around the pointer changed, those beyond the radius did not.
    QVERIFY(target.pixel(37, 32) != source.pixel(37, 32));
    QVERIFY(target.pixel(27, 32) != source.pixel(27, 32));
    // This pixel is 18 below the pointer, outside the reach of the brush, and must equal the
    // source exactly.
    QCOMPARE(target.pixel(32, 50), source.pixel(32, 50));
    QVERIFY(allFinite(e, 64, 64));
}

void TestBrushLiquify::strokesWithoutDabsRecordNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("moves");
    QTest::newRow("move mode, press and release") << 2 << false;
    // Here even a move is sent, to show that a mode outside 0 to 5 makes no dab from either a move
    // or a tick.
    QTest::newRow("mode outside the six") << 9 << true;
}

void TestBrushLiquify::strokesWithoutDabsRecordNothing()
{
    QFETCH(int, mode);
    QFETCH(bool, moves);
    const QImage source = ramp(32, 32);
    QImage target = source.copy();
    BrushLiquifyEngine e;
    e.setImages(&source, &target);
    e.setSize(5);
    e.setMode(mode);
    QSignalSpy updates(&e, &BrushLiquifyEngine::rectUpdated);
    e.press(QPoint(10, 10));
    if (moves)
        QCOMPARE(e.move(QPoint(14, 12)), QRect());
    e.onTimeout();
    // A stroke without dabs still returns a one pixel rectangle at the press point (10, 10), not
    // at the release point (14, 12).
    QCOMPARE(e.release(QPoint(14, 12)), QRect(10, 10, 1, 1));
    QCOMPARE(updates.count(), 0);
    QCOMPARE(e.historyCount(), 0);
    QCOMPARE(target, source);
}

void TestBrushLiquify::undoRedoRestoreExactPixels()
{
    const QImage source = ramp(64, 48);
    QImage target = source.copy();
    BrushLiquifyEngine e;
    e.setImages(&source, &target);
    e.setSize(8);
    e.setAmountPercent(80);
    moveStroke(e, {QPoint(14, 20), QPoint(20, 22), QPoint(27, 25)});
    const QImage afterFirst = target.copy();
    // The second stroke differs from the first in mode and in size. Undo has to replay the first
    // with its own recorded settings, not with the current ones.
    e.setMode(0);
    e.setSize(12);
    timedStroke(e, QPoint(30, 24), 4);
    const QImage afterSecond = target.copy();
    QVERIFY(afterSecond != afterFirst);
    QCOMPARE(e.historyCount(), 2);

    QSignalSpy progress(&e, &BrushLiquifyEngine::progressChanged);
    QImage result;
    // Undo writes its picture into the image passed to it. The caller then puts it back into the
    // target, as done before the redo below.
    QVERIFY(e.undo(&result));
    QCOMPARE(result, afterFirst);
    QCOMPARE(progress.last().first().toInt(), 100);
    QCOMPARE(e.historyCount(), 1);
    QCOMPARE(e.redoCount(), 1);
    target = result;
    QVERIFY(e.redo(&result));
    QCOMPARE(result, afterSecond);
    target = result;
    // The settings of the replayed strokes do not stay.
    QCOMPARE(e.mode(), 0);
    // Size 12 gives a table of 24 and a radius of 16. The replay used the first stroke's size 8 in
    // between, so this shows the current settings were put back.
    QCOMPARE(e.radius(), 16);

    QVERIFY(e.undo(&result));
    QVERIFY(e.undo(&result));
    QCOMPARE(result, source);
    // An exact zero is possible because the warp is rebuilt from the remaining strokes, here none,
    // and not subtracted step by step.
    QCOMPARE(warpSum(e, 64, 48), 0.0);
    QVERIFY(!e.undo(&result));
    QCOMPARE(e.redoCount(), 2);
    QVERIFY(e.redo(&result));
    QVERIFY(e.undoAll());
    QCOMPARE(e.historyCount(), 0);
    // The one stroke still done joins the one already undone, so undoing everything keeps both
    // available for redo.
    QCOMPARE(e.redoCount(), 2);
    QCOMPARE(warpSum(e, 64, 48), 0.0);
    QVERIFY(!e.undoAll());
}

void TestBrushLiquify::recordedDataReplaysOnFreshImage()
{
    const QImage source = ramp(60, 40);
    QImage result = source.copy();
    EditorBrushLiquify tool;
    // The tool draws into the result through this pointer, so the image must stay alive while the
    // tool takes commands.
    tool.init(source, &result);
    tool.setBrushSize(6);
    tool.command(EditorBrush::PressCommand, QPoint(15, 20));
    QVERIFY(!tool.command(EditorBrush::MoveCommand, QPoint(22, 18)).toRect().isEmpty());
    tool.command(EditorBrush::MoveCommand, QPoint(30, 21));
    QCOMPARE(tool.command(EditorBrush::ReleaseCommand, QPoint(30, 21)).toRect(), QRect());
    tool.engine()->setMode(5);
    tool.command(EditorBrush::PressCommand, QPoint(40, 20));
    // The ticks are called by hand, as swirl makes its dabs on the timer and no event loop runs
    // here.
    tool.engine()->onTimeout();
    tool.engine()->onTimeout();
    tool.command(EditorBrush::ReleaseCommand, QPoint(40, 20));
    QCOMPARE(tool.command(EditorBrush::UndoCountCommand, QVariant()).toInt(), 2);
    QVERIFY(tool.command(EditorBrush::ModifiedCommand, QVariant()).toBool());
    QVERIFY(result != source);

    // The stored "data" replays on another image of the same size through a second tool.
    const QVariantMap params = tool.parameters();
    // One entry for each stroke, the drag and the swirl, each with its own settings.
    QCOMPARE(params.value("data").toList().size(), 2);
    const QImage other = source.copy();
    QImage replayed = other.copy();
    EditorBrushLiquify second;
    QVariantMap request;
    request.insert("sourceImage", pointer(&other));
    request.insert("resultImage", pointer(&replayed));
    request.insert("brushParameters", params);
    second.command(EditorBrush::RestoreCommand, request);
    // Equality to the pixel is required: a saved action replayed later must give the picture the
    // user saw.
    QCOMPARE(replayed, result);

    QImage untouched = other.copy();
    // With no strokes to replay, the call works without an engine and leaves the picture as it is.
    BrushLiquifyEngine::renderStrokes(nullptr, &other, &untouched, QVariantList());
    QCOMPARE(untouched, other);
}

void TestBrushLiquify::storedStrength_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("amount");
    QTest::newRow("absent") << QVariant() << 30;
    // These three values guard the rounding. In doubles 0.29 * 100 is 28.999999999999996, and 0.57
    // and 0.58 fall short in the same way, so cutting off the fraction would lose one percent.
    QTest::newRow("29 stays 29") << QVariant(29) << 29;
    QTest::newRow("57 stays 57") << QVariant(57) << 57;
    QTest::newRow("58 stays 58") << QVariant(58) << 58;
    QTest::newRow("text") << QVariant("strong") << 30;
    QTest::newRow("nan") << QVariant(std::nan("")) << 30;
    // Numbers out of range are held at 100 and 1, while text and NaN, which carry no usable
    // number, give the default of 30.
    QTest::newRow("huge") << QVariant(1e300) << 100;
    QTest::newRow("negative") << QVariant(-5) << 1;
}

void TestBrushLiquify::storedStrength()
{
    QFETCH(QVariant, stored);
    QFETCH(int, amount);
    QVariantMap map;
    // In the "absent" row the variant is invalid and the key is left out altogether, which is not
    // the same as storing an empty value.
    if (stored.isValid())
        map.insert("amount", stored);
    CoConfigStore::setMapValue(kKey, map);
    {
        // The inner block destroys this tool before the next one is made, so the second can know
        // the value 45 only from the store.
        EditorBrushLiquify tool;
        QCOMPARE(tool.engine()->amountPercent(), amount);
        tool.writeSettings();
        // What is written back is the bounded value, so a stored 1e300 becomes 100 in the
        // settings.
        QCOMPARE(CoConfigStore::mapValue(kKey).value("amount").toInt(), amount);
        // Moving the slider saves at once; no call to writeSettings() is needed after it.
        tool.onSliderChanged(45);
        QCOMPARE(CoConfigStore::mapValue(kKey).value("amount").toInt(), 45);
    }
    EditorBrushLiquify again;
    QCOMPARE(again.engine()->amountPercent(), 45);
}

void TestBrushLiquify::modeButtonsAndActivate()
{
    QWidget parent;
    EditorBrushLiquify tool;
    QWidget* page = tool.createOptionsWidget(&parent);
    QVERIFY(page);
    QButtonGroup* group = tool.modeGroup();
    QVERIFY(group);
    QCOMPARE(group->buttons().size(), 6);
    // The strength is stored but the mode is not. This copy proves that clicking mode buttons
    // leaves the settings alone.
    const QVariantMap before = CoConfigStore::mapValue(kKey);
    group->button(0)->click();
    QCOMPARE(tool.engine()->mode(), 0);
    group->button(5)->click();
    QCOMPARE(tool.engine()->mode(), 5);
    QCOMPARE(CoConfigStore::mapValue(kKey), before);
    // The last click left mode 5. Activating the tool returns it to mode 2 and moves the checked
    // button along with it.
    tool.activate();
    QCOMPARE(tool.engine()->mode(), 2);
    QVERIFY(group->button(2)->isChecked());
    // The page goes before the tool, and the tool must still answer commands without it. Deleting
    // a child also takes it off its parent, so it is not deleted twice.
    delete page;
    QCOMPARE(tool.command(EditorBrush::RedoCountCommand, QVariant()).toInt(), 0);
    QVERIFY(!tool.command(EditorBrush::UndoAllCommand, QVariant()).toBool());
    QVERIFY(!tool.command(EditorBrush::ModeCommand, 3).isValid());
}

void TestBrushLiquify::hostileRecordsStayInBounds_data()
{
    QTest::addColumn<QVariantMap>("record");
    const double nan = std::nan("");
    auto record = [](QVariant mode, QVariant amount, QVariant radiusMax, QVariant radius, QVariantList points) {
        return QVariantMap{{"mode", mode}, {"amount", amount}, {"radiusMax", radiusMax}, {"radius", radius},
                           {"pointList", points}};
    };
    // These points all lie within the 30 by 24 image, so the rows that use them test one odd
    // setting at a time.
    const QVariantList inside{QPoint(10, 10), QPoint(14, 12), QPoint(20, 9)};
    QTest::newRow("radius zero") << record(0, 0.5, 20, 0, inside);
    QTest::newRow("radius past table") << record(4, 0.5, 6, 500, inside);
    // Both numbers fit an int, but doubling either would not, and a table of that size could not
    // be held in memory.
    QTest::newRow("huge table") << record(1, 0.5, 2000000000, 1999999999, inside);
    QTest::newRow("nan amount") << record(2, nan, 30, 20, inside);
    QTest::newRow("huge amount") << record(2, 1e300, 30, 20, inside);
    QTest::newRow("far points") << record(2, 1.0, 30, 20,
                                          QVariantList{QPoint(2000000000, -2000000000), QPoint(-5, 8),
                                                       QPointF(nan, 1e300), QPoint(12, 12)});
    QTest::newRow("unknown mode") << record(77, 1.0, 30, 20, inside);
    QTest::newRow("not a list") << record(3, 1.0, 30, 20, QVariantList{QString("x"), QVariant()});
}

void TestBrushLiquify::hostileRecordsStayInBounds()
{
    QFETCH(QVariantMap, record);
    const QImage source = ramp(30, 24);
    QImage result = source.copy();
    BrushLiquifyEngine sink;
    BrushLiquifyEngine::renderStrokes(&sink, &source, &result, QVariantList{record});
    // No particular pixels are demanded for such records. The replay has to return and keep the
    // picture's size.
    QCOMPARE(result.size(), source.size());
    // A wrong-sized result is replaced by the source before the replay.
    QImage small(3, 3, QImage::Format_ARGB32_Premultiplied);
    small.fill(0);
    BrushLiquifyEngine::renderStrokes(&sink, &source, &small, QVariantList{record});
    QCOMPARE(small.size(), source.size());
    // The engine's own replay keeps every displacement finite and inside the image.
    QImage target = source.copy();
    BrushLiquifyEngine e;
    e.setImages(&source, &target);
    e.setSize(8);
    e.setMode(record.value("mode").toInt());
    e.setAmountPercent(100);
    e.press(QPoint(-100000, 5));
    // The pointer jumps 200000 pixels in one step, from far left of a 30 pixel wide image to far
    // right. Every displacement must still end inside the image.
    e.move(QPoint(100000, 5));
    e.onTimeout();
    e.release(QPoint(100000, 5));
    QVERIFY(allFinite(e, 30, 24));
    QImage out;
    // Undo returns false when nothing was recorded, as with mode 77. When it succeeds, the single
    // stroke is gone and the source must come back exactly.
    if (e.undo(&out))
        QCOMPARE(out, source);
}

int main(int argc, char** argv)
{
    // The application object has to exist before the first widget is created and must outlive the
    // test object, so it is declared first.
    QApplication app(argc, argv);
    TestBrushLiquify test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_brushliquify.moc"
