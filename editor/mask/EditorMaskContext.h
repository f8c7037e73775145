#pragma once

#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

class FilterBrushBlurWorker;
class FilterWorkerController;
class QPainter;

// The mask of a filter page: a painted bitmap ("brush") or a gradient shape ("shape"); 255 shows
// the filter result, 0 the source. It also turns stroke paths into soft coverage. renderStroke
// runs on the filter controller's thread and alone writes rawStroke and softStroke; everything
// else, the bitmap and the stroke layer included, belongs to the GUI thread.
class EditorMaskContext : public QObject {
    Q_OBJECT
public:
    explicit EditorMaskContext(QObject* parent = nullptr);
    ~EditorMaskContext() override;

    QSize size() const { return m_size; }
    void setSize(const QSize& size);
    QImage sourceImage() const { return m_sourceImage; }
    void setSourceImage(const QImage& image);
    QString mode() const { return m_mode; }
    void setMode(const QString& mode);
    QVariantMap shapeParameters() const { return m_shapeParameters; }
    void setShapeParameters(const QVariantMap& parameters);
    void setBitmap(const QImage& image);
    QImage bitmap() const { return m_bitmap; }

    void load(const QVariantMap& map);
    QVariantMap toMap() const;
    static QVariantMap bitmapMaskMap(const QSize& size, const QImage& image);

    void clear();
    void fill();
    void invert();
    bool isEmpty() const { return m_contentCount <= 0; }
    bool hasMask() const;

    void setBrushRadius(double radius) { m_brushRadius = radius; }
    double brushRadius() const { return m_brushRadius; }
    void setHardness(int hardness) { m_hardness = hardness; }
    int hardness() const { return m_hardness; }
    void setBrushShape(const QString& shape) { m_brushShape = shape; }
    void setBrushAngle(int angle) { m_brushAngle = angle; }
    // The soft stroke's blur radius and the hard stroke's drawing radius for the current brush.
    double strokeBlurRadius() const;
    double strokeDrawRadius() const;

    void beginStroke();
    QRectF renderStroke(const QPainterPath& path, FilterWorkerController* controller, int progressFrom,
                        int progressTo);
    void addStrokePath(const QPainterPath& path);
    QPainterPath strokePath() const { return m_strokePath; }
    void copyStrokeRegion(const QRect& region);
    void setReleaseRequested(bool on) { m_releaseRequested = on; }
    bool isReleaseRequested() const { return m_releaseRequested; }
    void mergeStroke(bool add);
    void commitStroke();
    QImage strokeLayer() const;

    void renderMask(QPainter* painter, const QSizeF& size, const QRectF& target, const QRectF& source);
    void renderPreview(QPainter* painter, const QSizeF& size, const QRectF& target, const QRectF& source);
    // What renderMask over the whole of a cleared premultiplied image of the mask's size gives,
    // written straight into `image`. False, leaving the image alone, when that is not a brush mask
    // of the image's size.
    bool writeWholeMask(QImage* image) const;

private:
    void drawBitmap(const QImage& image);
    void renderShape(QPainter* painter, const QSizeF& size, const QRectF& target);
    void expandMask(QImage* image) const;
    void makeStrokeLayers() const;

    QSize m_size;
    QImage m_sourceImage;
    QImage m_bitmap;
    // Made on first use: a mask that is only applied never draws strokes.
    mutable QImage m_strokeLayer;
    mutable QImage m_rawStroke;
    mutable QImage m_softStroke;
    QString m_mode;
    double m_brushRadius = 1.0;
    int m_hardness = 100;
    QString m_brushShape;
    int m_brushAngle = 0;
    QVariantMap m_shapeParameters;
    int m_contentCount = 0;
    QPainterPath m_strokePath;
    bool m_releaseRequested = false;
    FilterBrushBlurWorker* m_blurWorker = nullptr;
};
