#pragma once

#include "common/graphics/HandlePixmap.h"
#include "common/pickers/CoBrush.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/ShapeGeometry.h"
#include "editor/objects/ShapeSegments.h"
#include "editor/objects/VectorShape.h"

#include <QPen>
#include <QString>
#include <QVariantMap>

// The shape object: a line, an arrow, a rectangle, a rounded rectangle, an ellipse or a vector
// figure from a shape file, outlined or filled ("-fill" types). The fill paints the interior of
// filled figures and the stroke band of the others. Geometry is never stored: a paint cache
// (built with the item's pen) and a hit cache (built with a pen widened for picking) rebuild
// their paths whenever their key differs.
class EditorObjectShapeItem : public EditorObjectItem {
    Q_OBJECT
public:
    EmbossRelief embossRelief(const QRectF& rect) override;
    enum { Type = QGraphicsItem::UserType + 1 };

    explicit EditorObjectShapeItem(const QString& shapeType, QGraphicsItem* parent = nullptr);
    ~EditorObjectShapeItem() override;

    int type() const override { return Type; }

    // A new shape of the map's "shapeType"; the map itself is loaded by loadBaseProperties.
    static EditorObjectShapeItem* fromMap(const QVariantMap& map);
    static void setMapShapeType(QVariantMap& map, const QString& shapeType);
    // Carries the fill, outline and shadow colours of source into target; keys that source
    // lacks stay as they are in target.
    static void copyColorKeys(QVariantMap& target, const QVariantMap& source);
    // The style kind of a type: 4 filled, 3 line or arrow, 2 every other.
    static int styleKindOf(const QString& shapeType);

    QString shapeType() const { return m_shapeType; }
    QString arrowType() const { return m_arrowType; }
    void setArrowType(const QString& arrowType);
    CoBrush brush() const { return m_fill; }
    void setBrush(const CoBrush& brush);
    int strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(int width);
    QString strokePattern() const { return m_strokePattern; }
    void setStrokePattern(const QString& pattern);
    QString strokeCap() const { return m_strokeCap; }
    void setStrokeCap(const QString& cap);
    int round() const { return m_round; }
    void setRound(int round);
    bool keepAspectRatio() const { return isVector() && m_keepAspectRatio; }
    void setKeepAspectRatio(bool keep);
    int lineSegmentCount() const { return m_segments.count; }
    bool lineSegmentCurve() const { return m_segments.curve; }
    QPointF lineSegmentVector(int index) const;
    QString lineSegmentType() const;
    void setLineSegmentType(const QString& name);
    void setLineSegmentCount(int count);
    void setShapeVector(const QString& filePath);
    const VectorShape& vectorShape() const { return m_vector; }
    QSizeF vectorSize() const { return m_vector.size(); }
    // Switches a vector figure between outline ("vector") and fill ("vector-fill").
    void setFilled(bool filled, const QVariantMap& overrides = QVariantMap());
    // Fits the rectangle around its centre to the figure's aspect; with the deviation check a
    // rectangle 10 % or more off that aspect turns the aspect lock off instead.
    void fitToFigure(bool deviationCheck);

    bool isFilled() const;
    bool isLineLike() const;
    bool isRounded() const;
    bool isVector() const;
    bool isStroked() const { return !isFilled(); }
    bool hasOutlineVariant() const;
    QPen pen() const { return m_pen; }
    // The pen of the hit cache: solid and at least as wide as the tolerance plus 2.
    QPen hitPen(const QSizeF& tolerance) const;

    // Paths of lines and arrows with this shape's segment settings.
    QPainterPath segmentPath(const QPointF& p1, const QPointF& p2, const QPointF& s, const QPointF& e,
                             QPointF* endPoint = nullptr, double* endAngle = nullptr, bool* bent = nullptr) const;
    QPainterPath arrowPath(const QString& headName, const QRectF& rect, const QPen& pen, double minTaperWidth,
                           double* headRatio = nullptr) const;

    // The geometry built for a normalised rectangle with the item's pen.
    const ShapeGeometry& paintGeometry(const QRectF& rect) const;
    // The fill as a brush centred on rect, for painting at scale.
    QBrush fillBrush(const QRectF& rect, double scale) const;

