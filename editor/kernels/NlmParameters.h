#pragma once

// Patch radius, search radius and filter factor of the non-local means denoiser for a noise
// level sigma (0..255 levels) and a channel count.
struct NlmParameters {
    int patchRadius = 0;
    int searchRadius = 0;
    float factor = 0;
};

NlmParameters nlmParameters(float sigma, int channels);
