/*
 * Holds a colour transform as four rows of five floats, one row per output channel, with the last
 * column an offset on the 0 .. 255 scale. Every setter replaces the whole matrix, so effects are
 * combined by filling separate matrices and joining them with postConcat. Values are not clamped
 * here, and results may leave 0 .. 255.
 */
#include "editor/filter/ColorMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

ColorMatrix::ColorMatrix()
{
    setIdentity();
}

void ColorMatrix::setIdentity()
{
    std::memset(m, 0, sizeof(m));
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1.0f;
}

void ColorMatrix::setDiagonal(float r, float g, float b)
{
    setIdentity();
    m[0][0] = r;
    m[1][1] = g;
    m[2][2] = b;
}

// The result applies b first and then a. It is built in a temporary, so result may be the same
// object as a or b, as postConcat relies on.
void ColorMatrix::setConcat(ColorMatrix& result, const ColorMatrix& a, const ColorMatrix& b)
{
    // Each matrix is 5 x 5 with the implied last row (0, 0, 0, 0, 1).
    float t[4][5];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 5; ++j) {
            // The implied last row contributes a's own offset only in column 4. If a doubles and
            // adds 5 while b adds 10, the joint offset is 5 + 2 * 10 = 25.
            float sum = j == 4 ? a.m[i][4] : 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            t[i][j] = sum;
        }
    }
    std::memcpy(result.m, t, sizeof(t));
}

// Adds other as the step after those already held; order matters once offsets or channel mixing
// are involved.
void ColorMatrix::postConcat(const ColorMatrix& other)
{
    setConcat(*this, other, *this);
}

void ColorMatrix::setGrayscale()
{
    setIdentity();
    for (int i = 0; i < 3; ++i) {
        m[i][0] = 0.299f;
        m[i][1] = 0.587f;
        m[i][2] = 0.114f;
    }
}

// Positive values blend towards white and negative ones towards black, at half strength. At 1 a
// channel v becomes 0.5v + 127.5, so 255 stays 255; at -1 it becomes 0.5v.
void ColorMatrix::setBrightness(float b)
{
    const float h = b * 0.5f;
    if (h < 0.0f) {
        setDiagonal(1.0f + h, 1.0f + h, 1.0f + h);
    } else {
        setDiagonal(1.0f - h, 1.0f - h, 1.0f - h);
        for (int i = 0; i < 3; ++i)
            m[i][4] = 255.0f * h;
    }
}

// Level 128 is the fixed point: with c = 0.5 it gives 1.5 * 128 - 64 = 128, and other levels move
// away from it.
void ColorMatrix::setContrast(float c)
{
    setDiagonal(1.0f + c, 1.0f + c, 1.0f + c);
    for (int i = 0; i < 3; ++i)
        m[i][4] = -128.0f * c;
}

// The weights of each row sum to 1 at any angle, so greys keep their level. The sine and cosine
// terms cancel across a row, so changing one coefficient alone would tint greys.
void ColorMatrix::setHueRotation(float degrees)
{
    const float theta = float(degrees * M_PI / 180.0);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    setIdentity();
    const float rows[3][3] = {
        {0.213f + 0.787f * c - 0.213f * s, 0.715f - 0.715f * c - 0.715f * s, 0.072f - 0.072f * c + 0.928f * s},
        {0.213f - 0.213f * c + 0.143f * s, 0.715f + 0.285f * c + 0.140f * s, 0.072f - 0.072f * c - 0.283f * s},
        {0.213f - 0.213f * c - 0.787f * s, 0.715f - 0.715f * c + 0.715f * s, 0.072f + 0.928f * c + 0.072f * s},
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = rows[i][j];
}

// 0 gives grey by luminance, 1 leaves colours as they are, and larger values push them away from
// grey. The luminance weights differ from those of setGrayscale, so the two greys are not equal.
void ColorMatrix::setSaturation(float s)
{
    const float w = 1.0f - s;
    setIdentity();
    const float rows[3][3] = {
        {0.213f * w + s, 0.715f * w, 0.072f * w},
        {0.213f * w, 0.715f * w + s, 0.072f * w},
        {0.213f * w, 0.715f * w, 0.072f * w + s},
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = rows[i][j];
}

void ColorMatrix::setInvert()
{
    setDiagonal(-1.0f, -1.0f, -1.0f);
    for (int i = 0; i < 3; ++i)
        m[i][4] = 255.0f;
}

// Turns the colour into channel gains relative to green. The lower clamp keeps green well above 0
// (67 at 1000 K), so the divisions below are defined. At 3000 K the fit gives 255, 177, 109 and
// gains of about 1.25, 0.87 and 0.53.
void ColorMatrix::setTemperature(int kelvin)
{
    // The colour of a black body at that temperature, as 8-bit RGB, from the usual curve fit.
    const int k = std::clamp(kelvin, 1000, 40000);
    const double t = k / 100.0;
    auto byte = [](double v) { return std::clamp(int(v), 0, 255); };
    int red = 255, green, blue;
    if (t > 66.0)
        red = byte(329.698727446 * std::pow(t - 60.0, -0.1332047592));
    if (t <= 66.0)
        green = byte(99.4708025861 * std::log(t) - 161.1195681661);
    else
        green = byte(288.1221695283 * std::pow(t - 60.0, -0.0755148492));
    if (t >= 66.0)
        blue = 255;
    else if (t <= 19.0)
        blue = 0;
    else
        blue = byte(138.5177312231 * std::log(t - 10.0) - 305.0447927307);
    // The fit alone gives 255, 254, 250 at 6500 K. Forcing white makes all three gains exactly 1,
    // so isIdentity holds for this neutral setting.
    if (std::abs(kelvin - 6500) < 10)
        red = green = blue = 255;

    const float r = red / 255.0f, g = green / 255.0f, b = blue / 255.0f;
    const float rho = r / g;
    const float beta = b / g;
    // Scaled so that the pixel's 0.213 / 0.715 / 0.072 luminance stays about the same.
    const float delta = r > g ? (rho - 1.0f) * 0.213f : (beta - 1.0f) * 0.072f;
    const float gamma = 1.0f - delta / 0.715f;
    setDiagonal(rho * gamma, gamma, beta * gamma);
}

// Positive values favour green, negative ones red and blue. A tint of 100 gives x = 0.25 and gains
// of 0.75, about 1.1 and 0.75; 0 gives the exact identity.
void ColorMatrix::setTint(int tint)
{
    const double x = tint / 400.0;
    setDiagonal(float(1.0 - x), float(1.0 + 0.39829240531462984 * x), float(1.0 - x));
}

// The comparison is exact, with no tolerance, so a matrix that is the identity only up to float
// rounding may not count as one.
bool ColorMatrix::isIdentity() const
{
    return *this == ColorMatrix();
}

bool ColorMatrix::operator==(const ColorMatrix& other) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j)
            if (m[i][j] != other.m[i][j])
                return false;
    return true;
}
