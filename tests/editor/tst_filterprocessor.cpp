#include "KernelTestSupport.h"

#include "common/shell/CoConfigStore.h"

#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/SmoothScale.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// Blend over a pattern (a GPU-flagged kernel), then a blur: two dispatches.
class TwoStepWorker : public FilterWorker {
public:
    std::atomic<int> runs{0};
    QImage pattern = generatedPicture(4, 4, 21);

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        ++runs;
        QImage mid(image.size(), QImage::Format_ARGB32_Premultiplied);
        mid.fill(0);
        FilterThreadWorkerReq blend;
        blend.name = "Blend";
        blend.setImages(image, mid);
        QVariantMap p = parameters;
        p.insert("pattern", ptr(&pattern));
        p.insert("blendMode", "overlay");
        p.insert("alpha", 80);
        runKernelRows(&blend, p, false, from, (from + to) / 2);
        if (isCanceled())
            return QImage();
        QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(0);
        FilterThreadWorkerReq blur;
        blur.name = "Blur";
        blur.setImages(mid, out);
        runKernelRowsThenColumns(&blur, {{"radius", 2.0}}, false, (from + to) / 2, to);
        return out;
    }
};

// Waits until released or cancelled, polling like a worker between its steps.
class BlockingWorker : public FilterWorker {
public:
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> done{false};
    int maxMs = 5000;

    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        started = true;
        QElapsedTimer timer;
        timer.start();
        while (!release && timer.elapsed() < maxMs) {
            if (isCanceled()) {
                sawCancel = true;
                done = true;
                return QImage();
            }
            QThread::msleep(1);
        }
        done = true;
        return image;
    }
};

class CountingWorker : public FilterWorker {
public:
    std::atomic<int> runs{0};
    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        ++runs;
        return image.mirrored(true, false);
    }
};

// Reports band progress through the controller as four band threads would.
class ProgressWorker : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        QImage dst = image;
        FilterThreadWorkerReq req;
        req.name = "NoSuchKernel";
        req.setImages(image, dst);
        req.srcHeight = req.dstHeight = 4;
        runKernelRows(&req, {}, false, 0, 100);
        controller()->onThreadWorkerProgressChanged(0, 10);
        controller()->onThreadWorkerProgressChanged(1, 20);
        controller()->onThreadWorkerProgressChanged(2, 30);
        controller()->onThreadWorkerProgressChanged(3, 41);
        controller()->onThreadWorkerProgressChanged(3, 41);
        return image;
    }
};

// Cancels its own request, then runs a row pass of "Blur" (which polls) and of "GaussianBlur"
// (which does not) on one band thread context.
class CancelProbeWorker : public FilterWorker {
public:
    FilterProcessor* processor = nullptr;
    QImage blur;
    QImage gaussian;
    QImage scaled;

    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        controller()->cancel(processor);
        FilterThreadWorkerController band(0, controller());
        for (const char* name : {"Blur", "GaussianBlur"}) {
            QImage dst(image.size(), QImage::Format_ARGB32_Premultiplied);
            dst.fill(0);
            FilterThreadWorkerReq req;
            req.name = name;
            req.setImages(image, dst);
            req.bandCount = req.activeBands = 1;
            req.bands << QVariantMap{{"pass", 1}, {"startY", 0}, {"endY", image.height()}, {"radius", 2.0},
                                     {"threadIndex", 0}};
            band.worker()->runWorker(&req, 0);
            (QByteArray(name) == "Blur" ? blur : gaussian) = dst;
        }
        // The smooth scale stops after the row at which it sees the cancel.
        ScaleInfo* info = calcScaleInfo(image, image.width(), image.height(), image.width() / 2,
                                        image.height() / 2, true);
        scaled = QImage(image.width() / 2, image.height() / 2, QImage::Format_ARGB32_Premultiplied);
        scaled.fill(0);
        FilterThreadWorkerReq req;
        req.name = "ScaleQt";
        req.setImages(image, scaled);
        req.bandCount = req.activeBands = 1;
        req.bands << QVariantMap{{"startY", 0}, {"endY", scaled.height()}, {"threadIndex", 0},
                                 {"scaleInfo", QVariant::fromValue(static_cast<void*>(info))}};
        band.worker()->runWorker(&req, 0);
        freeScaleInfo(info);
        return image;
    }
};

struct Result {
    QImage image;
    ActionProperty property;
    int status = -1;
};

Result waitForResult(QSignalSpy& spy)
{
    Result r;
    if (spy.isEmpty() && !spy.wait(10000))
        return r;
    const QList<QVariant> args = spy.takeFirst();
    r.image = args[0].value<QImage>();
    r.property = args[1].value<ActionProperty>();
    r.status = args[2].toInt();
    return r;
}

} // namespace

