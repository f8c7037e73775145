#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterWorkerController.h"
#include "editor/workers/TonemapMath.h"

#include <QMutexLocker>

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <new>
#include <vector>

// Visual adaptation and local contrast enhancement, channel by channel: an adaptation curve,
// then a fixed-point iteration whose contrast term is a Gaussian-weighted sum of a polynomial of
// value differences, obtained from seven circular convolutions of the channel's powers.

namespace {

// Polynomial s(d) of the contrast term, lowest power first.
const double kContrastPolynomial[8] = {1.2391e-15, 3.7891, 4.4531e-16, -11.013,
                                       -1.8371e-15, 15.836, 3.1255e-16, -7.7456};
const double kBinomial[8][8] = {
    {1, 0, 0, 0, 0, 0, 0, 0},      {1, 1, 0, 0, 0, 0, 0, 0},        {1, 2, 1, 0, 0, 0, 0, 0},
    {1, 3, 3, 1, 0, 0, 0, 0},      {1, 4, 6, 4, 1, 0, 0, 0},        {1, 5, 10, 10, 5, 1, 0, 0},
    {1, 6, 15, 20, 15, 6, 1, 0},   {1, 7, 21, 35, 35, 21, 7, 1},
};

// The iteration has no bound of its own; it contracts by about 1 / 1.4 a round and settles in
// a few dozen, so a stored action can never keep it going longer than this.
constexpr int kMaxIterations = 200;
constexpr float kLn10 = 2.30258509f;
constexpr float kPi = 3.14159265f;

float within(float v, float low, float high)
{
    return std::isfinite(v) ? std::clamp(v, low, high) : std::clamp(0.0f, low, high);
}

// A constant array has no range to stretch and keeps its values.
void normalizeToRange(float* values, int n, float hi, float lo)
{
    if (n <= 0)
        return;
    const auto [mn, mx] = std::minmax_element(values, values + n);
    const float low = *mn, high = *mx;
    if (!(high - low > 0.0f))
        return;
    const float k = (hi - lo) / (high - low);
    for (int i = 0; i < n; ++i)
        values[i] = (values[i] - low) * k + lo;
}

// Swaps the quadrants, so the centre element (rows / 2, cols / 2) lands on (0, 0).
void fftShift(float* plane, int rows, int cols)
{
    const int r2 = rows / 2, c2 = cols / 2;
    for (int i = 0; i < r2; ++i)
        for (int j = 0; j < c2; ++j) {
            std::swap(plane[qint64(i) * cols + j], plane[qint64(i + r2) * cols + j + c2]);
            std::swap(plane[qint64(i) * cols + j + c2], plane[qint64(i + r2) * cols + j]);
        }
}

float arrayMean(const float* values, int n)
{
    float sum = 0;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    return sum / float(n);
}

// The element of rank (n - 1) / 2; reorders the values.
float medianSelect(float* values, int n)
{
    const int k = (n - 1) / 2;
    std::nth_element(values, values + k, values + n);
    return values[k];
}

void gaussianKernel2D(float* plane, int rows, int cols, float sigma)
{
    const float norm = 1.0f / (std::sqrt(2.0f * kPi) * sigma + 1e-6f);
    const int r2 = rows / 2, c2 = cols / 2;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const float di = float(i - r2), dj = float(j - c2);
            plane[qint64(i) * cols + j] = fastExp(-(di * di + dj * dj) / (2.0f * sigma * sigma)) * norm;
        }
}

void multiplyComplexArrays(fftwf_complex* a, const fftwf_complex* b, qint64 count)
{
    for (qint64 i = 0; i < count; ++i) {
        const std::complex<float> p = std::complex<float>(a[i][0], a[i][1]) * std::complex<float>(b[i][0], b[i][1]);
        a[i][0] = p.real();
        a[i][1] = p.imag();
    }
}

