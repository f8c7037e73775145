/*
 * Checks the worker that merges several frames of one scene into one picture, by exposure fusion
 * when "usehdr" is set and by focus selection otherwise. The frames are derived from one synthetic
 * scene, darkened, brightened or half blurred, so a merge can be measured against the picture it
 * came from. Whole merges run through a helper that lends the worker a controller for one call,
 * while tests of single steps keep worker and controller bound together for a whole test. Several
 * tests repeat the work with different band counts, because the split into bands must not change
 * the result. The cancel test runs the worker through a processor instead and steps in when a
 * chosen kernel is requested.
 */
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerController.h"
#include "tools/stack/FilterImageStacksWorker.h"

#include <opencv2/imgproc.hpp>

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Adding 0.5 and truncating rounds halves up, which is right only because negative values were
// dealt with first: 127.5 gives 128, and 300 gives 255.
int clampByte(double v)
{
    return v <= 0 ? 0 : v >= 255 ? 255 : int(v + 0.5);
}

// A colour scene with smooth shading and fine detail everywhere, inside 30..220.
QImage scene(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // base runs from 70 to 180 and detail from -40 to 40, so red spans 30 to 220 and
            // nothing is clamped. The detail is a checkerboard of 2 x 2 blocks plus a fine wave,
            // so a blur costs contrast in every part of the picture.
            const double base = 125 + 55 * std::sin(x * 0.11) * std::cos(y * 0.07);
            const double detail = ((x / 2 + y / 2) % 2 ? 30 : -30) + 10 * std::sin(x * 1.3 + y * 0.9);
            row[x] = qRgb(clampByte(base + detail), clampByte(base * 0.8 + detail + 20),
                          clampByte(220 - base * 0.6 + detail * 0.5));
        }
    }
    return img;
}

// A gain above 1 can clip: 220 * 1.6 = 352 becomes 255. That detail is then gone from the frame
// and the merge has to find it in a darker one.
QImage gained(const QImage& img, double gain)
{
    QImage out = img.copy();
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = qRgb(clampByte(qRed(row[x]) * gain), clampByte(qGreen(row[x]) * gain),
                          clampByte(qBlue(row[x]) * gain));
    }
    return out;
}

// The image with its left (or right) half strongly blurred.
QImage blurredHalf(const QImage& img, bool left)
{
    // A matrix header over the image's own pixels, without a copy, so img must outlive it. The
    // const_cast is needed for the constructor only; the blur writes to a matrix of its own. The
    // step is bytesPerLine(), as rows may be padded.
    cv::Mat m(img.height(), img.width(), CV_8UC4, const_cast<uchar*>(img.constBits()), size_t(img.bytesPerLine()));
    cv::Mat blurred;
    // The empty size lets OpenCV derive the kernel size from the sigma of 3.
    cv::GaussianBlur(m, blurred, cv::Size(0, 0), 3.0);
    QImage out = img.copy();
    // For an odd width the middle column counts to the right half. Used once with true and once
    // with false, the function gives two frames that are each sharp exactly where the other is
    // blurred.
    const int half = img.width() / 2;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* b = blurred.ptr<QRgb>(y);
        for (int x = left ? 0 : half; x < (left ? half : out.width()); ++x)
            row[x] = b[x];
    }
    return out;
}

// Mean absolute channel difference over columns [x0, x1).
double distance(const QImage& a, const QImage& b, int x0 = 0, int x1 = -1)
{
    // A negative x1 stands for the full width. The range must hold at least one column, since the
    // sum is divided by its width, and b must be at least as large as a.
    if (x1 < 0)
        x1 = a.width();
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.height() * (x1 - x0));
}

// The frames have to be stored as a QList<QImage>, the type the worker is given in every proper
// call; badStacksGiveAnError() shows what another type leads to.
QVariantMap stackMap(const QList<QImage>& frames, bool hdr, bool align = false)
{
    return {{"imageList", QVariant::fromValue(frames)}, {"usehdr", hdr}, {"usealign", align}};
}

// The worker's process call on a controller of the given band count.
QImage merge(FilterImageStacksWorker& worker, int threads, const QVariantMap& parameters)
{
    FilterWorkerController controller(threads);
    worker.setController(&controller);
    const QImage out = worker.process(QImage(), parameters, 0, 90);
    // The worker outlives this call but the controller doesn't, so the pointer is taken back
    // before returning. Error text and result list stay readable in the worker.
    worker.setController(nullptr);
    return out;
}

