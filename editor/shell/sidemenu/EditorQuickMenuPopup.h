#pragma once

#include "editor/shell/sidemenu/QuickMenuSection.h"

#include <QFrame>
#include <QPoint>

class CoIconButton;
class EditorQuickMenuFrame;
class QAction;

// The frameless popup window that holds one quick menu, with a title row to drag it by and a
// close button. It is placed once, with its top-right corner at the anchor's.
class EditorQuickMenuPopup : public QFrame {
    Q_OBJECT
public:
    explicit EditorQuickMenuPopup(QWidget* parent = nullptr);

    // Fills, places (the first time) and shows the popup.
    void popup(const QuickMenuSectionList& sections, QWidget* anchor);

    // Where a popup of size `size` goes for an anchor whose top-right corner is at
    // `anchorTopRight` (global), kept inside the available area `available`.
    static QPoint placement(const QPoint& anchorTopRight, const QSize& size, const QRect& available);

    CoIconButton* titleButton() const { return m_titleButton; }
    CoIconButton* closeButton() const { return m_closeButton; }
    EditorQuickMenuFrame* menuFrame() const { return m_frame; }

signals:
    void selected(QAction* action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CoIconButton* m_titleButton = nullptr;
    CoIconButton* m_closeButton = nullptr;
    EditorQuickMenuFrame* m_frame = nullptr;
    bool m_positioned = false;
    bool m_dragging = false;
    QPoint m_pressPosition;
    QPoint m_startPosition;
};
