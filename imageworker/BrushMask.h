#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <QVariantMap>
#include <QVector2D>

class QObject;
class QPainter;
struct ImageThreadWorkerReq;
namespace ThreadUtil {
class ImageThreadWorker;
}

// Brush tip shapes. A shape is a decimal code as text: "" and "000" are the plain round brush,
// "002" a flat ellipse, "004" a square, "014" a 5:3 rectangle; 1, 3, 5, 6 and 7 are a star and
// regular polygons.

// The dab of a shape: an Alpha8 square about 2 x radius wide holding the white tip on 0, rotated
// by angle degrees (clockwise). Null for an unknown code or a radius that gives no pixels.
QImage makeBrushDab(const QString& shape, float radius, float angle);

// Path builders in the coordinates of a dab of side floor(2r).
QPainterPath brushCirclePath(float radius);
QPainterPath brushPolygonPath(float radius, float startAngle, int corners);
QPainterPath brushRectanglePath(float radius);
QPainterPath brushEllipsePath(float radius);
QPainterPath brushStarPath(float radius, float angle);
QImage makePolygonDab(float radius, float startAngle, int corners);

// The dab repeated count times `step` apart along `direction`, centred in the image.
QImage makeSmearedDab(const QImage& dab, const QVector2D& direction, double step, int count);
// Appends `count` smear levels: level k holds 2^(k+1) dabs `step` apart.
void buildSmearLevels(QList<QImage>& levels, const QVector2D& direction, double step, int count, const QImage& dab);
// The number of smear levels for a segment of `length` pixels (0..8).
int brushSmearLevelCount(double length);

// Draws one stroke into an Alpha8 mask: adds coverage (add) or removes it. The empty shape and
// "000" stroke the path with a round pen of width int(2 x radius); other shapes stamp their dab
// along every segment on the image worker ("DrawBrushMask"). With a receiver its slot gets the
// run's progress between progressFrom and progressTo. Segments are clipped to the mask grown by
// the dab, and a radius past the mask's reach is capped, so no input runs unbounded.
void drawBrushMask(QImage& mask, const QPainterPath& path, float radius, const QString& shape, int angle, bool add,
                   QObject* receiver = nullptr, const char* slot = nullptr, int progressFrom = 0,
                   int progressTo = 100);

// The image worker's "DrawBrushMask": bands are rows "top" + ["startN", "endN") of the mask. Each
// band stamps the dab at "mask" with source-over along all "segments" of the float array at
// "points" (x0, y0, x1, y1 each) into a layer of its rows, then draws the layer onto the Alpha8
// image "painter" is open on, source-over when "add" and destination-out otherwise, under the
// request's mutex. "levels", when the front end gives it, holds the segments' smear levels
// shared by the bands; without it each band builds its own.
void imageKernelDrawBrushMask(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker* worker);

// The cursor outline of codes 2, 3, 4 and 14, centred at the painter's origin; nothing for others.
void drawBrushShapeOutline(QPainter* painter, const QString& shape, float radius, float angle, bool bold,
                           double scale);

// A size x size icon of the shape in white on transparent.
QImage makeBrushShapeIcon(const QString& shape, int size, float angle);
