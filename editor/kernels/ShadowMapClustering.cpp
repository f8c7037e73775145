/*
 * Reduces pixels to a few mean colours and picks the brightest of them. Colours travel as rows of
 * three floats: extractReflectedPatch or a whole image supplies them, clusterPatchMeans or
 * sampleUniquePixels with clusterMeans turns them into one mean per row, and brightestCluster or
 * storeBrightestMean ranks those rows by channel sum. shadowGridSize and storeBrightestMean must
 * use the same stride, or blocks land in the wrong cells or outside the map.
 */
#include "editor/kernels/ShadowMapClustering.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <unordered_set>

namespace {

// A mixture starts from k-means centres, which OpenCV draws with the calling thread's own
// generator; its state moves with every draw on that thread, so a block would cluster by what
// the thread did before (an earlier run, another band). Every fit starts from one seed, and the
// thread gets its state back afterwards.
class FixedClusterSeed {
public:
    // The member is initialised before the body runs, so the old state is saved before the new
    // seed replaces it.
    FixedClusterSeed() : m_saved(cv::theRNG()) { cv::theRNG() = cv::RNG(10); }
    ~FixedClusterSeed() { cv::theRNG() = m_saved; }
    // A copy would put the saved state back a second time, at a moment of its own.
    FixedClusterSeed(const FixedClusterSeed&) = delete;
    FixedClusterSeed& operator=(const FixedClusterSeed&) = delete;

private:
    cv::RNG m_saved;
};

} // namespace

void shadowGridSize(int width, int height, int stride, int* columns, int* rows)
{
    // Width 100 with stride 32 gives 3 + 1 = 4 columns, at 0, 32, 64 and 96, while width 96 gives
    // 3. A width of 0 gives none.
    const float s = float(stride);
    *columns = int(std::floor(float(width - 1) / s)) + 1;
    *rows = int(std::floor(float(height - 1) / s)) + 1;
}

int reflectIndex(int v, int n)
{
    if (n <= 0)
        return 0;
    const int a = std::abs(v);
    if (a < n)
        return a;
    // With n = 10, 10 maps to 9 and 11 to 8. The final modulo keeps the result below n however far
    // out v lies.
    return (2 * n - (a % (2 * n)) - 1) % n;
}

bool extractReflectedPatch(int x, int y, cv::Mat& patch, const cv::Mat& image, int width, int height,
                           int blockSize, int channels)
{
    // An odd size is centred: 5 covers x - 2 to x + 2. An even size reaches one further to the
    // left: 4 covers x - 2 to x + 1.
    const int half = int(std::floor(blockSize * 0.5));
    if (blockSize < 1)
        return true;
    // A patch that already fits is reused without clearing, so with fewer than three channels the
    // values not copied stay as the caller left them.
    if (patch.rows != blockSize || patch.cols != blockSize || patch.type() != CV_32FC3)
        patch = cv::Mat::zeros(blockSize, blockSize, CV_32FC3);
    const int copied = std::min(channels, 3);
    for (int r = 0; r < blockSize; ++r) {
        const int sy = reflectIndex(y - half + r, height);
        const float* in = image.ptr<float>(sy);
        float* out = patch.ptr<float>(r);
        for (int c = 0; c < blockSize; ++c) {
            const float* p = in + size_t(reflectIndex(x - half + c, width)) * 3;
            for (int k = 0; k < copied; ++k)
                out[c * 3 + k] = p[k];
        }
    }
    return true;
}

cv::Mat sampleUniquePixels(const cv::Mat& image, int count)
{
    const long long total = (long long)image.rows * image.cols;
    // Distinct positions cannot outnumber the pixels: the draw would never end.
    count = int(std::max(0LL, std::min<long long>(count, total)));
    cv::Mat samples(count, 1, CV_32FC3, cv::Scalar::all(-1));
    // With nothing to draw the distribution's upper bound could be -1, below its lower bound,
    // which the standard does not allow.
    if (count > 0) {
        std::mt19937 generator(10);
        std::uniform_int_distribution<long long> pick(0, total - 1);
        std::unordered_set<long long> drawn;
        for (int j = 0; j < count;) {
            const long long p = pick(generator);
            // A repeated position is drawn again without advancing j, so the rows fill without
            // gaps.
            if (!drawn.insert(p).second)
                continue;
            // The position counts pixels row by row: in an image 10 wide, 25 is row 2, column 5.
            const float* in = image.ptr<float>(int(p / image.cols)) + size_t(p % image.cols) * 3;
            float* out = samples.ptr<float>(j);
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            ++j;
        }
    }
    // Turns one column of three-channel pixels into three single-channel columns, the layout EM
    // trains on: one sample per row.
    return samples.reshape(1);
}

