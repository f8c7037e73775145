#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <string>

// A spectrum on the 5 nm grid 350..830 nm.
using Spectrum = std::array<double, 97>;

// The raw engine's white-balance value: correlated colour temperature, green tint, blue-red
// balance ("equal") and the method or illuminant that chose them, with the conversions between
// that and the light's white in linear sRGB (the multipliers), and the spectral colorimetry
// behind them.
class ColorTemp {
public:
    // Unset: temp and green -1, equal 1, "Custom".
    ColorTemp() = default;
    // Stores the four values and clamps temp to 1500..60000, green to 0.02..10, equal to 0.8..1.5.
    ColorTemp(double temp, double green, double equal, const std::string& method);
    // The temperature and tint that reproduce the multipliers under "Custom"; equal kept as given.
    ColorTemp(double mulR, double mulG, double mulB, double equal);

    // Bisection over temperatureToMultipliers under this object's method.
    void multipliersToTemperature(double mulR, double mulG, double mulB, double equal, double& temp,
                                  double& green) const;
    // The light's white in linear sRGB (D65 primaries), its largest channel 1. With
    // EngineSettings::criSample set and a lamp method, ends with the colour rendering report.
    void temperatureToMultipliers(double temp, double green, double equal, double& mulR, double& mulG,
                                  double& mulB) const;
    // The white point (X and Z at Y = 1): the registry spectrum of the method, else the
    // blackbody up to 4000 K, else CIE daylight.
    static void illuminantWhitePoint(double temp, const std::string& method, double& xOverY, double& zOverY);

    // Spectral colorimetry; every spectrum has 97 values on the grid.
    static void spectrumChromaticity(const double* spectrum, double& x, double& y, double& z);
    static double blackbodyRadiance(double wavelengthNm, double temp);
    static void blackbodyChromaticity(double temp, double& x, double& y, double& z);
    static double daylightLocusX(double temp);
    static void daylightCoefficients(double xD, double& m1, double& m2);
    static void daylightChromaticity(double m1, double m2, double& x, double& y, double& z);
    // Robertson's method: 0 and the temperature, or -1 with temp untouched.
    static int correlatedTemperature(double X, double Y, double Z, double& temp);
    // The CAT02 matrix from the source white to d50White, blended with the identity by degree.
    static void adaptationToD50(double X, double Y, double Z, double& m00, double& m01, double& m02, double& m10,
                                double& m11, double& m12, double& m20, double& m21, double& m22, double degree);

    // The colour rendering report of this object's method (a lamp of the report's list, else
    // nothing) with the lamp's white (whiteX, 1, whiteZ), on out.
    void criReport(double whiteX, double whiteZ, std::FILE* out = stdout) const;
    // The report of any spectrum against a reference of refTemp kelvin; sample is the settings'
    // criSample (clamped to the twenty samples for the Lab lines).
    static void renderingReport(const double* lampSpectrum, double refTemp, double whiteX, double whiteZ,
                                int sample, bool verbose, std::FILE* out);

    // The lamps of the report and their reference temperatures; -1 for other names.
    static double criReferenceTemperature(const std::string& method);

    static const double d50White[3];

    double temp = -1.0;
    double green = -1.0;
    double equal = 1.0;
    std::string method = "Custom";
};

// The illuminant registry: 28 named spectra, built once on first use (thread-safe) and read-only
// afterwards. Names compare byte by byte.
const std::map<std::string, Spectrum>& illuminantSpectra();
