/*
 * Drives EditorBrushEngine with three small tools of known output and checks the pixels, the
 * signals and the tool calls that follow. A test builds a Rig, which hands the tools to the
 * engine's factory, sends mouse events, and lets the event loop run until no request is in flight
 * before it reads a result. FlatTool and CancelableTool compute in process() on the worker thread,
 * while OwnEngineTool takes commands instead. The stroke context, the factory and the stored
 * settings are also tested without a Rig, and the settings test starts this program a second time,
 * which main() tells apart by an environment variable.
 */
#include "editor/area/EditorArea.h"
#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushControlFrame.h"
#include "editor/brush/EditorBrushEngine.h"
#include "editor/brush/EditorBrushEngineContext.h"
#include "editor/brush/EditorBrushFactory.h"
#include "editor/brush/EditorBrushStroke.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>

namespace {

// The two colours differ in every channel, in opposite directions: from grey to red the red
// channel rises from 128 to 220 while green and blue fall from 128 to 20. A partial blend can so
// be told from both ends.
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kRed = qRgb(220, 20, 20);

// Takes opaque colours. With full alpha the premultiplied value equals the plain one, so pixel()
// later gives back exactly the colour passed in.
QImage solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A mask tool whose effect is one flat colour, in blocks of `block` (empty: one request).
class FlatTool : public EditorBrush {
public:
    explicit FlatTool(const QSize& block = QSize(512, 512), int flags = HardnessFlag | ModeFlag | UndoFlag | ShapeFlag)
        : m_block(block)
    {
        // Runs in this constructor because a virtual call reaches FlatTool's overrides only once
        // the base part is built. The default of `level` is set before the body runs, so it cannot
        // overwrite a value that was loaded.
        setFlags(flags);
        readSettings();
    }
    QString title() const override { return QStringLiteral("Flat"); }
    QString iconName() const override { return QStringLiteral("editor_paintbrush"); }
    QString typeName() const override { return QStringLiteral("TestFlat"); }
    QSize blockSize(const QSize&) const override { return m_block; }
    void saveSettings(QVariantMap& map) override { map.insert(QStringLiteral("level"), level); }
    // A map without the key gives 5, the same as the member's default, so the empty map that
    // init() stores counts as nothing stored.
    void loadSettings(const QVariantMap& map) override { level = map.value(QStringLiteral("level"), 5).toInt(); }
    QWidget* createOptionsWidget(QWidget* parent) override
    {
        auto* page = new QWidget(parent);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("flat"), page));
        addMoreButton(layout);
        return page;
    }
    // Answers with an image of the size of `rect`, not of the source, and ignores the source
    // pixels. Each call leaves a trace in the fields below, from which the tests read how often,
    // where and on which thread the engine asked.
    QImage process(const QImage&, const QRect& rect, const QVariantMap&, int, int) override
    {
        ++calls;
        thread = QThread::currentThread();
        rects.append(rect);
        maskSeen = maskImage() != nullptr;
        return solid(rect.width(), rect.height(), kRed);
    }
    void moreOptionsToggled(int index, bool open) override { toggles.append({index, open}); }

    int level = 5;
    // The atomics are written on the worker thread and may be read by the test thread at any time.
    // The rectangle list has no such protection, so a test must wait for idle before it looks at
    // it.
    std::atomic<int> calls{0};
    std::atomic<QThread*> thread{nullptr};
    std::atomic<bool> maskSeen{false};
    QList<QRect> rects; // written on the worker thread, read after the run completes
    QList<QPair<int, bool>> toggles;

private:
    QSize m_block;
};

// A tool whose computation runs until it is cancelled.
class CancelableTool : public EditorBrush {
public:
    CancelableTool() { setFlags(UndoFlag | CancelableFlag); }
    QString title() const override { return QStringLiteral("Slow"); }
    QString iconName() const override { return QStringLiteral("editor_inpaint"); }
    QString typeName() const override { return QStringLiteral("TestSlow"); }
    // Spins until the controller reports a cancel, and ends at once if there is no controller. The
    // result is a plain copy of the source, so this tool never changes the picture.
    QImage process(const QImage& source, const QRect& rect, const QVariantMap&, int, int) override
    {
        started = true;
        QElapsedTimer timer;
        timer.start();
        // Bounded, so a broken cancel fails the test instead of hanging it.
        while (controller() && !controller()->isCanceled() && timer.elapsed() < 20000)
            QThread::yieldCurrentThread();
        return source.copy(rect);
    }
    // Lets a test wait until the computation is really running before it asks for the cancel.
    std::atomic<bool> started{false};
};

