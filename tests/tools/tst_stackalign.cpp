/*
 * Checks how frames of a stack are lined up, on drawn pictures whose shift or turn is known
 * beforehand. Windows are cut from one larger textured canvas, so that two frames show the same
 * content with a known motion between them, and the aligner's points, pairs and results are held
 * against that motion. The tests follow the work in order: detection size, keypoints and
 * descriptors, matching, warping, then whole stacks and a canceled run. A test that runs the
 * aligner first makes a controller and hands it over with setController(), and the controller
 * outlives the aligner.
 */
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerController.h"
#include "tools/stack/FilterImageStacksAligner.h"
#include "tools/stack/ImageStackSurf.h"
#include "tools/stack/ImageStackWarp.h"

#include <QSignalSpy>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>

namespace {

// A picture of soft coloured blobs of many sizes: plenty of scale-space extrema.
cv::Mat texturedCanvas(int cols, int rows, int seed = 7)
{
    // A fixed seed gives the same picture at each run, so the counts and tolerances in the tests
    // hold from one run to the next.
    cv::RNG rng(seed);
    cv::Mat canvas(rows, cols, CV_8UC3, cv::Scalar(110, 120, 130));
    // One blob for each 700 pixels keeps the density alike at different sizes: 400 x 320 gives
    // 128000 / 700 = 182 blobs. A canvas of fewer than 700 pixels would get none.
    const int blobs = cols * rows / 700;
    for (int i = 0; i < blobs; ++i) {
        const cv::Point centre(rng.uniform(0, cols), rng.uniform(0, rows));
        const int radius = rng.uniform(3, 14);
        const cv::Scalar colour(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
        cv::circle(canvas, centre, radius, colour, cv::FILLED, cv::LINE_AA);
    }
    // With a kernel size of (0, 0) OpenCV works the size out from the sigma, 1.2. The blur softens
    // the drawn edges.
    cv::GaussianBlur(canvas, canvas, cv::Size(0, 0), 1.2);
    cv::Mat frame;
    // Changes the type only: the values stay on the 0 to 255 scale, which is the scale the error
    // limits in the tests are in.
    canvas.convertTo(frame, CV_32FC3);
    return frame;
}

// The window of the canvas at (x, y); a deep copy, so each frame owns its pixels.
cv::Mat cropOf(const cv::Mat& canvas, int x, int y, int cols, int rows)
{
    // The window must lie wholly inside the canvas, or OpenCV throws. This is why the canvases are
    // drawn larger than the frames cut from them.
    return canvas(cv::Rect(x, y, cols, rows)).clone();
}

// The canvas turned by degrees about the centre of the window at (x, y), then that window.
cv::Mat rotatedCropOf(const cv::Mat& canvas, double degrees, int x, int y, int cols, int rows)
{
    // Turning about the window's own centre keeps the content in view and leaves the corners
    // moving least. Where the turn reaches past the canvas, warpAffine fills with black, so the
    // window needs some room around it.
    const cv::Point2f centre(x + cols / 2.0f, y + rows / 2.0f);
    cv::Mat turned;
    cv::warpAffine(canvas, turned, cv::getRotationMatrix2D(centre, degrees, 1.0), canvas.size(), cv::INTER_LINEAR);
    return cropOf(turned, x, y, cols, rows);
}

// The mean over the three colour channels, in levels of 0 to 255. The margin is cut from each
// side, so a 300 wide frame with a margin of 3 is compared over 294 columns. The window is worked
// out from the first frame, so the second must be at least as large.
double meanAbsDifference(const cv::Mat& a, const cv::Mat& b, int margin = 0)
{
    const cv::Rect inner(margin, margin, a.cols - 2 * margin, a.rows - 2 * margin);
    cv::Mat diff;
    cv::absdiff(a(inner), b(inner), diff);
    const cv::Scalar m = cv::mean(diff);
    return (m[0] + m[1] + m[2]) / 3.0;
}

// Size and type are compared first because cv::norm throws when they differ. The infinity norm is
// the largest single difference, so one changed value is enough to make this false.
bool samePixels(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Runs body on an aligner that belongs to a filter run canceled before body starts.
class CancelingWorker : public FilterWorker {
public:
    // Not owned. It must be set before the run starts, since process() cancels through it.
    FilterProcessor* processor = nullptr;
    std::function<void(FilterImageStacksAligner&)> body;

    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        // Cancels the run from inside it, before the aligner exists, so each step that body calls
        // already finds it canceled and the outcome does not hang on timing.
        controller()->cancel(processor);
        FilterImageStacksAligner aligner;
        aligner.setController(controller());
        body(aligner);
        return image;
    }
};

// Returns whether the run reported its end within 20 seconds, not whether body's results were
// right. Those are left in whatever body captured, for the caller to check.
bool runCanceled(const std::function<void(FilterImageStacksAligner&)>& body)
{
    FilterProcessor processor;
    // Connected before the run starts, so that an early signal is not missed.
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    FilterWorkerController controller(2);
    controller.registerProcessor(&processor);
    CancelingWorker worker;
    worker.processor = &processor;
    worker.body = body;
    // The run needs some picture to reach the worker. The frames that matter come in through body,
    // so one pixel will do.
    QImage one(1, 1, QImage::Format_ARGB32);
    one.fill(0xff000000u);
    controller.processImage(&processor, &worker, one, ActionProperty("Cancel", {}), 1, 0, 100);
    // wait() sees only signals that arrive after it is called. Without the first test, a run that
    // had already ended would be waited for in vain and reported as a failure.
    const bool done = !finished.isEmpty() || finished.wait(20000);
    controller.forgetProcessor(&processor);
    return done;
}

} // namespace

// Lets a list of frames be a column of test data. It has to stand at global scope, outside the
// unnamed namespace above.
Q_DECLARE_METATYPE(std::vector<cv::Mat>)

class TestStackAlign : public QObject {
    Q_OBJECT
private slots:
    void detectionSizeHalvesBothSides_data();
    void detectionSizeHalvesBothSides();
    void keypointsFollowAShift();
    void uniformFrameHasNoKeypoints();
    void descriptorsIntoAFloatVector();
    void descriptorsMatchAcrossMotion_data();
    void descriptorsMatchAcrossMotion();
    void largeFramesAreDescribedHalved();
    void keypointOrder();
    void ratioTestOnCachedFeatures_data();
    void ratioTestOnCachedFeatures();
    void equalDistancesKeepTheLowerTrainRow();
    void bandedWarpEqualsWholeWarp();
    void innerRectOfATranslation();
    void alignsShiftedAndRotatedFrames();
    void featurelessAndTinyFramesComeBackUnchanged_data();
    void featurelessAndTinyFramesComeBackUnchanged();
    void singleFrameIsADeepCopy();
    void canceledRunReturnsAtOnce();
};

void TestStackAlign::detectionSizeHalvesBothSides_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("working");
    QTest::newRow("fits") << QSize(2048, 2048) << QSize(2048, 2048);
    QTest::newRow("4000 x 3000 halved once") << QSize(4000, 3000) << QSize(2000, 1500);
    // 5000 becomes 2500, still too wide, then 1250. The short side is halved as often, 1000 to
    // 250, although it fitted from the start, so one scale serves both axes.
    QTest::newRow("5000 x 1000 halved twice") << QSize(5000, 1000) << QSize(1250, 250);
}

