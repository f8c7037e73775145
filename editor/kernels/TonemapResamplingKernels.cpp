#include "editor/kernels/TonemapResamplingKernels.h"

#include "editor/kernels/PlaneBands.h"

#include <QMutex>
#include <QMutexLocker>

#include <fftw3.h>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <vector>

namespace {

using namespace PlaneBands;

// Each output value is the mean of a 2 x 2 source block: output (3, 1) averages columns 6 and 7 of
// rows 2 and 3. The source must hold two rows for every output row in the band, as its height is
// not passed in.
void kernelTonemapDownsample(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const int w = intValue(band, "width"), sw = intValue(band, "swidth");
    int start = 0, end = 0;
    // A source row of at least 2 * w values keeps column 2 * x + 1 inside the row. With w = 3 and
    // sw = 7 the seventh column is left out.
    if (!src || !dst || w <= 0 || sw < 2 * w || !items(band, &start, &end))
        return;
    forEach(start, end, worker, req, Cancel::Polls, [&](int y) {
        const float* s0 = src + qsizetype(2 * y) * sw;
        const float* s1 = s0 + sw;
        float* out = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = (s0[2 * x] + s0[2 * x + 1] + s1[2 * x] + s1[2 * x + 1]) * 0.25f;
    });
}

// Takes the nearest source value without blending: output columns 0 and 1 copy source column 0,
// columns 2 and 3 copy column 1. With sw = 3, output column 6 would ask for column 3 and gets
// column 2.
void kernelTonemapUpsample(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const int w = intValue(band, "width"), sw = intValue(band, "swidth"), sh = intValue(band, "sheight");
    int start = 0, end = 0;
    if (!src || !dst || w <= 0 || sw <= 0 || sh <= 0 || !items(band, &start, &end))
        return;
    forEach(start, end, worker, req, Cancel::Polls, [&](int y) {
        // Past twice the source the last source row and column repeat.
        const int sy = std::min(int(float(y) * 0.5f), sh - 1);
        const float* in = src + qsizetype(sy) * sw;
        float* out = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = in[std::min(int(float(x) * 0.5f), sw - 1)];
    });
}

// A one-row range makes cv::parallel_for_ run the body on this band thread.
void kernelTonemapBilateral(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    // The body is borrowed, so it must outlive the bands, and it must bear being called from
    // several band threads at once.
    auto* body = pointer<cv::ParallelLoopBody>(band, "invoker");
    int start = 0, end = 0;
    if (!body || !items(band, &start, &end))
        return;
    forEach(start, end, worker, req, Cancel::Polls,
            [&](int i) { cv::parallel_for_(cv::Range(i, i + 1), *body, -1); });
}

// FFTW's planner is neither thread-safe nor cheap: a band makes one plan for its line length
// under the shared mutex, on aligned scratch lines, and runs it on every line copied there, so
// every line of every band goes through the same plan and the same alignment.
class LinePlan {
public:
    // Room for `lines` lines, each starting on a 64-byte boundary.
    LinePlan(FilterThreadWorker* worker, int length, int lines)
        : m_worker(worker), m_stride((length + 15) & ~15)
    {
        // The lock ends with the constructor, so bands wait for each other only while planning,
        // not while transforming. If either allocation fails, the plan stays null and valid()
        // reports it.
        QMutexLocker lock(m_worker->sharedMutex());
        m_in = fftwf_alloc_real(size_t(m_stride) * size_t(lines));
        m_out = fftwf_alloc_real(size_t(m_stride) * size_t(lines));
        // FFTW leaves this transform unscaled: applying it twice multiplies the data by 2 *
        // (length - 1), so by 8 for a length of 5.
        if (m_in && m_out)
            m_plan = fftwf_plan_r2r_1d(length, m_in, m_out, FFTW_REDFT00, FFTW_ESTIMATE);
    }
    ~LinePlan()
    {
        // Destroying a plan touches the planner's shared state too; in FFTW only the execute calls
        // may run unlocked.
        QMutexLocker lock(m_worker->sharedMutex());
        if (m_plan)
            fftwf_destroy_plan(m_plan);
        fftwf_free(m_in);
        fftwf_free(m_out);
    }
    // A copy would destroy the same plan and free the same buffers a second time.
    LinePlan(const LinePlan&) = delete;
    LinePlan& operator=(const LinePlan&) = delete;

