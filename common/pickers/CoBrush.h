#pragma once

#include "common/pickers/CoGradientData.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QPoint>
#include <QSizeF>
#include <QString>

// How an area is filled: a solid colour, a tiled SVG pattern, a tiled texture photo, a gradient
// or nothing, with an opacity for the whole fill (applied by whoever paints). Stored as one text
// of percent-encoded key=value pairs; turned into a QBrush only when painting. The tile caches
// are shared by all threads, so filter workers may paint fills too.
class CoBrush {
public:
    enum Type { Color = 0, Pattern = 1, Texture = 2, Gradient = 3, Transparent = 4 };

    CoBrush();
    CoBrush(const QColor& color, const QString& pattern, int opacity);
    explicit CoBrush(const QString& text);
    CoBrush(const CoBrush& other) = default;
    CoBrush& operator=(const CoBrush& other) = default;
    virtual ~CoBrush();

    bool operator==(const CoBrush& other) const;
    bool operator!=(const CoBrush& other) const { return !(*this == other); }

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QString pattern() const { return m_pattern; }
    void setPattern(const QString& path) { m_pattern = path; }
    double patternScale() const { return m_patternScale; }
    void setPatternScale(double scale) { m_patternScale = scale; }
    QPoint patternOffset() const { return m_patternOffset; }
    void setPatternOffset(const QPoint& offset) { m_patternOffset = offset; }
    int patternAngle() const { return m_patternAngle; }
    void setPatternAngle(int angle) { m_patternAngle = angle; }
    QString texture() const { return m_texture; }
    void setTexture(const QString& path) { m_texture = path; }
    double textureScale() const { return m_textureScale; }
    void setTextureScale(double scale) { m_textureScale = scale; }
    QPoint textureOffset() const { return m_textureOffset; }
    void setTextureOffset(const QPoint& offset) { m_textureOffset = offset; }
    int textureAngle() const { return m_textureAngle; }
    void setTextureAngle(int angle) { m_textureAngle = angle; }
    int textureHue() const { return m_textureHue; }
    void setTextureHue(int hue) { m_textureHue = hue; }
    int textureSaturation() const { return m_textureSaturation; }
    void setTextureSaturation(int saturation) { m_textureSaturation = saturation; }
    CoGradientData gradient() const { return m_gradient; }
    void setGradient(const CoGradientData& gradient) { m_gradient = gradient; }
    int opacity() const { return m_opacity; }
    void setOpacity(int opacity) { m_opacity = opacity; }

    QString toString() const;
    // Overwrites every field; never fails (unreadable parts give defaults or 0).
    void fromString(const QString& text);

    // The brush for an area of this size, its origin at the area's centre. Textures and gradients
    // use fitSize instead when it is not empty. "-nop." textures reset their scale and offset.
    // On the window's thread a tile of a user's file not decoded yet comes from the pool
    // (CoBrushTiles): a paint that repaints on tileReady gets the fill's colour meanwhile.
    QBrush toQBrush(const QSizeF& size, const QSizeF& fitSize = QSizeF());
    // Whether the tile toQBrush(size) paints with is decoded already, so that asking for it
    // costs nothing; true for fills without a tile.
    bool isTileReady(const QSizeF& size) const;
    // The same fill in one colour (gradients keep their opacity ramp).
    QBrush toQBrush(const QColor& color, const QSizeF& size, const QSizeF& fitSize);
    // A picker's picture of the fill. With tilePending given, a user's tile not yet decoded is
    // painted as the fill's colour while the pool decodes it, and tilePending says so: the
    // caller draws the preview again on CoBrushTiles::tileReady.
    void drawPreview(const QSize& size, QImage* preview, QImage* disabled, bool* tilePending = nullptr);

    static void setPatternPath(const QString& path);
    static QString patternPath();
    static void setDefaultPattern(const QString& path);
    static void setTexturePath(const QString& path);
    static QString texturePath();
    static void setDefaultTexture(const QString& path);
    static QString patternFile(const QString& path);
    static QString textureFile(const QString& path);
    static QImage patternImage(const QString& path, const QSize& tileSize);
    static QImage textureImage(const QString& path, int hue, int saturation);

    // Tiles are never made larger than this on a side; a larger request is drawn scaled.
    static constexpr int MaxTileSide = 4096;

private:
    QBrush fallbackBrush() const;

    int m_type = Color;
    QColor m_color = QColor(255, 255, 255, 255);
    QString m_pattern;
    double m_patternScale = 1.0;
    QPoint m_patternOffset;
    int m_patternAngle = 0;
    QString m_texture;
    double m_textureScale = 1.0;
    QPoint m_textureOffset;
    int m_textureAngle = 0;
    int m_textureHue = 0;
    int m_textureSaturation = 0;
    CoGradientData m_gradient;
    int m_opacity = 255;
};

Q_DECLARE_METATYPE(CoBrush)