class TestFilterProcessor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void holderDefaults();
    void registryTable();
    void resultArrivesQueued();
    void noWorkerReturnsSource();
    void progressIsTheMeanOfActiveBands();
    void progressStaysInRange();
    void cancel_data();
    void cancel();
    void kernelsPollCancel();
    void gpuMarkFallsBackToCpu();
    void gpuFailureWithoutFallbackReturnsSource();
    void destroyedProcessorGetsNothing();
    void controllerThreadCounts_data();
    void controllerThreadCounts();
};

void TestFilterProcessor::initTestCase()
{
    ActionProperty::registerMetaType();
}

void TestFilterProcessor::cleanupTestCase()
{
    FilterWorkerControllerHolder::instance()->onQuit();
}

void TestFilterProcessor::holderDefaults()
{
    FilterProcessor processor;
    FilterWorkerController* controller = FilterWorkerControllerHolder::instance()->controller();
    QCOMPARE(controller->threadCount(), qMax(1, qMin(QThread::idealThreadCount(), 16)));
    QVERIFY(!controller->isGpuEnabled());
    QVERIFY(controller->isCpuFallbackEnabled());
    QCOMPARE(FilterWorkerControllerHolder::gpuSettingKey(), QStringLiteral("System/GpuAccelerationOn421"));
    QVERIFY(controller->thread() == FilterWorkerControllerHolder::instance()->controllerThread());
}

void TestFilterProcessor::registryTable()
{
    FilterThreadWorker registry(nullptr);
    QCOMPARE(registry.kernelCount(), 235);
    const QHash<QString, bool> flags = registry.gpuFlags();
    int gpu = 0;
    for (bool f : flags)
        gpu += f;
    QCOMPARE(gpu, 20);
    for (const char* name : {"GaussianBlur", "Blur", "BlurGray", "BlurAlpha8", "Scale", "ScaleQt",
                             "ScaleDownSupersample", "ScaleUpLanczos", "Lut", "LutY", "Lut3D", "Blend", "BlendBloom",
                             "BlendColor", "BlendImage"})
        QVERIFY2(registry.contains(name), name);
    QVERIFY(flags.value("Blend"));
    QVERIFY(flags.value("BlendBloom"));
    QVERIFY(flags.value("LutY"));
    QVERIFY(!flags.value("Lut"));
    QVERIFY(!flags.value("GaussianBlur"));
    QVERIFY(!registry.contains("gaussianblur"));
}

void TestFilterProcessor::resultArrivesQueued()
{
    FilterProcessor processor;
    QSignalSpy spy(&processor, &FilterProcessor::processFinished);
    TwoStepWorker worker;
    const QImage src = generatedPicture(40, 30);
    ActionProperty action("Test", {{"x", 1}});
    action.setText("text");
    processor.process(&worker, src, action, 0, 0, 100);
    QVERIFY(spy.isEmpty());
    const Result r = waitForResult(spy);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.property.name(), QStringLiteral("Test"));
    QCOMPARE(r.property.text(), QStringLiteral("text"));
    TwoStepWorker local;
    FilterWorkerController controller(5);
    local.setController(&controller);
    QCOMPARE(r.image, local.process(src, {}, 0, 100));
}

void TestFilterProcessor::noWorkerReturnsSource()
{
    FilterProcessor processor;
    QSignalSpy spy(&processor, &FilterProcessor::processFinished);
    const QImage src(3, 3, QImage::Format_RGB32);
    processor.process(nullptr, src, ActionProperty("None", {}), 1, 0, 100);
    const Result r = waitForResult(spy);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.image, src);
    QCOMPARE(r.image.format(), QImage::Format_RGB32);
    // A null source skips the worker.
    CountingWorker worker;
    processor.process(&worker, QImage(), ActionProperty("None", {}), 0, 0, 100);
    QVERIFY(waitForResult(spy).image.isNull());
    QCOMPARE(worker.runs.load(), 0);
}

void TestFilterProcessor::progressIsTheMeanOfActiveBands()
{
    if (FilterWorkerController::defaultThreadCount() < 4)
        QSKIP("needs four band threads");
    FilterProcessor processor;
    QSignalSpy progress(&processor, &FilterProcessor::progressChanged);
    QSignalSpy spy(&processor, &FilterProcessor::processFinished);
    ProgressWorker worker;
    processor.process(&worker, generatedPicture(4, 4), ActionProperty("P", {}), 0, 0, 100);
    waitForResult(spy);
    QList<int> values;
    for (const QList<QVariant>& args : progress)
        values << args[0].toInt();
    // 10/4 = 2.5 -> 3, 30/4 = 7.5 -> 8, 60/4 = 15, 101/4 = 25.25 -> 25, sent once.
    QCOMPARE(values, (QList<int>{3, 8, 15, 25}));
}

