#pragma once

#include "common/fs/PathInfo.h"

#include <QFrame>
#include <QMimeData>
#include <QPointer>
#include <QVariant>

class CommExplorer;
class CoWaitingWidget;
class PathHistory;

// Base of every mode page. The window attaches the shared browser, its busy overlay and its
// main frame; the page hears the browser's events, visibility and minimise notices and
// requests with a payload, and is asked before the window closes. Every forwarding call does
// nothing when its target is not attached (an extension window has no browser).
class CommWidget : public QFrame {
    Q_OBJECT
public:
    explicit CommWidget(QWidget* parent = nullptr);

    // Called on every page once the window is certain to close.
    virtual void aboutToClose() {}

    void setExplorer(CommExplorer* explorer);
    CommExplorer* explorer() const;
    void setWaitingWidget(CoWaitingWidget* widget);
    CoWaitingWidget* waitingWidget() const;
    void setMainFrame(QWidget* frame) { m_mainFrame = frame; }
    QWidget* mainFrame() const { return m_mainFrame; }

    void showWaiting(bool useProgress = true, int delayMs = 500);
    void hideWaiting();
    bool isWaiting() const;
    void setWaitingProgress(int value);
    void setWaitingCancelable(bool cancelable);

    FS::PathInfo explorerPath() const;
    PathHistory* explorerPathHistory() const;
    void setExplorerPath(const FS::PathInfo& path, int requestId);
    bool explorerDirListPathChanged(const FS::PathInfo& path);
    void stepExplorerImage(const QString& path, int direction);
    void setExplorerPreview(const QString& path);
    void selectExplorerImage(const QString& path);
    void lockExplorerFloating(bool lock);
    void setExplorerVisibilityMode(bool editor);

signals:
    void restartRequested(bool restartProcess);
    void tabRequested(QString tab, const QMimeData& mimeData, QString mode);

public slots:
    virtual void created() {}
    virtual void explorerPathChanged(FS::PathInfo pathInfo, int requestId) {}
    virtual void explorerImageClicked(QString path) {}
    virtual void explorerImageDoubleClicked(QString path) {}
    virtual void explorerPreviewClicked(QString path) {}
    virtual void explorerPreviewLoaded(QString path) {}
    virtual void processMimeData(const QMimeData& mimeData, QString mode) = 0;
    virtual void visibilityChanged(bool visible) {}
    virtual void windowMinimized() {}
    virtual void waitingVisibilityChanged(bool visible) {}
    virtual void waitingCancelRequested() {}
    virtual bool confirmQuit(QWidget* widget) { return true; }
    virtual void pauseThumbnail() {}
    virtual void resumeThumbnail() {}

protected:
    // Every browser event by name ("pathChanged", "imageClicked", ...), visible or not.
    virtual void explorerEvent(const QString& name, const QVariant& value) {}

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void onExplorerPathChanged(FS::PathInfo pathInfo, int requestId);
    void onExplorerImageClicked(QString path);
    void onExplorerImageDoubleClicked(QString path);
    void onExplorerPreviewClicked(QString path);
    void onExplorerPreviewLoaded(QString path);

private:
    QPointer<CommExplorer> m_explorer;
    QPointer<CoWaitingWidget> m_waiting;
    QPointer<QWidget> m_mainFrame;
};
