/*
 * Drives the brush layer with hand-made scene events and checks what reaches the tool, the engine,
 * the cursor and the config store. Most stroke tests build a work area whose tool is replaced by a
 * recorder, so a stroke can be read back as a list of codes and image pixels. The cursor tests
 * paint the cursor item into an image of its own and probe single pixels. The restart test
 * launches this same program again, and main() at the end answers that second run by printing the
 * settings it finds.
 */
#include "editor/area/EditorArea.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorMagnifier.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushCursorItem.h"
#include "editor/brush/EditorBrushEngine.h"
#include "editor/brush/EditorBrushFactory.h"
#include "editor/brush/EditorBrushStrokePathList.h"
#include "editor/mask/EditorCursorIndicator.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>

namespace {

// A tool that drives "its own engine": every stroke input and size the brush engine hands it
// is recorded, nothing is painted.
class RecordingTool : public EditorBrush {
    Q_OBJECT
public:
    // With OwnEngineFlag set, the brush engine passes strokes and sizes on to the tool, and that
    // is what the tests record.
    explicit RecordingTool(int flags = ModeFlag | ExtraModeFlag | UndoFlag | OwnEngineFlag) { setFlags(flags); }
    QString title() const override { return QStringLiteral("Recorder"); }
    QString iconName() const override { return QString(); }
    QString typeName() const override { return QStringLiteral("TestRecorder"); }
    QVariant command(int code, const QVariant& argument) override
    {
        // The expected lists below write press, move and release as 1, 2 and 3, so this range
        // check lets exactly these through. Other commands get an empty answer and leave no trace.
        if (code >= PressCommand && code <= ReleaseCommand)
            calls.append(qMakePair(code, argument.toPoint()));
        return QVariant();
    }
    bool setBrushSize(int size) override
    {
        sizes.append(size);
        return true;
    }
    void setSourceOffset(const QPoint& offset) override { offsets.append(offset); }

    QList<QPair<int, QPoint>> calls;
    QList<int> sizes;
    QList<QPoint> offsets;
};

// Lies beyond 18, the highest type number the factory tests here know, so the recorder doesn't
// collide with a real tool.
constexpr int RecorderType = 30;

QImage solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

void sendMouse(EditorBrushControlItem* item, QEvent::Type type, QPointF scenePos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // The event goes straight to the item's handler, past the view and the scene. Only position,
    // button and buttons are filled in, so a handler that reads more, such as modifiers, sees
    // defaults.
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setButton(button);
    event.setButtons(buttons);
    item->handleSceneMouseEvent(&event);
}

void press(EditorBrushControlItem* item, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(item, QEvent::GraphicsSceneMousePress, at, button, button);
}

// The default of no button makes this a hover. A drag has to name the held button, or the layer
// doesn't see a stroke going on.
void move(EditorBrushControlItem* item, QPointF at, Qt::MouseButtons buttons = Qt::NoButton)
{
    sendMouse(item, QEvent::GraphicsSceneMouseMove, at, Qt::NoButton, buttons);
}

void release(EditorBrushControlItem* item, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(item, QEvent::GraphicsSceneMouseRelease, at, button, Qt::NoButton);
}

// A work area with a 200 x 100 photo and the brush layer active on it.
struct Rig {
    EditorArea area{nullptr};
    EditorBrushControlItem* item = nullptr;
    RecordingTool* tool = new RecordingTool;

    // Passing another type puts the recorder in that tool's place. Rig(17) gives the clone stamp's
    // event handling with a tool that paints nothing.
    explicit Rig(int type = RecorderType)
    {
        area.resize(600, 400);
        area.show();
        const QImage photo = solid(200, 100, 0xff336699);
        area.setImage(photo, 0);
        item = area.brushControlItem();
        // The recorder must be registered before setBrushType(), which selects the tool by this
        // number. The photo goes in after enter(), once the layer is active.
        item->engine()->factory()->addTool(type, tool);
        item->enter();
        item->setImage(photo);
        item->setBrushType(type);
    }
};

// The regions the view's viewport is asked to repaint.
class PaintRecorder : public QObject {
public:
    QList<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent*>(event)->region());
        // Returning false lets the viewport paint as usual: the recorder watches and swallows
        // nothing.
        return false;
    }
};

// The cursor painted on its own at zoom z: the item's origin is the picture's centre.
QImage paintCursor(EditorBrushCursorItem& cursor, double z, int side = 96)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // Starts fully clear, so any alpha found later was drawn by the cursor.
    image.fill(0);
    QPainter painter(&image);
    // Shifting before scaling keeps the origin at the image's centre for every zoom. A point r
    // units to the right lands at side / 2 + r * z: radius 10 at zoom 2 is column 48 + 20 = 68.
    painter.translate(side / 2, side / 2);
    painter.scale(z, z);
    // There is no option and no widget here, so the cursor's paint() has to work without either.
    cursor.paint(&painter, nullptr, nullptr);
    return image;
}

