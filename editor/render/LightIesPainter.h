#pragma once

#include <QPointF>
#include <QSize>
#include <QVariantMap>

class QPainter;

// The "ies" element: the wall pattern of the lamp in the element's "file" (an IES photometric
// file, found beside the preset when the path alone does not exist), w x h pixels at the
// canvas origin, in the element's "color". A file that cannot be read or parsed draws nothing.
void paintIes(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre);
