/*
 * Converts between a colour temperature with tint and the light's white as linear sRGB
 * multipliers. The forward path clamps its inputs, takes a white point from a registry spectrum,
 * the blackbody or daylight, and turns it into channels whose largest is 1. The reverse path has
 * no formula of its own: it bisects on the forward one, so a change there carries over to it. The
 * method string selects the light in both directions.
 */
#include "raw/color/ColorTemp.h"

#include "raw/pipeline/EngineSettings.h"

namespace {

// Above the upper bound takes the bound; then anything not above the lower bound (NaN too)
// takes the lower one.
double clamped(double v, double lo, double hi)
{
    if (v > hi)
        v = hi;
    if (!(v > lo))
        v = lo;
    return v;
}

constexpr double kTempMin = 1500.0, kTempMax = 60000.0;
constexpr double kGreenMin = 0.02, kGreenMax = 10.0;
constexpr double kEqualMin = 0.8, kEqualMax = 1.5;

} // namespace

ColorTemp::ColorTemp(double temp, double green, double equal, const std::string& method)
    : temp(clamped(temp, kTempMin, kTempMax))
    , green(clamped(green, kGreenMin, kGreenMax))
    , equal(clamped(equal, kEqualMin, kEqualMax))
    , method(method)
{
}

// The method member already holds its default when the body runs, and the search reads it.
ColorTemp::ColorTemp(double mulR, double mulG, double mulB, double equal)
    : equal(equal)
{
    multipliersToTemperature(mulR, mulG, mulB, equal, temp, green);
}

void ColorTemp::multipliersToTemperature(double mulR, double mulG, double mulB, double equal, double& temp,
                                         double& green) const
{
    const double target = mulB / mulR;
    double tmin = kTempMin, tmax = kTempMax;
    double t = 30750.0;
    temp = t;
    double r = 0.0, g = 0.0, b = 0.0;
    // The blue/red ratio rises with the temperature; 16 halvings bring the interval under 1 K.
    do {
        temperatureToMultipliers(t, 1.0, equal, r, g, b);
        if (b / r > target)
            tmax = t;
        else
            tmin = t;
        t = (tmin + tmax) / 2.0;
        temp = t;
    } while (tmax - tmin > 1.0);
    // The forward path divides green by the tint, so the green/red ratio at tint 1 over the wanted
    // ratio gives the tint back: 1.2 against 0.8 gives 1.5.
    const double tint = (g / r) / (mulG / mulR);
    temp = clamped(temp, kTempMin, kTempMax);
    green = clamped(tint, kGreenMin, kGreenMax);
}

void ColorTemp::illuminantWhitePoint(double temp, const std::string& method, double& xOverY, double& zOverY)
{
    double x, y, z;
    const auto& registry = illuminantSpectra();
    const auto it = registry.find(method);
    if (it != registry.end()) {
        spectrumChromaticity(it->second.data(), x, y, z);
    } else if (temp <= 4000.0) {
        blackbodyChromaticity(temp, x, y, z);
    } else {
        double xD = daylightLocusX(temp);
        // Past 25000 K, where the CIE locus ends, a linear term is subtracted as well: 0 at the
        // join, so x does not jump, and 0.035 at 60000 K.
        if (temp > 25000.0)
            xD -= 0.025 * (temp - 25000.0) / 25000.0;
        double m1, m2;
        daylightCoefficients(xD, m1, m2);
        daylightChromaticity(m1, m2, x, y, z);
    }
    xOverY = x / y;
    zOverY = (1.0 - x - y) / y;
}

void ColorTemp::temperatureToMultipliers(double temp, double green, double equal, double& mulR, double& mulG,
                                         double& mulB) const
{
    temp = clamped(temp, kTempMin, kTempMax);
    green = clamped(green, kGreenMin, kGreenMax);
    equal = clamped(equal, kEqualMin, kEqualMax);
    double X, Z;
    illuminantWhitePoint(temp, method, X, Z);
    // q raises X and lowers Z, for red and blue only. An equal of 0.8 gives 1.1, a redder white;
    // 1.5 gives 0.75, a bluer one.
    double q = 1.0;
    if (equal < 0.9999 || equal > 1.0001) {
        const float e = float(equal);
        q = double(((1000.0f - 1000.0f * e) / 20.0f + 100.0f) / 100.0f);
    }
    double r = 3.2404542 * X * q - 1.5371385 - 0.4985314 * Z / q;
    double g = -0.969266 * X + 1.8760108 + 0.041556 * Z;
    double b = 0.0556434 * X * q - 0.2040259 + 1.0572252 * Z / q;
    g /= green;
    // Scaling follows the tint division, so the largest channel is 1 whatever the tint.
    double m = r;
    if (g > m)
        m = g;
    if (b > m)
        m = b;
    mulR = r / m;
    mulG = g / m;
    mulB = b / m;
    if (engineSettings().criSample != 0)
        criReport(X, Z);
}
