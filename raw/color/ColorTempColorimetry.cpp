// The spectral colorimetry of ColorTemp: chromaticities of spectra, Planck's law, the CIE
// daylight locus, Robertson's correlated temperature and the adaptation towards D50.
#include "raw/color/ColorTemp.h"

#include "raw/color/ColorTempData.h"

#include <cfloat>
#include <cmath>

namespace {

// Robertson's isotemperature lines: reciprocal temperature (1/K), u, v, slope. The first
// reciprocal is the smallest normal double rather than 0, so 1 / r stays finite.
constexpr double kRobertson[31][4] = {
    {DBL_MIN, 0.18006, 0.26352, -0.24341}, {10e-6, 0.18066, 0.26589, -0.25479},
    {20e-6, 0.18133, 0.26846, -0.26876},   {30e-6, 0.18208, 0.27119, -0.28539},
    {40e-6, 0.18293, 0.27407, -0.30470},   {50e-6, 0.18388, 0.27709, -0.32675},
    {60e-6, 0.18494, 0.28021, -0.35156},   {70e-6, 0.18611, 0.28342, -0.37915},
    {80e-6, 0.18740, 0.28668, -0.40955},   {90e-6, 0.18880, 0.28997, -0.44278},
    {100e-6, 0.19032, 0.29326, -0.47888},  {125e-6, 0.19462, 0.30141, -0.58204},
    {150e-6, 0.19962, 0.30921, -0.70471},  {175e-6, 0.20525, 0.31647, -0.84901},
    {200e-6, 0.21142, 0.32312, -1.0182},   {225e-6, 0.21807, 0.32909, -1.2168},
    {250e-6, 0.22511, 0.33439, -1.4512},   {275e-6, 0.23247, 0.33904, -1.7298},
    {300e-6, 0.24010, 0.34308, -2.0637},   {325e-6, 0.24792, 0.34655, -2.4681},
    {350e-6, 0.25591, 0.34951, -2.9641},   {375e-6, 0.26400, 0.35200, -3.5814},
    {400e-6, 0.27218, 0.35407, -4.3633},   {425e-6, 0.28039, 0.35577, -5.3762},
    {450e-6, 0.28863, 0.35714, -6.7262},   {475e-6, 0.29685, 0.35823, -8.5955},
    {500e-6, 0.30505, 0.35907, -11.324},   {525e-6, 0.31320, 0.35968, -15.628},
    {550e-6, 0.32129, 0.36011, -23.325},   {575e-6, 0.32931, 0.36038, -40.770},
    {600e-6, 0.33724, 0.36051, -116.45},
};

// Takes XYZ to the cone-like responses in which adaptation scales each channel on its own. The
// inverse and kD50Response are worked out from this matrix, so a change here needs both
// recomputed.
constexpr double kCat02[3][3] = {{0.7328, 0.4296, -0.1624}, {-0.7036, 1.6975, 0.0061}, {0.0030, 0.0136, 0.9834}};
constexpr double kCat02Inverse[3][3] = {
    {1.09612382083551, -0.278869000218287, 0.182745179382773},
    {0.454369041975359, 0.4735331543070412, 0.0720978037172291},
    {-0.009627608738442936, -0.00569803121611342, 1.01532563995454}};
// CAT02 response of d50White.
constexpr double kD50Response[3] = {1.0025695190403199, 1.0238352113621199, 0.82725863920318};

// Sums S(lambda) against the observer over the grid, the loop the whole subsystem uses.
template <typename Spectrum>
void chromaticityOf(Spectrum s, double& x, double& y, double& z)
{
    double X = 0.0, Y = 0.0, Z = 0.0;
    // The steps of 5 are exact in a double, and the limit of 830.1 lets 830 in, so i runs from 0
    // to 96. The step width is left out because it cancels in the division by the sum, as does the
    // scale of the spectrum: a table in percent gives the same chromaticity. The sum must not be
    // zero.
    for (double wl = 350.0; wl < 830.1; wl += 5.0) {
        const int i = int((wl - 350.0) / 5.0);
        const double v = s(wl, i);
        X += v * ColorTempData::cieObserver1931[i][0];
        Y += v * ColorTempData::cieObserver1931[i][1];
        Z += v * ColorTempData::cieObserver1931[i][2];
    }
    const double sum = X + Y + Z;
    x = X / sum;
    y = Y / sum;
    z = Z / sum;
}

} // namespace

// kD50Response is the CAT02 response of these numbers and the report's Lab divides by them, so the
// three must change together.
const double ColorTemp::d50White[3] = {0.9646019585, 1.0, 0.8244507152};

void ColorTemp::spectrumChromaticity(const double* spectrum, double& x, double& y, double& z)
{
    chromaticityOf([spectrum](double, int i) { return spectrum[i]; }, x, y, z);
}

double ColorTemp::blackbodyRadiance(double wavelengthNm, double temp)
{
    // Planck's law wants metres. At 560 nm and 2856 K the exponent is about 9.0.
    const double lambda = wavelengthNm * 1e-9;
    return 3.7417715247e-16 / std::pow(lambda, 5) / (std::exp(0.01438786 / (lambda * temp)) - 1.0);
}

