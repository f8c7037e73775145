/*
 * Drives a strip of cells that scrolls sideways, with a hover button, tips, removal of the
 * selection and drag and drop. The delegate holds the cell size; its signal reaches
 * onCellSizeChanged, which gives the model that size in device pixels. Scrolling raises a flag on
 * the delegate, and a timer lowers it and repaints. A drag passes from dragEnterEvent, which
 * records whether it began in this view, through dragMoveEvent, which places the drop indicator,
 * to dropEvent, which inserts foreign data or moves rows; paintEvent draws the indicator.
 */
#include "browser/strip/HIconListView.h"

#include "browser/strip/HIconListItemDelegate.h"
#include "browser/strip/HIconListModel.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/AutoScroller.h"
#include "common/shell/CoSandbox.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoTouchScroller.h"
#include "common/widgets/TipLabel.h"

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

HIconListView::HIconListView(QWidget* parent)
    : QListView(parent)
{
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setSingleShot(true);
    m_scrollTimer->setInterval(100);
    connect(m_scrollTimer, &QTimer::timeout, this, &HIconListView::onScrollTimerTimeout);

    // One button serves all cells: it is a child of the viewport and is moved to the cell under
    // the pointer. Its clicks are handled in eventFilter, not through a signal.
    m_removeButton = new CoIconButton(QStringLiteral("common_list_remove"), viewport());
    m_removeButton->setStyleSheet(QStringLiteral("padding: 2px;"));
    m_removeButton->useBoxColorSet();
    m_removeButton->installEventFilter(this);
    m_removeButton->hide();

    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setViewMode(QListView::IconMode);
    setWrapping(false);
    setResizeMode(QListView::Adjust);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setFrameStyle(0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &HIconListView::onHorizontalScrollChanged);

    for (const QKeySequence& key : {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete)}) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        // The keys act while the view or one of its children has the focus, and not elsewhere in
        // the window.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, &HIconListView::removeSelectedFiles);
        addAction(action);
    }
    m_autoScroller = new AutoScroller(this);
    m_autoScroller->setParent(this);
    new CoTouchScroller(this);
}

HIconListItemDelegate* HIconListView::iconDelegate() const
{
    // Null when the current delegate is of another class, so callers must check the result.
    return qobject_cast<HIconListItemDelegate*>(itemDelegate());
}

HIconListModel* HIconListView::iconModel() const
{
    return qobject_cast<HIconListModel*>(model());
}

void HIconListView::setItemDelegate(HIconListItemDelegate* delegate)
{
    // Without this, a replaced delegate that lives on would keep sending its cell sizes to the
    // model.
    if (HIconListItemDelegate* old = iconDelegate())
        disconnect(old, &HIconListItemDelegate::cellSizeChanged, this, &HIconListView::onCellSizeChanged);
    QAbstractItemView::setItemDelegate(delegate);
    if (delegate)
        connect(delegate, &HIconListItemDelegate::cellSizeChanged, this, &HIconListView::onCellSizeChanged);
}

void HIconListView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
}

void HIconListView::setModel(HIconListModel* model)
{
    QListView::setModel(model);
    // The model may be set long after the delegate's last size signal, so the current size is
    // handed over now.
    giveModelCellSize();
}

void HIconListView::giveModelCellSize()
{
    HIconListItemDelegate* delegate = iconDelegate();
    if (delegate)
        onCellSizeChanged(delegate->cellSize(), delegate->cellFill());
}

void HIconListView::onCellSizeChanged(QSize size, bool fill)
{
    HIconListModel* m = iconModel();
    if (!m)
        return;
    // The delegate counts in logical pixels and the model in device pixels: at a ratio of 1.5, a
    // 100x80 cell becomes 150x120.
    const double r = ::devicePixelRatio(this);
    m->setCellSize(QSize(qRound(size.width() * r), qRound(size.height() * r)), fill);
}

void HIconListView::setCellSize(int width, int height)
{
    m_cellSize = QSize(width, height);
    if (HIconListItemDelegate* delegate = iconDelegate())
        delegate->setCellSize(m_cellSize);
}

void HIconListView::setRemoveButtonEnabled(bool on)
{
    m_removeButtonEnabled = on;
    // Hidden in both cases; when enabled, the button comes back with the next mouse move over a
    // cell.
    hideRemoveButton();
}

