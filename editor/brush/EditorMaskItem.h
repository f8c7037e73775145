#pragma once

#include "editor/scene/GraphicsObject.h"

#include <QImage>
#include <QPointer>
#include <QVariantMap>

class GraphicsView;

// The work area's mask item. Its visibility means masking is active; it keeps the mask's
// description map ("mode", "brush" or "shapeParameters", "bitmapImage", "size"). This form
// paints nothing and edits nothing yet: a mask comes only from a loaded map.
class EditorMaskItem : public GraphicsObject {
    Q_OBJECT
public:
    explicit EditorMaskItem(GraphicsView* view, QGraphicsItem* parent = nullptr);
    ~EditorMaskItem() override;

    bool hasMask() const;
    QVariantMap maskMap() const { return m_map; }
    void loadMap(const QVariantMap& map);
    void clear();
    void finishEditing();
    void setSourceImage(const QImage& image) { m_sourceImage = image; }
    QImage sourceImage() const { return m_sourceImage; }
    void setBitmap(const QImage& bitmap) { m_bitmap = bitmap; }
    QImage bitmap() const { return m_bitmap; }
    GraphicsView* view() const;

    QRectF boundingRect() const override;
    void draw(QPainter* painter, const QRectF& exposedRect) override;

private:
    QPointer<GraphicsView> m_view;
    QVariantMap m_map;
    QImage m_sourceImage;
    QImage m_bitmap;
};
