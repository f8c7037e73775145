#pragma once

#include <QVariantMap>

// The raw development's lens corrections, one lensfun operation per row of the band through
// the caller's initialised lfModifier ("mod"). "LensfunImage16Color" corrects vignetting of
// the 16-bit planes "red", "green", "blue" ("stride" bytes a row) in place and copies them
// interleaved to "dst"; "LensfunImage16Geometry" resamples the planes from that copy ("src")
// where the modifier moves the pixels. "LensfunOnecolor" and "LensfunThreecolor" correct
// vignetting of float rows of one or three components in place.
void imageKernelLensfunImage16Color(const QVariantMap& band);
void imageKernelLensfunImage16Geometry(const QVariantMap& band);
void imageKernelLensfunOnecolor(const QVariantMap& band);
void imageKernelLensfunThreecolor(const QVariantMap& band);
