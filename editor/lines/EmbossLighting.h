#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QVector>

// The lighting behind the emboss style of editor objects: a distant light over the relief of a
// filled path, and the shading of a fill texture by the lit relief.
struct EmbossLightingParameters {
    double depth = 1.0;     // bump depth in pixels
    double angle = 45.0;    // light direction in degrees, clockwise on screen from +x
    double elevation = 30.0; // light elevation in degrees
    int softness = 0;       // blur of the relief in pixels
    QColor highlight = Qt::white;
    QColor shadow = Qt::black;
};

// The path filled white into the centre of a transparent image of size, lit by a distant
// diffuse light: an 8-bit light map where 128 is a surface facing the viewer.
QImage embossLighting(const QPainterPath& path, const QSize& size, const EmbossLightingParameters& parameters);

// Brightness table for -100..100: c = qRound(b / 100 * 192); entry i is qRound((c + 255) * i / 255)
// for c < 0 and qRound((255 - c) * i / 255 + c) otherwise.
QVector<int> embossBrightnessTable(int brightness);

// The premultiplied fill shaded by the light map through the brightness table (kernel
// "EmbossLightApply"); a null input gives the fill unchanged.
QImage embossApplyBrightness(const QImage& fill, const QImage& lit, int brightness);
