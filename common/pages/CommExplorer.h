#pragma once

#include "common/fs/PathInfo.h"

#include <QWidget>

class CoWaitingWidget;
class PathHistory;

// What the mode pages and the main window need of the shared file browser. The browser
// (ExplorerWidget) lives above this library and implements it; pages and the window talk
// to it only through this interface, so they need not know the browser itself.
class CommExplorer : public QWidget {
    Q_OBJECT
public:
    explicit CommExplorer(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    virtual void setWaitingWidget(CoWaitingWidget* widget) = 0;
    virtual FS::PathInfo currentPath() const = 0;
    virtual PathHistory* pathHistory() const = 0;
    virtual void navigateTo(const FS::PathInfo& path, int requestId) = 0;
    virtual void stepImage(const QString& path, int direction) = 0;
    virtual void setPreview(const QString& path) = 0;
    virtual void selectImage(const QString& path) = 0;
    virtual void saveState() = 0;
    // Layout 0 for the viewer page, 1 for every other page; applied by applyPendingLayout.
    virtual void setPendingLayout(int layout) = 0;
    virtual void applyPendingLayout() = 0;

signals:
    void pathChanged(FS::PathInfo pathInfo, int requestId);
    void imageClicked(QString path);
    void imageDoubleClicked(QString path);
    void previewClicked(QString path);
    void previewLoaded(QString path);
    void lockFloatingRequested(bool lock);
    void setVisibilityModeRequested(bool editor);

public slots:
    virtual bool onDirListPathChanged(FS::PathInfo path) = 0;
    virtual void pauseThumbnail() = 0;
    virtual void resumeThumbnail() = 0;
};
