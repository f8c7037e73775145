#pragma once

#include <QVariantMap>

// "EmbossLightApply": re-lights premultiplied ARGB pixels in place by an 8-bit light map
// (128 neutral) after mapping their HSV value through a 256-entry brightness table; with "from"
// (an image of the same size) the pixels are read from it and written to "dst".
void imageKernelEmbossLightApply(const QVariantMap& band);
// The widest road "EmbossLightApply" may take: 16 (AVX-512, the default), 8 (AVX2) or 1 (plain).
// Every road gives the same bytes; the processor may offer fewer.
void setEmbossVectorLanes(int lanes);

// "EmbossBoxblur": one running-sum box pass per line of a float buffer; each output cell is the
// sum of the source cells x - "dxLeft" .. x + "dxRight" - 1 over the box size "dx".
void imageKernelEmbossBoxblur(const QVariantMap& band);

// "EmbossBlend": the intensities in byte 0 of each float cell of "src" coloured into the ARGB
// target "dst", from "shadow" (0) to "highlight" (255), or plain grey with "lightOnly"; with
// "cellSize" 1 the intensities are one byte a pixel.
void imageKernelEmbossBlend(const QVariantMap& band);