// A tool with an engine of its own: it only records the commands it gets.
class OwnEngineTool : public EditorBrush {
public:
    OwnEngineTool() { setFlags(UndoFlag | OwnEngineFlag); }
    QString title() const override { return QStringLiteral("Own"); }
    QString iconName() const override { return QStringLiteral("editor_liquify"); }
    QString typeName() const override { return QStringLiteral("TestOwn"); }
    // The three queries return before the append at the end, so `codes` holds only the actions,
    // however often the engine asks for counts. An undo does not lower `strokes`. Undo arrives on
    // the worker thread, so its map is to be read only after the engine is idle.
    QVariant command(int code, const QVariant& argument) override
    {
        if (code == ModifiedCommand)
            return strokes > 0;
        if (code == UndoCountCommand)
            return strokes;
        if (code == RedoCountCommand)
            return 0;
        if (code == ReleaseCommand)
            ++strokes;
        if (code == UndoCommand) {
            undoThread = QThread::currentThread();
            undoMap = argument.toMap();
        }
        codes.append(code);
        return QVariant();
    }
    QList<int> codes;
    int strokes = 0;
    std::atomic<QThread*> undoThread{nullptr};
    QVariantMap undoMap;
};

// The ids under which Rig registers its tools. The tests for an unknown tool use 99 and 999, so
// new ids must stay clear of those.
enum { FlatId = 20, UnblockedId = 21, SlowId = 22, OwnId = 23 };

} // namespace

// Qt Test runs each private slot as a test, except init(), which runs before each of them, and the
// slots ending in _data, which supply the rows for the test of the same name. Rig and waitIdle()
// stand outside the slots section so that they are not taken for tests.
class TestBrushEngine : public QObject {
    Q_OBJECT

private:
    // Member order matters: the engine takes the address of `area`, so `area` must be built first,
    // and it is destroyed after the engine. The tools are plain pointers because addTool() makes
    // the factory their parent, which then deletes them.
    struct Rig {
        EditorArea area{nullptr};
        EditorBrushEngine engine{&area};
        FlatTool* flat = new FlatTool;
        FlatTool* unblocked = new FlatTool(QSize(0, 0));
        CancelableTool* slow = new CancelableTool;
        OwnEngineTool* own = new OwnEngineTool;

        Rig()
        {
            engine.factory()->addTool(FlatId, flat);
            engine.factory()->addTool(UnblockedId, unblocked);
            engine.factory()->addTool(SlowId, slow);
            engine.factory()->addTool(OwnId, own);
            // With hardness 100 a stroke has no blur, so tests that leave this setting alone can
            // expect exactly kRed inside a stroke and exactly kGrey outside.
            engine.setBrushRadius(6);
            engine.setHardness(100);
        }
        bool idle() const { return engine.requestsInFlight() == 0; }
        void click(const QPoint& p)
        {
            engine.mousePressed(p);
            engine.mouseReleased(p);
        }
        QRgb pixel(int x, int y) const { return engine.resultImage().pixel(x, y); }
    };

    // qWaitFor() keeps processing events while it waits, so results queued for the test's thread
    // get delivered. Sleeping here instead would hold them back. It returns false after 20
    // seconds, which fails the caller's QVERIFY.
    static bool waitIdle(const Rig& rig) { return QTest::qWaitFor([&] { return rig.idle(); }, 20000); }

private slots:
    // Runs before each test, so a level stored by an earlier test or an earlier run of the program
    // cannot change what FlatTool reads.
    void init() { CoConfigStore::setMapValue(QStringLiteral("Editor/Brush.TestFlat"), QVariantMap()); }

    // The stroke context on its own.
    void blockGrid()
    {
        FlatTool tool;
        EditorBrushEngineContext context;
        context.setBrush(&tool);
        context.setImage(solid(1000, 600, kGrey));
        // 1000 pixels need two columns of 512 and 600 pixels need two rows.
        QCOMPARE(context.blockGrid, QSize(2, 2));
        QCOMPARE(context.blockCount(), 4);
        // Blocks are numbered row by row, so block 3 is the second column of the second row. It
        // starts at (512, 512) and is cut at the image border: 1000 - 512 = 488 wide and 600 - 512
        // = 88 high.
        QCOMPARE(context.blockRect(3), QRect(512, 512, 488, 88));
        QCOMPARE(context.blockRect(1), QRect(512, 0, 488, 512));
        // A block is pending only if the mask touches it, and the mask is still empty.
        QVERIFY(context.pendingBlocks(QRect(0, 0, 1000, 600)).isEmpty());
        // One mask pixel at x 600, y 550 is enough. Both are past 512, so it lies in block 3.
        context.strokesMask.scanLine(550)[600] = 1;
        QCOMPARE(context.pendingBlocks(QRect(0, 0, 1000, 600)), QList<int>{3});
        // Storing the block's effect ends its pending state although the mask pixel is still set,
        // so a computed block is not asked for again.
        context.storeBlock(3, solid(488, 88, kRed), context.blockRect(3));
        QVERIFY(context.pendingBlocks(QRect(0, 0, 1000, 600)).isEmpty());
        // A block larger than the image is one block of the image's size.
        FlatTool big(QSize(4096, 4096));
        // Setting another tool lays the grid out anew for the image that is already there.
        context.setBrush(&big);
        QCOMPARE(context.blockGrid, QSize(1, 1));
        QCOMPARE(context.blockRect(0), QRect(0, 0, 1000, 600));
    }

