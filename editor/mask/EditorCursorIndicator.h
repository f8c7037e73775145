#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QSize>
#include <QString>

// A small theme image beside a brush cursor (the minus of a subtracting brush). It keeps its
// screen size at every zoom and sits above and to the right of its position.
class EditorCursorIndicator : public QGraphicsItem {
public:
    explicit EditorCursorIndicator(const QString& name, QGraphicsItem* parent = nullptr);

    QSize size() const { return m_size; }
    const QImage& image() const { return m_image; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QSize m_size;
    QImage m_image;
};
