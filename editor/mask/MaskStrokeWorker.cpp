/*
 * Draws a stroke path into a mask context when the filter machinery calls process(). Pointers to
 * the context and the request map arrive in the parameters, and the drawn rectangle goes back
 * through that same map, while the returned image is a plain copy of the source.
 */
#include "editor/mask/MaskStrokeWorker.h"

#include "editor/mask/EditorMaskContext.h"

#include <QPainterPath>

MaskStrokeWorker::MaskStrokeWorker()
{
    qRegisterMetaType<QPainterPath>("QPainterPath");
}

QImage MaskStrokeWorker::process(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                 int progressTo)
{
    auto* context = static_cast<EditorMaskContext*>(qvariant_cast<void*>(parameters.value(QStringLiteral("_context"))));
    auto* request = static_cast<QVariantMap*>(qvariant_cast<void*>(parameters.value(QStringLiteral("_parameters"))));
    if (!context || !request)
        return source.copy();
    const QPainterPath path = request->value(QStringLiteral("path")).value<QPainterPath>();
    // With an empty path nothing is drawn and "rect" keeps whatever the request held before.
    if (!path.isEmpty()) {
        const QRectF rect = context->renderStroke(path, controller(), progressFrom, progressTo);
        request->insert(QStringLiteral("rect"), rect);
    }
    return source.copy();
}