    void strokeRadii_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("hardness");
        QTest::addColumn<float>("pen");
        QTest::addColumn<float>("blur");
        // The ordinary rows follow pen = size x (100 + hardness) / 200 and blur = size x (100 -
        // hardness) / 100. For size 20 and hardness 50 that is 20 x 150 / 200 = 15 and 20 x 50 /
        // 100 = 10. The pen plus half the blur always comes to the size.
        QTest::newRow("hardness 100 has no blur") << 20.0 << 100 << 20.0f << 0.0f;
        QTest::newRow("hardness 0 blurs by the size") << 20.0 << 0 << 10.0f << 20.0f;
        QTest::newRow("hardness 50") << 20.0 << 50 << 15.0f << 10.0f;
        QTest::newRow("size 0 draws half a pixel") << 0.0 << 30 << 0.5f << 0.0f;
        QTest::newRow("NaN size is size 0") << std::numeric_limits<double>::quiet_NaN() << 0 << 0.5f << 0.0f;
        QTest::newRow("hardness past 100 is clamped") << 8.0 << 250 << 8.0f << 0.0f;
    }

    void strokeRadii()
    {
        QFETCH(double, size);
        QFETCH(int, hardness);
        QFETCH(float, pen);
        QFETCH(float, blur);
        // -1 is no expected value in any row, so an output that is never written fails the
        // comparison.
        float p = -1;
        float b = -1;
        EditorBrushEngineContext::strokeRadii(size, hardness, &p, &b);
        QCOMPARE(p, pen);
        QCOMPARE(b, blur);
    }

    void composeBlendsThroughTheMask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("mask 255 copies the effect") << 255 << 100 << kRed;
        QTest::newRow("mask 0 keeps the source") << 0 << 100 << kGrey;
        QTest::newRow("opacity 0 keeps the source") << 255 << 0 << kGrey;
        // 128 x 0.502 + 220 x ... : each channel S (1 - m) + E m, rounded.
        QTest::newRow("half mask mixes") << 255 << 50 << qRgb(174, 74, 74);
    }

    void composeBlendsThroughTheMask()
    {
        QFETCH(int, mask);
        QFETCH(int, opacity);
        QFETCH(QRgb, expected);
        FlatTool tool;
        EditorBrushEngineContext context;
        context.setBrush(&tool);
        context.setImage(solid(8, 8, kGrey));
        // The effect is filled in by hand, so compose() is tested without running process().
        context.effect = solid(8, 8, kRed);
        context.strokesMask.fill(uchar(mask));
        // In the half mask row, mask 255 at opacity 50 moves each channel halfway: red from 128 to
        // 174 on the way to 220, green and blue from 128 to 74 on the way to 20.
        context.compose(QRect(0, 0, 8, 8), opacity, false);
        QCOMPARE(context.result.pixel(3, 3), expected);
        // Composing writes to `result` only. The source has to stay as it was.
        QCOMPARE(context.source.pixel(3, 3), kGrey);
    }

    void clickIsTwoPointsOnePixelApart()
    {
        Rig rig;
        rig.engine.setImage(solid(300, 200, kGrey));
        rig.engine.setBrushType(FlatId);
        QSignalSpy changed(&rig.engine, &EditorBrushEngine::brushChanged);
        rig.click(QPoint(50, 60));
        QVERIFY(waitIdle(rig));
        QCOMPARE(rig.pixel(50, 60), kRed);
        QCOMPARE(rig.pixel(200, 150), kGrey);
        rig.engine.apply();
        QCOMPARE(changed.count(), 1);
        // brushChanged carries the finished image as its first argument and the state map as its
        // second. The map is what restore() takes to replay the strokes.
        const QVariantList strokes = changed.at(0).at(1).toMap().value("brushStrokeList").toList();
        QCOMPARE(strokes.size(), 1);
        const EditorBrushStroke stroke = strokes.first().value<EditorBrushStroke>();
        const QPainterPath first = stroke.paths.first();
        // Two elements are a start point and one line to the next point, here from (50, 60) to (50
        // + 1, 60 + 1).
        QCOMPARE(first.elementCount(), 2);
        QCOMPARE(QPointF(first.elementAt(0)), QPointF(50, 60));
        QCOMPARE(QPointF(first.elementAt(1)), QPointF(51, 61));
        QCOMPARE(stroke.size, 6.0);
        // No brush mode was set, so the stroke is recorded as one that adds coverage.
        QVERIFY(stroke.isPlusBrush);
    }

    void paintShowsResultOrSource()
    {
        Rig rig;
        rig.engine.setImage(solid(300, 200, kGrey));
        rig.engine.setBrushType(FlatId);
        rig.click(QPoint(100, 80));
        QVERIFY(waitIdle(rig));
        auto painted = [&](bool original) {
            QImage canvas(300, 200, QImage::Format_ARGB32_Premultiplied);
            // Black is neither of the two expected colours, so a paint() that draws nothing fails
            // both comparisons.
            canvas.fill(Qt::black);
            QPainter painter(&canvas);
            // All three rectangles have the image's 300 x 200 size, so a canvas pixel can be
            // compared with the image pixel at the same place.
            rig.engine.paint(&painter, QRectF(-150, -100, 300, 200), QRectF(0, 0, 300, 200), QRectF(0, 0, 300, 200),
                             1.0, original);
            return canvas;
        };
        QCOMPARE(painted(false).pixel(100, 80), kRed);
        QCOMPARE(painted(true).pixel(100, 80), kGrey);
        // With the mask shown, the stroke is filled with the mask pattern over the source.
        QSignalSpy mask(&rig.engine, &EditorBrushEngine::maskOnChanged);
        rig.engine.setMaskOn(true);
        rig.engine.setMaskOn(true);
        // The second call sets the value that is already there and must not signal again.
        QCOMPARE(mask.count(), 1);
        const QImage shown = painted(false);
        // The pattern's own colour is left open. It only has to differ from both the effect and
        // the source.
        QVERIFY(shown.pixel(100, 80) != kRed);
        QVERIFY(shown.pixel(100, 80) != kGrey);
        QCOMPARE(shown.pixel(250, 150), kGrey);
    }

    void oneStrokeRequestInFlight()
    {
        Rig rig;
        rig.engine.setImage(solid(400, 200, kGrey));
        rig.engine.setBrushType(FlatId);
        QSignalSpy state(&rig.engine, &EditorBrushEngine::strokeChanged);
        rig.engine.mousePressed(QPoint(20, 100));
        // The press sends its request at once, before any event is processed.
        QCOMPARE(rig.engine.requestsInFlight(), 1);
        // 36 moves follow without a return to the event loop. However many points come in, they
        // must not pile up as further requests.
        for (int x = 30; x <= 380; x += 10) {
            rig.engine.mouseMoved(QPoint(x, 100));
            QVERIFY(rig.engine.requestsInFlight() <= 1);
        }
        // The release waits for the running request and is sent after it.
        rig.engine.mouseReleased(QPoint(380, 120));
        QVERIFY(rig.engine.requestsInFlight() <= 1);
        QVERIFY(waitIdle(rig));
        QVERIFY(!state.isEmpty());
        // strokeChanged carries the undo count as its second argument and the redo count as its
        // third. The whole drag counts as one stroke.
        QCOMPARE(state.last().at(1).toInt(), 1);
        // Samples along the line show that points which arrived while a request was running were
        // kept and drawn later.
        for (int x = 20; x <= 380; x += 40)
            QCOMPARE(rig.pixel(x, 100), kRed);
        QCOMPARE(rig.pixel(380, 120), kRed); // the release point
        QCOMPARE(rig.pixel(200, 150), kGrey);
    }

    void processRunsOnlyForTouchedBlocks()
    {
        Rig rig;
        rig.engine.setImage(solid(1200, 700, kGrey));
        rig.engine.setBrushType(FlatId);
        QList<QThread*> signalThreads;
        QList<int> undoCounts;
        connect(&rig.engine, &EditorBrushEngine::strokeChanged, this, [&](bool, int undo, int) {
            signalThreads.append(QThread::currentThread());
            undoCounts.append(undo);
        });
        rig.click(QPoint(100, 100));
        rig.click(QPoint(1100, 650));
        QVERIFY(waitIdle(rig));
        // The 1200 x 700 image has 3 x 2 blocks, and only the two under the clicks are computed.
        // The second click is in the third column and second row, which starts at (1024, 512) and
        // has 1200 - 1024 = 176 by 700 - 512 = 188 pixels left.
        QCOMPARE(rig.flat->calls.load(), 2);
        QCOMPARE(rig.flat->rects, (QList<QRect>{QRect(0, 0, 512, 512), QRect(1024, 512, 176, 188)}));
        QCOMPARE(rig.flat->thread.load(), FilterWorkerControllerHolder::instance()->controllerThread());
        QVERIFY(rig.flat->maskSeen.load());
        QVERIFY(!undoCounts.isEmpty());
        QCOMPARE(undoCounts.last(), 2);
        // The count reported to listeners may repeat while strokes are added, but it must not fall
        // back in between.
        QVERIFY(std::is_sorted(undoCounts.begin(), undoCounts.end()));
        for (QThread* t : signalThreads)
            QCOMPARE(t, qApp->thread());
        // A parameter change recomputes the touched blocks only.
        emit rig.flat->parameterChanged();
        QVERIFY(waitIdle(rig));
        // Two more calls, 2 + 2 = 4. Recomputing the full grid would have given 2 + 6 = 8.
        QCOMPARE(rig.flat->calls.load(), 4);
        QCOMPARE(rig.pixel(1100, 650), kRed);
    }

    void unblockedToolIsAskedOnce()
    {
        Rig rig;
        rig.engine.setImage(solid(1200, 700, kGrey));
        rig.engine.setBrushType(UnblockedId);
        rig.engine.mousePressed(QPoint(100, 100));
        rig.engine.mouseMoved(QPoint(900, 600));
        rig.engine.mouseReleased(QPoint(900, 600));
        QVERIFY(waitIdle(rig));
        // An empty block size means the tool gets one request for the entire stroke, even though
        // press, move and release came as separate events.
        QCOMPARE(rig.unblocked->calls.load(), 1);
        // 100 + 800 = 900 and 100 + 500 = 600, so the one rectangle must span the stroke from its
        // press to its release. The pixel checked next, (500, 350), is the middle of that line.
        QVERIFY(rig.unblocked->rects.first().contains(QRect(100, 100, 800, 500)));
        QCOMPARE(rig.pixel(500, 350), kRed);
    }

    void undoOfOnlyStrokeShowsSource()
    {
        Rig rig;
        rig.engine.setImage(solid(300, 200, kGrey));
        rig.engine.setBrushType(FlatId);
        QSignalSpy state(&rig.engine, &EditorBrushEngine::strokeChanged);
        rig.click(QPoint(100, 100));
        QVERIFY(waitIdle(rig));
        QCOMPARE(rig.pixel(100, 100), kRed);
        rig.engine.undo();
        QVERIFY(waitIdle(rig));
        QCOMPARE(rig.pixel(100, 100), kGrey);
        QCOMPARE(state.last().at(1).toInt(), 0);
        QCOMPARE(state.last().at(2).toInt(), 1);
        rig.engine.redo();
        QVERIFY(waitIdle(rig));
        QCOMPARE(rig.pixel(100, 100), kRed);
        QCOMPARE(state.last().at(1).toInt(), 1);
    }

    void undoReplaysTheOthers()
    {
        Rig rig;
        rig.engine.setImage(solid(300, 200, kGrey));
        rig.engine.setBrushType(FlatId);
        rig.click(QPoint(50, 50));
        rig.click(QPoint(200, 150));
        QVERIFY(waitIdle(rig));
        // Takes off the newest stroke, at (200, 150). The older one has to be drawn again from the
        // source and stay visible.
        rig.engine.undo();
        QVERIFY(waitIdle(rig));
        QCOMPARE(rig.pixel(50, 50), kRed);
        QCOMPARE(rig.pixel(200, 150), kGrey);
        rig.engine.undoAll();
        QVERIFY(waitIdle(rig));
        QCOMPARE(rig.pixel(50, 50), kGrey);
        // With nothing left, undo all changes nothing; redo brings the oldest stroke first.
        QSignalSpy state(&rig.engine, &EditorBrushEngine::strokeChanged);
        rig.engine.undoAll();
        QCOMPARE(state.count(), 0);
        rig.engine.redo();
        QVERIFY(waitIdle(rig));
        QCOMPARE(rig.pixel(50, 50), kRed);
        QCOMPARE(rig.pixel(200, 150), kGrey);
    }

    void subtractModeRemovesCoverage()
    {
        Rig rig;
        rig.engine.setImage(solid(300, 200, kGrey));
        rig.engine.setBrushType(FlatId);
        rig.engine.setBrushRadius(20);
        rig.click(QPoint(100, 100));
        QVERIFY(waitIdle(rig));
        rig.engine.setBrushMode(2); // no extra mode: subtract
        QCOMPARE(rig.engine.brushMode(), 1);
        // The smaller brush clears only the middle of the first spot. (112, 100) is 12 pixels from
        // the click, inside the first radius of 20 but beyond the second of 5, so it stays red.
        rig.engine.setBrushRadius(5);
        rig.click(QPoint(100, 100));
        QVERIFY(waitIdle(rig));
        QCOMPARE(rig.pixel(100, 100), kGrey);
        QCOMPARE(rig.pixel(112, 100), kRed);
    }

    void cancellingDropsTheStroke()
    {
        Rig rig;
        rig.engine.setImage(solid(300, 200, kGrey));
        rig.engine.setBrushType(SlowId);
        QSignalSpy state(&rig.engine, &EditorBrushEngine::strokeChanged);
        rig.click(QPoint(100, 100));
        // The cancel has to meet a computation that is under way, so the test waits for the worker
        // to enter process() first.
        QVERIFY(QTest::qWaitFor([&] { return rig.slow->started.load(); }, 20000));
        rig.engine.waitingCancelRequested();
        QVERIFY(waitIdle(rig));
        // The modified flag and the undo count show that the stroke is gone. The tool returns
        // source pixels, so the picture would be grey with the stroke kept as well.
        QVERIFY(!rig.engine.isModified());
        QCOMPARE(state.last().at(1).toInt(), 0);
        QCOMPARE(rig.pixel(100, 100), kGrey);
    }

    void applyAndRestoreGiveTheSamePixels()
    {
        Rig rig;
        const QImage source = solid(300, 200, kGrey);
        rig.engine.setImage(source);
        rig.engine.setBrushType(FlatId);
        QSignalSpy changed(&rig.engine, &EditorBrushEngine::brushChanged);
        QSignalSpy restored(&rig.engine, &EditorBrushEngine::restored);
        rig.engine.mousePressed(QPoint(40, 40));
        rig.engine.mouseMoved(QPoint(120, 90));
        rig.engine.mouseReleased(QPoint(160, 90));
        // Changes only the strokes that follow. Each stroke is recorded with its own hardness, so
        // the replay below has to draw the first one hard and the second one soft.
        rig.engine.setHardness(0);
        rig.click(QPoint(250, 150));
        QVERIFY(waitIdle(rig));
        rig.engine.apply();
        QCOMPARE(changed.count(), 1);
        const QImage applied = changed.at(0).at(0).value<QImage>();
        const QVariantMap state = changed.at(0).at(1).toMap();
        QCOMPARE(state.value("brush").toInt(), int(FlatId));
        QCOMPARE(state.value("brushStrokeList").toList().size(), 2);
        // The middle of the first segment, from (40, 40) to (120, 90).
        QCOMPARE(applied.pixel(80, 65), kRed);
        QVERIFY(!rig.engine.isModified());
        rig.engine.restore(source, state);
        // wait() notices only a signal that arrives while it runs. The count covers a signal that
        // was emitted before restore() returned.
        QVERIFY(restored.wait(20000) || restored.count() == 1);
        QCOMPARE(restored.count(), 1);
        // The replay has to match the applied image in every pixel, the soft edge included.
        QCOMPARE(restored.at(0).at(0).value<QImage>(), applied);
        // The soft stroke (hardness 0) fades out: between the source and the effect at its edge.
        const QRgb edge = applied.pixel(254, 150);
        // The pixel is 4 to the right of a click of size 6. At hardness 0 the pen is 3 and the
        // blur 6, so this pixel lies in the fade, redder than the source and paler than the
        // centre.
        QVERIFY(edge != kRed && edge != kGrey);
        QVERIFY(qRed(edge) > qRed(kGrey) && qGreen(edge) < qGreen(kGrey));
        QVERIFY(qRed(applied.pixel(250, 150)) > qRed(edge));
    }

    void restoreWithoutItsToolGivesTheImage()
    {
        Rig rig;
        const QImage source = solid(100, 80, kGrey);
        QSignalSpy restored(&rig.engine, &EditorBrushEngine::restored);
        EditorBrushStroke stroke;
        stroke.paths.addPoint(QPointF(10, 10));
        stroke.paths.addPoint(QPointF(60, 60));
        QVariantMap state{{"brush", 999}, {"brushStrokeList", QVariantList{QVariant::fromValue(stroke)}}};
        // No image and no brush type were set on this engine. restore() works from its two
        // arguments alone and still answers with one `restored` signal when the id is unknown.
        rig.engine.restore(source, state);
        QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 20000);
        QCOMPARE(restored.at(0).at(0).value<QImage>(), source);
        // A pointer where the id belongs is no tool either.
        state.insert("brush", QVariant::fromValue(static_cast<void*>(rig.flat)));
        rig.engine.restore(source, state);
        QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 2, 20000);
        QCOMPARE(rig.flat->calls.load(), 0);
        // A state of the tool without strokes gives the image back as it is.
        rig.engine.restore(source, {{"brush", int(FlatId)}, {"brushStrokeList", QVariantList()}});
        QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 3, 20000);
        QCOMPARE(restored.at(2).at(0).value<QImage>(), source);
    }

    void pressDuringRunningRequestWaits()
    {
        Rig rig;
        rig.engine.setImage(solid(300, 200, kGrey));
        rig.engine.setBrushType(FlatId);
        QSignalSpy state(&rig.engine, &EditorBrushEngine::strokeChanged);
        rig.click(QPoint(50, 50));
        QCOMPARE(rig.engine.requestsInFlight(), 1);
        // The second stroke arrives while the first one's requests still run.
        rig.engine.mousePressed(QPoint(200, 150));
        // The new press is held back, so the number of requests stays at the one sent for the
        // first stroke.
        QCOMPARE(rig.engine.requestsInFlight(), 1);
        rig.engine.mouseMoved(QPoint(220, 150));
        rig.engine.mouseReleased(QPoint(220, 150));
        QVERIFY(waitIdle(rig));
        QTRY_COMPARE_WITH_TIMEOUT(state.last().at(1).toInt(), 2, 20000);
        // The engine may start on the held stroke after it was idle for a moment, so the test
        // waits a second time before it reads pixels.
        QVERIFY(waitIdle(rig));
        QCOMPARE(rig.pixel(50, 50), kRed);
        QCOMPARE(rig.pixel(210, 150), kRed);
        // This pixel lies about 3 pixels from the straight line between the two strokes. It would
        // turn red if the second press were joined to the first stroke.
        QCOMPARE(rig.pixel(120, 100), kGrey);
    }

    void undoDuringRunningRequestsWaits()
    {
        Rig rig;
        rig.engine.setImage(solid(300, 200, kGrey));
        rig.engine.setBrushType(FlatId);
        rig.click(QPoint(50, 50));
        rig.click(QPoint(200, 150));
        // Both come while the strokes' requests run: the undo takes the newest stroke once
        // they are done, and the parameter change then recomputes what is left.
        rig.engine.undo();
        emit rig.flat->parameterChanged();
        QVERIFY(waitIdle(rig));
        // The engine can be idle briefly between the strokes and the waiting undo, so idle alone
        // proves nothing here. Both conditions have to hold at the same time.
        QTRY_VERIFY_WITH_TIMEOUT(rig.idle() && rig.pixel(200, 150) == kGrey, 20000);
        QCOMPARE(rig.pixel(50, 50), kRed);
    }

    void absurdStrokeRecordsReplayInBoundedTime_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<QPointF>("far");
        QTest::addColumn<QString>("shape");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Four records for each of two shapes give eight rows.
        for (const char* shape : {"000", "002"}) {
            QTest::addRow("%s NaN size", shape) << nan << QPointF(60, 60) << shape;
            QTest::addRow("%s negative size", shape) << -5.0 << QPointF(60, 60) << shape;
            QTest::addRow("%s size 1e7", shape) << 1e7 << QPointF(60, 60) << shape;
            // Only the middle point is far away. The first and last points stay inside the image,
            // so both long segments start or end in it.
            QTest::addRow("%s point 1e12 away", shape) << 6.0 << QPointF(1e12, 1e12) << shape;
        }
    }

    void absurdStrokeRecordsReplayInBoundedTime()
    {
        QFETCH(double, size);
        QFETCH(QPointF, far);
        QFETCH(QString, shape);
        Rig rig;
        const QImage source = solid(200, 120, kGrey);
        QSignalSpy restored(&rig.engine, &EditorBrushEngine::restored);
        EditorBrushStroke stroke;
        stroke.size = size;
        stroke.hardness = 40;
        stroke.shape = shape;
        stroke.paths.addPoint(QPointF(10, 10));
        stroke.paths.addPoint(far);
        stroke.paths.addPoint(QPointF(150, 100));
        const QVariantMap state{{"brush", int(FlatId)},
                                {"brushStrokeList", QVariantList{QVariant::fromValue(stroke)}},
                                {"brushParameters", QVariantMap{{"opacity", 100}}}};
        rig.engine.restore(source, state);
        // The time limit is the actual check: the replay must come to an end for such values,
        // whatever it draws.
        QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 60000);
        const QImage image = restored.at(0).at(0).value<QImage>();
        QCOMPARE(image.size(), source.size());
        // A brush of size 1e7 covers all of the 200 x 120 image, so even the corner must be red.
        // For the other records only the image size is fixed.
        if (size == 1e7 && shape == QLatin1String("000"))
            QCOMPARE(image.pixel(199, 0), kRed);
    }

    void destroyedWhileRequestsRun()
    {
        // The engine goes while its stroke and block requests are still queued and running; the
        // sanitizer build sees any use of what it deleted.
        auto* rig = new Rig;
        // The image has 4 x 3 blocks, and the wide brush at hardness 0 adds a blur of 300, so
        // there is plenty of work left when the engine is deleted.
        rig->engine.setImage(solid(2000, 1500, kGrey));
        rig->engine.setBrushType(FlatId);
        rig->engine.setBrushRadius(300);
        rig->engine.setHardness(0);
        rig->engine.mousePressed(QPoint(100, 100));
        rig->engine.mouseMoved(QPoint(1800, 1400));
        rig->engine.mouseReleased(QPoint(1800, 1400));
        // Without a request in flight the delete would not test anything.
        QVERIFY(rig->engine.requestsInFlight() > 0);
        delete rig;
        // The condition is never true, so this processes events for 50 ms after the delete. A late
        // result that still refers to the engine would be delivered here.
        QVERIFY(QTest::qWaitFor([] { return false; }, 50) == false);
    }

    void ownEngineToolGetsCommands()
    {
        Rig rig;
        rig.engine.setImage(solid(100, 80, kGrey));
        rig.engine.setBrushType(OwnId);
        // Choosing the tool already sends one command. The comparison further down skips it with
        // mid(1).
        QCOMPARE(rig.own->codes, QList<int>{EditorBrush::ModeCommand});
        QSignalSpy state(&rig.engine, &EditorBrushEngine::strokeChanged);
        rig.engine.mousePressed(QPoint(10, 10));
        rig.engine.mouseMoved(QPoint(20, 10));
        rig.engine.mouseMoved(QPoint(20, 10)); // the same point again sends nothing
        rig.engine.mouseReleased(QPoint(20, 10));
        // One press, one move and one release, in that order.
        QCOMPARE(rig.own->codes.mid(1), (QList<int>{1, 2, 3}));
        // Stroke commands reach the tool directly and make no worker request. The undo below does
        // go through the worker, which is why it is waited for.
        QCOMPARE(rig.engine.requestsInFlight(), 0);
        QVERIFY(rig.engine.isModified());
        // This tool keeps its own history, so the count comes from its answer to UndoCountCommand,
        // which was raised by the release.
        QCOMPARE(state.last().at(1).toInt(), 1);
        rig.engine.undo();
        QVERIFY(waitIdle(rig));
        QCOMPARE(rig.own->undoThread.load(), FilterWorkerControllerHolder::instance()->controllerThread());
        QCOMPARE(rig.own->undoMap.value("_cmd").toString(), QString("undo"));
    }

    void controlFrameTagsPages()
    {
        Rig rig;
        rig.engine.setImage(solid(100, 80, kGrey));
        rig.engine.setBrushType(FlatId);
        // The frame has no parent, so the scoped pointer owns it. It is declared after `rig` and
        // so goes before the engine and the tools.
        QScopedPointer<EditorBrushControlFrame> frame(rig.engine.createControlFrame(nullptr));
        // isVisible() is true only when all parents are shown too, so the checks below need the
        // frame on screen.
        frame->show();
        QWidget* flatPage = frame->page(FlatId);
        QVERIFY(flatPage);
        QCOMPARE(flatPage->property("_brushType").toInt(), int(FlatId));
        QVERIFY(flatPage->isVisible());
        QVERIFY(!frame->page(UnblockedId)->isVisible());
        QVERIFY(!frame->page(SlowId)); // no options, no page
        frame->showBrushType(UnblockedId);
        QVERIFY(!flatPage->isVisible());
        QVERIFY(frame->page(UnblockedId)->isVisible());
        // The "more" row: its text follows the expand button.
        QCOMPARE(rig.flat->moreButtons().size(), 1);
        rig.flat->moreButtons().first()->toggle();
        QCOMPARE(rig.flat->toggles, (QList<QPair<int, bool>>{{0, true}}));
        QCOMPARE(rig.flat->moreLabels().first()->text(), tr("less"));
        // A toggle from anything else changes nothing.
        QMetaObject::invokeMethod(rig.flat, "_onMoreButtonToggled", Q_ARG(bool, false));
        // A direct call of the slot has no sending button, so there is no index to report and the
        // list keeps its one entry.
        QCOMPARE(rig.flat->toggles.size(), 1);
    }

    void factoryRelaysToolSignals()
    {
        EditorBrushFactory factory;
        // Not deleted here: addTool() makes the factory its parent, and the factory deletes it at
        // the end of the test.
        auto* tool = new FlatTool;
        factory.addTool(FlatId, tool);
        QCOMPARE(tool->toolId(), int(FlatId));
        QCOMPARE(tool->parent(), &factory);
        QCOMPARE(factory.tool(FlatId), tool);
        QVERIFY(!factory.tool(99));
        QSignalSpy size(&factory, &EditorBrushFactory::brushSizeChanged);
        QSignalSpy work(&factory, &EditorBrushFactory::workerProcessRequested);
        emit tool->brushSizeChanged(12);
        emit tool->workerProcessRequested({{"a", 1}});
        QCOMPARE(size.count(), 1);
        QCOMPARE(size.at(0).at(0).toInt(), 12);
        QCOMPARE(work.at(0).at(0).toMap().value("a").toInt(), 1);
        // Progress outside a worker call goes nowhere.
        tool->emitProgressChanged(40);
    }

    void settingsSurviveRestart()
    {
        {
            FlatTool tool;
            QCOMPARE(tool.level, 5); // nothing stored: defaults
            tool.level = 42;
            tool.writeSettings();
        }
        // The key is "Editor/Brush." followed by the tool's typeName(), the same key that init()
        // clears.
        QCOMPARE(CoConfigStore::mapValue("Editor/Brush.TestFlat").value("level").toInt(), 42);
        // The second process reads the store for itself, so the value has to be written out before
        // it starts.
        CoConfigStore::flushNow();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DMX_BRUSH_SETTINGS_CHILD", "1");
        // Turns off the leak check of a sanitizer build in the child. A leak report at exit would
        // change the exit code, which must be 0 below.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), QString("42"));
    }
};

int main(int argc, char** argv)
{
    // Has to come before the tests are run. The child would otherwise run the whole suite and
    // start a child of its own from the settings test.
    if (qEnvironmentVariableIsSet("DMX_BRUSH_SETTINGS_CHILD")) {
        // A second run of the program: the tool reads what the first one stored.
        QApplication app(argc, argv);
        FlatTool tool;
        // The constructor has already loaded the level. The parent process reads this line from
        // standard output and expects 42.
        printf("%d\n", tool.level);
        return 0;
    }
    QApplication app(argc, argv);
    TestBrushEngine test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_brushengine.moc"
