#pragma once

#include "editor/objects/EditorObjectDistortion.h"
#include "editor/render/EditorObjectOverlaySet.h"
#include "editor/objects/EditorObjectVariables.h"
#include "common/graphics/GraphicsObject.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QVariantMap>

#include <functional>

class QEventLoop;

// Base of the editor's objects (text, shape, image, magnifier, smart and filter objects): the
// geometry rectangle in item coordinates (usually centred on the item position; a rectangle
// whose left is past its right is mirrored), the canvas size its lengths refer to, the
// anchoring to the canvas, composition mode, distortion, overlay and the seven style settings.
// It saves and loads these as a map of fixed keys around the kind's own keys and paints the
// kind's content in a fixed order with the overlay and the shadow.
class EditorObjectItem : public GraphicsObject, public EditorObjectVariables {
    Q_OBJECT
public:
    explicit EditorObjectItem(QGraphicsItem* parent = nullptr);
    ~EditorObjectItem() override;

    void draw(QPainter* painter, const QRectF& exposedRect) override;

    virtual bool isFastMode() const { return m_fastMode; }
    virtual void setFastMode(bool on) { m_fastMode = on; }

    // What the emboss style lights for a box: the relief path in picture pixels (its origin
    // the picture's centre), the picture's size, the bump depth there and the picture's divisor
    // of the box. The emboss cache is embossPathLightMap of path and size with
    // objectEmbossParams(depth, the style's angle, its softness).
    struct EmbossRelief {
        QPainterPath path;
        QSize size;
        double depth = 0;
        int divisor = 1;
    };
    virtual EmbossRelief embossRelief(const QRectF& box)
    {
        Q_UNUSED(box)
        return EmbossRelief();
    }
    // Recomputes the shadow geometry for the current rect, rotation and reference length.
    virtual void updateEffectGeometry() = 0;
    virtual QString title() const = 0;
    virtual QString titleText() const = 0;
    virtual QImage titleImage(const QSize& size) const = 0;
    // Segment-like objects: rect runs from the start point (top-left) to the end point.
    virtual bool isLine() const { return false; }
    virtual bool hasContent() const { return true; }
    virtual bool isValidSize() const;
    virtual QPixmap* handlePixmap(int index) const { Q_UNUSED(index) return nullptr; }
    virtual bool handleGuideOrigin(int index, QPointF* origin) const;
    virtual QPointF handlePos(int index) const { Q_UNUSED(index) return QPointF(); }
    // Drags extra handle index to a scene point; the band passes its snap tolerance and whether
    // the user moved it.
    virtual void moveHandle(int index, const QPointF& scenePos, double snapTolerance, bool byUser);
    virtual bool allowsFreeAspect() const { return true; }
    virtual QSizeF refSize() const { return m_refSize; }
    // False when the size is (fuzzily) the stored one.
    virtual bool setRefSize(const QSizeF& size);
    virtual QRectF rect() const { return m_rect; }
    virtual void setRect(const QRectF& rect, Qt::Alignment fixedSides = Qt::Alignment());
    // Resizes keeping the anchored point, then centres the origin again.
    virtual void setRectAnchored(const QRectF& rect);
    virtual void scaleBy(double factor);
    virtual QRectF sceneBoundsOf(const QRectF& rect) const;
    virtual int opacityPercent() const;
    virtual void setOpacityPercent(int percent);
    virtual int rotationDegrees() const;
    virtual void setRotationDegrees(int degrees);
    virtual bool canFlip() const { return false; }
    virtual void flip(bool horizontal) { Q_UNUSED(horizontal) }
    virtual void resetFlip() {}
    // Kinds that render asynchronously block here until their picture is ready, at most
    // renderWaitLimit milliseconds; after that the last rendered picture stands. Called on
    // copies rendered into pictures: their paints wait for fill tiles too, never showing the
    // fill's colour in a kept picture.
    virtual void waitUntilRendered();
    // While something the item shows is read on the pool (here a fill tile of a user's file);
    // readingChanged tells when this changes.
    virtual bool isReading() const { return !m_pendingTiles.isEmpty(); }
    static int renderWaitLimit();
    static void setRenderWaitLimit(int milliseconds);
    virtual QSizeF strokeMargin() const { return QSizeF(0, 0); }
    virtual QPainterPath backgroundShape(const QSizeF& minimumSize) const;
    virtual QPainterPath shape(const QSizeF& minimumSize) const;
    virtual double outlineExtent() const { return 0.0; }
    // Bounds under a transform; mode 255 adds the outline and the background.
    virtual QRectF boundsIn(const QTransform& transform, int mode) const;
    virtual bool contains(const QPointF& point, const QSizeF& minimumSize) const;
    // The area paintContent paints for a rectangle; mode is the kind's bit set of painted
    // parts, 255 all of them (-3 and -4 ask for the overlay's area).
    virtual QRectF contentBounds(const QRectF& rect, int mode) const = 0;
    // A new item of the same kind with the same properties.
    virtual EditorObjectItem* clone() const = 0;

