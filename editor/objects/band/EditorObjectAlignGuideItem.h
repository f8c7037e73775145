#pragma once

#include <QGraphicsItem>
#include <QLine>
#include <QList>
#include <QPointF>
#include <QRectF>

class EditorObjectControlItem;
class EditorObjectItem;

// One possible snap: a reference line and what must be added to the moving geometry to reach it.
struct AlignCandidate {
    qreal position = 0;
    qreal offset = 0;
    bool vertical = true;
    QLine line;
};

// The alignment guides of a move or resize: the moving selection sticks to the canvas centre
// lines and edges and to the edges and centres of the other visible objects within 3 screen
// pixels, and a cyan line marks every reference that is aligned after the step. It works and
// paints in scene coordinates (the controller sits untransformed at the scene origin).
class EditorObjectAlignGuideItem : public QGraphicsItem {
public:
    explicit EditorObjectAlignGuideItem(EditorObjectControlItem* controller, QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return m_boundingRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

    void setItem(EditorObjectItem* item, bool enabled);
    void setItems(const QList<EditorObjectItem*>& items, bool enabled);
    EditorObjectItem* currentItem() const { return m_currentItem; }
    QList<EditorObjectItem*> items() const { return m_items; }
    void reset();
    void setEnabled(bool enabled);
    bool isGuideEnabled() const { return m_enabled; }
    void setScale(qreal zoom);
    qreal scale() const { return m_zoom; }
    bool snapMove(QPointF& position, const QPointF& current);
    bool snapResize(QRectF& rect, int movingSides, const QPointF& position);
    void updateGuides(bool resize, const QPointF& position);
    QList<QLine> guideLines() const { return m_lines; }
    int lastResizeSides() const { return m_lastResizeSides; }

private:
    QRectF selectionBounds(const QRectF* rect, const QPointF& position) const;
    void moveCandidates(const QPointF& proposed, const QPointF& current, QList<AlignCandidate>& vertical,
                        QList<AlignCandidate>& horizontal) const;
    void resizeCandidates(const QRectF& bounds, int sides, QList<AlignCandidate>& vertical,
                          QList<AlignCandidate>& horizontal) const;
    void setLines(const QList<QLine>& lines);
    QRectF canvasRect() const;
    QList<EditorObjectItem*> references() const;
    qreal tolerance() const { return 3.0 / m_zoom; }

    EditorObjectControlItem* m_controller = nullptr;
    qreal m_zoom = 1.0;
    EditorObjectItem* m_currentItem = nullptr;
    QList<EditorObjectItem*> m_items;
    bool m_enabled = true;
    QRectF m_canvasRect;
    QRectF m_boundingRect;
    QList<QLine> m_lines;
    int m_lastResizeSides = 0;
};
