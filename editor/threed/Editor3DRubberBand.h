#pragma once

#include <QGraphicsObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QVariantMap>

class QGraphicsSceneMouseEvent;
class QGraphicsView;

// The drag line over the 3D preview: it records where a drag started and ended and draws it as
// a dashed line. It does not interpret the drag; the panel reads dragState() on commit().
class Editor3DRubberBand : public QGraphicsObject {
    Q_OBJECT
public:
    explicit Editor3DRubberBand(QGraphicsItem* parent = nullptr);
    ~Editor3DRubberBand() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setView(QGraphicsView* view) { m_view = view; }
    QGraphicsView* view() const { return m_view; }
    void setRect(const QRectF& rect);
    QRectF rect() const { return m_rect; }
    void setHover(bool hover);
    bool hover() const { return m_hover; }
    bool isPressed() const { return m_pressed; }
    QPointF startPoint() const { return m_start; }
    QPointF endPoint() const { return m_end; }
    // Starts the 2000 ms in which the line stays drawn after a new image.
    void startTimer() { m_timer.start(); }
    bool isTimerActive() const { return m_timer.isActive(); }
    bool sceneMouseEvent(QGraphicsSceneMouseEvent* event);
    // "size": the band rectangle's size; "direction": end point minus start point.
    QVariantMap dragState() const;
    void setCursorShape(int shape);

signals:
    void changed();
    void commit();

public slots:
    void onTimeout();

private:
    double zoom() const;

    QPointer<QGraphicsView> m_view;
    QRectF m_rect;
    bool m_pressed = false;
    QPointF m_start;
    QPointF m_end;
    bool m_hover = false;
    QTimer m_timer;
};
