/*
 * Shows a favourites list above a folder tree, with three buttons that choose one of them or both.
 * The tree's current index is the shared state: the tree's menu actions work on it, currentPath
 * reads it, and each change of it moves the selection in the favourites through syncFavorite.
 * Selecting a favourite goes the other way, by finding its path in the tree and selecting it
 * there. pathChanged is emitted for clicks, favourites and setPath, but not when the selection is
 * only restored after a sandbox change. The views paint their own drop indicator while their state
 * is DraggingState.
 */
#include "browser/tree/DirTreeView.h"

#include "browser/copy/FileDragDropHandler.h"
#include "browser/copy/FileMimeData.h"
#include "browser/favorites/DirFavManager.h"
#include "browser/favorites/DirFavModel.h"
#include "common/fs/PathIdIterator.h"
#include "common/graphics/AutoScroller.h"
#include "common/platform/FileManager.h"
#include "common/platform/ShellNamespace.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoSandbox.h"
#include "common/text/NaturalCompare.h"
#include "browser/tree/DirTreeModel.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoTouchScroller.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The same bit as DirTreeNode::FlagCanCreate, read through FlagsRole.
constexpr int kCanDrop = 0x04;

// Asks the file system each time; an item it cannot read counts as no folder.
bool isFolder(const FS::PathInfo& path)
{
    const FS::ItemInfo info = FS::itemInfo(path.idList());
    return info.valid && (info.kind & FS::ItemInfo::Folder);
}

// Draws the drop indicator of a view in DraggingState: nothing while the view scrolls under
// the drag (the rectangle would lag behind the items), otherwise the style's indicator with
// the drop rectangle: a zero-height one is an insertion line, any other an item frame.
void paintDropIndicator(QAbstractItemView* view, QWidget* viewport, AutoScroller* scroller, QRect* rect)
{
    if (scroller->isScrolling()) {
        *rect = QRect();
        return;
    }
    // isNull is true only when width and height are both zero, so an insertion line of height 0
    // still gets drawn.
    if (rect->isNull())
        return;
    QPainter painter(viewport);
    QStyleOption option;
    option.initFrom(view);
    option.rect = *rect;
    view->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, view);
}

} // namespace

// ---- folder view

DirTreeView_DirView::DirTreeView_DirView(QWidget* parent)
    : QTreeView(parent)
    , m_scroller(new AutoScroller(this))
    , m_handler(new FileDragDropHandler(this))
{
    new CoTouchScroller(this);
}

bool DirTreeView_DirView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override keeps a shortcut on Enter from taking the key. The key then
        // counts as a click on the current folder; onDirViewClicked ignores an invalid index.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            emit clicked(currentIndex());
            return true;
        }
    }
    return QTreeView::event(event);
}

void DirTreeView_DirView::mouseReleaseEvent(QMouseEvent* event)
{
    // A right button release ends here and does not go through QTreeView's click handling.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void DirTreeView_DirView::paintEvent(QPaintEvent* event)
{
    // The rows are painted first, so the indicator lies on top of them.
    QTreeView::paintEvent(event);
    if (state() == DraggingState)
        paintDropIndicator(this, viewport(), m_scroller, &m_dropRect);
}

void DirTreeView_DirView::dragEnterEvent(QDragEnterEvent* event)
{
    m_handler->dragEnter(event);
    // paintEvent draws the indicator only in this state, so a drag the handler refuses shows none.
    if (event->isAccepted())
        setState(DraggingState);
}

void DirTreeView_DirView::dragMoveEvent(QDragMoveEvent* event)
{
    // Refused unless the folder under the pointer can take new items.
    event->ignore();
    const bool hadRect = !m_dropRect.isNull();
    m_dropRect = QRect();
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && (index.data(DirNodeModel::FlagsRole).toInt() & kCanDrop)) {
        event->accept();
        m_dropRect = visualRect(index);
        viewport()->update();
    } else if (hadRect) {
        // The frame drawn over the previous folder must go.
        viewport()->update();
    }
    // Scrolling may start even where a drop is refused, so that folders out of view can be
    // reached.
    if (m_scroller->isInScrollMargin(event->pos()))
        m_scroller->start();
}

