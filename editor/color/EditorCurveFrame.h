#pragma once

#include "common/pickers/Curve.h"
#include "editor/color/ChannelHistory.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>

class QShortcut;

// The square tone-curve editor: four channels of control points joined by splines. A press
// adds or grabs a point, a drag moves it between its neighbours, Delete or Backspace removes
// the hovered middle point; every channel has its own undo history. Presets (".acv") load
// and save through file dialogs or by dropping a file onto the widget.
class EditorCurveFrame : public QFrame {
    Q_OBJECT
public:
    explicit EditorCurveFrame(QWidget* parent = nullptr);
    ~EditorCurveFrame() override;

    Curve curve() const { return m_curve; }
    // Leaves the histories and the current channel alone; emits nothing.
    void setCurve(const Curve& curve);
    bool isChanged() const { return !m_curve.isDefault(); }
    int channel() const { return m_channel; }
    void setChannel(int channel);
    void reset();
    void undo();
    void redo();
    void resetChannel();

    int undoCount() const;
    int redoCount() const;
    // The x of the hovered or dragged point, -1 for none.
    int activePoint() const { return m_activePoint; }
    bool isDragging() const { return m_dragging; }
    // The plot's origin in widget coordinates and its size.
    QPoint plotOrigin() const;
    QSize plotSize() const;
    // Widget position of the point (x, y), as it is drawn.
    QPoint pointPosition(int x, int y) const;

    // The file roads behind the dialogs: a preset that cannot be read keeps the current curve.
    bool loadCurveFile(const QString& path);
    bool saveCurveFile(const QString& path);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void curveChanged();
    void curveStateChanged(int channel, int undoCount, int redoCount, bool canReset);

public slots:
    void loadCurve();
    void saveCurve();
    void onShortcutActivated();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    using History = ChannelHistory<Curve::Channel>;

    Curve::Channel* currentChannel();
    QPoint valuesAt(double px, double py) const;
    int hitTest(const QPointF& pointer, int* nearest = nullptr) const;
    void commit();
    // Shows the channel's step before (back) or after the one shown.
    void restoreStep(bool back);
    void emitState();
    void seedHistories();
    QString acvPathOf(const QMimeData* data) const;
    QString dialogFolder();

    Curve m_curve;
    int m_channel = 0;
    bool m_dragging = false;
    int m_dragMinimum = 0;
    int m_dragMaximum = 255;
    int m_activePoint = -1;
    QPoint m_lastDrag;
    double m_grabOffsetX = 0.0;
    double m_grabOffsetY = 0.0;
    QMap<int, int> m_dragBase;
    History m_histories[4];
    QString m_folder;
    QShortcut* m_deleteShortcut = nullptr;
    QShortcut* m_backspaceShortcut = nullptr;
};