void ColorTemp::blackbodyChromaticity(double temp, double& x, double& y, double& z)
{
    chromaticityOf([temp](double wl, int) { return blackbodyRadiance(wl, temp); }, x, y, z);
}

// Two cubics in 1 / temp that meet at 7000 K, where both give about 0.3054; 6500 K gives about
// 0.3128. The callers here use it only above 4000 K, leaving lower temperatures to the blackbody.
double ColorTemp::daylightLocusX(double temp)
{
    const double t = temp, t2 = t * t, t3 = t2 * t;
    if (t <= 7000.0)
        return -4.607e9 / t3 + 2967800.0 / t2 + 99.11 / t + 0.244063;
    return -2.0064e9 / t3 + 1901800.0 / t2 + 247.48 / t + 0.23704;
}

void ColorTemp::daylightCoefficients(double xD, double& m1, double& m2)
{
    // The daylight locus gives y as a parabola in x. For xD = 0.3128, yD is about 0.3292, m1 about
    // -0.297 and m2 about -0.688.
    const double yD = -3.0 * xD * xD + 2.87 * xD - 0.275;
    const double m = 0.0241 + 0.2562 * xD - 0.7341 * yD;
    m1 = (-1.3515 - 1.7703 * xD + 5.9114 * yD) / m;
    m2 = (0.03 - 31.4424 * xD + 30.0717 * yD) / m;
}

void ColorTemp::daylightChromaticity(double m1, double m2, double& x, double& y, double& z)
{
    // The weights m1 and m2 apply to every grid sample, so the daylight spectrum is rebuilt on the
    // fly and never stored.
    chromaticityOf(
        [m1, m2](double, int i) {
            const double* s = ColorTempData::daylightComponents[i];
            return s[0] + m1 * s[1] + m2 * s[2];
        },
        x, y, z);
}

int ColorTemp::correlatedTemperature(double X, double Y, double Z, double& temp)
{
    // Black has no chromaticity, and the division below would be by zero.
    if (X < 1e-20 && Y < 1e-20 && Z < 1e-20)
        return -1;
    // CIE 1960 u, v, the plane in which the isotemperature lines are tabulated.
    const double denominator = X + 15.0 * Y + 3.0 * Z;
    const double u = 4.0 * X / denominator;
    const double v = 6.0 * Y / denominator;
    double previous = 0.0;
    for (int i = 0; i < 31; ++i) {
        const double* line = kRobertson[i];
        // The sign tells on which side of the line the point lies; the temperature is between two
        // neighbouring lines where it flips.
        const double d = (v - line[2]) - line[3] * (u - line[1]);
        // Zero counts as the positive side.
        if (i > 0 && ((d < 0.0 && previous >= 0.0) || (d >= 0.0 && previous < 0.0))) {
            const double* before = kRobertson[i - 1];
            // Dividing by the root turns each offset into a true distance from its line, so lines
            // of different slope can be compared. The two have opposite signs, or b alone is zero,
            // so a - b is never zero and p stays in 0..1.
            const double a = previous / std::sqrt(1.0 + before[3] * before[3]);
            const double b = d / std::sqrt(1.0 + line[3] * line[3]);
            const double p = a / (a - b);
            // Interpolates in reciprocal temperature: p = 0.2 between 150e-6 and 175e-6 gives
            // 155e-6, about 6452 K.
            temp = 1.0 / (before[0] + p * (line[0] - before[0]));
            return 0;
        }
        previous = d;
    }
    // No sign change: the point lies beyond the table's ends, the warm one being 1 / 600e-6, about
    // 1667 K.
    return -1;
}

void ColorTemp::adaptationToD50(double X, double Y, double Z, double& m00, double& m01, double& m02, double& m10,
                                double& m11, double& m12, double& m20, double& m21, double& m22, double degree)
{
    double source[3];
    for (int k = 0; k < 3; ++k)
        source[k] = kCat02[k][0] * X + kCat02[k][1] * Y + kCat02[k][2] * Z;
    // Each response is scaled by D50 over source, so the source white lands on d50White. No source
    // response may be zero.
    double scaled[3][3];
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            scaled[k][j] = kCat02[k][j] / source[k] * kD50Response[k];
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = kCat02Inverse[i][0] * scaled[0][j] + kCat02Inverse[i][1] * scaled[1][j]
                + kCat02Inverse[i][2] * scaled[2][j];
    // The outputs in row-major order. A degree of 0 gives the identity and 1 the full adaptation;
    // at 0.5 a diagonal 1.1 becomes 1.05 and an off-diagonal 0.2 becomes 0.1.
    double* out[9] = {&m00, &m01, &m02, &m10, &m11, &m12, &m20, &m21, &m22};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            *out[i * 3 + j] = i == j ? (r[i][j] - 1.0) * degree + 1.0 : r[i][j] * degree;
}
