#pragma once

#include "imageworker/PathKernels.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>

// Path geometry shared by the object effects: outline bands through the image worker's path
// kernels and the side faces of an extruded path. Free functions without state.
namespace PathOutline {

// Every subpath of `path` on its own; a curve element without its two data elements is skipped.
QList<QPainterPath> splitSubpaths(const QPainterPath& path);

// The subpaths flattened to integer polylines of coordinates times `scale`.
LinePaths pathToLinePaths(const QPainterPath& path, qreal scale, qreal pathWidth);

// The area within `delta` of the path's contour, with round joins and ends; the same for any
// band split of the worker pool.
QPainterPath pathToOutline(const QPainterPath& path, qreal delta, qreal pathWidth);

// The faces joining each stretch of `nearPath` to its counterpart on `farPath` (the same
// elements moved and possibly scaled).
QList<QPainterPath> extrudePath(const QPainterPath& nearPath, const QPainterPath& farPath);

// extrudePath of every pair (nearPaths[i], farPaths[i]), concatenated in order.
QList<QPainterPath> extrudePaths(const QList<QPainterPath>& nearPaths, const QList<QPainterPath>& farPaths);

// The step c in [1, steps) where the path's direction is parallel to `angle` within 1 degree,
// or -1.
int findTangentPercent(const QPainterPath& path, qreal angle, int steps = 200);

// 1 when `farStart` lies left of the segment start -> end (positive cross product), 0 when not
// or when the segment or the far offset has no length.
int faceOrientation(const QPointF& end, const QPointF& start, const QPointF& farStart);

} // namespace PathOutline

using PathOutline::extrudePath;
using PathOutline::extrudePaths;
using PathOutline::pathToLinePaths;
using PathOutline::pathToOutline;