// A worker bound to a controller for calling its helpers directly.
struct Bound {
    // Being declared first, the controller is also destroyed last, and the destructor unbinds the
    // worker before either goes. The default of 3 bands makes even the small tests run split.
    explicit Bound(int threads = 3) : controller(threads) { worker.setController(&controller); }
    ~Bound() { worker.setController(nullptr); }
    FilterWorkerController controller;
    FilterImageStacksWorker worker;
};

// The seed is passed in, so a failing case comes back with the same values. The upper bound is
// exclusive: a byte matrix holds 0 to 254.
cv::Mat randomMatrix(int rows, int cols, int type, unsigned seed)
{
    cv::Mat m(rows, cols, type);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0.0, 255.0);
    return m;
}

// The largest absolute difference of any element in any channel; both matrices must have the same
// size and type.
double maxDiff(const cv::Mat& a, const cv::Mat& b)
{
    return cv::norm(a, b, cv::NORM_INF);
}

} // namespace

// Every test makes its own workers, so no result list or error text is carried from one slot to
// another.
class TestImageStacks : public QObject {
    Q_OBJECT

private slots:
    void exposureFusionIsNearerTheSceneAndBandFree();
    void focusMergeIsSharpInBothHalvesAndBandFree();
    void resultListHoldsFramesThenMerge();
    void badStacksGiveAnError_data();
    void badStacksGiveAnError();
    void alignedFramesMeetInTheirCommonRegion_data();
    void alignedFramesMeetInTheirCommonRegion();
    void framesOfDifferentSizesAreCroppedWithoutAlignment();
    void cancelGivesAnEmptyList_data();
    void cancelGivesAnEmptyList();
    void sortTakesFirstFrameAboveTenDecibels();
    void psnrOfKnownDifferences();
    void mirrorRule();
    void grayConversionValues();
    void toImageRoundsAndClamps();
    void pyramidStepsMatchOpenCv_data();
    void pyramidStepsMatchOpenCv();
    void reduceAndExpandSizes();
    void constantSurvivesSmoothingAndEnergy();
    void argmaxTiesGoToEarliestFrame();
    void windowStatistics();
    void resizeReproducesSameSize();
    void laplacianPyramidCollapsesToFrame();
    void singleFrameMergesGiveTwoImages();
    void alignedHdrTakesTheSimilarityOrder();
    void invokerRunsOnTheBandThreads();
};

void TestImageStacks::exposureFusionIsNearerTheSceneAndBandFree()
{
    const QImage original = scene(96, 72);
    const QList<QImage> frames{gained(original, 0.45), gained(original, 0.7), gained(original, 1.6)};
    QImage first;
    // The result with one band is the reference, and those with 3 and 16 bands must equal it pixel
    // for pixel. A band that missed the rows beside its edge would show up here.
    for (int threads : {1, 3, 16}) {
        FilterImageStacksWorker worker;
        const QImage out = merge(worker, threads, stackMap(frames, true));
        QVERIFY2(!out.isNull(), qPrintable(worker.errorText()));
        QCOMPARE(out.size(), original.size());
        if (first.isNull())
            first = out;
        else
            QCOMPARE(out, first);
    }
    // The merge has to beat each single frame, the best one included; being better than their
    // average isn't enough.
    const double fused = distance(first, original);
    for (const QImage& frame : frames)
        QVERIFY2(fused < distance(frame, original),
                 qPrintable(QString("fused %1, frame %2").arg(fused).arg(distance(frame, original))));
}

void TestImageStacks::focusMergeIsSharpInBothHalvesAndBandFree()
{
    const QImage original = scene(128, 96);
    const QList<QImage> frames{blurredHalf(original, true), blurredHalf(original, false)};
    QImage first;
    for (int threads : {1, 3, 16}) {
        FilterImageStacksWorker worker;
        const QImage out = merge(worker, threads, stackMap(frames, false));
        QVERIFY2(!out.isNull(), qPrintable(worker.errorText()));
        if (first.isNull())
            first = out;
        else
            QCOMPARE(out, first);
    }
    // Four columns at the outer edges and on each side of the middle are left out, because the
    // blur reaches across the seam. With width 128 the compared ranges are [4, 60) and [68, 124).
    const int half = original.width() / 2;
    // Each half of the merge is far nearer the sharp scene than the frame blurred there.
    const double left = distance(first, original, 4, half - 4);
    const double right = distance(first, original, half + 4, original.width() - 4);
    // frames[0] is the one blurred on the left, so the left half of the merge must come from
    // frames[1]; on the right it is the other way round.
    QVERIFY2(left < 0.35 * distance(frames[0], original, 4, half - 4), qPrintable(QString::number(left)));
    QVERIFY2(right < 0.35 * distance(frames[1], original, half + 4, original.width() - 4),
             qPrintable(QString::number(right)));
}