void DirTreeView_DirView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_handler->acceptDrag(event);
    m_scroller->stopLater();
    setState(NoState);
    viewport()->update();
}

void DirTreeView_DirView::dropEvent(QDropEvent* event)
{
    event->ignore();
    const QModelIndex index = indexAt(event->pos());
    // The flags are asked for again at the drop, since FlagsRole queries the folder anew and it
    // may have changed since the last move.
    if (index.isValid() && (index.data(DirNodeModel::FlagsRole).toInt() & kCanDrop)) {
        const FS::PathInfo path = DirNodeModel::pathInfo(model(), index);
        m_handler->drop(event, path.realPath());
        // Opens the target, which also reads its sub-folders if no view has done so yet.
        expand(index);
    }
    m_scroller->stop();
    setState(NoState);
    viewport()->update();
}

void DirTreeView_DirView::startDrag(Qt::DropActions)
{
    // Link is the action passed on, whatever actions the view was asked to start with.
    m_handler->startDrag(Qt::LinkAction, QPixmap());
}

// ---- favourites view

DirTreeView_FavView::DirTreeView_FavView(QWidget* parent)
    : QListView(parent)
    , m_scroller(new AutoScroller(this))
    , m_handler(new FileDragDropHandler(this))
{
    new CoTouchScroller(this);
}

void DirTreeView_FavView::keyPressEvent(QKeyEvent* event)
{
    // Enter counts as a click on the current favourite; other keys keep the list's own handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit clicked(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void DirTreeView_FavView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (state() == DraggingState)
        paintDropIndicator(this, viewport(), m_scroller, &m_dropRect);
}

// Gives the row a dropped folder would take. For an item from y 100 to 119, y 101 inserts before
// it and y 118 after it; between these margins the half decides, so 105 is before and 112 after.
// Below the last item the result is the row count.
int DirTreeView_FavView::insertionRow(const QPoint& pos, bool* onEdge) const
{
    if (onEdge)
        *onEdge = false;
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return model()->rowCount();
    const QRect r = visualRect(index);
    const int y = pos.y();
    // The top and bottom margins are tested before the sides, so a corner still inserts next to
    // its item.
    if (y - r.top() < 2)
        return index.row();
    if (r.bottom() - y < 2)
        return index.row() + 1;
    // At the left or right border the row count is returned, and onEdge tells the caller not to
    // show a line.
    if (pos.x() <= r.left() || pos.x() >= r.right()) {
        if (onEdge)
            *onEdge = true;
        return model()->rowCount();
    }
    return y < r.center().y() ? index.row() : index.row() + 1;
}

void DirTreeView_FavView::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
    const QList<FS::PathInfo> paths = FileMimeData::pathInfosFromMimeData(event->mimeData());
    if (paths.isEmpty())
        return;
    // The first path alone decides what the whole drag does: a folder means adding favourites,
    // anything else means dropping files into a favourite folder. The later move, leave and drop
    // events rely on m_fileDrop, so it is set before either branch accepts.
    if (isFolder(paths.first())) {
        m_fileDrop = false;
        setState(DraggingState);
        event->accept();
        return;
    }
    m_fileDrop = true;
    m_handler->dragEnter(event);
    if (event->isAccepted())
        setState(DraggingState);
}

void DirTreeView_FavView::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
    const bool hadRect = !m_dropRect.isNull();
    m_dropRect = QRect();
    const QModelIndex index = indexAt(event->pos());
    if (!m_fileDrop) {
        if (!index.isValid()) {
            // Over empty space the drop appends.
            event->accept();
        } else {
            bool edge = false;
            const int row = insertionRow(event->pos(), &edge);
            // On a side border the event stays refused and no line is shown.
            if (!edge) {
                const QRect r = visualRect(index);
                const int y = row == index.row() ? r.top() : r.bottom();
                // Height 0 makes the style draw an insertion line, at the top of the item for a
                // drop before it and at its bottom for one after it.
                m_dropRect = QRect(r.left(), y, r.width(), 0);
                event->accept();
                viewport()->update();
            }
        }
    } else if (index.isValid()) {
        // For files the handler decides; the favourite is framed only if the drag was accepted.
        m_handler->acceptDrag(event);
        if (event->isAccepted()) {
            m_dropRect = visualRect(index);
            viewport()->update();
        }
    }
    // A line or frame drawn for the previous position must go.
    if (hadRect && m_dropRect.isNull())
        viewport()->update();
    if (m_scroller->isInScrollMargin(event->pos()))
        m_scroller->start();
}

