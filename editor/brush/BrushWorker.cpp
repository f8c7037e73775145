/*
 * Computes the tool's effect for one rectangle, lending the tool the context's stroke mask for the
 * length of the call. The mask pointer is set before process and cleared after it, so maskImage()
 * does not point into the context later on; the controller stays set. A missing context or tool
 * gives a null image.
 */
#include "editor/brush/BrushWorker.h"

#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushEngineContext.h"

BrushWorker::BrushWorker() = default;

BrushWorker::~BrushWorker() = default;

QImage BrushWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo)
{
    auto* context = EditorBrushEngineContext::fromParameter(parameters.value(QStringLiteral("context")));
    if (!context || !context->tool)
        return QImage();
    EditorBrush* tool = context->tool;
    tool->setMaskImage(&context->strokesMask);
    const QRect rect = parameters.value(QStringLiteral("rect")).toRect();
    const QVariantMap brushParameters = parameters.value(QStringLiteral("brushParameters")).toMap();
    tool->setController(controller());
    QImage result = tool->process(image, rect, brushParameters, progressFrom, progressTo);
    tool->setMaskImage(nullptr);
    return result;
}