    void updateEffectGeometry() override;
    QString title() const override;
    QString titleText() const override { return title(); }
    QImage titleImage(const QSize& size) const override;
    bool isLine() const override { return isLineLike(); }
    QPixmap* handlePixmap(int index) const override;
    QPointF handlePos(int index) const override;
    void moveHandle(int index, const QPointF& scenePos, double snapTolerance, bool byUser) override;
    bool allowsFreeAspect() const override;
    bool setRefSize(const QSizeF& size) override;
    void setRect(const QRectF& rect, Qt::Alignment fixedSides = Qt::Alignment()) override;
    QRectF sceneBoundsOf(const QRectF& rect) const override;
    bool canFlip() const override { return isVector(); }
    void flip(bool horizontal) override;
    void resetFlip() override;
    QSizeF strokeMargin() const override;
    QPainterPath shape(const QSizeF& minimumSize) const override;
    double outlineExtent() const override;
    bool contains(const QPointF& point, const QSizeF& minimumSize) const override;
    QRectF contentBounds(const QRectF& rect, int mode) const override;
    EditorObjectShapeItem* clone() const override;
    using EditorObjectItem::contains;
    using EditorObjectItem::shape;

protected:
    void onRectChanged(const QRectF& rect) override;
    void onRotationChanged(int degrees) override;
    void onDistortionChanged(bool enabledSwitched) override;
    void paintFill(QPainter* painter, const QRectF& rect, bool forEffect) override;
    void paintOutline(QPainter* painter, const QRectF& rect, bool forEffect) override;
    void paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed) override;
    void paintOverlayMask(QPainter* painter, const QRectF& rect) override;
    void paintShadowShape(QPainter* painter, const QRectF& rect) override;
    void saveProperties(QVariantMap& map, int mode) const override;
    void loadProperties(const QVariantMap& map, int mode) override;

private:
    void rebuildPen();
    double penWidthFor(const QSizeF& refSize) const;
    void invalidateGeometry();
    void ensureGeometry(ShapeGeometry& cache, const QRectF& rect, const QPen& pen) const;
    // Outline and figure paths of the type for a normalised rectangle.
    void buildPaths(const QRectF& rect, const QPen& pen, QPainterPath* outline, QPainterPath* figure,
                    double* headRatio) const;
    QPainterPath strokeBand(const QPainterPath& path, const QPen& pen) const;
    // Mirrors a path built for the normalised rectangle the way the item rectangle is inverted.
    QPainterPath mirrored(const QPainterPath& path) const;
    const ShapeGeometry& hitGeometry(const QSizeF& tolerance) const;
    void changed();

    // Painting helpers. The centring transform: to rect's centre, turned back by the item's
    // rotation for lines and arrows so their fill follows the stroke.
    QTransform centring(const QRectF& rect) const;
    QSizeF fillTargetSize(const QRectF& rect) const;
    QBrush silhouetteBrush(const CoBrush& brush, const QColor& colour, const QSizeF& size,
                           const QRectF& rect) const;
    // The length style percentages refer to: the stroke (with an arrow's head ratio) for
    // outlined shapes and lines, the shorter side for filled ones.
    double effectReference(const QRectF& rect, const ShapeGeometry& geometry) const;
    // A rebuilt paint cache leaves the long-shadow, glow and emboss pictures stale.
    void takeRebuildMark();
    QImage effectMaskImage(const QSize& size, const QColor& colour, const QPainterPath& path, double scale,
                           double strokeWidth) const;
    void paintEmboss(QPainter* painter, const QRectF& rect);
    void paintInnerGlow(QPainter* painter, const QRectF& rect);
    void paintInnerShadow(QPainter* painter, const QRectF& rect);
    void paintLongShadow(QPainter* painter, const QRectF& rect);
    void paintExtrudedLongShadow(QPainter* painter, const QRectF& rect);
    void paintGradientLongShadow(QPainter* painter, const QRectF& rect);
    void paintCurveLongShadow(QPainter* painter, const QRectF& rect);
    QRectF longShadowBounds(QPainter* painter, const QRectF& rect);
    void buildLongShadowPaths(const QRectF& rect);

    HandlePixmap m_handle;
    QString m_shapeType;
    QString m_arrowType;
    VectorShape m_vector;
    CoBrush m_fill;
    int m_strokeWidth = 10;
    QString m_strokePattern;
    QString m_strokeCap;
    int m_round = 30;
    bool m_keepAspectRatio = false;
    ShapeSegments m_segments;
    QPen m_pen;
    mutable ShapeGeometry m_paintGeometry;
    mutable ShapeGeometry m_hitGeometry;
    mutable bool m_paintRebuilt = false;
};