void DirTreeView_FavView::dragLeaveEvent(QDragLeaveEvent* event)
{
    // A file drag entered through the handler, so it leaves through it as well.
    if (m_fileDrop)
        m_handler->acceptDrag(event);
    else
        event->accept();
    m_scroller->stopLater();
    setState(NoState);
    viewport()->update();
}

void DirTreeView_FavView::dropEvent(QDropEvent* event)
{
    auto* favModel = qobject_cast<DirFavModel*>(model());
    if (m_fileDrop) {
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid()) {
            // Files go into the folder the favourite stands for; over empty space nothing is
            // dropped.
            const FS::PathInfo path = index.data(Qt::UserRole).value<FS::PathInfo>();
            m_handler->drop(event, path.realPath());
        }
    } else if (favModel) {
        int row = insertionRow(event->pos());
        const QList<FS::PathInfo> paths = FileMimeData::pathInfosFromMimeData(event->mimeData());
        for (const FS::PathInfo& path : paths) {
            // The first path was a folder, but the others may be files, which are passed over.
            if (!isFolder(path))
                continue;
            const bool inserted = favModel->insertFolder(path, row);
            // The next folder goes right after this one, so they keep the order they came in.
            const QModelIndex now = favModel->indexOfPath(path);
            // Dropping A and B at row 2 puts A there and B in row 3. The row is looked up again
            // because the model may have placed the folder elsewhere; if it is not found, the row
            // moves on only when something was inserted.
            row = now.isValid() ? now.row() + 1 : row + (inserted ? 1 : 0);
        }
        // Reported as a link, so the source does not take the folders as moved away.
        event->setDropAction(Qt::LinkAction);
        event->accept();
    }
    m_scroller->stop();
    setState(NoState);
    viewport()->update();
}

void DirTreeView_FavView::startDrag(Qt::DropActions)
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows(0) : QModelIndexList();
    if (rows.isEmpty())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(rows));
    drag->exec(Qt::LinkAction, Qt::MoveAction);
    // exec returns only when the drag is over, so the state is reset after it.
    setState(NoState);
    viewport()->update();
}

// ---- panel

