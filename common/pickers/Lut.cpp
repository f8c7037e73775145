/*
 * Builds and chains 256-entry byte tables, so that a per-channel adjustment becomes one lookup per
 * level. The set methods overwrite all three tables instead of adding to them; compose() is what
 * joins one mapping to another. Brightness and contrast share one builder, which setHsl() also
 * uses for its saturation and lightness tables.
 */
#include "common/pickers/Lut.h"

#include "common/math/RoundToInt.h"

#include <QtMath>

#include <cstring>

namespace {

struct IdentityTable {
    uchar entries[256];
    IdentityTable()
    {
        for (int i = 0; i < 256; ++i)
            entries[i] = uchar(i);
    }
};

const IdentityTable g_identity;

uchar clampToByte(int v)
{
    return uchar(qBound(0, v, 255));
}

// Channel bytes of a QRgb in the order of the tables.
int channelByte(QRgb rgb, int channel)
{
    return channel == 0 ? qRed(rgb) : (channel == 1 ? qGreen(rgb) : qBlue(rgb));
}

} // namespace

const uchar* identityTable()
{
    return g_identity.entries;
}

void makeBrightnessContrastTable(int brightness, int contrast, uchar* table)
{
    // Brightness moves one end of the output range and keeps the other: 50 maps 0..255 onto
    // 50..255, and -50 maps it onto 0..205.
    const int b = qBound(-255, brightness, 255);
    const int lo = qMax(b, 0);
    const int hi = 255 + qMin(b, 0);
    for (int i = 0; i < 256; ++i) {
        float v = float(i) / 255.0f * float(hi - lo) + float(lo);
        v = qBound(0.0f, v, 255.0f);
        table[i] = clampToByte(roundToInt(v));
    }
    const int c = qBound(-100, contrast, 100);
    if (c == 0)
        return;
    // The second pass works on the rounded bytes of the first. Contrast 50 gives a factor of 1.5,
    // taking 100 to 86; -100 gives 0, so every entry becomes 128.
    const float f = float(c + 100) / 100.0f;
    for (int i = 0; i < 256; ++i) {
        const float v = (float(table[i]) - 128.0f) * f + 128.0f;
        table[i] = clampToByte(roundToInt(double(v)));
    }
}

// Working in place is possible because entry i of source is read before it is written and is not
// needed again. The lookup table must be a different array from destination, or later entries
// would go through values already replaced.
void mapTable(const uchar* source, const uchar* table, uchar* destination)
{
    for (int i = 0; i < 256; ++i)
        destination[i] = table[source[i]];
}

Lut::Lut()
    : Lut(nullptr, nullptr, nullptr)
{
}

Lut::Lut(const uchar* r, const uchar* g, const uchar* b)
{
    // The tables are copied, so the caller's arrays need not outlive the constructor.
    std::memcpy(red, r ? r : identityTable(), 256);
    std::memcpy(green, g ? g : identityTable(), 256);
    std::memcpy(blue, b ? b : identityTable(), 256);
}

Lut::~Lut() = default;

void Lut::compose(const Lut& other)
{
    for (int c = 0; c < 3; ++c)
        mapTable(table(c), other.table(c), table(c));
}

bool Lut::isIdentity() const
{
    return std::memcmp(red, identityTable(), 256) == 0 && std::memcmp(green, identityTable(), 256) == 0
        && std::memcmp(blue, identityTable(), 256) == 0;
}

void Lut::setBrightnessContrast(int brightness, int contrast)
{
    makeBrightnessContrastTable(brightness, contrast, red);
    std::memcpy(green, red, 256);
    std::memcpy(blue, red, 256);
}

void Lut::setInvert()
{
    for (int i = 0; i < 256; ++i)
        red[i] = green[i] = blue[i] = uchar(255 - i);
}

bool Lut::setLevels(QRgb inLow, QRgb inHigh, QRgb outLow, QRgb outHigh, double gammaRed, double gammaGreen,
                    double gammaBlue)
{
    const double gammas[3] = {gammaRed, gammaGreen, gammaBlue};
    // Every channel is checked before any table is built, and the strict inLow < inHigh keeps the
    // division below from having a zero divisor.
    bool valid = !(gammas[0] < 0) && !(gammas[1] < 0) && !(gammas[2] < 0);
    for (int c = 0; c < 3 && valid; ++c) {
        if (channelByte(inLow, c) >= channelByte(inHigh, c) || channelByte(outLow, c) > channelByte(outHigh, c))
            valid = false;
    }
    if (!valid) {
        *this = Lut();
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        const int inLo = channelByte(inLow, c);
        const int inHi = channelByte(inHigh, c);
        const int outLo = channelByte(outLow, c);
        const int outHi = channelByte(outHigh, c);
        uchar* t = table(c);
        for (int i = 0; i < 256; ++i) {
            if (i < inLo) {
                t[i] = uchar(outLo);
            } else if (i >= inHi) {
                t[i] = uchar(outHi);
            } else {
                // Gamma is applied directly as the exponent, so values above 1 darken the middle.
                // With input 50..150, output 0..255 and gamma 2, level 100 gives 0.5, then 0.25,
                // then 63.75, stored as 63.
                float s = float(i - inLo) / float(inHi - inLo);
                if (gammas[c] != 1.0)
                    s = float(std::pow(double(s), gammas[c]));
                const float v = qBound(0.0f, s * float(outHi - outLo) + float(outLo), 255.0f);
                t[i] = uchar(int(v)); // truncated, not rounded
            }
        }
    }
    return true;
}

void Lut::setHsl(int hueShift, int saturationBrightness, int lightnessBrightness, int saturationContrast,
                 int lightnessContrast)
{
    // Hue wraps round the 256 levels. Reducing the shift first prevents overflow, and adding 256
    // repairs the negative remainder: level 10 shifted by -20 gives -10, then 246.
    for (int i = 0; i < 256; ++i)
        red[i] = uchar(((i + hueShift % 256) % 256 + 256) % 256);
    makeBrightnessContrastTable(saturationBrightness, saturationContrast, green);
    makeBrightnessContrastTable(lightnessBrightness, lightnessContrast, blue);
}
