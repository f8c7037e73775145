#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QGradient>
#include <QLinearGradient>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

// Renderers that turn a multi-stop gradient into a colour or an alpha for a pixel or for a
// position along the ramp. Set up once (setters, then prepare), then read-only: the filter
// kernels evaluate one renderer from all their band threads at once.
namespace CoGradientPolyEngine {

// One stop of a colour or an opacity ramp as the gradient editor and ".grd" files keep it.
struct SliderHandle {
    float location = 0.0f; // percent along the ramp, 0..100
    int midpoint = 0;      // -50..50: where the blend from the previous stop reaches half; 0 = halfway
    QColor color;          // colour stops are opaque; opacity stops are white with the opacity as alpha
};
using vSliderHandle = QVector<SliderHandle>;

// One preset of the multi-stop gradient editor, as read from a ".grd" file.
struct GradientPreset {
    QString name;
    int row = 0;
    int column = 0;
    // The last gradient read from one file; the grid draws a separator after it.
    bool lastOfFile = false;
    vSliderHandle colorStops;
    vSliderHandle opacityStops;
    // QGradient's own default constructor leaves its spread unset; a linear one is a clean holder.
    QGradient previewGradient = QLinearGradient();
    QGradient colorGradient = QLinearGradient();
    QGradient opacityGradient = QLinearGradient();
};

// One preset of the gradient editor's grid, with where the grid draws it.
struct GradientItem : GradientPreset {
    QRect cell;
    QRect swatch;
    QRect separator;
    QImage swatchImage;
};

// Registers vSliderHandle and QList<GradientItem> for QVariant and queued signals; safe to repeat.
void registerMetaTypes();

// A gradient with a stop per handle, plus a stop at every midpoint that is not halfway.
QGradient gradientFromHandles(const vSliderHandle& handles);
// One handle per stop, midpoint 0.
vSliderHandle handlesFromGradient(const QGradient& gradient);
// The colours of the first ramp with the alphas of the second.
QGradient mergeGradients(const QGradient& color, const QGradient& opacity);
// Every stop becomes the tint at the stop's own grey level, opaque.
QGradient tintGradient(const QGradient& gradient, const QColor& tint);
void tintHandles(vSliderHandle& handles, const QColor& tint);
QGradient tintAndMerge(const QGradient& color, const QGradient& opacity, const QColor& tint);
// Moves an 8-bit colour to the luminosity lum (0..255) and clips it back into range without
// changing its hue: the non-separable SetLum step of the colour blend modes.
void setLum(int& red, int& green, int& blue, int luminance);
// Hue in degrees, saturation and brightness 0..255.
QColor hsbToRgb(int hue, int saturation, int brightness);

class FilterGradient {
public:
    explicit FilterGradient(const QGradient& gradient);
    virtual ~FilterGradient();

    // Ramp position of pixel (x, y) with reverse applied; may lie outside 0..1.
    virtual double position(int x, int y) const = 0;
    // Derives the shape's geometry from the stored fields; called once, before evaluating.
    virtual void prepare() = 0;

    void setRect(const QPointF& start, const QPointF& end);
    void setAngle(double degrees);
    void setScale(double percent);
    void setCenter(const QPointF& fractions);

    QColor colorAt(double t) const;
    int alphaAtPosition(double t) const;
    int alphaAt(double t) const { return alphaAtPosition(t); }
    int alphaAt(int x, int y) const { return alphaAtPosition(position(x, y)); }

    // Plain settings and geometry; callers assign smoothness (0..1) and reverse directly.
    QEasingCurve easing;
    QPointF startPoint;
    QPointF endPoint;
    QRectF rect;
    double lengthSquared = 0;
    double length = 0;
    double angle = 0;
    QPointF center;
    QPointF centerPos{0.5, 0.5};
    double radius = 0;
    double scale = 100;
    bool reverse = false;
    double firstPos = 0;
    QColor firstColor;
    double lastPos = 0;
    QColor lastColor;
    double smoothness = 1.0;
    QPointF offset;
    QGradient gradient;
    QGradientStops stops;
    int stopCount = 0;

protected:
    // Centre offset of the prepared shape from the rectangle's middle, in pixels.
    void prepareOffset();
    // Takes the stops' channels for the blend; the constructor and every prepare() call it.
    void prepareStops();

private:
    // The segment i, i + 1 holding t with its blend fraction u, or -1 when none holds it.
    int segmentAt(double t, double* u) const;
    // The easing curve's value for progress u.
    double eased(double u) const;

    struct FastStop {
        double pos, invSpan, r, g, b, a;
    };
    // The taken channels when they still belong to `stops` and cover n stops, else nullptr.
    const FastStop* fastStops(int n) const;
    QVector<FastStop> m_fast;
    const void* m_fastKey = nullptr;
    bool m_quadEasing = false;
    int m_firstAlpha = 255;
    int m_lastAlpha = 255;
    int m_constantAlpha = -1; // the alpha of every stop when they share one, else -1
};

class FilterLinearGradient : public FilterGradient {
public:
    explicit FilterLinearGradient(const QGradient& gradient) : FilterGradient(gradient) {}
    double position(int x, int y) const override;
    void prepare() override;

protected:
    // Signed distance along the line as a fraction of its length, before reverse.
    double linearPosition(int x, int y) const;

private:
    QPointF m_start;              // start of the line with the centre offset
    QPointF m_direction;          // end minus start
    double m_invLengthSquared = 0; // 0 for a line without length
};

class FilterRadialGradient : public FilterGradient {
public:
    explicit FilterRadialGradient(const QGradient& gradient) : FilterGradient(gradient) {}
    double position(int x, int y) const override;
    void prepare() override;

private:
    double m_invRadius = 0; // 0 without a radius
};

class FilterAngleGradient : public FilterGradient {
public:
    explicit FilterAngleGradient(const QGradient& gradient) : FilterGradient(gradient) {}
    double position(int x, int y) const override;
    void prepare() override;
};

class FilterReflectGradient : public FilterLinearGradient {
public:
    explicit FilterReflectGradient(const QGradient& gradient) : FilterLinearGradient(gradient) {}
    double position(int x, int y) const override;
};

class FilterGradientMap : public FilterGradient {
public:
    explicit FilterGradientMap(const QGradient& gradient) : FilterGradient(gradient) {}
    double position(int x, int y) const override;
    void prepare() override;
};

} // namespace CoGradientPolyEngine

Q_DECLARE_METATYPE(CoGradientPolyEngine::SliderHandle)
Q_DECLARE_METATYPE(CoGradientPolyEngine::vSliderHandle)
Q_DECLARE_METATYPE(CoGradientPolyEngine::GradientItem)
Q_DECLARE_METATYPE(QList<CoGradientPolyEngine::GradientItem>)
