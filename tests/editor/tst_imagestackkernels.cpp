/*
 * Runs the image-stack kernels by name on small matrices and compares the results with hand-worked
 * values or with OpenCV. A test puts raw pointers and sizes into a QVariantMap, hands it over with
 * a thread count and a number of rows or items, and then reads its own buffers. Two helpers
 * prepare the index tables that the pyramid kernels expect from their caller. Many tests use more
 * bands than there are rows, or repeat a run with several thread counts, since the split must not
 * change the result. Two tests drive a worker directly, to set a row range or to cancel a run.
 */
#include "KernelCancelSupport.h"
#include "KernelTestSupport.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QtTest>

#include <atomic>
#include <cmath>
#include <vector>

namespace {

// The map carries bare addresses and owns nothing, so the buffers behind them must outlive the
// call. Count is the number of rows or loop indices to share among the bands.
void runItems(int threads, const QString& name, const QVariantMap& parameters, int count)
{
    runItemKernel(threads, name, parameters, count);
}

// The caller's side of "HDRPyramidDown": a destination of the given size and the three index
// tables over the reflect-101 border.
cv::Mat pyramidDown(int threads, const cv::Mat& src, cv::Size size)
{
    // The test data is never negative, so the -1 fill exposes a pixel that the kernel fails to
    // write.
    cv::Mat dst(size, src.type(), cv::Scalar::all(-1));
    // width0 counts the output columns whose five taps end inside the source. For 5 columns it is
    // 2, since output 1 reads columns 0 to 4; for 1 column, -2 / 2 + 1 gives 0.
    const int cn = src.channels(), width0 = std::min((src.cols - 3) / 2 + 1, dst.cols);
    std::vector<int> tabL(size_t(7 * cn)), tabR(size_t(7 * cn)), tabM(size_t(dst.cols * cn));
    for (int x = 0; x < 7; ++x)
        for (int k = 0; k < cn; ++k) {
            // Entries are element offsets, not pixels, hence the factor cn plus the channel. With
            // 5 columns the left table starts at -2, so its columns are 2, 1, 0, 1, 2, 3, 4; the
            // right one starts at 2 and reads 2, 3, 4, 3, 2, 1, 0.
            tabL[size_t(x * cn + k)] = cv::borderInterpolate(x - 2, src.cols, cv::BORDER_REFLECT_101) * cn + k;
            tabR[size_t(x * cn + k)] =
                cv::borderInterpolate(x + 2 * width0 - 2, src.cols, cv::BORDER_REFLECT_101) * cn + k;
        }
    for (int i = 0; i < dst.cols * cn; ++i)
        tabM[size_t(i)] = 2 * i - i % cn;
    runItems(threads, "HDRPyramidDown",
             {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"tabL", ptr(tabL.data())}, {"tabM", ptr(tabM.data())},
              {"tabR", ptr(tabR.data())}},
             dst.rows);
    return dst;
}

// The items are source rows here, not destination rows as in pyramidDown, because one source row
// yields up to two output rows. The table maps a source element to its place in the doubled row.
cv::Mat pyramidUp(int threads, const cv::Mat& src, cv::Size size)
{
    cv::Mat dst(size, src.type(), cv::Scalar::all(-1));
    std::vector<int> dtab(size_t(src.cols * src.channels()));
    for (int i = 0; i < int(dtab.size()); ++i)
        dtab[size_t(i)] = 2 * i - i % src.channels();
    runItems(threads, "HDRPyramidUp", {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"dtab", ptr(dtab.data())}}, src.rows);
    return dst;
}

bool sameMatrix(const cv::Mat& a, const cv::Mat& b, double tolerance = 0)
{
    // Size and type come first because cv::norm throws when they differ. With the default
    // tolerance the matrices have to be equal in every channel.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) <= tolerance;
}

// Works for float types only and fills the matrix as one run, which is fine as a newly allocated
// cv::Mat is continuous. Values lie between 0 and 50 and repeat only after 101 elements; element 3
// gives 111 % 101 = 10, so 5.0.
cv::Mat countingMatrix(int rows, int cols, int type)
{
    cv::Mat m(rows, cols, type);
    float* p = m.ptr<float>();
    for (size_t i = 0; i < m.total() * size_t(m.channels()); ++i)
        p[i] = float((i * 37) % 101) * 0.5f;
    return m;
}

QVariantMap operatorMap(const QString& type, float* dst, const float* src, int width)
{
    return {{"type", type}, {"dst", ptr(dst)}, {"src", ptr(src)}, {"width", width}, {"channels", 1}};
}

