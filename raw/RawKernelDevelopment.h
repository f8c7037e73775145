#pragma once

#include <QImage>

class RawImage;
struct ProcessingParams;

namespace RAW {

// What a development does beyond the neutral rendering.
struct KernelDevelopmentSettings {
    // The hot and dead pixel filter and the tone curve modes; null for the defaults (no filter).
    const ProcessingParams* params = nullptr;
    // The engine's tone curve ("System/RawToneCurve"): made from the picture's luminance
    // histogram ("GetHistogram") and applied as custom curve 1 in the parameters' mode.
    bool toneCurve = false;
};

// The built-in engine's development: LibRaw only unpacks the sensor data; the project's raw
// kernels scale it (black level, camera white balance: "ScaleColorBayer", "ScaleColorOne",
// "ScaleColorXtrans"), mark and rebuild hot and dead photosites when the parameters ask
// ("Median9", "FindHotDead"; two-column patterns and monochrome sensors), demosaic it ("FastDemosaic"; "LoadRawXtrans" for 6 x 6 patterns;
// "LoadRawFuji" turns sensors on a 45° grid upright), take it through the camera matrix to the
// working space, through "RgbProc" (with the tone curve when asked) to Lab and through
// "Lab2Rgb" to sRGB, 8 bits. Works on an identified decoder whose data is not yet loaded. The
// kernels serve two-column colour-filter patterns of three colours (also on a 45° grid), 6 x 6
// patterns and monochrome sensors. Null when the sensor layout is not one they serve (served is
// then false), or when the data is damaged or the sizes, margins or pattern the header gives
// disagree with it. reduce >= 2 takes the quick road: a picture of about 1 / reduce the size
// each way from every reduce-th photosite ("LoadRawBayer"), for thumbnails.
QImage developWithKernels(RawImage& raw, bool* served = nullptr, int reduce = 1,
                          const KernelDevelopmentSettings& settings = KernelDevelopmentSettings());

// The upright picture of a sensor on a 45° grid whose frame (as LibRaw lays it out) is
// `frameHeight` rows high with the sensor's diagonal at row `diagonal`.
QSize uprightDiagonalSize(int frameHeight, int diagonal);

} // namespace RAW