void TestImageStacks::resultListHoldsFramesThenMerge()
{
    const QImage original = scene(64, 48);
    const QList<QImage> frames{gained(original, 0.6), gained(original, 1.3)};
    FilterImageStacksWorker worker;
    const QImage out = merge(worker, 3, stackMap(frames, true));
    QVERIFY(!out.isNull());
    // Two frames and the merge, in that order, with the merged picture last.
    QCOMPARE(worker.resultList().size(), 3);
    QCOMPARE(worker.resultList().at(0), frames[0]);
    QCOMPARE(worker.resultList().at(1), frames[1]);
    QCOMPARE(worker.resultList().at(2), out);
}

void TestImageStacks::badStacksGiveAnError_data()
{
    QTest::addColumn<QList<QImage>>("frames");
    QTest::addColumn<bool>("hdr");
    QTest::addColumn<bool>("align");
    const QImage a = scene(40, 30);
    QTest::newRow("none") << QList<QImage>{} << false << false;
    QTest::newRow("one") << QList<QImage>{a} << true << false;
    // Two entries but only one usable picture: counting the list alone would let this stack
    // through.
    QTest::newRow("one and a null") << QList<QImage>{a, QImage()} << false << false;
}

void TestImageStacks::alignedFramesMeetInTheirCommonRegion_data()
{
    QTest::addColumn<QList<QImage>>("frames");
    QTest::addColumn<bool>("hdr");
    QTest::addColumn<QSize>("size");
    const QImage a = scene(40, 30);
    // The common region takes the smaller width and the smaller height: 40 x 30 and 30 x 40 share
    // 30 x 30, which neither frame has.
    QTest::newRow("hdr") << QList<QImage>{a, scene(30, 40)} << true << QSize(30, 30);
    QTest::newRow("focus") << QList<QImage>{a, scene(41, 30)} << false << QSize(40, 30);
}

void TestImageStacks::alignedFramesMeetInTheirCommonRegion()
{
    QFETCH(QList<QImage>, frames);
    QFETCH(bool, hdr);
    QFETCH(QSize, size);
    FilterImageStacksWorker worker;
    const QImage out = merge(worker, 3, stackMap(frames, hdr, true));
    QVERIFY2(!out.isNull(), qPrintable(worker.errorText()));
    // Only an upper limit is checked, so a merge that trims further after aligning the frames
    // passes as well.
    QVERIFY(out.width() <= size.width() && out.height() <= size.height());
    QCOMPARE(worker.resultList().size(), 3);
}

void TestImageStacks::badStacksGiveAnError()
{
    QFETCH(QList<QImage>, frames);
    QFETCH(bool, hdr);
    QFETCH(bool, align);
    FilterImageStacksWorker worker;
    QVERIFY(merge(worker, 3, stackMap(frames, hdr, align)).isNull());
    QVERIFY(!worker.errorText().isEmpty());
    QVERIFY(worker.resultList().isEmpty());
    // Something that is no image list at all reads as an empty one.
    QVERIFY(merge(worker, 1, {{"imageList", 7}}).isNull());
    // This second run uses the same worker, so a bad parameter must also leave an error text
    // behind after an earlier failure.
    QVERIFY(!worker.errorText().isEmpty());
}

void TestImageStacks::framesOfDifferentSizesAreCroppedWithoutAlignment()
{
    const QImage big = scene(50, 40);
    // The smallest width comes from the second frame and the smallest height from the third, so
    // the result of 44 x 36 matches none of the three. All share the same top left corner, and
    // cropping from there keeps their contents in register.
    const QList<QImage> frames{big, big.copy(0, 0, 44, 40), big.copy(0, 0, 50, 36)};
    FilterImageStacksWorker worker;
    const QImage out = merge(worker, 3, stackMap(frames, false));
    QVERIFY(worker.errorText().isEmpty());
    QCOMPARE(out.size(), QSize(44, 36));
    QCOMPARE(worker.resultList().first(), big.copy(0, 0, 44, 36));
}

