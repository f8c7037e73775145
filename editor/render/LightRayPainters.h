#pragma once

#include <QPointF>
#include <QSize>
#include <QVariantMap>

class LightRandom;
class QPainter;

// The thin-line light elements: spikes, star arms, the anamorphic streak, random fans and
// sparkles. Random draws come from the render's generator; an element's "random" reseeds it
// before the first draw. Counts are capped so a stored huge value draws bounded strokes.
void paintSpikeball(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                    LightRandom& random);
void paintStarfilter(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre);
void paintStripe(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre);
void paintRandomfan(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                    LightRandom& random);
void paintSparkle(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                  LightRandom& random);

// The most passes, arms, lines, fans, rays and sparkles one element draws.
constexpr int MaxSpikePasses = 32;
constexpr int MaxStarArms = 360;
constexpr int MaxStarLines = 32;
constexpr int MaxFans = 16;
constexpr int MaxFanRays = 200;
constexpr int MaxSparkleCount = 50;
// The widest stroke of a sparkle, in units of "imageScale".
constexpr double MaxSparkleWidth = 20;