void TestFilterProcessor::progressStaysInRange()
{
    FilterProcessor processor;
    QSignalSpy progress(&processor, &FilterProcessor::progressChanged);
    QSignalSpy spy(&processor, &FilterProcessor::processFinished);
    TwoStepWorker worker;
    processor.process(&worker, generatedPicture(64, 200), ActionProperty("P", {}), 0, 10, 60);
    QCOMPARE(waitForResult(spy).status, 0);
    QVERIFY(!progress.isEmpty());
    for (const QList<QVariant>& args : progress) {
        QVERIFY(args[0].toInt() >= 10);
        QVERIFY(args[0].toInt() <= 60);
    }
    QCOMPARE(progress.last()[0].toInt(), 60);

    processor.setReportProgress(false);
    progress.clear();
    processor.process(&worker, generatedPicture(64, 200), ActionProperty("P", {}), 0, 0, 100);
    waitForResult(spy);
    QCOMPARE(progress.count(), 0);
}

void TestFilterProcessor::cancel_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("status");
    QTest::newRow("cancelable request") << 1 << 1;
    QTest::newRow("cancel of a request that is not cancelable is ignored") << 0 << 0;
}

void TestFilterProcessor::cancel()
{
    QFETCH(int, options);
    QFETCH(int, status);
    FilterProcessor processor;
    QSignalSpy spy(&processor, &FilterProcessor::processFinished);
    BlockingWorker worker;
    worker.maxMs = options ? 10000 : 100;
    const QImage src = generatedPicture(8, 8);
    processor.process(&worker, src, ActionProperty("Block", {}), options, 0, 100);
    QTRY_VERIFY(worker.started.load());
    processor.cancel();
    const Result r = waitForResult(spy);
    QCOMPARE(r.status, status);
    QCOMPARE(r.image.isNull(), status == 1);
    QCOMPARE(worker.sawCancel.load(), status == 1);

    // The next request starts uncancelled.
    CountingWorker next;
    processor.process(&next, src, ActionProperty("Next", {}), 1, 0, 100);
    const Result after = waitForResult(spy);
    QCOMPARE(after.status, 0);
    QCOMPARE(after.image, src.mirrored(true, false));
    // A cancel from a processor that is not running anything leaves another's request alone.
    FilterProcessor other;
    QSignalSpy otherSpy(&other, &FilterProcessor::processFinished);
    BlockingWorker running;
    processor.process(&running, src, ActionProperty("Block", {}), 1, 0, 100);
    QTRY_VERIFY(running.started.load());
    other.cancel();
    running.release = true;
    const Result kept = waitForResult(spy);
    QCOMPARE(kept.status, 0);
    QCOMPARE(kept.image, src);
    QVERIFY(!running.sawCancel.load());
    QCOMPARE(otherSpy.count(), 0);
}

void TestFilterProcessor::kernelsPollCancel()
{
    FilterProcessor processor;
    QSignalSpy spy(&processor, &FilterProcessor::processFinished);
    FilterWorkerController controller(2);
    controller.registerProcessor(&processor);
    CancelProbeWorker worker;
    worker.processor = &processor;
    const QImage src = solid(16, 40, 0xffffffffu);
    controller.processImage(&processor, &worker, src, ActionProperty("Probe", {}), 1, 0, 100);
    QCOMPARE(waitForResult(spy).status, 1);
    // "Blur" stopped after its first block of rows; the rest keeps the destination's content.
    QVERIFY(px(worker.blur, 0, 0) != 0u);
    QCOMPARE(px(worker.blur, 0, 39), 0u);
    // "GaussianBlur" does not poll and finishes its band.
    QVERIFY(px(worker.gaussian, 0, 39) != 0u);
    QCOMPARE(px(worker.scaled, 0, 0), 0xffffffffu);
    QCOMPARE(px(worker.scaled, 0, 1), 0u);
    QCOMPARE(px(worker.scaled, 7, 19), 0u);
    controller.forgetProcessor(&processor);
}