void TestImageStacks::cancelGivesAnEmptyList_data()
{
    QTest::addColumn<bool>("hdr");
    QTest::addColumn<QString>("kernel");
    // "kernel" names the request during which the run is canceled, one early and one late for each
    // kind of merge.
    QTest::newRow("hdr, during the weights") << true << "HDRCalcsWeights";
    QTest::newRow("hdr, during the blending") << true << "HDRApplyWeights";
    QTest::newRow("focus, during the pyramids") << false << "ImageStacksReduce";
    QTest::newRow("focus, during the selection") << false << "FocusStacksArgmax";
}

void TestImageStacks::cancelGivesAnEmptyList()
{
    QFETCH(bool, hdr);
    QFETCH(QString, kernel);
    const QImage original = scene(96, 72);
    const QList<QImage> frames{blurredHalf(original, true), gained(original, 0.7)};
    const QVariantMap parameters = stackMap(frames, hdr);

    FilterImageStacksWorker worker;
    FilterProcessor processor;
    FilterWorkerController controller(3);
    controller.registerProcessor(&processor);
    // Both spies are attached before the first run, so in finished the first entry belongs to the
    // whole run and the second to the canceled one.
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    QSignalSpy progress(&processor, &FilterProcessor::progressChanged);

    // A whole run first, so the canceled one has a list to replace.
    controller.processImage(&processor, &worker, original, ActionProperty("imagestacks", parameters), 1, 0, 90);
    QVERIFY(finished.wait(20000));
    // The third argument of processFinished is 0 for a completed run and, further down, 1 for a
    // canceled one.
    QCOMPARE(finished.last().at(2).toInt(), 0);
    QCOMPARE(worker.resultList().size(), 3);
    QVERIFY(!progress.isEmpty());
    for (const QList<QVariant>& p : progress)
        QVERIFY2(p.at(0).toInt() >= 0 && p.at(0).toInt() <= 90, qPrintable(p.at(0).toString()));

    // Lets the cancel happen only once, though the kernel may be requested many times, and shows
    // afterwards that the kernel was reached at all.
    bool asked = false;
    // The direct connection runs the lambda inside the emission, so the cancel falls exactly while
    // this kernel is being requested. A queued call could arrive after the run had ended.
    QObject::connect(
        &controller, &FilterWorkerController::threadWorkerRequested, &controller,
        [&](FilterThreadWorkerReq* r) {
            if (!asked && r->name == kernel) {
                asked = true;
                controller.cancel(&processor);
            }
        },
        Qt::DirectConnection);
    controller.processImage(&processor, &worker, original, ActionProperty("imagestacks", parameters), 1, 0, 90);
    // The second finish may already have been recorded, and wait() would then stand waiting for a
    // third.
    QVERIFY(finished.size() == 2 || finished.wait(20000));
    QVERIFY(asked);
    QCOMPARE(finished.last().at(2).toInt(), 1);
    QVERIFY(finished.last().at(0).value<QImage>().isNull());
    // The list of the first run held three pictures; a canceled run must clear it rather than
    // leave the old result in place.
    QVERIFY(worker.resultList().isEmpty());
    controller.forgetProcessor(&processor);
}

void TestImageStacks::sortTakesFirstFrameAboveTenDecibels()
{
    Bound b;
    const QImage base = scene(24, 16);
    const QImage same = base.copy();
    const QImage far = gained(base, 0.1);
    const QImage near = gained(base, 0.95);
    // Identical frames score 0 and are passed over for any frame above it.
    const QVector<QImage> order = b.worker.sortBySimilarity({base, same, far, near}, 0, 10);
    QCOMPARE(order.size(), 4);
    QCOMPARE(order[0], base);
    // The strongly darkened frame does differ from the base, but whether it reaches 10 dB depends
    // on the scene, so the next line works out the expected second frame from the score itself. If
    // it reaches 10 it comes first, being earlier in the list; if not, the nearer frame is taken.
    QVERIFY(b.worker.psnr(base, far, 0, 1) > 0.0);
    QCOMPARE(order[1], b.worker.psnr(base, far, 0, 1) > 10.0 ? far : near);
    QCOMPARE(b.worker.sortBySimilarity({base}, 0, 10).size(), 1);
}