void TestStackAlign::detectionSizeHalvesBothSides()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, working);
    QCOMPARE(FilterImageStacksAligner::detectionSize(frame.width(), frame.height()), working);
}

void TestStackAlign::keypointsFollowAShift()
{
    const cv::Mat canvas = texturedCanvas(400, 320);
    const cv::Mat a = cropOf(canvas, 40, 40, 300, 240);
    // Moving the window one way moves the content the other way. A blob at (100, 100) on the
    // canvas lies at (60, 60) in a and at (100 - 28, 100 - 47) = (72, 53) in b.
    const cv::Mat b = cropOf(canvas, 40 - 12, 40 + 7, 300, 240); // a moved by (12, -7)
    FilterWorkerController controller(3);
    FilterImageStacksAligner aligner;
    aligner.setController(&controller);
    std::vector<cv::KeyPoint> ka, kb;
    cv::Mat da, db;
    aligner.computeFeatures(a, ka, da, 0, 50);
    aligner.computeFeatures(b, kb, db, 50, 100);
    QVERIFY2(ka.size() >= 30, qPrintable(QString::number(ka.size())));
    // Row i of the descriptors belongs to keypoint i: 128 floats, scaled to length 1 as the check
    // on the first row shows. The points come strongest first.
    QCOMPARE(da.rows, int(ka.size()));
    QCOMPARE(da.cols, 128);
    QCOMPARE(da.type(), CV_32F);
    QVERIFY(std::abs(cv::norm(da.row(0)) - 1.0) < 1e-4);
    for (size_t i = 1; i < ka.size(); ++i)
        QVERIFY(ka[i - 1].response >= ka[i].response);

    // Octave-0 points sit on the same pixel grid in both frames; the others within their step.
    int inner = 0, found = 0;
    for (const cv::KeyPoint& k : ka) {
        const cv::Point2f moved = k.pt + cv::Point2f(12, -7);
        // Skips points whose place in b is outside it or within 30 pixels of its edge, where the
        // two frames do not share the surroundings, and points of the coarser octaves.
        if (moved.x < 30 || moved.y < 30 || moved.x > b.cols - 30 || moved.y > b.rows - 30 || k.octave > 1)
            continue;
        ++inner;
        for (const cv::KeyPoint& m : kb) {
            if (cv::norm(m.pt - moved) <= (k.octave == 0 ? 0.01 : 1.5) && m.octave == k.octave) {
                ++found;
                break;
            }
        }
    }
    // Makes sure enough points were compared; with none left, the share below would be met by zero
    // of zero. That share is in whole numbers: of 33 points, 33 * 8 / 10 = 26 must be found.
    QVERIFY(inner >= 20);
    QVERIFY2(found >= inner * 8 / 10, qPrintable(QStringLiteral("%1 of %2").arg(found).arg(inner)));
}

