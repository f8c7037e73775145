#pragma once

#include <QColor>
#include <QPointF>
#include <QSize>
#include <QVariantMap>

class QPainter;

// The circular light elements. Each draws one element about the canvas centre; the base size
// w x h gives the radius unit R = min(w, h) / 2.

void paintGlowball(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre);
void paintGlowring(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre);
void paintDisc(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre);
void paintFadering(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre);
void paintRing(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre);

// One band of a glowring between the radii inner and outer, its alpha rising to the middle.
void drawRingBand(QPainter* painter, const QColor& color, const QPointF& centre, double inner, double outer, double ramp,
                  double ringColor);
// Entry i (0..99, limited) of the ring's spectrum, purple to magenta.
QColor ringSpectrumColor(int i);
