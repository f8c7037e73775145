#pragma once

class ToneCurve;
struct PerceptualToneCurveState;

// The ways a custom tone curve of a raw development is applied to a tile of red, green and blue
// samples (0..65535 nominal, changed in place).
namespace ToneCurveModes {

// Applies `curve` in `mode` (0 standard, 1 weighted standard, 2 film-like, 3 saturation and
// value blending, 4 luminance, 5 perceptual) to rows [rowStart, rowEnd) and columns
// [colStart, colEnd) of the tiles, rows `stride` floats apart. Modes 0 to 4 store a pixel only
// when one of its three inputs lies within 0..65535; any other mode changes nothing.
void apply(const ToneCurve& curve, int mode, float* r, float* g, float* b, int rowStart, int rowEnd, int colStart,
           int colEnd, int stride, const PerceptualToneCurveState* state);

// The luminance mode over n samples of one row.
void applyLuminance(const ToneCurve& curve, float* r, float* g, float* b, int n);

// Pulls an out-of-range colour back below 65535 keeping its hue: the largest channel is
// clipped, the smallest too, the middle one keeps its place between them.
void filmLikeClip(float& r, float& g, float& b);

} // namespace ToneCurveModes