void TestStackAlign::uniformFrameHasNoKeypoints()
{
    FilterWorkerController controller(2);
    FilterImageStacksAligner aligner;
    aligner.setController(&controller);
    // Starts with three points in it, so the test also shows that old content is cleared when a
    // frame has nothing to detect.
    std::vector<cv::KeyPoint> keypoints(3);
    cv::Mat descriptors;
    aligner.computeFeatures(cv::Mat(120, 160, CV_32FC3, cv::Scalar(90, 100, 110)), keypoints, descriptors, 0, 100);
    QVERIFY(keypoints.empty());
    QVERIFY(descriptors.empty());
}

void TestStackAlign::descriptorsIntoAFloatVector()
{
    cv::Mat grey;
    cv::cvtColor(texturedCanvas(200, 160), grey, cv::COLOR_BGR2GRAY);
    // The detector is called directly here, below computeFeatures(), so the test itself turns the
    // float colour picture into 8-bit grey.
    grey.convertTo(grey, CV_8U);
    FilterWorkerController controller(3);
    FilterImageStacksAligner aligner;
    aligner.setController(&controller);
    std::vector<cv::KeyPoint> keypoints;
    std::vector<float> values;
    cv::Mat rows;
    aligner.surfDetectAndCompute(600, grey, cv::noArray(), keypoints, values, 0, 50);
    QVERIFY(!keypoints.empty());
    QCOMPARE(values.size(), keypoints.size() * 128);
    aligner.surfDetectAndCompute(600, grey, cv::noArray(), keypoints, rows, 50, 100);
    QCOMPARE(rows.rows, int(keypoints.size()));
    // Both calls must give the same numbers in the same order, whichever container receives them.
    // Reading rows.total() floats on from row 0 also relies on the matrix lying in one piece,
    // without gaps between rows.
    QCOMPARE(std::vector<float>(rows.ptr<float>(0), rows.ptr<float>(0) + rows.total()), values);
    for (const cv::KeyPoint& k : keypoints) {
        QVERIFY(k.size > 0);
        // The angle's range is half open: a full turn must be given as 0, not 360.
        QVERIFY(k.angle >= 0 && k.angle < 360);
        QVERIFY(k.class_id == 1 || k.class_id == -1 || k.class_id == 0);
    }
}

