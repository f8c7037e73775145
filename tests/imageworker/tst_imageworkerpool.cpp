#include "imageworker/BandEventDispatcher.h"
#include "imageworker/ImageKernels.h"
#include "imageworker/ImageThreadWorker.h"
#include "imageworker/ImageThreadWorkerReq.h"
#include "imageworker/ImageWorker.h"
#include "imageworker/ThreadUtil.h"

#include <QImage>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct BandRecord {
    int threadIndex;
    int start;
    int end;
    QThread* thread;
    bool hasCallerKey;
};

struct Record {
    std::vector<BandRecord> bands;
};

Record* recordOf(QVariantMap* band)
{
    return static_cast<Record*>(qvariant_cast<void*>(band->value("record")));
}

// Every run of the recording kernel, whatever its band map holds.
std::atomic<int> g_kernelRuns{0};

void recordBands(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    ++g_kernelRuns;
    Record* record = recordOf(band);
    if (!record)
        return;
    QMutexLocker locker(&request->mutex);
    record->bands.push_back({band->value("threadIndex").toInt(), band->value("startN").toInt(),
                             band->value("endN").toInt(), QThread::currentThread(), band->contains("caller")});
}

// Band k has "units" entry k units and steps through "steps" entry k of them, reporting progress.
void stepBands(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker* worker)
{
    const int k = band->value("threadIndex").toInt();
    const QVariantList steps = band->value("steps").toList();
    const int units = band->value("units").toList().value(k).toInt();
    worker->initProgress(0, units);
    for (int i = 0; i < steps.value(k).toInt(); ++i)
        worker->stepProgress();
}

// Two kernels under one name in turn: the later registration must be the one a new pool runs.
std::atomic<int> g_firstRuns{0};
std::atomic<int> g_secondRuns{0};

void firstKernel(ImageThreadWorkerReq*, QVariantMap*, ThreadUtil::ImageThreadWorker*)
{
    ++g_firstRuns;
}

void secondKernel(ImageThreadWorkerReq*, QVariantMap*, ThreadUtil::ImageThreadWorker*)
{
    ++g_secondRuns;
}

// Kernel runs on the calling OS thread over its whole life: a reused thread has counted before.
thread_local int t_runsHere = 0;

struct ReuseRecord {
    QMutex mutex;
    QList<int> runsBefore;
};

void countRuns(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    auto* record = static_cast<ReuseRecord*>(qvariant_cast<void*>(band->value("reuse")));
    QMutexLocker locker(&record->mutex);
    record->runsBefore.append(t_runsHere++);
}

// Holds every band until "expected" bands are running at once, or 30 s have gone: bands that
// had to share a thread would queue behind one another and never all arrive.
struct Barrier {
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
    int expected = 0;
    bool missed = false;
    QList<QThread*> threads;
};

void meetAtBarrier(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    auto* barrier = static_cast<Barrier*>(qvariant_cast<void*>(band->value("barrier")));
    std::unique_lock<std::mutex> lock(barrier->mutex);
    barrier->threads.append(QThread::currentThread());
    ++barrier->count;
    barrier->arrived.notify_all();
    if (!barrier->arrived.wait_for(lock, std::chrono::seconds(30),
                                   [barrier] { return barrier->count >= barrier->expected; }))
        barrier->missed = true;
}

// Each band runs a whole pool of its own over the barrier, from its band thread.
void runInner(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    auto* outer = static_cast<Barrier*>(qvariant_cast<void*>(band->value("outer")));
    {
        std::lock_guard<std::mutex> lock(outer->mutex);
        outer->threads.append(QThread::currentThread());
    }
    ThreadUtil::runImageKernel("TestBarrier", {{"barrier", band->value("barrier")}}, band->value("inner").toInt());
}

