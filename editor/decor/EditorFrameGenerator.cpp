#include "editor/decor/EditorFrameGenerator.h"

#include "editor/core/WorkerThread.h"
#include "editor/scene/decoration/EditorFrameEngine.h"

#include <QMutexLocker>
#include <QThread>

EditorFrameGenerator::EditorFrameGenerator(QObject* parent)
    : QObject(parent)
{
    m_worker = new EditorFrameGenerator_Worker;
    m_thread = WorkerThread::adopt(m_worker);
    connect(this, &EditorFrameGenerator::finished, m_thread, &QThread::quit);
    connect(this, &EditorFrameGenerator::processRequested, m_worker, &EditorFrameGenerator_Worker::process);
    connect(m_worker, &EditorFrameGenerator_Worker::processed, this, &EditorFrameGenerator::onWorkerProcessed);
}

EditorFrameGenerator::~EditorFrameGenerator()
{
    WorkerThread::stop(m_thread, m_worker);
}

void EditorFrameGenerator::process(const QString& frameFile, const QRectF& imageRect)
{
    QMutexLocker lock(&m_mutex);
    if (m_busyFile.isEmpty()) {
        m_busyFile = frameFile;
        m_busyRect = imageRect;
        if (!m_thread->isRunning())
            m_thread->start(QThread::InheritPriority);
        // Queued to the worker, so emitting under the lock cannot call back.
        emit processRequested(m_busyFile, imageRect);
        return;
    }
    if (m_busyFile == frameFile && m_busyRect == imageRect) {
        // The frame being rendered is the one clicked last: a request waiting behind it is
        // outdated, and rendering it afterwards would show a frame the user has left.
        m_pendingFile.clear();
        m_pendingRect = QRectF();
        return;
    }
    m_pendingFile = frameFile;
    m_pendingRect = imageRect;
}

bool EditorFrameGenerator::isBusy() const
{
    QMutexLocker lock(&m_mutex);
    return !m_busyFile.isEmpty();
}

void EditorFrameGenerator::onWorkerProcessed(QString frameFile, QImage image, QVariantMap frameParameters)
{
    QString next;
    QRectF nextRect;
    {
        QMutexLocker lock(&m_mutex);
        m_busyFile.clear();
        m_busyRect = QRectF();
        if (!m_pendingFile.isEmpty()) {
            next = m_busyFile = m_pendingFile;
            nextRect = m_busyRect = m_pendingRect;
            m_pendingFile.clear();
            m_pendingRect = QRectF();
        }
    }
    // Signals go out unlocked: a receiver may ask for the next frame at once.
    emit generated(frameFile, image, frameParameters);
    if (!next.isEmpty())
        emit processRequested(next, nextRect);
}

void EditorFrameGenerator_Worker::process(QString frameFile, QRectF imageRect)
{
    QVariantMap parameters;
    const QImage image = EditorFrameEngine::instance()->render(frameFile, imageRect, true, &parameters);
    emit processed(frameFile, image, parameters);
}
