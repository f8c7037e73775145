/*
 * Drives a HistoryManager through adds, undos, redos, reverts and replays, and checks the images,
 * counts and signals that come out. Outside the memory test an entry's image is one pixel whose
 * colour is a number, so comparing numbers tells which state is held. The history calls back into
 * an action that logs the request and hands its result to replayStepFinished, either at once or
 * from the event loop. The action therefore needs its manager pointer before the first replay.
 */
#include "editor/core/HistoryAction.h"
#include "editor/core/HistoryManager.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <sys/mman.h>

namespace {

// The alpha is set to 255 because the format is premultiplied: with full alpha the colour bits
// come back from pixel() unchanged. The number has to fit the low 24 bits, or it would spill into
// the alpha.
QImage valueImage(int value)
{
    QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
    img.fill(0xff000000u | quint32(value));
    return img;
}

// Returns -1 for a null image, which no stored number can equal, so a dropped snapshot is never
// mistaken for the original, whose number is 0.
int valueOf(const QImage& img)
{
    return img.isNull() ? -1 : int(img.pixel(0, 0) & 0xffffff);
}

// Records what the history asks of it; a replay recomputes the step's own value
// (or, for a base action, the value it names).
class RecordingAction : public HistoryAction {
public:
    // Borrowed, and dereferenced by finishReplay without a check, so a test sets it before the
    // history can ask for a replay.
    HistoryManager* manager = nullptr;
    // When true, a replay returns before its result exists. The result arrives on a later turn of
    // the event loop, so the action must still be alive then.
    bool async = false;
    QStringList log;
    int replays = 0;

    QImage currentImage() override
    {
        log << "current";
        return valueImage(0);
    }
    void showHistoryState(const QImage& image, const ActionProperty& property, const QVariantMap&,
                          int direction) override
    {
        log << QStringLiteral("show %1 %2 %3").arg(valueOf(image)).arg(property.name()).arg(direction);
    }
    // Ignores the image it is given and answers with the number stored in the property. The log
    // and the counter therefore show which steps the history chose to replay, while the result
    // shows where it put them.
    void replay(const QImage&, const ActionProperty& property) override
    {
        ++replays;
        log << QStringLiteral("replay %1 final=%2").arg(property.name()).arg(property.isFinal());
        const QImage result = valueImage(property.value("value").toInt());
        if (async)
            QTimer::singleShot(0, [this, result] { finishReplay(result); });
        else
            finishReplay(result);
    }
    void finishReplay(const QImage& result) override { manager->replayStepFinished(result); }
};

// The value doubles as the number of the image the step produces, so a replay of step(3) gives
// valueImage(3) again. An empty macro id leaves the step out of the macro list checked in
// lookups().
ActionProperty step(int value, const QString& macroId = QString())
{
    ActionProperty p("Step", {{"value", value}});
    p.setMacroId(macroId);
    return p;
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void cheapStepsKeepFewSnapshots();
    void expensiveStepsKeepSnapshots();
    void stateCounts();
    void savedPosition();
    void undoAtStartAndRedoAtEnd();
    void undoThroughBaseAction();
    void undoDuringReplay();
    void memoryBudget_data();
    void memoryBudget();
    void lookups();
    void recentImagesReplaysMissing();
};

// Each row is a script with the index, entry count and image number expected at its end. The count
// includes the original, so three adds give 4 entries and index 3.
void TestHistory::sequences_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("value");
    // a: cheap add, A: expensive add, k: add keeping the redo entries, u: undo, r: redo, v: revert
    QTest::newRow("three adds") << "aaa" << 3 << 4 << 3;
    QTest::newRow("undo") << "aaau" << 2 << 4 << 2;
    QTest::newRow("two undos") << "aaauu" << 1 << 4 << 1;
    QTest::newRow("undo undo redo") << "aaauur" << 2 << 4 << 2;
    QTest::newRow("add drops both redo entries") << "aaauua" << 2 << 3 << 4;
    // After "aaauu" the current index is 1. The kept add puts number 4 at index 2 in place of
    // number 2 and leaves number 3 behind it, so the entries read 0, 1, 4, 3 and the count stays
    // 4.
    QTest::newRow("add keeping redo drops only the first") << "aaauuk" << 2 << 4 << 4;
    QTest::newRow("kept redo entry is redoable") << "aaauukr" << 3 << 4 << 3;
    QTest::newRow("revert") << "aaav" << 0 << 4 << 0;
    QTest::newRow("revert then redo all") << "aaavrrr" << 3 << 4 << 3;
    QTest::newRow("undo on a fresh history") << "u" << 0 << 1 << 0;
    QTest::newRow("undo to the start through replays") << "aaaaauuuuu" << 0 << 6 << 0;
    // The index goes 5, then 2 after three undos, 4 after two redos, 3 after one undo and 4 after
    // the last redo.
    QTest::newRow("walk down and up") << "aaaaauuurrur" << 4 << 6 << 4;
    QTest::newRow("expensive steps") << "AAAAuuur" << 2 << 5 << 2;
    QTest::newRow("redo past the end") << "aarrr" << 2 << 3 << 2;
}

