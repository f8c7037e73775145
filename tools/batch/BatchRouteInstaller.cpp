/*
 * Fills the table returned by viewerBatchRoutes() with four local functions, so that code holding
 * the table can run batch work without knowing the worker and dialog classes. Classes are asked
 * for by name and matched against fixed lists. A batch is created and started in two separate
 * calls, and between them the processor travels as a plain QObject.
 */
#include "tools/batch/BatchRouteInstaller.h"

#include "browser/viewer/ViewerBatchRoutes.h"
#include "tools/batch/BatchCopyWorker.h"
#include "tools/batch/BatchDuplicateWorker.h"
#include "tools/batch/BatchExifWorker.h"
#include "tools/batch/BatchFlagWorker.h"
#include "tools/batch/BatchFormatDialog.h"
#include "tools/batch/BatchProcessor.h"
#include "tools/batch/BatchRenameDialog.h"
#include "tools/batch/BatchResizeDialog.h"
#include "tools/batch/BatchRotateWorker.h"
#include "tools/batch/BatchSplitDialog.h"
#include "tools/stack/BatchImageStacksDialog.h"

namespace {

// A name outside this list gives null, which createBatch() returns to its caller in turn.
BatchWorker* workerOfClass(const QString& name)
{
    if (name == QLatin1String("BatchDuplicateWorker"))
        return new BatchDuplicateWorker;
    if (name == QLatin1String("BatchFlagWorker"))
        return new BatchFlagWorker;
    if (name == QLatin1String("BatchRotateWorker"))
        return new BatchRotateWorker;
    if (name == QLatin1String("BatchExifWorker"))
        return new BatchExifWorker;
    if (name == QLatin1String("BatchCopyWorker"))
        return new BatchCopyWorker;
    return nullptr;
}

// Sets up a processor without starting it; startBatch() does that. The worker is looked up first,
// so an unknown class leaves no processor behind. These workers run with default save settings.
QObject* createBatch(QWidget* parent, const QString& workerClass, const QList<QString>& files,
                     const QVariantList& values, const QVariantMap& parameters, int showDelayMs, bool autoClose)
{
    BatchWorker* worker = workerOfClass(workerClass);
    if (!worker)
        return nullptr;
    auto* processor = new BatchProcessor(parent);
    processor->setShowDelay(showDelayMs);
    processor->setAutoClose(autoClose);
    processor->setup(worker, files, values, parameters, SaveLocationConfig(), SaveNameConfig(), SaveOptionConfig());
    return processor;
}

void startBatch(QObject* object)
{
    // The cast gives null for a null object or another type, and the call then does nothing.
    if (auto* processor = qobject_cast<BatchProcessor*>(object))
        processor->start();
}

// Serves the dialogs whose exec() takes just the file list. The processor is fetched before the
// dialog is given up for deletion, and only a result of 1 hands one out.
template <typename Dialog>
int runOne(Dialog* dialog, const QList<QString>& files, QObject** processor)
{
    const int result = dialog->exec(files);
    if (processor)
        *processor = result == 1 ? dialog->batchProcessor() : nullptr;
    dialog->deleteLater();
    return result;
}

int runDialog(const QString& dialogClass, const QString& settingsKey, QWidget* parent, const QList<QString>& files,
              const QList<QString>& macros, QObject** processor)
{
    // Cleared first, so that an unknown dialog class cannot leave an old pointer with the caller.
    if (processor)
        *processor = nullptr;
    // Kept apart from runOne() because this exec() also takes the macros.
    if (dialogClass == QLatin1String("BatchResizeDialog")) {
        auto* dialog = new BatchResizeDialog(settingsKey, parent);
        const int result = dialog->exec(files, macros);
        if (processor)
            *processor = result == 1 ? dialog->batchProcessor() : nullptr;
        dialog->deleteLater();
        return result;
    }
    if (dialogClass == QLatin1String("BatchFormatDialog"))
        return runOne(new BatchFormatDialog(settingsKey, parent), files, processor);
    if (dialogClass == QLatin1String("BatchSplitDialog"))
        return runOne(new BatchSplitDialog(settingsKey, parent), files, processor);
    if (dialogClass == QLatin1String("BatchRenameDialog"))
        return runOne(new BatchRenameDialog(settingsKey, parent), files, processor);
    // An unknown class gives the same value as a cancelled dialog.
    return 0;
}

int runImageStacks(const QString& mode, QWidget* parent, const QList<QString>& files)
{
    // Deletes itself when it closes.
    auto* dialog = new BatchImageStacksDialog(mode, parent);
    return dialog->exec(QStringList(files));
}

} // namespace

void installBatchRoutes()
{
    ViewerBatchRoutes& routes = viewerBatchRoutes();
    routes.createBatch = &createBatch;
    routes.startBatch = &startBatch;
    routes.runDialog = &runDialog;
    routes.runImageStacks = &runImageStacks;
}
