// The colour rendering report of ColorTemp: twenty test colours under a lamp and under its
// reference illuminant, adapted to D50 and compared in CIE Lab.
#include "raw/color/ColorTemp.h"

#include "raw/color/ColorTempData.h"
#include "raw/pipeline/EngineSettings.h"

#include <cmath>
#include <cstring>

namespace {

// The name must equal the illuminant registry's key byte for byte, since criReport looks it up in
// both. The reference temperature also picks the kind of reference: up to 4000 K a blackbody,
// above it daylight, so "Fluo F11" at 4000 is compared with a blackbody.
struct CriLamp {
    const char* name;
    double referenceTemp;
};

constexpr CriLamp kCriLamps[] = {
    {"Fluo F1", 6430},          {"Fluo F2", 4230},          {"Fluo F3", 3450},
    {"Fluo F4", 2940},          {"Fluo F5", 6350},          {"Fluo F6", 4150},
    {"Fluo F7", 6500},          {"Fluo F8", 5020},          {"Fluo F9", 4330},
    {"Fluo F10", 5300},         {"Fluo F11", 4000},         {"Fluo F12", 3000},
    {"HMI Lamp", 4760},         {"GTI Lamp", 5000},         {"JudgeIII Lamp", 5100},
    {"Solux Lamp 3500K", 3480}, {"Solux Lamp 4100K", 3930}, {"Solux Lamp 4700K", 4700},
    {"NG Solux Lamp 4700K", 4480}, {"LED LSI Lumelex 2040", 2970}, {"LED CRS SP12 WWMR16", 3050},
};

// Must match the first dimension of criTestSamples. The averages over 20.0f and the printed index
// lists below spell the count out, so they have to change with it.
constexpr int kSampleCount = 20;

// XYZ of every test colour under a light, Y of a perfect white being 1.
template <typename Light>
void sampleColours(Light light, double (&xyz)[kSampleCount][3])
{
    for (int s = 0; s < kSampleCount; ++s) {
        double X = 0.0, Y = 0.0, Z = 0.0, white = 0.0;
        for (double wl = 350.0; wl < 830.1; wl += 5.0) {
            const int i = int((wl - 350.0) / 5.0);
            const double p = light(wl, i);
            const double rho = ColorTempData::criTestSamples[s][i];
            const double* cmf = ColorTempData::cieObserver1931[i];
            X += p * cmf[0] * rho;
            Y += p * cmf[1] * rho;
            Z += p * cmf[2] * rho;
            // The white sum leaves out the reflectance. Dividing by it cancels the strength of the
            // light, so lamp and reference spectra of different scales can be compared.
            white += p * cmf[1];
        }
        xyz[s][0] = X / white;
        xyz[s][1] = Y / white;
        xyz[s][2] = Z / white;
    }
}

// Adapts the samples from the white (X, 1, Z) to D50 and gives their Lab.
void adaptedLab(const double (&xyz)[kSampleCount][3], double whiteX, double whiteZ, double (&lab)[kSampleCount][3])
{
    double m[9];
    ColorTemp::adaptationToD50(whiteX, 1.0, whiteZ, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], 1.0);
    // The CIE Lab curve, with a straight part near black where the cube root is too steep; both
    // branches give about 0.2069 at the join.
    const auto f = [](double u) { return u > 0.008856 ? std::cbrt(u) : (903.3 * u + 16.0) / 116.0; };
    for (int s = 0; s < kSampleCount; ++s) {
        const double X = m[0] * xyz[s][0] + m[1] * xyz[s][1] + m[2] * xyz[s][2];
        const double Y = m[3] * xyz[s][0] + m[4] * xyz[s][1] + m[5] * xyz[s][2];
        const double Z = m[6] * xyz[s][0] + m[7] * xyz[s][1] + m[8] * xyz[s][2];
        const double fx = f(X / ColorTemp::d50White[0]);
        // Y needs no division because the Y of d50White is 1. A Y of 0.18 gives an L of about
        // 49.5.
        const double fy = f(Y);
        const double fz = f(Z / ColorTemp::d50White[2]);
        lab[s][0] = 116.0 * fy - 16.0;
        lab[s][1] = 500.0 * (fx - fy);
        lab[s][2] = 200.0 * (fy - fz);
    }
}

} // namespace

double ColorTemp::criReferenceTemperature(const std::string& method)
{
    for (const CriLamp& lamp : kCriLamps)
        if (method == lamp.name)
            return lamp.referenceTemp;
    // Negative, so it cannot be mistaken for a temperature; criReport tests for it.
    return -1.0;
}

// Prints nothing unless the method is both in the lamp list and in the registry. The white comes
// from the caller and is not worked out again from the spectrum.
void ColorTemp::criReport(double whiteX, double whiteZ, std::FILE* out) const
{
    const double reference = criReferenceTemperature(method);
    if (reference < 0.0)
        return;
    const auto it = illuminantSpectra().find(method);
    if (it == illuminantSpectra().end())
        return;
    const EngineSettings& settings = engineSettings();
    renderingReport(it->second.data(), reference, whiteX, whiteZ, settings.criSample, settings.verbose, out);
}

