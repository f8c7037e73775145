#pragma once

#include <QMetaType>

// An affine colour transform of one premultiplied RGBA pixel: four rows (new red, green, blue,
// alpha) of five entries (weights of the old red, green, blue, alpha, then an offset in 8-bit
// units). Travels by value in "matrix" parameters to every band thread.
class ColorMatrix {
public:
    ColorMatrix();

    float m[4][5];

    // result = a x b (b acts first); result may be a or b.
    static void setConcat(ColorMatrix& result, const ColorMatrix& a, const ColorMatrix& b);
    // The new operation acts after everything already in this matrix.
    void postConcat(const ColorMatrix& other);

    // Each setter replaces the whole matrix; entries it does not name are the identity's.
    void setGrayscale();
    void setBrightness(float b);
    void setContrast(float c);
    void setHueRotation(float degrees);
    void setSaturation(float s);
    void setInvert();
    void setTemperature(int kelvin);
    void setTint(int tint);

    bool isIdentity() const;
    bool operator==(const ColorMatrix& other) const;
    bool operator!=(const ColorMatrix& other) const { return !(*this == other); }

private:
    void setIdentity();
    void setDiagonal(float r, float g, float b);
};

Q_DECLARE_METATYPE(ColorMatrix)
Q_DECLARE_TYPEINFO(ColorMatrix, Q_MOVABLE_TYPE);
