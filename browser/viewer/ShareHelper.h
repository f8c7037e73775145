/*
 * Offers a page its share commands as ready-made actions. The page creates the helper with a
 * ShareAction, calls the add methods for the entries it wants, and then switches them on and off
 * as its picture changes. Entries that were not added stay null, and the enabling methods skip
 * them.
 */
#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;
class ShareAction;

// Copy, paste, full-screen preview and system share of a page's current picture, as actions
// for the page's menus. The page says what its picture is through ShareAction.
class ShareHelper : public QObject {
    Q_OBJECT
public:
    ShareHelper(ShareAction* target, QObject* parent);

    void setTarget(QWidget* widget) { m_targetWidget = widget; }
    void setPageWidget(QWidget* widget) { m_pageWidget = widget; }
    void addCopyAction(QMenu* menu, QWidget* widget);
    void addFullScreenPreviewAction(QMenu* menu, QWidget* widget);
    void addOpenFromClipboardAction(QMenu* menu, QWidget* widget);
    void addPasteAction(QWidget* first, QWidget* second);
    void addShareAction(QMenu* menu);
    void setActionsEnabled(bool enabled);
    void setPasteEnabled(bool enabled);

    QAction* copyAction() const { return m_copy; }
    QAction* pasteAction() const { return m_paste; }
    QAction* shareAction() const { return m_share; }
    QAction* previewAction() const { return m_preview; }

public slots:
    void triggerPaste();
    void onActionTriggered();
    void onFullScreenPreviewActionTriggered();

private:
    QAction* makeAction(const char* key, const char* command);

    // Not owned and not tracked, so the target has to live as long as commands can be triggered.
    ShareAction* m_target = nullptr;
    QAction* m_share = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_preview = nullptr;
    // Becomes null by itself when the widget is destroyed.
    QPointer<QWidget> m_targetWidget;
    QPointer<QWidget> m_pageWidget;
};