void ColorTemp::renderingReport(const double* lampSpectrum, double refTemp, double whiteX, double whiteZ,
                                int sample, bool verbose, std::FILE* out)
{
    double lampXyz[kSampleCount][3], refXyz[kSampleCount][3];
    sampleColours([lampSpectrum](double, int i) { return lampSpectrum[i]; }, lampXyz);

    double refWhiteX, refWhiteZ, x, y, z;
    // The same 4000 K split as in illuminantWhitePoint. Samples and white must come from the same
    // reference light, so each branch sets both.
    if (refTemp <= 4000.0) {
        sampleColours([refTemp](double wl, int) { return blackbodyRadiance(wl, refTemp); }, refXyz);
        blackbodyChromaticity(refTemp, x, y, z);
    } else {
        double m1, m2;
        daylightCoefficients(daylightLocusX(refTemp), m1, m2);
        sampleColours(
            [m1, m2](double, int i) {
                const double* s = ColorTempData::daylightComponents[i];
                return s[0] + m1 * s[1] + m2 * s[2];
            },
            refXyz);
        daylightChromaticity(m1, m2, x, y, z);
    }
    // From chromaticity to X and Z at Y = 1, the form adaptedLab expects.
    refWhiteX = x / y;
    refWhiteZ = (1.0 - x - y) / y;

    if (verbose) {
        double cct = 0.0;
        // A white outside Robertson's table is reported as 0.
        if (correlatedTemperature(whiteX, 1.0, whiteZ, cct) != 0)
            cct = 0.0;
        std::fprintf(out, "Correlated temperature (lamp)=%i\n", int(cct));
    }

    double lampLab[kSampleCount][3], refLab[kSampleCount][3];
    // Each set is adapted from its own white, so the difference in colour between the two lights
    // drops out and what remains is how the lamp distorts the samples.
    adaptedLab(lampXyz, whiteX, whiteZ, lampLab);
    adaptedLab(refXyz, refWhiteX, refWhiteZ, refLab);

    // Settings outside 1..20 show the nearest sample rather than read past the twenty.
    const int shown = sample < 1 ? 0 : (sample > kSampleCount ? kSampleCount - 1 : sample - 1);
    // Prints the index counted from 0: a setting of 5 prints 4 and shows the fifth sample.
    std::fprintf(out, "Color Number %i\n", sample - 1);
    std::fprintf(out, "L_refer=%2.2f a=%2.2f b=%2.2f\n", refLab[shown][0], refLab[shown][1], refLab[shown][2]);
    std::fprintf(out, "L_lamp=%2.2f al=%2.2f bl=%2.2f\n", lampLab[shown][0], lampLab[shown][1], lampLab[shown][2]);

    float R[kSampleCount];
    for (int s = 0; s < kSampleCount; ++s) {
        const double dl = refLab[s][0] - lampLab[s][0];
        const double da = refLab[s][1] - lampLab[s][1];
        const double db = refLab[s][2] - lampLab[s][2];
        const float dE = float(std::sqrt(dl * dl + da * da + db * db));
        // Identical colours score 100 and each unit of Lab distance costs 3, so a distance of 4
        // gives 88. There is no floor: beyond about 33.3 the score is negative.
        R[s] = float(100.0 - 3.0 * double(dE));
    }
    // The mean of the first eight samples only; 0.125 is 1 / 8.
    float ra = 0.0f;
    for (int s = 0; s < 8; ++s)
        ra += R[s];
    ra *= 0.125f;
    // The standard deviation, dividing by the count and not by one less: four scores of 90 and
    // four of 94 give a mean of 92 and a spread of 2.
    float spread8 = 0.0f;
    for (int s = 0; s < 8; ++s)
        spread8 += (R[s] - ra) * (R[s] - ra);
    spread8 = std::sqrt(spread8 * 0.125f);
    // This mean and its spread take in all twenty samples, the first eight included, although the
    // second line lists only the scores from the ninth on.
    float re = 0.0f;
    for (int s = 0; s < kSampleCount; ++s)
        re += R[s];
    re /= 20.0f;
    float spread20 = 0.0f;
    for (int s = 0; s < kSampleCount; ++s)
        spread20 += (R[s] - re) * (R[s] - re);
    spread20 = std::sqrt(spread20 / 20.0f);

    // The int casts cut towards zero and do not round, so 92.9 prints as 92.
    std::fprintf(out, "CRI_standard=%i CRI:1->8=%i %i %i %i %i %i %i %i  Sigma=%2.1f\n", int(ra), int(R[0]),
                 int(R[1]), int(R[2]), int(R[3]), int(R[4]), int(R[5]), int(R[6]), int(R[7]), double(spread8));
    std::fprintf(out, "CRI_QF_exten=%i CRI:9->20=%i %i %i %i %i %i %i %i %i %i %i %i Sigma=%2.1f\n", int(re),
                 int(R[8]), int(R[9]), int(R[10]), int(R[11]), int(R[12]), int(R[13]), int(R[14]), int(R[15]),
                 int(R[16]), int(R[17]), int(R[18]), int(R[19]), double(spread20));
}
