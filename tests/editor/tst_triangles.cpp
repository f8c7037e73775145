// The low-poly triangles worker (sample, edges, corners, cached triangle lists, drawing, stored
// values from outside) and its page (controls, stored actions, redraws from the cache, cancelled
// runs, apply and the recorded step replayed through the macro table).
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/CoLanguage.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/artistic/EditorPropertyTriangles.h"
#include "editor/artistic/FilterCannyEdgeWorker.h"
#include "editor/artistic/FilterTrianglesWorker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Colour blocks with a few sharp corners, so edges and corners both show.
QImage photo(int w = 90, int h = 60)
{
    // Every pixel written below goes through qRgb, which sets alpha to 255, so the photo is opaque
    // although its format carries alpha. A null size yields an image with no pixels and both loops
    // do nothing.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // At the default 90 x 60 this ramp reaches at most red 129 and green 119, which leaves
            // room for the tests that count near-white pixels. On wide photos qRgb keeps only the
            // low eight bits, so red wraps to 0 at x = 216 and forms a hard vertical edge there.
            QRgb c = qRgb(40 + x, 60 + y, 90);
            // The bounds are exclusive. For 90 x 60 the block fills columns 31 to 59 and rows 16
            // to 44, and tests that probe fixed pixels depend on these numbers.
            if (x > w / 3 && x < 2 * w / 3 && y > h / 4 && y < 3 * h / 4)
                c = qRgb(230, 200, 40);
            // A disc of radius just under 8 around (w / 5, h / 2), which is (18, 30) at the
            // default size. It is tested last, so it wins over the block where the two overlap on
            // small photos.
            if ((x - w / 5) * (x - w / 5) + (y - h / 2) * (y - h / 2) < 64)
                c = qRgb(20, 20, 160);
            image.setPixel(x, y, c);
        }
    return image;
}

// The worker is passed by reference and keeps its cache between calls, so a test that calls this
// twice with one worker checks reuse, and one that takes a new worker checks a run from nothing.
QImage triangles(FilterTrianglesWorker& worker, const QImage& source, const QVariantMap& parameters, int threads = 2)
{
    return runWorker(worker, threads, source, parameters);
}

// Pixels where some channel differs by more than a few levels.
int clearlyDiffering(const QImage& a, const QImage& b)
{
    // The loops take their bounds from a, so b must be at least as large. A difference of 6 levels
    // in a channel is still tolerated and 7 counts; a pixel counts once however many of its
    // channels differ.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 6 || std::abs(qGreen(p) - qGreen(q)) > 6 ||
                std::abs(qBlue(p) - qBlue(q)) > 6)
                ++count;
        }
    return count;
}

int alpha(const QImage& image, int x, int y)
{
    // Reads the scan line directly as 32-bit pixels, so it may only be given images in a 32-bit
    // QRgb layout such as the premultiplied format the worker returns.
    return qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
}

// Runs the triangles worker through the controller's own entry, as a page's run goes, and
// cancels it (or resets the worker's cache) when the band kernel numbered cancelAt is requested.
struct CancelledRun {
    // Declared before the processor, so it is destroyed after it. The destructor body unregisters
    // the processor while both still exist.
    FilterWorkerController controller{2};
    FilterProcessor processor;
    QStringList kernels;
    QImage result;
    // A value of -1 means that no result has arrived yet, which is what run() polls for. The tests
    // expect 0 from a run that went through and 1 from a cancelled one.
    int status = -1;

    CancelledRun() { controller.registerProcessor(&processor); }
    ~CancelledRun() { controller.forgetProcessor(&processor); }

