// The band progress counter of the kernel band context, driven through a real row kernel on a
// band thread controller that records what it would hand to the filter controller.
#include "KernelTestSupport.h"

#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QtTest>

namespace {

// Passes no parent controller to its base and overrides setProgress(), so the values a worker
// reports end up in a list, in order and with any repeats, where the tests can compare them.
class RecordingController : public FilterThreadWorkerController {
public:
    RecordingController()
        : FilterThreadWorkerController(0, nullptr)
    {
    }
    void setProgress(int value) override { reports.append(value); }
    QList<int> reports;
};

// Inclusive at both ends: range(1, 100) holds 100 values. A last below first gives an empty list.
QList<int> range(int first, int last)
{
    QList<int> values;
    for (int v = first; v <= last; ++v)
        values.append(v);
    return values;
}

} // namespace

class TestBandProgress : public QObject {
    Q_OBJECT

private slots:
    void kernelBandReports_data();
    void kernelBandReports();
    void counterReports_data();
    void counterReports();
    void missingIntegerParameterReadsZero();
    void sharedMutexIsTheControllers();
    void kernelsOfThisFamilyRunOnTheCpu();
};

void TestBandProgress::kernelBandReports_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("expected");

    // Two rows share one percent here. Row 1 stands at 0.5, which rounds up to 1, and row 2 at
    // exactly 1, which is not reported a second time; so the list starts at 1, not 0, and holds no
    // duplicates.
    QTest::newRow("200 rows over 0..100 report 1..100 each once") << 200 << 0 << 100 << range(1, 100);
    QTest::newRow("one row over 0..100 reports 100 once") << 1 << 0 << 100 << QList<int>{100};
    QTest::newRow("from = to reports nothing") << 50 << 30 << 30 << QList<int>{};
    QTest::newRow("to < from reports nothing") << 50 << 80 << 20 << QList<int>{};
    // Each row is worth 2.5: the exact positions 12.5, 15, 17.5 and 20 become 13, 15, 18 and 20.
    QTest::newRow("4 rows over 10..20 round half away from zero") << 4 << 10 << 20 << QList<int>{13, 15, 18, 20};
}

void TestBandProgress::kernelBandReports()
{
    QFETCH(int, rows);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, expected);

    const QImage source = generatedPicture(3, rows);
    QImage destination = solid(3, rows, 0);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Vibrance");
    request.setImages(source, destination);
    // One band holds the whole picture, so runWorker() with index 0 does all the work and its
    // reports are the complete sequence.
    request.bandCount = request.activeBands = 1;
    request.progressFrom = from;
    request.progressTo = to;
    request.bands.append({{"startY", 0}, {"endY", rows}, {"amount", 40}});

    RecordingController controller;
    controller.worker()->runWorker(&request, 0);
    QCOMPARE(controller.reports, expected);
    // The position counts rows whether or not they led to a report: with from = to it still ends
    // at 50 while the list stays empty.
    QCOMPARE(controller.worker()->progressPosition(), rows);
}

void TestBandProgress::counterReports_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("steps of 50 over 100 items") << 0 << 100 << 50 << QList<int>{50, 100};
    // The share done is measured from the band's first row: after row 300 it is 1 of 4, so 25,
    // although the row number itself is far beyond 100.
    QTest::newRow("a band not starting at 0 counts from its start") << 300 << 304 << 1 << QList<int>{25, 50, 75, 100};
    QTest::newRow("an empty band reports once per item stepped") << 5 << 5 << 1 << QList<int>{100};
}

void TestBandProgress::counterReports()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, step);
    QFETCH(QList<int>, expected);

    RecordingController controller;
    FilterThreadWorker* worker = controller.worker();
    worker->initProgress(first, last, 0, 100);
    // Setting up the counter must not report by itself; the first value may come only from a step.
    QVERIFY(controller.reports.isEmpty());
    // The bound is at least first + 1, so the empty band 5..5 still takes one step. That step must
    // report 100 rather than divide by a length of zero.
    for (int i = first; i < qMax(last, first + 1); i += step)
        worker->stepProgress(step);
    QCOMPARE(controller.reports, expected);
}

void TestBandProgress::missingIntegerParameterReadsZero()
{
    // Without "amount" the vibrance kernel reads 0 and passes every pixel through; without
    // "endY" the band ends at row 0 and nothing is written or reported.
    const QImage source = generatedPicture(5, 4);
    for (bool withEnd : {true, false}) {
        // The fill value marks pixels no kernel has written, which lets the run without "endY"
        // prove that the destination was left alone.
        QImage destination = solid(5, 4, kUntouched);
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("Vibrance");
        request.setImages(source, destination);
        request.bandCount = request.activeBands = 1;
        QVariantMap band{{"startY", 0}};
        if (withEnd)
            band.insert(QStringLiteral("endY"), 4);
        request.bands.append(band);
        RecordingController controller;
        controller.worker()->runWorker(&request, 0);
        if (withEnd) {
            QCOMPARE(destination, source);
            // The request keeps its default progress range, and each of the four rows moves it to
            // a new value, hence four reports.
            QCOMPARE(controller.reports.size(), 4);
        } else {
            QCOMPARE(destination, solid(5, 4, kUntouched));
            QVERIFY(controller.reports.isEmpty());
        }
    }
}

void TestBandProgress::sharedMutexIsTheControllers()
{
    FilterWorkerController controller(2);
    FilterThreadWorkerController band(1, &controller);
    // The pointers themselves are compared: a band must lock the very mutex its parent controller
    // owns, or bands of one filter would not exclude each other.
    QCOMPARE(band.worker()->sharedMutex(), controller.sharedMutex());
    FilterThreadWorker alone(nullptr);
    // A worker without a controller has no mutex to share, so code that locks it has to allow for
    // null.
    QCOMPARE(alone.sharedMutex(), nullptr);
}

void TestBandProgress::kernelsOfThisFamilyRunOnTheCpu()
{
    FilterThreadWorker worker(nullptr);
    const QHash<QString, bool> flags = worker.gpuFlags();
    for (const char* name : {"Strokes", "SurfaceBlur", "Swim", "Swirl", "Test", "Texture", "Threshold",
                             "ThresholdOtsu", "TinyPlanet", "Transform", "TypeMask", "Underwater", "Vibrance",
                             "Vignette", "Warp", "Wave", "WeightedMedian", "WhiteBalance", "WhiteBlack", "YCC2Rgb",
                             "YUV2Rgb", "YUV6012Rgb", "ZoomBlur"}) {
        // Checked before the value, because QHash::value() returns false for a missing key and an
        // unregistered kernel would then pass as a CPU one.
        QVERIFY2(flags.contains(name), name);
        QVERIFY2(!flags.value(name), name);
    }
    // A name that is not registered runs nothing.
    const QImage source = solid(2, 2, 0xff000000u);
    QImage destination = solid(2, 2, kUntouched);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("NoSuchKernel");
    request.setImages(source, destination);
    request.bands.append({{"startY", 0}, {"endY", 2}});
    worker.runWorker(&request, 0);
    QCOMPARE(destination, solid(2, 2, kUntouched));
}

// No widgets are used, so the test runs on a QCoreApplication without a display.
QTEST_GUILESS_MAIN(TestBandProgress)
#include "tst_bandprogress.moc"
