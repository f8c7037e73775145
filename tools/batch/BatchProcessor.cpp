/*
 * Runs a list of jobs one after another on a worker thread behind a modal progress window.
 * processNext() sends the job at m_index, and the worker's report returns to onWorkerProcessed(),
 * which logs it, advances the index and sends the next. If the destination exists, the same job
 * goes out again with the user's answer. A finished or stopped run ends its thread through
 * stopThread(), and Restore walks m_index back over the jobs that were done. setup() or
 * setupRename() has to come before start().
 */
#include "tools/batch/BatchProcessor.h"

#include "browser/thumbnails/ThumbnailDatabase.h"
#include "common/fs/PathInfo.h"
#include "common/platform/FileManager.h"
#include "editor/filter/FilterProcessor.h"
#include "tools/batch/BatchWorker.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QTextEdit* makeLogPage(QWidget* parent)
{
    auto* edit = new QTextEdit(parent);
    edit->setReadOnly(true);
    // This limits what a user may insert; insertHtml() and setHtml() still render the log's
    // markup.
    edit->setAcceptRichText(false);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    // Without undo history, a long log does not also store each insertion for undo.
    edit->setUndoRedoEnabled(false);
    return edit;
}
} // namespace

BatchProcessor::BatchProcessor(QWidget* parent) : CoDialog(parent)
{
    setModal(true);
    // Closing deletes the window, so it has to be made with new and its pointer must not be used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    m_stack = new QStackedWidget(this);
    m_stack->setMinimumSize(550, 50);
    m_recentView = makeLogPage(m_stack);
    m_recentView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fullView = makeLogPage(m_stack);
    m_stack->addWidget(m_recentView);
    m_stack->addWidget(m_fullView);

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_restoreButton = new QPushButton(tr("batch/restore"), this);
    m_stopButton = new QPushButton(tr("cmd/stop"), this);
    m_folderButton = new QPushButton(tr("showinfinder"), this);
    m_closeButton = new QPushButton(tr("close"), this);
    m_restoreButton->setObjectName(QStringLiteral("restore"));
    m_stopButton->setObjectName(QStringLiteral("stop"));
    m_folderButton->setObjectName(QStringLiteral("showinfinder"));
    m_closeButton->setObjectName(QStringLiteral("close"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_progress, 1);
    row->addStretch();
    for (QPushButton* b : {m_restoreButton, m_stopButton, m_folderButton, m_closeButton}) {
        // In a QDialog an auto-default button answers the Enter key; switched off, Enter does not
        // press one of these by surprise.
        b->setAutoDefault(false);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, &BatchProcessor::onButtonClicked);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack, 1);
    layout->addLayout(row);

    // As a child object it is destroyed after the destructor's body, which still fetches filter
    // results from it.
    m_filterProcessor = new FilterProcessor(this);
    connect(m_filterProcessor, &FilterProcessor::processFinished, this, &BatchProcessor::onProcessFinished);
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    connect(m_showTimer, &QTimer::timeout, this, &BatchProcessor::onTimeout);
    m_logTimer = new QTimer(this);
    m_logTimer->setSingleShot(true);
    m_logTimer->setInterval(300);
    connect(m_logTimer, &QTimer::timeout, this, &BatchProcessor::onLogTimeout);
    connect(this, &BatchProcessor::finished, this, &BatchProcessor::onFinished);
    connect(m_stack, &QStackedWidget::currentChanged, this, &BatchProcessor::onStackedWidgetCurrentChanged);

    setButtons(false, false, true);
    m_folderButton->hide();
}

