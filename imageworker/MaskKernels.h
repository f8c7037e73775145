#pragma once

#include <QVariantMap>
#include <QtGlobal>

// How a mixed channel becomes a byte: the filter registry's "MaskBlend" truncates with a weight
// formed in floats; the image worker's rounds to nearest (halves upward) with double weights.
enum class MaskMix { Truncated, Nearest };

// Mixes one row of premultiplied ARGB words through the mask held in the alpha bytes of `dst`:
// mask 0 gives the source word, 255 the filtered word, values between their weighted mixture.
// `dst` is overwritten with the result; `inverted` uses 255 - mask.
void maskBlendRow(const quint32* source, const quint32* filtered, quint32* dst, int width, bool inverted,
                  MaskMix rule = MaskMix::Truncated);

// The image worker's "MaskBlend": rows ["startN", "endN") of the images "src", "dst" (the mask,
// overwritten) and "filterImagePtr", all "width" x "height" premultiplied ARGB32.
void imageKernelMaskBlend(const QVariantMap& parameters);
