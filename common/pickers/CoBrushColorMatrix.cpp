/*
 * Builds a colour matrix from a hue angle and a saturation change, and runs an image's pixels
 * through it. In a matrix, each row gives one output channel: columns 0 to 3 weigh the inputs and
 * column 4 is an added offset.
 */
#include "common/pickers/CoBrushColorMatrix.h"

#include <cmath>

CoBrushColorMatrix CoBrushColorMatrix::identity()
{
    CoBrushColorMatrix r{};
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

// Hue is in degrees; 0 for both arguments gives identity. The coefficients of each colour row add
// up to 1, so greys stay as they are, apart from rounding.
CoBrushColorMatrix hueSaturationMatrix(int hue, int saturation)
{
    CoBrushColorMatrix result = CoBrushColorMatrix::identity();
    if (hue != 0) {
        const float a = float(hue) * float(M_PI) / 180.0f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        const float rot[3][3] = {
            {0.213f + c * 0.787f - s * 0.213f, 0.715f - c * 0.715f - s * 0.715f, 0.072f - c * 0.072f + s * 0.928f},
            {0.213f - c * 0.213f + s * 0.143f, 0.715f + c * 0.285f + s * 0.140f, 0.072f - c * 0.072f - s * 0.283f},
            {0.213f - c * 0.213f - s * 0.787f, 0.715f - c * 0.715f + s * 0.715f, 0.072f + c * 0.928f + s * 0.072f},
        };
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                result.m[i][j] = rot[i][j];
    }
    if (saturation != 0) {
        // In float: a stored saturation near the int limit must not wrap to a negative factor.
        const float s = (float(saturation) + 100.0f) / 100.0f;
        // At -100 s is 0 and the three rows become equal, which gives grey; at 100 s is 2.
        CoBrushColorMatrix sat = CoBrushColorMatrix::identity();
        const float rows[3][3] = {
            {0.213f + 0.787f * s, 0.715f - 0.715f * s, 0.072f - 0.072f * s},
            {0.213f - 0.213f * s, 0.715f + 0.285f * s, 0.072f - 0.072f * s},
            {0.213f - 0.213f * s, 0.715f - 0.715f * s, 0.072f + 0.928f * s},
        };
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                sat.m[i][j] = rows[i][j];
        result = concatColorMatrix(result, sat);
    }
    return result;
}

// The result applies b first and then a, so hueSaturationMatrix() changes saturation before hue.
CoBrushColorMatrix concatColorMatrix(const CoBrushColorMatrix& a, const CoBrushColorMatrix& b)
{
    CoBrushColorMatrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
        // The offset of b passes through a before it joins a's own.
        float offset = a.m[i][4];
        for (int k = 0; k < 4; ++k)
            offset += a.m[i][k] * b.m[k][4];
        r.m[i][4] = offset;
    }
    return r;
}

QImage adjustHueSaturation(const QImage& image, int hue, int saturation)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const CoBrushColorMatrix cm = hueSaturationMatrix(hue, saturation);
    // Clamps to 0 to 255 and cuts off the fraction, so 99.9 becomes 99.
    auto channel = [](float v) { return v <= 0.0f ? 0 : (v >= 255.0f ? 255 : int(v)); };
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const float r = float(qRed(line[x]));
            const float g = float(qGreen(line[x]));
            const float b = float(qBlue(line[x]));
            // The offsets are skipped because hueSaturationMatrix() leaves them 0. Alpha becomes
            // 255, so the result is opaque and a translucent pixel keeps its darker, premultiplied
            // colour.
            line[x] = qRgba(channel(cm.m[0][0] * r + cm.m[0][1] * g + cm.m[0][2] * b),
                            channel(cm.m[1][0] * r + cm.m[1][1] * g + cm.m[1][2] * b),
                            channel(cm.m[2][0] * r + cm.m[2][1] * g + cm.m[2][2] * b), 255);
        }
    }
    return out;
}
