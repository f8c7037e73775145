#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// The foreground matte of a photo from the image-matting model of the resource bundle: an opaque
// grey ARGB32 image of the photo's size, white for foreground. A copy of the photo when the model
// file cannot be opened; an empty image when the model cannot be run.
QImage alphaMatte(const QImage& source);

// The matting model among the resources.
extern const char* const AlphaMatteModelPath;

// The model's input for a photo: the photo squeezed to size, four floats per pixel in row order,
// the first three bytes of each pixel normalised per channel and a fourth value of 1.
std::vector<float> mattingInput(const QImage& source, const QSize& size);

// One output value per pixel (0 background .. 1 foreground) of a size-sized model run as the
// opaque grey matte, stretched to target.
QImage matteFromOutput(const float* values, const QSize& size, const QSize& target);
