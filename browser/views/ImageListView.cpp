/*
 * Shows the file model as a grid of cells painted by a delegate that the view owns. Cell sizes go
 * from the delegate to the model, converted to device pixels on the way. Scrolling and flashing
 * are states pushed into the delegate, driven by a timer and an animation, and followed by
 * repaints. A mouse press is tested against the delegate's badges before the base class sees it.
 * Drags, drops and pastes go through one handler, whose reports reload copied files and finally
 * select the last one.
 */
#include "browser/views/ImageListView.h"

#include "browser/copy/FileDragDropHandler.h"
#include "common/desktop/DevicePixelRatio.h"
#include "browser/explorer/ImageListItemDelegate.h"
#include "browser/files/ImageFileModel.h"
#include "browser/views/CopyFollow.h"
#include "common/widgets/CoTouchScroller.h"

#include <QDragEnterEvent>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>

QString ImageListView::folderOf(const ImageFileModel* model)
{
    if (!model)
        return QString();
    const FS::PathInfo path = model->pathInfo();
    // The resolved path is preferred as the target of drops and pastes; the path as given is used
    // when there is no resolved one.
    return path.realPath().isEmpty() ? path.filePath() : path.realPath();
}

ImageListView::ImageListView(QWidget* parent)
    : QListView(parent)
    , m_delegate(new ImageListItemDelegate)
    , m_scrollTimer(new QTimer(this))
    , m_handler(new FileDragDropHandler(this))
    , m_flashAnimation(new QPropertyAnimation(this, "flash", this))
{
    connect(m_delegate, &ImageListItemDelegate::cellSizeChanged, this, &ImageListView::onCellSizeChanged);
    setItemDelegate(m_delegate);
    // Delivers mouse moves with no button held, which the cursor shapes in mouseMoveEvent depend
    // on.
    setAttribute(Qt::WA_MouseTracking);
    setVerticalScrollMode(ScrollPerPixel);
    setSpacing(m_delegate->spacing());
    setViewMode(IconMode);
    setResizeMode(Adjust);
    // Icon mode lets the user move items about by default; Static keeps them in the model's order.
    setMovement(Static);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setFrameStyle(0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The layout measures one item and uses its size for all, so the delegate must give every cell
    // the same size.
    setUniformItemSizes(true);
    m_scrollTimer->setSingleShot(true);
    m_scrollTimer->setInterval(100);
    connect(m_scrollTimer, &QTimer::timeout, this, &ImageListView::onScrollTimerTimeout);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ImageListView::onVerticalScrollChanged);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ImageListView::onHorizontalScrollChanged);
    m_handler->setFolderDropEnabled(true);
    connect(m_handler, &FileDragDropHandler::started, this, &ImageListView::onFileCopyMoveStarted);
    connect(m_handler, &FileDragDropHandler::finished, this, &ImageListView::onFileCopyMoveFinished);
    connect(m_handler, &FileDragDropHandler::processed, this, &ImageListView::onFileCopyMoveProcessed);
    connect(m_handler, &FileDragDropHandler::folderDropped, this, &ImageListView::folderDropped);
    m_flashAnimation->setStartValue(0.0);
    m_flashAnimation->setEndValue(1.0);
    m_flashAnimation->setDuration(500);
    connect(m_flashAnimation, &QPropertyAnimation::finished, this, &ImageListView::onFlashAnimationFinished);
    new CoTouchScroller(this);
}

ImageListView::~ImageListView()
{
    // The animation writes through to the delegate; it must not outlive it.
    m_flashAnimation->stop();
    // setItemDelegate takes no ownership and the delegate was created without a parent, so it is
    // deleted here, after being detached from the view.
    setItemDelegate(nullptr);
    delete m_delegate;
}

int ImageListView::scale() const
{
    // The delegate holds a factor and callers get a whole percentage: 1.5 becomes 150.
    return int(m_delegate->scale() * 100);
}

QSize ImageListView::cellSize() const
{
    return m_delegate->cellSize();
}

void ImageListView::setIconStyle(const StyleResource::IconStyle& style)
{
    m_delegate->setIconStyle(style);
    setSpacing(style.spacing ? m_delegate->spacing() : 0);
    // The layout runs later from the event loop, so several style or scale changes in a row cost
    // one pass.
    scheduleDelayedItemsLayout();
}

void ImageListView::setBackgroundStyle(const StyleResource::BackgroundStyle& style)
{
    // The selector and braces are added here, so style.css has to consist of bare declarations. A
    // QListView selector also matches this subclass.
    setStyleSheet(QStringLiteral("QListView { ") + style.css + QStringLiteral(" }"));
    m_delegate->setBackgroundStyle(style);
}

StyleResource::IconStyle ImageListView::iconStyle() const
{
    return m_delegate->iconStyle();
}

StyleResource::BackgroundStyle ImageListView::backgroundStyle() const
{
    return m_delegate->backgroundStyle();
}