// Says so on stderr when the thread that ran a band ends the ordinary way (before anyone
// waiting for it goes on).
void armEndSignal(ImageThreadWorkerReq*, QVariantMap*, ThreadUtil::ImageThreadWorker*)
{
    thread_local bool armed = false;
    if (armed)
        return;
    armed = true;
    QObject::connect(QThread::currentThread(), &QThread::finished, [] { std::fputs("band thread ended\n", stderr); });
}

class ProgressReceiver : public QObject {
    Q_OBJECT

public:
    QList<int> values;

public slots:
    void progress(int value) { values.append(value); }
};

QVariant ptr(void* p)
{
    return QVariant::fromValue(p);
}

} // namespace

class TestImageWorkerPool : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void bands_data();
    void bands();
    void surplusThreadsReportFinished();
    void poolRunsAgain();
    void manyShortRunsOnOnePool();
    void poolsWithoutRuns();
    void laterRegistrationsReachNewPools();
    void bandLoopDeliversPostedEvents();
    void unknownNameLeavesOutputs();
    void countBelowOneRunsNothing_data();
    void countBelowOneRunsNothing();
    void progressAverage();
    void progressRange();
    void nullReceiverRuns();
    void registryNames();
    void laterRunsReuseThreads();
    void nestedRunsTakeOtherThreads();
    void concurrentRunsTakeOtherThreads();
    void parkedThreadsEndAtExit_data();
    void parkedThreadsEndAtExit();
};

namespace {

void registerTestKernels()
{
    ThreadUtil::registerImageKernel("TestRecordBands", recordBands);
    ThreadUtil::registerImageKernel("TestStepBands", stepBands);
    ThreadUtil::registerImageKernel("TestCountRuns", countRuns);
    ThreadUtil::registerImageKernel("TestBarrier", meetAtBarrier);
    ThreadUtil::registerImageKernel("TestRunInner", runInner);
    ThreadUtil::registerImageKernel("TestArmEndSignal", armEndSignal);
}

} // namespace

void TestImageWorkerPool::initTestCase()
{
    registerTestKernels();
}

void TestImageWorkerPool::cleanup()
{
    ThreadUtil::setImageWorkerThreadCount(0);
}

void TestImageWorkerPool::bands_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QList<int>>("edges");
    QTest::newRow("10 on 4: the first two bands one longer") << 10 << 4 << QList<int>{0, 3, 6, 8, 10};
    QTest::newRow("3 on 8: one unit a band") << 3 << 8 << QList<int>{0, 1, 2, 3};
    QTest::newRow("16 on 16: one unit a band") << 16 << 16 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    QTest::newRow("12 on 4: an exact multiple") << 12 << 4 << QList<int>{0, 3, 6, 9, 12};
    QTest::newRow("7 on 1: one band") << 7 << 1 << QList<int>{0, 7};
}

void TestImageWorkerPool::bands()
{
    QFETCH(int, count);
    QFETCH(int, threads);
    QFETCH(QList<int>, edges);
    ThreadUtil::setImageWorkerThreadCount(threads);
    Record record;
    ThreadUtil::runImageKernel("TestRecordBands", {{"record", ptr(&record)}, {"caller", 1}}, count);
    std::sort(record.bands.begin(), record.bands.end(),
              [](const BandRecord& a, const BandRecord& b) { return a.threadIndex < b.threadIndex; });
    QCOMPARE(int(record.bands.size()), edges.size() - 1);
    for (int k = 0; k < int(record.bands.size()); ++k) {
        const BandRecord& band = record.bands[size_t(k)];
        QCOMPARE(band.threadIndex, k);
        QCOMPARE(band.start, edges[k]);
        QCOMPARE(band.end, edges[k + 1]);
        QVERIFY(band.hasCallerKey);
        // Bands run on the pool's threads, never on the caller's, each on its own.
        QVERIFY(band.thread != QThread::currentThread());
        for (int j = 0; j < k; ++j)
            QVERIFY(record.bands[size_t(j)].thread != band.thread);
    }
}