void HIconListView::hideRemoveButton()
{
    m_removeButton->hide();
    m_removeButtonIndex = QPersistentModelIndex();
}

void HIconListView::setItemBorder(const QBrush& brush)
{
    m_itemBorder = brush;
    if (HIconListItemDelegate* d = iconDelegate())
        d->setItemBorder(brush);
}

void HIconListView::setItemSelectionBorder(const QBrush& brush)
{
    m_itemSelectionBorder = brush;
    if (HIconListItemDelegate* d = iconDelegate())
        d->setItemSelectionBorder(brush);
}

void HIconListView::setItemMenuBackground(const QBrush& brush)
{
    m_itemMenuBackground = brush;
    if (HIconListItemDelegate* d = iconDelegate())
        d->setItemMenuBackground(brush);
}

void HIconListView::setItemMenuSelectionBackground(const QBrush& brush)
{
    m_itemMenuSelectionBackground = brush;
    if (HIconListItemDelegate* d = iconDelegate())
        d->setItemMenuSelectionBackground(brush);
}

QSize HIconListView::sizeHint() const
{
    const HIconListItemDelegate* d = iconDelegate();
    const int cellHeight = d ? d->cellSize().height() : m_cellSize.height();
    // Leaves room for one row of cells: a height of 100 with a spacing of 5 gives 100 + 10 + 14 =
    // 124.
    return QSize(QAbstractScrollArea::sizeHint().width(), cellHeight + 2 * spacing() + 14);
}

bool HIconListView::isScrollingPhase() const
{
    const HIconListItemDelegate* d = iconDelegate();
    return d && d->isScrolling();
}

void HIconListView::onHorizontalScrollChanged(int value)
{
    if (value == m_lastScrollValue)
        return;
    m_lastScrollValue = value;
    if (HIconListItemDelegate* d = iconDelegate())
        d->setScrolling(true);
    // Each new position restarts the single-shot timer, so the scrolling flag falls 100 ms after
    // the last change and not between two steps.
    m_scrollTimer->start();
}

void HIconListView::onScrollTimerTimeout()
{
    if (HIconListItemDelegate* d = iconDelegate())
        d->setScrolling(false);
    // Cells painted while the flag was set may have been drawn in a cheaper form, so they are
    // painted once more.
    viewport()->update();
}

void HIconListView::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    if (angle.x() == 0 && angle.y() != 0) {
        // The strip scrolls sideways only: a vertical turn becomes a horizontal one.
        QWheelEvent sideways(event->position(), event->globalPosition(), QPoint(event->pixelDelta().y(), 0),
            QPoint(angle.y(), 0), event->buttons(), event->modifiers(), event->phase(), event->inverted());
        QListView::wheelEvent(&sideways);
        // The base class judged the copy, so its verdict is carried back; otherwise the original
        // event would not tell whether the turn was used.
        event->setAccepted(sideways.isAccepted());
    } else {
        QListView::wheelEvent(event);
    }
    // The cells may have moved under a pointer that stayed still, and no mouse move reports that.
    updateToolTip(indexAt(viewport()->mapFromGlobal(QCursor::pos())));
}

void HIconListView::keyPressEvent(QKeyEvent* event)
{
    // For these keys the view's own handling is skipped; QWidget leaves them unaccepted, so they
    // travel on to the parent.
    if (m_passThroughKeys.contains(event->key()))
        QWidget::keyPressEvent(event);
    else
        QAbstractItemView::keyPressEvent(event);
}

void HIconListView::mouseMoveEvent(QMouseEvent* event)
{
    if (HIconListItemDelegate* d = iconDelegate()) {
        const QModelIndex index = indexAt(event->pos());
        // While the strip scrolls, or between cells, the button and the tip would belong to no
        // settled cell, so both are taken away.
        if (d->isScrolling() || !index.isValid()) {
            if (m_removeButtonEnabled)
                hideRemoveButton();
            if (m_toolTipsEnabled)
                TipLabel::showText(QPoint(), QString(), nullptr, QRect(), -1);
        } else {
            if (m_removeButtonEnabled)
                showRemoveButton(index);
            updateToolTip(index);
        }
    }
    QListView::mouseMoveEvent(event);
}

