#pragma once

#include <QRgb>

// Channel factors of a colour temperature on the daylight locus, the smallest being 1.
struct WhiteBalanceMultipliers {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
};

// A colour temperature and green tint that make a picked colour neutral.
struct WhiteBalanceEstimate {
    double temperature = 6500.0;
    double green = 1.0;
};

// Temperatures above 12000 K are limited to it; the limited value is written back.
WhiteBalanceMultipliers temperatureToMultipliers(double& temperature, double green);
WhiteBalanceEstimate estimateTemperature(QRgb colour);

// Maps premultiplied pixels through channel gains of a colour temperature and tint and a tone
// curve. Prepared once, then only read, so all band threads of a run share one engine.
class WhiteBalanceEngine {
public:
    struct Develop {
        bool clip = true;
        double blackLevel = 0.0;
        double exposure = 0.0;
        double temperature = 6500.0;
        double green = 1.0;
        double toe = 0.5;
        double gammaSetting = 1.0;
        double saturation = 1.0;
        int blackPoint = 0;
        int whitePoint = 256;
        int range = 256;
        float gain[256] = {};
        WhiteBalanceMultipliers multipliers;
    };

    WhiteBalanceEngine();
    ~WhiteBalanceEngine();

    void prepare(double blackLevel, double exposure, double temperature, double green, double toe,
                 double gammaSetting, double saturation);
    QRgb apply(QRgb pixel) const;

    bool preserveLuminosity() const { return m_preserveLuminosity; }
    void setPreserveLuminosity(bool on) { m_preserveLuminosity = on; }
    const Develop& develop() const { return *m_develop; }

private:
    WhiteBalanceEngine(const WhiteBalanceEngine&) = delete;
    WhiteBalanceEngine& operator=(const WhiteBalanceEngine&) = delete;

    Develop* m_develop;
    bool m_preserveLuminosity = false;
};

using FilterWhiteBalanceEngine = WhiteBalanceEngine;
