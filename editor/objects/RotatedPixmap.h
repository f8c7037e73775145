#pragma once

#include <QPixmap>

// The pixmap turned about its centre by `degrees` (clockwise on screen), on a transparent
// pixmap of the same size and device pixel ratio; rubber bands turn their cursor images with it.
QPixmap rotatedPixmap(const QPixmap& pixmap, double degrees);
