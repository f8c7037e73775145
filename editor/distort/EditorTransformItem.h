#pragma once

#include "common/graphics/GraphicsObject.h"

#include <QPointer>
#include <QVariantMap>

class EditorTransformRubberBand;
#include "common/graphics/GraphicsView.h"
class QGraphicsSceneMouseEvent;

// The transform preview's scene item: holds the rubber band over the image rectangle, which
// lies centred on the origin, and relays its signals; it paints nothing itself.
class EditorTransformItem : public GraphicsObject {
    Q_OBJECT
public:
    explicit EditorTransformItem(GraphicsView* view, QGraphicsItem* parent = nullptr);
    ~EditorTransformItem() override;

    void setRect(const QSize& size);
    QRectF rect() const { return m_rect; }
    QVariantMap parameters() const;
    void setParameters(const QVariantMap& parameters);
    QSizeF contentSize() const;
    bool sceneMouseEvent(QGraphicsSceneMouseEvent* event);
    bool canTransform() const;
    void reset();
    void setType(int type);
    void setKeepOriginal(bool keep);
    EditorTransformRubberBand* band() const { return m_band; }

    QRectF boundingRect() const override { return m_rect; }
    void draw(QPainter*, const QRectF&) override {}

signals:
    void changed();
    void commit();

public slots:
    void onChanged();

private:
    QPointer<GraphicsView> m_view;
    EditorTransformRubberBand* m_band = nullptr;
    QRectF m_rect;
};
