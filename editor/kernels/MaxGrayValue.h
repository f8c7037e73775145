#pragma once

#include <QSize>

// The largest byte of width x height bytes stored row after row without gaps; 0 for an empty
// size or a null buffer.
int maxGrayValue(const QSize& size, const uchar* bits);
