#pragma once

#include "raw/kernels/RawKernelArgs.h"

#include <atomic>

class Imagefloat;
struct PlanarRows;

// The developed picture placed into its output Imagefloat line by line: "skip" x "skip" blocks
// summed and multiplied by "rm"/"gm"/"bm", the blown highlights of the line blended, and the
// line written for the orientation "tran" (quarter turns clockwise) on ordinary, 45° ("fuji")
// or doubled-row ("d1x") sensors. "TranslineOneColor" reads three planes, "TranslineThreeColor"
// a FloatRowTable with red, green and blue interleaved. A "d1x" request reads lines it wrote
// itself: its first band does every line in ascending order and the others nothing, so the
// caller runs it with a count of 1.
namespace RawKernels {

void translineOneColor(const QVariantMap& band, QMutex* merge);
// The same, with the lines [first, end) of all `bands` taken from the shared counter as the band
// asks for them (a "d1x" request keeps to its band).
void translineOneColorTake(const QVariantMap& band, std::atomic<int>* taken, int first, int end, int bands);
void translineThreeColor(const QVariantMap& band, QMutex* merge);

// Blends the pixels of a line that have a channel above 0.95 maxval toward a colour the clip
// levels make plausible, in place.
void blendClippedHighlights(float* red, float* green, float* blue, int width, float maxval, const float* clip);

// Line i of an H-line picture into one plane for the orientation (low two bits of tran).
void placeLinePlane(const float* line, const PlanarRows& plane, int tran, int i, int width, int height);

// Line i along a diagonal of all three planes of a picture of a 45° sensor.
void placeLineRotatedSensor(const float* const* lines, int i, Imagefloat& image, int tran, int height, int fw);

// Line i of a doubled-row picture with the lines between interpolated; `odd` adds line 2H.
void placeLineDoubledRows(const float* const* lines, int i, Imagefloat& image, int tran, int width, int height,
                          bool odd, bool clip);

} // namespace RawKernels