void ImageListView::onCellSizeChanged(QSize cellSize, bool cellFill)
{
    if (!m_model)
        return;
    const double r = qMax(1.0, ::devicePixelRatio(this));
    // Thumbnails are wanted in device pixels: a 160 by 120 cell at a ratio of 1.5 asks the model
    // for 240 by 180. The ratio is never taken below 1.
    m_model->setCellSize(QSize(qRound(cellSize.width() * r), qRound(cellSize.height() * r)), cellFill);
}

void ImageListView::setFileModel(ImageFileModel* model)
{
    // Without this the previous model would go on triggering cell updates for rows that are no
    // longer shown.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    if (model) {
        connect(model, &ImageFileModel::rowUpdated, this, &ImageListView::onFileModelRowUpdated);
        // Sizes signalled while no model was set were dropped by onCellSizeChanged, so a new model
        // has to be told the present one.
        tellCellSize();
    }
}

// Reads the pixel ratio afresh on every call, so calling it again also corrects the model's size
// after the view moves to a screen with another ratio.
void ImageListView::tellCellSize()
{
    onCellSizeChanged(m_delegate->cellSize(), m_delegate->iconStyle().fill);
}

void ImageListView::setScale(int scale)
{
    m_delegate->setScale(scale);
    scheduleDelayedItemsLayout();
}

void ImageListView::paste()
{
    m_handler->paste(folderOf(m_model));
}

QModelIndex ImageListView::firstVisibleIndex() const
{
    const QModelIndex index = indexAt(QPoint(spacing() + 5, 0));
    // The first probe at the top edge can fall into the gap above a row. The second goes past the
    // gap: with a spacing of 10 the points are (15, 0) and then (15, 15). An empty view still
    // gives an invalid index.
    return index.isValid() ? index : indexAt(QPoint(spacing() + 5, spacing() + 5));
}

bool ImageListView::inCellCore(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return false;
    const QRect r = visualRect(index);
    // Leaves out a tenth on each side: a 200 by 150 cell loses 20 and 15 pixels per side, so the
    // middle 160 by 120 counts. The open-hand cursor and startDrag share this test, so the cursor
    // shows where a drag can begin.
    return r.adjusted(r.width() / 10, r.height() / 10, -r.width() / 10, -r.height() / 10).contains(pos);
}

void ImageListView::mousePressEvent(QMouseEvent* event)
{
    // Stored before any early return, because startDrag later judges the drag by where the press
    // began and not by where the pointer is then.
    m_pressPos = event->pos();
    m_menuPressed = false;
    // With Ctrl or Shift held, a press on a badge goes to the base class and changes the selection
    // like any other press.
    if (event->modifiers() == Qt::NoModifier) {
        const QModelIndex index = indexAt(m_pressPos);
        if (index.isValid()) {
            QRect menuRect;
            const QString menuId = m_delegate->menuAt(index, visualRect(index), m_pressPos, &menuRect);
            if (!menuId.isEmpty()) {
                // A row already selected is left alone, so pressing a badge within a multiple
                // selection does not reduce it to one item.
                if (selectionModel() && !selectionModel()->isRowSelected(index.row(), index.parent()))
                    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                // Set before the signal, since a slot may open a menu whose nested event loop
                // delivers moves before emit returns. A press with another button leaves it false.
                m_menuPressed = event->buttons() & Qt::LeftButton;
                emit itemMenuClicked(index, menuId, menuRect);
                event->setAccepted(false);
                return;
            }
        }
    }
    QListView::mousePressEvent(event);
}

void ImageListView::mouseMoveEvent(QMouseEvent* event)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    // During a drag or a rubber-band selection the shape stays an arrow.
    if (state() == NoState) {
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid()) {
            QRect menuRect;
            if (!m_delegate->menuAt(index, visualRect(index), event->pos(), &menuRect).isEmpty())
                shape = Qt::PointingHandCursor;
            else if (inCellCore(event->pos()))
                shape = Qt::OpenHandCursor;
        }
    }
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
    // The press on a badge never reached the base class; a held button must not drag-select
    // from an old press position.
    if (m_menuPressed) {
        if (event->buttons() & Qt::LeftButton)
            return;
        // The release may have gone to a popup, so the first move without the left button ends the
        // suppression.
        m_menuPressed = false;
    }
    QListView::mouseMoveEvent(event);
}

bool ImageListView::eventFilter(QObject* watched, QEvent* event)
{
    return QListView::eventFilter(watched, event);
}

void ImageListView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
}

void ImageListView::setBadgesVisible(bool visible)
{
    m_delegate->setBadgesVisible(visible);
    viewport()->update();
}

void ImageListView::onVerticalScrollChanged(int value)
{
    if (value == m_lastVertical)
        return;
    m_lastVertical = value;
    m_delegate->setScrolling(true);
    // Each step restarts the single-shot timer: steps at 0, 60 and 120 ms give one timeout at
    // about 220 ms. The delegate thus stays in its scrolling state until the movement pauses.
    m_scrollTimer->start();
}

