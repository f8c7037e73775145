/*
 * Declares a file list view that forwards drags, drops and pastes to a handler and reacts to its
 * file model's signals. Callers attach the model with setFileModel; setModel alone leaves m_model
 * unset, and with it the search and the drop folder.
 */
#pragma once

#include "common/fs/PathInfo.h"

#include <QElapsedTimer>
#include <QTreeView>

class FileDragDropHandler;
class ImageFileModel;

// The details list: one row per file with the model's columns, type-ahead search by name.
class ImageTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit ImageTreeView(QWidget* parent = nullptr);

    void setFileModel(ImageFileModel* model);
    void paste();
    QModelIndex firstVisibleIndex() const;
    void resizeColumns();
    FileDragDropHandler* dragDropHandler() const { return m_handler; }
    void keyboardSearch(const QString& search) override;
    void setModel(QAbstractItemModel* model) override;

signals:
    void folderDropped(FS::PathInfo pathInfo);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private slots:
    void onFileModelRowUpdated(QModelIndex index);
    void onFileModelFinished();
    void onFileCopyMoveStarted();
    void onFileCopyMoveFinished();
    void onFileCopyMoveProcessed(bool success, QString srcFilePath, QString dstFilePath);

private:
    ImageFileModel* m_model = nullptr;
    FileDragDropHandler* m_handler;
    // Cleared when a copy or move starts and read when it finishes, to pick the row to select.
    QString m_lastCopied;
    QString m_searchText;
    // Invalid until the first key is typed.
    QElapsedTimer m_searchTimer;
};
