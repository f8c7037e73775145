/*
 * Checks the building blocks that estimate paper colour for a shadow map: mirrored indexing, grid
 * size, patch extraction, pixel sampling, clustering, and storing the brightest cluster's mean in
 * a grid cell. Each block is tested on small matrices with known answers. One test chains the
 * clustering steps from a patch to the stored cell, the others take a block or two alone.
 */
#include "editor/kernels/ShadowMapClustering.h"

#include <QtTest>

namespace {

// A float image whose pixel (x, y) is (x, y, x + y).
cv::Mat ramp(int width, int height)
{
    // cv::Mat takes rows before columns, and at() takes y before x. The first two channels hold
    // the position, so comparing two pixels tells whether they come from the same place.
    cv::Mat image(height, width, CV_32FC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at<cv::Vec3f>(y, x) = cv::Vec3f(float(x), float(y), float(x + y));
    return image;
}

} // namespace

class TestShadowMapClustering : public QObject {
    Q_OBJECT
private slots:
    void reflect_data();
    void reflect();
    void gridSize_data();
    void gridSize();
    void patchAtTheCornerMirrors();
    void samplesRepeatAndDiffer();
    void clustersFindThePaper();
    void brightest();
    void storeKeepsDarkCells();
};

void TestShadowMapClustering::reflect_data()
{
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");
    // The two ends behave differently. Below zero the index mirrors about 0 without repeating it,
    // so -3 gives 3. Past the end the edge is repeated, following 2n - 1 - v: for n = 10, index 10
    // gives 9 and 12 gives 7. An empty length gives 0.
    QTest::newRow("-3 in 10 mirrors about 0") << -3 << 10 << 3;
    QTest::newRow("-1 does not repeat 0") << -1 << 10 << 1;
    QTest::newRow("10 repeats the edge") << 10 << 10 << 9;
    QTest::newRow("12 in 10") << 12 << 10 << 7;
    QTest::newRow("inside stays") << 4 << 10 << 4;
    QTest::newRow("empty length") << 5 << 0 << 0;
}

void TestShadowMapClustering::reflect()
{
    QFETCH(int, v);
    QFETCH(int, n);
    QFETCH(int, expected);
    QCOMPARE(reflectIndex(v, n), expected);
}

void TestShadowMapClustering::gridSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("100 x 50 by 10") << 100 << 50 << 10 << 10 << 5;
    // A partly filled cell counts as a full one: 101 / 10 is 10.1, so 11 columns.
    QTest::newRow("a width of 101 adds a column") << 101 << 50 << 10 << 11 << 5;
    QTest::newRow("one pixel") << 1 << 1 << 5 << 1 << 1;
}

void TestShadowMapClustering::gridSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride);
    int columns = 0, rows = 0;
    shadowGridSize(width, height, stride, &columns, &rows);
    QTEST(columns, "columns");
    QTEST(rows, "rows");
}

void TestShadowMapClustering::patchAtTheCornerMirrors()
{
    const cv::Mat image = ramp(10, 8);
    cv::Mat patch;
    QVERIFY(extractReflectedPatch(0, 0, patch, image, 10, 8, 5, 3));
    QCOMPARE(patch.rows, 5);
    QCOMPARE(patch.cols, 5);
    QCOMPARE(patch.type(), CV_32FC3);
    // Half is 2: patch (c, r) shows pixel (|c - 2|, |r - 2|).
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            QCOMPARE(patch.at<cv::Vec3f>(r, c), image.at<cv::Vec3f>(std::abs(r - 2), std::abs(c - 2)));
    // Past the far corner the edge repeats.
    QVERIFY(extractReflectedPatch(9, 7, patch, image, 10, 8, 5, 3));
    // Around (9, 7), patch cell (4, 4) means x = 11 and y = 9. Reflected, they are 19 - 11 = 8 and
    // 15 - 9 = 6. Cell (3, 3) means x = 10 and y = 8, one step outside, which gives the edge pixel
    // (9, 7) again.
    QCOMPARE(patch.at<cv::Vec3f>(4, 4), image.at<cv::Vec3f>(6, 8));
    QCOMPARE(patch.at<cv::Vec3f>(3, 3), image.at<cv::Vec3f>(7, 9));
}

void TestShadowMapClustering::samplesRepeatAndDiffer()
{
    const cv::Mat image = ramp(30, 20);
    const cv::Mat first = sampleUniquePixels(image, 200);
    QCOMPARE(first.rows, 200);
    QCOMPARE(first.cols, 3);
    QCOMPARE(first.channels(), 1);
    // Two calls on the same image must pick the same pixels in the same order, so that results can
    // be repeated.
    QCOMPARE(cv::norm(first, sampleUniquePixels(image, 200), cv::NORM_INF), 0.0);
    // The first two channels are the position, so 200 different pairs mean 200 different pixels.
    QSet<QPair<float, float>> seen;
    for (int i = 0; i < first.rows; ++i)
        seen.insert({first.at<float>(i, 0), first.at<float>(i, 1)});
    QCOMPARE(seen.size(), 200);
    // More than the pixels cannot be distinct: every pixel once.
    QCOMPARE(sampleUniquePixels(ramp(4, 3), 50).rows, 12);
}