BatchProcessor::~BatchProcessor()
{
    // Nothing may reach this half-destroyed dialog while the thread winds down.
    m_destroying = true;
    if (m_thread)
        disconnect(m_thread, nullptr, this, nullptr);
    if (m_worker)
        disconnect(m_worker, nullptr, this, nullptr);
    // The thread has to end before it is deleted, because destroying a running QThread aborts the
    // program.
    stopThread();
    delete m_thread;
    // The filter thread may still be running a step with the worker's filter: its result,
    // cancelled or not, has to come back before the worker can go.
    QElapsedTimer clock;
    // The wait below polls every 2 ms and gives up after 30 seconds.
    clock.start();
    while (m_worker && m_worker->filterStepInFlight() && clock.elapsed() < 30000) {
        serveFilterResults();
        QThread::msleep(2);
    }
    // After the time limit the worker is leaked rather than deleted, since the running step may
    // still use its filter.
    if (m_worker && m_worker->filterStepInFlight())
        qWarning("BatchProcessor: a filter step never returned; its worker is left alive");
    else
        delete m_worker;
}

// Takes ownership of the worker and deletes the previous one unless it is the same object. Call it
// only while no run is going, since it replaces the jobs, the worker and the configs that a
// running job uses.
void BatchProcessor::setup(BatchWorker* worker, const QStringList& files, const QVariantList& data,
                           const QVariantMap& parameters, const SaveLocationConfig& location,
                           const SaveNameConfig& name, const SaveOptionConfig& options)
{
    if (worker != m_worker)
        delete m_worker;
    m_worker = worker;
    m_jobs.clear();
    // Data belongs to files by position and is used only if the counts agree: 3 files with 2 data
    // entries leave all three jobs without data.
    const bool withData = data.size() == files.size();
    for (int i = 0; i < files.size(); ++i) {
        Job job;
        job.source = files.at(i);
        if (withData)
            job.data = data.at(i);
        m_jobs.append(job);
    }
    m_parameters = parameters;
    m_location = location;
    m_name = name;
    m_options = options;
}

// Here each destination is known beforehand and travels in its job. The location and name configs
// are reset, so that nothing from an earlier setup() remains. Ownership of the worker is as in
// setup().
void BatchProcessor::setupRename(BatchWorker* worker, const QList<QPair<QString, QString>>& pairs,
                                 const QVariantMap& parameters, const SaveOptionConfig& options)
{
    if (worker != m_worker)
        delete m_worker;
    m_worker = worker;
    m_jobs.clear();
    for (const auto& pair : pairs) {
        Job job;
        job.source = pair.first;
        job.destination = pair.second;
        m_jobs.append(job);
    }
    m_parameters = parameters;
    m_location = SaveLocationConfig();
    m_name = SaveNameConfig();
    m_options = options;
}

// The close flag does more than enable a button: reject() and closeEvent() read it, so false keeps
// a visible window open.
void BatchProcessor::setButtons(bool stop, bool restore, bool close)
{
    m_stopButton->setEnabled(stop);
    m_restoreButton->setEnabled(restore);
    m_closeButton->setEnabled(close);
}

void BatchProcessor::start()
{
    stopThread();
    // Without a worker or jobs no thread is made and the window is not shown from here.
    if (!m_worker || m_jobs.isEmpty()) {
        m_state = Idle;
        setButtons(false, false, true);
        m_folderButton->hide();
        m_stack->setCurrentIndex(0);
        return;
    }
    setWindowTitle(m_parameters.value(QStringLiteral("title")).toString());
    m_state = Running;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_restoreButton->setVisible(m_worker->canRestore());
    setButtons(true, false, false);
    m_stack->setCurrentIndex(0);

    // With a delay, a short run can end before the window appears, and onFinished() then closes it
    // unseen.
    if (m_showDelay > 0) {
        m_showTimer->start(m_showDelay);
    } else {
        m_showDelay = 0;
        show();
    }
    prepareThread();
    if (!m_thread->isRunning()) {
        m_stopping = false;
        m_thread->start(QThread::InheritPriority);
    }
    m_total = m_jobs.size();
    m_index = 0;
    m_mode = QStringLiteral("ask");
    m_firstDestination.clear();
    // The request is queued for the worker's thread, so it may be sent before that thread's event
    // loop is running.
    processNext(m_mode);
}