void TestStackAlign::descriptorsMatchAcrossMotion_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::newRow("shift (12, -7)") << 0.0 << 12 << -7;
    QTest::newRow("turn 3 degrees") << 3.0 << 0 << 0;
    QTest::newRow("turn -8 degrees and shift (5, 9)") << -8.0 << 5 << 9;
}

void TestStackAlign::descriptorsMatchAcrossMotion()
{
    QFETCH(double, degrees);
    QFETCH(int, dx);
    QFETCH(int, dy);
    const cv::Mat canvas = texturedCanvas(420, 340);
    const int x = 60, y = 50, w = 300, h = 240;
    const cv::Mat a = cropOf(canvas, x, y, w, h);
    // The window starts at (x - dx, y - dy), so the content moves by (dx, dy), and the turn is
    // about the centre of that moved window. In the last row it starts at (55, 41) and ends at
    // (355, 281), inside the 420 x 340 canvas.
    const cv::Mat b = rotatedCropOf(canvas, degrees, x - dx, y - dy, w, h);
    // Where a point of a lands in b: turned about b's window centre, then moved.
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(w / 2.0f, h / 2.0f), degrees, 1.0);

    FilterWorkerController controller(4);
    FilterImageStacksAligner aligner;
    aligner.setController(&controller);
    std::vector<cv::Point2f> pa, pb;
    FrameFeatures fa, fb;
    aligner.matchFrames(a, b, pa, pb, fa, fb, 0, 100);
    QCOMPARE(pa.size(), pb.size());
    QVERIFY2(pa.size() >= 20, qPrintable(QString::number(pa.size())));
    QVERIFY(!fa.keypoints.empty() && !fb.keypoints.empty());
    QCOMPARE(fa.descriptors.rows, int(fa.keypoints.size()));

    int good = 0;
    for (size_t i = 0; i < pa.size(); ++i) {
        // The shift is added first and the turn applied to the result. With no turn and a shift of
        // (12, -7), the point (100, 100) is expected at (112, 93).
        const cv::Point2f p = pa[i] + cv::Point2f(dx, dy);
        const double tx = turn.at<double>(0, 0) * p.x + turn.at<double>(0, 1) * p.y + turn.at<double>(0, 2);
        const double ty = turn.at<double>(1, 0) * p.x + turn.at<double>(1, 1) * p.y + turn.at<double>(1, 2);
        if (std::hypot(tx - pb[i].x, ty - pb[i].y) <= 2.0)
            ++good;
    }
    // A fifth of the pairs may be wrong: the matching is judged here before any outliers are
    // sorted out.
    QVERIFY2(good >= int(pa.size()) * 8 / 10, qPrintable(QStringLiteral("%1 of %2").arg(good).arg(pa.size())));

    // The second call takes both frames' features from their caches.
    std::vector<cv::Point2f> qa, qb;
    // A copy, because the next call is given the same fa and could change it.
    const std::vector<cv::KeyPoint> cached = fa.keypoints;
    aligner.matchFrames(a, b, qa, qb, fa, fb, 0, 100);
    QCOMPARE(qa, pa);
    QCOMPARE(fa.keypoints.size(), cached.size());
}