void HIconListView::showRemoveButton(const QModelIndex& index)
{
    // Mouse moves within one cell end here. Visibility is checked too, because leaveEvent hides
    // the button but keeps its index, and coming back to the same cell must show it again.
    if (QPersistentModelIndex(index) == m_removeButtonIndex && m_removeButton->isVisible())
        return;
    m_removeButtonIndex = index;
    const QRect r = visualRect(index);
    // The size has to be settled before the move, which places the button by its width: for a cell
    // whose right edge is 199 and a button 20 wide, x is 177.
    m_removeButton->adjustSize();
    m_removeButton->show();
    m_removeButton->move(r.right() - m_removeButton->width() - 2, r.top() + 3);
}

void HIconListView::updateToolTip(const QModelIndex& index)
{
    if (!m_toolTipsEnabled)
        return;
    if (!index.isValid()) {
        TipLabel::showText(QPoint(), QString(), nullptr, QRect(), -1);
        return;
    }
    const QRect r = visualRect(index);
    const QPoint pos = viewport()->mapToGlobal(r.bottomLeft() - QPoint(0, 12));
    // The role has the same value as HIconListModel::FileNameRole, so the tip shows the file name.
    // The cell's rectangle goes along in viewport coordinates, while the position is global.
    TipLabel::showText(pos, index.data(Qt::UserRole + 2).toString(), this, r, -1);
}

void HIconListView::enterEvent(QEvent* event)
{
    QListView::enterEvent(event);
}

void HIconListView::leaveEvent(QEvent* event)
{
    m_removeButton->hide();
    if (m_toolTipsEnabled)
        TipLabel::showText(QPoint(), QString(), nullptr, QRect(), -1);
    QListView::leaveEvent(event);
}

void HIconListView::showEvent(QShowEvent* event)
{
    m_removeButton->hide();
    QListView::showEvent(event);
}

bool HIconListView::eventFilter(QObject* object, QEvent* event)
{
    if (object != m_removeButton)
        return QAbstractItemView::eventFilter(object, event);
    switch (event->type()) {
    case QEvent::Wheel:
        event->ignore();
        return false;
    case QEvent::MouseMove:
        // Moves over the button are consumed, so they do not reach the viewport as moves over the
        // strip.
        return true;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A press dragged off the button before release removes nothing.
        if (m_removeButton->rect().contains(me->pos())) {
            const QModelIndex index = indexAt(viewport()->mapFromGlobal(me->globalPos()));
            // A cell outside the selection becomes the whole selection first, so it alone is
            // removed. A cell that is already selected takes the rest of the selection with it.
            if (index.isValid() && !selectionModel()->isSelected(index))
                selectionModel()->select(index,
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current | QItemSelectionModel::Rows);
            removeSelectedFiles();
            // After the removal another cell may have slid under the pointer; it gets the button
            // at once, so repeated clicks can remove one item after another.
            const QModelIndex now = indexAt(viewport()->mapFromGlobal(me->globalPos()));
            if (now.isValid())
                showRemoveButton(now);
        }
        return false;
    }
    default:
        return false;
    }
}

void HIconListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (HIconListItemDelegate* d = iconDelegate()) {
            const QModelIndex index = indexAt(event->pos());
            // The menu area is given in cell coordinates and is moved to the cell's place in the
            // viewport. A delegate without a menu returns an empty rectangle, which contains no
            // point, so the press goes on to the base class.
            const QRect menu = d->menuRect().translated(visualRect(index).topLeft());
            if (index.isValid() && menu.contains(event->pos()) && event->modifiers() == Qt::NoModifier) {
                // An existing selection is kept, so the menu can apply to several items; an
                // unselected cell replaces the selection. Returning early also keeps the base
                // class from changing it.
                if (!selectionModel()->isSelected(index))
                    selectionModel()->select(index,
                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current | QItemSelectionModel::Rows);
                event->accept();
                emit cellMenuClicked(index, event->globalPos());
                return;
            }
        }
    }
    QAbstractItemView::mousePressEvent(event);
}