// The old thread must have stopped before this deletes it; start() sees to that by calling
// stopThread() first.
void BatchProcessor::prepareThread()
{
    delete m_thread;
    m_thread = new QThread;
    m_worker->setFilterProcessor(m_filterProcessor);
    // moveToThread() refuses an object that has a parent, so workers must be made without one.
    // Requests and reports then cross between the threads as queued signals.
    m_worker->moveToThread(m_thread);
    connect(this, &BatchProcessor::finishRequested, m_thread, &QThread::quit);
    connect(m_thread, &QThread::started, this, &BatchProcessor::started);
    connect(m_thread, &QThread::finished, this, &BatchProcessor::finished);
    connect(m_thread, &QThread::started, m_worker, &BatchWorker::start);
    connect(m_thread, &QThread::finished, m_worker, &BatchWorker::finish);
    connect(m_worker, &BatchWorker::processed, this, &BatchProcessor::onWorkerProcessed);
    connect(m_worker, &BatchWorker::restored, this, &BatchProcessor::onWorkerRestored);
    connect(this, &BatchProcessor::processRequested, m_worker, &BatchWorker::process);
    connect(this, &BatchProcessor::restoreRequested, m_worker, &BatchWorker::restore);
}

// Restarts the same QThread, so the connections made in prepareThread() still serve the restore
// requests.
void BatchProcessor::resumeThread()
{
    if (m_thread && !m_thread->isRunning()) {
        m_stopping = false;
        m_thread->start(QThread::InheritPriority);
    }
}

void BatchProcessor::serveFilterResults()
{
    // The filter's own deliveries only: in the destructor a parent dialog may be halfway gone,
    // and its queued layout or paint events must not reach it.
    if (m_filterProcessor)
        m_filterProcessor->deliverResults();
}

