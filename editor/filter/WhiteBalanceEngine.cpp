/*
 * Converts a colour temperature and green tint into channel factors, searches for the pair that
 * neutralises a picked colour, and applies such factors with a tone curve to pixels. prepare
 * stores the settings, fills a gain table for levels 0-255 and leaves the final channel factors
 * behind; apply only reads them. It must run after prepare, because the table starts out all zero.
 */
#include "editor/filter/WhiteBalanceEngine.h"

#include "editor/filter/ColorUtil.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

WhiteBalanceMultipliers temperatureToMultipliers(double& temperature, double green)
{
    if (temperature > 12000.0)
        temperature = 12000.0;
    const double T = temperature;
    const double T2 = T * T, T3 = T2 * T;
    // Chromaticity of the daylight locus in three ranges.
    double x;
    if (T <= 4000.0)
        x = 2.7475e8 / T3 - 985980.0 / T2 + 1174.44 / T + 0.145986;
    else if (T <= 7000.0)
        x = -4.607e9 / T3 + 2.9678e6 / T2 + 99.11 / T + 0.244063;
    else
        x = -2.0064e9 / T3 + 1.9018e6 / T2 + 247.48 / T + 0.23704;
    const double y = 2.87 * x - 3.0 * x * x - 0.275;
    const float X = float(x / y);
    const float Z = float((1.0 - x - y) / y);
    // Y is taken as 1 here, so the middle term of each row stands without a variable.
    const float r = 3.24071f * X - 1.53726f - 0.498571f * Z;
    float gr = -0.969258f * X + 1.87599f + 0.0415557f * Z;
    const float b = 0.0556352f * X - 0.203996f + 1.05707f * Z;
    gr = float(gr / green);
    WhiteBalanceMultipliers m;
    // The factors are reciprocals of the light's own colour, so they cancel it. Green was divided
    // by the tint before, so a larger tint raises the green factor.
    m.red = 1.0f / r;
    m.green = 1.0f / gr;
    m.blue = 1.0f / b;
    const float smallest = std::min({m.red, m.green, m.blue});
    m.red /= smallest;
    m.green /= smallest;
    m.blue /= smallest;
    return m;
}

WhiteBalanceEstimate estimateTemperature(QRgb colour)
{
    // A channel of 0 counts as 1: the ratios below divide by red and green, and a picked colour
    // without red or green must still give finite gains.
    const double R = std::max(qRed(colour), 1);
    const double G = std::max(qGreen(colour), 1);
    const double B = qBlue(colour);
    const double ratio = B / R;
    double low = 2000.0, high = 12000.0, T = 7000.0;
    WhiteBalanceMultipliers m;
    // Bisection: red over blue grows with temperature, so a ratio that is too large moves the
    // upper bound down. The span of 10000 is halved ten times, to about 9.8, before the loop ends.
    do {
        // The conversion may write to its argument, so it gets a copy and the search bounds stay
        // untouched.
        double tested = T;
        m = temperatureToMultipliers(tested, 1.0);
        if (double(m.red) / double(m.blue) > ratio)
            high = T;
        else
            low = T;
        T = (low + high) / 2.0;
    } while (high - low > 10.0);
    WhiteBalanceEstimate estimate;
    estimate.temperature = T;
    // Solves R * red = G * green * tint for the tint, using the factors computed with a tint of 1.
    estimate.green = (double(m.red) / double(m.green)) / (G / R);
    if (!(estimate.green > 0.0))
        estimate.green = 0.001;
    return estimate;
}

WhiteBalanceEngine::WhiteBalanceEngine() : m_develop(new Develop) {}

WhiteBalanceEngine::~WhiteBalanceEngine()
{
    delete m_develop;
}

void WhiteBalanceEngine::prepare(double blackLevel, double exposure, double temperature, double green, double toe,
                                 double gammaSetting, double saturation)
{
    Develop& d = *m_develop;
    d.blackLevel = blackLevel;
    d.exposure = exposure;
    d.temperature = temperature;
    d.green = green;
    d.toe = toe;
    d.gammaSetting = gammaSetting;
    d.saturation = saturation;
    d.multipliers = temperatureToMultipliers(d.temperature, d.green);
    // These neutral values serve only the white point below; the real factors are computed again
    // at the end for apply.
    d.multipliers.red = 1.0f;
    d.multipliers.blue = 1.0f;
    if (d.clip)
        d.multipliers.green = 1.0f;

    d.blackPoint = int(d.range * d.blackLevel);
    // With a green factor of 1, exposure 1 halves the white point from 256 to 128, so level 128
    // already reaches full output.
    d.whitePoint = int(d.range / (std::pow(2.0, d.exposure) * double(d.multipliers.green)));
    if (d.whitePoint - d.blackPoint < 1)
        d.whitePoint = d.blackPoint + 1;
    // Both branches give a power of 1 at setting 1, so the curve has no jump there. Setting 2
    // gives 0.665 and setting 0 gives 2.8.
    const double power = d.gammaSetting >= 1.0 ? (2.0 - d.gammaSetting) * 0.335 + 0.665
                                               : (2.0 - d.gammaSetting) * 1.8 - 0.8;
    d.gain[0] = 0.0f;
    for (int i = 1; i < d.range && i < 256; ++i) {
        const float x = float(i - d.blackPoint) / float(d.whitePoint - d.blackPoint);
        // Below the black point x is negative, and a fractional power of it would be NaN, hence
        // the fixed 0.
        const float e = i < d.blackPoint ? 0.0f : std::pow(x, float(power)) * float(d.range - 1);
        // The toe lifts the gain of the darkest levels less, so shadows do not jump.
        d.gain[i] = float((1.0 - std::exp(-double(x) * double(x) / 0.002) * d.toe) * double(e) / double(i));
    }
    d.multipliers = temperatureToMultipliers(d.temperature, d.green);
}

QRgb WhiteBalanceEngine::apply(QRgb pixel) const
{
    const Develop& d = *m_develop;
    const int A = qAlpha(pixel);
    int R = qRed(pixel), G = qGreen(pixel), B = qBlue(pixel);
    const int lum = m_preserveLuminosity ? ColorUtil::luminance(R, G, B) : 0;
    // Bounded before rounding so that a huge factor never overflows the int conversion.
    auto scaled = [](int c, float m) {
        const float v = float(c) * m;
        return qRound(v < 1.0e6f ? (v > -1.0e6f ? v : -1.0e6f) : 1.0e6f);
    };
    const int sc[3] = {scaled(R, d.multipliers.red), scaled(G, d.multipliers.green), scaled(B, d.multipliers.blue)};
    int t = std::max({sc[0], sc[1], sc[2]});
    if (d.clip)
        t = std::min(t, d.range - 1);
    // The brightest scaled channel picks one gain for all three, which keeps their proportions
    // when saturation is 1.
    const int w = std::clamp(t, 0, 255);
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const int v = d.clip ? std::min(sc[i], d.range) : sc[i];
        // Saturation 0 puts every channel at w, which is grey; values above 1 push the channels
        // further below w.
        const double o = (w - (w - v) * d.saturation) * double(d.gain[w]);
        out[i] = o >= d.range ? 255 : (o > 0.0 ? std::min(int(o), 255) : 0);
    }
    if (m_preserveLuminosity)
        ColorUtil::setLum(out[0], out[1], out[2], lum);
    // A premultiplied channel may not exceed its alpha: with alpha 128, a result of 200 becomes
    // 128.
    R = std::clamp(out[0], 0, A);
    G = std::clamp(out[1], 0, A);
    B = std::clamp(out[2], 0, A);
    return qRgba(R, G, B, A);
}
