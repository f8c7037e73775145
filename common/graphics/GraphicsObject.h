#pragma once

#include <QGraphicsObject>
#include <QPainter>
#include <QTransform>

// Base of the application's own scene items: one drawing hook, optionally painted through the
// scene's shared off-screen buffer and composed onto the view with a chosen composition mode.
class GraphicsObject : public QGraphicsObject {
    Q_OBJECT
public:
    explicit GraphicsObject(QGraphicsItem* parent = nullptr);

    virtual void draw(QPainter* painter, const QRectF& exposedRect) = 0;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    bool isOffScreenBufferEnabled() const { return m_offScreenBufferEnabled; }
    QPainter::CompositionMode compositionMode() const { return QPainter::CompositionMode(m_compositionMode); }
    double viewScale() const;

public slots:
    void setOffScreenBufferEnabled(bool enabled);
    void setCompositionMode(QPainter::CompositionMode mode);

protected:
    QRectF m_bufferRect;
    QTransform m_bufferTransform;
    bool m_offScreenBufferEnabled = false;
    int m_compositionMode = 0;
};
