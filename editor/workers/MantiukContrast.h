#pragma once

// The perceptual transducer of the contrast-domain operator and the resampling between the
// levels of its gradient pyramid. Planes are row-major floats without gaps between rows.

// Responses R(i) = i / 106 and the contrasts W(i) they belong to, 107 entries each.
constexpr int kTransducerSamples = 107;
const float* transducerResponses();
const float* transducerContrasts();

// Response of a log10 gradient g, p being the transducer scale (detail times ln 10); the sign of
// g is kept.
float contrastToResponse(float p, float g);
// The gradient of a response, scaled by q (the operator passes 1 / p); the sign of r is kept.
float responseToContrast(float q, float r);

// Halves a sw x sh plane into (sw / 2) x (sh / 2): 2 x 2 means when both sides are even, area
// weighting otherwise.
void mantiukDownsample(int sw, int sh, const float* src, float* dst);
// Enlarges the (tw / 2) x (th / 2) plane src to tw x th by area weighting.
void mantiukUpsampleArea(int tw, int th, const float* src, float* dst);