    // cancelAt counts from 1, because the name is appended before the comparison; -1 therefore
    // never matches and lets the run go to its end. The return value only says that a result
    // arrived within ten seconds. Whether the run was cancelled is in status, the picture in
    // result and the requested kernel names in kernels.
    bool run(FilterTrianglesWorker& worker, const QImage& source, const QVariantMap& parameters, int cancelAt,
             bool resetInstead = false)
    {
        kernels.clear();
        status = -1;
        // The direct connection runs the lambda inside the emit, so the cancel or reset lands
        // exactly at the chosen kernel. Queued delivery would let the run move on first and make
        // the tests depend on timing.
        const auto connection = QObject::connect(
                &controller, &FilterWorkerController::threadWorkerRequested, &controller,
                [this, cancelAt, resetInstead, &worker](FilterThreadWorkerReq* request) {
                    kernels.append(request->name);
                    if (kernels.size() == cancelAt) {
                        if (resetInstead)
                            worker.resetCache(QVariant());
                        else
                            controller.cancel(&processor);
                    }
                },
                Qt::DirectConnection);
        const auto finished = QObject::connect(&processor, &FilterProcessor::processFinished, &processor,
                                               [this](QImage image, ActionProperty, int filterResult) {
                                                   result = image;
                                                   status = filterResult;
                                               });
        controller.processImage(&processor, &worker, source, ActionProperty("Triangles", parameters), 1, 0, 100);
        // Waiting has to spin the event loop, since the result may be delivered to the processor
        // as a queued call. A plain blocking wait could then never see status change.
        const bool done = QTest::qWaitFor([this] { return status >= 0; }, 10000);
        // Both lambdas belong to this call: one holds a reference to the worker and this call's
        // cancelAt. Left connected, they would fire again in the next run() on the same object,
        // append each kernel name twice and so shift the numbering.
        QObject::disconnect(connection);
        QObject::disconnect(finished);
        // The tests declare their worker before the CancelledRun, so the worker outlives this
        // controller and must not keep a pointer to it.
        worker.setController(nullptr);
        return done;
    }
};

} // namespace

