/*
 * Collects what shape paths are built from into one key and compares two such keys, so that a
 * cached geometry can be recognised as still matching. An input that influences the paths has to
 * be both filled in and compared here, or a stale path would be taken as current.
 */
#include "editor/objects/ShapeGeometry.h"

bool ShapeGeometry::Key::operator==(const Key& other) const
{
    if (rect != other.rect || penWidth != other.penWidth || penStyle != other.penStyle
        || capStyle != other.capStyle || joinStyle != other.joinStyle || outlineEnabled != other.outlineEnabled
        || outlineWidth != other.outlineWidth || distortionEnabled != other.distortionEnabled
        || distortionQuad != other.distortionQuad || mirroredBend != other.mirroredBend)
        return false;
    // The dash offset is stored for every style, so it is compared only here; otherwise a change
    // without effect on a solid line would make the keys differ.
    if (penStyle == Qt::CustomDashLine)
        return dashOffset == other.dashOffset && dashPattern == other.dashPattern;
    return true;
}

ShapeGeometry::Key ShapeGeometry::keyOf(const QRectF& rect, const QPen& pen, bool outlineEnabled, int outlineWidth,
                                        bool distortionEnabled, const QPolygonF& distortionQuad, bool mirroredBend)
{
    Key key;
    key.rect = rect;
    key.penWidth = pen.widthF();
    key.penStyle = pen.style();
    key.dashOffset = pen.dashOffset();
    if (pen.style() == Qt::CustomDashLine)
        key.dashPattern = pen.dashPattern();
    key.capStyle = pen.capStyle();
    key.joinStyle = pen.joinStyle();
    key.outlineEnabled = outlineEnabled;
    key.outlineWidth = outlineWidth;
    key.distortionEnabled = distortionEnabled;
    key.distortionQuad = distortionQuad;
    key.mirroredBend = mirroredBend;
    return key;
}
