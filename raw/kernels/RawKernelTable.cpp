#include "raw/kernels/RawKernelTable.h"

#include "imageworker/ImageKernels.h"
#include "imageworker/ImageThreadWorkerReq.h"
#include "imageworker/ThreadUtil.h"
#include "raw/kernels/FastDemosaicKernels.h"
#include "raw/kernels/LoadRawKernels.h"
#include "raw/kernels/PixelDefectKernels.h"
#include "raw/kernels/ScaleColorKernels.h"
#include "raw/kernels/ScaleRawKernels.h"
#include "raw/kernels/TranslineKernels.h"

#include <mutex>

namespace {

// The registry's kernel signature around a body: the band map and the request's mutex.
template <RawKernelBody Body>
void registered(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    Body(*band, &request->mutex);
}

// "FastDemosaic" hands out the rows of all the request's tile rows to its bands as they ask:
// each row comes out the same whichever band works it, the few tile rows of a picture would
// leave bands of one tile row more than the others, and bands started later or slowed down by
// other work take fewer rows.
void fastDemosaicShared(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    const int bands = request->bandCount;
    const int first = request->bandMaps[0].value(QStringLiteral("startN")).toInt();
    const int end = request->bandMaps[bands - 1].value(QStringLiteral("endN")).toInt();
    RawKernels::fastDemosaicTake(*band, first, end, request->taken, bands);
}

// "FastDemosaicPreprocess" likewise: the pool's bands start one after another, and the strips
// of a band that started late are taken by the others.
void fastDemosaicPreprocessShared(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    const int bands = request->bandCount;
    const int first = request->bandMaps[0].value(QStringLiteral("startN")).toInt();
    const int end = request->bandMaps[bands - 1].value(QStringLiteral("endN")).toInt();
    RawKernels::fastDemosaicPreprocessTake(*band, first, end, request->taken, bands);
}

// "TranslineOneColor" likewise, so bands slowed down by other work take fewer lines.
void translineOneColorShared(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    const int bands = request->bandCount;
    const int first = request->bandMaps[0].value(QStringLiteral("startN")).toInt();
    const int end = request->bandMaps[bands - 1].value(QStringLiteral("endN")).toInt();
    RawKernels::translineOneColorTake(*band, &request->taken, first, end, bands);
}

struct Row {
    const char* name;
    RawKernelBody body;
    ImageKernel kernel;
};

#define DMX_RAW_KERNEL(name, fn) {name, RawKernels::fn, registered<RawKernels::fn>}

const Row kRows[] = {
        DMX_RAW_KERNEL("Median9", median9),
        DMX_RAW_KERNEL("FindHotDead", findHotDead),
        DMX_RAW_KERNEL("ScaleColorBayer", scaleColorBayer),
        DMX_RAW_KERNEL("ScaleColorOne", scaleColorOne),
        DMX_RAW_KERNEL("ScaleColorThree", scaleColorThree),
        DMX_RAW_KERNEL("ScaleColorXtrans", scaleColorXtrans),
        DMX_RAW_KERNEL("NoDemosaic", noDemosaic),
        {"FastDemosaicPreprocess", RawKernels::fastDemosaicPreprocess, fastDemosaicPreprocessShared},
        {"FastDemosaic", RawKernels::fastDemosaic, fastDemosaicShared},
        DMX_RAW_KERNEL("LoadRawBayer", loadRawBayer),
        DMX_RAW_KERNEL("LoadRawOnecolor", loadRawOnecolor),
        DMX_RAW_KERNEL("LoadRawXtrans", loadRawXtrans),
        DMX_RAW_KERNEL("LoadRawExtra", loadRawExtra),
        DMX_RAW_KERNEL("LoadRawFuji", loadRawFuji),
        DMX_RAW_KERNEL("ScaleRawBayer", scaleRawBayer),
        DMX_RAW_KERNEL("ScaleRawXtrans", scaleRawXtrans),
        DMX_RAW_KERNEL("ScaleRawFloat", scaleRawFloat),
        DMX_RAW_KERNEL("ScaleRawExtra", scaleRawExtra),
        {"TranslineOneColor", RawKernels::translineOneColor, translineOneColorShared},
        DMX_RAW_KERNEL("TranslineThreeColor", translineThreeColor),
};

#undef DMX_RAW_KERNEL

} // namespace

namespace RawKernels {

RawKernelBody body(const QString& name)
{
    for (const Row& row : kRows) {
        if (name == QLatin1String(row.name))
            return row.body;
    }
    return nullptr;
}

QStringList names()
{
    QStringList list;
    for (const Row& row : kRows)
        list << QLatin1String(row.name);
    return list;
}

void registerSensorKernels()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const Row& row : kRows)
            ThreadUtil::registerImageKernel(QLatin1String(row.name), row.kernel);
    });
}

void run(const QString& name, const QVariantMap& parameters, int count)
{
    registerSensorKernels();
    ThreadUtil::runImageKernel(name, parameters, count);
}

} // namespace RawKernels
