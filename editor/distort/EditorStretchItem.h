#pragma once

#include "common/graphics/GraphicsObject.h"

#include <QPointer>
#include <QVariantMap>

#include "common/graphics/GraphicsView.h"
class EditorStretchRubberBand;
class QGraphicsSceneMouseEvent;

// The stretch preview's scene item: the preview image's rectangle centred on the origin, with
// the guide band as its child; it forwards the scene's mouse events to the band, relays its
// signals and paints nothing itself.
class EditorStretchItem : public GraphicsObject {
    Q_OBJECT
public:
    explicit EditorStretchItem(GraphicsView* view, QGraphicsItem* parent = nullptr);
    ~EditorStretchItem() override;

    void setImageSize(const QSize& size);
    QRectF rect() const { return m_rect; }
    QVariantMap property() const;
    bool sceneMouseEvent(QGraphicsSceneMouseEvent* event);
    EditorStretchRubberBand* band() const { return m_band; }

    QRectF boundingRect() const override { return m_rect; }
    void draw(QPainter*, const QRectF&) override {}

signals:
    void changed();
    void commit();

public slots:
    void onChanged();

private:
    QPointer<GraphicsView> m_view;
    QRectF m_rect;
    EditorStretchRubberBand* m_band = nullptr;
};
