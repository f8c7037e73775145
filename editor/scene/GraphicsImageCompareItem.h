/*
 * Declares the item that shows an edit against its original. Callers set the source with setImage,
 * then feed results through setResult and choose what is seen with setMode and setDivider.
 * sizeChanged tells them that the image behind the bounds may have another size.
 */
#pragma once

#include "common/graphics/GraphicsObject.h"
#include "common/graphics/ScaledImageCache.h"
#include "common/graphics/ImageItemSize.h"

#include <QImage>
#include <QSize>

// The work area's before/after item: the source, the result, or both split at a divider
// (result left of it, source right of it).
class GraphicsImageCompareItem : public GraphicsObject {
    Q_OBJECT
public:
    // SplitMode takes its bounds from the source, like SourceMode; only ResultMode measures the
    // result.
    enum Mode { SourceMode = 0, ResultMode = 1, SplitMode = 2 };

    explicit GraphicsImageCompareItem(QGraphicsItem* parent = nullptr);

    void setImageSize(const QSize& size);
    void setScaledImageSize(const QSize& size);
    void setImage(const QImage& image);
    void setResult(const QImage& image);
    void setMode(int mode);
    int mode() const { return m_mode; }
    void setDivider(double fraction);
    double divider() const { return m_divider; }
    void clear();
    GraphicsImageCompareItem* clone(QGraphicsItem* parent) const;
    QPoint mapToImage(const QPointF& scenePos) const;

    QImage source() const { return m_source; }
    QImage result() const { return m_result; }
    double scaleX() const { return m_size.scaleX; }
    double scaleY() const { return m_size.scaleY; }
    QSize nominalSize() const { return m_size.nominal; }
    QSize imageSize() const { return m_size.shown; }

    QRectF boundingRect() const override;
    void draw(QPainter* painter, const QRectF& exposedRect) override;

signals:
    void sizeChanged();
    void modeChanged(int mode);

private:
    // Entries are keyed "source" and "result"; an image that is replaced must have its entry
    // dropped, or the old picture would still be drawn.
    ScaledImageCache m_cache;
    ImageItemSize m_size;
    QImage m_source;
    QImage m_result;
    int m_mode = ResultMode;
    // Fraction of the visible width given to the result: 0 shows only the source, 1 only the
    // result.
    double m_divider = 0.5;
};