DirTreeView::DirTreeView(QWidget* parent)
    : QFrame(parent)
    , m_treeModel(new DirTreeModel(this))
    , m_favModel(new DirFavModel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("top"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    m_folderButton = new CoIconButton(top);
    m_folderButton->setText(tr("folder/folders"));
    m_favButton = new CoIconButton(top);
    m_favButton->setText(tr("favorites/favorites"));
    m_bothButton = new CoIconButton(top);
    m_bothButton->setText(tr("option/both"));
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // The ids 0 folders, 1 favourites and 2 both are the values of m_mode, and saveState and
    // onTabButtonClicked depend on this order.
    int id = 0;
    for (CoIconButton* button : {m_folderButton, m_favButton, m_bothButton}) {
        button->setCheckable(true);
        m_group->addButton(button, id++);
        topLayout->addWidget(button);
    }
    // setChecked does not emit idClicked, so the layout for a tab is applied only by a later
    // click, such as the one in restoreState.
    m_folderButton->setChecked(true);
    m_folderButton->setProperty("_first", true);
    m_bothButton->setProperty("_last", true);
    m_favButton->setAcceptDrops(true);
    // Drags over the button are handled in eventFilter.
    m_favButton->installEventFilter(this);
    topLayout->addStretch(1);
    connect(m_group, &QButtonGroup::idClicked, this, &DirTreeView::onTabButtonClicked);
    layout->addWidget(top);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setMinimumHeight(64);
    m_favView = new DirTreeView_FavView(m_splitter);
    m_favView->setObjectName(QStringLiteral("favView"));
    m_dirView = new DirTreeView_DirView(m_splitter);
    m_dirView->setObjectName(QStringLiteral("dirView"));
    // The favourites must stay the first widget: their height is read and set as entry 0 of the
    // splitter's sizes.
    m_splitter->addWidget(m_favView);
    m_splitter->addWidget(m_dirView);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    // Extra height goes to the tree, while the favourites keep theirs.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_favView->setMinimumHeight(32);
    m_dirView->setMinimumHeight(32);
    layout->addWidget(m_splitter, 1);

    m_dirView->setFrameStyle(0);
    m_dirView->setLineWidth(0);
    m_dirView->setContentsMargins(0, 0, 0, 0);
    m_dirView->setModel(m_treeModel);
    m_dirView->setAnimated(true);
    m_dirView->setIndentation(16);
    // DirTreeModel does not override sort(), so the rows keep the order its nodes give them.
    m_dirView->setSortingEnabled(true);
    m_dirView->setUniformRowHeights(true);
    m_dirView->setAllColumnsShowFocus(false);
    m_dirView->setHeaderHidden(true);
    for (int column = 1; column <= 3; ++column)
        m_dirView->setColumnHidden(column, true);
    // The column grows with its widest row, so deep folders scroll sideways and are not cut to the
    // view's width.
    m_dirView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_dirView->header()->setStretchLastSection(false);
    m_dirView->setDragDropMode(QAbstractItemView::DragDrop);
    m_dirView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_dirView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_dirView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_dirView, &QTreeView::clicked, this, &DirTreeView::onDirViewClicked);
    connect(m_dirView, &QWidget::customContextMenuRequested, this, &DirTreeView::onDirViewContextMenuRequested);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(m_dirView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DirTreeView::onDirViewSelectionChanged);

    m_favView->setFrameStyle(0);
    m_favView->setModel(m_favModel);
    m_favView->setDragDropMode(QAbstractItemView::DragDrop);
    m_favView->setUniformItemSizes(true);
    m_favView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_favView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_favView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_favView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_favView, &QListView::clicked, this, &DirTreeView::onFavViewClicked);
    connect(m_favView, &QWidget::customContextMenuRequested, this, &DirTreeView::onFavViewContextMenuRequested);
    connect(m_favModel, &DirFavModel::endUpdate, this, &DirTreeView::onFavEndUpdate);

    // Opens the first top-level folder, which reads its sub-folders right away.
    m_dirView->expand(m_treeModel->index(0, 0));
    connect(CoSandbox::instance(), &CoSandbox::added, this, &DirTreeView::onSandboxChanged);
    connect(CoSandbox::instance(), &CoSandbox::removed, this, &DirTreeView::onSandboxChanged);

    // These actions share one slot, which tells them apart by comparing sender() with the member
    // pointers. The panel owns them, so they outlive the menus that show them.
    auto make = [this](const char* key, const char* name) {
        auto* action = new QAction(tr(key), this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, &DirTreeView::onActionTriggered);
        return action;
    };
    m_newFolder = make("folder/newfolder", "newfolder");
    m_delete = make("delete", "delete");
    m_rename = make("cmd/rename", "rename");
    m_addFav = make("favorites/addtofavorites", "addfavorite");
    m_removeFav = make("favorites/removefromfavorites", "removefavorite");
    m_refresh = make("refresh", "refresh");
    m_show = make("showinfinder", "showinfinder");
    // Made without the helper: it has no slot and stays disabled, as the entries of that list are
    // favourites already.
    m_favAddFav = new QAction(tr("favorites/addtofavorites"), this);
    m_favAddFav->setEnabled(false);
    m_favRemoveFav = make("favorites/removefromfavorites", "favremovefavorite");
    m_favRename = make("cmd/rename", "favrename");
    m_favRefresh = make("refresh", "favrefresh");
    m_favShow = make("showinfinder", "favshowinfinder");
    m_separator = new QAction(this);
    m_separator->setSeparator(true);
}

