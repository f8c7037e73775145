#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QVariant>
#include <QVariantMap>

// The photo of one collage region: the photo as placed, its working copy after the region's
// filters, how it is framed in the region and the state of a running swap slide. A value type;
// the region that owns it fits and draws it.
class CollageTemplateImageHolder {
public:
    CollageTemplateImageHolder() = default;
    CollageTemplateImageHolder(const CollageTemplateImageHolder& other) = default;
    CollageTemplateImageHolder& operator=(const CollageTemplateImageHolder& other) = default;
    virtual ~CollageTemplateImageHolder();

    void reset();
    // A new filter result: the framing stays when the size is unchanged. Does not fit.
    void setWorkImage(const QImage& image);
    void toggleFlip(bool horizontal);

    bool hasPhoto() const { return !m_workImage.isNull(); }
    QImage image() const { return m_image; }
    QImage workImage() const { return m_workImage; }
    int zoom() const { return m_zoom; }
    int angle() const { return m_angle; }
    bool flipX() const { return m_flipX; }
    bool flipY() const { return m_flipY; }
    double scale() const { return m_scale; }
    QRectF sourceRect() const { return m_sourceRect; }
    QPointF sourceRectOffset() const { return m_sourceRectOffset; }
    QRectF frame() const { return m_frame; }
    QPointF swapDirection() const { return m_swapDirection; }
    double swapFactor() const { return m_swapFactor; }
    bool hidden() const { return m_hidden; }
    double cacheScale() const { return m_cacheScale; }

    QVariant filterSetting(const QString& key) const { return m_filterSettings.value(key); }
    QVariantMap filterSettings() const { return m_filterSettings; }
    void setFilterSetting(const QString& key, const QVariant& value) { m_filterSettings.insert(key, value); }
    void setFilterSettings(const QVariantMap& settings) { m_filterSettings = settings; }

    // The project keys "image", "zoom", "angle", "flipX", "flipY", "sourceRect", "sourceRectOffset".
    QVariantMap toVariantMap() const;
    void fromVariantMap(const QVariantMap& map);

private:
    friend class CollageTemplate;
    friend class CollageTemplateRegion;

    QImage m_image;
    QImage m_workImage;
    QImage m_cache;
    double m_cacheScale = 0.0;
    int m_zoom = 100;
    int m_angle = 0;
    bool m_flipX = false;
    bool m_flipY = false;
    double m_scale = 1.0;
    QRectF m_sourceRect;
    QPointF m_sourceRectOffset;
    QRectF m_frame;
    QPointF m_swapDirection;
    double m_swapFactor = 0.0;
    bool m_hidden = false;
    QVariantMap m_filterSettings;
};

// The tile of empty regions ("css_bg_pattern0.png", or "css_bg_pattern0_20.png" for the variant),
// slightly darkened, kept once for the program and rebuilt when the theme path changes.
QPixmap collagePattern();
void setCollagePatternVariant(bool on);
bool collagePatternVariant();
// The darkening of the pattern: v + 1 % of v - 2.55, never below 0.
int collagePatternLevel(int v);