void TestFilterProcessor::gpuMarkFallsBackToCpu()
{
    // A stored device that no machine has: the GPU run fails wherever the test runs.
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Name"), QStringLiteral("no such device"));
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Index"), 0);
    FilterWorkerControllerHolder* holder = FilterWorkerControllerHolder::instance();
    FilterProcessor processor;
    QSignalSpy spy(&processor, &FilterProcessor::processFinished);
    const QImage src = generatedPicture(33, 21);
    TwoStepWorker cpu;
    processor.process(&cpu, src, ActionProperty("T", {}), 0, 0, 100);
    const QImage cpuResult = waitForResult(spy).image;
    QCOMPARE(cpu.runs.load(), 1);

    holder->setGpuEnabled(true);
    TwoStepWorker gpu;
    processor.process(&gpu, src, ActionProperty("T", {}), 0, 0, 100);
    const Result r = waitForResult(spy);
    holder->reloadGpuSetting();
    QCOMPARE(r.status, 0);
    QCOMPARE(gpu.runs.load(), 2);
    QCOMPARE(r.image, cpuResult);
    QVERIFY(!holder->controller()->isGpuEnabled());
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Name"), QString());
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Index"), -1);
}

void TestFilterProcessor::gpuFailureWithoutFallbackReturnsSource()
{
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Name"), QStringLiteral("no such device"));
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Index"), 0);
    FilterWorkerControllerHolder* holder = FilterWorkerControllerHolder::instance();
    FilterProcessor processor;
    QSignalSpy spy(&processor, &FilterProcessor::processFinished);
    const QImage src = generatedPicture(12, 9).convertToFormat(QImage::Format_RGB32);
    holder->setGpuEnabled(true);
    holder->setCpuFallbackEnabled(false);
    TwoStepWorker worker;
    processor.process(&worker, src, ActionProperty("T", {}), 0, 0, 100);
    const Result r = waitForResult(spy);
    holder->setGpuEnabled(false);
    holder->setCpuFallbackEnabled(true);
    QCOMPARE(r.status, 0);
    QCOMPARE(worker.runs.load(), 1);
    QCOMPARE(r.image, src);
    QCOMPARE(r.image.format(), QImage::Format_RGB32);
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Name"), QString());
    CoConfigStore::setValue(QStringLiteral("System/GpuSelection.Index"), -1);
}

void TestFilterProcessor::destroyedProcessorGetsNothing()
{
    auto* running = new FilterProcessor;
    auto* waiting = new FilterProcessor;
    BlockingWorker blocker;
    CountingWorker skipped;
    running->process(&blocker, generatedPicture(4, 4), ActionProperty("A", {}), 1, 0, 100);
    waiting->process(&skipped, generatedPicture(4, 4), ActionProperty("B", {}), 0, 0, 100);
    QTRY_VERIFY(blocker.started.load());
    delete waiting;
    delete running;
    // The run using the worker has ended by then, so the owner may free the worker at once.
    QVERIFY(blocker.done.load());
    QVERIFY(blocker.sawCancel.load());

    FilterProcessor after;
    QSignalSpy spy(&after, &FilterProcessor::processFinished);
    CountingWorker worker;
    after.process(&worker, generatedPicture(4, 4), ActionProperty("C", {}), 0, 0, 100);
    QCOMPARE(waitForResult(spy).status, 0);
    QCoreApplication::processEvents();
    QCOMPARE(skipped.runs.load(), 0);
}

void TestFilterProcessor::controllerThreadCounts_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("ends");
    QTest::newRow("one band thread") << 1 << 10 << QList<int>{10};
    QTest::newRow("ten rows on four") << 4 << 10 << QList<int>{2, 4, 6, 10};
    QTest::newRow("three rows on eight") << 8 << 3 << QList<int>{1, 2, 3};
    QTest::newRow("capped at sixteen") << 32 << 31
                                       << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 31};
}

void TestFilterProcessor::controllerThreadCounts()
{
    QFETCH(int, requested);
    QFETCH(int, rows);
    QFETCH(QList<int>, ends);
    FilterWorkerController controller(requested);
    QCOMPARE(controller.threadCount(), qMin(requested, 16));
    KernelWorker worker;
    worker.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = "NoSuchKernel";
    req.dstHeight = rows;
    worker.runKernelRows(&req, {{"startY", 99}}, false, 0, 100);
    QCOMPARE(req.bandCount, ends.size());
    QCOMPARE(req.activeBands, ends.size());
    for (int i = 0; i < ends.size(); ++i) {
        QCOMPARE(req.bands[i].value("threadIndex").toInt(), i);
        QCOMPARE(req.bands[i].value("startY").toInt(), i == 0 ? 0 : ends[i - 1]);
        QCOMPARE(req.bands[i].value("endY").toInt(), ends[i]);
    }
}

QTEST_MAIN(TestFilterProcessor)
#include "tst_filterprocessor.moc"
