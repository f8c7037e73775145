#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>

// The values of one drawing-brush parameter map. The engine keeps one copy, the renderer's
// context another; both read and write maps through this one place so the keys and their
// zero values stay the same everywhere.
struct BrushDrawParameters {
    int mode = 0;
    QVariantMap internalParam;
    int drawmode = 0;
    double strength = 0.5;
    int amount = 50;
    int amountMin = 1;
    int amountMax = 100;
    bool useSpacing = true;
    int spacing = 2;
    double spaceMin = 0.01;
    double spaceMax = 2.0;
    int angle = 0;
    int aspect = 0;
    QColor color = Qt::white;
    QString path;
    int radiusMax = 250;
    int radius = 25;
    int orgRadius = 45;
    int maskType = 0;
    int opacity = 100;
    int blendMode = 0;
    int hueRange = 0;
    QVariantMap jitterParams;

    // A missing key reads as 0, false, an empty string or map, or an invalid colour.
    static BrushDrawParameters fromMap(const QVariantMap& map);
    // All 23 keys.
    QVariantMap toMap() const;

    bool paintMode() const { return drawmode != 1; }
    // Paint mode composites through a separate layer only when it changes something.
    bool usesStrokeLayer() const { return paintMode() && (opacity != 100 || blendMode != 0); }
    // Spacing interval in pixels; 0 when the map gives no usable interval.
    double interval() const;

    static double strengthFor(int amount, int amountMin, int amountMax);
};
