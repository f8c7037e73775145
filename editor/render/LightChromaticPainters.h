#pragma once

#include <QGradient>
#include <QPointF>
#include <QSize>
#include <QVariantMap>
#include <QVector>

class LightRandom;
class QImage;
class QPainter;
class QPoint;
class QRect;

// Light elements coloured by fringes or cut into rays: the chromatic fan and hoop, and the
// shimmer and sunray glows with their random ray mask. Random draws come from the render's
// generator; "random" reseeds it where the element reads one.
void paintChromafan(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                    LightRandom& random);
void paintChromahoop(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                     LightRandom& random);
void paintShimmer(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                  LightRandom& random);
void paintSunray(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                 LightRandom& random);

// QEasingCurve::OutQuint's value at t (limited to 0..1), worked out as the curve does.
double lightOutQuint(double t);
// Shapes the ray mask's layer (its top-left at origin in the mask's coordinates): each pixel
// with alpha becomes black with alpha int(OutQuint((d - 0.02) 2) alpha), d its centre's distance
// from middle over radius (0 within 0.02).
void shapeLightRayMask(QImage* layer, const QPoint& origin, const QPointF& middle, double radius);

// The size of Qt's colour table for a gradient, and the alphas of its entries for stops.
constexpr int LightGradientTableSize = 1024;
QVector<uchar> lightGradientAlphas(const QGradientStops& stops);
// The ray mask's layer (its top-left at origin in the mask's coordinates) as Qt fills a disc of
// radius about middle, antialiased, with a conical brush at angle 0 whose table has the alphas
// (black): the gradient's alpha times the rim's coverage. vector false keeps the plain road.
void fillLightRayMask(QImage* layer, const QPoint& origin, const QPointF& middle, double radius,
                      const QVector<uchar>& alphas, bool vector = true);
// Cuts (destination out) the disc of radius about centre, antialiased, filled with a conical
// brush at angle 0 of the stops, over the pixels of area, as Qt's own fill cuts it. False (and
// nothing drawn) where that road does not hold: a painter transform, a centre off the half
// pixels.
bool cutLightConicalDisc(QPainter* painter, const QPointF& centre, double radius, const QGradientStops& stops,
                         const QRect& area);
// The ray mask's 8 n angles in degrees (n = int(complexity 60 + 1), complexity limited to 0..1),
// sorted, drawn from the generator.
QVector<double> lightRayMaskAngles(double complexity, LightRandom& random);

// The most rays a fan or hoop draws and the most segments a fan ray is split into.
constexpr int MaxChromaRays = 1000;
constexpr int MaxChromaCycles = 16;
