/*
 * Wraps a horizontal thumbnail view around a model supplied by the caller. Any change of the
 * current item, by a click or through setCurrentIndex, arrives via the selection model; it is
 * passed on as a signal and also starts a delayed scroll that centres the item.
 */
#include "browser/fullscreen/FullScreenListFrame.h"

#include "browser/strip/HIconListView.h"
#include "browser/strip/TnListItemDelegate.h"
#include "browser/strip/TnListModel.h"

#include <QHBoxLayout>
#include <QTimer>

FullScreenListFrame::FullScreenListFrame(TnListModel* model, QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new HIconListView(this);
    m_view->setProperty("transparentScrollBar", true);
    // The view does not take ownership of a delegate, so the delegate is given the view as its
    // parent.
    m_view->setItemDelegate(new TnListItemDelegate(m_view, TnListItemDelegate::ShowCaption));
    m_view->setSpacing(8);
    m_view->setCellSize(98, 74);
    m_view->setModel(model);
    m_view->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_view);
    // These connections must follow setModel(), which creates the selection model they attach to.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &FullScreenListFrame::currentIndexChanged);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &FullScreenListFrame::onCurrentIndexChanged);
}

QModelIndex FullScreenListFrame::currentIndex() const
{
    return m_view->currentIndex();
}

void FullScreenListFrame::setCurrentIndex(const QModelIndex& index)
{
    m_view->setCurrentIndex(index);
}

void FullScreenListFrame::onCurrentIndexChanged(QModelIndex, QModelIndex)
{
    // The scroll reads the current index when the timer fires, so after several quick changes each
    // pending timer centres the newest item.
    QTimer::singleShot(100, this, &FullScreenListFrame::onScrollListView);
}

void FullScreenListFrame::onScrollListView()
{
    m_view->scrollTo(m_view->currentIndex(), QAbstractItemView::PositionAtCenter);
}