void TestImageStacks::psnrOfKnownDifferences()
{
    Bound b(16);
    const QImage a = scene(20, 18);
    // Identical pictures have no error to divide by; the worker reports 0 for them, not infinity.
    QCOMPARE(b.worker.psnr(a, a, 0, 1), 0.0);
    QImage c = a.copy();
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const QRgb p = c.pixel(x, y);
            // Every channel moves by exactly 1, so the mean squared error is 1 and the score 10 *
            // log10(255 * 255), about 48.13 dB. The scene stays within 30 to 220, so neither +1
            // nor -1 can leave the byte range.
            c.setPixel(x, y, qRgb(qRed(p) + 1, qGreen(p) - 1, qBlue(p) + 1));
        }
    QVERIFY(std::abs(b.worker.psnr(a, c, 0, 1) - 10.0 * std::log10(65025.0)) < 1e-9);
    // A smaller image is compared through its mirror.
    QVERIFY(b.worker.psnr(a, a.copy(0, 0, 10, 9), 0, 1) > 0.0);
}

void TestImageStacks::mirrorRule()
{
    // The two ends differ. Below 0 the index is reflected about element 0, which isn't repeated
    // (-1 gives 1); past the end the last element is repeated (for length 5, 5 gives 4 and 6 gives
    // 3).
    const int expected[][2] = {{-2, 2}, {-1, 1}, {0, 0}, {4, 4}, {5, 4}, {6, 3}};
    for (const auto& e : expected)
        QCOMPARE(FilterImageStacksWorker::mirrorIndex(e[0], 5), e[1]);
    // Far outside a short axis it still lands on it.
    for (int i = -20; i < 20; ++i) {
        // With a length of 2 one reflection of -20 or 19 would still fall outside, so the rule has
        // to fold the index more than once.
        const int m = FilterImageStacksWorker::mirrorIndex(i, 2);
        QVERIFY(m >= 0 && m < 2);
    }
}

void TestImageStacks::grayConversionValues()
{
    Bound b;
    cv::Mat bytes(1, 2, CV_8UC3);
    // The channels are in blue, green, red order: 0.114 * 10 + 0.587 * 20 + 0.299 * 30 = 21.85.
    // Byte input gives 21 and the pure green 149 (from 149.685), so the fraction is dropped, not
    // rounded; float input below keeps it.
    bytes.at<cv::Vec3b>(0, 0) = {10, 20, 30};
    bytes.at<cv::Vec3b>(0, 1) = {0, 255, 0};
    cv::Mat gray;
    b.worker.toGray(bytes, gray, 0, 1);
    QCOMPARE(gray.type(), CV_32FC1);
    QCOMPARE(gray.at<float>(0, 0), 21.0f);
    QCOMPARE(gray.at<float>(0, 1), 149.0f);
    cv::Mat floats(1, 2, CV_32FC3);
    floats.at<cv::Vec3f>(0, 0) = {10, 20, 30};
    floats.at<cv::Vec3f>(0, 1) = {255, 255, 255};
    b.worker.toGray(floats, gray, 0, 1);
    QVERIFY(std::abs(gray.at<float>(0, 0) - 21.85f) < 1e-4f);
    // A destination that already exists as a byte matrix keeps that type, so the same float input
    // now gives 21 in place of 21.85.
    cv::Mat small = cv::Mat::zeros(1, 2, CV_8UC1);
    b.worker.toGray(floats, small, 0, 1);
    QCOMPARE(int(small.at<uchar>(0, 0)), 21);
    b.worker.toUnitGray(floats, gray, 0, 1);
    QVERIFY(std::abs(gray.at<float>(0, 1) - 1.0f) < 1e-5f);
}

void TestImageStacks::toImageRoundsAndClamps()
{
    Bound b;
    cv::Mat m(1, 2, CV_32FC3);
    // Blue, green and red in that order, so 300 turns up as red 255 and -3 as blue 0 in the
    // picture. The halves 127.5 and 254.5 go up, 0.49 goes down to 0.
    m.at<cv::Vec3f>(0, 0) = {-3.0f, 127.5f, 300.0f};
    m.at<cv::Vec3f>(0, 1) = {254.5f, 0.49f, 12.0f};
    const QImage img = b.worker.toImage(m, 0, 1);
    QCOMPARE(img.format(), QImage::Format_ARGB32);
    QCOMPARE(img.pixel(0, 0), qRgba(255, 128, 0, 255));
    QCOMPARE(img.pixel(1, 0), qRgba(12, 0, 255, 255));
}

