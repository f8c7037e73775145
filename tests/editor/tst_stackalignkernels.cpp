/*
 * Runs the ImageStacks kernels by name on small matrices and checks their numbers. ItemWorker
 * opens the way to runKernelN(), and onAnyBands() repeats most checks with 1, 3 and 16 threads, so
 * a result that depends on how the items are divided shows up. For the gray and resize kernels an
 * item is a matrix row; for ImageStacksFunc it is one call of an OpenCV loop body. Matrices and
 * bodies travel as pointers in the parameter map and must outlive the call.
 */
#include "KernelTestSupport.h"

#include <opencv2/core.hpp>

#include <QMutex>

#include <functional>
#include <vector>

namespace {

class ItemWorker : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }

    void items(const QString& name, const QVariantMap& parameters, int count)
    {
        FilterThreadWorkerReq request;
        request.name = name;
        runKernelN(&request, parameters, count, 0, 100);
    }
};

void onAnyBands(const std::function<void(ItemWorker&)>& body)
{
    // Sixteen threads are more than the rows of any matrix used here, which covers the case of
    // fewer items than threads. The worker is declared after the controller and so is destroyed
    // before it.
    for (int threads : {1, 3, 16}) {
        FilterWorkerController controller(threads);
        ItemWorker worker;
        worker.setController(&controller);
        body(worker);
    }
}

// Records every range it is given.
class RecordingBody : public cv::ParallelLoopBody {
public:
    // Several threads may call the body at once, so appending needs the lock. Both members are
    // mutable because OpenCV's operator() is const.
    mutable QMutex mutex;
    mutable std::vector<std::pair<int, int>> ranges;
    void operator()(const cv::Range& range) const override
    {
        QMutexLocker lock(&mutex);
        ranges.emplace_back(range.start, range.end);
    }
};

} // namespace

class TestStackAlignKernels : public QObject {
    Q_OBJECT
private slots:
    void grayOfOnePixel_data();
    void grayOfOnePixel();
    void resizeToSameSizeKeepsPixels_data();
    void resizeToSameSizeKeepsPixels();
    void bilinearResizeRoundsAndClamps();
    void funcRunsEachItemOnce();
    void funcIgnoresUnknownNames();
};

void TestStackAlignKernels::grayOfOnePixel_data()
{
    QTest::addColumn<int>("srcType");
    QTest::addColumn<int>("dstType");
    QTest::addColumn<double>("div");
    QTest::addColumn<double>("expected");
    // The weights are 0.114, 0.587 and 0.299 in channel order: 1.14 + 11.74 + 8.97 = 21.85. Bytes
    // lose the fraction and give 21, not the rounded 22.
    QTest::newRow("8-bit (10, 20, 30) gives 21") << int(CV_8UC3) << int(CV_32FC1) << 1.0 << 21.0;
    QTest::newRow("float (10, 20, 30) gives 21.85") << int(CV_32FC3) << int(CV_32FC1) << 1.0 << 21.85;
    QTest::newRow("float into bytes truncates") << int(CV_32FC3) << int(CV_8UC1) << 1.0 << 21.0;
    QTest::newRow("div 0 counts as 1") << int(CV_8UC3) << int(CV_32FC1) << 0.0 << 21.0;
    QTest::newRow("div 255") << int(CV_32FC3) << int(CV_32FC1) << 255.0 << 21.85 / 255.0;
}

void TestStackAlignKernels::grayOfOnePixel()
{
    QFETCH(int, srcType);
    QFETCH(int, dstType);
    QFETCH(double, div);
    QFETCH(double, expected);
    onAnyBands([&](ItemWorker& worker) {
        cv::Mat src(5, 4, srcType, cv::Scalar(10, 20, 30));
        cv::Mat dst = cv::Mat::zeros(5, 4, dstType);
        worker.items("ImageStacksGray", {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"div", float(div)}}, 5);
        cv::Mat values;
        dst.convertTo(values, CV_64F);
        // The last and the first pixel together show that both ends of the row range were
        // processed.
        QVERIFY(std::abs(values.at<double>(4, 3) - expected) < 1e-5);
        QVERIFY(std::abs(values.at<double>(0, 0) - expected) < 1e-5);
    });
}

