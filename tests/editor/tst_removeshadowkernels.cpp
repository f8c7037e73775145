/*
 * Checks the shadow removal and float conversion kernels by name, without any page or filter
 * around them. A small worker starts a kernel over a number of items or over image rows, and the
 * kernel reads its input and leaves its results through raw pointers in the parameter map. The
 * tests therefore keep the matrices as locals that outlive the call, and inspect them as soon as
 * it returns. Most cases run on several band counts and expect the same numbers each time; the
 * cancel case uses one band and looks at how far it got.
 */
#include "KernelCancelSupport.h"

#include "common/graphics/HsvColor.h"

#include <QColor>

#include <opencv2/core.hpp>

#include <cfloat>
#include <functional>

// Lets a Vec3f travel in a QVariant, which the addColumn and QFETCH calls of the preserve test
// need.
Q_DECLARE_METATYPE(cv::Vec3f)

namespace {

// Runs one kernel over count items ("startN"/"endN") or, with images, over the rows.
class BandWorker : public FilterWorker {
public:
    // Present to complete the worker interface; the tests start kernels through items() and rows()
    // instead.
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }

    // Hands the kernel a request without images, so whatever it works on must be in the
    // parameters. The count is the length that is split into bands, and the callers pass a number
    // of rows.
    void items(const QString& name, const QVariantMap& parameters, int count)
    {
        FilterThreadWorkerReq request;
        request.name = name;
        runKernelN(&request, parameters, count, 0, 100);
    }

    void rows(const QString& name, const QImage& source, QImage* destination, const QVariantMap& parameters)
    {
        FilterThreadWorkerReq request;
        request.name = name;
        // A kernel that writes to a float buffer from the parameters has no destination image, so
        // a null pointer sets the source alone.
        if (destination)
            request.setImages(source, *destination);
        else
            request.setSourceImage(source);
        runKernelRows(&request, parameters, true, 0, 100);
    }
};

// The same run on 1, 3 and 16 band threads.
void onAnyBands(const std::function<void(BandWorker&, int)>& body)
{
    // One thread gives the undivided run. Sixteen is more than the rows of the smaller images here
    // (3, 5, 6 and 10), so the split also has to cope with fewer rows than threads.
    for (int threads : {1, 3, 16}) {
        FilterWorkerController controller(threads);
        BandWorker worker;
        worker.setController(&controller);
        // A failing QCOMPARE inside the body returns from that lambda alone, so the remaining
        // thread counts still run and report.
        body(worker, threads);
    }
}

// A float matrix of one colour. The order is blue, green, red, the reverse of qRgb, and rows come
// before columns, the reverse of QImage.
cv::Mat flat(int rows, int cols, float b, float g, float r)
{
    return cv::Mat(rows, cols, CV_32FC3, cv::Scalar(b, g, r));
}

} // namespace

class TestRemoveShadowKernels : public QObject {
    Q_OBJECT
private slots:
    void convertToFloats();
    void resultRoundsAndIsOpaque();
    void nearestPixel();
    void normalize();
    void applyMap();
    void preserveFollowsColorUtil_data();
    void preserveFollowsColorUtil();
    void cancelStopsAfterTheFirstRow();
    void shadowMapOnAnyBands();
};