// FFTW buffers freed on every way out.
template <class T>
class FftwBuffer {
public:
    explicit FftwBuffer(size_t count)
        : m_data(static_cast<T*>(fftwf_malloc(std::max<size_t>(count, 1) * sizeof(T))))
    {
        if (!m_data)
            throw std::bad_alloc();
    }
    ~FftwBuffer() { fftwf_free(m_data); }
    FftwBuffer(const FftwBuffer&) = delete;
    FftwBuffer& operator=(const FftwBuffer&) = delete;
    T* get() const { return m_data; }

private:
    T* m_data;
};

// The plans of one call; the planner is global to the process, so making and destroying plans
// holds the controller's shared lock.
class FftwPlans {
public:
    explicit FftwPlans(QMutex* lock)
        : m_lock(lock)
    {
    }
    ~FftwPlans()
    {
        QMutexLocker locker(m_lock);
        for (fftwf_plan plan : m_plans)
            fftwf_destroy_plan(plan);
    }
    FftwPlans(const FftwPlans&) = delete;
    FftwPlans& operator=(const FftwPlans&) = delete;

    // Wisdom first; measuring (which overwrites the buffers) only where `measure` allows it,
    // else estimating, which leaves them alone.
    fftwf_plan forward(int rows, int cols, float* in, fftwf_complex* out, bool measure)
    {
        QMutexLocker locker(m_lock);
        fftwf_plan plan = fftwf_plan_dft_r2c_2d(rows, cols, in, out, FFTW_WISDOM_ONLY);
        if (!plan)
            plan = fftwf_plan_dft_r2c_2d(rows, cols, in, out, measure ? FFTW_MEASURE : FFTW_ESTIMATE);
        return keep(plan);
    }
    fftwf_plan inverse(int rows, int cols, fftwf_complex* in, float* out, bool measure)
    {
        QMutexLocker locker(m_lock);
        fftwf_plan plan = fftwf_plan_dft_c2r_2d(rows, cols, in, out, FFTW_WISDOM_ONLY);
        if (!plan)
            plan = fftwf_plan_dft_c2r_2d(rows, cols, in, out, measure ? FFTW_MEASURE : FFTW_ESTIMATE);
        return keep(plan);
    }

private:
    fftwf_plan keep(fftwf_plan plan)
    {
        if (!plan)
            throw std::bad_alloc();
        m_plans.push_back(plan);
        return plan;
    }

    QMutex* m_lock;
    std::vector<fftwf_plan> m_plans;
};

bool isFlat(const float* values, qint64 n)
{
    return std::all_of(values, values + n, [&](float v) { return std::max(v, 0.0f) == std::max(values[0], 0.0f); });
}

} // namespace

