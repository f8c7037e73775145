#pragma once

namespace ColorUtil {

// Bytes to hue 0..359 (-1 for greys), saturation and value 0..255, and back. Here, below the
// editor, so that the image worker's kernels share the filters' conversion.
void rgbToHsv(int red, int green, int blue, int* hue, int* saturation, int* value);
void hsvToRgb(int hue, int saturation, int value, int* red, int* green, int* blue);

} // namespace ColorUtil