FS::PathInfo DirTreeView::currentPath() const
{
    const QModelIndex index = m_dirView->currentIndex();
    if (!index.isValid())
        return FS::PathInfo();
    return DirNodeModel::pathInfo(m_treeModel, index);
}

// With exact false the nearest folder that exists is taken, and pathChanged reports that folder,
// not the one asked for. When no index is found, the selection stays and no signal is sent.
bool DirTreeView::setPath(const FS::PathInfo& path, bool exact)
{
    const QModelIndex index = m_treeModel->indexOf(path, exact);
    if (!index.isValid())
        return false;
    selectIndex(index);
    emit pathChanged(DirNodeModel::pathInfo(m_treeModel, index));
    return true;
}

void DirTreeView::selectIndex(const QModelIndex& index)
{
    // This already fires currentChanged, so the favourites are in step before the folders are
    // opened.
    m_dirView->setCurrentIndex(index);
    QList<QModelIndex> chain;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        chain.prepend(i);
    // Opens from the top down, ending with the folder itself, so its own sub-folders are read and
    // shown too.
    for (const QModelIndex& i : chain)
        m_dirView->expand(i);
    scrollToCurrent(QAbstractItemView::EnsureVisible);
}

void DirTreeView::scrollToCurrent(int hint)
{
    m_dirView->scrollTo(m_dirView->currentIndex(), QAbstractItemView::ScrollHint(hint));
    const QRect r = m_dirView->visualRect(m_dirView->currentIndex());
    QScrollBar* h = m_dirView->horizontalScrollBar();
    // Keeps the row clear of the horizontal scroll bar. In a view 300 high with a bar of 16, a row
    // ending at 290 gives 306, so the view moves 16 further; the value is in pixels because the
    // tree scrolls per pixel.
    if (r.bottom() + h->height() >= m_dirView->height())
        m_dirView->verticalScrollBar()->setValue(m_dirView->verticalScrollBar()->value() + h->height());
}

QVariantMap DirTreeView::saveState()
{
    QVariantMap state;
    const int checked = m_group->checkedId();
    // The folder tab is saved as an empty string, which restoreState takes as its default.
    state.insert(QStringLiteral("tab"), checked == 1 ? QStringLiteral("favorites")
                                                      : checked == 2 ? QStringLiteral("both") : QString());
    // The splitter reports 0 for a hidden view, so the height is read only while both are shown;
    // otherwise the last known one is saved.
    if (m_mode == 2)
        m_favHeight = m_splitter->sizes().value(0);
    state.insert(QStringLiteral("favoritesHeight"), m_favHeight);
    return state;
}

void DirTreeView::restoreState(const QVariantMap& state)
{
    const int height = state.value(QStringLiteral("favoritesHeight")).toInt();
    // A missing or unusable height reads as 0 and becomes 100. It must be set before the click
    // below, which applies it when both views are shown.
    m_favHeight = height > 0 ? height : 100;
    const QString tab = state.value(QStringLiteral("tab")).toString();
    if (tab == QLatin1String("favorites"))
        m_favButton->click();
    else if (tab == QLatin1String("both"))
        m_bothButton->click();
    else
        m_folderButton->click();
}

void DirTreeView::onTabButtonClicked(int index)
{
    if (index == m_mode)
        return;
    // The height must be kept before one of the two views is hidden, as it cannot be read
    // afterwards.
    if (m_mode == 2)
        m_favHeight = m_splitter->sizes().value(0);
    m_mode = index;
    if (index == 0) {
        m_favView->hide();
        m_dirView->show();
        m_splitter->handle(1)->setEnabled(false);
        // A move to a point outside the viewport tells the tree that the pointer is over none of
        // its rows.
        QMouseEvent move(QEvent::MouseMove, QPointF(-10, -10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_dirView->viewport(), &move);
    } else if (index == 1) {
        m_dirView->hide();
        m_favView->show();
        m_splitter->handle(1)->setEnabled(false);
    } else {
        m_dirView->show();
        m_favView->show();
        m_splitter->handle(1)->setEnabled(true);
        // The tree gets what is left: 500 high with 100 for the favourites and a handle of 5
        // leaves 395. qMax keeps this from going below 0 when the panel is shorter than the stored
        // height.
        m_splitter->setSizes({m_favHeight, qMax(0, m_splitter->height() - m_favHeight - m_splitter->handleWidth())});
    }
}

void DirTreeView::onDirViewClicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    const FS::PathInfo path = DirNodeModel::pathInfo(m_treeModel, index);
    selectIndex(index);
    // Sent after the selection, so a receiver that calls currentPath gets the new folder.
    emit pathChanged(path);
}

