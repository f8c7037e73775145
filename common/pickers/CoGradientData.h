#pragma once

#include <QBrush>
#include <QColor>
#include <QGradient>
#include <QMetaType>
#include <QString>
#include <QVariant>

// One gradient fill as the user sets it up: a duo blend of two colours, a mono grey ramp tinted
// with one colour, or a poly ramp of colour stops, each with an opacity ramp; shaped by style
// (linear, radial, angular, reflected), angle, scale and offsets, recoloured by hue and
// saturation. Stored as a map or as one percent-encoded key=value text.
class CoGradientData {
public:
    CoGradientData();

    bool operator==(const CoGradientData& other) const;
    bool operator!=(const CoGradientData& other) const { return !(*this == other); }

    bool isEnabled() const { return m_enabled; }
    int type() const { return m_type; }
    QColor duoColor0() const { return m_duoColor0; }
    QColor duoColor1() const { return m_duoColor1; }
    QString duoCurve() const { return m_duoCurve; }
    QColor monoColor() const { return m_monoColor; }
    void monoGradients(QGradient* color, QGradient* opacity) const;
    void polyGradients(QGradient* color, QGradient* opacity) const;
    int style() const { return m_style; }
    int angle() const { return m_angle; }
    int scale() const { return m_scale; }
    int offsetX() const { return m_offsetX; }
    int offsetY() const { return m_offsetY; }
    int hue() const { return m_hue; }
    int saturation() const { return m_saturation; }
    bool isReversed() const { return m_reverse; }
    // Duo stop index to palette index, from the duo curve's red table.
    const unsigned char* duoTable() const { return m_duoTable; }
    // The derived stops are rebuilt on the next stops().
    bool isChanged() const { return m_changed; }

    void setEnabled(bool on);
    void setType(int type);
    void setDuoColor0(const QColor& color);
    void setDuoColor1(const QColor& color);
    void setDuoCurve(const QString& path);
    void setMonoColor(const QColor& color);
    void setMonoGradients(const QGradient& color, const QGradient& opacity);
    void setPolyGradients(const QGradient& color, const QGradient& opacity);
    void setStyle(int style);
    void setAngle(int angle);
    void setScale(int scale);
    void setOffsetX(int offset);
    void setOffsetY(int offset);
    void setHue(int hue);
    void setSaturation(int saturation);
    void setReverse(bool on);

    QVariant toVariant() const;
    void fromVariant(const QVariant& value);
    QString toString() const;
    void fromString(const QString& text);

    static int styleFromName(const QString& name);
    static QString styleName(int style);

    // Derived values; they fill the caches, so a value is not shared between threads.
    QGradientStops stops();
    QBrush toBrush(const QRectF& rect);
    QBrush toBrush(const QColor& color, const QRectF& rect);
    QGradient toLinearGradient();
    QGradientStops buildDuoStops(const QColor& c0, const QColor& c1) const;

private:
    QBrush brushOf(QGradientStops stops, const QRectF& rect) const;

    bool m_enabled = false;
    int m_type = 0;
    QColor m_duoColor0;
    QColor m_duoColor1;
    QString m_duoCurve;
    QColor m_monoColor;
    QGradient m_monoColorGradient;
    QGradient m_monoOpacityGradient;
    QGradient m_monoCache;
    QGradient m_polyColorGradient;
    QGradient m_polyOpacityGradient;
    QGradient m_polyCache;
    int m_style = 0;
    int m_angle = 0;
    int m_scale = 100;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_hue = 0;
    int m_saturation = 0;
    bool m_reverse = false;
    unsigned char m_duoTable[256];
    QGradientStops m_duoStops;
    bool m_changed = true;
};

Q_DECLARE_METATYPE(QGradient)
Q_DECLARE_METATYPE(CoGradientData)

QGradient defaultMonoColorGradient();
QGradient defaultOpacityGradient();
QGradient defaultPolyColorGradient();

// Each stop becomes the tint at the stop's grey level (luminosity blend), opaque.
QGradient tintGradient(const QGradient& gradient, const QColor& tint);
// Colours of the colour gradient with the alphas of the opacity gradient, at the positions of both.
QGradient mergeColorOpacityGradients(const QGradient& color, const QGradient& opacity);
QGradient monoGradient(const QGradient& colorGradient, const QGradient& opacityGradient, const QColor& tint);
QGradientStops adjustStopsHueSaturation(const QGradientStops& stops, int hue, int saturation);
// Extra stops at one-percent steps along an in-out quadratic ease between neighbours.
QGradientStops smoothStops(const QGradientStops& stops);
