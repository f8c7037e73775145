#pragma once

#include <QPainterPath>
#include <QPair>
#include <QRectF>
#include <QStringList>

// Composition grids: the ids in menu order, and one grid's lines inside a rectangle as
// (diagonal construction lines, straight lines), each made of separate segments.
QStringList gridIdList();
inline QStringList gridIds() { return gridIdList(); }
QPair<QPainterPath, QPainterPath> gridPaths(const QRectF& rect, const QString& id);