QList<int> HIconListView::sortedSelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    const QModelIndexList selected = selectionModel()->selectedRows(0);
    for (const QModelIndex& index : selected)
        rows.append(index.row());
    // The selection model promises no row order, while the callers rely on the first and last
    // entries and on neighbours being adjacent.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void HIconListView::removeSelectedFiles()
{
    if (!model())
        return;
    const QList<int> rows = sortedSelectedRows();
    if (rows.isEmpty())
        return;
    if (selectionMode() == SingleSelection || selectionMode() == ContiguousSelection) {
        // These modes select one unbroken range, so a single call is enough: rows 3 to 5 give
        // removeRows(3, 3).
        model()->removeRows(rows.first(), rows.last() - rows.first() + 1);
    } else {
        QList<QPair<int, int>> runs;
        for (int row : rows) {
            // A run is a first row and a count, and the row after it is their sum. Rows 1, 2 and 5
            // give the runs (1, 2) and (5, 1), since 1 + 2 is not 5.
            if (!runs.isEmpty() && runs.last().first + runs.last().second == row)
                ++runs.last().second;
            else
                runs.append(qMakePair(row, 1));
        }
        // Going from the last run to the first keeps the row numbers of the remaining runs valid.
        for (int i = runs.size() - 1; i >= 0; --i)
            model()->removeRows(runs.at(i).first, runs.at(i).second);
    }
    hideRemoveButton();
}

void HIconListView::removeAllFiles()
{
    if (model() && model()->rowCount() > 0)
        model()->removeRows(0, model()->rowCount());
}

void HIconListView::startDrag(Qt::DropActions)
{
    m_dragFirstRow = m_dragLastRow = -1;
    const QList<int> rows = sortedSelectedRows();
    if (rows.isEmpty())
        return;
    // Must be set before exec, which does not return until the drag ends: the drag and drop
    // handlers of this view run inside it and read these rows.
    m_dragFirstRow = rows.first();
    m_dragLastRow = rows.last();
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(selectionModel()->selectedRows(0)));
    drag->exec(Qt::LinkAction, Qt::LinkAction);
    setState(NoState);
    viewport()->update();
}

QModelIndex HIconListView::cellNear(const QPoint& pos) const
{
    const QModelIndex here = indexAt(pos);
    if (here.isValid())
        return here;
    const int s = spacing();
    // In a gap, the cells one spacing to either side are tried and the nearer one wins. With a
    // left cell ending at 99, a right one starting at 110 and a spacing of 10, x = 103 is 4 from
    // the left and 7 from the right, so the left is taken; a tie goes right. The result is invalid
    // if neither side has a cell.
    const QModelIndex left = indexAt(QPoint(pos.x() - s, pos.y()));
    const QModelIndex right = indexAt(QPoint(pos.x() + s, pos.y()));
    if (left.isValid() && right.isValid())
        return (pos.x() - visualRect(left).right()) < (visualRect(right).left() - pos.x()) ? left : right;
    return left.isValid() ? left : right;
}

void HIconListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Refused until proven acceptable, so the early return below turns the drag away.
    event->ignore();
    m_internalDrag = event->source() == this;
    if (!m_internalDrag) {
        HIconListModel* m = iconModel();
        if (!m || !m->acceptsMimeData(event->mimeData()))
            return;
    }
    // paintEvent draws the drop indicator in this state only, so each way a drag can end has to
    // reset it.
    setState(DraggingState);
    event->accept();
}

