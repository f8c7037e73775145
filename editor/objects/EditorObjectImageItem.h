#pragma once

#include "common/shell/PoolTask.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/EditorObjectImageVector.h"

#include "common/graphics/ScaledImageCache.h"
#include "common/pickers/CoBrush.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVariantMap>

#include <atomic>
#include <memory>

class EditorObjectFilterEngine;
class QSvgRenderer;
template <typename T>
class QFutureWatcher;

// The image and sticker object: a bitmap (a file, a pasted picture or a bitmap sticker) or a
// vector picture (SVG bytes, metafile bytes or an SVG sticker file) over the photo, cut to a
// clip or an SVG stencil, recoloured by a fill, run through a colour filter and a mask, and
// drawn with the style effects around its real silhouette.
class EditorObjectImageItem : public EditorObjectItem {
    Q_OBJECT
public:
    EmbossRelief embossRelief(const QRectF& rect) override;
    enum { Type = QGraphicsItem::UserType + 3 };
    enum Mode { Bitmap = 0, Vector = 1 };
    enum ClipType { NoClip = 0, RoundClip = 1, CircleClip = 2, EllipseClip = 3 };
    // The longest side and the most pixels a vector raster is made with, so a drawing of
    // absurd size never allocates more.
    static constexpr int MaxRasterSide = 8192;
    static constexpr qint64 MaxRasterPixels = qint64(4096) * 4096;
    // Files whose first bytes are peeked or read whole are at most this large.
    static constexpr qint64 MaxVectorFileSize = 32 * 1024 * 1024;

    explicit EditorObjectImageItem(QGraphicsItem* parent = nullptr);
    ~EditorObjectImageItem() override;

    int type() const override { return Type; }

    // Content setters return the natural size of the new content, (0, 0) when nothing could
    // be read. A vector file is converted and read in line; callers that must not wait prepare
    // it with EditorObjectImageVector::prepareVectorFile on a pool thread and hand the result
    // to setPreparedVector.
    QSize setImageFile(const QString& path);
    QSize setPreparedVector(const EditorObjectImageVector::Prepared& prepared);
    // The picture of a bitmap file, through the picture reader; null when it is refused. Safe
    // on any thread, for setImage.
    static QImage loadBitmap(const QString& path);
    QSize setImage(const QImage& image);
    QSize setStickerFile(const QString& path);
    QSize setSvgData(const QByteArray& data);
    QSize setEmfData(const QByteArray& data);
    // A drawing read on a pool thread from a property map (a project, a paste, an undo step
    // with other bytes): its prepared form and its silhouette.
    struct ReadDrawing {
        EditorObjectImageVector::Prepared prepared;
        QPainterPath silhouette;
        // A drawn sticker's file as read.
        QByteArray stickerBytes;
        // A picture sticker's picture.
        QImage picture;
    };
    // A shape drawing from outside the program's own, read on a pool thread from a property map.
    struct ReadShape {
        QString file;
        std::shared_ptr<QSvgRenderer> renderer;
        QPainterPath outline;
        QSizeF viewBox;
    };
    // Whether such a drawing or shape (or a fill tile) is still being read; it is shown once read.
    bool isReading() const override;
    // The drawing being read is waited for and shown now: a rendering needs the content.
    void waitUntilRendered() override;
    QImage sourceImage() const;
    int mode() const { return m_mode; }
    QImage image() const { return m_image; }
    QImage displayImage() const { return m_displayImage; }
    QString sticker() const { return m_sticker; }
    QByteArray svgData() const { return m_svgData; }
    QByteArray emfData() const { return m_emfData; }
    QSizeF naturalSize() const;
    EditorObjectImageVector* vector() const { return m_vector; }
    // Made at the first use: most pictures never take a colour filter.
    EditorObjectFilterEngine* filterEngine() const;

