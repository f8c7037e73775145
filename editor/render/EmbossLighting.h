#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QVector>

// Settings of the emboss chain that turns a mask's alpha into a lit grey relief.
struct EmbossLightParams {
    double length = 0;         // blur radius and relief depth, pixels at the mask's resolution
    float angle = 0;           // light azimuth in degrees
    float altitude = 0;        // light elevation in degrees
    double softness = 0;       // percent: 100 flattens the relief, negative values deepen it
    QColor shadowColor = Qt::black;
    QColor highlightColor = Qt::white;
    bool transparentOutside = false; // outside the mask counts as low (true) or high (false)
    bool lightOnly = false;    // plain grey from the intensity, colours ignored
};

// The emboss style of editor objects: a bump of depth pixels lit from azimuth angle at 30
// degrees, softened by softness percent, black to white, the outside low.
EmbossLightParams objectEmbossParams(double depth, double angle, double softness);

// Brightness table of applyEmbossLight: c = round(b / 100 * 192); entry i is
// round((255 - c) * i / 255 + c) for c >= 0, round((c + 255) * i / 255) otherwise, within 0..255.
QVector<int> embossBrightnessTable(int brightness);

// The size the chain works a mask of size at, and its reduction c: halved (the width plus 2)
// while both sides exceed 720.
QSize embossWorkingSize(const QSize& size, int* factor);

// The mask's (ARGB32) relief lit by a distant light, as an 8-bit grey image of the mask's size.
// Masks with both sides above 720 are worked on at 1/2, 1/4, ... of their size.
QImage buildEmbossLightMap(const QImage& mask, const EmbossLightParams& params);
// The path, centred in an image of size, as the mask of buildEmbossLightMap.
QImage embossPathLightMap(const QPainterPath& path, const QSize& size, const EmbossLightParams& params);
// A copy of image whose HSV values follow the light map (128 neutral) through the brightness
// table of brightness percent.
QImage applyEmbossLight(const QImage& image, const QImage& lightMap, int brightness);

// The image's alpha blurred by radius into w x h floats; outside the image counts as outside.
QByteArray blurredAlphaHeights(const QImage& image, double radius, int outside);
// Three box passes per direction approximating a Gaussian; the result ends in buffer.
void boxBlurThreePass(QByteArray& buffer, QByteArray& scratch, unsigned int boxX, unsigned int boxY, int lineStride,
                      const QSize& size);
void runBoxBlurPass(const QByteArray& source, QByteArray& destination, unsigned int box, int left, int right,
                    int stride, int lineStride, int effectWidth, int effectHeight);
// Colours the target from the intensities in byte 0 of each height cell.
void blendEmbossLight(QImage& target, const QByteArray& heights, const EmbossLightParams& params);