bool drawn(const QImage& image, int x, int y)
{
    // The threshold ignores the faint pixels that antialiasing leaves beside a line.
    return qAlpha(image.pixel(x, y)) > 40;
}

} // namespace

// There is no init() to reset the config store between tests, so a test that depends on stored
// values has to write them itself.
class TestBrushControl : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void strokeReachesEngineInImagePixels();
    void rightPressStartsNothing();
    void objectLayerHidesWhileStroking();
    void doubleClickIsIgnored();
    void rectUpdateRepaintsInItemCoordinates_data();
    void rectUpdateRepaintsInItemCoordinates();
    void cursorFollowsRadiusAndZoom_data();
    void cursorFollowsRadiusAndZoom();
    void cloneStampEventTable();
    void escapeReturnsToSourcePicking();
    void pickModeShowsMagnifierAndCross();
    void storedValuesAreClamped_data();
    void storedValuesAreClamped();
    void sizeSurvivesRestart();
    void cursorRings_data();
    void cursorRings();
    void cloneCursorLine_data();
    void cloneCursorLine();
    void cloneCursorBounds();
    void indicatorStates();
    void factoryListsTools_data();
    void factoryListsTools();
    void freckleRemovalOnlyInTestingMode();
    void strokePathOutsideListIsEmpty();
};

