#pragma once

#include <QGraphicsObject>
#include <QPointer>
#include <QRectF>

class GraphicsView;

// The tile grid drawn over the split preview: one screen pixel wide lines at the cell borders,
// reaching a little past the photo's edges.
class BatchSplitGridItem : public QGraphicsObject {
    Q_OBJECT
public:
    explicit BatchSplitGridItem(GraphicsView* view, QGraphicsItem* parent = nullptr);

    // -1 draws nothing, 0 cells of a fixed size, 1 columns and rows.
    void setMode(int mode);
    int mode() const { return m_mode; }
    void setCellSize(int width, int height);
    void setGrid(int rows, int columns);
    void setPhotoRect(const QRectF& rect);
    void setVisibleRect(const QRectF& rect);
    QRectF photoRect() const { return m_photoRect; }
    QRectF visibleRect() const { return m_visibleRect; }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    // The cell size the grid is drawn with; empty for mode -1.
    QSize drawnCellSize() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    int m_mode = -1;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_rows = 1;
    int m_columns = 1;
    QRectF m_photoRect;
    QRectF m_visibleRect;
    QPointer<GraphicsView> m_view;
};
