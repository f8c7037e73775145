/*
 * Runs each save on a worker thread, with signals carrying the request over and the outcome back.
 * Every save method registers the argument types, emits started, gathers its data on the caller's
 * thread, starts a new worker and only then emits the request, since the connections are made in
 * startThread.
 */
#include "editor/document/EditorSaver.h"

#include "editor/document/EditorDocument.h"
#include "editor/document/EditorSaverWorker.h"

#include "editor/project/WorkerThreadStop.h"

#include <QThread>

namespace {

// Queued signals copy their arguments through Qt's meta-type system, so these types must be
// registered before a request is emitted. The static initialiser does this once.
void registerTypes()
{
    static const bool done = [] {
        qRegisterMetaType<IMG::Image>("IMG::Image");
        qRegisterMetaType<EditorSaveContent>("EditorSaveContent");
        qRegisterMetaType<QList<QImage>>("QList<QImage>");
        ActionProperty::registerMetaType();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

EditorSaver::EditorSaver(QObject* parent)
    : QObject(parent)
{
}

EditorSaver::~EditorSaver()
{
    // m_thread stays null until the first save.
    if (m_thread) {
        stopThread(m_thread, m_worker);
    }
}

void EditorSaver::startThread()
{
    auto* worker = replaceWorkerThread<EditorSaverWorker>(m_thread, m_worker);
    connect(this, &EditorSaver::saveImageRequested, worker, &EditorSaverWorker::saveImage);
    connect(this, &EditorSaver::saveProjectRequested, worker, &EditorSaverWorker::saveProject);
    connect(this, &EditorSaver::saveMacroRequested, worker, &EditorSaverWorker::saveMacro);
    connect(worker, &EditorSaverWorker::finished, this, &EditorSaver::finished);
    connect(worker, &EditorSaverWorker::progressChanged, this, &EditorSaver::progressChanged);
    m_thread->start(QThread::InheritPriority);
}

void EditorSaver::saveImage(const IMG::Image& image, const QString& filePath, const QString& format, int quality)
{
    registerTypes();
    emit started();
    startThread();
    emit saveImageRequested(image, filePath, format, quality);
}

void EditorSaver::saveProject(EditorDocument* document, const QString& filePath)
{
    registerTypes();
    emit started();
    // Fetching the history images may replay edits and take a while; started has already gone out,
    // so the dialog is disabled meanwhile.
    const QList<QImage> images = document->recentImages();
    const EditorSaveContent content = document->saveContent();
    startThread();
    emit saveProjectRequested(content, images, filePath);
}

void EditorSaver::saveMacro(EditorDocument* document, const QString& filePath,
                            const QList<ActionProperty>& macroList, const QVariantMap& params)
{
    registerTypes();
    emit started();
    const EditorSaveContent content = document->saveContent();
    startThread();
    emit saveMacroRequested(content, filePath, macroList, params);
}
