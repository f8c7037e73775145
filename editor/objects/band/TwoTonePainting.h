#pragma once

#include <QtGlobal>

class QPainter;
class QPainterPath;

// Selection lines read on any photo: a white solid line under a black 2-2 dashed one, both flat
// capped, without a brush. Width 0 is a cosmetic one-pixel pen.
void paintTwoTone(QPainter* painter, const QPainterPath& path, qreal width = 0);