void ImageListView::onHorizontalScrollChanged(int value)
{
    if (value == m_lastHorizontal)
        return;
    m_lastHorizontal = value;
    m_delegate->setScrolling(true);
    m_scrollTimer->start();
}

void ImageListView::onScrollTimerTimeout()
{
    m_delegate->setScrolling(false);
    // Cells painted during the scroll have to be drawn again now that the delegate has left that
    // state.
    viewport()->update();
}

void ImageListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Room for the scroll bar is taken off whether or not it is showing, so its appearance does
    // not change the width given to the delegate. A view 800 wide with a 16 pixel bar gives 782.
    m_delegate->setViewWidth(width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) - 2);
}

QModelIndex ImageListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex result = QListView::moveCursor(cursorAction, modifiers);
    const QModelIndex current = currentIndex();
    // When the base class finds no move sideways, Left and Right continue on the neighbouring
    // line. With four columns, Right on row 3 goes to row 4 and Left on row 4 goes back to row 3.
    // The first and last items keep the base result.
    if (current.isValid() && result.row() == current.row() && model()) {
        if (cursorAction == MoveLeft && current.row() > 0)
            return model()->index(current.row() - 1, 0);
        if (cursorAction == MoveRight && current.row() + 1 < model()->rowCount())
            return model()->index(current.row() + 1, 0);
    }
    return result;
}

void ImageListView::startDrag(Qt::DropActions)
{
    if (!inCellCore(m_pressPos))
        return;
    QPixmap pixmap;
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows(0) : QModelIndexList();
    if (!rows.isEmpty()) {
        // Only a thumbnail already in memory: starting a drag asks for nothing to be loaded.
        const QImage image = rows.first().data(ImageFileModel::CachedThumbnailRole).value<QImage>();
        if (!image.isNull()) {
            const double r = qMax(1.0, ::devicePixelRatio(this));
            const int side = qRound(r * 80);
            pixmap = QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation));
            // At a ratio of 2 the image is scaled to fit 160 device pixels and still appears 80
            // wide at most. With nothing cached the pixmap stays null and the drag starts without
            // a picture.
            pixmap.setDevicePixelRatio(r);
        }
    }
    m_handler->startDrag(Qt::CopyAction | Qt::MoveAction | Qt::TargetMoveAction, pixmap);
}

void ImageListView::dragEnterEvent(QDragEnterEvent* event)
{
    m_handler->dragEnter(event);
    // The base class handler is not called, so the state is set by hand. Leaving and dropping both
    // have to reset it to NoState, or mouseMoveEvent would stop showing its hand cursors.
    if (event->isAccepted())
        setState(DraggingState);
}

void ImageListView::dragMoveEvent(QDragMoveEvent* event)
{
    m_handler->acceptDrag(event);
}

void ImageListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_handler->acceptDrag(event);
    setState(NoState);
}

void ImageListView::dropEvent(QDropEvent* event)
{
    m_handler->drop(event, folderOf(m_model));
    setState(NoState);
}

void ImageListView::onFileModelRowUpdated(QModelIndex index)
{
    update(index);
}

void ImageListView::onFileCopyMoveStarted()
{
    // Otherwise a run in which no file succeeded would end by selecting the last file of the run
    // before.
    m_lastCopied.clear();
}

void ImageListView::onFileCopyMoveProcessed(bool success, QString, QString dstFilePath)
{
    reloadCopiedFile(m_model, success, dstFilePath, &m_lastCopied);
}

void ImageListView::onFileCopyMoveFinished()
{
    selectLastCopiedFile(this, m_model, m_lastCopied);
}

void ImageListView::flashItem(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // A flash already running on another cell ends there; the new one starts from the bottom.
    if (m_flashAnimation->state() == QAbstractAnimation::Running) {
        // Stopping midway does not emit finished, so onFlashAnimationFinished does not run and the
        // old cell is refreshed here. Its row must be read before setFlashRow replaces it; the
        // queued repaint then happens with the new row set and draws the old cell plain.
        m_flashAnimation->stop();
        if (m_model)
            update(m_model->index(m_delegate->flashRow(), 0));
    }
    m_delegate->setFlashRow(index.row());
    m_flashAnimation->start();
}

// The animation calls this through the "flash" property at every step, from 0 to 1 over 500 ms, so
// about 0.5 arrives halfway. Only the flashing cell is repainted.
void ImageListView::setFlash(double flash)
{
    m_flash = flash;
    m_delegate->setFlash(flash);
    if (model() && m_delegate->flashRow() >= 0)
        update(model()->index(m_delegate->flashRow(), 0));
}

void ImageListView::onFlashAnimationFinished()
{
    // A row of -1 means that no cell is flashing, and setFlash then skips its repaint.
    m_delegate->setFlashRow(-1);
    viewport()->update();
}
