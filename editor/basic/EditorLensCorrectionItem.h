#pragma once

#include "common/graphics/GraphicsObject.h"

#include <QRectF>
#include <QSize>

class EditorPropertyLensCorrection;

// A dashed 8 x 8 grid laid over the photo while the lens correction page is open, to line up
// edges that should be straight. Its origin is the image centre.
class EditorLensCorrectionItem : public GraphicsObject {
    Q_OBJECT
public:
    explicit EditorLensCorrectionItem(EditorPropertyLensCorrection* page, QGraphicsItem* parent = nullptr);
    ~EditorLensCorrectionItem() override;

    void setItemSize(const QSize& size);
    QRectF rect() const { return m_rect; }
    EditorPropertyLensCorrection* page() const { return m_page; }

    QRectF boundingRect() const override;
    void draw(QPainter* painter, const QRectF& exposedRect) override;

private:
    EditorPropertyLensCorrection* m_page = nullptr;
    QRectF m_rect;
};
