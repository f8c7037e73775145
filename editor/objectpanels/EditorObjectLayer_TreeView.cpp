/*
 * Handles the mouse and drag work of the layer list but changes neither the objects nor the model:
 * it emits menuClicked for a visibility box and moveRequested for a drop. A press on a box starts
 * a box mode that holds the mouse until release, and other presses go to QTreeView, which may
 * start a drag. During a drag the view is in DraggingState, dragMoveEvent records where the drop
 * line belongs and paintEvent draws it over the rows. The drop works out the landing position
 * again from the mouse position.
 */
#include "editor/objectpanels/EditorObjectLayer_TreeView.h"

#include "common/graphics/AutoScroller.h"
#include "common/widgets/CoTouchScroller.h"
#include "common/widgets/TipLabel.h"
#include "editor/objectpanels/EditorObjectLayer_ItemDelegate.h"
#include "editor/objectpanels/EditorObjectLayer_Model.h"
#include "editor/objects/EditorObjectItem.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

EditorObjectLayer_TreeView::EditorObjectLayer_TreeView(QWidget* parent)
    : QTreeView(parent)
{
    m_autoScroller = new AutoScroller(this);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setDragDropMode(QAbstractItemView::InternalMove);
    // Relies on the delegate giving each row the same height.
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    header()->hide();
    header()->setStretchLastSection(true);
    header()->setDefaultSectionSize(60);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Moves must arrive with no button down, or the box tip and the hand cursor would not appear
    // on hover.
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    new CoTouchScroller(this);
}

EditorObjectLayer_ItemDelegate* EditorObjectLayer_TreeView::layerDelegate() const
{
    // Null when some other delegate is installed; boxIndexAt then finds no box and presses are
    // handled as ordinary row presses.
    return qobject_cast<EditorObjectLayer_ItemDelegate*>(itemDelegate());
}

int EditorObjectLayer_TreeView::dropIndicatorPosition(const QPoint& pos, const QRect& itemRect)
{
    // For a row spanning y 0 to 31, 0 and 1 mean above and 30 and 31 below, whatever x is. Between
    // them, the outermost left and right pixel columns count as outside, and the centre at 15
    // splits the rest: 2 to 14 above, 15 to 29 below.
    if (pos.y() - itemRect.top() < 2)
        return 1;
    if (itemRect.bottom() - pos.y() < 2)
        return 2;
    // Strictly inside: the edges themselves count as outside.
    if (!itemRect.contains(pos, true))
        return 3;
    return pos.y() < itemRect.center().y() ? 1 : 2;
}

QModelIndex EditorObjectLayer_TreeView::boxIndexAt(const QPoint& pos, QRect* boxRect) const
{
    const QModelIndex index = indexAt(pos);
    EditorObjectLayer_ItemDelegate* delegate = layerDelegate();
    if (!index.isValid() || !delegate)
        return QModelIndex();
    const QRect box = delegate->checkBoxRect(visualRect(index));
    if (!box.contains(pos))
        return QModelIndex();
    if (boxRect)
        *boxRect = box;
    return index;
}