cv::Mat clusterMeans(const cv::Mat& samples, int channels, int clusters, int maxIterations, double epsilon)
{
    cv::Ptr<cv::ml::EM> model = cv::ml::EM::create();
    model->setClustersNumber(clusters);
    model->setCovarianceMatrixType(cv::ml::EM::COV_MAT_DIAGONAL);
    model->setTermCriteria(cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, maxIterations, epsilon));
    {
        // The scope ends right after training, so the thread's generator is restored before the
        // means are read, and also when training throws.
        const FixedClusterSeed seed;
        model->trainEM(samples, cv::noArray(), cv::noArray(), cv::noArray());
    }
    cv::Mat means;
    // EM returns its means as doubles, one row per cluster. Reshaping packs a row's values into
    // channels, and the conversion gives the floats that the ranking functions read.
    model->getMeans().reshape(channels).convertTo(means, CV_32F);
    model.release();
    return means;
}

void clusterPatchMeans(cv::Ptr<cv::ml::EM> model, const cv::Mat& patch, const int* sampleIndices, int sampleCount,
                       int blockSize, int channels, cv::Mat& means)
{
    cv::Mat samples(sampleCount, 1, CV_32FC3, cv::Scalar::all(-1));
    const int cells = blockSize * blockSize;
    for (int i = 0; i < sampleCount; ++i) {
        const int index = sampleIndices[i];
        // An index outside the patch leaves its row at -1 in all three channels; the row still
        // counts as a sample.
        if (index < 0 || index >= cells)
            continue;
        const float* in = patch.ptr<float>(index / blockSize) + size_t(index % blockSize) * 3;
        float* out = samples.ptr<float>(i);
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }
    {
        const FixedClusterSeed seed;
        // Cluster count, covariance type and stopping rule are those the caller set on the model;
        // nothing here changes them.
        model->trainEM(samples.reshape(1), cv::noArray(), cv::noArray(), cv::noArray());
    }
    model->getMeans().reshape(channels).convertTo(means, CV_32F);
    // Drops only this function's reference, as the pointer came by value; the caller's own pointer
    // stays usable.
    model.release();
}

int brightestCluster(const cv::Mat& means, int channels, int clusters)
{
    int best = -1;
    // Starting below zero lets a black mean with sum 0 win, while a mean of -1 in every channel
    // cannot.
    float bestSum = -1;
    for (int row = 0; row < std::min(clusters, means.rows); ++row) {
        const float* m = means.ptr<float>(row);
        float sum = 0;
        for (int k = 0; k < channels; ++k)
            sum += m[k];
        if (sum > bestSum) {
            bestSum = sum;
            best = row;
        }
    }
    return best;
}

void storeBrightestMean(int x, int y, const cv::Mat& means, cv::Mat& shadowMap, int clusters, int channels,
                        int stride)
{
    const float s = float(stride);
    // Rounds x / stride up: with stride 32, 0 gives column 0 and 64 gives floor(63 / 32) + 1 = 2.
    const int column = int(std::floor(float(x - 1) / s)) + 1;
    const int row = int(std::floor(float(y - 1) / s)) + 1;
    if (column < 0 || row < 0 || column >= shadowMap.cols || row >= shadowMap.rows)
        return;
    const int copied = std::min(channels, shadowMap.channels());
    float* cell = shadowMap.ptr<float>(row) + size_t(column) * shadowMap.channels();
    // Unlike brightestCluster, this starts at 0, so a black mean is not stored.
    float best = 0;
    for (int r = 0; r < std::min(clusters, means.rows); ++r) {
        const float* m = means.ptr<float>(r);
        float sum = 0;
        for (int k = 0; k < channels; ++k)
            sum += m[k];
        if (sum > best) {
            // The cell is overwritten whenever a brighter mean turns up, so it ends with the
            // brightest, or the earliest of equals.
            for (int k = 0; k < copied; ++k)
                cell[k] = m[k];
            best = sum;
        }
    }
}
