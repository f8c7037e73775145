/*
 * Unpacks two raw pointers from the request, an engine context and the caller's parameter map, and
 * lets the context rasterise the paths found in that map. The changed rectangle goes back through
 * the map pointer, so both objects must stay alive until process returns. The returned image is
 * just a copy of the input.
 */
#include "editor/brush/BrushStrokeWorker.h"

#include "editor/brush/EditorBrushEngineContext.h"

namespace {

void* pointerValue(const QVariant& value)
{
    // A void* is taken out directly; another type gets one conversion attempt, and a failed one
    // yields null, which process checks for.
    if (value.userType() == QMetaType::VoidStar)
        return value.value<void*>();
    QVariant copy = value;
    return copy.convert(QMetaType::VoidStar) ? copy.value<void*>() : nullptr;
}

} // namespace

BrushStrokeWorker::BrushStrokeWorker() = default;

BrushStrokeWorker::~BrushStrokeWorker() = default;

QImage BrushStrokeWorker::prepareSource(const QImage& source)
{
    return source;
}

QImage BrushStrokeWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                  int progressTo)
{
    auto* context = static_cast<EditorBrushEngineContext*>(pointerValue(parameters.value(QStringLiteral("_context"))));
    auto* map = static_cast<QVariantMap*>(pointerValue(parameters.value(QStringLiteral("_parameters"))));
    if (!context || !map)
        return image.copy();
    const QVariant value = map->value(QStringLiteral("pathList"));
    const EditorBrushStrokePathList paths =
            value.canConvert<EditorBrushStrokePathList>() ? value.value<EditorBrushStrokePathList>()
                                                          : EditorBrushStrokePathList();
    // Without a path nothing is written, and a "rect" entry already in the map stays as it was.
    if (paths.hasPath()) {
        const QRectF r = context->rasteriseStroke(paths, controller(), progressFrom, progressTo);
        map->insert(QStringLiteral("rect"), r);
    }
    return image.copy();
}
