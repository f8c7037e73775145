#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QObject;
class QWidget;

// The batch runner lives above the browser (tools/batch). It registers itself here at start-up,
// so the viewer's file commands and the copier reach it without depending on it. An unset
// route is never taken: the command that needs it stays disabled or says so.
//
// A processor handed out here is the runner's BatchProcessor, seen as a QObject with the
// signals started(), finished(), success(QString srcFilePath, QString dstFilePath) and
// restored(QString srcFilePath, QString dstFilePath). The caller connects them, then starts
// it with startBatch. The processor is a Qt child of the parent widget it was made for and
// stays alive until its run has finished; the caller keeps no pointer to it afterwards. A null
// parent is allowed (the copier may have no window): the processor then deletes itself later,
// once its run has finished.
struct ViewerBatchRoutes {
    // A processor set up (not started) with a new worker of the named class, the files, the
    // per-file values (empty except for capture times), the parameter map (its "title" is the
    // window title) and default save location, name and option configurations; show delay and
    // auto-close as given. Worker classes the viewer asks for:
    //   "BatchDuplicateWorker"  no parameters
    //   "BatchFlagWorker"       "flag": 0, 1 or 2
    //   "BatchRotateWorker"     "operation": "rotate90", "rotate180", "rotate270",
    //                           "flipHorizontal", "flipVertical"
    //   "BatchExifWorker"       "operation": 1 to 5, "data", "includeDateTime"
    //   "BatchCopyWorker"       "folder": the destination folder; "move": true moves.
    //                           success(src, dst) gives where each file now is.
    // Null for an unknown class (nothing is created then).
    QObject* (*createBatch)(QWidget* parent, const QString& workerClass, const QList<QString>& files,
                            const QVariantList& values, const QVariantMap& parameters, int showDelayMs,
                            bool autoClose) = nullptr;

    // Starts a processor from createBatch or runDialog.
    void (*startBatch)(QObject* processor) = nullptr;

    // Runs a batch dialog modally over the files and returns its exec result. dialogClass is
    // "BatchResizeDialog", "BatchFormatDialog", "BatchSplitDialog" or "BatchRenameDialog";
    // settingsKey and parent are its constructor's. macros is read by the resize dialog only:
    // non-empty makes it a macro run titled tr("macro/playmacro"). When the result is 1,
    // *processor is the dialog's prepared processor (not started), else null. The dialog is
    // deleted later in every case; the processor outlives it.
    int (*runDialog)(const QString& dialogClass, const QString& settingsKey, QWidget* parent,
                     const QList<QString>& files, const QList<QString>& macros, QObject** processor) = nullptr;

    // Opens the image stacks source dialog modally over the image files with the mode "hdr" or
    // "focus" and returns its exec result. Its result reaches the editor through the first
    // widget up from parent with a tabRequested(QString, QMimeData, QString) signal. The
    // dialog deletes itself once closed.
    int (*runImageStacks)(const QString& mode, QWidget* parent, const QList<QString>& files) = nullptr;

    // Whether the runner is installed.
    bool ready() const { return createBatch && startBatch && runDialog; }
};

// The process-wide routes. Set them on the GUI thread before the first page is built.
ViewerBatchRoutes& viewerBatchRoutes();