    int decorationMode() const { return m_decorationMode; }
    void setDecorationMode(int mode);
    int clipType() const { return m_clipType; }
    void setClipType(int type);
    int roundAmount() const { return m_roundAmount; }
    void setRoundAmount(int amount);
    QString shapeFile() const { return m_shapeFile; }
    void setShapeFile(const QString& path);
    bool shapeStretch() const { return m_shapeStretch; }
    void setShapeStretch(bool stretch);
    int shapeMargin() const { return m_shapeMargin; }
    void setShapeMargin(int margin);
    QTransform shapeTransform() const { return m_shapeTransform; }
    void flipShape(bool horizontal);
    CoBrush fillBrush() const { return m_fillBrush; }
    void setFillBrush(const CoBrush& brush);
    bool fillBrushEnabled() const { return m_fillBrushEnabled; }
    void setFillBrushEnabled(bool enabled);
    QVariant filterColor() const { return m_filterColor; }
    void setFilterColor(const QVariantMap& parameters);
    bool useFilterColor() const { return m_useFilterColor; }
    void setUseFilterColor(bool use);
    QVariant mask() const { return m_mask; }
    void setMask(const QVariantMap& mask);
    bool useMask() const { return m_useMask; }
    void setUseMask(bool use);
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    void setKeepAspectRatio(bool keep);
    bool bmpAntiAlias() const { return m_bmpAntiAlias; }
    void setBmpAntiAlias(bool on);
    QTransform flipTransform() const { return m_flipTransform; }

    void setImageSize(const QSizeF& size, Qt::AspectRatioMode aspectMode);
    void setImageScale(double factor);
    double imageScale() const;
    void fitToNaturalAspect(bool tolerant);

    // Geometry of the decoration for a rectangle centred on the origin.
    QPainterPath clipPath(const QRectF& rect) const;
    QRectF stencilRect(const QRectF& rect) const;
    QPainterPath decorationPath(const QRectF& rect) const;
    bool hasActiveDecoration(const QRectF& rect) const;
    // The silhouette of what is shown, for rect; in item coordinates with toItem.
    QPainterPath contentPath(const QRectF& rect, bool toItem) const;
    QPainterPath outlinePath(const QPainterPath& path, const QRectF& rect) const;

    void updateEffectGeometry() override;
    QString title() const override;
    QString titleText() const override { return title(); }
    QImage titleImage(const QSize& size) const override;
    bool hasContent() const override;
    bool allowsFreeAspect() const override;
    void setRect(const QRectF& rect, Qt::Alignment fixedSides = Qt::Alignment()) override;
    QRectF sceneBoundsOf(const QRectF& rect) const override;
    bool canFlip() const override { return true; }
    void flip(bool horizontal) override;
    void resetFlip() override;
    QPainterPath backgroundShape(const QSizeF& minimumSize) const override;
    QPainterPath shape(const QSizeF& minimumSize) const override;
    using EditorObjectItem::shape;
    double outlineExtent() const override;
    bool contains(const QPointF& point, const QSizeF& minimumSize) const override;
    using EditorObjectItem::contains;
    QRectF contentBounds(const QRectF& rect, int mode) const override;
    EditorObjectImageItem* clone() const override;

public slots:
    void onImageUpdated(const QImage& image);

protected:
    void saveProperties(QVariantMap& map, int mode) const override;
    void loadProperties(const QVariantMap& map, int mode) override;
    void onRectChanged(const QRectF& rect) override;
    void onRotationChanged(int degrees) override;
    void onDistortionChanged(bool enabledSwitched) override;
    void outlineChanged(int code) override;
    void paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed) override;
    void paintFill(QPainter* painter, const QRectF& rect, bool forEffect) override;
    void paintOutline(QPainter* painter, const QRectF& rect, bool forEffect) override;
    void paintOverlayMask(QPainter* painter, const QRectF& rect) override;
    void paintShadowShape(QPainter* painter, const QRectF& rect) override;
    void paintAfter(QPainter* painter, const QRectF& rect) override;

