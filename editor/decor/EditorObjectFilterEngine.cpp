/*
 * Turns bursts of filter requests into single jobs. setFilter and setSettings only record what is
 * wanted; request takes a snapshot of picture, name and settings and restarts a timer. When that
 * fires, onTimeout finds the worker and passes the snapshot to the processor, whose finish signal
 * clears m_busy and sends the picture on.
 */
#include "editor/decor/EditorObjectFilterEngine.h"

#include "editor/color/Filter3DlutManagerWorker.h"
#include "editor/filter/FilterColorWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/filter/FilterWorkerSet.h"

#include <QThread>
#include <QTimer>

EditorObjectFilterEngine::EditorObjectFilterEngine(QObject* parent)
    : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(DelayMs);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &EditorObjectFilterEngine::onTimeout);

    m_processor = new FilterProcessor(this);
    m_processor->setReportProgress(false);
    connect(m_processor, &FilterProcessor::processFinished, this, &EditorObjectFilterEngine::onProcessFinished);

    m_workers = new FilterWorkerSet;
    auto* color = new Filter3DlutManagerWorker;
    color->registerWorker(QStringLiteral("Color"), new FilterColorWorker, 2);
    // onTimeout looks workers up in this set by filter name, so a further filter has to be
    // inserted here under the name callers pass.
    m_workers->insert(QStringLiteral("color"), color);
}

EditorObjectFilterEngine::~EditorObjectFilterEngine()
{
    // The processor goes before the workers it was given. Waiting for QObject to delete it as a
    // child would be too late, since that happens after this body.
    m_processor->cancel();
    delete m_processor;
    m_processor = nullptr;
    // A job may still be running with one of these workers on the controller thread: the set
    // is deleted there, after whatever that thread is doing now.
    FilterWorkerSet* workers = m_workers;
    m_workers = nullptr;
    FilterWorkerController* controller = FilterWorkerControllerHolder::instance()->controller();
    QThread* thread = controller ? controller->thread() : nullptr;
    // A queued call needs a running event loop in another thread; otherwise the set is deleted
    // directly, as the call might never run.
    if (controller && thread && thread->isRunning() && thread != QThread::currentThread())
        QMetaObject::invokeMethod(controller, [workers] { delete workers; }, Qt::QueuedConnection);
    else
        delete workers;
}

void EditorObjectFilterEngine::setFilter(const QString& name)
{
    if (name == m_filterName)
        return;
    m_filterName = name;
    emit titleTextChanged();
    emit titleImageChanged();
}

void EditorObjectFilterEngine::setSettings(const QString& name, const QVariantMap& settings)
{
    // Stored before setFilter, whose signals may reach listeners at once; they then read the new
    // settings with the new name.
    m_settings = settings;
    setFilter(name);
}

void EditorObjectFilterEngine::request(const QImage& srcImage, bool force)
{
    // Only settings are compared: a new picture or filter name with unchanged settings needs
    // force.
    if (!force && m_settings == m_request)
        return;
    m_sourceImage = srcImage;
    m_workerName = m_filterName;
    m_request = m_settings;
    m_timer->start();
}

void EditorObjectFilterEngine::onTimeout()
{
    if (m_busy) {
        // Tries again after another interval. Requests made meanwhile overwrite the snapshot, so
        // the newest one runs.
        m_timer->start();
        return;
    }
    FilterWorker* worker = m_workers->worker(m_workerName);
    if (!worker) {
        // A filter this engine does not hold leaves the picture as it is.
        emit imageUpdated(m_sourceImage);
        return;
    }
    // Raised before process, because a finish signal arriving inside that call would otherwise be
    // overwritten and leave the engine busy.
    m_busy = true;
    ActionProperty property;
    property.setParameters(m_request);
    m_processor->process(worker, m_sourceImage, property, 0, 0, 100);
}

void EditorObjectFilterEngine::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(actionProperty)
    Q_UNUSED(filterResult)
    m_busy = false;
    emit imageUpdated(image);
}