void TestStackAlign::largeFramesAreDescribedHalved()
{
    cv::Mat canvas;
    // Drawn at half size and doubled, so the blobs still have their usual size once the aligner
    // has halved the frames for detection.
    cv::resize(texturedCanvas(1140, 180), canvas, cv::Size(), 2.0, 2.0, cv::INTER_LINEAR);
    const cv::Mat a = cropOf(canvas, 40, 40, 2200, 300); // detected at 1100 x 150
    // The shift of (24, -14) is even on both axes, so in the halved frames it is a whole (12, -7)
    // pixels.
    const cv::Mat b = cropOf(canvas, 40 - 24, 40 + 14, 2200, 300);
    FilterWorkerController controller(4);
    FilterImageStacksAligner aligner;
    aligner.setController(&controller);
    std::vector<cv::Point2f> pa, pb;
    FrameFeatures fa, fb;
    aligner.matchFrames(a, b, pa, pb, fa, fb, 0, 100);
    QVERIFY2(pa.size() >= 20, qPrintable(QString::number(pa.size())));
    float largestX = 0;
    for (const cv::KeyPoint& k : fa.keypoints)
        largestX = std::max(largestX, k.pt.x);
    // The cached keypoints stay in the halved frame's coordinates, while the pairs in pa and pb
    // are in full-size pixels. Mixing the two would be wrong by a factor of two.
    QVERIFY(largestX < 1100);
    int good = 0;
    for (size_t i = 0; i < pa.size(); ++i)
        good += cv::norm(pa[i] + cv::Point2f(24, -14) - pb[i]) <= 3.0;
    QVERIFY2(good >= int(pa.size()) * 8 / 10, qPrintable(QStringLiteral("%1 of %2").arg(good).arg(pa.size())));
}

void TestStackAlign::keypointOrder()
{
    std::vector<cv::KeyPoint> points = {
        {cv::Point2f(5, 5), 9, -1, 700, 0}, {cv::Point2f(9, 8), 9, -1, 700, 0}, {cv::Point2f(3, 8), 9, -1, 700, 0},
        {cv::Point2f(1, 1), 15, -1, 700, 0}, {cv::Point2f(1, 1), 9, -1, 800, 0}, {cv::Point2f(1, 1), 9, -1, 700, 1}};
    // The order is strongest first, then larger size, then higher octave, then larger y and at
    // last smaller x. So (3, 8) and (9, 8) come before (5, 5), and 3 before 9. These tie-breaks
    // give points of equal strength a fixed order.
    std::sort(points.begin(), points.end(), ImageStacking::KeypointOrder());
    const std::vector<cv::Point2f> order = {{1, 1}, {1, 1}, {1, 1}, {3, 8}, {9, 8}, {5, 5}};
    QCOMPARE(points[0].response, 800.0f);
    QCOMPARE(points[1].size, 15.0f);
    QCOMPARE(points[2].octave, 1);
    // The first three points all lie at (1, 1), so they are told apart above by response, size and
    // octave. Only the rest can be checked by position.
    for (size_t i = 3; i < order.size(); ++i)
        QCOMPARE(points[i].pt, order[i]);
}

void TestStackAlign::ratioTestOnCachedFeatures_data()
{
    QTest::addColumn<int>("queries");
    QTest::addColumn<float>("d1");
    QTest::addColumn<float>("d2");
    QTest::addColumn<int>("pairs");
    QTest::newRow("6.9 against 10 passes") << 1 << 6.9f << 10.0f << 1;
    // The nearest distance must be below 0.7 of the second nearest, and exactly 0.7 is not enough:
    // 6.9 passes against 10, 7 does not.
    QTest::newRow("7 against 10 fails") << 1 << 7.0f << 10.0f << 0;
    QTest::newRow("equal distances fail") << 1 << 5.0f << 5.0f << 0;
    // The five queries are alike and would each pass the ratio test, but with three train rows
    // only the first 3 - 1 = 2 are used.
    QTest::newRow("only as many queries as train rows less one") << 5 << 1.0f << 10.0f << 2;
}