    QRectF boundingRect() const override { return boundsWithShadow(m_rect); }
    QPainterPath shape() const override { return shape(QSizeF()); }
    bool contains(const QPointF& point) const override { return contains(point, QSizeF()); }

    void applyRect(const QRectF& rect, int anchorPosition);
    // Moves the position to the rectangle's centre and the rectangle around the origin;
    // nothing moves on screen.
    void centerOrigin();
    QRectF alignedRect(const QRectF& newRect, int position) const;
    static QRectF fitAspectRatio(const QRectF& rect, Qt::Alignment fixedSides, double aspectWidth,
                                 double aspectHeight);

    int anchor() const { return m_anchor; }
    QPointF anchorOffset() const { return m_anchorOffset; }
    QRectF anchorRefRect() const { return m_anchorRefRect; }
    void setAnchor(int anchor);
    void applyAnchor(const QPointF& offset);
    void setAnchorRefRect(const QRectF& rect);
    void updateAnchorOffset();
    static int anchorFromName(const QString& name);
    static QString anchorName(int anchor);

    void saveStartGeometry();
    QRectF startRect() const { return m_startRect; }
    QPointF startPos() const { return m_startPos; }
    double startRotation() const { return m_startRotation; }
    void setPosXY(double x, double y) { setPos(x, y); }

    EditorObjectDistortion& distortion() { return m_distortion; }
    const EditorObjectDistortion& distortion() const { return m_distortion; }
    EditorObjectOverlaySet& overlay() { return m_overlay; }
    const EditorObjectOverlaySet& overlay() const { return m_overlay; }
    EditorObjectOverlaySet& overlayStack() { return m_overlay; }
    bool isDistortionEnabled() const { return m_distortion.isEnabled(); }
    bool isDistorted() const { return m_distortion.hasPerspective(); }
    QPolygonF distortionQuad() const { return m_distortion.quad(); }
    QTransform distortionTransform(const QRectF& rect) const { return m_distortion.perspectiveTransform(rect); }
    void setDistortionEnabled(bool enabled);
    void setDistortionQuad(const QPolygonF& quad);
    void notifyDistortionChanged();
    bool isOverlayEnabled() const { return m_overlay.isEnabled(); }
    void setOverlayEnabled(bool enabled);

    // The rectangle's (distorted) corners with each edge pushed outward by its distance.
    QPolygonF expandedQuad(const QRectF& rect, double top, double bottom, double left, double right) const;
    QPolygonF expandedQuadPercent(const QRectF& rect, double top, double bottom, double left, double right,
                                  double reference, double extra) const;
    QPolygonF expandedQuadUniform(const QRectF& rect, double a, double b, double c, double d, double reference,
                                  double extra) const;
    QRectF widenedRect(const QSizeF& minimumSize) const;
    static double normalizeAngle(double degrees);

    // Mode 0 keeps every key, 1 the look alone (remembered styles), 2 all but "anchorRefRect"
    // (object lists, the clipboard). The mode only reaches the kind's own loader.
    QVariantMap saveBaseProperties(int mode) const;
    void loadBaseProperties(const QVariantMap& map, int mode);
    // The area the item may paint: the content with the active shadow.
    QRectF boundsWithShadow(const QRectF& rect) const;
    QRectF overlayRect(const QRectF& rect) const;

signals:
    void rectChanged(QRectF rect);
    void stateChanged();
    void anchorChanged();
    void distortionChanged();
    void requestEnterFastMode();
    void requestLeaveFastMode();
    void titleTextChanged();
    void titleImageChanged();
    void readingChanged(bool reading);

protected:
    // Emits readingChanged when isReading changed since it was last told.
    void noteReading();

    // Runs the loop until it quits or the render wait limit passes; false when the limit passed.
    static bool runRenderWait(QEventLoop& loop);