void TestImageStacks::pyramidStepsMatchOpenCv_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("threads");
    QTest::newRow("odd, 3 channels, 1 band") << 7 << 5 << CV_32FC3 << 1;
    // Halving 37 rows gives 19, so 16 bands get barely more than one row each and depend on source
    // rows beyond their own share.
    QTest::newRow("odd, 3 channels, 16 bands") << 37 << 29 << CV_32FC3 << 16;
    QTest::newRow("even, 1 channel") << 20 << 32 << CV_32FC1 << 3;
    // At 1 x 1 every neighbour the filter asks for is the pixel itself, and there are fewer rows
    // than bands.
    QTest::newRow("tiny") << 1 << 1 << CV_32FC3 << 3;
    QTest::newRow("two") << 2 << 2 << CV_32FC1 << 3;
}

void TestImageStacks::pyramidStepsMatchOpenCv()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, type);
    QFETCH(int, threads);
    Bound b(threads);
    const cv::Mat src = randomMatrix(rows, cols, type, unsigned(rows * 31 + cols));
    cv::Mat down, expected;
    // An empty size asks for the default, half of each side rounded up, as cv::pyrDown does.
    b.worker.pyramidDown(src, down, cv::Size(), 0, 1);
    cv::pyrDown(src, expected);
    QCOMPARE(down.size(), expected.size());
    QVERIFY(maxDiff(down, expected) < 1e-3);
    // Up to the next finer size, odd sides included.
    for (const cv::Size& size : {cv::Size(2 * cols, 2 * rows), cv::Size(2 * cols - 1, 2 * rows - 1)}) {
        cv::Mat up, reference;
        // Doubling is ambiguous, as an even and an odd side can halve to the same length: 14 and
        // 13 both lead to 7. The wanted size is therefore passed in, and both are compared with
        // OpenCV.
        b.worker.pyramidUp(src, up, size, 0, 1);
        cv::pyrUp(src, reference, size);
        QCOMPARE(up.size(), size);
        QVERIFY2(maxDiff(up, reference) < 1e-3, qPrintable(QString::number(maxDiff(up, reference))));
    }
}

void TestImageStacks::reduceAndExpandSizes()
{
    Bound b;
    const cv::Mat level = randomMatrix(7, 5, CV_32FC3, 3);
    const cv::Mat reduced = b.worker.reduceLevel(level, 0, 1);
    // Sides are halved and rounded up, 7 x 5 to 4 x 3, while expanding simply doubles them to 8 x
    // 6. The expanded level can thus be one row and column larger than the original, and a
    // difference level must still have the original's size.
    QCOMPARE(reduced.rows, 4);
    QCOMPARE(reduced.cols, 3);
    const cv::Mat expanded = b.worker.expandLevel(reduced, 0, 1);
    QCOMPARE(expanded.rows, 8);
    QCOMPARE(expanded.cols, 6);
    const std::vector<cv::Mat> frames{level};
    const auto map = b.worker.laplacianPyramids(frames, 1, 0, 1);
    // A depth of 1 gives two levels, keyed by their number as text with "0" the finest. Each value
    // holds one matrix per frame.
    QCOMPARE(map.keys(), (QStringList{"0", "1"}));
    QCOMPARE(map.value("0").value<QVector<cv::Mat>>().first().size(), level.size());
    QCOMPARE(b.worker.gaussianPyramids(frames, 0, 0, 1).keys(), QStringList{"0"});
}

void TestImageStacks::constantSurvivesSmoothingAndEnergy()
{
    Bound b;
    const cv::Mat k = FilterImageStacksWorker::pyramidKernel(0.4f);
    // With 0.4 in the centre the outermost weight is 0.25 - 0.4 / 2 = 0.05. Since all weights add
    // up to 1 and borders are filled from the image itself, a constant area comes through
    // unchanged even at its edges.
    QVERIFY(std::abs(k.at<float>(0) - 0.05f) < 1e-7f);
    QVERIFY(std::abs(cv::sum(k)[0] - 1.0) < 1e-6);
    const cv::Mat constant(9, 6, CV_32FC3, cv::Scalar(7, 7, 7));
    const cv::Mat smoothed = b.worker.convolveSeparable(constant, &k, 0, 1);
    QVERIFY(maxDiff(smoothed, constant) < 1e-4);
    // The energy is the smoothed square of the values, so a constant 3 gives 9 everywhere.
    const cv::Mat energy = b.worker.localEnergy(cv::Mat(5, 8, CV_32FC1, cv::Scalar(3)), 0, 1);
    QVERIFY(maxDiff(energy, cv::Mat(5, 8, CV_32FC1, cv::Scalar(9))) < 1e-4);
}