// Cancels the worker and returns once its thread has ended, or at once if none is running. The
// thread's event loop can quit only after the slot in progress returns, which is why cancel()
// comes first.
void BatchProcessor::stopThread()
{
    if (!m_thread || !m_thread->isRunning())
        return;
    // Set before waiting: a report that arrives meanwhile is still logged, but must not send
    // another job.
    m_stopping = true;
    if (m_worker)
        m_worker->cancel();
    emit finishRequested();
    // Filter results come back on this thread: keep serving them while the worker winds down.
    while (m_thread->isRunning()) {
        // Each pass waits 20 ms in the destructor and 500 ms otherwise, then handles what has
        // arrived. Outside the destructor user input is held back, so a click cannot start another
        // action from inside this loop.
        if (m_thread->wait(m_destroying ? 20 : 500))
            break;
        if (m_destroying)
            serveFilterResults();
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The worker's finish() and the thread's finished() were queued here; let them arrive
    // in order before anything else looks at the state.
    QCoreApplication::sendPostedEvents(this);
}

void BatchProcessor::showFolderIfAny()
{
    m_folderButton->setVisible(m_showFolder && !m_firstDestination.isEmpty());
}

// The answer is the overwrite mode for this job alone: m_mode for a fresh job, or the user's reply
// when a job is sent again.
void BatchProcessor::processNext(const QString& answer)
{
    if (m_index >= m_jobs.size()) {
        stopThread();
        m_progress->setRange(0, 100);
        m_state = Stopped;
        setButtons(false, hasDoneJobs(), true);
        showFolderIfAny();
        m_stack->setCurrentIndex(1);
        return;
    }
    const Job& job = m_jobs.at(m_index);
    QVariantMap map = m_parameters;
    // The configs travel as raw pointers to this dialog's members, so they must stay alive and
    // unchanged until the worker has finished the job.
    map.insert(QStringLiteral("locationConfig"), QVariant::fromValue(static_cast<void*>(&m_location)));
    map.insert(QStringLiteral("nameConfig"), QVariant::fromValue(static_cast<void*>(&m_name)));
    map.insert(QStringLiteral("optionConfig"), QVariant::fromValue(static_cast<void*>(&m_options)));
    map.insert(QStringLiteral("overwriteMode"), answer);
    map.insert(QStringLiteral("dstpath"), job.destination);
    map.insert(QStringLiteral("_data"), job.data);
    // One file's run has no steps to count (a turn at the decode limit takes many seconds):
    // the bar shows it is busy until the file is done.
    if (m_total == 1)
        m_progress->setRange(0, 0);
    emit processRequested(job.source, map);
}

void BatchProcessor::showNow()
{
    m_showTimer->stop();
    m_showDelay = 0;
    show();
}

void BatchProcessor::onTimeout()
{
    m_showDelay = 0;
    show();
}

// Handles one report from the worker on the window's thread, and decides whether to ask, to count
// the job or to go on.
void BatchProcessor::onWorkerProcessed(QString src, QString dst, QString message, int code)
{
    // The outcome sits above bit 16 and the failure kind in the low byte: 0x20001 gives outcome 2
    // and kind 1.
    const int outcome = code >> 16;
    const int kind = code & 0xff;
    // A failure shows the window even if its delay is still running, so that the error or the
    // question can be seen.
    if (outcome == BatchWorker::Failed)
        showNow();
    // The index does not move here, so the answer applies to this same job. During a stop no
    // question is asked and the job stays not done.
    if (outcome == BatchWorker::Failed && kind == BatchWorker::DestinationExists) {
        m_clean = false;
        if (m_stopping)
            return;
        askOverwrite(dst);
        return;
    }
    appendLog(message + QStringLiteral("<br><br>"));
    if (m_index >= m_jobs.size())
        return;
    if (outcome == BatchWorker::Done || outcome == BatchWorker::Overwritten) {
        // The first file written is the one the folder button reveals.
        if (m_firstDestination.isEmpty())
            m_firstDestination = dst;
        // The path actually written replaces the planned one, because a restore is given this
        // destination.
        Job& job = m_jobs[m_index];
        job.destination = dst;
        job.done = true;
        if (m_worker && m_worker->refreshesThumbnail())
            ThumbnailDatabase::instance()->invalidateThumbnail(dst);
        emit success(src, dst);
    } else {
        // Skipped files come here too: they emit error() and keep the window from closing by
        // itself.
        m_clean = false;
        emit error(src, dst);
    }
    ++m_index;
    m_progress->setRange(0, 100);
    // Whole percent, rounded down: three files give 33, 66 and 100.
    m_progress->setValue(m_total > 0 ? m_index * 100 / m_total : 0);
    if (!m_stopping)
        processNext(m_mode);
}

// A single answer goes to processNext() for this job only. An answer for all is also stored in
// m_mode and is sent with each later job of the run.
void BatchProcessor::askOverwrite(const QString& dst)
{
    QMessageBox box(this);
    box.setText(tr("fileop/queryoverwrite").arg(QFileInfo(dst).fileName()));
    QPushButton* overwrite = box.addButton(tr("filecopy/overwrite"), QMessageBox::ActionRole);
    QPushButton* overwriteAll = box.addButton(tr("filecopy/overwriteall"), QMessageBox::ActionRole);
    QPushButton* skip = box.addButton(tr("filecopy/skip"), QMessageBox::ActionRole);
    QPushButton* skipAll = box.addButton(tr("filecopy/skipall"), QMessageBox::ActionRole);
    overwrite->setObjectName(QStringLiteral("overwrite"));
    overwriteAll->setObjectName(QStringLiteral("overwriteall"));
    skip->setObjectName(QStringLiteral("skip"));
    skipAll->setObjectName(QStringLiteral("skipall"));
    // A copy or move can also keep both files, the new one under a free name beside the old.
    QPushButton* keepBoth = nullptr;
    QPushButton* keepBothAll = nullptr;
    if (m_worker && m_worker->canKeepBoth()) {
        keepBoth = box.addButton(tr("filecopy/keepboth"), QMessageBox::ActionRole);
        keepBothAll = box.addButton(tr("filecopy/keepbothall"), QMessageBox::ActionRole);
        keepBoth->setObjectName(QStringLiteral("keepboth"));
        keepBothAll->setObjectName(QStringLiteral("keepbothall"));
    }
    box.setDefaultButton(skipAll);
    // The message box takes its width from its row of answers only once shown. Six answers make
    // it wider than this window: the window widens about its centre to hold it, and the question
    // stands centred over it instead of past its edges.
    QTimer::singleShot(0, &box, [this, &box]() {
        // The second term is the window's margin around the log. With a window of 574, a log of
        // 550 and a box of 700, the window grows to 724 and moves left by 75.
        const int wanted = box.frameGeometry().width() + (width() - m_stack->width());
        if (width() < wanted) {
            const QRect before = geometry();
            setGeometry(before.x() - (wanted - before.width()) / 2, before.y(), wanted, before.height());
        }
        const QPoint centre = mapToGlobal(rect().center());
        box.move(centre.x() - box.frameGeometry().width() / 2, centre.y() - box.frameGeometry().height() / 2);
    });
    box.exec();
    QAbstractButton* chosen = box.clickedButton();
    // keepBoth is null when the worker does not offer it, so a null choice has to be ruled out
    // first or it would match.
    if (chosen && chosen == keepBoth) {
        processNext(QStringLiteral("keepboth"));
    } else if (chosen && chosen == keepBothAll) {
        m_mode = QStringLiteral("keepboth");
        processNext(m_mode);
    } else if (chosen == overwrite) {
        processNext(QStringLiteral("overwrite"));
    } else if (chosen == overwriteAll) {
        m_mode = QStringLiteral("overwrite");
        processNext(m_mode);
    } else if (chosen == skip) {
        processNext(QStringLiteral("skip"));
    } else {
        // Reached by Skip all, and also when the box ends without a chosen button.
        m_mode = QStringLiteral("skip");
        processNext(m_mode);
    }
}

void BatchProcessor::onButtonClicked()
{
    QObject* button = sender();
    if (button == m_stopButton) {
        m_clean = false;
        m_state = Stopping;
        setButtons(false, false, false);
        // Going back to the event loop first lets the disabled buttons be painted before
        // stopThread() blocks.
        QTimer::singleShot(100, this, &BatchProcessor::onStopStart);
    } else if (button == m_restoreButton) {
        m_clean = false;
        stopThread();
        if (m_worker && hasDoneJobs()) {
            m_state = Restoring;
            setButtons(false, false, false);
            // Switching pages clears the recent lines, so this must come before the status line is
            // appended.
            m_stack->setCurrentIndex(0);
            appendStatus(tr("batch/restore"));
            resumeThread();
            m_restoreFailed = 0;
            m_restoreSucceeded = 0;
            restoreNext();
        } else {
            m_state = Idle;
            setButtons(false, false, true);
            m_folderButton->hide();
            m_stack->setCurrentIndex(0);
        }
    } else if (button == m_folderButton) {
        FS::revealInExplorer(FS::PathInfo::fromPath(m_firstDestination));
        reject();
    } else if (button == m_closeButton) {
        stopThread();
        reject();
    }
}

// stopThread() has ended the thread when it returns; the closing state follows half a second
// later.
void BatchProcessor::onStopStart()
{
    stopThread();
    QTimer::singleShot(500, this, &BatchProcessor::onStopFinish);
}

void BatchProcessor::onStopFinish()
{
    m_state = Stopped;
    setButtons(false, hasDoneJobs(), true);
    showFolderIfAny();
    m_stack->setCurrentIndex(1);
    appendStatus(tr("status/cancelled"));
}

// Walks back from the last handled job and sends one restore at a time. If jobs 0 and 2 were done
// and job 1 failed, m_index goes 3, 2, 1, 0 and only jobs 2 and 0 are requested;
// onWorkerRestored() calls this again after each.
void BatchProcessor::restoreNext()
{
    while (m_index > 0) {
        const Job& job = m_jobs.at(m_index - 1);
        if (job.done) {
            emit restoreRequested(job.source, job.destination);
            return;
        }
        --m_index;
    }
    stopThread();
    m_state = RestoreFinished;
    m_progress->setValue(0);
    setButtons(false, false, true);
    m_folderButton->hide();
    m_stack->setCurrentIndex(1);
    if (m_restoreFailed == 0)
        appendStatus(tr("status/completed"));
    else
        appendStatus(tr("batch/restorefailed").arg(m_restoreFailed).arg(m_restoreFailed + m_restoreSucceeded));
}

void BatchProcessor::onWorkerRestored(QString src, QString dst, QString message, bool ok)
{
    appendLog(message + QStringLiteral("<br><br>"));
    if (ok) {
        ++m_restoreSucceeded;
        emit restored(src, dst);
    } else {
        // A failed restore is counted, but the walk goes on to the earlier jobs.
        ++m_restoreFailed;
    }
    if (m_index > 0)
        --m_index;
    m_progress->setValue(m_total > 0 ? m_index * 100 / m_total : 0);
    restoreNext();
}

bool BatchProcessor::hasDoneJobs() const
{
    for (const Job& job : m_jobs)
        if (job.done)
            return true;
    return false;
}

void BatchProcessor::appendStatus(const QString& text)
{
    // Log lines are inserted as HTML, so plain text has to be escaped or its angle brackets would
    // be read as tags.
    appendLog(QStringLiteral("<font color=\"blue\">----- %1</font><br><br>").arg(text.toHtmlEscaped()));
}

// The full log takes each line at once, while the short view keeps the last 20 and is redrawn by
// timer.
void BatchProcessor::appendLog(const QString& line)
{
    while (m_recentLines.size() >= 20)
        m_recentLines.removeFirst();
    m_recentLines.append(line);
    // A running timer is not restarted, so steady logging cannot postpone the redraw: lines at 0,
    // 100 and 200 ms appear together at about 300 ms.
    if (!m_logTimer->isActive())
        m_logTimer->start();
    // A separate cursor writes at the end, so text selected in the view is not replaced.
    QTextCursor cursor(m_fullView->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(line);
}

QString BatchProcessor::logHtml() const
{
    return m_fullView->toHtml();
}

void BatchProcessor::onLogTimeout()
{
    m_recentView->setHtml(m_recentLines.join(QString()));
    m_recentView->verticalScrollBar()->setValue(m_recentView->verticalScrollBar()->maximum());
}

void BatchProcessor::onStackedWidgetCurrentChanged(int index)
{
    // The full log opens at its newest line. Returning to the short page empties it for the next
    // run or restore.
    if (index == 1) {
        m_fullView->verticalScrollBar()->setValue(m_fullView->verticalScrollBar()->maximum());
    } else {
        m_recentLines.clear();
        m_recentView->clear();
    }
}

void BatchProcessor::onFinished()
{
    m_showTimer->stop();
    // A delay still above zero means the window has not been shown, because showNow() and
    // onTimeout() set it to zero.
    if (m_showDelay > 0) {
        close();
        return;
    }
    // Closes by itself only if no file failed or was skipped, no overwrite question came up and
    // neither Stop nor Restore was used. The second's delay also gives processNext() time to
    // enable Close.
    if (m_autoClose && m_clean)
        QTimer::singleShot(1000, this, &BatchProcessor::close);
}

// Filter results arrive on this thread and are passed on to the worker; only a result of 1 is
// handed over as true.
void BatchProcessor::onProcessFinished(QImage image, ActionProperty, int filterResult)
{
    if (m_worker)
        m_worker->filterProcessorFinished(image, filterResult == 1);
}

void BatchProcessor::reject()
{
    // Escape also calls reject() in a QDialog, so it has no effect while Close is disabled.
    if (m_closeButton->isEnabled())
        CoDialog::reject();
}

void BatchProcessor::closeEvent(QCloseEvent* event)
{
    // A hidden window may close even with Close disabled: stopThread() can deliver the thread's
    // end, and so onFinished(), before processNext() enables the button.
    if (isVisible() && !m_closeButton->isEnabled())
        event->ignore();
    else
        event->accept();
}