void TestShadowMapClustering::clustersFindThePaper()
{
    // Paper 220 with grey ink 40 and a shadow 120.
    cv::Mat samples(90, 3, CV_32F);
    for (int i = 0; i < 90; ++i) {
        // The paper group has 50 rows running evenly from 220 to 224, so its mean is 222. The
        // other two groups have 20 rows each and lie far below it.
        const float level = i < 50 ? 220.0f + float(i % 5) : (i < 70 ? 40.0f + float(i % 3) : 120.0f + float(i % 4));
        samples.at<float>(i, 0) = level;
        samples.at<float>(i, 1) = level + 1;
        samples.at<float>(i, 2) = level - 1;
    }
    const cv::Mat means = clusterMeans(samples, 3, 3, 100, 0.1);
    QCOMPARE(means.rows, 3);
    QCOMPARE(means.type(), CV_32FC3);
    // Clustering gives no fixed order, so the paper is looked up by brightness and not by row
    // number.
    const int paper = brightestCluster(means, 3, 3);
    QVERIFY(paper >= 0);
    QVERIFY(qAbs(means.at<cv::Vec3f>(paper)[0] - 222.0f) < 2.0f);

    cv::Ptr<cv::ml::EM> model = cv::ml::EM::create();
    model->setClustersNumber(3);
    model->setCovarianceMatrixType(cv::ml::EM::COV_MAT_DIAGONAL);
    model->setTermCriteria(cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 100, 0.1));
    cv::Mat patch(6, 6, CV_32FC3, cv::Scalar(200, 200, 200));
    // Cells are numbered row by row: 0 to 11 are dark ink, 12 to 17 shadow, and the remaining 18
    // keep the paper value 200.
    for (int i = 0; i < 12; ++i)
        patch.at<cv::Vec3f>(i / 6, i % 6) = cv::Vec3f(30, 30, 30);
    for (int i = 12; i < 18; ++i)
        patch.at<cv::Vec3f>(i / 6, i % 6) = cv::Vec3f(100, 100, 100);
    // Positions use the same row by row numbers, so 13 is row 2, column 1. The twelve samples hit
    // ink four times, shadow twice and paper six times.
    const int positions[] = {0, 3, 7, 10, 13, 15, 20, 22, 25, 28, 31, 35};
    cv::Mat patchMeans;
    clusterPatchMeans(model, patch, positions, 12, 6, 3, patchMeans);
    QCOMPARE(patchMeans.rows, 3);
    // -1 can't be a stored brightness here, so it marks the cells that were not written.
    cv::Mat map(2, 2, CV_32FC3, cv::Scalar::all(-1));
    // Position (4, 4) with stride 4 is cell (1, 1). The other cells must stay as they were.
    storeBrightestMean(4, 4, patchMeans, map, 3, 3, 4);
    QVERIFY(qAbs(map.at<cv::Vec3f>(1, 1)[0] - 200.0f) < 1.0f);
    QCOMPARE(map.at<cv::Vec3f>(0, 0), cv::Vec3f(-1, -1, -1));
}

void TestShadowMapClustering::brightest()
{
    cv::Mat means(3, 1, CV_32FC3);
    means.at<cv::Vec3f>(0) = cv::Vec3f(10, 10, 10);
    means.at<cv::Vec3f>(1) = cv::Vec3f(50, 0, 0);
    means.at<cv::Vec3f>(2) = cv::Vec3f(0, 0, 50);
    // Two equal sums: the earlier row.
    QCOMPARE(brightestCluster(means, 3, 3), 1);
    QCOMPARE(brightestCluster(means, 3, 0), -1);
    means = cv::Scalar::all(-5);
    // Each sum is -15. A cluster has to be brighter than zero to be chosen, and -1 means that none
    // was.
    QCOMPARE(brightestCluster(means, 3, 3), -1);
}

void TestShadowMapClustering::storeKeepsDarkCells()
{
    cv::Mat means(3, 1, CV_32FC3, cv::Scalar::all(0));
    // The sums are 0, -1 and 0, so no cluster is above zero and the cell must keep its old value.
    means.at<cv::Vec3f>(1) = cv::Vec3f(-4, 2, 1);
    cv::Mat map(3, 3, CV_32FC3, cv::Scalar(7, 8, 9));
    storeBrightestMean(5, 10, means, map, 3, 3, 5);
    // Position (5, 10) with stride 5 is column 1, row 2, which at() takes as (2, 1).
    QCOMPARE(map.at<cv::Vec3f>(2, 1), cv::Vec3f(7, 8, 9));
    means.at<cv::Vec3f>(2) = cv::Vec3f(1, 1, 1);
    storeBrightestMean(5, 10, means, map, 3, 3, 5);
    // The third mean now sums to 3, the first above zero, and replaces the old value.
    QCOMPARE(map.at<cv::Vec3f>(2, 1), cv::Vec3f(1, 1, 1));
}

// The tests call plain functions and need neither an event loop nor an application object.
QTEST_APPLESS_MAIN(TestShadowMapClustering)
#include "tst_shadowmapclustering.moc"
