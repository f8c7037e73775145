/*
 * Turns a picture into frosted or stained glass by running one row kernel from a premultiplied
 * copy into a fresh image. The parameter map picks the kernel, and the radius is multiplied by a
 * ratio so that one setting covers a similar share of small and large pictures. For stained glass
 * the cell layout is generated before the kernel starts and reaches it by address.
 */
#include "editor/workers/FilterGlassWorker.h"

#include "editor/kernels/FilterStainedGlassEngine.h"

#include <algorithm>
#include <cmath>

FilterGlassWorker::FilterGlassWorker() = default;

QImage FilterGlassWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                  int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    // A type other than 0 or 1 runs no kernel, so the caller then gets this transparent image and
    // not uninitialised memory.
    result.fill(Qt::transparent);

    const double radius = parameters.value(QStringLiteral("radius")).toDouble();
    const int type = parameters.value(QStringLiteral("type")).toInt();
    const QVariant givenRatio = parameters.value(QStringLiteral("ratio"));
    // A shorter side of 1440 gives 1440 / 960.0 = 1.5, so a radius of 10 becomes 15 pixels.
    const double ratio =
            givenRatio.isValid() ? givenRatio.toDouble() : std::min(source.width(), source.height()) / 960.0;

    FilterThreadWorkerReq request;
    if (type == 0) {
        request.name = QStringLiteral("Glass");
        request.setImages(source, result);
        runKernelRows(&request, {{QStringLiteral("factor"), ratio}, {QStringLiteral("radius"), ratio * radius}}, true,
                      progressFrom, progressTo);
    } else if (type == 1) {
        const bool random = parameters.value(QStringLiteral("random")).toBool();
        const bool border = parameters.value(QStringLiteral("border"), false).toBool();
        const int number = parameters.value(QStringLiteral("number")).toInt();
        // std::max returns its first argument when the comparison fails, so a NaN product also
        // ends as 5.
        float r = std::max(5.0f, float(ratio * radius));
        // Beyond float range one cell covers the whole picture anyway.
        if (!std::isfinite(r))
            r = float(std::max({5, source.width(), source.height()}));
        // The request carries only the engine's address, so the kernel must be done with it before
        // this block ends.
        FilterStainedGlassEngine engine;
        engine.setCellSize(r);
        engine.setNumber(number);
        engine.setRandom(random);
        engine.setBorder(border);
        engine.generate(source.width(), source.height());
        request.name = QStringLiteral("StainedGlass");
        request.setImages(source, result);
        runKernelRows(&request,
                      {{QStringLiteral("factor"), ratio},
                       {QStringLiteral("radius"), r},
                       {QStringLiteral("engine"), QVariant::fromValue(static_cast<void*>(&engine))}},
                      true, progressFrom, progressTo);
    }
    return result;
}