void TestBrushControl::initTestCase()
{
    // The minus mark and the handles come from the theme in the bundle.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestBrushControl::strokeReachesEngineInImagePixels()
{
    // The 200 x 100 photo is centred on the scene's origin, so image pixel = scene position +
    // (100, 50). The press at (-90, -40) is pixel (10, 10) and the move to (-80, -35) is pixel
    // (20, 15).
    Rig rig;
    QSignalSpy state(rig.item, &EditorBrushControlItem::stateChanged);
    press(rig.item, QPointF(-90, -40));
    move(rig.item, QPointF(-80, -35), Qt::LeftButton);
    release(rig.item, QPointF(-80, -35));
    const QList<QPair<int, QPoint>> expected = {
        {1, QPoint(10, 10)}, {2, QPoint(20, 15)}, {3, QPoint(20, 15)}};
    QCOMPARE(rig.tool->calls, expected);
    // The state changes twice in a stroke, to true on the press and to false on the release. The
    // move in between reports nothing.
    QCOMPARE(state.count(), 2);
    QCOMPARE(state.at(0).at(0).toBool(), true);
    QCOMPARE(state.at(1).at(0).toBool(), false);
    QVERIFY(!rig.item->isPressing());
}

void TestBrushControl::objectLayerHidesWhileStroking()
{
    Rig rig;
    QGraphicsItem* objects = rig.area.objectItem();
    QVERIFY(objects->isVisible());
    press(rig.item, QPointF(-90, -40));
    QVERIFY(!objects->isVisible());
    release(rig.item, QPointF(-90, -40));
    QVERIFY(objects->isVisible());
    // Leaving the brush layer ends its state too.
    press(rig.item, QPointF(-90, -40));
    // Leaves in the middle of a stroke, with no release. The objects must come back anyway, and
    // the cursor and the current tool must be gone.
    rig.item->leave();
    QVERIFY(objects->isVisible());
    QVERIFY(!rig.item->isVisible());
    QVERIFY(!rig.item->cursorItem()->isVisible());
    QVERIFY(!rig.item->currentBrush());
}

void TestBrushControl::rightPressStartsNothing()
{
    // Holds for an ordinary tool. The clone stamp does use the right button, to pick a source, as
    // cloneStampEventTable() shows.
    Rig rig;
    QSignalSpy state(rig.item, &EditorBrushControlItem::stateChanged);
    press(rig.item, QPointF(-90, -40), Qt::RightButton);
    move(rig.item, QPointF(-80, -40), Qt::RightButton);
    release(rig.item, QPointF(-80, -40), Qt::RightButton);
    QVERIFY(rig.tool->calls.isEmpty());
    QCOMPARE(state.count(), 0);
}

void TestBrushControl::doubleClickIsIgnored()
{
    Rig rig;
    QSignalSpy state(rig.item, &EditorBrushControlItem::stateChanged);
    press(rig.item, QPointF(-90, -40));
    release(rig.item, QPointF(-90, -40));
    // A double click reaches a program as press, release, double click, release. The last two must
    // add neither a tool call nor a state change, so the lists stay as the first click left them.
    sendMouse(rig.item, QEvent::GraphicsSceneMouseDoubleClick, QPointF(-90, -40), Qt::LeftButton, Qt::LeftButton);
    release(rig.item, QPointF(-90, -40));
    const QList<QPair<int, QPoint>> expected = {{1, QPoint(10, 10)}, {3, QPoint(10, 10)}};
    QCOMPARE(rig.tool->calls, expected);
    QCOMPARE(state.count(), 2);
}

void TestBrushControl::rectUpdateRepaintsInItemCoordinates_data()
{
    // The rectangle comes in image pixels and the repaint is in item coordinates: (10, 10) minus
    // half the photo size (100, 50) gives (-90, -40). An empty rectangle stands for the whole
    // picture.
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QRectF>("repainted");
    QTest::newRow("a small rectangle moves by the image's corner")
        << QRectF(10, 10, 5, 5) << QRectF(-90, -40, 5, 5);
    QTest::newRow("an empty rectangle repaints the whole item") << QRectF() << QRectF(-100, -50, 200, 100);
}

void TestBrushControl::rectUpdateRepaintsInItemCoordinates()
{
    QFETCH(QRectF, rect);
    QFETCH(QRectF, repainted);
    // The item alone in a scene: what the scene reports is the item's own repaint.
    GraphicsView view;
    view.resize(300, 200);
    view.show();
    EditorBrushControlItem item(nullptr, &view, nullptr);
    view.scene()->addItem(&item);
    item.enter();
    item.setImage(solid(200, 100, 0xff336699));
    // The cursor item would ask for repaints of its own and spoil the recorded regions.
    item.cursorItem()->hide();
    PaintRecorder paints;
    view.viewport()->installEventFilter(&paints);
    // Let the repaints of setting the photo go out first.
    QTRY_VERIFY(!paints.regions.isEmpty());
    // A resized view leaves its fast mode by repainting everything.
    QTRY_VERIFY(!view.isFastMode());
    // Gives paint events still under way a chance to run, so that the list cleared next fills with
    // the answer to onRectUpdated() alone.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    paints.regions.clear();
    item.onRectUpdated(rect);
    QTRY_VERIFY(!paints.regions.isEmpty());
    // The item sits at the scene's origin, so its coordinates can be mapped to the viewport as
    // scene coordinates.
    const QRect expected = view.mapFromScene(repainted).boundingRect();
    const QRect got = paints.regions.first().boundingRect();
    // The view grows a repaint by a few pixels for antialiasing.
    QVERIFY2(got.contains(expected) && expected.adjusted(-4, -4, 4, 4).contains(got),
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    // A scene deletes the items it still holds when it goes. This one lives on the stack, so it is
    // taken out first.
    view.scene()->removeItem(&item);
}

void TestBrushControl::cursorFollowsRadiusAndZoom_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("cursorRadius");
    QTest::addColumn<int>("cursorHardness");
    QTest::addColumn<int>("strokeSize");
    // The cursor is never drawn smaller than the 5-pixel circle, and then with hardness 100 so
    // that no inner ring appears. The stroke still uses the true size of 3.
    QTest::newRow("radius 3 at zoom 1 shows the 5-pixel circle without inner ring") << 3 << 1.0 << 5 << 100 << 3;
    // The radius is in screen pixels, so the picture sees it divided by the zoom: 30 / 2 = 15 for
    // both the cursor and the stroke.
    QTest::newRow("radius 30 at zoom 2 is 15 scene units") << 30 << 2.0 << 15 << 40 << 15;
    QTest::newRow("radius 30 at zoom 1") << 30 << 1.0 << 30 << 40 << 30;
}

void TestBrushControl::cursorFollowsRadiusAndZoom()
{
    QFETCH(int, radius);
    QFETCH(double, zoom);
    QFETCH(int, cursorRadius);
    QFETCH(int, cursorHardness);
    QFETCH(int, strokeSize);
    Rig rig;
    // The range has to be widened before setZoom(), and the check after it makes sure the zoom was
    // not limited on the way.
    rig.area.view()->setZoomRange(0.1, 8.0);
    rig.area.view()->setZoom(zoom);
    QCOMPARE(rig.area.view()->zoom(), zoom);
    rig.item->setHardness(40);
    rig.item->setRadius(radius);
    rig.item->updateForZoom();
    QCOMPARE(rig.item->cursorItem()->radius(), cursorRadius);
    QCOMPARE(rig.item->cursorItem()->hardness(), cursorHardness);
    // The engine keeps the unscaled radius. The division by the zoom shows in the cursor and in
    // the size given to the tool.
    QCOMPARE(rig.item->engine()->brushRadius(), radius);
    // setRadius() may already have sent sizes. Clearing them makes the last entry the one that
    // belongs to the stroke.
    rig.tool->sizes.clear();
    press(rig.item, QPointF(0, 0));
    release(rig.item, QPointF(0, 0));
    QVERIFY(!rig.tool->sizes.isEmpty());
    // The size is read after a stroke, because a tool must have the zoom-corrected value by the
    // time it paints.
    QCOMPARE(rig.tool->sizes.last(), strokeSize);
}

void TestBrushControl::cloneStampEventTable()
{
    // Type 17 is the clone stamp. The cursor modes traced here are 1 for waiting for a source, 2
    // for source fixed, 3 for showing the offset and 4 for painting with it.
    Rig rig(17);
    EditorBrushCursorItem* cursor = rig.item->cursorItem();
    QSignalSpy state(rig.item, &EditorBrushControlItem::stateChanged);
    QCOMPARE(cursor->mode(), 1);

    // The first press of any button fixes the source and paints nothing.
    press(rig.item, QPointF(-90, -40), Qt::RightButton);
    release(rig.item, QPointF(-90, -40), Qt::RightButton);
    // Scene (-90, -40) is image pixel (10, 10), now the source. Any button would have done.
    QCOMPARE(cursor->mode(), 2);
    QCOMPARE(cursor->sourcePoint(), QPoint(10, 10));
    // A second press before a move is ignored.
    press(rig.item, QPointF(-50, -20));
    release(rig.item, QPointF(-50, -20));
    QCOMPARE(cursor->mode(), 2);
    QCOMPARE(cursor->sourcePoint(), QPoint(10, 10));
    // A move shows the source ring trailing at the offset.
    move(rig.item, QPointF(-60, -40));
    QCOMPARE(cursor->mode(), 3);
    // The offset is source minus cursor. The cursor is at pixel (40, 10), so (10, 10) - (40, 10) =
    // (-30, 0), and it is not passed to the tool before the next press.
    QCOMPARE(cursor->sourceOffset(), QPoint(-30, 0));
    QVERIFY(rig.tool->calls.isEmpty());
    QCOMPARE(state.count(), 0);
    // The next left press paints with the fixed offset.
    press(rig.item, QPointF(-60, -40));
    QCOMPARE(cursor->mode(), 4);
    // The tool learns the offset with the first painting press. The later strokes must not send it
    // again, which is why the list still has one entry after them.
    QCOMPARE(rig.tool->offsets, QList<QPoint>{QPoint(-30, 0)});
    move(rig.item, QPointF(-55, -40), Qt::LeftButton);
    release(rig.item, QPointF(-55, -40));
    // From here on the strokes look like any other tool's: pixel (40, 10) pressed, then (45, 10)
    // for the move and the release.
    const QList<QPair<int, QPoint>> expected = {{1, QPoint(40, 10)}, {2, QPoint(45, 10)}, {3, QPoint(45, 10)}};
    QCOMPARE(rig.tool->calls, expected);
    QCOMPARE(state.count(), 2);
    // Further strokes keep the offset until the source is picked again.
    press(rig.item, QPointF(-20, -20));
    release(rig.item, QPointF(-20, -20));
    QCOMPARE(rig.tool->offsets.size(), 1);
    QCOMPARE(cursor->mode(), 4);
    // A right press commits and asks for a new source.
    rig.tool->calls.clear();
    press(rig.item, QPointF(-20, -20), Qt::RightButton);
    // Back to waiting for a source. This press itself paints nothing, and the next one picks the
    // new source.
    QCOMPARE(cursor->mode(), 1);
    QVERIFY(rig.tool->calls.isEmpty());
}

void TestBrushControl::escapeReturnsToSourcePicking()
{
    Rig rig(17);
    EditorBrushCursorItem* cursor = rig.item->cursorItem();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // Picks a source and moves away from it, so that there is an offset for Escape to drop.
    press(rig.item, QPointF(-90, -40));
    move(rig.item, QPointF(-60, -40));
    QCOMPARE(cursor->mode(), 3);
    // The return value tells whether the key was used. False leaves it for others to handle, so it
    // must be true just when Escape really cancels something.
    QVERIFY(!rig.item->handleSceneKeyEvent(&other));
    QCOMPARE(cursor->mode(), 3);
    QVERIFY(rig.item->handleSceneKeyEvent(&escape));
    QCOMPARE(cursor->mode(), 1);
    // Already picking: nothing changes.
    QVERIFY(!rig.item->handleSceneKeyEvent(&escape));
    // Another tool has no source to cancel.
    rig.item->setBrushType(RecorderType);
    // Mode 0 is the plain cursor of the tools that have no source.
    QCOMPARE(cursor->mode(), 0);
    QVERIFY(!rig.item->handleSceneKeyEvent(&escape));
}

void TestBrushControl::pickModeShowsMagnifierAndCross()
{
    Rig rig;
    QWidget* viewport = rig.area.view()->viewport();
    // Mode 2 picks a colour: the cursor turns into a cross at once, while the magnifier waits for
    // the first move, which gives it a place to show.
    rig.item->setBrushMode(2);
    QCOMPARE(rig.item->brushMode(), 2);
    QCOMPARE(viewport->cursor().shape(), Qt::CrossCursor);
    QVERIFY(rig.item->magnifier()->isHidden());
    move(rig.item, QPointF(-50, -20));
    QVERIFY(!rig.item->magnifier()->isHidden());
    // A hover in pick mode feeds the magnifier and must not reach the tool as a stroke.
    QVERIFY(rig.tool->calls.isEmpty());
    // While a button is held the stroke goes on and the magnifier is not fed.
    rig.item->setBrushMode(0);
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(rig.item->magnifier()->isHidden());
    move(rig.item, QPointF(-40, -20));
    QVERIFY(rig.item->magnifier()->isHidden());
}

void TestBrushControl::storedValuesAreClamped_data()
{
    QTest::addColumn<QVariant>("radius");
    QTest::addColumn<QVariant>("hardness");
    QTest::addColumn<QVariant>("shape");
    QTest::addColumn<QVariant>("angle");
    QTest::addColumn<int>("expectedRadius");
    QTest::addColumn<int>("expectedHardness");
    QTest::addColumn<QString>("expectedShape");
    QTest::addColumn<int>("expectedAngle");
    // The rows fix the limits: radius 0 to 60, hardness 0 to 100 and angle -180 to 180. A number
    // beyond a limit becomes that limit, while text that is no number falls back to the default.
    QTest::newRow("nothing stored gives 30, 0 and the round tip")
        << QVariant() << QVariant() << QVariant() << QVariant() << 30 << 0 << "000" << 0;
    QTest::newRow("values in range are kept")
        << QVariant(12) << QVariant(75) << QVariant("004") << QVariant(90) << 12 << 75 << "004" << 90;
    QTest::newRow("too large is the upper end")
        << QVariant(500) << QVariant(250) << QVariant("002") << QVariant(500) << 60 << 100 << "002" << 180;
    QTest::newRow("negative is 0")
        << QVariant(-5) << QVariant(-1) << QVariant("014") << QVariant(-999) << 0 << 0 << "014" << -180;
    QTest::newRow("not numbers are the defaults")
        << QVariant("wide") << QVariant("soft") << QVariant("") << QVariant("tilted") << 30 << 0 << "000" << 0;
}

void TestBrushControl::storedValuesAreClamped()
{
    QFETCH(QVariant, radius);
    QFETCH(QVariant, hardness);
    QFETCH(QVariant, shape);
    QFETCH(QVariant, angle);
    QFETCH(int, expectedRadius);
    QFETCH(int, expectedHardness);
    QFETCH(QString, expectedShape);
    QFETCH(int, expectedAngle);
    // The values must be in the store before the item is built, since the constructor reads them.
    // All four keys are written in every row, so nothing carries over from the row before.
    CoConfigStore::setValue(QStringLiteral("Editor/BrushRadius"), radius);
    CoConfigStore::setValue(QStringLiteral("Editor/BrushHardness"), hardness);
    CoConfigStore::setValue(QStringLiteral("Editor/BrushShape"), shape);
    CoConfigStore::setValue(QStringLiteral("Editor/BrushShapeAngle"), angle);
    GraphicsView view;
    EditorBrushControlItem item(nullptr, &view, nullptr);
    QCOMPARE(item.radius(), expectedRadius);
    QCOMPARE(item.hardness(), expectedHardness);
    QCOMPARE(item.brushShape(), expectedShape);
    QCOMPARE(item.shapeAngle(), expectedAngle);
    // The item and its engine hold the tip separately, and the engine draws the strokes, so both
    // copies are checked.
    QCOMPARE(item.engine()->brushShape(), expectedShape);
    QCOMPARE(item.engine()->shapeAngle(), expectedAngle);
}

void TestBrushControl::sizeSurvivesRestart()
{
    {
        // The inner block ends the first layer's life before the second run starts, so whatever it
        // stores on the way out is included.
        GraphicsView view;
        EditorBrushControlItem item(nullptr, &view, nullptr);
        item.setRadius(42);
        item.setHardness(70);
        item.setShape(QStringLiteral("014"));
        item.setShapeAngle(-45);
    }
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("Editor/BrushRadius")), 42);
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("Editor/BrushHardness")), 70);
    // The child is another process and reads the stored file, not this one's memory, so the values
    // have to be written out now.
    CoConfigStore::flushNow();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This variable sends the child into the short branch of main(). Without it the child would
    // run all the tests again, this one included, and start children of its own.
    env.insert(QStringLiteral("DMX_BRUSHCONTROL_CHILD"), QStringLiteral("1"));
    // In a build with AddressSanitizer, a leak report at exit would change the exit code that is
    // checked below.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    // The six values are radius, hardness, shape and angle from the layer, then shape and angle
    // again from its engine.
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), QStringLiteral("42 70 014 -45 014 -45"));
}

