#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVariantMap>
#include <QVector>

#include <memory>

struct LightPreset;
class LightRenderCache;

// The seeded generator of one render (values 0..32767). Each render owns one, so two renders
// with one seed draw the same values whatever else runs on their threads.
class LightRandom {
public:
    void seed(quint32 value) { m_state = value; }
    quint32 state() const { return m_state; }
    int next()
    {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7fffu);
    }

private:
    quint32 m_state = 1;
};

// A light point or axis centre of the point parameters: a point, a two-item list or "x,y".
QPointF lightPointValue(const QVariant& value);

// The light axis of one render, from the light point to the axis centre, and the preset's
// object defaults.
struct LightAxis {
    QString rotateType = QStringLiteral("fix");
    double opacity = 1;
    double rotate = 0;
    double angleHead = 0;
    QPointF scale = QPointF(1, 1);
    double edgeDistance = 0;
    double axisLengthRatio = 0;
    QVariantMap defines;

    void read(const QSize& photoSize, const LightPreset& preset, const QVariantMap& parameters);
};

// Random spread of one attribute over an object's copies.
struct LightRange {
    double minimum = 0;
    double maximum = 0;
    int steps = 0;
    QString shape;
    QString mode;
    double weight = 1;
    bool enabled = false;

    double sample(double copyPosition, double defaultValue, LightRandom* random) const;
};

void readLightRange(const QVariantMap& map, const QVariantMap& defines, const QString& key, LightRange* range);
double lightAniValue(const QVariantMap& map, const QVariantMap& defines, const QString& key, double x,
                     double defaultValue);
bool applyLightScale(const QVariantMap& map, const QVariantMap& defines, QPointF* scale);

// Copies never exceed this many per object, so a preset cannot make a render run for ever.
constexpr int MaxLightCopies = 10000;

// One object of one render: its parsed attributes and the per-copy geometry.
class LightObjectState {
public:
    int pictureNumber = 0;
    int hueShift = 0;
    bool hueFromBackground = false;
    int saturationShift = 0;
    bool saturationFromBackground = false;
    int lightnessShift = 0;
    bool lightnessFromBackground = false;
    bool stretch = false;
    double stretchFactor = 1;
    double brightness = 0;
    double opacityCurve = 1;
    double rotation = 0;
    double rotateSpeed = 1;
    double anchorSpeed = 1;
    QPointF centre;
    QPointF offset;
    double opacity = 1;
    LightRange opacityRange;
    bool reflect = false;
    bool edgeGlare = false;
    bool tinted = false;
    QColor tintColor = Qt::white;
    QPointF scale = QPointF(1, 1);
    QPointF drawOffset;
    LightRange scaleRange;
    QString file;
    QString rotateType;
    double posCommon = 1, posX = 1, posY = 1;
    bool fixed = false;
    QPointF fixedPos;
    LightRange posRange, posxRange, posyRange, posangleRange, hueRange, saturationRange, lightnessRange,
        rotateRange, offsetxRange, offsetyRange;
    int number = 1;
    int copyIndex = 0;
    bool clip = false;
    bool clipEllipse = false;
    QSizeF clipSize;
    double feather = 0;
    QSize pictureSize;
    QString blend;
    double angleHead = 0;
    std::shared_ptr<QVector<int>> randomTable;
    double axisCoordinate = 0;
    LightRandom* random = nullptr;

    bool read(const QVariantMap& map, const QVariantMap& defines, const LightAxis& axis);
    void seedCopies(quint32 seed, int count);
    int copySeed(int i) const;
    double copyPosition() const;

    double sizeFactor(const QSize& photoSize, const QString& text) const;
    QPointF position(const QSize& photoSize, const QVariantMap& parameters, const QString& scaletype);
    double angle(const QSize& photoSize, const QVariantMap& parameters);
    QTransform transform(const QSize& photoSize, const QVariantMap& parameters, const QString& scaletype);
    double copyOpacity();
    void sampleBackground(const QImage& photo, const QPointF& point);

    bool hardClip() const { return clip && feather == 0; }
    QRegion clipRegion(const QSize& photoSize) const;
    double featherValue() const { return clip ? feather : 0; }
    void featherLayer(QImage* layer) const;
    bool usesEdgeGlare() const { return reflect && edgeGlare; }

    // The copy's finished picture: colour shifts, brightness and tint, cached by their values.
    QImage finishImage(const QImage& picture, int brightness, bool tintOn, quint32 tintColor,
                       LightRenderCache* cache, bool fresh);

private:
    LightRandom m_ownRandom;
    LightRandom* rng() { return random ? random : &m_ownRandom; }
};