void TestImageWorkerPool::surplusThreadsReportFinished()
{
    ThreadUtil::ImageWorker pool(nullptr, 8);
    QCOMPARE(pool.threadCount(), 8);
    ImageThreadWorkerReq request;
    request.kernelName = "TestRecordBands";
    Record record;
    pool.runBands(&request, {{"record", ptr(&record)}}, 3);
    // Returned, so all eight threads reported; only three ran the kernel.
    QCOMPARE(request.bandCount, 3);
    QCOMPARE(request.activeCount, 3);
    QCOMPARE(int(record.bands.size()), 3);
    QVERIFY(request.bandMaps[3].isEmpty());
}

// The band threads end with their run; a second run on the same pool starts them again.
void TestImageWorkerPool::poolRunsAgain()
{
    ThreadUtil::ImageWorker pool(nullptr, 4);
    for (int run = 0; run < 3; ++run) {
        ImageThreadWorkerReq request;
        request.kernelName = "TestRecordBands";
        Record record;
        pool.runBands(&request, {{"record", ptr(&record)}}, 10 + run);
        QCOMPARE(int(record.bands.size()), 4);
        int units = 0;
        for (const BandRecord& band : record.bands)
            units += band.end - band.start;
        QCOMPARE(units, 10 + run);
    }
}

// Runs of one unit finish before the last threads have even started: each run's loops, the
// pool's own included, must still end by themselves, or the next run would wait for them.
void TestImageWorkerPool::manyShortRunsOnOnePool()
{
    ThreadUtil::ImageWorker pool(nullptr, 8);
    for (int run = 0; run < 40; ++run) {
        ImageThreadWorkerReq request;
        request.kernelName = "TestRecordBands";
        Record record;
        pool.runBands(&request, {{"record", ptr(&record)}}, 1);
        QCOMPARE(int(record.bands.size()), 1);
        QCOMPARE(record.bands[0].start, 0);
        QCOMPARE(record.bands[0].end, 1);
    }
}

// Pools torn down without running, or after a run of nothing, leave no thread or dispatcher.
void TestImageWorkerPool::poolsWithoutRuns()
{
    for (int threads : {1, 4, 16}) {
        auto* pool = new ThreadUtil::ImageWorker(nullptr, threads);
        QCOMPARE(pool->threadCount(), threads);
        QVERIFY(!pool->isRunning());
        delete pool;
    }
    ThreadUtil::ImageWorker pool(nullptr, 4);
    ImageThreadWorkerReq request;
    request.kernelName = "TestRecordBands";
    pool.runBands(&request, {}, 0);
    QVERIFY(!pool.isRunning());
}

// Pools take their kernel table as the registry stands when they are built.
void TestImageWorkerPool::laterRegistrationsReachNewPools()
{
    ThreadUtil::setImageWorkerThreadCount(3);
    g_firstRuns = 0;
    g_secondRuns = 0;
    ThreadUtil::runImageKernel("TestLaterKernel", {}, 3);
    QCOMPARE(g_firstRuns.load(), 0);
    ThreadUtil::registerImageKernel("TestLaterKernel", firstKernel);
    ThreadUtil::runImageKernel("TestLaterKernel", {}, 3);
    QCOMPARE(g_firstRuns.load(), 3);
    ThreadUtil::ImageWorker builtBefore(nullptr, 2);
    ThreadUtil::registerImageKernel("TestLaterKernel", secondKernel);
    ThreadUtil::runImageKernel("TestLaterKernel", {}, 3);
    QCOMPARE(g_firstRuns.load(), 3);
    QCOMPARE(g_secondRuns.load(), 3);
    ImageThreadWorkerReq request;
    request.kernelName = "TestLaterKernel";
    builtBefore.runBands(&request, {}, 2);
    QCOMPARE(g_firstRuns.load(), 5);
    QCOMPARE(g_secondRuns.load(), 3);
}

