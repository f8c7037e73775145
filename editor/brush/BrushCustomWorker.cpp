/*
 * Turns a request's "_cmd" text into a command code and runs it on the context's tool, after
 * handing the tool this worker's controller. Undo, redo and restore receive the whole request map,
 * while "workerProcess" receives just the nested "brushParameters" value.
 */
#include "editor/brush/BrushCustomWorker.h"

#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushEngineContext.h"

BrushCustomWorker::BrushCustomWorker() = default;

BrushCustomWorker::~BrushCustomWorker() = default;

QImage BrushCustomWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    auto* context = EditorBrushEngineContext::fromParameter(parameters.value(QStringLiteral("_context")));
    if (!context || !context->tool)
        return QImage();
    EditorBrush* tool = context->tool;
    tool->setController(controller());
    const QString cmd = parameters.value(QStringLiteral("_cmd")).toString();
    if (cmd == QLatin1String("undo"))
        tool->command(EditorBrush::UndoCommand, parameters);
    else if (cmd == QLatin1String("redo"))
        tool->command(EditorBrush::RedoCommand, parameters);
    else if (cmd == QLatin1String("restore"))
        tool->command(EditorBrush::RestoreCommand, parameters);
    else if (cmd == QLatin1String("workerProcess"))
        tool->command(EditorBrush::WorkerProcessCommand, parameters.value(QStringLiteral("brushParameters")));
    // An unknown "_cmd" runs no command and still ends here, whereas a missing context or tool has
    // already returned a null image.
    return image.copy();
}
