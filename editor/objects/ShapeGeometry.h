#pragma once

#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

// One geometry cache of a shape object: the paths built for a rectangle, a pen, the outline
// effect and the distortion, kept until one of those differs or the shape invalidates it.
struct ShapeGeometry {
    struct Key {
        QRectF rect;
        double penWidth = 0.0;
        Qt::PenStyle penStyle = Qt::SolidLine;
        double dashOffset = 0.0;
        QVector<qreal> dashPattern;
        Qt::PenCapStyle capStyle = Qt::SquareCap;
        Qt::PenJoinStyle joinStyle = Qt::BevelJoin;
        bool outlineEnabled = false;
        int outlineWidth = 0;
        bool distortionEnabled = false;
        QPolygonF distortionQuad;
        // Bent lines turn the other way in a rectangle inverted in exactly one direction.
        bool mirroredBend = false;

        // The dash pattern counts only for the custom dash style.
        bool operator==(const Key& other) const;
        bool operator!=(const Key& other) const { return !(*this == other); }
    };

    static Key keyOf(const QRectF& rect, const QPen& pen, bool outlineEnabled, int outlineWidth,
                     bool distortionEnabled, const QPolygonF& distortionQuad, bool mirroredBend);

    bool valid = false;
    Key key;
    // The drawn region: the stroke band of outlined figures and lines, the figure when filled.
    QPainterPath shapePath;
    // The figure's own region (inside an outline).
    QPainterPath fillPath;
    QPainterPath simplifiedPath;
    double headRatio = 1.0;
    double outlineBandWidth = 0.0;
    QRectF bounds;
    QPainterPath outlineBand;
    QRectF outlineBounds;
};