// Counts the indices it is run on.
class CountingBody : public cv::ParallelLoopBody {
public:
    // The vector gets its final size here, because atomics can be neither copied nor moved and the
    // vector couldn't grow later.
    explicit CountingBody(int n) : hits(static_cast<size_t>(n))
    {
        for (auto& hit : hits)
            hit.store(0);
    }
    void operator()(const cv::Range& range) const override
    {
        for (int i = range.start; i < range.end; ++i)
            ++hits[size_t(i)];
    }
    // Mutable because OpenCV declares the call operator const, and atomic because several bands
    // may count at the same time.
    mutable std::vector<std::atomic<int>> hits;
};

} // namespace

class TestImageStackKernels : public QObject {
    Q_OBJECT

private slots:
    void arrayOperator_data();
    void arrayOperator();
    void arrayConvert();
    void weightsOfGreyAndColourPixels();
    void applyWeightsAndMultiply();
    void convolutionReadsMirroredNeighbours();
    void expandAndReduceTouchEveryOtherPixel();
    void bilinearResizeRoundsAndClamps();
    void pyramidDownHalves_data();
    void pyramidDownHalves();
    void pyramidUpEdgeRule();
    void pyramidUpDoubles();
    void psnrSumsMirroredDifferences();
    void zeroClearsOnlyItsRows();
    void loopBodyRunsEveryIndexOnce_data();
    void loopBodyRunsEveryIndexOnce();
    void laplacianResultFollowsIndexMap();
    void argmaxCancelLeavesZeros();
};

void TestImageStackKernels::arrayOperator_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVector<float>>("expected");
    QTest::newRow("add") << "add" << QVector<float>{5, 1, 8};
    // The operand order is dst - src: 2 - 3 = -1. Copy and square ignore the old dst, and a type
    // that isn't known leaves it at 2, 2, 5.
    QTest::newRow("minus") << "minus" << QVector<float>{-1, 3, 2};
    QTest::newRow("multiply") << "multiply" << QVector<float>{6, -2, 15};
    QTest::newRow("copy") << "copy" << QVector<float>{3, -1, 3};
    QTest::newRow("square") << "square" << QVector<float>{9, 1, 9};
    QTest::newRow("case matters") << "Add" << QVector<float>{2, 2, 5};
    QTest::newRow("no type") << "" << QVector<float>{2, 2, 5};
}

void TestImageStackKernels::arrayOperator()
{
    QFETCH(QString, type);
    QFETCH(QVector<float>, expected);
    for (int threads : {1, 3}) {
        float dst[3] = {2, 2, 5};
        const float src[3] = {3, -1, 3};
        // Three rows of one sample, so three threads can have a row each.
        runItems(threads, "HDRArrayOperator", operatorMap(type, dst, src, 1), 3);
        QCOMPARE(QVector<float>(dst, dst + 3), expected);
    }
    // In place on one buffer.
    float same[2] = {-3, 4};
    runItems(1, "HDRArrayOperator", operatorMap("square", same, same, 2), 1);
    QCOMPARE(same[0], 9.0f);
    QCOMPARE(same[1], 16.0f);
}

void TestImageStackKernels::arrayConvert()
{
    const float floats[6] = {127.9f, 0.5f, 255.0f, 3.0f, -2.0f, 300.0f};
    uchar bytes[6] = {};
    runItems(3, "HDRArrayConvert",
             {{"stype", CV_32FC3}, {"dtype", CV_8UC3}, {"src", ptr(floats)}, {"dst", ptr(bytes)}, {"width", 1},
              {"channels", 3}},
             2);
    // Conversion to bytes truncates, 127.9 to 127, and clamps, -2 to 0 and 300 to 255. The
    // parentheses around the list keep its commas from splitting the macro's arguments.
    QCOMPARE(QVector<int>(bytes, bytes + 6), (QVector<int>{127, 0, 255, 3, 0, 255}));
    float back[6] = {};
    runItems(3, "HDRArrayConvert",
             {{"stype", CV_8UC3}, {"dtype", CV_32FC3}, {"src", ptr(bytes)}, {"dst", ptr(back)}, {"width", 2},
              {"channels", 3}},
             1);
    QCOMPARE(back[0], 127.0f);
    QCOMPARE(back[5], 255.0f);
    // Bytes to bytes is not a handled pair, so the target keeps its 9 instead of getting the 127
    // in the source.
    uchar untouched[6] = {9, 9, 9, 9, 9, 9};
    runItems(1, "HDRArrayConvert",
             {{"stype", CV_8UC3}, {"dtype", CV_8UC3}, {"src", ptr(bytes)}, {"dst", ptr(untouched)}, {"width", 2},
              {"channels", 3}},
             1);
    QCOMPARE(int(untouched[0]), 9);
}

