#pragma once

#include "editor/filter/FilterWorker.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QOffscreenSurface;
class QOpenGLShader;
class QOpenGLShaderProgram;

// Draws a smart object's picture at the object's size: the request's "rect" gives the size and
// its "parameters" the preset's values; "name" picks the shape. The source image is ignored.
class FilterObjectSmartWorker : public FilterWorker {
public:
    using Renderer = void (*)(QImage& target, const QVariantMap& parameters, FilterObjectSmartWorker* worker);

    // Pictures beyond these are drawn smaller, keeping their shape; the object enlarges them.
    static constexpr int MaxSide = 16384;
    static constexpr qint64 MaxPixels = qint64(1) << 26;
    // More corners than this are not a polygon any longer.
    static constexpr int MaxSides = 1000;

    // Takes the shared OpenGL surface: must run on the GUI thread.
    FilterObjectSmartWorker();
    ~FilterObjectSmartWorker() override;

    QImage process(const QImage& source, const QVariantMap& request, int progressFrom, int progressTo) override;

    // The picture size of a request's rectangle: rounded, made positive, kept inside the limits.
    static QSize pictureSize(const QSizeF& size);
    // A colour parameter: a QColor as it is, an RGB number as its opaque colour, anything else
    // as Qt converts it (invalid when it cannot).
    static QColor colorValue(const QVariant& value);
    static QRgb rainbowColor(int index);

    static void renderSinglePoly(QImage& target, const QVariantMap& parameters, FilterObjectSmartWorker* worker);
    static void renderRainbowRing(QImage& target, const QVariantMap& parameters, FilterObjectSmartWorker* worker);
    static void renderModel(QImage& target, const QVariantMap& parameters, FilterObjectSmartWorker* worker);

    bool loadShaders();
    static void setLights(QOpenGLShaderProgram* program, const QVariantMap& parameters);

private:
    QHash<QString, Renderer> m_renderers;
    QOffscreenSurface* m_surface = nullptr;
    QOpenGLShader* m_vertexShader = nullptr;
    QOpenGLShader* m_fragmentShader = nullptr;
};
