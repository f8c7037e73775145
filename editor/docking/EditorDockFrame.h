#pragma once

#include <QFrame>
#include <QMetaObject>
#include <QPointer>

class CoIconButton;
class QTimer;

// Narrow column at the right end of the work area's row. A docked property dialog floats over
// it: the frame reserves the dialog's width and keeps the window over itself when the main
// window moves or resizes. Docking is remembered in "Editor/Docking".
class EditorDockFrame : public QFrame {
    Q_OBJECT
public:
    explicit EditorDockFrame(QWidget* parent = nullptr);

    bool isDocked() const { return m_docked; }
    QWidget* dialog() const { return m_dialog; }
    void setDialog(QWidget* dialog);
    void setDocked(bool docked, bool resetOffset, bool announceReset, bool save);
    void reposition();
    void dialogDragged(const QPoint& position);
    void dialogVisibilityChanged(QWidget* dialog, bool hidden);
    CoIconButton* collapseButton() const { return m_collapseButton; }

signals:
    void changed(bool docked, bool resetPosition);

public slots:
    void toggle();
    void onTimeout();
    void onWindowsChanged();
    void onCollapseButtonClicked();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectWindow();
    void reserveDialogWidth();

    CoIconButton* m_collapseButton = nullptr;
    QTimer* m_repositionTimer = nullptr;
    QPointer<QWidget> m_dialog;
    bool m_docked = true;
    QList<QMetaObject::Connection> m_windowConnections;
};