// The band threads' dispatcher: calls queued before and while the loop runs arrive in order,
// calls queued from inside one as well, a timer is taken without harm, deferred deletes happen,
// and quit ends the loop from either side, also when it comes before the loop has begun.
void TestImageWorkerPool::bandLoopDeliversPostedEvents()
{
    QThread thread;
    thread.setEventDispatcher(new ThreadUtil::BandEventDispatcher);
    auto* target = new QObject;
    target->moveToThread(&thread);
    QList<int> order;
    QSemaphore delivered;
    const auto post = [&](int value) {
        QMetaObject::invokeMethod(target, [&, value] {
            order.append(value);
            delivered.release();
        }, Qt::QueuedConnection);
    };
    post(0);
    thread.start();
    for (int i = 1; i < 200; ++i)
        post(i);
    QVERIFY(delivered.tryAcquire(200, 30000));
    QMetaObject::invokeMethod(target, [&] {
        const int timer = target->startTimer(1);
        target->killTimer(timer);
        post(200);
        auto* doomed = new QObject;
        QObject::connect(doomed, &QObject::destroyed, target, [&] { delivered.release(); }, Qt::DirectConnection);
        doomed->deleteLater();
    }, Qt::QueuedConnection);
    QVERIFY(delivered.tryAcquire(2, 30000));
    QCOMPARE(order.size(), 201);
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(order[i], i);
    QPointer<QObject> watch(target);
    target->deleteLater();
    thread.quit();
    QVERIFY(thread.wait(30000));
    QVERIFY(watch.isNull());

    QThread early;
    early.setEventDispatcher(new ThreadUtil::BandEventDispatcher);
    // Most often before its loop has begun; either way the loop must end.
    early.start();
    early.quit();
    QVERIFY(early.wait(30000));

    QThread selfQuit;
    selfQuit.setEventDispatcher(new ThreadUtil::BandEventDispatcher);
    auto* quitter = new QObject;
    quitter->moveToThread(&selfQuit);
    QMetaObject::invokeMethod(quitter, [quitter] {
        quitter->deleteLater();
        QThread::currentThread()->quit();
    }, Qt::QueuedConnection);
    selfQuit.start();
    QVERIFY(selfQuit.wait(30000));
}

void TestImageWorkerPool::unknownNameLeavesOutputs()
{
    Record record;
    ThreadUtil::runImageKernel("testrecordbands", {{"record", ptr(&record)}}, 10);
    ThreadUtil::runImageKernel("NoSuchKernel", {{"record", ptr(&record)}}, 10);
    // A registry name whose kernel is not registered (the raw engine brings its own) runs
    // nothing either.
    ThreadUtil::runImageKernel("ScaleRawBayer", {{"record", ptr(&record)}}, 10);
    QVERIFY(record.bands.empty());
}

void TestImageWorkerPool::countBelowOneRunsNothing_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -5;
}

void TestImageWorkerPool::countBelowOneRunsNothing()
{
    QFETCH(int, count);
    // No kernel may run at all: a band map of a run without units lacks the caller's keys.
    const int runsBefore = g_kernelRuns.load();
    Record record;
    ThreadUtil::runImageKernel("TestRecordBands", {{"record", ptr(&record)}}, count);
    QVERIFY(record.bands.empty());
    ThreadUtil::ImageWorker pool(nullptr, 4);
    ImageThreadWorkerReq request;
    request.kernelName = "TestRecordBands";
    pool.runBands(&request, {{"record", ptr(&record)}}, count);
    QVERIFY(record.bands.empty());
    QCOMPARE(request.bandCount, 0);
    QCOMPARE(g_kernelRuns.load(), runsBefore);
}