void DirTreeView::syncFavorite()
{
    const FS::PathInfo path = currentPath();
    // Without a current folder, or with one that is no favourite, the list's selection is cleared.
    // Setting the current index emits no clicked signal, so this does not lead back into
    // onFavViewClicked.
    const QModelIndex fav = path.levelCount() > 0 ? m_favModel->indexOfPath(path) : QModelIndex();
    if (fav.isValid()) {
        m_favView->setCurrentIndex(fav);
        m_favView->scrollTo(fav);
    } else {
        m_favView->setCurrentIndex(QModelIndex());
    }
}

void DirTreeView::onDirViewSelectionChanged(QModelIndex, QModelIndex)
{
    syncFavorite();
}

void DirTreeView::onFavEndUpdate(int)
{
    // The list has changed, so the current folder may now have another row, or none.
    syncFavorite();
}

void DirTreeView::onFavViewClicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    const FS::PathInfo stored = index.data(Qt::UserRole).value<FS::PathInfo>();
    // The path is built anew from the stored id list alone.
    onFavSetPath(FS::PathInfo::fromIdList(stored.idList()));
}

void DirTreeView::onFavSetPath(FS::PathInfo pathInfo)
{
    // Holds back this panel's own signals while the tree follows, so that pathChanged goes out
    // once, below. The views' signals are not blocked, so syncFavorite still runs.
    const bool blocked = blockSignals(true);
    const QModelIndex index = m_treeModel->indexOf(pathInfo, true);
    if (index.isValid())
        selectIndex(index);
    // Restores the earlier state rather than switching signals on, in case a caller had blocked
    // them.
    blockSignals(blocked);
    // Sent even if the tree does not find the folder; the path asked for is reported as it came.
    emit pathChanged(pathInfo);
}

void DirTreeView::onDirViewContextMenuRequested(QPoint pnt)
{
    const QModelIndex index = m_dirView->indexAt(pnt);
    QList<QAction*> actions;
    if (index.isValid()) {
        // onActionTriggered works on the current index, so the folder under the pointer must
        // become current first.
        m_dirView->setCurrentIndex(index);
        const int f = index.data(DirNodeModel::FlagsRole).toInt();
        // The masks are DirTreeNode's flags: 0x04 can create, 0x08 deletable, 0x10 renamable and
        // 0x20, which makeChild sets on each node.
        m_newFolder->setEnabled(f & 0x04);
        m_delete->setEnabled(f & 0x08);
        m_rename->setEnabled(f & 0x10);
        // The same action serves both menus: false refreshes the current folder, true reloads the
        // whole tree.
        m_refresh->setData(false);
        m_show->setEnabled(f & 0x20);
        actions << m_newFolder << m_delete << m_rename << m_refresh << m_show;
        const FS::PathInfo path = DirNodeModel::pathInfo(m_treeModel, index);
        if (path.levelCount() > 0) {
            const bool favorite = DirFavManager::instance()->contains(path);
            // Exactly one of the two favourite actions is enabled.
            m_addFav->setEnabled(!favorite);
            m_removeFav->setEnabled(favorite);
            actions << m_separator << m_addFav << m_removeFav;
        }
    } else {
        m_refresh->setData(true);
        actions << m_refresh;
    }
    QMenu::exec(actions, m_dirView->mapToGlobal(pnt + QPoint(4, 0)), nullptr, this);
}

// Cuts out the middle so that start and end stay readable. A name of 65 characters becomes 30 + 3
// + 30 = 63, and one of 64 stays whole.
QString DirTreeView::shortSubfolderName(const QString& name)
{
    if (name.size() > 64)
        return name.left(30) + QStringLiteral("...") + name.right(30);
    return name;
}

