#pragma once

#include "common/graphics/HandlePixmap.h"

#include <QGraphicsObject>
#include <QPointF>
#include <QRectF>
#include <QVariantMap>

class GraphicsView;
class QGraphicsSceneMouseEvent;
class QTimer;

// A centre point, and for some pages a header point giving direction and distance, placed over
// an image. Points are kept in item coordinates and exchanged relative to the image rectangle
// ("centerpos", "headerpos"). The owner feeds it the scene's mouse events.
class EditorPointSelectItem : public QGraphicsObject {
    Q_OBJECT
public:
    EditorPointSelectItem(GraphicsView* view, QGraphicsItem* parent, bool quarterDefault);
    ~EditorPointSelectItem() override;

    QRectF boundingRect() const override { return m_imageRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Resets the points to their defaults, then applies a stored point map.
    void setImageRect(const QRectF& rect);
    QRectF imageRect() const { return m_imageRect; }
    void setPointMode(int mode);
    int pointMode() const { return m_pointMode; }
    void setPointMap(const QVariantMap& map);
    void applyPointMap();
    QVariantMap pointMap() const;
    QPointF centre() const { return m_centre; }
    QPointF header() const { return m_header; }
    void setContinuousUpdate(bool on) { m_continuousUpdate = on; }
    bool continuousUpdate() const { return m_continuousUpdate; }
    void reset();
    void showHandles();
    // Whether handles and guides are drawn now.
    bool handlesVisible() const;
    QTimer* hideTimer() const { return m_hideTimer; }

    void onHoverEnter();
    void onHoverLeave();
    bool handleSceneMouseEvent(QGraphicsSceneMouseEvent* event);

    // For pages that place their points on the photo itself: item may be gone, and presses
    // are taken even when item does not want them, so they never reach the editor.
    static void setViewHover(EditorPointSelectItem* item, bool on);
    static void takePageSceneMouseEvent(EditorPointSelectItem* item, QGraphicsSceneMouseEvent* event);

signals:
    void changed();

public slots:
    void onTimeout();

private:
    double viewZoom() const;
    int hitTest(const QPointF& p) const;
    void setViewCursor(Qt::CursorShape shape);

    GraphicsView* m_view = nullptr;
    QRectF m_imageRect{0, 0, 1, 1};
    QPointF m_centre;
    QPointF m_header;
    int m_pointMode = 0;
    bool m_pressed = false;
    int m_dragPart = 0;
    QPointF m_pressPos;
    QPointF m_pressCentre;
    QPointF m_pressHeader;
    bool m_continuousUpdate = false;
    bool m_hover = false;
    bool m_handlesAlwaysShown = true;
    bool m_quarterDefault = false;
    QVariantMap m_storedPointMap;
    QTimer* m_hideTimer = nullptr;
    HandlePixmap m_centreHandle;
    HandlePixmap m_headerHandle;
    HandlePixmap m_middleHandle;
};