void TestImageWorkerPool::progressAverage()
{
    // Band 0 of 2 units steps once (50), band 1 of 100 units steps once (1): the averages 12.5
    // and 12.75 both round to 13, reported once whatever the order; 0.25 alone rounds to 0.
    ThreadUtil::setImageWorkerThreadCount(4);
    ProgressReceiver receiver;
    ThreadUtil::runImageKernel("TestStepBands",
                               {{"steps", QVariantList{1, 1, 0, 0}}, {"units", QVariantList{2, 100, 2, 2}}}, 4, 0,
                               100, &receiver, SLOT(progress(int)));
    QCOMPARE(receiver.values, QList<int>{13});
    receiver.values.clear();
    ThreadUtil::runImageKernel("TestStepBands",
                               {{"steps", QVariantList{2, 1, 0, 0}}, {"units", QVariantList{4, 4, 4, 4}}}, 4, 0, 100,
                               &receiver, SLOT(progress(int)));
    // 50 then 25 on bands 0 and 1 in either order: the average ends at 19 (18.75).
    QVERIFY(!receiver.values.isEmpty());
    QCOMPARE(receiver.values.last(), 19);
}

void TestImageWorkerPool::progressRange()
{
    ThreadUtil::setImageWorkerThreadCount(1);
    ProgressReceiver receiver;
    ThreadUtil::runImageKernel("TestStepBands", {{"steps", QVariantList{8}}, {"units", QVariantList{8}}}, 8, 20, 60, &receiver,
                               SLOT(progress(int)));
    QCOMPARE(receiver.values, (QList<int>{25, 30, 35, 40, 45, 50, 55, 60}));
}

void TestImageWorkerPool::nullReceiverRuns()
{
    ThreadUtil::setImageWorkerThreadCount(3);
    Record record;
    ThreadUtil::runImageKernel("TestRecordBands", {{"record", ptr(&record)}}, 5, 10, 20, nullptr, nullptr);
    QCOMPARE(int(record.bands.size()), 3);
}

void TestImageWorkerPool::registryNames()
{
    const QStringList& names = ThreadUtil::imageKernelNames();
    QCOMPARE(names.size(), 48);
    QCOMPARE(names.first(), QString("Image8toQImage"));
    QCOMPARE(names.last(), QString("EmbossBoxblur"));
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 48);
    QVERIFY(imageKernel("MaskBlend"));
    const auto table = ThreadUtil::registeredImageKernels();
    for (int i = 0; i < 48; ++i)
        QCOMPARE(table[i].first, names[i]);
}


// A run's band threads stay for the next run: every band of a later run lands on a thread
// that has already run a band.
void TestImageWorkerPool::laterRunsReuseThreads()
{
    ThreadUtil::setImageWorkerThreadCount(4);
    for (int run = 0; run < 3; ++run) {
        ReuseRecord record;
        ThreadUtil::runImageKernel("TestCountRuns", {{"reuse", ptr(&record)}}, 4);
        QCOMPARE(record.runsBefore.size(), 4);
        if (run == 0)
            continue;
        for (int before : qAsConst(record.runsBefore))
            QVERIFY2(before >= 1, "a band ran on a new thread");
    }
}

// A kernel that runs a kernel: the inner pools get threads of their own, all running at once.
void TestImageWorkerPool::nestedRunsTakeOtherThreads()
{
    ThreadUtil::setImageWorkerThreadCount(3);
    Barrier outer;
    Barrier inner;
    inner.expected = 9;
    ThreadUtil::runImageKernel("TestRunInner", {{"outer", ptr(&outer)}, {"barrier", ptr(&inner)}, {"inner", 3}}, 3);
    QVERIFY(!inner.missed);
    QCOMPARE(outer.threads.size(), 3);
    QCOMPARE(inner.threads.size(), 9);
    const QList<QThread*> all = outer.threads + inner.threads;
    QCOMPARE(QSet<QThread*>(all.begin(), all.end()).size(), 12);
    QVERIFY(!all.contains(QThread::currentThread()));
}

