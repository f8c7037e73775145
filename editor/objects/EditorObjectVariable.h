#pragma once

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoGradientData.h"
#include "editor/objects/EffectImageCache.h"
#include "editor/objects/EffectPathCache.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

// The seven style settings of an editor object. Each is a value of its object's style kind
// (1 text, 2 outlined shape, 3 line or arrow, 4 filled shape, 5 image, 6 filter, 7 smart); kind
// 0 means the object has no such setting, and it is then neither saved nor loaded. Lengths are
// percentages of a reference length the object supplies, scaled by a factor per kind.
class EditorObjectVariable {
public:
    virtual ~EditorObjectVariable();
    // Stores kind unless it is 0, then sets every value to that kind's default.
    virtual void reset(int kind);
    // Effect images are rendered smaller by this factor: halved until the longer side of rect
    // is 3000 or less.
    virtual int renderDivisor(const QRectF& rect) const;

    int kind = 0;
};

class EditorObjectOutlineVar : public EditorObjectVariable {
public:
    void reset(int kind) override;
    void save(QVariantMap& map) const;
    void load(const QVariantMap& map);
    static int defaultWidth(int kind);
    // The outline's width in canvas units for a reference length; 0 when off or absent.
    double effectiveWidth(double reference) const;
    // The shorter side of size as the reference.
    double effectiveWidth(const QSizeF& size) const;

    bool enabled = false;
    int type = 0;
    CoBrush brush;
    int width = 25;
    EffectPathCache pathsA;
    EffectPathCache pathsB;
};

class EditorObjectLongshadowVar : public EditorObjectVariable {
public:
    void reset(int kind) override;
    void save(QVariantMap& map) const;
    void load(const QVariantMap& map);
    // The shadow's offset for a reference length; true when it moved.
    bool updateOffset(double reference, const QRectF& rect);

    int type = 0;
    int angle = 45;
    int perspective = 0;
    int length = 100;
    CoBrush brush;
    CoGradientData gradient;
    CoBrush opacityBrush;
    QString opacityCurve;
    QPointF offset;
    EffectImageCache image;
    EffectPathCache paths;
};

class EditorObjectShadowVar : public EditorObjectVariable {
public:
    void reset(int kind) override;
    int renderDivisor(const QRectF& rect) const override;
    void save(QVariantMap& map) const;
    void load(const QVariantMap& map);
    static int defaultDropLength(int kind);
    static int defaultOuterLength(int kind);
    static int defaultOuterRadius(int kind);
    // Drop offset and radius, outer length and radius for a reference length, the item's
    // rotation (the drop shadow keeps its direction on the canvas) and the stroke reference of
    // line shapes. True when the active shadow's extent changed.
    bool updateGeometry(double reference, const QRectF& rect, int rotation, double strokeReference);

    // 1 drop shadow, 2 outer shadow, 0 neither.
    int mode = 0;
    int dropAngle = 45;
    int dropLength = 25;
    int dropRadius = 0;
    QColor dropColor = QColor(0, 0, 0);
    QColor outerColor = QColor(235, 101, 160);
    int outerRadius = 25;
    int outerLength = 25;
    QPointF dropOffset;
    double dropRadiusEffective = -1.0;
    double outerLengthEffective = -1.0;
    double outerRadiusEffective = -1.0;
    EffectImageCache image;
};

class EditorObjectInnerglowVar : public EditorObjectVariable {
public:
    void reset(int kind) override;
    int renderDivisor(const QRectF& rect) const override;
    void save(QVariantMap& map) const;
    void load(const QVariantMap& map);

    bool enabled = false;
    int length = 25;
    int radius = 25;
    QColor color = QColor(235, 101, 160);
    EffectImageCache image;
};

class EditorObjectInnershadowVar : public EditorObjectVariable {
public:
    void reset(int kind) override;
    int renderDivisor(const QRectF& rect) const override;
    void save(QVariantMap& map) const;
    void load(const QVariantMap& map);

    bool enabled = false;
    int radius = 25;
    QColor color = QColor(0, 0, 0);
    int angle = 45;
    int offset = 25;
    EffectImageCache image;
};

class EditorObjectEmbossVar : public EditorObjectVariable {
public:
    void reset(int kind) override;
    void save(QVariantMap& map) const;
    void load(const QVariantMap& map);

    bool enabled = false;
    int length = 25;
    int angle = 45;
    int brightness = 0;
    int softness = 0;
    int opacity = 50;
    EffectImageCache image;
};

class EditorObjectBackgroundVar : public EditorObjectVariable {
public:
    void reset(int kind) override;
    void save(QVariantMap& map) const;
    void load(const QVariantMap& map);

    bool enabled = false;
    CoBrush brush;
    int marginLeft = 20;
    int marginTop = 20;
    int marginRight = 20;
    int marginBottom = 20;
};