    virtual void onRectChanged(const QRectF& rect) { Q_UNUSED(rect) }
    virtual void onRotationChanged(int degrees) { Q_UNUSED(degrees) }
    virtual void onDistortionChanged(bool enabledSwitched) { Q_UNUSED(enabledSwitched) }
    virtual void paintFill(QPainter* painter, const QRectF& rect, bool forEffect);
    virtual void paintOutline(QPainter* painter, const QRectF& rect, bool forEffect);
    virtual void paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed) = 0;
    virtual void paintOverlayMask(QPainter* painter, const QRectF& rect);
    virtual void paintShadowShape(QPainter* painter, const QRectF& rect);
    virtual void paintAfter(QPainter* painter, const QRectF& rect);
    virtual void saveProperties(QVariantMap& map, int mode) const = 0;
    virtual void loadProperties(const QVariantMap& map, int mode) = 0;
    // After the kind's keys are read: the kind fits its box to its content.
    virtual void afterLoad() {}

    // Style hooks: which caches a change makes dirty.
    void outlineChanged(int code) override;
    void longShadowChanged(int code) override;
    void shadowChanged(int code) override;
    void innerGlowChanged(int code) override;
    void innerShadowChanged(int code) override;
    void embossChanged(int code) override;
    void backgroundChanged(int code) override;
    void shadowModeChanged(int mode) override;

    // True while loadBaseProperties runs.
    bool isLoading() const { return m_loading; }

    // The shared part of updateEffectGeometry for a kind's reference lengths.
    void updateEffectGeometryFor(double reference, double strokeReference);
    // Stores the box without the change hook or signal.
    void storeRect(const QRectF& rect);

    // Style effects shared by the kinds. An effect image rendered at 1/divisor is composed
    // onto the fill (never onto the outline), offset in image pixels.
    void paintEffectImage(QPainter* painter, const QRectF& rect, const QImage& image, const QPointF& offset,
                          int opacityPercent, double divisor);
    // The emboss picture of a relief, from the cache or lit again when stale.
    const QImage& embossLightMap(const EmbossRelief& relief);
    // A long-shadow image extruded along +x, drawn behind what is painted.
    void paintLongShadowImage(QPainter* painter, const QRectF& bounds, const QImage& image, double length);
    // Fill and outline as a grey silhouette of bounds' size / divisor under transform.
    QImage renderSilhouette(const QRectF& rect, const QRectF& bounds, int divisor, const QTransform& transform);
    QBrush longShadowBrush(const QRectF& rect, const QSize& imageSize, const QSizeF& scale, double length);
    // The drop or outer shadow image from the cache, rebuilt when stale.
    void paintOuterShadow(QPainter* painter);
    static QRectF transformedBounds(const QRectF& rect, const QTransform& transform, double margin);
    double longShadowScreenLength(const QRectF& rect, const QTransform& transform) const;
    static double horizontalScale(const QRectF& rect, const QTransform& transform);
    // The long shadow of the image types: the silhouette as it lies on screen within bounds,
    // extruded along the shadow's angle and drawn behind what is painted.
    void paintSilhouetteLongShadow(QPainter* painter, const QRectF& rect, const QRectF& bounds);
    // Paints draw on a transparent layer of the painter's image and puts it behind what is
    // there (Format_Invalid: in the image's own format); false when the painter does not paint
    // on an image.
    static bool paintLayerBehind(QPainter* painter, QImage::Format format, QPainter::RenderHints hints,
                                 const std::function<void(QPainter*)>& draw);
    // An inner glow's or shadow's picture from cache, made again when stale: colour everywhere
    // but where path (stroked with penWidth when above 0) lies under place, blurred by blur
    // when the effect has a radius.
    static const QImage& innerEffectImage(EffectImageCache& cache, const QSize& size, const QColor& colour,
                                          const QTransform& place, const std::function<QPainterPath()>& path,
                                          double penWidth, QPainter::RenderHints hints, int radius, double blur);
    // Colour everywhere but where path lies under place, with a band of penWidth (when above 0)
    // of the colour along its edge; a null image when size cannot be allocated.
    static QImage effectMask(const QSize& size, const QColor& colour, const QTransform& place, const QPainterPath& path,
                             double penWidth, Qt::PenCapStyle cap, QPainter::RenderHints hints);
    // Where the inner shadow's picture lies for a blur of h: along the shadow's angle.
    QPointF innerShadowOffset(double h) const;
    // The far face of an extruded long shadow: near moved by offset, scaled about its centre
    // by the perspective.
    static QPainterPath longShadowFar(const QPainterPath& near, const QPointF& offset, int perspective);

private slots:
    void onFillTileReady(const QString& key);

private:
    void drawItem(QPainter* painter, const QRectF& exposedRect);
    void notePendingTiles(const QSet<QString>& keys);
    void paintOverlay(QPainter* painter, const QRectF& rect);
    QPointF anchoredPosition() const;

    QRectF m_rect;
    QSizeF m_refSize = QSizeF(-1, -1);
    int m_anchor = 0;
    QPointF m_anchorOffset;
    QRectF m_anchorRefRect;
    QRectF m_startRect;
    QPointF m_startPos;
    int m_startRotation = 0;
    bool m_fastMode = false;
    bool m_loading = false;
    EditorObjectDistortion m_distortion;
    EditorObjectOverlaySet m_overlay;
    // Fill tiles the last paints drew as their colour, until each arrives.
    QSet<QString> m_pendingTiles;
    bool m_readingShown = false;
    bool m_waitsForTiles = false;
};
