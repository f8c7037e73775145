#include "editor/kernels/NlmParameters.h"

NlmParameters nlmParameters(float sigma, int channels)
{
    if (sigma < 0)
        sigma = 0.001f;
    if (sigma > 100)
        sigma = 100;
    // Larger noise needs larger patches to tell structure from noise, and a softer filter.
    if (channels == 1) {
        if (sigma > 0 && sigma <= 15)
            return {1, 10, 0.4f};
        if (sigma > 15 && sigma <= 30)
            return {2, 10, 0.4f};
        if (sigma > 30 && sigma <= 45)
            return {3, 17, 0.35f};
        if (sigma > 45 && sigma <= 75)
            return {4, 17, 0.35f};
        return {5, 17, 0.3f};
    }
    if (sigma > 0 && sigma <= 25)
        return {1, 10, 0.55f};
    if (sigma > 25 && sigma <= 55)
        return {2, 17, 0.4f};
    return {3, 17, 0.35f};
}