private:
    bool stencilValid() const;
    void markStencilDirty();
    void effectUpdate();
    double outlineWidth() const;
    QImage applyMask(const QImage& image);
    void rebuildDisplayImage();
    void rasterizeVector(bool force);
    void dropVectorRaster();
    QSize loadSvgContent(const QByteArray& bytes);
    // Reads the drawing of svg (of the enhanced metafile emf, of the sticker file sticker, a
    // picture one's picture too) on a pool thread, or follows the read of another object with the
    // same content.
    void readVectorLater(const QByteArray& svg, const QByteArray& emf, const QString& sticker = QString());
    void takeRead();
    void stopReading();
    void readShapeLater(const QString& path);
    void takeShape(const ReadShape& read);
    void stopShape();
    bool readsContent() const;
    QTransform rectMirror(const QRectF& rect) const;
    QPainterPath tracedOutline() const;
    // Style effects drawn from the silhouette, composed onto the fill.
    void paintInnerGlow(QPainter* painter, const QRectF& rect);
    void paintInnerShadow(QPainter* painter, const QRectF& rect);
    void paintEmboss(QPainter* painter, const QRectF& rect);
    // The fill of rect rendered alone into a transparent image of size, centred, at 1/divisor.
    QImage renderFill(const QRectF& rect, const QSize& size, double divisor);
    void paintLongShadow(QPainter* painter, const QRectF& rect);
    void paintExtrudedLongShadow(QPainter* painter, const QRectF& rect);
    void paintImageLongShadow(QPainter* painter, const QRectF& rect);
    QPainterPath shadowSilhouette(const QRectF& rect) const;

    int m_decorationMode = 0;
    int m_clipType = RoundClip;
    int m_roundAmount = 20;
    QString m_shapeFile;
    bool m_shapeStretch = false;
    int m_shapeMargin = 0;
    QTransform m_shapeTransform;
    QPainterPath m_shapeOutline;
    QSizeF m_shapeViewBox;
    bool m_fillBrushEnabled = false;
    CoBrush m_fillBrush;
    QString m_sticker;
    QByteArray m_svgData;
    QByteArray m_emfData;
    // The converted form of m_emfData: a copy, an undo step or a reload of the same bytes
    // does not convert them again.
    EditorObjectImageVector::Prepared m_preparedEmf;
    // The drawing setPreparedVector hands to the next load of its own bytes, and to no other.
    std::shared_ptr<QSvgRenderer> m_pendingDrawing;
    // The silhouette of that drawing, already traced: taking it traces nothing again.
    QPainterPath m_pendingSilhouette;
    bool m_hasPendingSilhouette = false;
    QFutureWatcher<ReadDrawing>* m_readWatcher = nullptr;
    QByteArray m_readBytes;
    // Held by every object waiting for one read: once none waits, the read is cancelled.
    struct ReadHold;
    std::shared_ptr<ReadHold> m_readHold;
    // A copy made while its original reads follows that read instead of starting its own.
    QFuture<ReadDrawing> m_followFuture;
    std::shared_ptr<ReadHold> m_followHold;
    QByteArray m_followBytes;
    bool m_useFilterColor = false;
    QVariantMap m_filterColor;
    bool m_useMask = false;
    QVariantMap m_mask;
    bool m_keepAspectRatio = true;
    bool m_bmpAntiAlias = true;
    QTransform m_flipTransform;
    int m_mode = Bitmap;
    QImage m_image;
    QImage m_displayImage;
    ScaledImageCache m_scaledCache;
    QSizeF m_rasterSize;
    double m_rasterScale = 0.0;
    QImage m_vectorRaster;
    // Shared with the copies made of this object until one reads another shape.
    std::shared_ptr<QSvgRenderer> m_stencilRenderer;
    PoolTask<ReadShape> m_shapeTask;
    EditorObjectImageVector* m_vector = nullptr;
    mutable EditorObjectFilterEngine* m_filterEngine = nullptr;
};