void TestImageStackKernels::weightsOfGreyAndColourPixels()
{
    // A grey pixel and a coloured one; the contrast of both is 2.
    const float src[6] = {0.3f, 0.3f, 0.3f, 0.2f, 0.5f, 0.8f};
    const float contrast[2] = {2.0f, 2.0f};
    float weight[2] = {};
    float sum[2] = {1.0f, 1.0f};
    const QVariantMap map{{"src", ptr(src)},         {"contrast", ptr(contrast)}, {"weight", ptr(weight)},
                          {"weight_sum", ptr(sum)},  {"width", 2},               {"channels", 3},
                          {"wcon", 1.0f},            {"wsat", 1.0f},             {"wexp", 0.0f}};
    runItems(3, "HDRCalcsWeights", map, 1);
    // The grey pixel has no saturation, so its product is 0 and only the small constant is left.
    // It keeps the weight above zero.
    QCOMPARE(weight[0], 1e-12f);
    // The mean of 0.2, 0.5 and 0.8 is 0.5, so the squared deviations are 0.09, 0 and 0.09. Their
    // sum isn't divided by three: the root is about 0.424, and contrast 2 makes the weight about
    // 0.849.
    const float saturation = float(std::sqrt(double(0.09f + 0.0f + 0.09f)));
    QVERIFY(std::abs(weight[1] - (saturation * 2.0f + 1e-12f)) < 1e-5f);
    // The sum is added to, not overwritten, so that several pictures can share it. It started at 1
    // to show this.
    QCOMPARE(sum[1], 1.0f + weight[1]);
}

void TestImageStackKernels::applyWeightsAndMultiply()
{
    float image[6] = {1, 2, 3, 4, 5, 6};
    const float weight[2] = {0.5f, 2.0f};
    // One weight serves all three channels of a pixel: row 0 is halved, row 1 doubled. The
    // multiply below works in place on that result, so the last value goes from 12 to 24.
    runItems(2, "HDRApplyWeights", {{"image", ptr(image)}, {"weight", ptr(weight)}, {"width", 1}}, 2);
    QCOMPARE(QVector<float>(image, image + 6), (QVector<float>{0.5f, 1, 1.5f, 8, 10, 12}));
    runItems(1, "HDRMultiply", {{"src", ptr(image)}, {"width", 2}, {"value", 2.0f}}, 1);
    QCOMPARE(image[5], 24.0f);
}

void TestImageStackKernels::convolutionReadsMirroredNeighbours()
{
    // A tap on the first position returns the sample two to the left, mirrored.
    cv::Mat taps = (cv::Mat_<float>(5, 1) << 1, 0, 0, 0, 0);
    cv::Mat src(1, 5, CV_32FC1);
    for (int x = 0; x < 5; ++x)
        src.at<float>(0, x) = float(10 + x);
    cv::Mat dst(1, 5, CV_32FC1, cv::Scalar(-1));
    runItems(1, "ImageStacksConv", {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"kernel", ptr(&taps)}, {"direction", 1}},
             1);
    // Positions -2 and -1 read samples 2 and 1, so the left edge sample isn't doubled. Position 4
    // reads sample 2 without any border.
    QCOMPARE(dst.at<float>(0, 0), 12.0f);
    QCOMPARE(dst.at<float>(0, 1), 11.0f);
    QCOMPARE(dst.at<float>(0, 4), 12.0f);
    // The last tap reads two to the right: the edge sample repeats past the end.
    cv::Mat last = (cv::Mat_<float>(5, 1) << 0, 0, 0, 0, 1);
    runItems(1, "ImageStacksConv", {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"kernel", ptr(&last)}, {"direction", 1}},
             1);
    // The right side differs from the left: position 5 reads sample 4 and position 6 reads sample
    // 3. Using one mirror rule for both ends would break one of these checks.
    QCOMPARE(dst.at<float>(0, 3), 14.0f);
    QCOMPARE(dst.at<float>(0, 4), 13.0f);
    // Four channels are not filtered.
    cv::Mat four(2, 2, CV_32FC4, cv::Scalar(1, 1, 1, 1)), out(2, 2, CV_32FC4, cv::Scalar(7, 7, 7, 7));
    runItems(1, "ImageStacksConv", {{"src", ptr(&four)}, {"dst", ptr(&out)}, {"kernel", ptr(&taps)}, {"direction", 0}},
             2);
    QCOMPARE(out.at<cv::Vec4f>(1, 1)[0], 7.0f);
}

