#include "views/ImageTreeView.h"

#include "copy/FileDragDropHandler.h"
#include "files/ImageFileModel.h"
#include "views/ImageListView.h"
#include "widgets/CoTouchScroller.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QScrollBar>


ImageTreeView::ImageTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_handler(new FileDragDropHandler(this))
{
    setSortingEnabled(true);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setAlternatingRowColors(true);
    setRootIsDecorated(false);
    setFrameStyle(0);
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
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    if (model) {
        connect(model, &ImageFileModel::rowUpdated, this, &ImageTreeView::onFileModelRowUpdated);
        connect(model, &ImageFileModel::finished, this, &ImageTreeView::resizeColumns);
    }
}

void ImageTreeView::paste()
{
    m_handler->paste(ImageListView::folderOf(m_model));
}

QModelIndex ImageTreeView::firstVisibleIndex() const
{
    return indexAt(QPoint(0, 0));
}

void ImageTreeView::resizeColumns()
{
    if (!model())
        return;
    for (int c = 0; c < model()->columnCount(); ++c)
        resizeColumnToContents(c);
}

void ImageTreeView::keyboardSearch(const QString& search)
{
    if (!m_model || search.isEmpty())
        return;
    // Keys typed within a moment of each other extend the search text.
    if (!m_searchTimer.isValid() || m_searchTimer.elapsed() > QApplication::keyboardInputInterval())
        m_searchText.clear();
    m_searchText += search;
    m_searchTimer.restart();
    const QModelIndex found = m_model->searchFileName(currentIndex(), m_searchText);
    if (found.isValid()) {
        setCurrentIndex(found);
        scrollTo(found);
    }
}

void ImageTreeView::startDrag(Qt::DropActions)
{
    m_handler->startDrag(Qt::CopyAction | Qt::MoveAction | Qt::TargetMoveAction, QPixmap());
}

void ImageTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    m_handler->dragEnter(event);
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
    setState(NoState);
}

void ImageTreeView::onFileModelRowUpdated(QModelIndex index)
{
    update(index);
}

void ImageTreeView::onFileCopyMoveStarted()
{
    m_lastCopied.clear();
}

void ImageTreeView::onFileCopyMoveProcessed(bool success, QString, QString dstFilePath)
{
    if (!success || !m_model)
        return;
    m_model->reloadFile(dstFilePath, false, true);
    m_lastCopied = dstFilePath;
}

void ImageTreeView::onFileCopyMoveFinished()
{
    if (m_lastCopied.isEmpty() || !m_model)
        return;
    const QModelIndex index = m_model->indexOfFile(m_lastCopied);
    if (index.isValid()) {
        setCurrentIndex(index);
        scrollTo(index, EnsureVisible);
    }
}
