/*
 * Finds SURF keypoints in an integral image and computes their orientation and descriptors.
 * SURFBuildInvoker fills a determinant and a trace map per filter size, SURFFindInvoker then
 * searches those maps for maxima across three neighbouring layers, and SURFInvoker finally works
 * on the keypoints found. The build must be complete before the search starts, because each search
 * also reads the layers below and above its own. The integral image has one row and one column
 * more than the picture, which is why sizes are compared with rows - 1 and cols - 1. Box filters
 * are shared by the Hessian and the orientation step through scaleBoxPattern and boxPatternSum.
 */
#include "tools/stack/ImageStackSurf.h"

#include <opencv2/imgproc.hpp>

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

namespace ImageStacking {

namespace {

// Second derivative filters on a 9 x 9 grid, each box given by two corners and a weight. The
// weights of a filter add up to zero, so an evenly lit area gives no response.
const SurfBoxPattern kDxx[3] = {{0, 2, 3, 7, 1}, {3, 2, 6, 7, -2}, {6, 2, 9, 7, 1}};
const SurfBoxPattern kDyy[3] = {{2, 0, 7, 3, 1}, {2, 3, 7, 6, -2}, {2, 6, 7, 9, 1}};
const SurfBoxPattern kDxy[4] = {{1, 1, 4, 4, 1}, {5, 1, 8, 4, -1}, {1, 5, 4, 8, -1}, {5, 5, 8, 8, 1}};
// Haar filters on a 4 x 4 grid: right half minus left half, and top half minus bottom half. The
// second one is therefore positive upwards, against the direction of the image rows, which
// orient() undoes when it stores the angle.
const SurfBoxPattern kOrientDx[2] = {{0, 0, 2, 4, -1}, {2, 0, 4, 4, 1}};
const SurfBoxPattern kOrientDy[2] = {{0, 0, 4, 2, 1}, {0, 2, 4, 4, -1}};

// Every layer search appends under this one lock, once per layer.
QMutex& keypointMutex()
{
    static QMutex mutex;
    return mutex;
}

int signOf(float v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

} // namespace

// Samples a Gaussian centred on the middle of the row and scales it to a sum of 1. For an even n
// the centre falls between two taps (9.5 for n = 20), so the row stays symmetric. Zero or fewer
// taps give an empty vector; sigma must not be zero.
std::vector<float> gaussianTaps(int n, double sigma)
{
    std::vector<float> taps(std::max(n, 0));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double x = i - (n - 1) * 0.5;
        taps[i] = float(std::exp(-x * x / (2 * sigma * sigma)));
        sum += taps[i];
    }
    for (float& t : taps)
        t = float(t / sum);
    return taps;
}

// Scales a pattern from its base grid to the wanted side and turns the corners into element
// offsets, valid only for an integral image with this stride. The weight is divided by the rounded
// area, which makes responses of different filter sizes comparable. For side 15 the first kDxx box
// becomes x 0..5 and y 3..12, so its weight is 1/45.
void scaleBoxPattern(const SurfBoxPattern* boxes, SurfBox* out, int count, int base, int side, int stride)
{
    const float ratio = float(side) / float(base);
    for (int k = 0; k < count; ++k) {
        const int x1 = nearestInt(ratio * boxes[k].x1);
        const int y1 = nearestInt(ratio * boxes[k].y1);
        const int x2 = nearestInt(ratio * boxes[k].x2);
        const int y2 = nearestInt(ratio * boxes[k].y2);
        out[k].p0 = y1 * stride + x1;
        out[k].p1 = y2 * stride + x1;
        out[k].p2 = y1 * stride + x2;
        out[k].p3 = y2 * stride + x2;
        const int area = (y2 - y1) * (x2 - x1);
        out[k].weight = area != 0 ? boxes[k].weight / float(area) : 0.0f;
    }
}

// Each box sum takes four reads: top left plus bottom right, minus bottom left and top right.
// Starting with a double keeps the sums of large integral values out of int arithmetic.
float boxPatternSum(const int* origin, const SurfBox* boxes, int count)
{
    double d = 0;
    for (int k = 0; k < count; ++k)
        d += (double(origin[boxes[k].p0]) + origin[boxes[k].p3] - origin[boxes[k].p1] - origin[boxes[k].p2]) *
             boxes[k].weight;
    return float(d);
}

void computeHessianLayer(const cv::Mat& sum, int side, int step, cv::Mat& det, cv::Mat& trace)
{
    // A filter larger than the picture has no valid position; both maps are left as they were.
    if (step <= 0 || side > sum.rows - 1 || side > sum.cols - 1)
        return;
    const int stride = int(sum.step1());
    SurfBox dx[3], dy[3], dxy[4];
    scaleBoxPattern(kDxx, dx, 3, 9, side, stride);
    scaleBoxPattern(kDyy, dy, 3, 9, side, stride);
    scaleBoxPattern(kDxy, dxy, 4, 9, side, stride);
    const int samplesY = 1 + (sum.rows - 1 - side) / step;
    const int samplesX = 1 + (sum.cols - 1 - side) / step;
    // The loops step over the filter's top left corner, but the response belongs to its centre.
    // With side 9 and step 1 the filter at pixel 0 is stored in column 4. Cells in the border are
    // not written, so a reader has to keep clear of them.
    const int margin = (side / 2) / step;
    const int* base = sum.ptr<int>(0);
    for (int i = 0; i < samplesY; ++i) {
        const int r = i + margin;
        if (r >= det.rows || r >= trace.rows)
            break;
        float* detRow = det.ptr<float>(r);
        float* traceRow = trace.ptr<float>(r);
        for (int j = 0; j < samplesX; ++j) {
            const int c = j + margin;
            if (c >= det.cols || c >= trace.cols)
                break;
            const int* origin = base + qptrdiff(i) * step * stride + j * step;
            const float vxx = boxPatternSum(origin, dx, 3);
            const float vyy = boxPatternSum(origin, dy, 3);
            const float vxy = boxPatternSum(origin, dxy, 4);
            detRow[c] = vxx * vyy - kSurfDxyWeight * vxy * vxy;
            traceRow[c] = vxx + vyy;
        }
    }
}

// Fits a quadratic to the 3 x 3 x 3 neighbourhood and moves the keypoint to its peak. The first
// index is the layer; in the second, 4 is the centre, 3 and 5 are left and right, 1 and 7 above
// and below. With neighbours 6 and 8 around a 10 along x and no cross terms, the offset is -1 / -6
// = 0.17 samples, or 0.33 pixels at step 2.
bool refineExtremum(const float n9[3][9], int dx, int dy, int ds, cv::KeyPoint& keypoint)
{
    const float b0 = -(n9[1][5] - n9[1][3]) / 2;
    const float b1 = -(n9[1][7] - n9[1][1]) / 2;
    const float b2 = -(n9[2][4] - n9[0][4]) / 2;
    const float dxx = n9[1][3] - 2 * n9[1][4] + n9[1][5];
    const float dyy = n9[1][1] - 2 * n9[1][4] + n9[1][7];
    const float dss = n9[0][4] - 2 * n9[1][4] + n9[2][4];
    const float dxy = (n9[1][8] - n9[1][6] - n9[1][2] + n9[1][0]) / 4;
    const float dxs = (n9[2][5] - n9[2][3] - n9[0][5] + n9[0][3]) / 4;
    const float dys = (n9[2][7] - n9[2][1] - n9[0][7] + n9[0][1]) / 4;

    // Cramer's rule on the symmetric 3 x 3 system.
    auto det3 = [](float a, float b, float c, float d, float e, float f, float g, float h, float i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const float d = det3(dxx, dxy, dxs, dxy, dyy, dys, dxs, dys, dss);
    float x[3] = {0, 0, 0};
    if (d != 0) {
        x[0] = det3(b0, dxy, dxs, b1, dyy, dys, b2, dys, dss) / d;
        x[1] = det3(dxx, b0, dxs, dxy, b1, dys, dxs, b2, dss) / d;
        x[2] = det3(dxx, dxy, b0, dxy, dyy, b1, dxs, dys, b2) / d;
    }
    // Offsets beyond one sample mean that the peak lies outside the neighbourhood. A zero
    // determinant leaves the offset at zero and is rejected here too. The keypoint has not been
    // changed at this point.
    if ((x[0] == 0 && x[1] == 0 && x[2] == 0) || std::abs(x[0]) > 1 || std::abs(x[1]) > 1 || std::abs(x[2]) > 1)
        return false;
    keypoint.pt.x += x[0] * dx;
    keypoint.pt.y += x[1] * dy;
    // The third offset is in layers, and ds converts it to a filter size, rounded to a whole
    // number.
    keypoint.size = float(nearestInt(keypoint.size + x[2] * ds));
    return true;
}

void findLayerExtrema(const cv::Mat& sum, const std::vector<cv::Mat>& dets, const std::vector<cv::Mat>& traces,
                      const std::vector<int>& sides, const std::vector<int>& steps,
                      std::vector<cv::KeyPoint>& keypoints, int octave, int layer, float threshold, int step)
{
    Q_UNUSED(steps);
    if (layer < 1 || layer + 1 >= int(dets.size()) || step <= 0)
        return;
    const int side = sides[layer];
    const int rowsL = (sum.rows - 1) / step;
    const int colsL = (sum.cols - 1) / step;
    // Taken from the next layer's filter, the largest of the three when sizes ascend, plus one for
    // the neighbour access. With sides 9, 15, 21 and step 1 the margin is 11, so the leftmost read
    // is column 10, the first one the 21 filter writes.
    const int margin = (sides[layer + 1] / 2) / step + 1;
    const cv::Mat* maps[3] = {&dets[layer - 1], &dets[layer], &dets[layer + 1]};
    for (const cv::Mat* m : maps) {
        if (m->rows < rowsL || m->cols < colsL)
            return;
    }
    std::vector<cv::KeyPoint> found;
    for (int i = margin; i < rowsL - margin; ++i) {
        const float* row = dets[layer].ptr<float>(i);
        for (int j = margin; j < colsL - margin; ++j) {
            const float v = row[j];
            // Written as a negation so that a NaN is skipped as well.
            if (!(v > threshold))
                continue;
            float n9[3][9];
            bool isMax = true;
            for (int l = 0; l < 3 && isMax; ++l) {
                for (int dy = -1; dy <= 1; ++dy) {
                    const float* r = maps[l]->ptr<float>(i + dy);
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int c = (dy + 1) * 3 + dx + 1;
                        n9[l][c] = r[j + dx];
                        // The centre must be strictly greater than all 26 neighbours; a plateau of
                        // equal values yields no keypoint.
                        if ((l != 1 || c != 4) && !(v > n9[l][c]))
                            isMax = false;
                    }
                }
            }
            if (!isMax)
                continue;
            // Reverses the shift made in computeHessianLayer to get the filter's corner, then adds
            // half the side. With side 15, step 2 and j = 8 the corner is 2 * (8 - 3) = 10 and the
            // centre 17. The angle of -1 is a placeholder until SURFInvoker runs, and the class id
            // stores the sign of the trace.
            const int y0 = step * (i - (side / 2) / step);
            const int x0 = step * (j - (side / 2) / step);
            cv::KeyPoint kp(float(x0 + (side - 1) * 0.5), float(y0 + (side - 1) * 0.5), float(side), -1.0f, v,
                            octave, signOf(traces[layer].ptr<float>(i)[j]));
            if (refineExtremum(n9, step, step, side - sides[layer - 1], kp))
                found.push_back(kp);
        }
    }
    // Collecting locally first keeps the lock out of the pixel loops. Layers searched in parallel
    // append in whatever order they finish.
    if (found.empty())
        return;
    QMutexLocker lock(&keypointMutex());
    keypoints.insert(keypoints.end(), found.begin(), found.end());
}

// Strongest response first, then larger size, higher octave, larger y and smaller x. Going down to
// the coordinates gives a sort the same result whatever order the threads appended in, unless two
// points agree in all five values.
bool KeypointOrder::operator()(const cv::KeyPoint& a, const cv::KeyPoint& b) const
{
    if (a.response != b.response)
        return a.response > b.response;
    if (a.size != b.size)
        return a.size > b.size;
    if (a.octave != b.octave)
        return a.octave > b.octave;
    if (a.pt.y != b.pt.y)
        return a.pt.y > b.pt.y;
    return a.pt.x < b.pt.x;
}

// Stores addresses only, so the arguments must outlive the invoker. The maps have to be allocated
// beforehand, because computeHessianLayer writes into existing rows and creates none.
SURFBuildInvoker::SURFBuildInvoker(const cv::Mat& sum, const std::vector<int>& sides, const std::vector<int>& steps,
                                   std::vector<cv::Mat>& dets, std::vector<cv::Mat>& traces)
    : m_sum(&sum), m_sides(&sides), m_steps(&steps), m_dets(&dets), m_traces(&traces)
{
}

SURFBuildInvoker::~SURFBuildInvoker() = default;

void SURFBuildInvoker::operator()(const cv::Range& range) const
{
    // Layer i touches only its own two maps, so layers can be computed in parallel without a lock.
    for (int i = range.start; i < range.end; ++i)
        computeHessianLayer(*m_sum, (*m_sides)[i], (*m_steps)[i], (*m_dets)[i], (*m_traces)[i]);
}

SURFFindInvoker::SURFFindInvoker(const cv::Mat& sum, const cv::Mat& maskSum, const std::vector<cv::Mat>& dets,
                                 const std::vector<cv::Mat>& traces, const std::vector<int>& sides,
                                 const std::vector<int>& steps, const std::vector<int>& middleIndices,
                                 std::vector<cv::KeyPoint>& keypoints, int middleLayers, float threshold)
    : m_sum(&sum), m_maskSum(&maskSum), m_dets(&dets), m_traces(&traces), m_sides(&sides), m_steps(&steps),
      m_middleIndices(&middleIndices), m_keypoints(&keypoints), m_middleLayers(middleLayers),
      m_threshold(threshold)
{
}

SURFFindInvoker::~SURFFindInvoker() = default;

void SURFFindInvoker::operator()(const cv::Range& range) const
{
    for (int m = range.start; m < range.end; ++m) {
        // The range counts searchable layers, not all layers; m_middleIndices translates to the
        // real index. With 3 middle layers per octave, m = 4 belongs to octave 1.
        const int layer = (*m_middleIndices)[m];
        const int octave = m_middleLayers > 0 ? m / m_middleLayers : 0;
        findLayerExtrema(*m_sum, *m_dets, *m_traces, *m_sides, *m_steps, *m_keypoints, octave, layer, m_threshold,
                         (*m_steps)[layer]);
    }
}

// Precomputes the weights that are the same for every keypoint: the sample positions inside a
// circle with their Gaussian weights for orient(), and the Gaussian over the patch for describe().
// operator() only reads them, so parallel ranges can share one invoker.
SURFInvoker::SURFInvoker(const cv::Mat& image, const cv::Mat& sum, std::vector<cv::KeyPoint>& keypoints,
                         cv::Mat* descriptors, bool extended, bool upright)
    : m_image(&image), m_sum(&sum), m_keypoints(&keypoints), m_descriptors(descriptors), m_extended(extended),
      m_upright(upright)
{
    const std::vector<float> g13 = gaussianTaps(2 * kSurfOrientationRadius + 1, 2.5);
    m_apt.reserve(kSurfOrientationSlots);
    m_aptw.reserve(kSurfOrientationSlots);
    const int r = kSurfOrientationRadius;
    for (int i = -r; i <= r; ++i) {
        for (int j = -r; j <= r; ++j) {
            // Keeps grid points inside the circle. Their number must not exceed
            // kSurfOrientationSlots, the fixed size of the stack arrays in orient().
            if (i * i + j * j <= r * r) {
                m_apt.emplace_back(i, j);
                m_aptw.push_back(g13[i + r] * g13[j + r]);
            }
        }
    }
    m_orientationSamples = int(m_apt.size());
    const std::vector<float> g20 = gaussianTaps(kSurfPatchSize, 3.3);
    m_dw.resize(kSurfPatchSize * kSurfPatchSize);
    for (int y = 0; y < kSurfPatchSize; ++y)
        for (int x = 0; x < kSurfPatchSize; ++x)
            m_dw[y * kSurfPatchSize + x] = g20[y] * g20[x];
}

SURFInvoker::~SURFInvoker() = default;

// The dominant direction of the Haar responses around the point; false when no sample fits.
bool SURFInvoker::orient(cv::KeyPoint& kp, float s) const
{
    const cv::Mat& sum = *m_sum;
    // Always even, so the two halves of the Haar filters meet exactly in the middle and have equal
    // areas. A keypoint of size 27 has s = 3.6 and g = 14.
    const int g = 2 * nearestInt(2 * s);
    const int stride = int(sum.step1());
    SurfBox dx[2], dy[2];
    scaleBoxPattern(kOrientDx, dx, 2, 4, g, stride);
    scaleBoxPattern(kOrientDy, dy, 2, 4, g, stride);
    float xs[kSurfOrientationSlots], ys[kSurfOrientationSlots];
    int n = 0;
    const int* base = sum.ptr<int>(0);
    for (int k = 0; k < m_orientationSamples; ++k) {
        const int x = nearestInt(kp.pt.x + m_apt[k].x * s - (g - 1) * 0.5f);
        const int y = nearestInt(kp.pt.y + m_apt[k].y * s - (g - 1) * 0.5f);
        // The filter reads up to row y + g and column x + g of the integral image; samples that
        // would leave it are dropped.
        if (y < 0 || y >= sum.rows - g || x < 0 || x >= sum.cols - g)
            continue;
        const int* origin = base + qptrdiff(y) * stride + x;
        xs[n] = boxPatternSum(origin, dx, 2) * m_aptw[k];
        ys[n] = boxPatternSum(origin, dy, 2) * m_aptw[k];
        ++n;
    }
    if (n == 0)
        return false;
    const cv::Mat mx(1, n, CV_32F, xs), my(1, n, CV_32F, ys);
    cv::Mat angles;
    cv::phase(mx, my, angles, true);
    const float* ang = angles.ptr<float>(0);
    float bestX = 0, bestY = 0, best = 0;
    // A window about 60 degrees wide turns in steps of 5, and the direction with the longest
    // summed vector wins. The test above 330 handles the wrap: at d = 0 a response at 350 degrees
    // differs by 350 and is still counted.
    for (int d = 0; d < 360; d += 5) {
        float sx = 0, sy = 0;
        for (int t = 0; t < n; ++t) {
            const int diff = std::abs(nearestInt(ang[t]) - d);
            if (diff < 30 || diff > 330) {
                sx += xs[t];
                sy += ys[t];
            }
        }
        const float len = sx * sx + sy * sy;
        if (len > best) {
            best = len;
            bestX = sx;
            bestY = sy;
        }
    }
    // The minus converts the upward positive response to image coordinates, where y grows
    // downwards, as describe() expects.
    kp.angle = cv::fastAtan2(-bestY, bestX);
    return true;
}

// Samples an m x m window around the keypoint, turned to its angle, shrinks it to a small patch
// and sums weighted gradients over 4 x 4 cells into a vector of unit length. The window buffer
// must hold m * m bytes and row 64 floats, or 128 in extended mode.
void SURFInvoker::describe(const cv::KeyPoint& kp, float s, uchar* window, float* row) const
{
    const cv::Mat& img = *m_image;
    const int m = int(21 * s);
    const float o = -(m - 1) * 0.5f;
    if (m_upright) {
        // The same sampling as the branch below at 270 degrees, where columns run up the picture
        // and rows run to the right. It needs no trigonometry and no interpolation; positions
        // outside repeat the border pixel.
        const int cy = nearestInt(kp.pt.y - o);
        const int cx = nearestInt(kp.pt.x + o);
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < m; ++j) {
                const int y = std::clamp(cy - j, 0, img.rows - 1);
                const int x = std::clamp(cx + i, 0, img.cols - 1);
                window[i * m + j] = img.ptr<uchar>(y)[x];
            }
        }
    } else {
        const float theta = kp.angle * 0.017453292f;
        const float sd = -std::sin(theta);
        const float cd = std::cos(theta);
        // Start of the window: half its extent back from the keypoint along both turned axes. The
        // inner loop then walks along the angle and the outer one at right angles to it.
        float startX = kp.pt.x + o * cd + o * sd;
        float startY = kp.pt.y - o * sd + o * cd;
        for (int i = 0; i < m; ++i) {
            double px = startX, py = startY;
            for (int j = 0; j < m; ++j) {
                const int ix = int(std::floor(px));
                const int iy = int(std::floor(py));
                uchar value;
                // Bilinear interpolation needs the pixel to the right and the one below, so the
                // last row and column fall to the clamped nearest pixel instead.
                if (ix >= 0 && ix < img.cols - 1 && iy >= 0 && iy < img.rows - 1) {
                    const float a = float(px - ix);
                    const float b = float(py - iy);
                    const uchar* r0 = img.ptr<uchar>(iy) + ix;
                    const uchar* r1 = img.ptr<uchar>(iy + 1) + ix;
                    value = uchar(std::clamp(nearestInt(r0[0] * (1 - a) * (1 - b) + r0[1] * a * (1 - b) +
                                                        r1[0] * (1 - a) * b + r1[1] * a * b),
                                             0, 255));
                } else {
                    const int y = std::clamp(nearestInt(py), 0, img.rows - 1);
                    const int x = std::clamp(nearestInt(px), 0, img.cols - 1);
                    value = img.ptr<uchar>(y)[x];
                }
                window[i * m + j] = value;
                px += cd;
                py -= sd;
            }
            startX += sd;
            startY += cd;
        }
    }

    const cv::Mat win(m, m, CV_8U, window);
    cv::Mat patch;
    // One row and column more than the gradient grid, since each gradient reads the next pixel in
    // both directions.
    cv::resize(win, patch, cv::Size(kSurfPatchSize + 1, kSurfPatchSize + 1), 0, 0, cv::INTER_AREA);

    float gx[kSurfPatchSize * kSurfPatchSize], gy[kSurfPatchSize * kSurfPatchSize];
    for (int y = 0; y < kSurfPatchSize; ++y) {
        const uchar* p0 = patch.ptr<uchar>(y);
        const uchar* p1 = patch.ptr<uchar>(y + 1);
        for (int x = 0; x < kSurfPatchSize; ++x) {
            const float w = m_dw[y * kSurfPatchSize + x];
            // Each gradient is the difference of two pixel pairs in a 2 x 2 block, weighted to
            // count less towards the patch edge.
            gx[y * kSurfPatchSize + x] = (float(p0[x + 1]) - p0[x] + p1[x + 1] - p1[x]) * w;
            gy[y * kSurfPatchSize + x] = (float(p1[x]) - p0[x] + p1[x + 1] - p0[x + 1]) * w;
        }
    }

    const int length = m_extended ? 128 : 64;
    std::fill(row, row + length, 0.0f);
    float* v = row;
    for (int a = 0; a < 4; ++a) {
        for (int c = 0; c < 4; ++c) {
            // Four cells of 5 samples cover 20 per axis, which kSurfPatchSize has to match.
            for (int y = a * 5; y < a * 5 + 5; ++y) {
                for (int x = c * 5; x < c * 5 + 5; ++x) {
                    const float ddx = gx[y * kSurfPatchSize + x];
                    const float ddy = gy[y * kSurfPatchSize + x];
                    if (m_extended) {
                        // Extended mode splits each sum by the sign of the other gradient, 8
                        // values per cell instead of 4. With ddx = 3 and ddy = -2, v[2] and v[3]
                        // gain 3, v[4] loses 2 and v[5] gains 2.
                        if (ddy >= 0) {
                            v[0] += ddx;
                            v[1] += std::abs(ddx);
                        } else {
                            v[2] += ddx;
                            v[3] += std::abs(ddx);
                        }
                        if (ddx >= 0) {
                            v[4] += ddy;
                            v[5] += std::abs(ddy);
                        } else {
                            v[6] += ddy;
                            v[7] += std::abs(ddy);
                        }
                    } else {
                        v[0] += ddx;
                        v[1] += ddy;
                        v[2] += std::abs(ddx);
                        v[3] += std::abs(ddy);
                    }
                }
            }
            v += m_extended ? 8 : 4;
        }
    }
    double squares = 0;
    for (int k = 0; k < length; ++k)
        squares += double(row[k]) * row[k];
    // Unit length takes out contrast differences between frames. The tiny addend avoids a division
    // by zero, so a flat patch keeps an all-zero row.
    const float scale = float(1.0 / (std::sqrt(squares) + std::ldexp(1.0, -52)));
    for (int k = 0; k < length; ++k)
        row[k] *= scale;
}

