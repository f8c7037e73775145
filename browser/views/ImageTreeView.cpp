/*
 * Shows the files of one model as sortable rows without expansion. A model set through
 * setFileModel sends two signals here: one repaints a changed row, the other sizes the columns.
 * Copying, pasting and dropping all go through one drag-drop handler, and the list view's folderOf
 * supplies the target folder. A copy reports back in three steps that share m_lastCopied: the
 * start clears it, each processed file may update it, and the finish uses it to select a row.
 * Typed keys gather in m_searchText, and the model looks up the matching name.
 */
#include "browser/views/ImageTreeView.h"

#include "browser/copy/FileDragDropHandler.h"
#include "browser/files/ImageFileModel.h"
#include "browser/views/CopyFollow.h"
#include "browser/views/ImageListView.h"
#include "common/widgets/CoTouchScroller.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>


ImageTreeView::ImageTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_handler(new FileDragDropHandler(this))
{
    setSortingEnabled(true);
    // One row's height then serves for all rows, so a long folder needs no measuring row by row.
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setAlternatingRowColors(true);
    setRootIsDecorated(false);
    setFrameStyle(0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The spare width goes to column 0 in resizeColumns; a stretching last section would compete
    // for it.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    m_handler->setFolderDropEnabled(true);
    connect(m_handler, &FileDragDropHandler::started, this, &ImageTreeView::onFileCopyMoveStarted);
    connect(m_handler, &FileDragDropHandler::finished, this, &ImageTreeView::onFileCopyMoveFinished);
    connect(m_handler, &FileDragDropHandler::processed, this, &ImageTreeView::onFileCopyMoveProcessed);
    connect(m_handler, &FileDragDropHandler::folderDropped, this, &ImageTreeView::folderDropped);
    new CoTouchScroller(this);
}

void ImageTreeView::setFileModel(ImageFileModel* model)
{
    // Without this, a model that has been replaced would go on triggering repaints and column
    // sizing here.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    if (model) {
        connect(model, &ImageFileModel::rowUpdated, this, &ImageTreeView::onFileModelRowUpdated);
        connect(model, &ImageFileModel::finished, this, &ImageTreeView::onFileModelFinished);
    }
}

void ImageTreeView::paste()
{
    m_handler->paste(ImageListView::folderOf(m_model));
}

QModelIndex ImageTreeView::firstVisibleIndex() const
{
    // indexAt takes viewport coordinates, so this is the cell at the top left below the header;
    // the index is invalid when no row lies there.
    return indexAt(QPoint(0, 0));
}

void ImageTreeView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
}

void ImageTreeView::resizeColumns()
{
    if (!model())
        return;
    QHeaderView* head = header();
    // Column 2 is not fitted to its contents, but its width still counts in the sum below.
    for (int column : {1, 3, 4, 5}) {
        if (column >= head->count())
            continue;
        const int hint = sizeHintForColumn(column);
        // A hint of zero or less has nothing to measure and leaves the width alone; a hint of 80
        // gives a section of 91.
        if (hint > 0)
            head->resizeSection(column, hint + 11);
    }
    // The name takes what the other columns leave.
    int others = 0;
    for (int column = 1; column < head->count(); ++column)
        others += head->sectionSize(column);
    // With a header 800 wide and 500 taken by the others, the name gets 300; when they take nearly
    // everything, it stops at the minimum section size.
    if (head->count() > 0)
        head->resizeSection(0, qMax(head->minimumSectionSize(), head->width() - others));
}

void ImageTreeView::resizeEvent(QResizeEvent* event)
{
    // The whole change goes to the name column, so 600 to 650 widens it by 50 and the other widths
    // stay. An invalid old size offers no difference to apply.
    if (header()->count() > 0 && event->oldSize().isValid()) {
        const int change = event->size().width() - event->oldSize().width();
        header()->resizeSection(0, qMax(header()->minimumSectionSize(), header()->sectionSize(0) + change));
    }
    QTreeView::resizeEvent(event);
}

void ImageTreeView::showEvent(QShowEvent* event)
{
    resizeColumns();
    QTreeView::showEvent(event);
}

void ImageTreeView::onFileModelFinished()
{
    resizeColumns();
}

void ImageTreeView::keyboardSearch(const QString& search)
{
    if (!m_model)
        return;
    const QModelIndex current = currentIndex();
    QModelIndex start = current.isValid() ? current : m_model->index(0, 0);
    // This must be read before restart(), which makes the timer valid.
    const bool wasValid = m_searchTimer.isValid();
    const qint64 sinceLastKey = wasValid ? m_searchTimer.restart() : 0;
    if (!wasValid)
        m_searchTimer.start();
    // Keys within the input interval extend the text: "a" then "b" searches "ab" from the current
    // row, which may itself still match.
    if (!search.isEmpty() && wasValid && sinceLastKey <= QApplication::keyboardInputInterval()) {
        m_searchText += search;
    } else {
        m_searchText = search;
        // A new search begins after the current row, so the same key steps through the names.
        if (current.isValid()) {
            const int rows = m_model->rowCount(current.parent());
            // The modulo wraps at the end: on row 9 of 10, the search starts at row 0.
            const int next = rows > 0 ? (current.row() + 1) % rows : 0;
            start = m_model->index(next, current.column(), current.parent());
        }
    }
    // An empty search string has already cleared the collected text above, so such a call resets
    // the search.
    if (m_searchText.isEmpty())
        return;
    const QModelIndex found = m_model->searchFileName(start, m_searchText);
    // Without a match the current row stays, while the typed text is kept for the next key.
    if (found.isValid())
        setCurrentIndex(found);
}

void ImageTreeView::startDrag(Qt::DropActions)
{
    // The actions offered are fixed here; those passed in by the base class are ignored.
    m_handler->startDrag(Qt::CopyAction | Qt::MoveAction | Qt::TargetMoveAction, QPixmap());
}

void ImageTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    m_handler->dragEnter(event);
    // The base class handler is not called, so the view state is set here and put back by the
    // leave and drop handlers.
    if (event->isAccepted())
        setState(DraggingState);
}

void ImageTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    m_handler->acceptDrag(event);
}

void ImageTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_handler->acceptDrag(event);
    setState(NoState);
}

void ImageTreeView::dropEvent(QDropEvent* event)
{
    m_handler->drop(event, ImageListView::folderOf(m_model));
    // Without this the view would stay in its dragging state after the drop.
    setState(NoState);
}

void ImageTreeView::onFileModelRowUpdated(QModelIndex index)
{
    // visualRect covers a single cell; the next two lines widen it over the full header so that
    // every column of the row is repainted.
    QRect r = visualRect(index);
    r.setLeft(0);
    r.setWidth(header()->width());
    if (r.intersects(viewport()->rect()))
        viewport()->update(r);
}

void ImageTreeView::onFileCopyMoveStarted()
{
    // Otherwise a run that copies nothing would end by selecting the file of an earlier run.
    m_lastCopied.clear();
}

void ImageTreeView::onFileCopyMoveProcessed(bool success, QString, QString dstFilePath)
{
    // The name is passed by address so that the helper can record the file for
    // onFileCopyMoveFinished.
    reloadCopiedFile(m_model, success, dstFilePath, &m_lastCopied);
}

void ImageTreeView::onFileCopyMoveFinished()
{
    selectLastCopiedFile(this, m_model, m_lastCopied);
}