void TestBrushControl::cursorRings_data()
{
    QTest::addColumn<int>("hardness");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("innerRing");
    // The inner ring's radius is the radius times hardness / 100: 10 * 50 / 100 = 5. At hardness
    // 100 it would fall on the outer ring, so one ring remains.
    QTest::newRow("hardness 50 at zoom 1 draws rings 5 and 10") << 50 << 1.0 << true;
    QTest::newRow("hardness 50 at zoom 2") << 50 << 2.0 << true;
    QTest::newRow("hardness 100 draws one ring") << 100 << 1.0 << false;
}

void TestBrushControl::cursorRings()
{
    QFETCH(int, hardness);
    QFETCH(double, zoom);
    QFETCH(bool, innerRing);
    GraphicsView view;
    view.setZoomRange(0.1, 8.0);
    view.setZoom(zoom);
    EditorBrushCursorItem cursor(&view);
    cursor.setRadius(10);
    cursor.setHardness(hardness);
    const QImage image = paintCursor(cursor, zoom);
    const int c = image.width() / 2;
    // Radii in image pixels: at zoom 2 the rings are expected at 20 and 10.
    const int outer = int(10 * zoom);
    const int inner = int(5 * zoom);
    // The ring sits on its radius, one screen pixel wide at every zoom.
    auto ringAt = [&](int r) {
        // A line centred on its radius can fall on the pixel before it or the one after it, so
        // either counts.
        return drawn(image, c + r, c) || drawn(image, c + r - 1, c);
    };
    QVERIFY(ringAt(outer));
    // Clear two pixels outside and three inside, also at zoom 2: the pen keeps its width on the
    // screen and is not scaled with the picture.
    QVERIFY(!drawn(image, c + outer + 2, c));
    QVERIFY(!drawn(image, c + outer - 3, c));
    QCOMPARE(ringAt(inner), innerRing);
    QVERIFY(!drawn(image, c, c));
    // Black underneath, white dashes on top: both show along the outline.
    int black = 0;
    int white = 0;
    // Samples the outer ring once per degree. A small ring has fewer pixels than that, so the
    // counts are samples and not different pixels. The limit of 20 just asks for a fair share of
    // each colour.
    for (int i = 0; i < 360; ++i) {
        const double a = i * M_PI / 180.0;
        const QRgb p = image.pixel(c + qRound(outer * std::cos(a)), c + qRound(outer * std::sin(a)));
        if (qAlpha(p) > 200 && qGray(p) < 60)
            ++black;
        if (qAlpha(p) > 200 && qGray(p) > 200)
            ++white;
    }
    QVERIFY2(black > 20 && white > 20, qPrintable(QStringLiteral("%1 %2").arg(black).arg(white)));
}

