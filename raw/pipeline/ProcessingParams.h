#pragma once

#include <QString>

#include <vector>

// The processing parameters of a raw development, as far as the kernels read them.
struct ProcessingParams {
    enum ToneCurveMode {
        Standard = 0,
        WeightedStandard = 1,
        FilmLike = 2,
        SaturationValueBlending = 3,
        Luminance = 4,
        Perceptual = 5,
    };

    struct ToneCurveParams {
        int curveMode = Standard;
        int curveMode2 = Standard;
        bool clampOutOfGamut = true;
    };

    struct RgbCurvesParams {
        bool enabled = false;
        bool lumaMode = false;
    };

    struct ColorManagementParams {
        QString workingProfile = QStringLiteral("ZudPhoto");
    };

    // Curve lists begin with their kind; 0 is linear.
    struct HsvEqualizerParams {
        bool enabled = false;
        std::vector<double> hcurve{0.0};
        std::vector<double> scurve{0.0};
        std::vector<double> vcurve{0.0};
    };

    // Hot and dead photosites: found against their same-colour neighbourhood and rebuilt from
    // it; the threshold runs from 0 (the most found) upwards.
    struct RawParams {
        bool hotPixelFilter = false;
        bool deadPixelFilter = false;
        int hotDeadPixelThreshold = 100;
    };

    ToneCurveParams toneCurve;
    RgbCurvesParams rgbCurves;
    ColorManagementParams icm;
    HsvEqualizerParams hsvequalizer;
    RawParams raw;
};
