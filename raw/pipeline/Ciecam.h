#pragma once

class ToneCurve;

// The state a perceptual tone curve needs, prepared by the pipeline for the curve and the
// working profile.
struct PerceptualToneCurveState {
    bool ready = false;
};

// Applies the perceptual tone curve to samples start..end - 1 of one row each of red, green and
// blue (0..65535, rewritten in place). Until the perceptual model is built it applies the curve
// as the luminance mode does.
void applyCiecamToImage(const ToneCurve& curve, float* r, float* g, float* b, int start, int end,
                        const PerceptualToneCurveState* state);
