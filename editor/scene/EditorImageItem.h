#pragma once

#include "common/shell/PoolTask.h"
#include "common/pickers/CoBrush.h"
#include "common/graphics/GraphicsObject.h"
#include "common/graphics/ScaledImageCache.h"

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QMargins>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <memory>

class DropShadowGenerator;
namespace IMG {
class Holder;
}
class QSvgRenderer;
class QTimer;
template <typename T>
class QFutureWatcher;

// The photo being edited, with its decoration painted over and around it: a border (margins,
// rounded or chamfered corners, outline stroke, background, drop shadow), a shape (the photo
// seen through an SVG silhouette) or a frame. The decoration is never burnt into the pixels;
// it travels as a decoration map.
class EditorImageItem : public GraphicsObject {
    Q_OBJECT
public:
    enum Mode { ModeNone = 0, ModeBorder = 1, ModeShape = 2, ModeFrame = 3 };
    enum Corner { CornerNW = 1, CornerNE = 2, CornerSW = 4, CornerSE = 8 };

    explicit EditorImageItem(QGraphicsItem* parent = nullptr);
    ~EditorImageItem() override;

    void setImage(const QImage& image);
    QImage image() const { return m_photo; }
    QRectF imageRect() const { return m_imageRect; }
    QRectF contentRect() const { return m_contentRect; }

    QVariant decoration(bool selectedFiles = true) const;
    void setDecoration(const QVariant& decoration);
    void applyDecoration(const QVariant& decoration, bool shadowNow);
    void setState(const QVariant& state, bool shadowNow);
    QVariant state(bool selectedFiles = true) const;
    void clearDecoration();
    EditorImageItem* clone(bool shadowNow) const;
    // A holder owned by parent that always holds the item's current photo.
    static IMG::Holder* createImageHolder(EditorImageItem* item, QObject* parent);

    // Decoration fields.
    void setDecorationMode(int mode);
    int decorationMode() const { return m_mode; }
    bool setDecorationVisible(bool visible);
    bool isDecorationVisible() const { return m_decorationVisible; }
    void setUnitScale(double scale) { m_unitScale = scale; }
    double unitScale() const { return m_unitScale; }
    void setBorderType(const QString& type) { m_borderType = type; }
    QString borderType() const { return m_borderType; }
    void setMargins(const QMargins& margins, const QString& unit);
    QMargins margins() const { return m_margins; }
    QString marginsUnit() const { return m_marginsUnit; }
    void setRound(int type, int amount, int corners);
    int roundType() const { return m_roundType; }
    int roundAmount() const { return m_roundAmount; }
    int roundCorners() const { return m_roundCorners; }
    void setStroke(int type, int amount);
    int strokeType() const { return m_strokeType; }
    int strokeAmount() const { return m_strokeAmount; }
    void setStrokeColor(const QColor& color);
    QColor strokeColor() const { return m_strokeColor; }
    void setBackgroundBrush(const CoBrush& brush);
    CoBrush backgroundBrush() const { return m_backgroundBrush; }
    void setShadowEnabled(bool enabled);
    bool isShadowEnabled() const { return m_shadowEnabled; }
    void setShadowDistance(int distance, const QString& unit);
    int shadowDistance() const { return m_shadowDistance; }
    QString shadowDistanceUnit() const { return m_shadowDistanceUnit; }
    void setShadowAngle(int angle);
    int shadowAngle() const { return m_shadowAngle; }
    void setShadowBlurRadius(int radius, const QString& unit);
    int shadowBlurRadius() const { return m_shadowBlurRadius; }
    QString shadowBlurRadiusUnit() const { return m_shadowBlurRadiusUnit; }
    void setShadowColor(const QColor& color);
    QColor shadowColor() const { return m_shadowColor; }
    void setShapeFile(const QString& file);
    QString shapeFile() const { return m_shapeFile; }
    void setSelectedShapeFile(const QString& file) { m_selectedShapeFile = file; }
    QString selectedShapeFile() const { return m_selectedShapeFile; }
    void setShapeStretch(int stretch);
    int shapeStretch() const { return m_shapeStretch; }
    void setShapeMargin(int margin);
    int shapeMargin() const { return m_shapeMargin; }
    void setShapeBrush(const CoBrush& brush);
    CoBrush shapeBrush() const { return m_shapeBrush; }
    bool isShapeCutout() const { return m_shapeCutout; }
    void flipShape(bool horizontal);
    QTransform shapeTransform() const { return m_shapeTransform; }
    void setFrameFile(const QString& file);
    QString frameFile() const { return m_frameFile; }
    void setSelectedFrameFile(const QString& file) { m_selectedFrameFile = file; }
    QString selectedFrameFile() const { return m_selectedFrameFile; }
    void setFrameBrush(const CoBrush& brush);
    CoBrush frameBrush() const { return m_frameBrush; }
    bool isFrameCutout() const { return m_frameCutout; }
    void applyGeneratedFrame(const QString& file, const QImage& frameImage, const QVariantMap& info);
    // The frame picture, and a shape drawing that is none of the program's own, are read on a
    // pool thread (the items a user works on): the frame is laid out at once and its picture
    // follows, the shape follows its drawing; elsewhere they are read in line.
    void setFrameOnWorker(bool onWorker) { m_frameOnWorker = onWorker; }
    bool isFrameDrawing() const { return m_frameTask.running(); }
    bool isShapeReading() const { return m_shapeTask.running(); }
    // The frame picture still being drawn is waited for and taken: a rendering needs it.
    void finishFrame();
    QRectF frameRect() const { return m_frameRect; }
    QRectF cropRect() const { return m_cropRect; }
    int zOrder() const { return m_zOrder; }

