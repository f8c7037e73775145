#pragma once

#include <QPointF>
#include <QSize>
#include <QVariantMap>

class QPainter;

// The light elements that are shapes or pictures: the rounded polygon, the iris aperture and the
// gradient fill read from a ".grd" file. The base size w x h is also the canvas size.
void paintSinglepoly(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre);
void paintIris(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre);
void paintGradient(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre);

// The roundness factor of an iris with this many sides; counts outside the table use 1.
double irisRoundnessFactor(int sides);

// The most sides a polygon or iris draws, the most entries a gradient element fills and the
// largest ".grd" it reads.
constexpr int MaxShapeSides = 360;
constexpr int MaxGradientEntries = 64;
constexpr qint64 MaxGradientFileSize = 16 * 1024 * 1024;
