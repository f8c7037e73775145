#pragma once

#include <QImage>
#include <QString>

// The brush-tip pictures the shape pickers show come from the image worker, which sits above this
// library; the program installs its renderer at start. Without one every picture is null.
using BrushShapeRenderer = QImage (*)(const QString& shape, float radius, float angle);

void setBrushShapeRenderer(BrushShapeRenderer renderer);
BrushShapeRenderer brushShapeRenderer();

// The alpha image of the tip shape about 2 x radius wide, rotated by angle degrees.
QImage brushShapeImage(const QString& shape, float radius, float angle);
