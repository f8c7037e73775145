/*
 * Declares the view with the state its input handlers share. Pan mode, the space bar and the
 * running pan are separate flags, because a pan begins from either of the first two and then goes
 * on independently. Fast mode has no field of its own and is read from the render hints. The
 * scene, scroller and timer are children of the view, while the handler belongs to the caller.
 */
#pragma once

#include "common/graphics/DropHintLabel.h"

#include <QGraphicsView>
#include <QPointer>
#include <QTimer>
#include <QVariant>

class AutoScroller;
class GraphicsEvent;
class GraphicsScene;

// The base of every canvas: a zoom within limits (the zoom is the view's only transformation),
// fit computation, zoom under the mouse, hand panning, a fast mode without smooth pixmap scaling
// while resizing or panning, the visible part of the scene, a drop hint and drag auto-scrolling.
// The owner receives the input through its GraphicsEvent hooks.
class GraphicsView : public QGraphicsView {
    Q_OBJECT
public:
    explicit GraphicsView(QWidget* parent = nullptr);
    ~GraphicsView() override;

    GraphicsScene* graphicsScene() const { return m_scene; }
    double zoom() const { return m_zoom; }
    double minimumZoom() const { return m_minimumZoom; }
    double maximumZoom() const { return m_maximumZoom; }
    double fitZoom(const QSizeF& contentSize, bool fitOnly) const;

    void setGraphicsEvent(GraphicsEvent* handler);
    GraphicsEvent* graphicsEvent() const { return m_handler; }
    bool isPanMode() const { return m_panMode; }
    void setPanMode(bool on);
    // Lets the base class handle the mouse during a pan too; it has no effect on a pan begun with
    // the space bar outside pan mode.
    void setPanPassThrough(bool on) { m_panPassThrough = on; }
    bool isFastMode() const { return !renderHints().testFlag(QPainter::SmoothPixmapTransform); }

    void setSceneRectWithMargin(const QRectF& rect);
    QRectF visualRect() const { return m_visualRect; }
    bool isSceneFullyVisible() const;

    void setDropHintText(const QString& richText);
    // Null until a non-empty text is set, and again after an empty one.
    DropHintLabel* dropHintLabel() const { return m_dropHint; }

    void autoScrollIfNeeded(const QPointF& scenePos);
    void stopAutoScroll();
    AutoScroller* autoScroller() const { return m_autoScroller; }

signals:
    void zoomChanged(double zoom);
    void viewSizeChanged(QSize size, QSize oldSize);
    void visualRectChanged(QRectF rect);
    void fastModeChanged(bool isFastMode);
    void dropHintLinkActivated(QString link);

public slots:
    void setZoom(double zoom);
    void setZoomUnderMouse(double zoom);
    void setZoomRange(double minimum, double maximum);
    void configChanged(QString key, QVariant value);
    void enterFastMode();
    void leaveFastMode();
    void setFastMode(bool isFastMode);
    void setVisualRect(QRectF rect);
    void showDropHint();
    void hideDropHint();
    void setDropHintVisible(bool visible);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private slots:
    void onVisualRectChanged();
    void onResizeTimeout();

private:
    void applyZoom(double zoom, bool underMouse);
    void updateVisualRect(const QSize& size);
    void centreDropHint();

    GraphicsScene* m_scene = nullptr;
    // Not owned, and null means no notifications.
    GraphicsEvent* m_handler = nullptr;
    // Clears itself if the viewport, its parent, deletes the label first.
    QPointer<DropHintLabel> m_dropHint;
    // Zero means no zoom applied yet, so the first positive one within the range differs from it
    // and gets through.
    double m_zoom = 0.0;
    double m_minimumZoom = 0.0;
    double m_maximumZoom = 0.0;
    bool m_actualPixelScale = false;
    // In scene coordinates, clipped to the scene rectangle; the last value reported.
    QRectF m_visualRect;
    // On from the start, matching the open hand the constructor sets.
    bool m_panMode = true;
    bool m_panPassThrough = false;
    bool m_spaceHeld = false;
    bool m_panning = false;
    // Viewport position of the last pan event; each move scrolls by the difference from it.
    QPoint m_lastPanPos;
    AutoScroller* m_autoScroller = nullptr;
    QTimer* m_resizeTimer = nullptr;
};
