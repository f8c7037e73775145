#pragma once

#include <QVariantMap>

// "EmbossLightApply": re-lights premultiplied ARGB pixels in place by an 8-bit light map
// (128 neutral) after mapping their HSV value through a 256-entry brightness table.
void imageKernelEmbossLightApply(const QVariantMap& band);
