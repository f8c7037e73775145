#pragma once

#include <QImage>

// The picture in the kernels' 4-byte premultiplied format and an uninitialised result of its
// size; false when the picture is null or either image cannot be had.
bool kernelImages(const QImage& image, QImage* source, QImage* result);