void TestHistory::sequences()
{
    QFETCH(QString, script);
    QFETCH(int, current);
    QFETCH(int, count);
    QFETCH(int, value);
    HistoryManager history;
    RecordingAction action;
    action.manager = &history;
    history.reset(&action, valueImage(0), {});
    // Numbers are handed out per add and never reused, so an entry added after an undo can be told
    // from the one it replaced.
    int next = 1;
    int shown = 0;
    connect(&history, &HistoryManager::historyChanged, this,
            [&shown](QImage image, ActionProperty, QVariantMap, int) { shown = valueOf(image); });
    for (QChar op : script) {
        switch (op.toLatin1()) {
        case 'a':
        case 'A':
        case 'k': {
            if (op == 'k')
                history.setKeepRedoHistory(true);
            const int v = next++;
            history.add(&action, step(v), valueImage(v), op == 'A' ? 5000 : 10, true, {}, 0);
            // An add does not emit historyChanged, as undoAtStartAndRedoAtEnd() checks, so the
            // expected number is set here by hand.
            shown = v;
            break;
        }
        case 'u': history.undo(); break;
        case 'r': history.redo(); break;
        case 'v': history.revert(); break;
        }
        // The action answers synchronously here, so a replay started by undo, redo or revert has
        // to be over by the time the call returns.
        QVERIFY(!history.isReplaying());
        QCOMPARE(valueOf(history.currentImage()), shown);
    }
    QCOMPARE(history.currentIndex(), current);
    QCOMPARE(history.count(), count);
    QCOMPARE(shown, value);
    // The keep flag lasts for a single add: a script ending in 'k' also finds it off again.
    QVERIFY(!history.keepRedoHistory());
    // Outside a replay the current entry and the one before it hold snapshots.
    QVERIFY(!history.currentImage().isNull());
    QVERIFY(!history.previousImage().isNull());
    QVERIFY(!history.originalImage().isNull());
}

void TestHistory::cheapStepsKeepFewSnapshots()
{
    HistoryManager history;
    RecordingAction action;
    action.manager = &history;
    history.reset(&action, valueImage(0), {});
    for (int v = 1; v <= 5; ++v)
        history.add(&action, step(v), valueImage(v), 100, true, {}, 0);
    // A cost of 100 is too low to earn a lasting snapshot. After five adds only the original, the
    // current entry and the one before it still hold images.
    QCOMPARE(valueOf(history.snapshot(0)), 0);
    for (int i = 1; i <= 3; ++i)
        QVERIFY2(history.snapshot(i).isNull(), qPrintable(QString::number(i)));
    QCOMPARE(valueOf(history.snapshot(4)), 4);
    QCOMPARE(valueOf(history.snapshot(5)), 5);
    // Undo to 4 needs entry 3: steps 1..3 are replayed from the original.
    action.log.clear();
    history.undo();
    QCOMPARE(action.replays, 3);
    QCOMPARE(action.log.first(), QStringLiteral("replay Step final=1"));
    QCOMPARE(valueOf(history.snapshot(3)), 3);
}

void TestHistory::expensiveStepsKeepSnapshots()
{
    HistoryManager history;
    RecordingAction action;
    action.manager = &history;
    history.reset(&action, valueImage(0), {});
    for (int v = 1; v <= 5; ++v)
        history.add(&action, step(v), valueImage(v), 2500, true, {}, 0);
    for (int i = 0; i <= 5; ++i)
        QCOMPARE(valueOf(history.snapshot(i)), i);
    // Going back to entry 4 also needs entry 3, and at a cost of 2500 that snapshot was kept, so
    // nothing is replayed.
    history.undo();
    QCOMPARE(action.replays, 0);
    // Snapshots after the current entry are always dropped.
    QVERIFY(history.snapshot(5).isNull());
}

// The two arguments of stateChanged are the steps that can be undone and the steps that can be
// redone: 3 and 0 after three adds, 2 and 1 after an undo, 0 and 3 after a revert.
void TestHistory::stateCounts()
{
    HistoryManager history;
    RecordingAction action;
    action.manager = &history;
    QSignalSpy spy(&history, &HistoryManager::stateChanged);
    history.reset(&action, valueImage(0), {});
    QCOMPARE(spy.last(), (QList<QVariant>{0, 0}));
    for (int v = 1; v <= 3; ++v)
        history.add(&action, step(v), valueImage(v), 10, true, {}, 0);
    QCOMPARE(spy.last(), (QList<QVariant>{3, 0}));
    history.undo();
    QCOMPARE(spy.last(), (QList<QVariant>{2, 1}));
    history.revert();
    QCOMPARE(spy.last(), (QList<QVariant>{0, 3}));
}