void TestImageStackKernels::expandAndReduceTouchEveryOtherPixel()
{
    cv::Mat small(3, 3, CV_32FC3, cv::Scalar(1, 2, 3));
    cv::Mat up = cv::Mat::zeros(6, 6, CV_32FC3);
    runItems(3, "ImageStacksExpand", {{"src", ptr(&small)}, {"dst", ptr(&up)}}, 3);
    // Source pixel (y, x) goes to (2y, 2x) and the pixels between are not written, so they show
    // the zeros the target started with.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            QCOMPARE(up.at<cv::Vec3f>(y, x)[2], (y % 2 == 0 && x % 2 == 0) ? 3.0f : 0.0f);
    cv::Mat five(5, 5, CV_32FC3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            five.at<cv::Vec3f>(y, x) = cv::Vec3f(float(y), float(x), 0);
    cv::Mat down = cv::Mat::zeros(3, 3, CV_32FC3);
    runItems(16, "ImageStacksReduce", {{"src", ptr(&five)}, {"dst", ptr(&down)}}, 3);
    QCOMPARE(down.at<cv::Vec3f>(2, 1), cv::Vec3f(4, 2, 0));
}

// Sizes pick code paths, so changing one may silently drop a case. The largest gives 1701 x 1700
// pixels of 12 bytes, about 34.7 million bytes, just over 32 MB.
void TestImageStackKernels::pyramidDownHalves_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("type");
    QTest::newRow("5 x 5 gives 3 x 3") << 5 << 5 << CV_32FC1;
    QTest::newRow("1 x 1 stays itself") << 1 << 1 << CV_32FC3;
    QTest::newRow("colour 23 x 18") << 23 << 18 << CV_32FC3;
    // Odd and small widths end the four-lane row step at each place.
    QTest::newRow("colour 6 x 19") << 6 << 19 << CV_32FC3;
    QTest::newRow("colour 5 x 4") << 5 << 4 << CV_32FC3;
    // Six inner pixels: the two-pixel step takes them all, none left to the four-lane step.
    QTest::newRow("colour 9 x 16") << 9 << 16 << CV_32FC3;
    // Bands take runs of rows in turn, each run starting its rows afresh.
    QTest::newRow("colour 301 x 40 in runs") << 301 << 40 << CV_32FC3;
    // A level of 32 MB or more is written past the caches.
    QTest::newRow("colour 3402 x 3400 streamed") << 3402 << 3400 << CV_32FC3;
}

// The same filter, borders and edge rules as OpenCV's pyramid, on any band count.
void TestImageStackKernels::pyramidDownHalves()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, type);
    const cv::Mat src = countingMatrix(rows, cols, type);
    const cv::Size size((cols + 1) / 2, (rows + 1) / 2);
    const cv::Mat one = pyramidDown(1, src, size);
    // Bands must agree exactly, so a split may not change the order of the float operations.
    // OpenCV's result may differ by rounding and gets a tolerance.
    QVERIFY(sameMatrix(pyramidDown(16, src, size), one));
    cv::Mat reference;
    cv::pyrDown(src, reference, size);
    QVERIFY(sameMatrix(one, reference, 1e-4));
    if (rows == 1 && cols == 1)
        QVERIFY(sameMatrix(one, src));
    // The filter weights sum to 1, so a flat picture stays flat, borders included.
    const cv::Mat flat(rows, cols, type, cv::Scalar::all(0.75));
    QVERIFY(sameMatrix(pyramidDown(3, flat, size), cv::Mat(size, type, cv::Scalar::all(0.75)), 1e-6));
}