void TestBrushControl::cloneCursorLine_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("line");
    // With radius 10 the rings around 0 and 30 end at 10 and 20, which leaves a gap to bridge. At
    // offset 15 the distance is less than the two radii together, so the rings overlap and there
    // is no gap.
    QTest::newRow("offset (30, 0) joins the rings from 20 to 10") << QPoint(30, 0) << true;
    QTest::newRow("offset (15, 0) is too short for a line") << QPoint(15, 0) << false;
}

void TestBrushControl::cloneCursorLine()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, line);
    GraphicsView view;
    view.setZoomRange(0.1, 8.0);
    view.setZoom(1.0);
    EditorBrushCursorItem cursor(&view);
    cursor.setRadius(10);
    // Mode 2 takes the source point and mode 3 the cursor position. With the cursor at (0, 0) the
    // offset equals the point passed here.
    cursor.setMode(2, offset);
    cursor.setMode(3, QPoint(0, 0));
    QCOMPARE(cursor.sourceOffset(), offset);
    const QImage image = paintCursor(cursor, 1.0);
    const int c = image.width() / 2;
    // Both rings.
    QVERIFY(drawn(image, c + 10, c) || drawn(image, c + 9, c));
    QVERIFY(drawn(image, c + offset.x() + 10, c) || drawn(image, c + offset.x() + 9, c));
    if (line) {
        // Halfway across the gap there must be something, and three pixels below it nothing, so it
        // is a thin line and not a filled band.
        QVERIFY(drawn(image, c + 15, c));
        QVERIFY(!drawn(image, c + 15, c + 3));
    } else {
        QVERIFY(!drawn(image, c + 7, c));
    }
    // Mode 4 keeps the offset.
    cursor.setMode(4, QPoint(99, 99));
    // The point passed with mode 4 is ignored, because the offset is fixed once painting has
    // begun.
    QCOMPARE(cursor.sourceOffset(), offset);
}

