#pragma once

#include "common/graphics/HsvColor.h"

#include <QString>
#include <QtGlobal>

// Colour functions shared by the kernels, workers, brushes and object styles; callable from any
// band thread. Channels are ints 0..255 and hues degrees unless a function says otherwise.
namespace ColorUtil {

enum BlendMode {
    Normal = 0, Screen = 1, Multiply = 2, Overlay = 3, HardLight = 4, Add = 5, LinearBurn = 6, Lighten = 7,
    Darken = 8, Average = 9, Difference = 10, Negation = 11, ColorBurn = 12, ColorDodge = 13, Exclusion = 14,
    Xor = 15, SoftLight = 16, LinearLight = 17, VividLight = 18, HardMix = 19, PinLight = 20, Hue = 21,
    Saturation = 22, Color = 23, Luminosity = 24
};

// Distance types by which kernels pick a colour difference.
enum DeltaEType { DeltaE76 = 1, DeltaE94 = 2, DeltaE2000 = 3, DeltaECmc = 4 };

// One row of the blend-mode or composition-mode table; a row without a label is a separator.
// Labels holding a '/' are translation keys, others are shown as they are.
struct ModeRow {
    const char* label;
    const char* key;
    int mode;
};

int blendModeRowCount();
ModeRow blendModeRow(int row);
int compositionModeRowCount();
ModeRow compositionModeRow(int row);

int blendModeFromName(const QString& key);
QString blendModeName(int mode);
int blendModeAt(int row);
int compositionModeFromName(const QString& key);
QString compositionModeName(int mode);
int compositionModeAt(int row);

quint32 blendPixel(quint32 base, quint32 top, int mode, int opacity);
int blendSelf(int level, int mode, int opacity);

void rgbToHsl(int red, int green, int blue, int* hue, int* saturation, int* lightness);
void hslToRgb(int hue, int saturation, int lightness, int* red, int* green, int* blue);
float hslHue(float m1, float m2, float x);
int hue(int red, int green, int blue);
int lightness(int red, int green, int blue);

// CIE L*a*b* and XYZ (0..100 scale) against the D65 white.
void rgbToLab(int red, int green, int blue, float* L, float* a, float* b);
void labToRgb(float L, float a, float b, int* red, int* green, int* blue);
void xyzToRgb(float X, float Y, float Z, int* red, int* green, int* blue);

// Studio-range YCbCr.
void rgbToYuv(int red, int green, int blue, int* y, int* cb, int* cr);
void yuvToRgb(int y, int cb, int cr, int* red, int* green, int* blue);
void rgbToYuvFloat(int red, int green, int blue, float* y, float* u, float* v);
void yuvFloatToRgb(float y, float u, float v, int* red, int* green, int* blue);

// Fractions 0..1 through the shared CMYK conversion.
void rgbToCmyk(int red, int green, int blue, float* c, float* m, float* y, float* k);

int luminance(int red, int green, int blue);
void setLum(int& red, int& green, int& blue, int lum);

double deltaE76(float L1, float a1, float b1, float L2, float a2, float b2);
double deltaE94(float L1, float a1, float b1, float L2, float a2, float b2);
double deltaE2000(float L1, float a1, float b1, float L2, float a2, float b2);
double deltaECmc(float L1, float a1, float b1, float L2, float a2, float b2);
// The difference of the given distance type (any unknown type is CIE76).
double deltaE(int type, float L1, float a1, float b1, float L2, float a2, float b2);

// Gains T[0..100] by which a positive saturation amount multiplies the HSL saturation.
const float* saturationGainTable();
// The conversion tables, built on first use: 256 sRGB-to-linear (x 100), 1001 Lab pivots of
// t = i / 1000, 1001 values of (3.1 i / 1000) ^ (1 / 2.4).
const double* pivotRgbTable();
const double* pivotXyzTable();
const double* pow24Table();

} // namespace ColorUtil