bool FilterTonemappingEngine::ferradansTonemap(Array2D<float>& redPlane, Array2D<float>& greenPlane,
                                               Array2D<float>& bluePlane, float rho, float alpha)
{
    Array2D<float>* planes[3] = {&redPlane, &greenPlane, &bluePlane};
    const int rows = int(redPlane.rows), cols = int(redPlane.cols);
    const qint64 n = qint64(rows) * cols;
    if (n <= 0 || !redPlane.data || !greenPlane.data || !bluePlane.data)
        return true;
    const qint64 spectrum = qint64(rows) * (cols / 2 + 1);
    const size_t count = size_t(n), halfCount = size_t(spectrum);
    const float fn = float(n);

    // A channel without any contrast has nothing to adapt or enhance (the rounding of the
    // transforms would otherwise be stretched into noise) and keeps its values.
    bool active[3];
    for (int c = 0; c < 3; ++c)
        active[c] = !isFlat(planes[c]->data, n);
    if (!active[0] && !active[1] && !active[2])
        return true;

    std::vector<float> P[3], O[3];
    float mu[3] = {0, 0, 0}, mean[3] = {0, 0, 0};
    {
        std::vector<float> scratch(count);
        for (int c = 0; c < 3; ++c) {
            if (!active[c])
                continue;
            P[c].resize(count);
            const float* in = planes[c]->data;
            for (qint64 i = 0; i < n; ++i)
                P[c][size_t(i)] = std::max(in[i], 0.0f) + 1e-6f;
            std::copy(P[c].begin(), P[c].end(), scratch.begin());
            const float median = medianSelect(scratch.data(), int(n));
            const float average = arrayMean(scratch.data(), int(n));
            mu[c] = std::pow(average, 0.5f) * std::pow(median, 0.5f);
            O[c] = P[c];
        }
    }
    const float semiSaturation = std::pow(10.0f, 1.2f);
    for (int c = 0; c < 3; ++c) {
        if (!active[c])
            continue;
        mu[c] = mu[c] * std::pow(10.0f, 1.9f - (std::log10(mu[c]) + 4.0f - rho) * 0.37f);
        const float k = c == 2 ? 11.494253f : 54.054054f;
        const float a = mu[c] / semiSaturation;
        const float t = std::pow(mu[c], 0.74f);
        const float L = std::pow(10.0f, std::log10(mu[c]) + 2.0f);
        const float v = std::pow(L, 0.74f);
        const float base = v / (t + v) - k * std::log10(L + a);
        std::vector<float>& out = O[c];
        const std::vector<float>& in = P[c];
        for (qint64 i = 0; i < n; ++i) {
            const float I = in[size_t(i)];
            if (I <= L) {
                out[size_t(i)] = base + k * fastLog(a + I) / kLn10;
            } else {
                const float e = std::pow(I, 0.74f);
                out[size_t(i)] = e / (e + t);
            }
        }
        const float smallest = *std::min_element(out.begin(), out.end());
        for (float& x : out)
            x -= smallest;
        const float largest = *std::max_element(out.begin(), out.end());
        const float scale = float(1.0 / (double(largest) + 1e-12));
        for (float& x : out)
            x *= scale;
        // P keeps the adapted channel as the image the iteration is pulled towards.
        P[c] = out;
        float sum = 0;
        for (float x : out)
            sum += x;
        mean[c] = sum / fn;
    }

    FftwBuffer<float> X(count), M1(count);
    FftwBuffer<float> X2(count), X3(count), X4(count), X5(count), X6(count), X7(count);
    float* powers[8] = {nullptr, X.get(), X2.get(), X3.get(), X4.get(), X5.get(), X6.get(), X7.get()};
    FftwBuffer<fftwf_complex> S1(halfCount), S2(halfCount), S3(halfCount),
        S4(halfCount), S5(halfCount), S6(halfCount), S7(halfCount), E(halfCount);
    fftwf_complex* spectra[8] = {nullptr, S1.get(), S2.get(), S3.get(), S4.get(), S5.get(), S6.get(), S7.get()};

    FilterWorkerController* run = controller();
    FftwPlans plans(run ? run->sharedMutex() : nullptr);
    fftwf_plan forwardPlans[8] = {};
    fftwf_plan inversePlans[8] = {};
    // Measuring overwrites the buffers, so every plan is made before they hold data; the first
    // forward and inverse plans leave the wisdom the others of the same size find.
    forwardPlans[1] = plans.forward(rows, cols, X.get(), S1.get(), true);
    for (int j = 2; j <= 7; ++j)
        forwardPlans[j] = plans.forward(rows, cols, powers[j], spectra[j], false);
    inversePlans[1] = plans.inverse(rows, cols, S1.get(), M1.get(), true);
    for (int j = 2; j <= 7; ++j)
        inversePlans[j] = plans.inverse(rows, cols, spectra[j], powers[j], false);

    {
        const float sigma = float(std::min(double(cols), double(rows))) / alpha;
        FftwBuffer<float> G(count);
        gaussianKernel2D(G.get(), rows, cols, sigma);
        normalizeToRange(G.get(), int(n), 1.0f, 0.0f);
        fftShift(G.get(), rows, cols);
        float total = 0;
        for (qint64 i = 0; i < n; ++i)
            total += G.get()[i];
        multiplyScalar(G.get(), 1.0f / total, G.get(), int(n));
        FftwPlans kernelPlan(run ? run->sharedMutex() : nullptr);
        fftwf_execute(kernelPlan.forward(rows, cols, G.get(), E.get(), false));
    }

    std::vector<float> D(count);
    std::vector<float> I0[3];
    for (int c = 0; c < 3; ++c)
        I0[c].swap(P[c]);
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        // A canceled run is thrown away by the worker.
        if (isCanceled())
            return false;
        float change = 0;
        for (int c = 0; c < 3; ++c) {
            if (!active[c])
                continue;
            std::vector<float>& channel = O[c];
            float* x = X.get();
            std::copy(channel.begin(), channel.end(), x);
            std::copy(channel.begin(), channel.end(), D.begin());
            for (int j = 2; j <= 7; ++j) {
                const float* previous = powers[j - 1];
                float* out = powers[j];
                for (qint64 i = 0; i < n; ++i)
                    out[i] = previous[i] * x[i];
            }
            for (int j = 1; j <= 7; ++j) {
                fftwf_execute(forwardPlans[j]);
                multiplyComplexArrays(spectra[j], E.get(), spectrum);
                fftwf_execute(inversePlans[j]);
            }
            // R(x) = sum over y of K(x - y) s(V - I(y)), from the moments by the binomial theorem.
            float largest = 0;
            const double dn = double(fn);
            for (qint64 i = 0; i < n; ++i) {
                double m[8], vp[8];
                m[0] = 1.0;
                m[1] = double(M1.get()[i]) / dn;
                for (int q = 2; q <= 7; ++q)
                    m[q] = double(powers[q][i]) / dn;
                const double V = double(x[i]);
                vp[0] = 1.0;
                for (int q = 1; q <= 7; ++q)
                    vp[q] = vp[q - 1] * V;
                double R = 0;
                for (int j = 0; j <= 7; ++j) {
                    double inner = 0;
                    for (int q = 0; q <= j; ++q)
                        inner += kBinomial[j][q] * vp[j - q] * ((q & 1) ? -m[q] : m[q]);
                    R += kContrastPolynomial[j] * inner;
                }
                const float value = std::clamp(float(R), -1.0f, 1.0f);
                x[i] = value;
                largest = std::max(largest, std::abs(value));
            }
            // A contrast term that is 0 everywhere scales nothing (instead of 0 x infinity).
            const float weight = largest > 0.0f ? 0.5f / largest : 0.0f;
            const std::vector<float>& adapted = I0[c];
            const float pull = 1.0079051f * mean[c];
            float moved = 0;
            for (qint64 i = 0; i < n; ++i) {
                float v = (channel[size_t(i)] + 0.2f * (weight * x[i] + adapted[size_t(i)] + pull)) / 1.401581f;
                v = std::max(std::min(v, 1.0f), 0.0f);
                channel[size_t(i)] = v;
                moved += std::abs(D[size_t(i)] - v);
            }
            change += moved / fn;
        }
        if (change <= 0.01f)
            break;
    }

    for (int c = 0; c < 3; ++c) {
        if (!active[c])
            continue;
        normalizeToRange(O[c].data(), int(n), 1.0f, 0.0f);
        std::copy(O[c].begin(), O[c].end(), planes[c]->data);
    }
    return true;
}

void FilterTonemappingEngine::ferradans(const QImage& source, QImage& destination, float gamma, float rho,
                                        float alpha)
{
    // Stored actions bring these back: kept inside the page's ranges, where an alpha of 0 would
    // make the kernel infinitely wide.
    gamma = within(gamma, 0.0f, 1.0f);
    rho = within(rho, -10.0f, 10.0f);
    alpha = within(alpha, 0.1f, 10.0f);
    if (source.isNull() || qint64(source.width()) * source.height() > qint64(INT_MAX)) {
        destination = source.copy();
        return;
    }
    // No steps of its own: the prepare and result steps report nothing.
    plan.clearSteps();
    plan.update();
    prepareChannels(source, gamma);
    if (isCanceled())
        return;
    // A picture of one colour has no contrast to adapt or enhance in any channel.
    const qint64 n = qint64(red.elements());
    if (isFlat(red.data, n) && isFlat(green.data, n) && isFlat(blue.data, n)) {
        destination = source.copy();
        return;
    }
    if (!ferradansTonemap(red, green, blue, rho, alpha))
        return;
    writeResult(source, destination);
}