void TestBrushControl::cloneCursorBounds()
{
    GraphicsView view;
    EditorBrushCursorItem cursor(&view);
    cursor.setRadius(10);
    // The radius of 10 plus one unit of margin on every side gives a square of 22.
    QCOMPARE(cursor.boundingRect(), QRectF(-11, -11, 22, 22));
    QVERIFY(cursor.setMode(2, QPoint(-30, 20)));
    QVERIFY(cursor.setMode(3, QPoint(0, 0)));
    // setMode() answers whether anything changed, so repeating the same mode and point gives
    // false.
    QVERIFY(!cursor.setMode(3, QPoint(0, 0)));
    // The bounds join both rings. The source ring covers (-41, 9) to (-19, 31) and the cursor
    // (-11, -11) to (11, 11), together 52 wide and 42 high. Bounds that are too small would leave
    // traces of the old ring on the screen.
    QCOMPARE(cursor.boundingRect(), QRectF(-41, -11, 52, 42));
}

void TestBrushControl::indicatorStates()
{
    GraphicsView view;
    view.setZoomRange(0.1, 8.0);
    view.setZoom(1.0);
    EditorBrushCursorItem cursor(&view);
    cursor.setRadius(10);
    EditorCursorIndicator* minus = cursor.minusIndicator();
    // The picture comes from the resource bundle registered in initTestCase(). Without it the size
    // checks below would say nothing.
    QVERIFY(!minus->image().isNull());
    cursor.setIndicator(1);
    QVERIFY(!minus->isVisible());
    cursor.setIndicator(2);
    QVERIFY(minus->isVisible());
    // The mark hangs on the top right corner of the cursor's bounds, which already include the
    // margin around the ring.
    QCOMPARE(minus->pos(), cursor.boundingRect().topRight());
    // The mark sits above and to the right of its position.
    QCOMPARE(minus->boundingRect(), QRectF(0, -minus->size().height(), minus->size().width(), minus->size().height()));
    // Only the plain cursor shows it.
    cursor.setMode(1, QPoint());
    QVERIFY(!minus->isVisible());
    cursor.setMode(0, QPoint());
    // The indicator is remembered while another mode hides it, so going back to mode 0 brings the
    // mark back without a new setIndicator(2).
    QVERIFY(minus->isVisible());
    cursor.setIndicator(3);
    QVERIFY(!minus->isVisible());
    // Indicator 3 hides the whole cursor and not just the mark: the painted image must stay clear
    // in every pixel.
    const QImage image = paintCursor(cursor, 1.0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
}

void TestBrushControl::factoryListsTools_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("flags");
    // The flags are spelled out as single bits so that a difference can be traced to one of them.
    // The bucket's 0x2 | 0x4 | 0x8 | 0x80 is the 0x8e that tst_brushbucket.cpp expects.
    QTest::newRow("1 draw") << 1 << "Draw" << (0x2 | 0x8 | 0x80 | 0x100);
    QTest::newRow("2 scatter") << 2 << "Scatter" << (0x2 | 0x8 | 0x80 | 0x100);
    QTest::newRow("3 paint") << 3 << "Paint" << (0x1 | 0x2 | 0x8 | 0x200);
    QTest::newRow("4 paint bucket") << 4 << "PaintBucket" << (0x2 | 0x4 | 0x8 | 0x80);
    QTest::newRow("5 eraser") << 5 << "Eraser" << (0x1 | 0x2 | 0x8 | 0x200);
    QTest::newRow("6 colour") << 6 << "ColorBlends" << (0x1 | 0x2 | 0x8 | 0x200);
    QTest::newRow("7 sharpen") << 7 << "Sharpen" << (0x1 | 0x2 | 0x8 | 0x200);
    QTest::newRow("8 blur") << 8 << "Blur" << (0x1 | 0x2 | 0x8 | 0x200);
    QTest::newRow("9 smart blur") << 9 << "SmartBlur" << (0x1 | 0x2 | 0x8 | 0x200);
    QTest::newRow("10 bloom") << 10 << "Bloom" << (0x1 | 0x2 | 0x8 | 0x200);
    QTest::newRow("11 mosaic") << 11 << "Mosaic" << (0x1 | 0x2 | 0x8 | 0x200);
    QTest::newRow("12 red eye") << 12 << "RedEye" << (0x1 | 0x8 | 0x10);
    QTest::newRow("13 spot remove") << 13 << "SpotRemove" << (0x8 | 0x10);
    QTest::newRow("14 mixer") << 14 << "Mixerbrush" << (0x8 | 0x10 | 0x80);
    QTest::newRow("15 inpaint") << 15 << "Inpaint" << (0x8 | 0x10 | 0x40);
    QTest::newRow("16 liquify") << 16 << "Liquify" << (0x8 | 0x80);
    QTest::newRow("17 clone stamp") << 17 << "CloneStamp" << (0x1 | 0x8);
}

