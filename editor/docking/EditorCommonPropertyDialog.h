#pragma once

#include <QFrame>
#include <QPointF>
#include <QPointer>

class CoIconButton;
class EditorDockFrame;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;

// Base of the object and brush tools' property windows: a frameless tool window with a title
// bar that drags it, optional help and dock buttons, a content area, an optional bottom row and
// placement against an anchor widget; it can be docked over an EditorDockFrame.
class EditorCommonPropertyDialog : public QFrame {
    Q_OBJECT
public:
    explicit EditorCommonPropertyDialog(QWidget* parent = nullptr);

    virtual void updateFrames() {}
    virtual bool updateContent() { return true; }

    void setTitle(const QString& caption, const QString& helpId);
    void setTitleMargins(int left, int top, int right, int bottom);
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    QLayout* bottomLayout();
    void setBottomVisible(bool visible);
    void setPlacement(QWidget* anchor, int alignment, const QPointF& relativePosition, const QPoint& offset);
    void setDockFrame(EditorDockFrame* frame);
    EditorDockFrame* dockFrame() const { return m_dockFrame; }
    void attachToDock(bool attach);
    bool isDocked() const;
    bool isPositioned() const { return m_positioned; }

    CoIconButton* titleButton() const { return m_titleButton; }
    CoIconButton* helpButton() const { return m_helpButton; }
    CoIconButton* dockButton() const { return m_dockButton; }
    QString helpId() const { return m_helpId; }

public slots:
    bool refresh();
    void onHelpButtonClicked();
    void onDockButtonClicked();
    void onDockChanged(bool docked, bool resetPosition);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QHBoxLayout* m_titleLayout = nullptr;
    CoIconButton* m_titleButton = nullptr;
    CoIconButton* m_helpButton = nullptr;
    CoIconButton* m_dockButton = nullptr;
    QVBoxLayout* m_contentFrameLayout = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QFrame* m_bottomFrame = nullptr;
    QString m_helpId;
    QPointer<QWidget> m_anchor;
    int m_alignment = Qt::AlignRight | Qt::AlignTop;
    QPointF m_relativePosition;
    QPoint m_offset;
    bool m_positioned = false;
    bool m_dragging = false;
    QPoint m_dragStartGlobal;
    QPoint m_dragStartPos;
    QPointer<EditorDockFrame> m_dockFrame;
};
