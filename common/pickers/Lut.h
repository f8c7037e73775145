#pragma once

#include <QRgb>
#include <QtGlobal>

// Three 256-entry tables (red, green, blue); entry i is the output level for input level i.
// Built by setHsl, the same type carries hue, saturation and lightness tables in that order.
// The tables live inside the value, so building or copying one allocates nothing.
class Lut {
public:
    Lut();
    // A null table gives the identity.
    Lut(const uchar* red, const uchar* green, const uchar* blue);
    virtual ~Lut();

    // t[i] = other.t[t[i]]: this mapping first, then the other.
    void compose(const Lut& other);
    bool isIdentity() const;
    void setBrightnessContrast(int brightness, int contrast);
    void setInvert();
    // False, with identity tables, for a negative gamma, inLow >= inHigh or outLow > outHigh in
    // any channel (alpha bytes are ignored).
    bool setLevels(QRgb inLow, QRgb inHigh, QRgb outLow, QRgb outHigh, double gammaRed, double gammaGreen,
                   double gammaBlue);
    void setHsl(int hueShift, int saturationBrightness, int lightnessBrightness, int saturationContrast,
                int lightnessContrast);

    uchar* table(int channel) { return channel == 0 ? red : (channel == 1 ? green : blue); }
    const uchar* table(int channel) const { return channel == 0 ? red : (channel == 1 ? green : blue); }

    uchar red[256];
    uchar green[256];
    uchar blue[256];
};

// Entry i = i, shared by the whole process.
const uchar* identityTable();

// Brightness lifts the black end (positive) or pulls the white end down (negative), clamped to
// +-255; contrast (clamped to +-100) then scales around 128 by (contrast + 100) / 100.
void makeBrightnessContrastTable(int brightness, int contrast, uchar* table);
// destination[i] = table[source[i]]; source and destination may be the same table.
void mapTable(const uchar* source, const uchar* table, uchar* destination);