void TestBrushControl::factoryListsTools()
{
    QFETCH(int, type);
    QFETCH(QString, typeName);
    QFETCH(int, flags);
    // Set before the factory is built, because the list of tools is settled in its constructor.
    // Testing mode would add an eighteenth.
    setTestingMode(false);
    EditorBrushFactory factory;
    const QList<EditorBrush*> tools = factory.brushes();
    QCOMPARE(tools.size(), 17);
    // Tool ids start at 1 and follow the order of the list, so the tool at index 3 has id 4.
    for (int i = 0; i < tools.size(); ++i)
        QCOMPARE(tools.at(i)->toolId(), i + 1);
    EditorBrush* tool = factory.brush(type);
    QVERIFY(tool);
    // The factory is the parent, so the tools are deleted with it and must not be deleted by
    // anyone else.
    QCOMPARE(tool->parent(), &factory);
    QCOMPARE(tool->typeName(), typeName);
    QCOMPARE(tool->flags(), flags);
    QVERIFY(!tool->title().isEmpty());
    QVERIFY(!tool->iconName().isEmpty());
    QCOMPARE(factory.paintTool(), factory.brush(3));
    // Numbers on either side of the valid range give null, so callers have to check before using
    // the result.
    QVERIFY(!factory.brush(0));
    QVERIFY(!factory.brush(18));
    // The tools' signals come out of the factory.
    QSignalSpy size(&factory, &EditorBrushFactory::brushSizeChanged);
    emit tool->brushSizeChanged(7);
    // Exactly one signal comes through, so the tool is connected and not connected twice.
    QCOMPARE(size.count(), 1);
}

