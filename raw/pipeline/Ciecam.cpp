/*
 * Moves the three row pointers to start and passes end - start samples on, so an empty or reversed
 * range changes nothing.
 */
#include "raw/pipeline/Ciecam.h"

#include "raw/kernels/ToneCurveModes.h"

void applyCiecamToImage(const ToneCurve& curve, float* r, float* g, float* b, int start, int end,
                        const PerceptualToneCurveState*)
{
    if (end > start)
        ToneCurveModes::applyLuminance(curve, r + start, g + start, b + start, end - start);
}