void TestImageStacks::argmaxTiesGoToEarliestFrame()
{
    Bound b;
    // Makes one constant map per frame, so each frame has the same score at every pixel and any
    // pixel can be read as the answer.
    auto maps = [](std::initializer_list<float> values) {
        QVector<cv::Mat> out;
        for (float v : values)
            out.append(cv::Mat(2, 3, CV_32FC1, cv::Scalar(v)));
        return out;
    };
    // Frames 1 and 2 tie at 0.5 and the earlier index wins; a comparison with >= would give 2. The
    // indices are stored as 16-bit numbers, hence at<quint16>.
    QCOMPARE(int(b.worker.argmaxIndex(maps({0.2f, 0.5f, 0.5f}), 0, 1).at<quint16>(1, 2)), 1);
    QCOMPARE(int(b.worker.argmaxIndex(maps({0.5f, 0.5f, 0.2f}), 0, 1).at<quint16>(0, 0)), 0);
    QCOMPARE(cv::countNonZero(b.worker.argmaxIndex(maps({0.9f}), 0, 1)), 0);
}

void TestImageStacks::windowStatistics()
{
    Bound b;
    const cv::Mat uniform(6, 7, CV_8UC1, cv::Scalar(90));
    // A single gray level has neither spread nor disorder, so both maps must be exactly 0, also
    // where the window hangs over the border.
    QCOMPARE(cv::countNonZero(b.worker.entropyMap(uniform, 5)), 0);
    QCOMPARE(cv::countNonZero(b.worker.deviationMap(uniform, 5)), 0);
    cv::Mat mixed = randomMatrix(9, 8, CV_8UC1, 11);
    // The histogram holds shares rather than counts, so its bins add up to 1 whatever the size of
    // the picture.
    QVERIFY(std::abs(cv::sum(b.worker.grayHistogram(mixed, 0, 1))[0] - 1.0) < 1e-5);
    // Windows wider than the image stay inside it.
    const cv::Mat tiny = randomMatrix(2, 1, CV_8UC1, 5);
    QCOMPARE(b.worker.deviationMap(tiny, 5).size(), tiny.size());
    QCOMPARE(b.worker.entropyMap(tiny, 5).size(), tiny.size());
}

void TestImageStacks::resizeReproducesSameSize()
{
    Bound b;
    cv::Mat src = randomMatrix(6, 5, CV_32FC3, 9);
    cv::Mat whole;
    src.convertTo(whole, CV_32FC3);
    cv::Mat rounded;
    // copyTo() gives rounded memory of its own, so that the loop below can't alter src, which mode
    // 0 still needs.
    cv::Mat(cv::min(cv::max(whole, 0), 255)).copyTo(rounded);
    for (int y = 0; y < rounded.rows; ++y)
        for (int x = 0; x < rounded.cols * 3; ++x)
            rounded.ptr<float>(y)[x] = std::floor(rounded.ptr<float>(y)[x] + 0.5f);
    // Mode 0 must give back fractional values as they are. Mode 3 is compared on whole numbers
    // within 0 to 255, so rounding or clamping in the worker has nothing to change. QSize takes
    // the width first: 6 rows and 5 columns are QSize(5, 6).
    for (unsigned mode : {0u, 3u}) {
        cv::Mat out;
        b.worker.resizeArray(mode == 0 ? src : rounded, out, QSize(5, 6), mode, 0, 1);
        QVERIFY(maxDiff(out, mode == 0 ? src : rounded) < 1e-4);
    }
    cv::Mat out;
    b.worker.resizeArray(src, out, QSize(1, 1), 3, 0, 1);
    QCOMPARE(out.size(), cv::Size(1, 1));
}

