#include "editor/kernels/LabDistanceKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/kernels/KernelRows.h"

using namespace KernelRows;

void kernelLabDistance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    const auto* lab = pointer<const float>(band, "labTable");
    auto* distances = pointer<float>(band, "dTable");
    if (!lab || !distances || !rows(req, band, false, &start, &end))
        return;
    const int type = band.value(QStringLiteral("type")).toInt();
    const quint32 colour = band.value(QStringLiteral("color")).toUInt();
    float L0, a0, b0;
    ColorUtil::rgbToLab(red(colour), green(colour), blue(colour), &L0, &a0, &b0);
    const int w = req->srcWidth;
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32*) {
        const qsizetype first = qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const float* p = lab + (first + x) * 3;
            // The reference is the first triple: CIE94 and CMC weight by its chroma.
            distances[first + x] = float(std::fabs(ColorUtil::deltaE(type, L0, a0, b0, p[0], p[1], p[2])));
        }
    });
}