// Runs from several threads at once share no band thread, and each gets its own pixels.
void TestImageWorkerPool::concurrentRunsTakeOtherThreads()
{
    ThreadUtil::setImageWorkerThreadCount(4);
    constexpr int kCallers = 3;
    Barrier barrier;
    barrier.expected = kCallers * 4;
    QImage sources[kCallers];
    QImage filtered[kCallers];
    QImage outputs[kCallers];
    QList<QThread*> callers;
    for (int c = 0; c < kCallers; ++c) {
        sources[c] = QImage(7, 23, QImage::Format_ARGB32_Premultiplied);
        sources[c].fill(qRgb(10 * c, 20, 30));
        filtered[c] = QImage(7, 23, QImage::Format_ARGB32_Premultiplied);
        filtered[c].fill(qRgb(40, 50 + c, 60));
        QThread* caller = QThread::create([&, c] {
            ThreadUtil::runImageKernel("TestBarrier", {{"barrier", ptr(&barrier)}}, 4);
            // Masks half covered: each run must blend its own pair, row by row.
            for (int run = 0; run < 20; ++run) {
                QImage out(7, 23, QImage::Format_ARGB32_Premultiplied);
                for (int y = 0; y < 23; ++y)
                    std::memset(out.scanLine(y), y % 2 ? 255 : 0, size_t(out.bytesPerLine()));
                ThreadUtil::runImageKernel("MaskBlend",
                                           {{"width", 7}, {"height", 23}, {"src", ptr(&sources[c])},
                                            {"dst", ptr(&out)}, {"filterImagePtr", ptr(&filtered[c])}},
                                           23);
                if (run == 0 || out == outputs[c])
                    outputs[c] = out;
                else
                    outputs[c] = QImage();
            }
        });
        callers.append(caller);
        caller->start();
    }
    for (QThread* caller : qAsConst(callers)) {
        QVERIFY(caller->wait(60000));
        delete caller;
    }
    QVERIFY(!barrier.missed);
    QCOMPARE(barrier.threads.size(), kCallers * 4);
    QCOMPARE(QSet<QThread*>(barrier.threads.begin(), barrier.threads.end()).size(), kCallers * 4);
    for (int c = 0; c < kCallers; ++c) {
        QVERIFY(!outputs[c].isNull());
        for (int y = 0; y < 23; ++y)
            QCOMPARE(outputs[c].pixel(3, y), y % 2 ? filtered[c].pixel(3, y) : sources[c].pixel(3, y));
    }
}

void TestImageWorkerPool::parkedThreadsEndAtExit_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("plain program") << "plain";
    QTest::newRow("application object") << "app";
}

// A program that ran kernels ends every parked band thread the ordinary way: with the
// application object when it has one, else at exit; it neither hangs nor leaves one running.
void TestImageWorkerPool::parkedThreadsEndAtExit()
{
    QFETCH(QString, mode);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--band-exit-child", mode});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines = QString::fromLatin1(child.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.count("band thread ended"), 4);
    if (mode == "app") {
        // All four ended with the application object, before the program went on.
        const int gone = lines.indexOf("application gone");
        QVERIFY(gone >= 0);
        QCOMPARE(lines.mid(0, gone).count("band thread ended"), 4);
    }
}

namespace {

// The child of parkedThreadsEndAtExit: four band threads run twice, then the program ends.
int runExitChild(int argc, char** argv, const QByteArray& mode)
{
    registerTestKernels();
    ThreadUtil::setImageWorkerThreadCount(4);
    if (mode == "app") {
        {
            QCoreApplication app(argc, argv);
            ThreadUtil::runImageKernel("TestArmEndSignal", {}, 4);
            ThreadUtil::runImageKernel("TestArmEndSignal", {}, 4);
        }
        std::fputs("application gone\n", stderr);
    } else {
        ThreadUtil::runImageKernel("TestArmEndSignal", {}, 4);
        ThreadUtil::runImageKernel("TestArmEndSignal", {}, 4);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--band-exit-child") == 0)
        return runExitChild(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    TestImageWorkerPool test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_imageworkerpool.moc"
