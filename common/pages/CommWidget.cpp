/*
 * Connects a mode page to the shared browser and the busy overlay, and passes calls and events
 * between them. Calls go out through guarded pointers, so a target that is missing or already
 * destroyed turns them into no-ops or default results. Browser events come in through the private
 * slots, which run the specific handler just while the page is visible and then the general
 * explorerEvent in either case. Show and hide events reach the page as visibilityChanged.
 */
#include "common/pages/CommWidget.h"

#include "common/pages/CommExplorer.h"
#include "common/widgets/CoWaitingWidget.h"

CommWidget::CommWidget(QWidget* parent)
    : QFrame(parent, Qt::WindowFlags())
{
    setMinimumWidth(600);
}

CommExplorer* CommWidget::explorer() const
{
    return m_explorer;
}

CoWaitingWidget* CommWidget::waitingWidget() const
{
    return m_waiting;
}

void CommWidget::setExplorer(CommExplorer* explorer)
{
    // Cuts every connection from the old browser to this page, including those a derived page made
    // with itself as receiver. Without it, attaching the same browser twice would deliver each
    // event twice.
    if (m_explorer)
        disconnect(m_explorer, nullptr, this, nullptr);
    m_explorer = explorer;
    // Passing null detaches the page: the old connections are gone and the forwarding calls fall
    // back to doing nothing.
    if (!explorer)
        return;
    connect(explorer, &CommExplorer::pathChanged, this, &CommWidget::onExplorerPathChanged);
    connect(explorer, &CommExplorer::imageClicked, this, &CommWidget::onExplorerImageClicked);
    connect(explorer, &CommExplorer::imageDoubleClicked, this, &CommWidget::onExplorerImageDoubleClicked);
    connect(explorer, &CommExplorer::previewClicked, this, &CommWidget::onExplorerPreviewClicked);
    connect(explorer, &CommExplorer::previewLoaded, this, &CommWidget::onExplorerPreviewLoaded);
}

void CommWidget::setWaitingWidget(CoWaitingWidget* widget)
{
    // Same order as in setExplorer: the old overlay is silenced before the pointer changes, so a
    // replaced overlay can no longer report to this page.
    if (m_waiting)
        disconnect(m_waiting, nullptr, this, nullptr);
    m_waiting = widget;
    if (!widget)
        return;
    connect(widget, &CoWaitingWidget::visibilityChanged, this, &CommWidget::waitingVisibilityChanged);
    connect(widget, &CoWaitingWidget::cancelRequested, this, &CommWidget::waitingCancelRequested);
}

void CommWidget::showWaiting(bool useProgress, int delayMs)
{
    if (m_waiting)
        m_waiting->showWaiting(useProgress, delayMs);
}

void CommWidget::hideWaiting()
{
    if (m_waiting)
        m_waiting->hideWaiting();
}

bool CommWidget::isWaiting() const
{
    // Without an overlay the answer is false, even right after showWaiting.
    return m_waiting && m_waiting->isWaiting();
}

void CommWidget::setWaitingProgress(int value)
{
    if (m_waiting)
        m_waiting->setProgress(value);
}

void CommWidget::setWaitingCancelable(bool cancelable)
{
    if (m_waiting)
        m_waiting->setCancelable(cancelable);
}

FS::PathInfo CommWidget::explorerPath() const
{
    // With no browser attached the caller gets a default-constructed path, so it need not test for
    // the browser first.
    return m_explorer ? m_explorer->currentPath() : FS::PathInfo();
}

PathHistory* CommWidget::explorerPathHistory() const
{
    return m_explorer ? m_explorer->pathHistory() : nullptr;
}

void CommWidget::setExplorerPath(const FS::PathInfo& path, int requestId)
{
    if (m_explorer)
        m_explorer->navigateTo(path, requestId);
}

bool CommWidget::explorerDirListPathChanged(const FS::PathInfo& path)
{
    return m_explorer ? m_explorer->onDirListPathChanged(path) : false;
}

void CommWidget::stepExplorerImage(const QString& path, int direction)
{
    if (m_explorer)
        m_explorer->stepImage(path, direction);
}

void CommWidget::setExplorerPreview(const QString& path)
{
    if (m_explorer)
        m_explorer->setPreview(path);
}

void CommWidget::selectExplorerImage(const QString& path)
{
    if (m_explorer)
        m_explorer->selectImage(path);
}

void CommWidget::lockExplorerFloating(bool lock)
{
    if (m_explorer)
        emit m_explorer->lockFloatingRequested(lock);
}

void CommWidget::setExplorerVisibilityMode(bool editor)
{
    if (m_explorer)
        emit m_explorer->setVisibilityModeRequested(editor);
}

void CommWidget::showEvent(QShowEvent* event)
{
    // The base class handles the event first, so the page's hook runs after the frame's own
    // processing.
    QFrame::showEvent(event);
    visibilityChanged(true);
}

void CommWidget::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    visibilityChanged(false);
}

void CommWidget::onExplorerPathChanged(FS::PathInfo pathInfo, int requestId)
{
    // Pages share one browser, so a hidden page must not act on a navigation meant for the visible
    // one. It still learns the new path through explorerEvent, though without the request id.
    if (isVisible())
        explorerPathChanged(pathInfo, requestId);
    explorerEvent(QStringLiteral("pathChanged"), QVariant::fromValue(pathInfo));
}

void CommWidget::onExplorerImageClicked(QString path)
{
    if (isVisible())
        explorerImageClicked(path);
    explorerEvent(QStringLiteral("imageClicked"), path);
}

void CommWidget::onExplorerImageDoubleClicked(QString path)
{
    if (isVisible())
        explorerImageDoubleClicked(path);
    explorerEvent(QStringLiteral("imageDoubleClicked"), path);
}

void CommWidget::onExplorerPreviewClicked(QString path)
{
    if (isVisible())
        explorerPreviewClicked(path);
    explorerEvent(QStringLiteral("previewClicked"), path);
}

void CommWidget::onExplorerPreviewLoaded(QString path)
{
    if (isVisible())
        explorerPreviewLoaded(path);
    explorerEvent(QStringLiteral("previewLoaded"), path);
}