// 2 x 2 to 3 x 3: the last row and column take the 7 : 1 edge rule, and row 2 is d0 of row 1.
void TestImageStackKernels::pyramidUpEdgeRule()
{
    const cv::Mat src = (cv::Mat_<float>(2, 2) << 1, 2, 3, 4);
    // Worked example: widening the rows gives 1.25, 1.5, 1.875 and 3.25, 3.5, 3.875, where 1.875
    // is (1 + 7 * 2) / 8. Then the first column is (6 * 1.25 + 2 * 3.25) / 8 = 1.75, (1.25 + 3.25)
    // / 2 = 2.25 and (1.25 + 7 * 3.25) / 8 = 3. These are exact in float, so no tolerance is
    // needed.
    const cv::Mat expected = (cv::Mat_<float>(3, 3) << 1.75f, 2.0f, 2.375f, 2.25f, 2.5f, 2.875f, 3.0f, 3.25f, 3.625f);
    for (int threads : {1, 3, 16})
        QVERIFY(sameMatrix(pyramidUp(threads, src, cv::Size(3, 3)), expected));
}

void TestImageStackKernels::pyramidUpDoubles()
{
    const cv::Mat src = countingMatrix(9, 12, CV_32FC3);
    // A level of 12 by 9 can come from 24 by 18 or from 23 by 17, as halving rounds up, so both
    // sizes must work on the way back.
    for (const cv::Size size : {cv::Size(24, 18), cv::Size(23, 17)}) {
        const cv::Mat one = pyramidUp(1, src, size);
        QVERIFY(sameMatrix(pyramidUp(16, src, size), one));
        cv::Mat reference;
        cv::pyrUp(src, reference, size);
        QVERIFY(sameMatrix(one, reference, 1e-4));
    }
    const cv::Mat flat(4, 3, CV_32FC3, cv::Scalar::all(2.5));
    QVERIFY(sameMatrix(pyramidUp(3, flat, cv::Size(6, 8)), cv::Mat(8, 6, CV_32FC3, cv::Scalar::all(2.5)), 1e-6));
}

// Image B repeats mirrored over image A; alpha plays no part; bands add into one total.
void TestImageStackKernels::psnrSumsMirroredDifferences()
{
    const QImage a = solid(4, 3, grey(10));
    const QImage b = row({grey(10, 40), grey(40, 200)});
    for (int threads : {1, 3, 16}) {
        // Starts at 0 for each thread count, because the kernel adds to the value it finds.
        double total = 0;
        runKernel(threads, "ImageStacksPSNR", a, {{"image", ptr(&b)}, {"value", ptr(&total)}});
        // Columns 0, 1, 2, 3 of A meet columns 0, 1, 1, 0 of B: 0, 900, 900, 0 on each of 3 rows.
        QCOMPARE(total, 5400.0);
    }
    double same = 0;
    runKernel(3, "ImageStacksPSNR", a, {{"image", ptr(&a)}, {"value", ptr(&same)}});
    QCOMPARE(same, 0.0);
}

void TestImageStackKernels::bilinearResizeRoundsAndClamps()
{
    // Holds one value below 0, one above 255 and a half: they end as 0, 255 and 128.
    cv::Mat src = (cv::Mat_<float>(2, 2) << -10, 265, 127.5f, 127.5f);
    cv::Mat dst = cv::Mat::zeros(3, 3, CV_32FC1);
    runItems(3, "ImageStacksResize", {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"interpolation", 3}}, 3);
    QCOMPARE(dst.at<float>(0, 0), 0.0f);
    QCOMPARE(dst.at<float>(0, 2), 255.0f);
    QCOMPARE(dst.at<float>(2, 2), 128.0f);
    // Interpolation 1 is not handled by this kernel and leaves the target as it was, here all
    // zeros.
    cv::Mat untouched = cv::Mat::zeros(3, 3, CV_32FC1);
    runItems(3, "ImageStacksResize", {{"src", ptr(&src)}, {"dst", ptr(&untouched)}, {"interpolation", 1}}, 3);
    QCOMPARE(cv::countNonZero(untouched), 0);
}

void TestImageStackKernels::zeroClearsOnlyItsRows()
{
    cv::Mat m(4, 3, CV_32FC3, cv::Scalar(5, 5, 5));
    // With no items, not even row 0 may be cleared.
    runItems(1, "ImageStacksZero", {{"dst", ptr(&m)}, {"startN", 0}}, 0);
    QCOMPARE(m.at<cv::Vec3f>(0, 0)[0], 5.0f);
    // The band keeps to a row range chosen here, which a plain item count can't express. The
    // controller is declared first so that it outlives the worker that points to it.
    FilterWorkerController controller(1);
    FilterThreadWorkerController band(0, &controller);
    FilterThreadWorkerReq request;
    request.name = "ImageStacksZero";
    request.bandCount = request.activeBands = 1;
    // endN is exclusive: rows 1 and 2 are cleared, rows 0 and 3 keep their 5.
    request.bands << QVariantMap{{"dst", ptr(&m)}, {"startN", 1}, {"endN", 3}};
    band.worker()->runWorker(&request, 0);
    QCOMPARE(m.at<cv::Vec3f>(0, 2)[0], 5.0f);
    QCOMPARE(m.at<cv::Vec3f>(1, 0)[0], 0.0f);
    QCOMPARE(m.at<cv::Vec3f>(2, 2)[2], 0.0f);
    QCOMPARE(m.at<cv::Vec3f>(3, 0)[0], 5.0f);
}