void TestStackAlignKernels::resizeToSameSizeKeepsPixels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("interpolation");
    QTest::newRow("bytes nearest") << int(CV_8UC3) << 0;
    QTest::newRow("bytes bilinear") << int(CV_8UC1) << 3;
    QTest::newRow("floats nearest") << int(CV_32FC3) << 0;
    QTest::newRow("floats bilinear") << int(CV_32FC1) << 3;
}

void TestStackAlignKernels::resizeToSameSizeKeepsPixels()
{
    QFETCH(int, type);
    QFETCH(int, interpolation);
    cv::Mat src(7, 9, type);
    cv::randu(src, 0, 255);
    // Whole numbers matter for bilinear floats, because the sampled value is rounded: 12.7 would
    // come back as 13 and differ from the source.
    if (CV_MAT_DEPTH(type) == CV_32F)
        src.forEach<float>([](float& v, const int*) { v = std::floor(v); });
    onAnyBands([&](ItemWorker& worker) {
        cv::Mat dst = cv::Mat::zeros(7, 9, type);
        worker.items("ImageStacksResize", {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"interpolation", interpolation}},
                     7);
        QCOMPARE(cv::norm(src, dst, cv::NORM_INF), 0.0);
    });
}

void TestStackAlignKernels::bilinearResizeRoundsAndClamps()
{
    // Halfway between 0 and 255 rounds up to 128; the last column samples the source's last.
    cv::Mat src = (cv::Mat_<float>(2, 2) << 0, 255, 0, 255);
    onAnyBands([&](ItemWorker& worker) {
        cv::Mat dst = cv::Mat::zeros(2, 3, CV_32FC1);
        worker.items("ImageStacksResize", {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"interpolation", 3}}, 2);
        QCOMPARE(dst.at<float>(0, 0), 0.0f);
        QCOMPARE(dst.at<float>(0, 1), 128.0f);
        QCOMPARE(dst.at<float>(1, 2), 255.0f);
        cv::Mat untouched = cv::Mat::ones(2, 3, CV_32FC1);
        // Interpolation 1 writes nothing, so the matrix keeps its ones.
        worker.items("ImageStacksResize", {{"src", ptr(&src)}, {"dst", ptr(&untouched)}, {"interpolation", 1}}, 2);
        QCOMPARE(untouched.at<float>(0, 1), 1.0f);
    });
}

void TestStackAlignKernels::funcRunsEachItemOnce()
{
    onAnyBands([&](ItemWorker& worker) {
        RecordingBody body;
        const QVariantMap parameters = {{"func", QStringLiteral("SURFInvoker")},
                                        {"invoker", ptr(static_cast<cv::ParallelLoopBody*>(&body))}};
        worker.items("ImageStacksFunc", parameters, 23);
        // Threads finish in no fixed order, so the ranges are sorted before they are compared with
        // (0, 1), (1, 2) up to (22, 23).
        std::sort(body.ranges.begin(), body.ranges.end());
        QCOMPARE(int(body.ranges.size()), 23);
        for (int i = 0; i < 23; ++i)
            QCOMPARE(body.ranges[i], std::make_pair(i, i + 1));
    });
}

void TestStackAlignKernels::funcIgnoresUnknownNames()
{
    FilterWorkerController controller(2);
    ItemWorker worker;
    worker.setController(&controller);
    RecordingBody body;
    // "Invoker" is just the tail of the accepted "SURFInvoker", so a partial match must not be
    // enough to run the body.
    worker.items("ImageStacksFunc",
                 {{"func", QStringLiteral("Invoker")}, {"invoker", ptr(static_cast<cv::ParallelLoopBody*>(&body))}}, 5);
    QVERIFY(body.ranges.empty());
}

QTEST_GUILESS_MAIN(TestStackAlignKernels)
#include "tst_stackalignkernels.moc"