void SURFInvoker::operator()(const cv::Range& range) const
{
    std::vector<cv::KeyPoint>& keypoints = *m_keypoints;
    // Sizes the buffer once for the largest keypoint of the range. A size of 9 gives 21 * 1.2 =
    // 25.2, rounded up to 26, while its window uses 25.
    float largest = 0;
    for (int k = range.start; k < range.end; ++k)
        largest = std::max(largest, keypoints[k].size);
    const int side = std::max(int(std::ceil(21 * largest * 1.2f / 9.0f)), 1);
    std::vector<uchar> window(size_t(side) * side);

    for (int k = range.start; k < range.end; ++k) {
        cv::KeyPoint& kp = keypoints[k];
        const float s = kp.size * 1.2f / 9.0f;
        const int g = 2 * nearestInt(2 * s);
        if (m_sum->rows < g || m_sum->cols < g) {
            // A size of -1 marks a keypoint as rejected. It stays in the vector, because
            // descriptor row k belongs to keypoint k and other ranges work on the same vector;
            // removal has to wait until all ranges are done.
            kp.size = -1;
            continue;
        }
        if (m_upright) {
            kp.angle = 270;
        } else if (!orient(kp, s)) {
            kp.size = -1;
            continue;
        }
        // Without a descriptor matrix the run only sets the angles.
        if (!m_descriptors || m_descriptors->empty())
            continue;
        const int m = int(21 * s);
        if (size_t(m) * m > window.size())
            window.resize(size_t(m) * m);
        describe(kp, s, window.data(), m_descriptors->ptr<float>(k));
    }
}

} // namespace ImageStacking