// The saved mark belongs to an entry, so walking back to that entry makes the history saved again.
// A history that was never reset counts as saved.
void TestHistory::savedPosition()
{
    HistoryManager history;
    RecordingAction action;
    action.manager = &history;
    QVERIFY(history.isSaved());
    history.reset(&action, valueImage(0), {});
    history.markSaved();
    history.add(&action, step(1), valueImage(1), 10, true, {}, 0);
    QVERIFY(!history.isSaved());
    history.undo();
    QVERIFY(history.isSaved());

    history.add(&action, step(2), valueImage(2), 10, true, {}, 0);
    history.add(&action, step(3), valueImage(3), 10, true, {}, 0);
    // The mark moves from the original to index 2. Two undos and an add then drop that entry, so
    // no position is the saved one any more, not even index 0, which was saved earlier.
    history.markSaved();
    history.undo();
    history.undo();
    history.add(&action, step(4), valueImage(4), 10, true, {}, 0);
    QVERIFY(!history.isSaved());
    history.undo();
    QVERIFY(!history.isSaved());
}

void TestHistory::undoAtStartAndRedoAtEnd()
{
    HistoryManager history;
    RecordingAction action;
    action.manager = &history;
    history.reset(&action, valueImage(0), {});
    QSignalSpy state(&history, &HistoryManager::stateChanged);
    QSignalSpy finished(&history, &HistoryManager::historyFinished);
    QSignalSpy changed(&history, &HistoryManager::historyChanged);
    ActionProperty out("keep", {});
    // An undo with nothing to take back clears the caller's property and emits historyFinished,
    // while a redo at the end leaves the property as it was and emits nothing.
    history.undo(&out);
    QCOMPARE(state.count(), 0);
    QCOMPARE(finished.count(), 1);
    QVERIFY(out.isNull());

    history.add(&action, step(1), valueImage(1), 10, true, {}, 0);
    state.clear();
    finished.clear();
    out.setName("keep");
    history.redo(&out);
    QCOMPARE(out.name(), QStringLiteral("keep"));
    QCOMPARE(state.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(changed.count(), 0);
}

void TestHistory::undoThroughBaseAction()
{
    HistoryManager history;
    RecordingAction action;
    action.manager = &history;
    history.reset(&action, valueImage(0), {});
    history.add(&action, step(1), valueImage(1), 10, true, {}, 0);
    ActionProperty rotate("Rotate", {{"value", 2}});
    // The base action leads from the rotated image back to the entry before it. Undoing step 3
    // needs entry 1, which can then be made from entry 2 by one RotateBack instead of replaying
    // from the original.
    rotate.setBase(ActionProperty("RotateBack", {{"value", 1}}));
    history.add(&action, rotate, valueImage(2), 10, true, {}, 0);
    history.add(&action, step(3), valueImage(3), 10, true, {}, 0);
    QVERIFY(history.snapshot(1).isNull());

    QStringList events;
    connect(&history, &HistoryManager::replayStarted, this, [&events](int sum, QList<int> list) {
        events << QStringLiteral("started %1 %2").arg(sum).arg(list.size() == 1 ? list.first() : -1);
    });
    connect(&history, &HistoryManager::historyChanged, this,
            [&events](QImage image, ActionProperty p, QVariantMap, int d) {
                events << QStringLiteral("changed %1 %2 %3").arg(valueOf(image)).arg(p.name()).arg(d);
            });
    ActionProperty undone;
    history.undo(&undone);
    QCOMPARE(undone.name(), QStringLiteral("Step"));
    QCOMPARE(action.log.filter("replay"), QStringList{"replay RotateBack final=1"});
    // The replay is announced before the change, with a list that names only entry 1. The change
    // carries the undone step and direction -1.
    QCOMPARE(events, (QStringList{"started 1 1", "changed 2 Step -1"}));
    QCOMPARE(valueOf(history.snapshot(1)), 1);
}

void TestHistory::undoDuringReplay()
{
    HistoryManager history;
    RecordingAction action;
    action.manager = &history;
    action.async = true;
    history.reset(&action, valueImage(0), {});
    history.add(&action, step(1), valueImage(1), 10, true, {}, 0);
    // Back at the original no replay is needed, but entry 1, now after the current one, loses its
    // snapshot. That is what makes the redo below asynchronous.
    history.undo();
    QSignalSpy finished(&history, &HistoryManager::historyFinished);
    QSignalSpy replayFinished(&history, &HistoryManager::replayFinished);
    history.redo(); // entry 1 lost its snapshot: replayed asynchronously
    QVERIFY(history.isReplaying());
    ActionProperty undone("keep", {});
    // An undo during a replay is refused like one at the start, and it is not queued: once the
    // replay ends, the index is 1 and not 0.
    history.undo(&undone);
    QVERIFY(undone.isNull());
    QCOMPARE(finished.count(), 1);
    QVERIFY(replayFinished.wait(1000));
    QVERIFY(!history.isReplaying());
    QCOMPARE(valueOf(history.currentImage()), 1);
    QCOMPARE(history.currentIndex(), 1);
}

void TestHistory::memoryBudget_data()
{
    QTest::addColumn<qint64>("secondBytes");
    QTest::addColumn<QList<bool>>("kept");
    // Equal sizes: the one cheapest to recompute (smallest neighbour costs) goes first.
    QTest::newRow("equal sizes") << qint64(400) << QList<bool>{false, true, true, true, true};
    // The largest goes first.
    QTest::newRow("one larger") << qint64(500) << QList<bool>{true, false, true, true, true};
}

// Five views of 400 MB make 2000 MB and dropping one leaves 1600 MB, so the rows expect exactly
// one of the five snapshots to go.
void TestHistory::memoryBudget()
{
    QFETCH(qint64, secondBytes);
    QFETCH(QList<bool>, kept);
    // Views on untouched reserved memory: large byte counts without using memory.
    const size_t mb = 1024 * 1024;
    const size_t total = 512 * mb;
    void* block = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    QVERIFY(block != MAP_FAILED);
    // A row of 1024 pixels takes 4096 bytes, so 256 rows make 1 MB and 500 MB need 128000 rows.
    // The views overlap in one block and do not own it.
    auto view = [block, mb](qint64 megabytes) {
        return QImage(static_cast<uchar*>(block), 1024, int(megabytes * 256), 4096, QImage::Format_ARGB32);
    };
    {
        // The inner scope destroys the history and its images before the block they point into is
        // unmapped.
        HistoryManager history;
        RecordingAction action;
        action.manager = &history;
        history.reset(&action, valueImage(0), {});
        for (int i = 1; i <= 5; ++i)
            history.add(&action, step(i), view(i == 2 ? secondBytes : 400), 5000, true, {}, 0);
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(!history.snapshot(i).isNull(), kept[i - 1]);
    }
    munmap(block, total);
}

void TestHistory::lookups()
{
    HistoryManager history;
    RecordingAction action;
    action.manager = &history;
    history.reset(&action, valueImage(0), {{"objectStateIndex", 4}});
    history.add(&action, step(1, "BASIC_A"), valueImage(1), 10, true, {{"objectStateIndex", 7}}, 0);
    history.add(&action, step(2), valueImage(2), 10, true, {}, 0);
    history.add(&action, step(3, "BASIC_C"), valueImage(3), 10, true, {}, 0);
    // An index outside the list gives -1, while an entry stored without the property gives 0, as
    // index 2 shows.
    QCOMPARE(history.objectStateIndex(-1), -1);
    QCOMPARE(history.objectStateIndex(history.count()), -1);
    QCOMPARE(history.objectStateIndex(0), 4);
    QCOMPARE(history.objectStateIndex(1), 7);
    QCOMPARE(history.objectStateIndex(2), 0);
    QCOMPARE(history.actionList(false).size(), 4);
    const QList<ActionProperty> macro = history.actionList(true);
    QCOMPARE(macro.size(), 2);
    QCOMPARE(macro[0].macroId(), QStringLiteral("BASIC_A"));
    QCOMPARE(macro[1].macroId(), QStringLiteral("BASIC_C"));
    QVariantMap props;
    history.originalImage(&props);
    QCOMPARE(props.value("objectStateIndex").toInt(), 4);
}

void TestHistory::recentImagesReplaysMissing()
{
    HistoryManager history;
    RecordingAction action;
    action.manager = &history;
    action.async = true;
    history.reset(&action, valueImage(0), {});
    for (int v = 1; v <= 6; ++v)
        history.add(&action, step(v), valueImage(v), 10, true, {}, 0);
    // The list holds the original and the last three entries. Entry 4 has lost its snapshot and
    // its replay answers from the event loop, so events have to run before the call can return.
    const QList<QImage> images = history.recentImages();
    QCOMPARE(images.size(), 4);
    QCOMPARE(valueOf(images[0]), 0);
    QCOMPARE(valueOf(images[1]), 4);
    QCOMPARE(valueOf(images[2]), 5);
    QCOMPARE(valueOf(images[3]), 6);
    QVERIFY(!history.isReplaying());
}

// QImage needs no GUI application, but the timers and the signal wait need an event loop, which
// the core application provides.
QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