void TestImageStackKernels::loopBodyRunsEveryIndexOnce_data()
{
    QTest::addColumn<QString>("func");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("runs");
    QTest::newRow("SURFInvoker, 1 band") << "SURFInvoker" << 1 << 1;
    QTest::newRow("WarpPerspectiveInvoker, 16 bands") << "WarpPerspectiveInvoker" << 16 << 1;
    QTest::newRow("BatchDistInvoker, 3 bands") << "BatchDistInvoker" << 3 << 1;
    QTest::newRow("unknown name") << "Invoker" << 3 << 0;
}

void TestImageStackKernels::loopBodyRunsEveryIndexOnce()
{
    QFETCH(QString, func);
    QFETCH(int, threads);
    QFETCH(int, runs);
    // 37 divides evenly by neither 3 nor 16, so a split that loses or repeats the remainder shows
    // up in the counts.
    CountingBody body(37);
    // Converted to the base class before the type is lost in the map, so the stored address is
    // that of the ParallelLoopBody part.
    cv::ParallelLoopBody* invoker = &body;
    runItems(threads, "ImageStacksFunc", {{"func", func}, {"invoker", ptr(invoker)}}, 37);
    for (const auto& hit : body.hits)
        QCOMPARE(hit.load(), runs);
}

void TestImageStackKernels::laplacianResultFollowsIndexMap()
{
    QVector<cv::Mat> levels;
    for (int k = 0; k < 3; ++k)
        levels.append(cv::Mat(4, 5, CV_32FC3, cv::Scalar(k, k + 10, k + 20)));
    // The map holds one 16-bit level number per pixel: level 2 everywhere but in the last pixel,
    // which takes level 1. The kernel gets bare data pointers and a width, so the matrices must be
    // continuous.
    cv::Mat index(4, 5, CV_16UC1, cv::Scalar(2));
    index.at<quint16>(3, 4) = 1;
    cv::Mat out = cv::Mat::zeros(4, 5, CV_32FC3);
    runItems(3, "ISLaplacianResult",
             {{"dst", ptr(out.data)}, {"laplacians", ptr(&levels)}, {"best_re", ptr(index.data)}, {"width", 5}}, 4);
    QCOMPARE(out.at<cv::Vec3f>(0, 0), cv::Vec3f(2, 12, 22));
    QCOMPARE(out.at<cv::Vec3f>(3, 4), cv::Vec3f(1, 11, 21));
}

void TestImageStackKernels::argmaxCancelLeavesZeros()
{
    // The second map wins everywhere, so a written index is 1. If the first one won, written
    // pixels would be 0 and look the same as untouched ones.
    QVector<cv::Mat> maps{cv::Mat(3, 4, CV_32FC1, cv::Scalar(0.1)), cv::Mat(3, 4, CV_32FC1, cv::Scalar(0.9))};
    cv::Mat index = cv::Mat::zeros(3, 4, CV_16UC1);
    runItems(3, "FocusStacksArgmax", {{"src", ptr(&maps)}, {"dst", ptr(&index)}}, 3);
    QCOMPARE(cv::countNonZero(index), 12);
    // Canceled before its first row ends, a band writes that row only.
    cv::Mat canceled = cv::Mat::zeros(3, 4, CV_16UC1);
    QImage dummy = solid(1, 1, 0xff000000u);
    QVERIFY(runCanceled([&](FilterThreadWorker* worker) {
        runSingleBand(worker, "FocusStacksArgmax", dummy, dummy, {{"src", ptr(&maps)}, {"dst", ptr(&canceled)}},
                      "startN", "endN", 3);
    }));
    // One row of four pixels is done; the other two rows still hold their initial zeros.
    QCOMPARE(cv::countNonZero(canceled), 4);
}

QTEST_MAIN(TestImageStackKernels)
#include "tst_imagestackkernels.moc"