    // Overlay of the work area's wipe animation.
    void setOverlay(const QImage& image, int direction);
    void setOverlayFactor(double factor);
    QImage overlayImage() const { return m_overlayImage; }

    void forceShadowUpdate() { m_forceShadowUpdate = true; }
    void regenerateShadow(bool now);
    QImage shadowImage() const { return m_shadowImage; }
    QRectF shadowRect() const { return m_shadowRect; }
    QPainterPath clipPath() const { return m_clipPath; }
    QPainterPath strokePath() const { return m_strokePath; }
    ScaledImageCache& cache() { return m_cache; }
    DropShadowGenerator* shadowGenerator() const { return m_shadowGenerator; }

    QRectF decoratedRect(const QRectF& imageRect) const;

    QRectF boundingRect() const override;
    void draw(QPainter* painter, const QRectF& exposed) override;

    // Pixel values of the border for a reference rectangle and a unit scale.
    static int marginPixels(int value, const QString& unit, const QRectF& reference, double unitScale);
    static int shadowDistancePixels(int value, const QString& unit, const QRectF& reference, double unitScale);
    static int shadowBlurPixels(int value, const QString& unit, const QRectF& reference, double unitScale);
    static QRectF shadowRectFor(const QRectF& content, int angle, int distance, int blur);
    static QPainterPath roundedCornerPath(const QRectF& rect, double r, int type, int corners);

signals:
    void imageChanged(QImage image);
    void marginsChanged();
    // True while the frame picture is drawn on a pool thread: the page's busy ring.
    void frameDrawingChanged(bool drawing);
    // True while a shape drawing is read on a pool thread: the page's busy ring.
    void shapeReadingChanged(bool reading);

public slots:
    void onShadowTimeout();
    void onShadowGenerated(QImage image);

private slots:
    // A fill tile painted as its colour arrived from the pool.
    void onFillTileReady();

private:
    void drawItem(QPainter* painter, const QRectF& exposed);
    // The brush setters of the shape and frame modes: a cut-out brush only repaints on a change.
    void setModeBrush(int mode, CoBrush* stored, bool* storedCutout, const CoBrush& brush);
    struct Outline {
        QPainterPath clip;
        QPainterPath stroke;
        QRectF content;
    };
    Outline outlineFor(const QRectF& rect) const;
    void computeOutline();
    template <class Assign, class Rebuild>
    void changeModeGeometry(int mode, Assign&& assign, Rebuild&& rebuild);
    QMargins pixelMargins(const QRectF& reference, double unitScale) const;
    QRectF boundsFor(const Outline& outline, const QRectF& imageRect, const QRectF& shadowRect,
                     const QRectF& frameRect, double unitScale) const;
    void readDecoration(const QVariantMap& map);
    void refreshAll(bool shadowNow);
    void updateFrame();
    struct DrawnFrame {
        QString file;
        QRectF rect;
        QImage image;
        QString backgroundFile;
        std::shared_ptr<QSvgRenderer> background;
    };
    static QSvgRenderer& ownRenderer(std::shared_ptr<QSvgRenderer>& renderer);
    bool drawsFrameLater() const;
    bool readsBackgroundLater() const;
    // Draws the frame picture (or takes picture, drawn already) and reads a background drawing not
    // shown yet, on a pool thread.
    void startFrameRead(const QImage& picture);
    void takeFrame(const DrawnFrame& drawn);
    void stopFrame();
    void loadFrameBackground();
    struct ReadShape {
        QString file;
        std::shared_ptr<QSvgRenderer> renderer;
    };
    void loadShapeRenderer();
    void takeShape(const ReadShape& read);
    void stopShape();
    void finishShape();

