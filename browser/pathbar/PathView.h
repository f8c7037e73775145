#pragma once

#include "common/fs/PathInfo.h"

#include <QFrame>
#include <QPointer>

class CoIconButton;
class PathHistory;
class PathViewTextWidget;
class QAction;

// The path bar: favourite star, refresh, back, forward and up buttons, the breadcrumb and room
// for one widget of the owner. It shows and moves the attached history only.
class PathView : public QFrame {
    Q_OBJECT
public:
    explicit PathView(QWidget* parent = nullptr);

    void setHistory(PathHistory* history);
    PathHistory* history() const { return m_history; }
    void setExtraWidget(QWidget* widget);
    void setPathTextVisible(bool visible);
    FS::PathInfo currentPath() const { return m_path; }

    CoIconButton* starButton() const { return m_star; }
    CoIconButton* refreshButton() const { return m_refresh; }
    CoIconButton* backButton() const { return m_back; }
    CoIconButton* forwardButton() const { return m_forward; }
    CoIconButton* upButton() const { return m_up; }
    PathViewTextWidget* textWidget() const { return m_text; }

    // A display path longer than 60 characters shows as "..." and its last 60.
    static QString shortDisplayPath(const QString& path);

signals:
    void reloadRequeted(FS::PathInfo pathInfo);

public slots:
    void onHistoryChanged(FS::PathInfo pathInfo);
    void onPathSelected(FS::PathInfo pathInfo);
    void onFavLinkUpdated(int reason);
    void onButtonClicked();
    void onActionTriggered();

private:
    void updateButtons();

    QPointer<PathHistory> m_history;
    FS::PathInfo m_path;
    CoIconButton* m_star;
    CoIconButton* m_refresh;
    CoIconButton* m_back;
    CoIconButton* m_forward;
    CoIconButton* m_up;
    PathViewTextWidget* m_text;
    QFrame* m_extra;
    QAction* m_addAction;
    QAction* m_removeAction;
};