void HIconListView::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
    m_dropIndicatorRect = QRect();
    const QPoint p = event->pos();
    const QModelIndex cell = cellNear(p);
    const int s = spacing();
    if (cell.isValid()) {
        const QRect R = visualRect(cell);
        const int r = cell.row();
        const bool inside = R.contains(p, true);
        // Within two pixels of an edge, or beyond it in the gap, the edge decides; elsewhere the
        // half of the cell does. For a cell from 100 to 199 the centre is 149, so x = 148 means
        // before and x = 149 means after.
        const bool before = p.x() - R.left() < 2 || (R.right() - p.x() >= 2 && inside && p.x() < R.center().x());
        const bool after = !before && (R.right() - p.x() < 2 || (inside && p.x() >= R.center().x()));
        // Places that would leave the dragged rows where they are get no indicator. With rows 2 to
        // 3 dragged, before is refused for cells 2 to 4 and after for cells 1 to 3.
        if (before && (!m_internalDrag || r < m_dragFirstRow || r > m_dragLastRow + 1)) {
            m_dropIndicatorRect = QRect(R.left() - s / 2, R.top(), 0, R.height());
            event->accept();
            viewport()->update();
        } else if (after && (!m_internalDrag || r < m_dragFirstRow - 1 || r > m_dragLastRow)) {
            // Both branches meet in the middle of the same gap: with a spacing of 10, a cell
            // ending at 99 gives 99 + 5 + 1 = 105, and the next one, starting at 110, gives 110 -
            // 5 = 105.
            m_dropIndicatorRect = QRect(R.right() + s / 2 + 1, R.top(), 0, R.height());
            event->accept();
            viewport()->update();
        }
    } else if (!m_internalDrag) {
        event->accept();
        viewport()->update();
    }
    event->setDropAction(m_internalDrag ? Qt::MoveAction : Qt::CopyAction);
    if (m_autoScroller->isInScrollMargin(p))
        m_autoScroller->start();
}

void HIconListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    m_autoScroller->stopLater();
    setState(NoState);
    viewport()->update();
}

void HIconListView::dropEvent(QDropEvent* event)
{
    event->ignore();
    const QPoint p = event->pos();
    const QModelIndex cell = cellNear(p);
    // The row to insert before, chosen by the same edges and halves as in dragMoveEvent: on row 4
    // the left half gives 4 and the right half 5. It stays -1 when no cell is near.
    int target = -1;
    if (cell.isValid()) {
        const QRect R = visualRect(cell);
        if (p.x() - R.left() < 2)
            target = cell.row();
        else if (R.right() - p.x() < 2)
            target = cell.row() + 1;
        else if (!R.contains(p, true))
            target = -1;
        else
            target = p.x() < R.center().x() ? cell.row() : cell.row() + 1;
    } else if (m_internalDrag) {
        // Rows dropped away from the cells stay where they were, and the event stays ignored.
        m_autoScroller->stop();
        setState(NoState);
        viewport()->update();
        return;
    }
    HIconListModel* m = iconModel();
    if (m && !m_internalDrag) {
        // Access is requested only when the flag asks for it, and before the data is read for
        // insertion; a refusal skips the insertion.
        if (!m_requestAccessOnDrop || CoSandbox::requestAccessForMimeData(event->mimeData())) {
            int first = -1, last = -1;
            // The row outputs are meaningful only when something was inserted. The new rows then
            // replace the selection, and the first of them becomes current and is scrolled into
            // view.
            if (m->insertMimeData(event->mimeData(), target, &first, &last) > 0) {
                setFocus(Qt::OtherFocusReason);
                selectionModel()->clearSelection();
                selectionModel()->select(QItemSelection(m->index(first, 0), m->index(last, 0)),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
                selectionModel()->setCurrentIndex(m->index(first, 0), QItemSelectionModel::Current);
                scrollTo(m->index(first, 0), EnsureVisible);
            }
        }
    } else if (m && target >= 0 && m_dragFirstRow >= 0 && m_dragLastRow >= 0) {
        // The target is counted with the dragged rows still in place, as the view shows them.
        m->moveRows(m_dragFirstRow, m_dragLastRow, target);
    }
    event->setDropAction(Qt::LinkAction);
    event->accept();
    m_autoScroller->stop();
    setState(NoState);
    viewport()->update();
}

void HIconListView::paintEvent(QPaintEvent* event)
{
    // The cells come first so that the indicator lies on top of them.
    QListView::paintEvent(event);
    if (state() != DraggingState)
        return;
    if (m_autoScroller->isScrolling()) {
        // The cells are moving, so the last indicator position no longer matches a gap; it stays
        // empty until the next drag move sets it.
        m_dropIndicatorRect = QRect();
        return;
    }
    QPainter painter(viewport());
    QStyleOption option;
    option.initFrom(this);
    // The stored rectangle has no width; widening it by one pixel on each side turns x = 105 into
    // a bar two pixels wide from 104.
    option.rect = m_dropIndicatorRect.adjusted(-1, 0, 1, 0);
    painter.setBrush(Qt::black);
    style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, this);
}