QList<DirTreeView::Subfolder> DirTreeView::subfoldersOf(const FS::PathInfo& path)
{
    // An empty path stands for the top of the name space, whose folders are then listed.
    QList<Subfolder> subs;
    // Links are listed with the other kinds; they count when they lead to a folder.
    FS::PathIdIterator it(path.levelCount() > 0 ? path.idList() : FS::PathId(), FS::ItemInfo::Folder | FS::ItemInfo::Link);
    while (it.next()) {
        if (it.itemInfo().kind & FS::ItemInfo::Folder)
            subs.append({it.name(), it.icon(), FS::PathInfo::fromIdList(it.pathId())});
    }
    // The same comparison sorts the tree's nodes, so both places list sub-folders in the same
    // order.
    std::sort(subs.begin(), subs.end(), [](const Subfolder& a, const Subfolder& b) {
        return naturalCompare(a.name, b.name, 0) < 0;
    });
    return subs;
}

void DirTreeView::onFavViewContextMenuRequested(QPoint pnt)
{
    const QModelIndex index = m_favView->indexAt(pnt);
    if (index.isValid())
        m_favView->setCurrentIndex(index);
    // Over empty space there is no favourite to act on, so only refresh and the folder list below
    // stay usable.
    m_favRename->setEnabled(index.isValid());
    m_favShow->setEnabled(index.isValid());
    m_favRemoveFav->setEnabled(index.isValid());

    // The entries of this one menu live as long as it runs.
    QObject entries;
    auto separator = [&entries]() {
        auto* action = new QAction(&entries);
        action->setSeparator(true);
        return action;
    };
    QList<QAction*> actions;
    actions << m_favRename << m_favRefresh << m_favShow << separator() << m_favAddFav << m_favRemoveFav
            << separator();
    // The header stands before the sub-folders in the menu but gets its text later, when it is
    // known whether there are any.
    auto* header = new QAction(&entries);
    header->setEnabled(false);
    actions << header;

    const FS::PathInfo path = index.isValid() ? index.data(Qt::UserRole).value<FS::PathInfo>() : FS::PathInfo();
    const QList<Subfolder> subs = subfoldersOf(path);
    for (const Subfolder& sub : subs) {
        auto* action = new QAction(QIcon(sub.icon), shortSubfolderName(sub.name), &entries);
        // The path travels with the entry, so one slot can serve them all.
        action->setProperty("_pathInfo", QVariant::fromValue(sub.path));
        connect(action, &QAction::triggered, this, &DirTreeView::onSubfoldersActionTriggered);
        actions << action;
    }
    header->setText(subs.isEmpty() ? tr("folder/nosubfolders") : tr("folder/subfolders"));
    // exec runs until the menu is closed, so the local entries exist for as long as they can be
    // chosen.
    QMenu::exec(actions, m_favView->mapToGlobal(pnt + QPoint(4, 0)), nullptr, this);
}

void DirTreeView::onSubfoldersActionTriggered()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        onFavSetPath(action->property("_pathInfo").value<FS::PathInfo>());
}

