#pragma once

#include <QString>
#include <QtGlobal>

// Colour functions shared by the kernels; callable from any band thread.
namespace ColorUtil {

enum BlendMode {
    Normal = 0, Screen = 1, Multiply = 2, Overlay = 3, HardLight = 4, Add = 5, LinearBurn = 6, Lighten = 7,
    Darken = 8, Average = 9, Difference = 10, Negation = 11, ColorBurn = 12, ColorDodge = 13, Exclusion = 14,
    Xor = 15, SoftLight = 16, LinearLight = 17, VividLight = 18, HardMix = 19, PinLight = 20, Hue = 21,
    Saturation = 22, Color = 23, Luminosity = 24
};

int blendModeFromName(const QString& key);
quint32 blendPixel(quint32 base, quint32 top, int mode, int opacity);
int blendSelf(int level, int mode, int opacity);

void rgbToHsl(int red, int green, int blue, int* hue, int* saturation, int* lightness);
void hslToRgb(int hue, int saturation, int lightness, int* red, int* green, int* blue);
int hue(int red, int green, int blue);
int luminance(int red, int green, int blue);
void setLum(int& red, int& green, int& blue, int lum);
void rgbToYuv(int red, int green, int blue, int* y, int* cb, int* cr);
void yuvToRgb(int y, int cb, int cr, int* red, int* green, int* blue);

} // namespace ColorUtil
