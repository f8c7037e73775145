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

void kernelTonemapDownsample(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const int w = intValue(band, "width"), sw = intValue(band, "swidth");
    int start = 0, end = 0;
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
    auto* body = pointer<cv::ParallelLoopBody>(band, "invoker");
    int start = 0, end = 0;
    if (!body || !items(band, &start, &end))
        return;
    forEach(start, end, worker, req, Cancel::Polls,
            [&](int i) { cv::parallel_for_(cv::Range(i, i + 1), *body, -1); });
}

// FFTW's planner is not thread-safe: plans are made and destroyed under the shared mutex and run
// outside it.
void transformLine(FilterThreadWorker* worker, int length, float* in, float* out)
{
    fftwf_plan plan;
    {
        QMutexLocker lock(worker->sharedMutex());
        plan = fftwf_plan_r2r_1d(length, in, out, FFTW_REDFT00, FFTW_ESTIMATE);
    }
    if (!plan)
        return;
    fftwf_execute(plan);
    QMutexLocker lock(worker->sharedMutex());
    fftwf_destroy_plan(plan);
}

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
        end = std::min(end, h);
        forEach(start, end, worker, req, Cancel::Polls, [&](int y) {
            transformLine(worker, w, src + qsizetype(y) * w, dst + qsizetype(y) * w);
        });
        return;
    }
    end = std::min(end, w);
    std::vector<float> scratch(size_t(h) * 2);
    float* column = scratch.data();
    float* transformed = column + h;
    forEach(start, end, worker, req, Cancel::Polls, [&](int x) {
        for (int k = 0; k < h; ++k)
            column[k] = src[qsizetype(k) * w + x];
        transformLine(worker, h, column, transformed);
        for (int k = 0; k < h; ++k)
            dst[qsizetype(k) * w + x] = transformed[k];
    });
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
