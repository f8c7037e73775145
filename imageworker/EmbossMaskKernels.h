#pragma once

#include <QVariantMap>

// "EmbossMask": every non-zero pixel of the 32-bit "src" coloured by its distance to, and the
// direction of, the nearest outline of "paths" (highlight toward the light "angle", shadow away,
// faded through the first table of the "curve" over "length" pixels); pixels no outline gives a
// colour are cleared and marked 255 in the 8-bit "mask".
void imageKernelEmbossMask(const QVariantMap& band);

// "EmbossMaskFill": each marked pixel of "mask" becomes the root mean square of its unmarked,
// non-transparent neighbours in "dst".
void imageKernelEmbossMaskFill(const QVariantMap& band);