void TestStackAlign::ratioTestOnCachedFeatures()
{
    QFETCH(int, queries);
    QFETCH(float, d1);
    QFETCH(float, d2);
    QFETCH(int, pairs);
    // Filled caches: the frames give only their sizes, and a large one its scale.
    const cv::Mat frameA(3072, 4096, CV_8UC1, cv::Scalar(0));
    const cv::Mat frameB(100, 100, CV_32FC3, cv::Scalar::all(0));
    FrameFeatures fa, fb;
    // In the scale of the halved frame: 4096 x 3072 is detected at 2048 x 1536, so (100.5, 40.25)
    // must come back as (201, 80.5). frameB is small enough to keep its scale, and its point stays
    // (7, 8).
    fa.keypoints.assign(queries, cv::KeyPoint(cv::Point2f(100.5f, 40.25f), 9));
    fa.descriptors = cv::Mat::zeros(queries, 128, CV_32F);
    fb.keypoints = {cv::KeyPoint(cv::Point2f(7, 8), 9), cv::KeyPoint(cv::Point2f(1, 2), 9),
                    cv::KeyPoint(cv::Point2f(3, 4), 9)};
    fb.descriptors = cv::Mat::zeros(3, 128, CV_32F);
    // The query rows are zero and each train row has a single value, so that value is the
    // distance. The third row, at 1000, is too far off to be among the two nearest.
    fb.descriptors.at<float>(0, 0) = d1;
    fb.descriptors.at<float>(1, 5) = d2;
    fb.descriptors.at<float>(2, 9) = 1000;

    FilterWorkerController controller(2);
    FilterImageStacksAligner aligner;
    aligner.setController(&controller);
    std::vector<cv::Point2f> pa, pb;
    aligner.matchFrames(frameA, frameB, pa, pb, fa, fb, 0, 100);
    QCOMPARE(int(pa.size()), pairs);
    QCOMPARE(int(pb.size()), pairs);
    for (int i = 0; i < pairs; ++i) {
        QCOMPARE(pa[i], cv::Point2f(201, 80.5));
        QCOMPARE(pb[i], cv::Point2f(7, 8));
    }
}

void TestStackAlign::equalDistancesKeepTheLowerTrainRow()
{
    cv::Mat query = cv::Mat::zeros(1, 128, CV_32F);
    cv::Mat train = cv::Mat::zeros(3, 128, CV_32F);
    // Against a zero query the train rows lie at distances 9, 5 and 5. Rows 1 and 2 tie, and the
    // lower row must come first, so that the result does not depend on how the work is shared out.
    train.at<float>(0, 3) = 9;
    train.at<float>(1, 7) = 5;
    train.at<float>(2, 1) = 5;
    FilterWorkerController controller(2);
    FilterImageStacksAligner aligner;
    aligner.setController(&controller);
    std::vector<std::vector<cv::DMatch>> matches;
    aligner.knnMatch(query, train, matches, 2, false, 0, 100);
    QCOMPARE(int(matches.size()), 1);
    QCOMPARE(int(matches[0].size()), 2);
    QCOMPARE(matches[0][0].trainIdx, 1);
    QCOMPARE(matches[0][1].trainIdx, 2);
    QCOMPARE(matches[0][0].distance, 5.0f);
    QCOMPARE(matches[0][0].imgIdx, 0);
    // The list still holds the match from the call above, so this shows that an empty query clears
    // it.
    aligner.knnMatch(cv::Mat(), train, matches, 2, false, 0, 100);
    QVERIFY(matches.empty());
}

