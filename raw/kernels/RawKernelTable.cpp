#include "raw/kernels/RawKernelTable.h"

#include "imageworker/ThreadUtil.h"
#include "raw/kernels/FastDemosaicKernels.h"
#include "raw/kernels/PixelDefectKernels.h"
#include "raw/kernels/ScaleColorKernels.h"

#include <QMutex>
#include <QStringList>

namespace {

struct Row {
    const char* name;
    RawKernelBody body;
};

const Row kRows[] = {
        {"Median9", RawKernels::median9},
        {"FindHotDead", RawKernels::findHotDead},
        {"ScaleColorBayer", RawKernels::scaleColorBayer},
        {"ScaleColorOne", RawKernels::scaleColorOne},
        {"ScaleColorThree", RawKernels::scaleColorThree},
        {"ScaleColorXtrans", RawKernels::scaleColorXtrans},
        {"NoDemosaic", RawKernels::noDemosaic},
        {"FastDemosaicPreprocess", RawKernels::fastDemosaicPreprocess},
        {"FastDemosaic", RawKernels::fastDemosaic},
};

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

void run(const QString& name, const QVariantMap& parameters, int count)
{
    const RawKernelBody kernel = body(name);
    if (!kernel || count <= 0)
        return;
    QMutex merge;
    ThreadUtil::runBands(count, [&](int start, int end) {
        QVariantMap band = parameters;
        band.insert(QStringLiteral("startN"), start);
        band.insert(QStringLiteral("endN"), end);
        kernel(band, &merge);
    });
}

} // namespace RawKernels
