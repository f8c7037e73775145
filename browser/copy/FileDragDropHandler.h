#pragma once

#include "common/fs/PathInfo.h"

#include <QObject>
#include <QPixmap>
#include <QString>

class FileCopier;
class QAbstractItemView;
class QDropEvent;
class QEvent;
class QMimeData;

// Drag and drop of files for one item view: accepts files dragged in from elsewhere, asks
// whether to move or copy them into the view's folder, runs the copier, pastes from the
// clipboard the same way and starts drags of the view's selection.
class FileDragDropHandler : public QObject {
    Q_OBJECT
public:
    explicit FileDragDropHandler(QAbstractItemView* view);

    void setFolderDropEnabled(bool enabled) { m_folderDropEnabled = enabled; }
    bool isFolderDropEnabled() const { return m_folderDropEnabled; }
    FileCopier* copier() const { return m_copier; }

    void dragEnter(QDropEvent* event);
    void acceptDrag(QEvent* event);
    void drop(QDropEvent* event, const QString& dstFolder);
    void paste(const QString& dstFolder);
    void startDrag(Qt::DropActions supportedActions, const QPixmap& pixmap);

    bool canDrop(QDropEvent* event) const;
    bool processMimeData(Qt::DropAction action, const QMimeData* data, const QString& dstFolder);

signals:
    void started();
    void finished();
    void processed(bool success, QString srcFilePath, QString dstFilePath);
    void folderDropped(FS::PathInfo pathInfo);

private:
    static bool onPaste(Qt::DropAction action, const QMimeData* data, void* self);

    bool m_folderDropEnabled = false;
    QAbstractItemView* m_view;
    FileCopier* m_copier;
    QString m_pasteDestination;
};