    bool valid() const { return m_plan != nullptr; }
    float* in(int line) const { return m_in + qsizetype(line) * m_stride; }
    const float* out(int line) const { return m_out + qsizetype(line) * m_stride; }
    // Needs a valid plan. FFTW allows other arrays than the planned ones only with equal
    // alignment, which the padded stride provides.
    void run(int line) const { fftwf_execute_r2r(m_plan, in(line), m_out + qsizetype(line) * m_stride); }

private:
    FilterThreadWorker* m_worker;
    // The length rounded up to a multiple of 16 floats: 100 becomes 112.
    int m_stride;
    float* m_in = nullptr;
    float* m_out = nullptr;
    fftwf_plan m_plan = nullptr;
};

// Columns are gathered sixteen at a time: one cache line of each row serves them all.
constexpr int kColumnBlock = 16;

// An item is a row in pass 0, a column in pass 1 and an index into an array of plans in pass 2. A
// column crosses all rows, so a column pass that reads the row pass's output must wait until every
// row band has finished.
void kernelTonemapDct2d(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int pass = intValue(band, "pass");
    const int w = intValue(band, "width"), h = intValue(band, "height");
    int start = 0, end = 0;
    if (!items(band, &start, &end))
        return;
    if (pass == 2) {
        auto* plans = pointer<fftwf_plan>(band, "plan");
        if (!plans)
            return;
        forEach(start, end, worker, req, Cancel::Polls, [&](int i) {
            // These plans run on the arrays they were made with, so plans in different bands must
            // not write to the same memory. Null entries are skipped.
            if (plans[i])
                fftwf_execute(plans[i]);
        });
        return;
    }
    float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    if (pass != 0 && pass != 1) {
        worker->initProgress(start, end, req->progressFrom, req->progressTo);
        return;
    }
    // A cosine transform of type I needs at least two samples.
    if (!src || !dst || w < 2 || h < 2)
        return;
    if (pass == 0) {
        // Cutting the range first spares an empty band the cost of planning.
        end = std::min(end, h);
        if (start >= end)
            return;
        const LinePlan plan(worker, w, 1);
        if (!plan.valid())
            return;
        forEach(start, end, worker, req, Cancel::Polls, [&](int y) {
            // The whole row is copied out before any of it is written, so src and dst may be the
            // same plane.
            std::copy_n(src + qsizetype(y) * w, w, plan.in(0));
            plan.run(0);
            std::copy_n(plan.out(0), w, dst + qsizetype(y) * w);
        });
        return;
    }
    end = std::min(end, w);
    if (start >= end)
        return;
    const LinePlan plan(worker, h, kColumnBlock);
    if (!plan.valid())
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    // A band from 10 to 45 is done in blocks at 10, 26 and 42, of 16, 16 and 3 columns.
    for (int x0 = start; x0 < end; x0 += kColumnBlock) {
        const int n = std::min(kColumnBlock, end - x0);
        for (int k = 0; k < h; ++k) {
            const float* row = src + qsizetype(k) * w + x0;
            for (int c = 0; c < n; ++c)
                plan.in(c)[k] = row[c];
        }
        for (int c = 0; c < n; ++c)
            plan.run(c);
        for (int k = 0; k < h; ++k) {
            float* row = dst + qsizetype(k) * w + x0;
            for (int c = 0; c < n; ++c)
                row[c] = plan.out(c)[k];
        }
        // Progress counts columns, not blocks. Cancelling takes effect between blocks, so a block
        // is either written in full or not at all.
        worker->stepProgress(n);
        if (worker->isCanceled())
            return;
    }
}

} // namespace

void registerTonemapResamplingKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"TonemapDownsample", kernelTonemapDownsample},
        {"TonemapUpsample", kernelTonemapUpsample},
        {"TonemapBilateral", kernelTonemapBilateral},
        {"TonemapDct2d", kernelTonemapDct2d},
    };
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
