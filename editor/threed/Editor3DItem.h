#pragma once

#include "common/graphics/GraphicsObject.h"

#include <QPointer>
#include <QVariantMap>

class Editor3DRubberBand;
class QGraphicsSceneMouseEvent;
class QGraphicsView;

// The 3D preview's scene item: as large as the shown image, centred on the origin, holding the
// drag band and relaying its signals. It paints nothing itself.
class Editor3DItem : public GraphicsObject {
    Q_OBJECT
public:
    explicit Editor3DItem(QGraphicsView* view, QGraphicsItem* parent = nullptr);
    ~Editor3DItem() override;

    void setImageSize(const QSize& size);
    QRectF rect() const { return m_rect; }
    QVariantMap dragState() const;
    bool sceneMouseEvent(QGraphicsSceneMouseEvent* event);
    Editor3DRubberBand* band() const { return m_band; }

    QRectF boundingRect() const override { return m_rect; }
    void draw(QPainter*, const QRectF&) override {}

signals:
    void changed();
    void commit();

public slots:
    void onChanged();

private:
    QPointer<QGraphicsView> m_view;
    QRectF m_rect;
    Editor3DRubberBand* m_band = nullptr;
};