// Qt Test runs the private slots in order of declaration and calls a slot ending in _data first to
// fill the table for its namesake. The tests build their own workers and pages, so no cached
// triangles pass from one test to another.
class TestTriangles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // ActionProperty travels as a signal argument, and both queued delivery and QSignalSpy
        // need its type registered with the meta-object system before the first run.
        ActionProperty::registerMetaType();
        // The texts are read from the source tree and fixed to English, because pageControls
        // compares the captions literally.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    // Runs before each test function and each data row, so pages are laid out for the same screen
    // on any machine. The override is static state, which is why cleanup() follows every time with
    // an invalid size.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    // ---- worker ----

    void sampleSizes_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("sample");
        QTest::newRow("1000 x 1000 is its own sample") << QSize(1000, 1000) << QSize(1000, 1000);
        // The longer side is brought to 1000 and the other follows in proportion with the fraction
        // cut off: 500 * 1000 / 1001 is 499.5, which gives 499. A side of exactly 1000 is still
        // left alone, as the row above shows.
        QTest::newRow("1001 x 500") << QSize(1001, 500) << QSize(1000, 499);
        QTest::newRow("500 x 1001") << QSize(500, 1001) << QSize(499, 1000);
        QTest::newRow("square above 1000") << QSize(1500, 1500) << QSize(1000, 1000);
        QTest::newRow("small") << QSize(90, 60) << QSize(90, 60);
    }
    void sampleSizes()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, sample);
        QCOMPARE(FilterTrianglesWorker::sampleSize(source), sample);
    }

    void largeSourceIsSampledFirst()
    {
        FilterTrianglesWorker worker;
        const QImage source = photo(1001, 500);
        const QImage edge = triangles(worker, source, {{"edge", true}});
        QCOMPARE(edge.size(), QSize(1000, 499));
        // The same as the sampling on its own, then the Canny worker's light-on-dark edges.
        FilterTrianglesWorker sampler;
        FilterWorkerController controller(2);
        // The sampler is used directly here, without the run that would normally supply a
        // controller. It is declared before the controller and outlives it, so the pointer is
        // taken back at the end of the test.
        sampler.setController(&controller);
        const QImage sample = sampler.sampleImage(source, {{"size", QSize(1000, 499)}}, 0, 100);
        FilterCannyEdgeWorker canny;
        canny.setController(&controller);
        QCOMPARE(edge, canny.process(sample, {{"reverse", true}}, 0, 100));
        canny.setController(nullptr);
        // An invalid target size is answered with a null image instead of a scaled one.
        QVERIFY(sampler.sampleImage(source, {{"size", QSize()}}, 0, 100).isNull());
        sampler.setController(nullptr);
    }

    void edgeImageInsteadOfThePicture()
    {
        FilterTrianglesWorker worker;
        const QImage source = photo();
        const QImage edge = triangles(worker, source, {{"edge", true}});
        QCOMPARE(edge.size(), source.size());
        // Grey, opaque, bright along the yellow block's outline and dark inside it.
        for (int y = 0; y < edge.height(); ++y)
            for (int x = 0; x < edge.width(); ++x) {
                const QRgb p = edge.pixel(x, y);
                QCOMPARE(qAlpha(p), 255);
                QCOMPARE(qRed(p), qGreen(p));
                QCOMPARE(qRed(p), qBlue(p));
            }
        // The block starts at column 31, so (30, 30) lies right beside its left edge at
        // mid-height, while (45, 30) is deep in its flat interior where there is nothing to
        // detect.
        QVERIFY(qRed(edge.pixel(30, 30)) > 100);
        QVERIFY(qRed(edge.pixel(45, 30)) < 30);
        // Asking for the edge image ends the work before any mesh is made, so nothing may be found
        // under the settings this run used by default.
        QVERIFY(worker.storedTriangles(0, false, source.size()).isEmpty());
    }

    // The picture is the photo covered by triangles, each in the photo's colour at its centre.
    void trianglesCoverThePhoto_data()
    {
        QTest::addColumn<int>("detail");
        QTest::addColumn<bool>("uniform");
        QTest::newRow("low") << 0 << false;
        QTest::newRow("mid") << 1 << false;
        QTest::newRow("uniform low") << 0 << true;
        QTest::newRow("uniform high") << 2 << true;
    }
    void trianglesCoverThePhoto()
    {
        QFETCH(int, detail);
        QFETCH(bool, uniform);
        FilterTrianglesWorker worker;
        const QImage source = photo();
        const QImage result = triangles(worker, source, {{"detail", detail}, {"uniform", uniform}});
        QCOMPARE(result.size(), source.size());
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY(result != source);
        // A stored list is looked up by detail, uniform flag and source size together. It holds
        // six doubles per triangle, x and y of its three corners in turn, in sample coordinates;
        // this photo is below the size limit, so they are source coordinates as well.
        const QVector<double> list = worker.storedTriangles(detail, uniform, source.size());
        QVERIFY(!list.isEmpty());
        QCOMPARE(list.size() % 6, 0);
        // Every corner lies in the sample, and they span it to its last column and row.
        double maxX = 0, maxY = 0, area = 0;
        for (int i = 0; i < list.size(); i += 6) {
            for (int k = 0; k < 6; k += 2) {
                QVERIFY(list[i + k] >= 0 && list[i + k] <= 89);
                QVERIFY(list[i + k + 1] >= 0 && list[i + k + 1] <= 59);
                maxX = std::max(maxX, list[i + k]);
                maxY = std::max(maxY, list[i + k + 1]);
            }
            // Half the absolute cross product of two sides is the triangle's area, whichever way
            // round its corners are listed. With all corners inside the rectangle, a gap would
            // make the sum too small and an overlap would make it too large.
            area += std::abs((list[i + 2] - list[i]) * (list[i + 5] - list[i + 1]) -
                             (list[i + 3] - list[i + 1]) * (list[i + 4] - list[i])) / 2;
        }
        QCOMPARE(maxX, 89.0);
        QCOMPARE(maxY, 59.0);
        // The corners span pixel positions 0 to 89 and 0 to 59, so the rectangle measures 89 x 59
        // = 5251 and not 90 x 60. The tolerance only absorbs rounding from adding many doubles.
        QVERIFY(std::abs(area - 89.0 * 59.0) < 1e-6);
        // The uniform spread's seed count grows with the detail; edges draw the other mode in.
        const int count = list.size() / 6;
        if (uniform)
            QVERIFY(count > (detail == 0 ? 900 : 5000));
        else
            QVERIFY(count > 300);
    }

    void sameSettingsGiveTheSameMesh()
    {
        const QImage source = photo();
        FilterTrianglesWorker first, second;
        const QImage a = triangles(first, source, {{"detail", 1}});
        // Three threads here against two above: neither the mesh nor the drawn pixels may depend
        // on how the work is split into bands.
        const QImage b = triangles(second, source, {{"detail", 1}}, 3);
        QCOMPARE(a, b);
        QCOMPARE(first.storedTriangles(1, false, source.size()), second.storedTriangles(1, false, source.size()));
        // After a reset the same triangles are computed again.
        first.resetCache(QVariant());
        QVERIFY(first.storedTriangles(1, false, source.size()).isEmpty());
        QCOMPARE(triangles(first, source, {{"detail", 1}}), a);
        // The reset drops the stored triangles but not the counter, so the run before it and the
        // one after it add up to 2.
        QCOMPARE(first.meshRuns(), 2);
    }

    // Borders only redraw from the stored list: the same triangles with white outlines.
    void bordersRedrawFromTheStoredList()
    {
        const QImage source = photo();
        FilterTrianglesWorker worker;
        const QImage plain = triangles(worker, source, {{"detail", 0}});
        const QVector<double> list = worker.storedTriangles(0, false, source.size());
        // The counter rises only when a mesh is computed. That it stays at 1 through the next two
        // pictures is the proof that they were drawn from the stored list.
        QCOMPARE(worker.meshRuns(), 1);
        const QImage bordered = triangles(worker, source, {{"detail", 0}, {"border", true}});
        QCOMPARE(worker.meshRuns(), 1);
        QCOMPARE(worker.storedTriangles(0, false, source.size()), list);
        QVERIFY(bordered != plain);
        int white = 0;
        // The smallest channel has to exceed 200, so the yellow block, with blue at 40, does not
        // count. Only the outlines can bring pixels past this limit.
        for (int y = 0; y < bordered.height(); ++y)
            for (int x = 0; x < bordered.width(); ++x)
                if (std::min({qRed(bordered.pixel(x, y)), qGreen(bordered.pixel(x, y)), qBlue(bordered.pixel(x, y))}) > 200)
                    ++white;
        // The photo has nothing that light.
        QVERIFY2(white > 100, qPrintable(QString::number(white)));
        // Back without borders: the redraw matches the first picture but for centroids that
        // round differently from how they truncate.
        const QImage again = triangles(worker, source, {{"detail", 0}, {"border", false}});
        QCOMPARE(worker.meshRuns(), 1);
        QVERIFY(again != bordered);
        const int differing = clearlyDiffering(again, plain);
        // The limit is a twentieth of the picture, 270 of 5400 pixels. An exact comparison would
        // fail, because a fresh drawing truncates the centroids and a redraw rounds them, so some
        // triangles take the colour of a neighbouring pixel.
        QVERIFY2(differing < again.width() * again.height() / 20, qPrintable(QString::number(differing)));
    }

    void modesAreStoredSideBySide()
    {
        const QImage source = photo();
        FilterTrianglesWorker worker;
        triangles(worker, source, {{"detail", 0}});
        triangles(worker, source, {{"detail", 0}, {"uniform", true}});
        QCOMPARE(worker.meshRuns(), 2);
        QVERIFY(!worker.storedTriangles(0, false, source.size()).isEmpty());
        QVERIFY(!worker.storedTriangles(0, true, source.size()).isEmpty());
        triangles(worker, source, {{"detail", 0}, {"border", true}});
        // The uniform run in between has not pushed out the first list: the count stays at 2
        // although the settings changed back.
        QCOMPARE(worker.meshRuns(), 2);
        // Another detail computes anew; a source of another size never matches.
        triangles(worker, source, {{"detail", 2}, {"uniform", true}});
        QCOMPARE(worker.meshRuns(), 3);
        // One column more is enough to miss. The size is part of the match because the stored
        // corners only make sense for the picture they were computed from.
        QVERIFY(worker.storedTriangles(0, false, QSize(91, 60)).isEmpty());
        triangles(worker, photo(91, 60), {{"detail", 0}});
        QCOMPARE(worker.meshRuns(), 4);
    }

    // The sample's last column and row map onto the source's right and bottom edges: on a clear
    // source the triangles cover every pixel, the edges included.
    void trianglesReachTheRightAndBottomEdges_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("its own sample") << QSize(70, 50);
        // The longer side is above 1000, so the mesh lives on a smaller sample and has to be
        // scaled up. This row checks that scaling, the other one the case without it.
        QTest::newRow("sampled") << QSize(1200, 300);
    }
    void trianglesReachTheRightAndBottomEdges()
    {
        QFETCH(QSize, size);
        QImage clear(size, QImage::Format_ARGB32_Premultiplied);
        // The source is fully transparent, so any alpha found in the result was put there by the
        // triangles.
        clear.fill(0);
        FilterTrianglesWorker worker;
        const QImage result = triangles(worker, clear, {{"uniform", true}});
        QCOMPARE(result.size(), size);
        // The smallest alpha met along the right, left, bottom and top side, in that order.
        // Starting from 255 lets a single uncovered pixel pull its side down.
        int lowest[4] = {255, 255, 255, 255};
        for (int y = 0; y < size.height(); ++y) {
            lowest[0] = std::min(lowest[0], alpha(result, size.width() - 1, y));
            lowest[1] = std::min(lowest[1], alpha(result, 0, y));
        }
        for (int x = 0; x < size.width(); ++x) {
            lowest[2] = std::min(lowest[2], alpha(result, x, size.height() - 1));
            lowest[3] = std::min(lowest[3], alpha(result, x, 0));
        }
        // Seams between antialiased neighbours stay a little short of opaque; a mapping that
        // missed the edges would leave them clear.
        for (int side : lowest)
            QVERIFY2(side >= 200, qPrintable(QString::number(side)));
    }

    // Values from stored actions: any detail other than 0 and 2 is the middle one; text and NaN
    // read as 0.
    void storedValuesFromOutside_data()
    {
        QTest::addColumn<QVariant>("detail");
        // 0 demands the same picture as detail 0, and 1 a different one.
        QTest::addColumn<int>("same");
        QTest::newRow("NaN is low") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 0;
        QTest::newRow("text is low") << QVariant("fine") << 0;
        QTest::newRow("huge") << QVariant(1e300) << 1;
        QTest::newRow("negative") << QVariant(-5) << 1;
    }
    void storedValuesFromOutside()
    {
        QFETCH(QVariant, detail);
        QFETCH(int, same);
        const QImage source = photo(60, 40);
        FilterTrianglesWorker worker, reference;
        const QImage result = triangles(worker, source, {{"detail", detail}, {"uniform", true}});
        QCOMPARE(result.size(), source.size());
        if (same == 0)
            QCOMPARE(result, triangles(reference, source, {{"detail", 0}, {"uniform", true}}));
        else
            QVERIFY(result != triangles(reference, source, {{"detail", 0}, {"uniform", true}}));
    }

    // A cancelled run gives the framework its placeholder and keeps only the stages it finished.
    void cancelledRunsKeepTheFinishedStages()
    {
        FilterTrianglesWorker worker;
        // One CancelledRun serves all runs of the test. Its status and kernel names are cleared at
        // the start of every run, so the checks after a run see that run alone.
        CancelledRun run;
        const QImage small = photo();
        // Cancelled in the edge step: nothing kept, the next run starts with the edges again.
        QVERIFY(run.run(worker, small, {{"detail", 0}}, 1));
        QCOMPARE(run.status, 1);
        QVERIFY(worker.storedTriangles(0, false, small.size()).isEmpty());
        QCOMPARE(worker.meshRuns(), 0);
        QVERIFY(run.run(worker, small, {{"detail", 0}}, -1));
        QCOMPARE(run.status, 0);
        // The photo is its own sample, so no scaling kernel comes first and the edge step's
        // ColorMatrix is number 1. Seeing it again shows that the cancelled run left no edges
        // behind.
        QCOMPARE(run.kernels.value(0), QStringLiteral("ColorMatrix"));
        QCOMPARE(worker.meshRuns(), 1);
        FilterTrianglesWorker fresh;
        // A worker that was cancelled earlier has to give exactly the picture of one that never
        // was.
        QCOMPARE(run.result, triangles(fresh, small, {{"detail", 0}}));

        // A large photo cancelled after its sample: the sample stays, the next run skips "Scale".
        FilterTrianglesWorker large;
        const QImage big = photo(1100, 600);
        // At 1100 pixels wide the photo needs a sample, so Scale is kernel 1 and the cancel at
        // kernel 2 falls just after it, in the edge step.
        QVERIFY(run.run(large, big, {{"uniform", true}}, 2));
        QCOMPARE(run.status, 1);
        QCOMPARE(run.kernels.value(0), QStringLiteral("Scale"));
        QVERIFY(run.run(large, big, {{"uniform", true}}, -1));
        QCOMPARE(run.status, 0);
        QVERIFY(!run.kernels.contains(QStringLiteral("Scale")));
        QCOMPARE(run.result.size(), big.size());
    }

    // A reset that comes in while a run is going (the page deactivating) leaves that run's stages
    // out of the cache: they may belong to a picture that is no longer there.
    void resetDuringARunKeepsNothing()
    {
        FilterTrianglesWorker worker;
        CancelledRun run;
        const QImage small = photo();
        QVERIFY(run.run(worker, small, {{"detail", 0}}, 1, true));
        // Unlike a cancel, the reset does not stop the run: it still delivers a full picture with
        // status 0, and only the storing of its stages is suppressed.
        QCOMPARE(run.status, 0);
        QCOMPARE(run.result.size(), small.size());
        QVERIFY(worker.storedTriangles(0, false, small.size()).isEmpty());
        QVERIFY(run.run(worker, small, {{"detail", 0}}, -1));
        QCOMPARE(run.kernels.value(0), QStringLiteral("ColorMatrix"));
        // The first run did compute a mesh and was counted, but could not store it, so the second
        // run had to compute its own.
        QCOMPARE(worker.meshRuns(), 2);
        QVERIFY(!worker.storedTriangles(0, false, small.size()).isEmpty());
    }

    void tinySourcesDoNotFail_data()
    {
        QTest::addColumn<QSize>("size");
        // Pictures one to three pixels across leave hardly any room for edges, corners or
        // triangles with an area. The worker must still return a picture of the source's size.
        QTest::newRow("1 x 1") << QSize(1, 1);
        QTest::newRow("1 x 40") << QSize(1, 40);
        QTest::newRow("40 x 2") << QSize(40, 2);
        QTest::newRow("3 x 3") << QSize(3, 3);
    }
    void tinySourcesDoNotFail()
    {
        QFETCH(QSize, size);
        FilterTrianglesWorker worker;
        const QImage source = photo(size.width(), size.height());
        const QImage result = triangles(worker, source, {});
        QCOMPARE(result.size(), size);
        // A null source gives a null result, even from a worker that already holds stages of
        // another picture.
        QVERIFY(triangles(worker, QImage(), {}).isNull());
    }

    void susanFindsTheCornersOfABlock()
    {
        QImage edge(40, 40, QImage::Format_ARGB32_Premultiplied);
        edge.fill(0xff000000u);
        for (int y = 12; y < 28; ++y)
            for (int x = 12; x < 28; ++x)
                edge.setPixel(x, y, 0xffffffffu);
        // The block covers 12 to 27 in both directions, since the loops stop before 28. Each
        // corner found may lie up to 2 pixels from one of these, as the detector answers near a
        // corner and not exactly on it.
        const std::vector<QPoint> corners = FilterTrianglesWorker::susanCorners(edge);
        QCOMPARE(int(corners.size()), 4);
        for (const QPoint& p : corners) {
            QVERIFY2(std::min(std::abs(p.x() - 12), std::abs(p.x() - 27)) <= 2, qPrintable(QString::number(p.x())));
            QVERIFY2(std::min(std::abs(p.y() - 12), std::abs(p.y() - 27)) <= 2, qPrintable(QString::number(p.y())));
        }
        // Row-major, and the limit holds.
        QVERIFY(corners[0].y() <= corners[3].y());
        // The last argument caps the number of corners, so two of the four are returned.
        QCOMPARE(int(FilterTrianglesWorker::susanCorners(edge, 1850, 2).size()), 2);
        // A flat image has none.
        edge.fill(0xff808080u);
        QVERIFY(FilterTrianglesWorker::susanCorners(edge).empty());
    }

    // ---- page ----

    void pageControls()
    {
        PageEditor editor(photo());
        auto page = openShownPage<EditorPropertyTriangles>(editor, "Triangles");
        QVERIFY(page);
        QCOMPARE(page->detailGroup()->buttons().size(), 3);
        // The button ids 0, 1 and 2 are the detail values sent to the worker, so their order
        // matters as much as their captions.
        const QStringList texts{page->detailGroup()->button(0)->text(), page->detailGroup()->button(1)->text(),
                                page->detailGroup()->button(2)->text()};
        QCOMPARE(texts, (QStringList{"Low", "Medium", "High"}));
        QCOMPARE(page->bordersBox()->text(), QStringLiteral("Borders"));
        QCOMPARE(page->uniformBox()->text(), QStringLiteral("Uniform"));
        QVERIFY(page->applyButton());
        QVERIFY(page->cancelButton());
        QVERIFY(page->compareButton());
        QVERIFY(page->maskFrame());
        // Opening the page has already started a run. It is waited for so that the page and the
        // editor are not torn down in the middle of it.
        QVERIFY(pageSettled(page.get()));
    }

    void pageOpensStoredActions_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("detail");
        QTest::addColumn<bool>("border");
        QTest::addColumn<bool>("uniform");
        QTest::newRow("empty: low, no borders, not uniform") << QVariantMap() << 0 << false << false;
        QTest::newRow("high with borders") << QVariantMap{{"detail", 2}, {"border", true}} << 2 << true << false;
        QTest::newRow("mid uniform") << QVariantMap{{"detail", 1}, {"uniform", true}} << 1 << false << true;
        // The page is stricter than the worker here: a value without a button leaves Low checked,
        // whereas the worker on its own would draw the middle detail.
        QTest::newRow("unknown detail keeps low") << QVariantMap{{"detail", 9}, {"border", true}} << 0 << true << false;
        QTest::newRow("NaN detail keeps low") << QVariantMap{{"detail", std::numeric_limits<double>::quiet_NaN()}}
                                              << 0 << false << false;
        QTest::newRow("huge detail keeps low") << QVariantMap{{"detail", 1e300}, {"uniform", true}} << 0 << false << true;
        // The fraction is cut off. Rounding would give 3, which has no button, and the page would
        // then fall back to Low.
        QTest::newRow("detail 2.7 is high") << QVariantMap{{"detail", 2.7}} << 2 << false << false;
    }
    void pageOpensStoredActions()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(int, detail);
        QFETCH(bool, border);
        QFETCH(bool, uniform);
        PageEditor editor(photo());
        // Created through the factory and not through openShownPage, because the stored action has
        // to be set before activate() starts the first run.
        std::unique_ptr<EditorPropertyTriangles> page(qobject_cast<EditorPropertyTriangles*>(
                EditorPropertyFactory::create("Triangles", editor.area, editor.area)));
        QVERIFY(page);
        page->setDefinedProperty(ActionProperty("Triangles", stored));
        // The spy must exist before activate(), or the first request would go uncounted.
        QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
        editor.host.show();
        page->show();
        page->activate();
        QCOMPARE(page->detailGroup()->checkedId(), detail);
        QCOMPARE(page->bordersBox()->isChecked(), border);
        QCOMPARE(page->uniformBox()->isChecked(), uniform);
        QVERIFY(pageSettled(page.get()));
        // Putting the stored values into the controls must not start runs of its own; one request
        // goes out, for the final settings.
        QCOMPARE(requests.count(), 1);
        const ActionProperty sent = sentAt(requests, 0);
        QCOMPARE(sent.name(), QStringLiteral("Triangles"));
        QCOMPARE(sent.text(), QStringLiteral("Triangles"));
        // What is sent comes from the controls and not from the stored action, so a stored detail
        // of 9 goes out as 0, and values that were absent are filled in.
        QCOMPARE(sent.value("detail"), QVariant(detail));
        QCOMPARE(sent.value("border"), QVariant(border));
        QCOMPARE(sent.value("uniform"), QVariant(uniform));
        QVERIFY(!page->resultImage().isNull());
    }

    void bordersToggleReusesTheTriangles()
    {
        const QImage original = photo();
        PageEditor editor(original);
        auto page = openShownPage<EditorPropertyTriangles>(editor, "Triangles");
        QVERIFY(pageSettled(page.get()));
        QCOMPARE(page->worker()->meshRuns(), 1);
        const QImage first = page->resultImage();
        // Created after the opening run has settled, so request 0 is the first click.
        QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
        page->bordersBox()->click();
        QVERIFY(pageSettled(page.get()));
        QCOMPARE(requests.count(), 1);
        QCOMPARE(sentAt(requests, 0).value("border").toBool(), true);
        const QImage bordered = page->resultImage();
        QVERIFY(bordered != first);
        page->bordersBox()->click();
        QVERIFY(pageSettled(page.get()));
        QCOMPARE(requests.count(), 2);
        QCOMPARE(sentAt(requests, 1).value("border").toBool(), false);
        // Both redraws came from the stored triangles.
        QCOMPARE(page->worker()->meshRuns(), 1);
        // A new detail computes new triangles.
        page->detailGroup()->button(2)->click();
        QVERIFY(pageSettled(page.get()));
        QCOMPARE(requests.count(), 3);
        QCOMPARE(sentAt(requests, 2).value("detail").toInt(), 2);
        QCOMPARE(page->worker()->meshRuns(), 2);
        // Here the two match pixel for pixel, since the page computed and drew this mesh afresh
        // just as the replay does. After a redraw from the stored list only a near match could be
        // expected.
        QCOMPARE(page->resultImage(), replayThroughMacroTable(sentAt(requests, 2), original));
    }

    void cancelledRunsRestoreTheControls()
    {
        PageEditor editor(photo());
        // The very first run cancelled: nothing to go back to, the page closes.
        {
            // The inner scope destroys this page before the next one is opened in the same editor.
            std::unique_ptr<EditorPropertyTriangles> page(qobject_cast<EditorPropertyTriangles*>(
                    EditorPropertyFactory::create("Triangles", editor.area, editor.area)));
            editor.host.show();
            page->show();
            page->activate();
            // The control states are captured when a run finishes, so none exists yet and the
            // cancel below has nothing to restore.
            QCOMPARE(page->stateHolder()->captureCount(), 0);
            // Calls the page's slot directly with a null image and status 1, the way a cancelled
            // run reports, so the test needs no timing to hit a run in progress.
            page->processFinished(QImage(), page->buildActionProperty(false), 1);
            QVERIFY(!page->isActive());
            QVERIFY(pageSettled(page.get()));
        }
        auto page = openShownPage<EditorPropertyTriangles>(editor, "Triangles");
        QVERIFY(pageSettled(page.get()));
        page->uniformBox()->click();
        QVERIFY(pageSettled(page.get()));
        const QImage finished = page->resultImage();
        // Two changes without waiting in between, so neither has a finished run behind it. The
        // last captured state is still Low, no borders, uniform.
        page->detailGroup()->button(2)->click();
        page->bordersBox()->click();
        // Installed after the clicks, so it counts only what restoring the controls would start.
        // That has to be nothing, or each cancel would set off a new run.
        QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
        // This run cancelled: back to the finished run's settings, its picture stays, and
        // putting the controls back starts nothing.
        page->processFinished(QImage(), page->buildActionProperty(false), 1);
        QVERIFY(page->isActive());
        QCOMPARE(page->detailGroup()->checkedId(), 0);
        QVERIFY(!page->bordersBox()->isChecked());
        QVERIFY(page->uniformBox()->isChecked());
        QCOMPARE(page->resultImage(), finished);
        QCOMPARE(requests.count(), 0);
        QVERIFY(pageSettled(page.get()));
    }

    void applyRecordsTheStep()
    {
        const QImage original = photo(80, 60);
        PageEditor editor(original);
        auto page = openShownPage<EditorPropertyTriangles>(editor, "Triangles");
        QVERIFY(pageSettled(page.get()));
        page->uniformBox()->click();
        QVERIFY(pageSettled(page.get()));
        // Toggled after the uniform run has finished, so the picture on show is a redraw from the
        // stored triangles. This is why the replay further down is compared with a tolerance.
        page->bordersBox()->click();
        QVERIFY(pageSettled(page.get()));
        const QImage expected = page->resultImage();
        page->applyButton()->click();
        HistoryManager* history = editor.area->historyManager();
        // The history starts with one entry for the opened picture, so the applied step makes two
        // and sits at index 1. Applying finishes asynchronously, hence the polling.
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
        const ActionProperty recorded = history->actionList(false).at(1);
        QCOMPARE(recorded.name(), QStringLiteral("Triangles"));
        QCOMPARE(recorded.value("detail"), QVariant(0));
        QCOMPARE(recorded.value("border"), QVariant(true));
        QCOMPARE(recorded.value("uniform"), QVariant(true));
        // The picture taken over must be the very one the page showed, border lines and rounded
        // colours included.
        QCOMPARE(editor.area->currentImage(), expected);
        // A macro replays it from scratch: triangles drawn fresh, so centroids truncate where
        // the page's redraw from its stored list rounded them; the mesh is the same.
        const QImage replayed = replayThroughMacroTable(recorded, original);
        QCOMPARE(replayed.size(), expected.size());
        const int differing = clearlyDiffering(replayed, expected);
        // At 80 x 60 this allows fewer than 240 of the 4800 pixels to differ clearly.
        QVERIFY2(differing < replayed.width() * replayed.height() / 20, qPrintable(QString::number(differing)));
        history->undo();
        QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage(), original, 20000);
    }

    void cancelButtonClosesThePage()
    {
        PageEditor editor(photo());
        auto page = openShownPage<EditorPropertyTriangles>(editor, "Triangles");
        QVERIFY(pageSettled(page.get()));
        page->cancelButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isActive(), 5000);
        // Still only the entry for the opened picture: closing through Cancel records no step.
        QCOMPARE(editor.area->historyManager()->count(), 1);
    }
};

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestTriangles)
#include "tst_triangles.moc"