void TestStackAlign::bandedWarpEqualsWholeWarp()
{
    const cv::Mat frame = texturedCanvas(180, 140);
    cv::Mat H = cv::getRotationMatrix2D(cv::Point2f(90, 70), 4.0, 1.02);
    // Adds the third row to the 2 x 3 matrix. Its small first two values make a real perspective,
    // so the divisor differs from pixel to pixel and a band that started from a wrong row would
    // show.
    H.push_back(cv::Mat((cv::Mat_<double>(1, 3) << 1e-5, -2e-5, 1.0)));
    cv::Mat whole;
    // One OpenCV call over the whole picture is the measure. The warp shared among threads must
    // equal it to the last bit, seams included.
    cv::warpPerspective(frame, whole, H, cv::Size(170, 150), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    // One thread, a few, and a number that does not divide the 150 rows evenly.
    for (int threads : {1, 3, 16}) {
        FilterWorkerController controller(threads);
        FilterImageStacksAligner aligner;
        aligner.setController(&controller);
        cv::Mat banded;
        aligner.warpPerspective(frame, banded, H, cv::Size(170, 150), 0, 100);
        QVERIFY2(cv::norm(banded, whole, cv::NORM_INF) == 0, qPrintable(QString::number(threads)));
    }
}

void TestStackAlign::innerRectOfATranslation()
{
    const cv::Mat H = (cv::Mat_<double>(3, 3) << 1, 0, -12, 0, 1, 7, 0, 0, 1);
    // The matrix moves the 100 x 80 frame to x from -12 to 88 and y from 7 to 87. What still lies
    // inside the frame is x 0 to 88 and y 7 to 80, which is 88 x 73 at (0, 7).
    QCOMPARE(warpedInnerRect(H, QRectF(0, 0, 100, 80)), QRectF(0, 7, 88, 73));
}

void TestStackAlign::alignsShiftedAndRotatedFrames()
{
    const cv::Mat canvas = texturedCanvas(440, 360);
    const int x = 70, y = 60, w = 300, h = 240;
    const cv::Mat reference = cropOf(canvas, x, y, w, h);
    const cv::Mat shifted = cropOf(canvas, x - 12, y + 7, w, h);
    const cv::Mat rotated = rotatedCropOf(canvas, 3.0, x, y, w, h);
    // Shows that the frames really differ before they are aligned; otherwise the small error asked
    // for at the end would prove nothing.
    QVERIFY(meanAbsDifference(reference, shifted) > 15);
    QVERIFY(meanAbsDifference(reference, rotated) > 8);

    FilterWorkerController controller(4);
    FilterImageStacksAligner aligner;
    aligner.setController(&controller);
    const std::vector<cv::Mat> result = aligner.alignImages({reference, shifted, rotated}, 0, 100);
    QCOMPARE(int(result.size()), 3);
    const cv::Size size = result[0].size();
    // The common area must be smaller than the frames, as the motion uncovers edges, yet lose
    // fewer than 40 pixels on an axis. Without the lower bound a tiny crop would pass the error
    // check easily.
    QVERIFY2(size.width < w && size.height < h && size.width > w - 40 && size.height > h - 40,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width).arg(size.height)));
    // The reference is only cropped: it is still a window of the canvas.
    bool isWindow = false;
    // The crop's offset is not returned, so each place where the result fits into the reference is
    // tried until one matches exactly. An exact match also shows that the reference was not
    // resampled.
    for (int oy = 0; oy <= h - size.height && !isWindow; ++oy)
        for (int ox = 0; ox <= w - size.width && !isWindow; ++ox)
            isWindow = samePixels(result[0], reference(cv::Rect(ox, oy, size.width, size.height)));
    QVERIFY(isWindow);
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(result[i].size(), size);
        QCOMPARE(result[i].type(), CV_32FC3);
        // Three pixels at the edges are left out. The limit of 3 levels stands against differences
        // of more than 15 and more than 8 before aligning.
        const double error = meanAbsDifference(result[0], result[i], 3);
        QVERIFY2(error < 3.0, qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(error)));
    }
}

