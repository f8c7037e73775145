/*
 * Runs the shared life cycle of a film page: requests become runs, and leaving waits for the run
 * under way. requestTask starts runTask at once or arms a 100 ms single-shot timer, m_busy marks
 * the run until finishTask clears it, and m_leavePending holds back finished() until then. Apart
 * from that, m_runsInFlight counts what submit handed to the processor, so that stopRuns knows how
 * many results to drain.
 */
#include "editor/pageparts/EditorFilmWidget.h"

#include "editor/filter/FilterProcessor.h"

#include <QTimer>

#include <algorithm>

EditorFilmWidget::EditorFilmWidget(QWidget* parent)
    : QWidget(parent)
{
    ActionProperty::registerMetaType();
    m_processor = new FilterProcessor(this);
    connect(m_processor, &FilterProcessor::progressChanged, this, &EditorFilmWidget::onProgressChanged);
    // Connected ahead of onProcessFinished, and Qt calls slots in connection order, so the page's
    // handler already sees the count without the finished run.
    connect(m_processor, &FilterProcessor::processFinished, this, [this]() {
        m_runsInFlight = std::max(0, m_runsInFlight - 1);
    });
    connect(m_processor, &FilterProcessor::processFinished, this, &EditorFilmWidget::onProcessFinished);

    m_taskTimer = new QTimer(this);
    m_taskTimer->setSingleShot(true);
    m_taskTimer->setInterval(100);
    connect(m_taskTimer, &QTimer::timeout, this, &EditorFilmWidget::onTaskTimerTimeout);
}

EditorFilmWidget::~EditorFilmWidget()
{
    stopRuns();
}

QColor EditorFilmWidget::groupColor(int i)
{
    static const QRgb table[9] = {0xa5acb2, 0xaa3326, 0x397e3e, 0xe26a3c, 0x1e69a2,
                                  0xffcc33, 0xb3cbe8, 0xc8ca34, 0xb288a9};
    // C++ remainders keep the sign, so the second step lifts negatives into the table: -1 gives
    // -1, then 8, and 9 gives 0.
    const int index = ((i % 9) + 9) % 9;
    return QColor::fromRgb(table[index]);
}

void EditorFilmWidget::setImages(const QImage& preview, const QImage& thumbnail)
{
    m_previewSource = preview;
    m_thumbnailSource = thumbnail;
}

void EditorFilmWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    Q_UNUSED(actionProperty)
    Q_UNUSED(resetSelection)
    // Entered again before the last leave completed (a panel reopened while the page's run
    // was still out): the page is current again, so its requests must not be dropped.
    m_leavePending = false;
    if (!m_dataLoaded) {
        m_dataLoaded = true;
        loadData();
        onDataLoaded();
    }
}

void EditorFilmWidget::leave()
{
    if (m_leavePending)
        return;
    m_taskTimer->stop();
    if (m_busy)
        m_leavePending = true;
    else
        emit finished();
}

bool EditorFilmWidget::isTaskScheduled() const
{
    return m_taskTimer->isActive();
}

void EditorFilmWidget::requestTask()
{
    if (m_immediate) {
        m_taskTimer->stop();
        if (!m_busy) {
            // Set before runTask, so a request made from inside the run arms the timer instead of
            // starting a second run.
            m_busy = true;
            runTask();
        } else if (!m_leavePending) {
            m_taskTimer->start();
        }
        return;
    }
    if (!m_leavePending)
        m_taskTimer->start();
}

void EditorFilmWidget::onTaskTimerTimeout()
{
    if (!m_busy) {
        m_busy = true;
        runTask();
    } else if (!m_leavePending) {
        // Still busy: the request is kept by trying again in another 100 ms.
        m_taskTimer->start();
    }
}

void EditorFilmWidget::finishTask()
{
    m_busy = false;
    if (m_leavePending) {
        m_taskTimer->stop();
        // Cleared before the signal, so a slot that enters the page again finds it idle.
        m_leavePending = false;
        emit finished();
    }
}

void EditorFilmWidget::emitPreviewImage(const QImage& image, const QString& filterName)
{
    emit previewImage(image, filterName);
}

void EditorFilmWidget::onProgressChanged(int progress)
{
    emit waitingProgress(progress);
}

void EditorFilmWidget::submit(FilterWorker* worker, const QImage& source, const ActionProperty& property)
{
    ++m_runsInFlight;
    m_processor->process(worker, source, property, 0, 0, 100);
}

void EditorFilmWidget::stopRuns()
{
    m_processor->cancelAndDrain(this, m_runsInFlight);
}