void TestBrushControl::freckleRemovalOnlyInTestingMode()
{
    setTestingMode(true);
    EditorBrushFactory factory;
    // Switched off again before the first check, since a failing check returns at once and would
    // leave testing mode on for the tests that follow.
    setTestingMode(false);
    QCOMPARE(factory.brushes().size(), 18);
    QVERIFY(factory.brush(18));
    QCOMPARE(factory.brush(18)->typeName(), QStringLiteral("FreckleRemoval"));
    QCOMPARE(factory.brush(18)->toolIconName(), QStringLiteral("editor_tools_freckleremoval"));
}

void TestBrushControl::strokePathOutsideListIsEmpty()
{
    EditorBrushStrokePathList list;
    QVERIFY(!list.hasPath());
    // The first point opens a path and the second extends it: one path with two elements, a start
    // and a line.
    list.addPoint(QPointF(1, 2));
    list.addPoint(QPointF(5, 2));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.pathAt(0).elementCount(), 2);
    // An index before the first path or just past the last one gives an empty path, so drawing
    // code may ask without checking the range.
    QVERIFY(list.pathAt(-1).isEmpty());
    QVERIFY(list.pathAt(list.size()).isEmpty());
    QVERIFY(list.hasPath());
    list.clear();
    QVERIFY(!list.hasPath());
}

// Written by hand in place of QTEST_MAIN, because the program also has to serve as the child
// process of sizeSurvivesRestart().
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("DMX_BRUSHCONTROL_CHILD")) {
        // A second run of the program: a new brush layer reads what the first one stored.
        QApplication app(argc, argv);
        // The layer is built from the store as it is, and nothing may reset or write the settings
        // before they are printed.
        GraphicsView view;
        EditorBrushControlItem item(nullptr, &view, nullptr);
        // The tip as the layer and as its engine (which draws the strokes) hold it.
        printf("%d %d %s %d %s %d\n", item.radius(), item.hardness(), qPrintable(item.brushShape()),
               item.shapeAngle(), qPrintable(item.engine()->brushShape()), item.engine()->shapeAngle());
        // Ends before the test run starts. The parent checks for exit code 0 and compares the one
        // printed line exactly.
        return 0;
    }
    QApplication app(argc, argv);
    // qExec() returns the number of failed tests, which becomes the exit code, so 0 means that all
    // passed.
    TestBrushControl test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_brushcontrol.moc"
