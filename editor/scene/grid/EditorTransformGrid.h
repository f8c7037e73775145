#pragma once

#include <QGraphicsItem>
#include <QPainterPath>
#include <QPointer>

class GraphicsView;

// Thirds grid of the transform preview: a grey line with a white dashed line on top, one
// screen pixel wide at the view's zoom.
class EditorTransformGrid : public QGraphicsItem {
public:
    explicit EditorTransformGrid(QGraphicsItem* parent = nullptr);
    ~EditorTransformGrid() override;

    void setView(GraphicsView* view);
    void setRect(const QRectF& rect);
    QPainterPath path() const { return m_path; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPainterPath m_path;
    QPointer<GraphicsView> m_view;
};
