/*
 * Turns drag, drop and paste events of one item view into copy or move jobs, and starts drags of
 * that view's selected rows. A drag is first screened by the kind of its items; a drop then either
 * hands a single folder out as a signal or asks the user whether to move or copy. Drop and paste
 * meet in processMimeData, which passes the local files to the FileCopier and returns only once
 * that job has finished. The copier's signals are passed on as the handler's own.
 */
#include "browser/copy/FileDragDropHandler.h"

#include "browser/copy/FileCopier.h"
#include "browser/copy/FileMimeData.h"
#include "common/platform/FileClipboard.h"
#include "common/platform/ShellNamespace.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

namespace {

constexpr Qt::DropActions kFileActions = Qt::CopyAction | Qt::MoveAction | Qt::TargetMoveAction;

QString tr(const char* key)
{
    return QCoreApplication::translate("FileDragDropHandler", key);
}

// An item without valid info gives -1, which has every bit set: it passes the Folder test in
// isSingleFolder but fails the one that excludes links, so it does not count as a folder.
int kindOf(const FS::PathInfo& path)
{
    const FS::ItemInfo info = FS::itemInfo(path.idList());
    return info.valid ? info.kind : -1;
}

bool isSingleFolder(const QList<FS::PathInfo>& items)
{
    return items.size() == 1 && (kindOf(items.first()) & FS::ItemInfo::Folder)
        && !(kindOf(items.first()) & FS::ItemInfo::Link);
}

} // namespace

// The copier's parent is the view, so its conflict box finds the view as its dialog parent.
FileDragDropHandler::FileDragDropHandler(QAbstractItemView* view)
    : QObject(view)
    , m_view(view)
    , m_copier(new FileCopier(view))
{
    connect(m_copier, &FileCopier::started, this, &FileDragDropHandler::started);
    connect(m_copier, &FileCopier::finished, this, &FileDragDropHandler::finished);
    connect(m_copier, &FileCopier::processed, this, &FileDragDropHandler::processed);
}

void FileDragDropHandler::dragEnter(QDropEvent* event)
{
    if (event->source() == m_view || !canDrop(event)) {
        event->ignore();
        return;
    }
    event->accept();
}

void FileDragDropHandler::acceptDrag(QEvent* event)
{
    event->accept();
}

bool FileDragDropHandler::canDrop(QDropEvent* event) const
{
    const QList<FS::PathInfo> items = FileMimeData::pathInfosFromMimeData(event->mimeData());
    if (items.isEmpty())
        return false;
    const Qt::DropAction action = event->dropAction();
    if (m_folderDropEnabled && (action & Qt::CopyAction) && isSingleFolder(items))
        return true;
    // The kind must equal File exactly, so a first item with further bits set is refused.
    if (action & kFileActions)
        return kindOf(items.first()) == FS::ItemInfo::File; // only the first item is looked at
    return false;
}

void FileDragDropHandler::drop(QDropEvent* event, const QString& dstFolder)
{
    // Cleared first, so that a cancelled question or a drop without local files leaves the event
    // refused.
    event->setAccepted(false);
    if (m_folderDropEnabled) {
        const QList<FS::PathInfo> items = FileMimeData::pathInfosFromMimeData(event->mimeData());
        if (isSingleFolder(items)) {
            // The folder is only announced, not transferred; reporting a copy keeps the drag's
            // source from deleting its original.
            event->setDropAction(Qt::CopyAction);
            event->accept();
            emit folderDropped(items.first());
            return;
        }
    }
    if (QWidget* window = m_view->window())
        window->activateWindow();

    QMessageBox box(m_view);
    box.setObjectName(QStringLiteral("dragDropQuestion"));
    box.setText(tr("fileop/querydragdrop"));
    QPushButton* moveButton = box.addButton(tr("filecopy/move"), QMessageBox::ActionRole);
    moveButton->setObjectName(QStringLiteral("move"));
    QPushButton* copyButton = box.addButton(tr("filecopy/copy"), QMessageBox::ActionRole);
    copyButton->setObjectName(QStringLiteral("copy"));
    QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setText(tr("cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    box.exec();

    Qt::DropAction action;
    if (box.clickedButton() == moveButton)
        action = Qt::TargetMoveAction;
    else if (box.clickedButton() == copyButton)
        action = Qt::CopyAction;
    else
        return;
    event->setDropAction(action);
    // True means the files were handed to the copier; the outcome for each one arrives through
    // processed().
    if (processMimeData(action, event->mimeData(), dstFolder))
        event->accept();
}

bool FileDragDropHandler::processMimeData(Qt::DropAction action, const QMimeData* data, const QString& dstFolder)
{
    if (!data || !data->hasUrls())
        return false;
    const QStringList files = FileMimeData::localFilesFromMimeData(data);
    if (files.isEmpty())
        return false;
    if (m_view->selectionModel())
        m_view->selectionModel()->clear();
    if (action == Qt::CopyAction) {
        m_copier->copy(files, dstFolder);
        return true;
    }
    if (action == Qt::MoveAction || action == Qt::TargetMoveAction) {
        m_copier->move(files, dstFolder);
        return true;
    }
    return false;
}

bool FileDragDropHandler::onPaste(Qt::DropAction action, const QMimeData* data, void* self)
{
    auto* handler = static_cast<FileDragDropHandler*>(self);
    return handler->processMimeData(action, data, handler->m_pasteDestination);
}

void FileDragDropHandler::paste(const QString& dstFolder)
{
    // Must be set before the clipboard call, since onPaste gets only the handler pointer and reads
    // the folder from this field.
    m_pasteDestination = dstFolder;
    pasteFilesFromClipboard(&FileDragDropHandler::onPaste, this);
}

void FileDragDropHandler::startDrag(Qt::DropActions supportedActions, const QPixmap& pixmap)
{
    if (!m_view->selectionModel() || !m_view->model())
        return;
    // One column 0 index per fully selected row, so a row with several columns is dragged once.
    const QModelIndexList rows = m_view->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return;
    QMimeData* data = m_view->model()->mimeData(rows);
    if (!data)
        return;
    auto* drag = new QDrag(m_view);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    if (!pixmap.isNull())
        drag->setPixmap(pixmap);
    drag->exec(supportedActions, Qt::MoveAction);
}