void EditorObjectLayer_TreeView::setCursorShape(Qt::CursorShape shape)
{
    // Called on every mouse move, so the cursor is set only when its shape differs.
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

void EditorObjectLayer_TreeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->pos());
        if (!index.isValid()) {
            // A press below the last row clears the current row.
            setCurrentIndex(QModelIndex());
            event->ignore();
            return;
        }
        if (boxIndexAt(event->pos()).isValid()) {
            event->accept();
            viewport()->setCursor(Qt::ClosedHandCursor);
            auto* item = static_cast<EditorObjectItem*>(index.data(Qt::UserRole).value<void*>());
            m_boxMode = 1;
            // The value is the opposite of the pressed object's visibility and stays fixed for the
            // whole stroke. Starting on a visible object hides each object whose box is crossed,
            // including those of mixed state, rather than toggling them one by one.
            m_boxValue = QVariant(!(item && item->isVisible()));
            m_lastBoxRow = index.row();
            emit menuClicked(index, VisibilityMenu, m_boxValue);
            // QTreeView does not see this press, so a click on the box neither selects the row nor
            // starts a drag.
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void EditorObjectLayer_TreeView::mouseMoveEvent(QMouseEvent* event)
{
    QRect box;
    const QModelIndex index = boxIndexAt(event->pos(), &box);
    if (index.isValid()) {
        if (m_boxMode == 1) {
            // Moving within one box would otherwise repeat the request with each mouse event.
            if (index.row() != m_lastBoxRow) {
                m_lastBoxRow = index.row();
                emit menuClicked(index, VisibilityMenu, m_boxValue);
            }
        } else {
            TipLabel::showText(viewport()->mapToGlobal(box.topRight()) + QPoint(6, -12),
                               QCoreApplication::translate("", "cmd/showhide"), this, box);
            setCursorShape(Qt::PointingHandCursor);
        }
    } else {
        TipLabel::showText(QPoint(), QString());
        if (m_boxMode == 1)
            viewport()->setCursor(Qt::ArrowCursor);
        else
            setCursorShape(Qt::ArrowCursor);
    }
    // Moves of a box stroke are kept from QTreeView even between boxes, so it cannot turn them
    // into a selection or a drag.
    if (m_boxMode == 1) {
        event->accept();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void EditorObjectLayer_TreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_boxMode == 1) {
        m_boxMode = 0;
        event->accept();
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void EditorObjectLayer_TreeView::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions)
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows(0) : QModelIndexList();
    if (!rows.isEmpty() && model()) {
        auto* drag = new QDrag(this);
        // The drag object takes ownership of the mime data.
        drag->setMimeData(model()->mimeData(rows));
        const QImage icon = rows.first().data(Qt::DecorationRole).value<QImage>();
        if (!icon.isNull())
            drag->setPixmap(QPixmap::fromImage(icon));
        // Runs until the drag ends, so the drop has been handled and moveRequested sent before the
        // next line. The rows may have been rebuilt by then, and the index list is not used again.
        drag->exec(Qt::MoveAction, Qt::MoveAction);
    }
    setState(NoState);
    viewport()->update();
}

void EditorObjectLayer_TreeView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    // Drags without a layer payload are refused.
    if (!mime || mime->data(QLatin1String(EditorObjectLayer_Model::MimeType)).isEmpty()) {
        event->ignore();
        return;
    }
    // paintEvent draws the drop line only in this state.
    setState(DraggingState);
    event->accept();
}

void EditorObjectLayer_TreeView::dragMoveEvent(QDragMoveEvent* event)
{
    // Refused until the position proves usable, so the outer edge of a row offers no drop.
    event->ignore();
    m_dropIndicator = QRect();
    const QPoint pos = event->pos();
    const QModelIndex index = indexAt(pos);
    bool outside = false;
    if (index.isValid()) {
        const QRect v = visualRect(index);
        const int where = dropIndicatorPosition(pos, v);
        if (where == 3) {
            outside = true;
        } else {
            // The line is a rectangle of zero height on the row's upper or lower edge.
            const int y = where == 1 ? v.top() : v.bottom();
            m_dropIndicator = QRect(v.left(), y, v.width(), 0);
        }
    }
    // Empty space below the rows is accepted too, with no line shown; a drop there goes to the end
    // of the list.
    if (!outside) {
        event->accept();
        viewport()->update();
    }
    if (m_autoScroller->isInScrollMargin(pos))
        m_autoScroller->start();
}

void EditorObjectLayer_TreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    m_autoScroller->stopLater();
    setState(NoState);
    viewport()->update();
}

void EditorObjectLayer_TreeView::dropEvent(QDropEvent* event)
{
    const int count = model() ? model()->rowCount() : 0;
    // Counts as a gap between rows, from 0 above the first to count below the last.
    int destination = count;
    const QModelIndex target = indexAt(event->pos());
    if (target.isValid()) {
        const int where = dropIndicatorPosition(event->pos(), visualRect(target));
        if (where == 1)
            destination = target.row();
        else if (where == 2)
            destination = target.row() + 1;
    }
    QModelIndex source;
    const QByteArray payload =
        event->mimeData() ? event->mimeData()->data(QLatin1String(EditorObjectLayer_Model::MimeType)) : QByteArray();
    const QStringList parts = QString::fromUtf8(payload).split(QLatin1Char(','));
    bool ok = false;
    const int row = parts.isEmpty() ? -1 : parts.first().toInt(&ok);
    if (ok && model()) {
        // Taking the row out moves the later gaps up by one. Dragging row 1 below row 3 gives gap
        // 4 and so destination 3, while dragging row 3 above row 1 keeps destination 1.
        source = model()->index(row, 0);
        if (row < destination)
            --destination;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    m_autoScroller->stop();
    setState(NoState);
    viewport()->update();
    // The index is invalid when the payload held no usable row number, so receivers have to check
    // it.
    emit moveRequested(source, destination);
}

void EditorObjectLayer_TreeView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (state() != DraggingState)
        return;
    if (m_autoScroller->isScrolling()) {
        // Scrolling moves the rows away from the recorded line, so it is dropped until the next
        // drag move sets it anew.
        m_dropIndicator = QRect();
        return;
    }
    QPainter painter(viewport());
    QStyleOption option;
    option.initFrom(this);
    option.rect = m_dropIndicator;
    style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, this);
}