    void drawShape(QPainter* painter, const QRectF& target, bool useCache);
    void drawFrameBackground(QPainter* painter, const QRectF& target, bool useCache);
    void drawFrameImage(QPainter* painter, bool useCache);
    void drawOverlay(QPainter* painter, const QRectF& target, bool useCache);
    void fillStencil(QPainter* painter, const QRectF& target, bool useCache, CoBrush brush, const QSizeF& size);
    void fillBrush(QPainter* painter, const QRectF& target, bool useCache, CoBrush brush, const QSizeF& size);

    QRectF m_imageRect;
    QRectF m_contentRect;
    int m_mode = ModeNone;
    bool m_decorationVisible = true;
    double m_unitScale = 1.0;
    QString m_borderType;
    QMargins m_margins;
    QString m_marginsUnit = QStringLiteral("%");
    int m_roundType = 0;
    int m_roundAmount = 0;
    int m_roundCorners = 15;
    int m_strokeType = 0;
    int m_strokeAmount = 0;
    QColor m_strokeColor = QColor(255, 255, 255);
    CoBrush m_backgroundBrush = CoBrush(QColor(Qt::white), QString(), 0);
    bool m_shadowEnabled = false;
    int m_shadowDistance = 10;
    QString m_shadowDistanceUnit = QStringLiteral("%");
    int m_shadowAngle = 45;
    int m_shadowBlurRadius = 10;
    QString m_shadowBlurRadiusUnit = QStringLiteral("%");
    QColor m_shadowColor = QColor(0, 0, 0);
    bool m_forceShadowUpdate = false;
    QString m_shapeFile;
    QString m_selectedShapeFile;
    int m_shapeStretch = 2;
    CoBrush m_shapeBrush = CoBrush(QColor(Qt::white), QString(), 255);
    int m_shapeMargin = 10;
    bool m_shapeCutout = false;
    QTransform m_shapeTransform;
    std::shared_ptr<QSvgRenderer> m_shapeRenderer;
    // The shape file m_shapeRenderer holds, or is being read into, on a pool thread.
    QString m_loadedShapeFile;
    PoolTask<ReadShape> m_shapeTask;
    QString m_frameFile;
    QString m_selectedFrameFile;
    QImage m_frameImage;
    QRectF m_frameRect;
    QRectF m_cropRect;
    int m_zOrder = 1;
    bool m_frameCutout = false;
    CoBrush m_frameBrush = CoBrush(QColor(Qt::white), QString(), 255);
    QString m_frameBackgroundFile;
    std::shared_ptr<QSvgRenderer> m_frameBackgroundRenderer;
    // The background file m_frameBackgroundRenderer holds.
    QString m_loadedBackgroundFile;
    bool m_frameOnWorker = false;
    // Stopped once the picture being drawn is no longer wanted: its decoder stops where it polls.
    PoolTask<DrawnFrame> m_frameTask;
    QImage m_photo;
    ScaledImageCache m_cache;
    QRectF m_shadowRect;
    QImage m_shadowImage;
    QPainterPath m_clipPath;
    QPainterPath m_strokePath;
    QImage m_overlayImage;
    int m_overlayDirection = 1;
    double m_overlayFactor = 0.0;
    QTimer* m_shadowTimer = nullptr;
    DropShadowGenerator* m_shadowGenerator = nullptr;
};
