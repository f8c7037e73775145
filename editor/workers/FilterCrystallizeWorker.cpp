/*
 * Divides the picture into square cells, drops one random point into each and has a kernel fill
 * the result from those points. All points are made before the kernel starts, so every band works
 * from the same set. The vector is only lent to the kernel by pointer and has to live until
 * runKernelRows returns.
 */
#include "editor/workers/FilterCrystallizeWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct Seed {
    qint32 x, y;
};

// A stored value read as a number; NaN and text read as 0.
double number(const QVariant& value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

FilterCrystallizeWorker::FilterCrystallizeWorker() = default;

QImage FilterCrystallizeWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                        int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    const int w = source.width(), h = source.height();
    // Stored values beyond the page's range or the picture would only overflow the grid maths.
    const int longer = std::max(w, h);
    int cell = int(std::clamp(number(parameters.value(QStringLiteral("cellSize"))), 0.0, double(longer)));
    if (cell == 0 && parameters.contains(QStringLiteral("cellSizeAmount"))) {
        const double amount = std::clamp(number(parameters.value(QStringLiteral("cellSizeAmount"))), 0.0, 100.0);
        // Scales with the shorter side: amount 50 with a shorter side of 1440 gives 15 * 1440 /
        // 720 = 30.
        cell = int(amount * 30.0 / 100 * std::min(w, h) / 720);
    }
    // Also keeps cell from being 0, which would break the divisions and the modulo below.
    cell = std::max(cell, 4);
    // Rounded up so that a partial cell at the edge gets a seed too: width 10 with cell 4 gives 3
    // columns.
    const int rows = (h + cell - 1) / cell, cols = (w + cell - 1) / cell;
    std::vector<Seed> seeds(size_t(rows) * size_t(cols));
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < cols; ++k) {
            Seed& s = seeds[size_t(r) * cols + k];
            // In a partial cell the seed may lie outside the picture.
            s.x = k * cell + std::rand() % cell;
            s.y = r * cell + std::rand() % cell;
        }
    }
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Crystallize");
    request.setImages(source, result);
    const QVariantMap band{{QStringLiteral("cellSize"), cell},
                           {QStringLiteral("rows"), rows},
                           {QStringLiteral("cols"), cols},
                           {QStringLiteral("pts"), QVariant::fromValue(static_cast<void*>(seeds.data()))}};
    runKernelRows(&request, band, true, progressFrom, progressTo);
    return result;
}
