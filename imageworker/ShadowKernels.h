#pragma once

#include <QVariantMap>

// Long shadows cast from the non-zero pixels of an 8-bit mask towards increasing x, row by row:
// "DirectionShadow" writes an 8-bit intensity shaped by a 256-entry table, and
// "DirectionGradientShadow" 32-bit ARGB pixels coloured along a gradient.
void imageKernelDirectionShadow(const QVariantMap& band);
void imageKernelDirectionGradientShadow(const QVariantMap& band);