// Cancelling and confirming an empty text both give an empty string, which the callers take as no
// name.
QString DirTreeView::askName(const QString& title, const QString& label, const QString& text)
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("nameDialog"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setInputMethodHints(Qt::ImhNone);
    dialog.resize(qMax(320, dialog.width()), dialog.height());
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

void DirTreeView::onActionTriggered()
{
    QObject* action = sender();
    // The tree's actions use the first index and those named fav the second, each taken from its
    // own view.
    const QModelIndex index = m_dirView->currentIndex();
    const QModelIndex fav = m_favView->currentIndex();
    if (action == m_newFolder) {
        if (!index.isValid())
            return;
        const QString name = askName(tr("folder/newfolder"), tr("folder/foldername"), QString());
        if (!name.isEmpty()) {
            DirNodeModel::createFolder(m_treeModel, index, name);
            // If the folder had not been read, createFolder added no row; opening it reads the
            // children from the file system, the new one included.
            m_dirView->expand(index);
        }
    } else if (action == m_delete) {
        if (!index.isValid())
            return;
        // Without a stored setting the question is asked. Any answer but Yes leaves the folder
        // alone.
        if (CoConfigStore::value(QStringLiteral("Common/DeleteConfirmation"), true).toBool()) {
            QMessageBox box(QMessageBox::NoIcon, QString(), tr("fileop/querydelete").arg(index.data().toString()),
                            QMessageBox::Yes | QMessageBox::No, this);
            box.setObjectName(QStringLiteral("deleteQuestion"));
            box.setDefaultButton(QMessageBox::Yes);
            if (box.exec() != QMessageBox::Yes)
                return;
        }
        DirNodeModel::removeFolder(m_treeModel, index);
    } else if (action == m_rename) {
        if (!index.isValid())
            return;
        const QString name = askName(tr("cmd/rename"), tr("file/newname"), index.data().toString());
        if (!name.isEmpty())
            DirNodeModel::renameFolder(m_treeModel, index, name);
    } else if (action == m_addFav) {
        if (index.isValid())
            DirFavManager::instance()->add(DirNodeModel::pathInfo(m_treeModel, index), DirFavManager::End, FS::PathInfo());
    } else if (action == m_removeFav) {
        if (index.isValid())
            DirFavManager::instance()->remove(DirNodeModel::pathInfo(m_treeModel, index));
    } else if (action == m_refresh) {
        // The flag was set by the context menu that offered this action.
        if (m_refresh->data().toBool())
            m_treeModel->reload();
        else if (index.isValid())
            DirNodeModel::refreshFolder(m_treeModel, index);
    } else if (action == m_show) {
        if (index.isValid())
            FS::revealInExplorer(DirNodeModel::pathInfo(m_treeModel, index));
    } else if (action == m_favRename) {
        if (!fav.isValid())
            return;
        const QString name = askName(tr("cmd/rename"), tr("file/newname"), fav.data().toString());
        if (!name.isEmpty())
            m_favModel->renameFavorite(fav, name);
    } else if (action == m_favRefresh) {
        m_favModel->reload();
    } else if (action == m_favShow) {
        if (fav.isValid())
            FS::revealInExplorer(fav.data(Qt::UserRole).value<FS::PathInfo>());
    } else if (action == m_favRemoveFav) {
        if (fav.isValid())
            m_favModel->removeFavorite(fav);
    }
}

void DirTreeView::addDroppedFolders(const QList<FS::PathInfo>& paths)
{
    for (const FS::PathInfo& path : paths) {
        // Files and folders that are already favourites are passed over.
        if (isFolder(path) && !DirFavManager::instance()->contains(path))
            DirFavManager::instance()->add(path, DirFavManager::End, FS::PathInfo());
    }
}

// Lets the favourites button take dropped folders. Returning true keeps the drag events from the
// button itself; its other events pass on as usual.
bool DirTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_favButton) {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            // Only the presence of paths is tested here; addDroppedFolders sorts out the files at
            // the drop.
            if (!FileMimeData::pathInfosFromMimeData(e->mimeData()).isEmpty()) {
                e->setDropAction(Qt::CopyAction);
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
        // What is dragged was judged on entering, so moves are accepted without another look.
        case QEvent::DragMove:
        case QEvent::DragLeave:
            event->accept();
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            e->setDropAction(Qt::CopyAction);
            e->accept();
            addDroppedFolders(FileMimeData::pathInfosFromMimeData(e->mimeData()));
            // Switches to the favourites tab, where the new entries can be seen.
            m_favButton->click();
            return true;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void DirTreeView::onSandboxChanged(QString path)
{
    // The path is kept rather than the index, because a reload or refresh can delete the node the
    // index points to.
    const FS::PathInfo remembered = currentPath();
    if (path == QLatin1String("/"))
        m_treeModel->reload();
    else
        DirNodeModel::refreshFolder(m_treeModel, m_treeModel->indexOf(FS::PathInfo::fromPath(path), false));
    // Finding the path reads the folders on the way again, and selectIndex opens them. If the
    // folder is gone or none was current, nothing is selected here.
    const QModelIndex again = m_treeModel->indexOf(remembered, true);
    if (again.isValid())
        selectIndex(again);
}
