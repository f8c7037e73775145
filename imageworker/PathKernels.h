#pragma once

#include <QPainterPath>
#include <QVariantMap>
#include <QtGlobal>

#include <polyclipping/clipper.hpp>

#include <optional>

struct ImageThreadWorkerReq;

// One subpath flattened to integer points, the path's coordinates times a scale.
using LinePath = ClipperLib::Path;
using LinePaths = ClipperLib::Paths;

// The point (qRound(x * scale), qRound(y * scale)), or nothing when either coordinate is not
// finite or its rounded value would leave 32 bits.
std::optional<ClipperLib::IntPoint> scaledLinePoint(const QPointF& point, double scale);

// Flattens one subpath: moves and lines give a point each, a cubic is sampled at hundredths of
// its length and a sample kept when the direction turned by over 10 degrees, it lies over 3 % of
// `pathWidth` from the last kept point, or it is the end. An empty result when a coordinate
// cannot be held.
LinePath subpathToLinePath(const QPainterPath& subpath, double scale, double pathWidth);

// The image worker's "PathToLinePath": subpaths ["startN", "endN") of the QList<QPainterPath> at
// "src" become line paths appended to the LinePaths at "dst" under the request's mutex.
void imageKernelPathToLinePath(ImageThreadWorkerReq* request, const QVariantMap& band);

// The image worker's "PathToOutline": line paths ["startN", "endN") of the LinePaths at "src"
// widened by "delta" x "factor" with round joins and ends; the piece goes into the
// QMap<int, QPainterPath> at "dst" under "startN", which is appended to the QVector<int> at "index".
void imageKernelPathToOutline(ImageThreadWorkerReq* request, const QVariantMap& band);