void TestImageStacks::laplacianPyramidCollapsesToFrame()
{
    Bound b(3);
    const cv::Mat frame = randomMatrix(37, 45, CV_32FC3, 21);
    const auto map = b.worker.laplacianPyramids({frame}, 2, 0, 1);
    QVector<cv::Mat> fused;
    // collapsePyramid() takes the levels from coarse to fine, so the list is filled from level 2
    // down to 0. The sizes 10 x 12, 19 x 23 and 37 x 45 include odd sides, which an expansion by
    // two has to trim.
    for (int level = 2; level >= 0; --level)
        fused.append(map.value(QString::number(level)).value<QVector<cv::Mat>>().first());
    const cv::Mat back = b.worker.collapsePyramid(fused, 0, 1);
    QCOMPARE(back.size(), frame.size());
    QVERIFY2(maxDiff(back, frame) < 1e-2, qPrintable(QString::number(maxDiff(back, frame))));
    // A pyramid of one level has nothing to add up and comes back as the same matrix; the data
    // pointers show that no copy is made.
    QCOMPARE(b.worker.collapsePyramid({frame}, 0, 1).data, frame.data);
}

void TestImageStacks::singleFrameMergesGiveTwoImages()
{
    Bound b;
    const QImage original = scene(70, 66);
    const std::vector<cv::Mat> one = b.worker.convertImages({original}, 0, 1);
    QCOMPARE(one.front().type(), CV_32FC3);
    // Channel 2 is red, so the converted frames are in OpenCV's blue, green, red order and keep
    // the range 0 to 255.
    QCOMPARE(one.front().at<cv::Vec3f>(0, 0)[2], float(qRed(original.pixel(0, 0))));
    const QVector<QImage> focus = b.worker.mergeFocus(one, 0, 10);
    QCOMPARE(focus.size(), 2);
    QCOMPARE(focus.first(), original);
    // One frame selects itself at every level, so the merge gives it back.
    QVERIFY(distance(focus.last(), original) < 0.5);
    // mergeHdr() gets a clone, so whatever it does to its input, one is still intact for the
    // pyramid below.
    std::vector<cv::Mat> copy{one.front().clone()};
    QCOMPARE(b.worker.mergeHdr(copy, 0, 10).size(), 2);
    auto pyramids = b.worker.laplacianPyramids(one, 0, 0, 1);
    QCOMPARE(b.worker.fusePyramids(pyramids, 5, 0, 0, 1).size(), 1);
}

void TestImageStacks::alignedHdrTakesTheSimilarityOrder()
{
    const QImage original = scene(48, 40);
    const QList<QImage> frames{gained(original, 0.5), gained(original, 1.5), gained(original, 0.55)};
    QVector<QImage> order;
    {
        // The inner block lets go of the helper worker and its controller before the whole merge
        // runs with a worker of its own.
        Bound b;
        order = b.worker.sortBySimilarity(frames, 0, 10);
    }
    QCOMPARE(order.size(), 3);
    FilterImageStacksWorker worker;
    QVERIFY(!merge(worker, 3, stackMap(frames, true, true)).isNull());
    // mid(0, 3) leaves out the merged picture at the end. Pixels are compared, so alignment must
    // also hand back these frames, which were never shifted, just as they were.
    QCOMPARE(worker.resultList().mid(0, 3), order);
    // Focus stacks keep the given order even when aligned.
    QVERIFY(!merge(worker, 3, stackMap(frames, false, true)).isNull());
    QCOMPARE(worker.resultList().mid(0, 3), frames.toVector());
}

void TestImageStacks::invokerRunsOnTheBandThreads()
{
    struct Body : cv::ParallelLoopBody {
        explicit Body(int n) : hits(n, 0) {}
        // OpenCV declares this operator const, so the counters have to be mutable. The bands don't
        // overlap, so each thread writes to its own elements and no lock is needed.
        void operator()(const cv::Range& r) const override
        {
            for (int i = r.start; i < r.end; ++i)
                hits[size_t(i)] += 1;
        }
        mutable std::vector<int> hits;
    };
    for (int threads : {1, 16}) {
        Bound b(threads);
        Body body(50);
        b.worker.runInvoker("SURFFindInvoker", 50, &body, 0, 1);
        // All 50 counters must be exactly 1: a gap between bands would leave a 0 and an overlap a
        // 2.
        QCOMPARE(std::count(body.hits.begin(), body.hits.end(), 1), 50L);
        Body other(5);
        // A name the worker doesn't know must not run the body at all, so all five counters stay
        // 0.
        b.worker.runInvoker("Unknown", 5, &other, 0, 1);
        QCOMPARE(std::count(other.hits.begin(), other.hits.end(), 0), 5L);
    }
}

QTEST_MAIN(TestImageStacks)
#include "tst_imagestacks.moc"
