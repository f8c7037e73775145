#pragma once

#include <QGraphicsItem>

// The work area's composition grid: edge lines through the whole scene at the image rectangle
// and the chosen grid inside it, one screen pixel wide at any zoom.
class EditorGridItem : public QGraphicsItem {
public:
    explicit EditorGridItem(QGraphicsItem* parent = nullptr);
    ~EditorGridItem() override;

    void setGridId(const QString& id);
    QString gridId() const { return m_gridId; }
    void setRect(const QRectF& rect);
    QRectF rect() const { return m_rect; }
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }

    static QString defaultGridId();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF m_rect;
    double m_zoom = 1.0;
    QString m_gridId;
};
