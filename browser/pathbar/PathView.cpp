/*
 * Builds the bar of buttons, breadcrumb and extra widget and ties it to a PathHistory. Buttons and
 * breadcrumb do not change the shown path themselves: they call push, back or forward on the
 * history, whose changed signal comes back to onHistoryChanged, which stores the path, hands it to
 * the breadcrumb and refreshes the buttons. The star takes its state from DirFavManager and is
 * refreshed on that manager's updated signal as well. Reloading is left to whoever listens to the
 * bar's signal.
 */
#include "browser/pathbar/PathView.h"

#include "browser/favorites/DirFavManager.h"
#include "browser/pathbar/PathHistory.h"
#include "browser/pathbar/PathViewTextWidget.h"
#include "common/widgets/CoIconButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>

PathView::PathView(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pathView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);

    m_star = new CoIconButton(QStringLiteral("common_star"), this);
    m_star->setObjectName(QStringLiteral("star"));
    m_star->setCheckable(true);
    m_star->setEnabled(false);
    m_refresh = new CoIconButton(QStringLiteral("common_refresh"), this);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setToolTip(tr("refresh"));
    m_back = new CoIconButton(QStringLiteral("common_backward"), this);
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setEnabled(false);
    m_back->setToolTip(tr("goback") + QStringLiteral(" (") + tr("folder/folder") + QStringLiteral(")"));
    m_forward = new CoIconButton(QStringLiteral("common_forward"), this);
    m_forward->setObjectName(QStringLiteral("forward"));
    m_forward->setEnabled(false);
    m_forward->setToolTip(tr("goforward") + QStringLiteral(" (") + tr("folder/folder") + QStringLiteral(")"));
    m_up = new CoIconButton(QStringLiteral("common_upward"), this);
    m_up->setObjectName(QStringLiteral("up"));
    m_up->setEnabled(false);
    m_up->setToolTip(tr("folder/gotoparentfolder"));
    m_text = new PathViewTextWidget(this);
    m_text->setObjectName(QStringLiteral("textLabel"));
    m_extra = new QFrame(this);
    auto* extraLayout = new QHBoxLayout(m_extra);
    extraLayout->setContentsMargins(0, 0, 0, 0);
    extraLayout->setSpacing(0);

    // The order of this list is the order on screen. The buttons share one slot, which tells them
    // apart by sender().
    for (CoIconButton* button : {m_star, m_refresh, m_back, m_forward, m_up}) {
        layout->addWidget(button, 0, Qt::AlignVCenter);
        connect(button, &CoIconButton::clicked, this, &PathView::onButtonClicked);
    }
    layout->addWidget(m_text, 1, Qt::AlignVCenter);
    layout->addWidget(m_extra, 0, Qt::AlignVCenter);
    connect(m_text, &PathViewTextWidget::pathSelected, this, &PathView::onPathSelected);
    connect(DirFavManager::instance(), &DirFavManager::updated, this, &PathView::onFavLinkUpdated);

    m_addAction = new QAction(tr("favorites/addtofavorites"), this);
    m_removeAction = new QAction(tr("favorites/removefromfavorites"), this);
    connect(m_addAction, &QAction::triggered, this, &PathView::onActionTriggered);
    connect(m_removeAction, &QAction::triggered, this, &PathView::onActionTriggered);
}

void PathView::setHistory(PathHistory* history)
{
    // Without this the former history would go on driving the bar, and attaching the same one
    // twice would run the slot twice for a change.
    if (m_history)
        disconnect(m_history, nullptr, this, nullptr);
    m_history = history;
    if (history) {
        connect(history, &PathHistory::changed, this, &PathView::onHistoryChanged);
        connect(history, &PathHistory::restored, this, &PathView::onHistoryChanged);
        // The history signals only later moves, so its present folder has to be fetched once here.
        onHistoryChanged(history->current());
    }
}