void TestStackAlign::featurelessAndTinyFramesComeBackUnchanged_data()
{
    QTest::addColumn<std::vector<cv::Mat>>("frames");
    QTest::addColumn<QSize>("common");
    const cv::Mat textured = texturedCanvas(160, 120);
    // Two flat frames of different colours: with nothing to detect, no motion can be found between
    // them.
    QTest::newRow("uniform frames") << std::vector<cv::Mat>{cv::Mat(90, 120, CV_32FC3, cv::Scalar(100, 100, 100)),
                                                            cv::Mat(90, 120, CV_32FC3, cv::Scalar(140, 10, 200))}
                                    << QSize(120, 90);
    QTest::newRow("tiny frames") << std::vector<cv::Mat>{textured(cv::Rect(0, 0, 3, 2)).clone(),
                                                         textured(cv::Rect(5, 5, 3, 2)).clone(),
                                                         textured(cv::Rect(9, 1, 3, 2)).clone()}
                                 << QSize(3, 2);
    QTest::newRow("one pixel beside a picture")
        << std::vector<cv::Mat>{textured.clone(), cv::Mat(1, 1, CV_32FC3, cv::Scalar(1, 2, 3))} << QSize(1, 1);
    // Only one frame has points here. The expected size is the smaller of the two on each axis, 70
    // x 50 from 160 x 120 and 70 x 50.
    QTest::newRow("picture beside a smaller uniform frame")
        << std::vector<cv::Mat>{textured.clone(), cv::Mat(50, 70, CV_32FC3, cv::Scalar(30, 30, 30))}
        << QSize(70, 50);
}

void TestStackAlign::featurelessAndTinyFramesComeBackUnchanged()
{
    QFETCH(std::vector<cv::Mat>, frames);
    QFETCH(QSize, common);
    FilterWorkerController controller(3);
    FilterImageStacksAligner aligner;
    aligner.setController(&controller);
    const std::vector<cv::Mat> result = aligner.alignImages(frames, 0, 100);
    QCOMPARE(result.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        QCOMPARE(QSize(result[i].cols, result[i].rows), common);
        // Where no motion is found the frames are neither moved nor resampled: each is cut from
        // its top left corner to the common size, its pixels unchanged.
        QVERIFY(samePixels(result[i], frames[i](cv::Rect(0, 0, common.width(), common.height()))));
    }
}

void TestStackAlign::singleFrameIsADeepCopy()
{
    const cv::Mat frame = texturedCanvas(64, 48);
    FilterWorkerController controller(2);
    FilterImageStacksAligner aligner;
    aligner.setController(&controller);
    const std::vector<cv::Mat> result = aligner.alignImages({frame}, 0, 100);
    QCOMPARE(int(result.size()), 1);
    QVERIFY(samePixels(result[0], frame));
    // Copying a cv::Mat shares its pixels. With a shared buffer, a later step that writes to the
    // result would change the caller's frame as well.
    QVERIFY(result[0].data != frame.data);
    QVERIFY(aligner.alignImages({}, 0, 100).empty());
}

void TestStackAlign::canceledRunReturnsAtOnce()
{
    const cv::Mat canvas = texturedCanvas(300, 240);
    const cv::Mat reference = cropOf(canvas, 20, 20, 200, 160);
    // Moved by (12, -7), a pair of the kind that aligns in the tests above, so an empty outcome
    // comes from the cancel and not from the frames.
    const cv::Mat shifted = cropOf(canvas, 8, 27, 200, 160);
    std::vector<cv::Mat> result;
    std::vector<cv::Point2f> pa, pb;
    FrameFeatures fa, fb;
    // The body fills these locals by reference from within the run. They are read only after
    // runCanceled() has seen the run end.
    QVERIFY(runCanceled([&](FilterImageStacksAligner& aligner) {
        result = aligner.alignImages({reference, shifted}, 0, 100);
        aligner.matchFrames(reference, shifted, pa, pb, fa, fb, 0, 100);
    }));
    // Only the reference, uncropped: the caller discards a canceled run.
    QCOMPARE(int(result.size()), 1);
    QVERIFY(samePixels(result[0], reference));
    QVERIFY(pa.empty() && pb.empty());
}

// A core application without a display is enough: it gives QSignalSpy::wait() its event loop, and
// QImage needs no window system.
QTEST_GUILESS_MAIN(TestStackAlign)
#include "tst_stackalign.moc"
