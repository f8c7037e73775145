#pragma once

#include "common/graphics/GraphicsObject.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QVariantMap>

class EditorGradientRubberBand;
class EditorPropertyMiniature;

// Laid over the photo while the miniature page is open: holds the focus shape's band and
// paints the sharp (contrast-only) picture through the shape, so the blurred preview beneath
// shows outside it and moving the shape needs no new run. Its origin is the image centre.
class EditorMiniatureItem : public GraphicsObject {
    Q_OBJECT
public:
    explicit EditorMiniatureItem(EditorPropertyMiniature* page, QGraphicsItem* parent = nullptr);
    ~EditorMiniatureItem() override;

    void setItemSize(const QSize& size);
    void setContrastImage(const QImage& image);
    QImage contrastImage() const { return m_image; }
    void setShapeMode(int mode);
    int shapeMode() const;
    QVariantMap miniatureParameters() const;
    void setMiniatureParameters(const QVariantMap& parameters);
    void flashHandles();
    void detach();

    EditorGradientRubberBand* band() const { return m_band; }
    QRectF rect() const { return m_rect; }

    QRectF boundingRect() const override;
    void draw(QPainter* painter, const QRectF& exposedRect) override;

private slots:
    void onChanged();

private:
    EditorPropertyMiniature* m_page = nullptr;
    EditorGradientRubberBand* m_band = nullptr;
    QImage m_image;
    QRectF m_rect;
};