void PathView::setExtraWidget(QWidget* widget)
{
    QLayout* layout = m_extra->layout();
    if (layout->count() > 0) {
        // takeAt hands the layout item to the caller, so it is deleted here. The widget in it goes
        // too, through deleteLater, so whoever set it must not use it after replacing it. A null
        // argument just empties the place.
        QLayoutItem* item = layout->takeAt(0);
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (widget)
        layout->addWidget(widget);
}

void PathView::setPathTextVisible(bool visible)
{
    m_text->setSegmentsEnabled(visible);
}

void PathView::onHistoryChanged(FS::PathInfo pathInfo)
{
    m_path = pathInfo;
    m_text->setPath(pathInfo);
    updateButtons();
}

QString PathView::shortDisplayPath(const QString& path)
{
    // A path of 60 characters stays whole; one of 61 loses its first character and comes out 63
    // long with the dots. The end is kept because it names the folder itself.
    if (path.size() > 60)
        return QStringLiteral("...") + path.right(60);
    return path;
}

void PathView::updateButtons()
{
    if (m_history) {
        m_back->setEnabled(m_history->backCount() > 0);
        m_forward->setEnabled(m_history->forwardCount() > 0);
    }
    // A path of one level is a root with nothing above it, so going up needs at least two.
    m_up->setEnabled(m_path.levelCount() > 1);
    const FS::PathInfo up = m_path.parent();
    if (up.levelCount() == 0)
        m_up->setToolTip(tr("folder/gotoparentfolder"));
    else
        m_up->setToolTip(tr("folder/gotoparentfolder") + QStringLiteral(": %1").arg(shortDisplayPath(up.displayPath())));
    // With no folder shown there is nothing to look up as a favourite, so the star is switched off
    // before the manager is asked.
    if (m_path.levelCount() == 0) {
        m_star->setEnabled(false);
        m_star->setToolTip(QString());
        return;
    }
    const bool favorite = DirFavManager::instance()->contains(m_path);
    m_star->setChecked(favorite);
    m_star->setToolTip(favorite ? tr("favorites/removefromfavorites") : tr("favorites/addtofavorites"));
    m_star->setEnabled(true);
}

void PathView::onPathSelected(FS::PathInfo pathInfo)
{
    if (m_history)
        m_history->push(pathInfo);
}

void PathView::onFavLinkUpdated(int)
{
    updateButtons();
}

void PathView::onButtonClicked()
{
    // Valid only when called through a signal: a direct call has no sender and matches no button.
    QObject* button = sender();
    if (button == m_back) {
        if (m_history)
            m_history->back();
    } else if (button == m_forward) {
        if (m_history)
            m_history->forward();
    } else if (button == m_up) {
        if (m_path.levelCount() > 0) {
            const FS::PathInfo up = m_path.parent();
            if (up.levelCount() > 0 && m_history)
                m_history->push(up);
        }
    } else if (button == m_refresh) {
        if (m_path.levelCount() > 0)
            emit reloadRequeted(m_path);
    } else if (button == m_star) {
        if (m_path.levelCount() == 0)
            return;
        m_star->setAttribute(Qt::WA_UnderMouse, false);
        m_star->update();
        // The click has already flipped the checkable star. This sets it back to what the manager
        // holds, so closing the menu without a choice leaves it right.
        updateButtons();
        const bool favorite = DirFavManager::instance()->contains(m_path);
        m_addAction->setEnabled(!favorite);
        m_removeAction->setEnabled(favorite);
        // Blocks until the menu closes; a chosen entry reaches onActionTriggered through its
        // triggered signal. The menu opens at the star's lower left corner.
        QMenu::exec({m_addAction, m_removeAction}, m_star->mapToGlobal(QPoint(0, m_star->height())), nullptr, this);
    }
}

void PathView::onActionTriggered()
{
    if (m_path.levelCount() == 0)
        return;
    if (sender() == m_addAction)
        DirFavManager::instance()->add(m_path, DirFavManager::End, FS::PathInfo());
    else if (sender() == m_removeAction)
        DirFavManager::instance()->remove(m_path);
}
