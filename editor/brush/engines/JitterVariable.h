#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>

class BrushDrawRandom;
class QPainter;

// The "jitter-" values of a brush: fifteen value lists, each drawn from per dab through the
// context's random source. Used by one thread at a time (the one turning points into dabs).
class JitterVariable : public QObject {
    Q_OBJECT
public:
    enum Slot {
        Color = 0, AngleType, Angle, Opacity, ColorType, UserHue, Hue, Saturation, Lightness, Scale, Position,
        PositionX, PositionY, Count, ImageOrder, SlotCount
    };

    JitterVariable(BrushDrawRandom* random, QObject* parent = nullptr);

    void setParameters(const QVariantMap& jitterParams);
    void setHueRange(int range) { m_hueRange = range; }
    int hueRange() const { return m_hueRange; }

    const QVariantList& list(int slot) const { return m_lists[slot]; }
    bool isEmpty(int slot) const { return m_lists[slot].isEmpty(); }

    double valueInt(int slot, double fallback);
    double valueReal(int slot, double fallback);
    double maxValue(int slot) const;
    double minValue(int slot) const;

    QPointF jitterPosition(const QPointF& point, const QSizeF& size);
    QPointF applyTransform(QPainter* painter, const QPointF& point, const QSizeF& size, double baseAngle);
    QColor jitterColor(const QColor& base);
    int reachMargin(int radius) const;

    bool isFollow() const;
    int imageOrder();
    bool hasColourJitter() const;
    bool hasJitter();

private:
    double draw();
    double value(int slot, double fallback);

    QVariantList m_lists[SlotCount];
    BrushDrawRandom* m_random;
    int m_hueRange = 0;
};
