/*
 * Checks that FilterWorkerSet owns its workers, finds them by name and passes calls on to them.
 * LoggingWorker writes its creation, deletion, cache resets and image size into a Log that
 * outlives it, so the tests can ask about workers that are already gone. In each test the Log is
 * declared before the set: locals are destroyed in reverse order, and the workers' destructors
 * still write to the log.
 */
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerSet.h"

#include <QSet>
#include <QtTest>

namespace {

// Records its own life, its cache resets and its image size in a shared log.
struct Log {
    // Ids of workers constructed and not yet destroyed. Ids have to be unique within a test,
    // because deleting one of two workers with the same id would remove the entry for both.
    QSet<QString> alive;
    QStringList resets;
    QMap<QString, QSize> sizes;
};

class LoggingWorker : public FilterWorker {
public:
    LoggingWorker(Log* log, const QString& id)
        : m_log(log)
        , m_id(id)
    {
        m_log->alive.insert(id);
    }
    ~LoggingWorker() override { m_log->alive.remove(m_id); }
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
    // Notes only resets with an invalid hint, which is how a full reset arrives; a reset with a
    // specific hint leaves no trace in the log.
    void resetCache(const QVariant& hint) override
    {
        if (!hint.isValid())
            m_log->resets << m_id;
    }
    void setImageSize(const QSize& size) override { m_log->sizes.insert(m_id, size); }

private:
    // Not owned; it has to outlive the worker.
    Log* m_log;
    QString m_id;
};

} // namespace

class TestWorkerSet : public QObject {
    Q_OBJECT

private slots:
    void insertAndLookUp();
    void insertOverNameDeletesReplaced();
    void insertSameWorkerAgainKeepsIt();
    void broadcasts();
    void emptySet();
    void clearAndDestructorDelete();
};

void TestWorkerSet::insertAndLookUp()
{
    Log log;
    FilterWorkerSet set;
    auto* blur = new LoggingWorker(&log, "blur");
    set.insert("blur", blur);
    set.insert("sharpen", new LoggingWorker(&log, "sharpen"));
    QCOMPARE(set.count(), 2);
    QCOMPARE(set.worker("blur"), blur);
    // Names are case-sensitive, and an unknown name gives null.
    QCOMPARE(set.worker("Blur"), nullptr);
    QCOMPARE(set.worker("missing"), nullptr);
}

void TestWorkerSet::insertOverNameDeletesReplaced()
{
    Log log;
    FilterWorkerSet set;
    set.insert("color", new LoggingWorker(&log, "old"));
    auto* fresh = new LoggingWorker(&log, "new");
    set.insert("color", fresh);
    QCOMPARE(set.count(), 1);
    QCOMPARE(set.worker("color"), fresh);
    // The log ids differ from the shared name "color", which tells the replaced worker from the
    // new one: "old" must be deleted at once, not when the set goes.
    QCOMPARE(log.alive, (QSet<QString>{"new"}));
}

void TestWorkerSet::insertSameWorkerAgainKeepsIt()
{
    Log log;
    FilterWorkerSet set;
    auto* worker = new LoggingWorker(&log, "one");
    set.insert("a", worker);
    // Replacing normally deletes the previous worker. Here that is the same object, and deleting
    // it would leave the set with a dangling pointer.
    set.insert("a", worker);
    QCOMPARE(set.worker("a"), worker);
    QVERIFY(log.alive.contains("one"));
}

void TestWorkerSet::broadcasts()
{
    Log log;
    FilterWorkerSet set;
    set.insert("a", new LoggingWorker(&log, "a"));
    set.insert("b", new LoggingWorker(&log, "b"));
    set.resetCaches();
    // Sorted because the order in which the workers are reached is not part of the check.
    log.resets.sort();
    QCOMPARE(log.resets, (QStringList{"a", "b"}));
    set.setImageSize(QSize(640, 480));
    QCOMPARE(log.sizes.value("a"), QSize(640, 480));
    QCOMPARE(log.sizes.value("b"), QSize(640, 480));
}

void TestWorkerSet::emptySet()
{
    FilterWorkerSet set;
    set.resetCaches();
    set.setImageSize(QSize(10, 10));
    set.clear();
    QCOMPARE(set.count(), 0);
}

void TestWorkerSet::clearAndDestructorDelete()
{
    Log log;
    {
        // The inner scope destroys the set before the log is read again. "c" is added after
        // clear(), so it shows both that a cleared set can be used again and that the destructor
        // deletes what is left.
        FilterWorkerSet set;
        set.insert("a", new LoggingWorker(&log, "a"));
        set.insert("b", new LoggingWorker(&log, "b"));
        set.clear();
        QCOMPARE(set.count(), 0);
        QVERIFY(log.alive.isEmpty());
        set.insert("c", new LoggingWorker(&log, "c"));
    }
    QVERIFY(log.alive.isEmpty());
}

QTEST_GUILESS_MAIN(TestWorkerSet)
#include "tst_workerset.moc"