void TestRemoveShadowKernels::convertToFloats()
{
    // Opaque pixels keep their colours unchanged in the premultiplied format, so the floats can be
    // compared with the exact bytes set here.
    QImage source(7, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            source.setPixel(x, y, qRgba(x * 30, y * 40, x + y, 255));
    onAnyBands([&](BandWorker& worker, int) {
        // Filled with -1, which no byte converts to, so a pixel the bands skip shows up.
        cv::Mat image(5, 7, CV_32FC3, cv::Scalar::all(-1));
        // "dst" is the address of the first float, not of the matrix. The kernel sees no row step,
        // which suits a freshly allocated matrix because its rows lie without gaps.
        worker.rows("HDRConvertImage", source, nullptr, {{"dst", ptr(image.ptr<float>())}});
        // Red ends up last: the pixel at x = 6, y = 4 is red 180, green 160, blue 10 and must read
        // back as (10, 160, 180).
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                QCOMPARE(image.at<cv::Vec3f>(y, x), cv::Vec3f(float(x + y), float(y * 40), float(x * 30)));
    });
}

void TestRemoveShadowKernels::resultRoundsAndIsOpaque()
{
    cv::Mat image(3, 4, CV_32FC3);
    // Covers rounding and both clamps in one colour: blue 12.5 rounds up to 13, green -3 stops at
    // 0 and red 300 stops at 255.
    image = cv::Scalar(12.5f, -3.0f, 300.0f);
    // The last pixel, addressed by row and column here but as pixel(3, 2) in the output. 0.49
    // rounds down to 0 and 254.5 up to 255.
    image.at<cv::Vec3f>(2, 3) = cv::Vec3f(0.49f, 254.5f, 128.0f);
    onAnyBands([&](BandWorker& worker, int) {
        QImage output(4, 3, QImage::Format_ARGB32_Premultiplied);
        output.fill(0);
        // "src" is the address of the cv::Mat itself, so the kernel can look at its type. The
        // colours come from there; the image passed as the source is the zeroed output.
        worker.rows("ImageStacksResult", output, &output, {{"src", ptr(&image)}});
        QCOMPARE(output.pixel(0, 0), qRgba(255, 0, 13, 255));
        QCOMPARE(output.pixel(3, 2), qRgba(128, 255, 0, 255));
    });
    // Anything but three floats is left alone.
    cv::Mat bytes(3, 4, CV_8UC3, cv::Scalar::all(9));
    onAnyBands([&](BandWorker& worker, int) {
        QImage output(4, 3, QImage::Format_ARGB32_Premultiplied);
        output.fill(0);
        worker.rows("ImageStacksResult", output, &output, {{"src", ptr(&bytes)}});
        // Zero means that not even the alpha was written: an opaque black pixel would read
        // 0xff000000.
        QCOMPARE(output.pixel(1, 1), 0u);
    });
}

void TestRemoveShadowKernels::nearestPixel()
{
    cv::Mat image = flat(40, 9, 100, 100, 100);
    // The two candidates lie close together, in rows that may fall into different bands. Against
    // the reference, this one has a squared distance of 1 (green differs by 1), the one in row 35
    // has 2, and the grey background has 24681.
    image.at<cv::Vec3f>(31, 4) = cv::Vec3f(200, 190, 180);
    image.at<cv::Vec3f>(35, 2) = cv::Vec3f(201, 190, 180);
    const float ref[3] = {200, 191, 180};
    onAnyBands([&](BandWorker& worker, int threads) {
        // Both results are shared by the bands and start at values that a real pixel replaces.
        float refMin = FLT_MAX;
        int refIndex = -1;
        worker.items("RemoveShadowIndex", {{"image", ptr(&image)}, {"ref", ptr(ref)}, {"refMin", ptr(&refMin)},
                                           {"refIndex", ptr(&refIndex)}, {"width", 9}, {"height", 40},
                                           {"channels", 3}},
                     40);
        // The index counts pixels row by row, so row 31, column 4 of a 9 wide image is 283.
        QCOMPARE(refIndex, 31 * 9 + 4);
        QCOMPARE(refMin, 1.0f);
        // A flat image ties everywhere: the first pixel, whatever the bands.
        cv::Mat even = flat(40, 9, 5, 5, 5);
        // Reset before the second run: the 1.0 left by the first is far below the flat image's
        // distance of 103246.
        refMin = FLT_MAX;
        refIndex = -1;
        worker.items("RemoveShadowIndex", {{"image", ptr(&even)}, {"ref", ptr(ref)}, {"refMin", ptr(&refMin)},
                                           {"refIndex", ptr(&refIndex)}, {"width", 9}, {"height", 40},
                                           {"channels", 3}},
                     40);
        // The thread count is the failure message, because the loop over bands is not visible in
        // the test's name.
        QVERIFY2(refIndex == 0, qPrintable(QString::number(threads)));
    });
}

void TestRemoveShadowKernels::normalize()
{
    const float ref[3] = {200, 100, 50};
    onAnyBands([&](BandWorker& worker, int) {
        // Built anew for each thread count, since the kernel divides the map in place.
        cv::Mat map = flat(20, 6, 100, 100, 100);
        map.at<cv::Vec3f>(3, 2) = cv::Vec3f(0, -5, 25);
        worker.items("RemoveShadowNormalize",
                     {{"shadowMap", ptr(&map)}, {"ref", ptr(ref)}, {"width", 6}, {"height", 20}, {"channels", 3}}, 20);
        // Each channel is divided by its own reference: 100 / 200, 100 / 100 and 100 / 50.
        QCOMPARE(map.at<cv::Vec3f>(19, 5), cv::Vec3f(0.5f, 1.0f, 2.0f));
        // Zero and negative quotients are raised to 0.000001, so that the map can later serve as a
        // divisor. 25 / 50 stays 0.5.
        QCOMPARE(map.at<cv::Vec3f>(3, 2), cv::Vec3f(0.000001f, 0.000001f, 0.5f));
    });
}

void TestRemoveShadowKernels::applyMap()
{
    const cv::Mat map = flat(10, 4, 0.5f, 0.5f, 0.5f);
    onAnyBands([&](BandWorker& worker, int) {
        cv::Mat image = flat(10, 4, 40, 60, 100);
        worker.items("RemoveShadowApplymap", {{"image", ptr(&image)}, {"shadowMap", ptr(&map)}, {"width", 4},
                                              {"height", 10}, {"channels", 3}, {"preserve", false}},
                     10);
        // The photo is divided by the map, so a half doubles it: 40, 60, 100 become 80, 120, 200.
        QCOMPARE(image.at<cv::Vec3f>(9, 3), cv::Vec3f(80, 120, 200));
        // Preserving: hue and saturation of the photo, the divided colour's brightness.
        cv::Mat kept = flat(10, 4, 40, 60, 100);
        worker.items("RemoveShadowApplymap", {{"image", ptr(&kept)}, {"shadowMap", ptr(&map)}, {"width", 4},
                                              {"height", 10}, {"channels", 3}, {"preserve", true}},
                     10);
        const cv::Vec3f p = kept.at<cv::Vec3f>(5, 1);
        const QColor before(100, 60, 40);
        const QColor after(qRound(p[2]), qRound(p[1]), qRound(p[0]));
        QCOMPARE(after.hsvHue(), before.hsvHue());
        // Going back to whole bytes can move the saturation a little, hence the tolerance of 2.
        // Hue and value are compared exactly.
        QVERIFY(qAbs(after.hsvSaturation() - before.hsvSaturation()) <= 2);
        QCOMPARE(after.value(), 200);
    });
}

void TestRemoveShadowKernels::preserveFollowsColorUtil_data()
{
    QTest::addColumn<cv::Vec3f>("pixel");
    QTest::addColumn<cv::Vec3f>("map");
    // Blue, green, red floats as the page holds them.
    QTest::newRow("grey 90 over a half") << cv::Vec3f(90, 90, 90) << cv::Vec3f(0.5f, 0.5f, 0.5f);
    // Tells the order of rounding apart: 100.4 is first rounded to 100, and 100 / 0.45 gives 222.
    // Dividing the unrounded 100.4 would give 223.
    QTest::newRow("fractions divide as rounded bytes") << cv::Vec3f(40.4f, 60.4f, 100.4f)
                                                     << cv::Vec3f(0.45f, 0.45f, 0.45f);
    QTest::newRow("orange under an uneven map") << cv::Vec3f(20.3f, 130.6f, 210.2f) << cv::Vec3f(0.9f, 0.8f, 0.95f);
    QTest::newRow("blue, hue in whole degrees") << cv::Vec3f(201.7f, 64.2f, 33.4f) << cv::Vec3f(0.83f, 0.71f, 0.66f);
    // The brightest channel can change under the map: blue gives 178 / 0.77 = 231, while red gives
    // 163 / 0.61 = 267 and is cut to 255, which becomes the value.
    QTest::newRow("magenta") << cv::Vec3f(177.5f, 12.5f, 163.49f) << cv::Vec3f(0.77f, 0.6f, 0.61f);
    QTest::newRow("dark green") << cv::Vec3f(9.6f, 47.45f, 21.5f) << cv::Vec3f(0.33f, 0.37f, 0.29f);
    // 160 / 0.000001 is 160 million, which still fits an int, so the clamp to 255 works on a valid
    // number.
    QTest::newRow("map at its floor reaches 255") << cv::Vec3f(30, 80, 160)
                                                  << cv::Vec3f(0.000001f, 0.000001f, 0.000001f);
}

// The pixel's hue and saturation from its rounded colour, the value of the rounded colour
// divided by the map, both through the project's conversion.
void TestRemoveShadowKernels::preserveFollowsColorUtil()
{
    QFETCH(cv::Vec3f, pixel);
    QFETCH(cv::Vec3f, map);
    // Halves go up, as the 12.5 to 13 case of the result kernel shows. The same rounding is used
    // before and after the division.
    const auto r = [](float v) { return int(std::floor(v + 0.5f)); };
    int h, s, v;
    ColorUtil::rgbToHsv(r(pixel[2]), r(pixel[1]), r(pixel[0]), &h, &s, &v);
    // Each channel is rounded, divided, rounded again and cut to 255, and then the largest becomes
    // the value. Only this number depends on the map; hue and saturation were taken from the pixel
    // before the division.
    const int value = std::max({std::min(r(float(r(pixel[0])) / map[0]), 255),
                                std::min(r(float(r(pixel[1])) / map[1]), 255),
                                std::min(r(float(r(pixel[2])) / map[2]), 255)});
    int red, green, blue;
    ColorUtil::hsvToRgb(h, s, value, &red, &green, &blue);
    const cv::Mat shadow(6, 3, CV_32FC3, cv::Scalar(map[0], map[1], map[2]));
    onAnyBands([&](BandWorker& worker, int) {
        cv::Mat image(6, 3, CV_32FC3, cv::Scalar(pixel[0], pixel[1], pixel[2]));
        worker.items("RemoveShadowApplymap", {{"image", ptr(&image)}, {"shadowMap", ptr(&shadow)}, {"width", 3},
                                              {"height", 6}, {"channels", 3}, {"preserve", true}},
                     6);
        // The last pixel of the last row, so the final band has to have run. The comparison is
        // exact because the expected colour comes from whole bytes.
        QCOMPARE(image.at<cv::Vec3f>(5, 2), cv::Vec3f(float(blue), float(green), float(red)));
    });
}

void TestRemoveShadowKernels::cancelStopsAfterTheFirstRow()
{
    // Fills the image arguments of the single band run; the matrices in the parameters are what
    // the kernels work on.
    QImage dummy = solid(1, 1, 0xff000000u);
    // Runs a kernel over three rows as one band while its worker is cancelled. With several bands
    // it would not be certain which rows were reached.
    const auto single = [&](const char* kernel, const QVariantMap& parameters) {
        QVERIFY(runCanceled([&](FilterThreadWorker* worker) {
            runSingleBand(worker, kernel, dummy, dummy, parameters, "startN", "endN", 3);
        }));
    };
    const cv::Mat half = flat(3, 4, 0.5f, 0.5f, 0.5f);
    for (bool preserve : {false, true}) {
        cv::Mat image = flat(3, 4, 40, 40, 40);
        single("RemoveShadowApplymap", {{"image", ptr(&image)}, {"shadowMap", ptr(&half)}, {"width", 4},
                                        {"height", 3}, {"channels", 3}, {"preserve", preserve}});
        // The first row is complete up to its last pixel and the next is untouched, so the kernel
        // stops between rows and never within one.
        QCOMPARE(image.at<cv::Vec3f>(0, 3), cv::Vec3f(80, 80, 80));
        QCOMPARE(image.at<cv::Vec3f>(1, 0), cv::Vec3f(40, 40, 40));
    }
    const float ref[3] = {200, 100, 50};
    cv::Mat map = flat(3, 4, 100, 100, 100);
    single("RemoveShadowNormalize", {{"shadowMap", ptr(&map)}, {"ref", ptr(ref)}, {"width", 4}, {"height", 3},
                                     {"channels", 3}});
    QCOMPARE(map.at<cv::Vec3f>(0, 3), cv::Vec3f(0.5f, 1.0f, 2.0f));
    QCOMPARE(map.at<cv::Vec3f>(2, 0), cv::Vec3f(100, 100, 100));
    // The nearest pixel lies in the last row; the cancelled band offers the first row's best.
    cv::Mat image = flat(3, 4, 100, 100, 100);
    // Index 2 differs from the reference by 10 in one channel, a squared distance of 100. The
    // exact match at row 2, column 1 would be index 9 with distance 0, and must not be found.
    image.at<cv::Vec3f>(0, 2) = cv::Vec3f(190, 100, 50);
    image.at<cv::Vec3f>(2, 1) = cv::Vec3f(200, 100, 50);
    float refMin = FLT_MAX;
    int refIndex = -1;
    single("RemoveShadowIndex", {{"image", ptr(&image)}, {"ref", ptr(ref)}, {"refMin", ptr(&refMin)},
                                 {"refIndex", ptr(&refIndex)}, {"width", 4}, {"height", 3}, {"channels", 3}});
    QCOMPARE(refIndex, 2);
    QCOMPARE(refMin, 100.0f);
}

void TestRemoveShadowKernels::shadowMapOnAnyBands()
{
    // Paper 200 with dark ink stripes: every block's brightest cluster is the paper.
    cv::Mat image = flat(60, 50, 200, 200, 200);
    // Every fourth column is dark, so any six neighbouring columns hold one or two dark ones and
    // the paper stays in the majority.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 50; x += 4)
            image.at<cv::Vec3f>(y, x) = cv::Vec3f(30, 30, 30);
    // Nine sample positions, as numOfLocalSamples says, each below the 36 pixels of a 6 x 6 block.
    // Fixed rather than random, so that runs can be compared bit for bit.
    const std::vector<int> positions{0, 5, 9, 14, 17, 22, 26, 31, 33};
    cv::Mat first;
    onAnyBands([&](BandWorker& worker, int threads) {
        // One map pixel for each stride of 5: 60 / 5 rows and 50 / 5 columns. The item count
        // passed below is still the image's 60 rows, not the map's 12.
        cv::Mat map = flat(12, 10, -1, -1, -1);
        worker.items("RemoveShadow", {{"image", ptr(&image)}, {"shadowMap", ptr(&map)}, {"randInd", ptr(positions.data())},
                                      {"stride", 5}, {"blockSize", 6}, {"width", 50}, {"height", 60},
                                      {"channels", 3}, {"numOfClusters", 3}, {"numOfLocalSamples", 9},
                                      {"maxIters", 100}, {"emEps", 0.1f}},
                     60);
        QVERIFY(qAbs(map.at<cv::Vec3f>(0, 0)[0] - 200.0f) < 1.0f);
        QVERIFY(qAbs(map.at<cv::Vec3f>(11, 9)[2] - 200.0f) < 1.0f);
        // Relies on onAnyBands starting with one thread, which fills the reference before the
        // others compare with it. A largest difference of 0.0 demands equal floats, not merely
        // close ones.
        if (threads == 1)
            first = map.clone();
        else
            QCOMPARE(cv::norm(map, first, cv::NORM_INF), 0.0);
    });
}

// No GUI application is needed, since the tests use images and colours but no widgets or windows.
QTEST_GUILESS_MAIN(TestRemoveShadowKernels)
#include "tst_removeshadowkernels.moc"
