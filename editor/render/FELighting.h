#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <functional>

// Diffuse lighting of a float height map by one distant light, after the filter-effect lighting
// of the W3C Filter Effects (feDiffuseLighting with feDistantLight). The heights are alpha values
// 0..255; the intensities end up in byte 0 of each height's 4-byte cell.
namespace WebCore {

class FELighting;

// The record the "DrawLight" bands share: heights in, one intensity byte per pixel out.
struct LightingData {
    const QByteArray* heights = nullptr;
    QByteArray intensities;
    QByteArray* output = nullptr;
    float scaledSurfaceScale = 0;
    int rowStride = 0;
    int lastColumn = 0;
    int lastRow = 0;
};

struct PaintingData {
    float lightVector[3] = {0, 0, 0};
    float colorVector[3] = {0, 0, 0};
    float lightVectorLength = 0;
};

class Filter {
public:
    Filter() = default;
    explicit Filter(const QTransform& absoluteTransform);
    virtual ~Filter();

    virtual bool isSVGFilter() const { return false; }
    virtual QSizeF scaledByFilterResolution(QSizeF size) const;
    virtual QRectF sourceImageRect() const = 0;
    virtual QRectF filterRegion() const = 0;

    QSizeF filterResolution() const { return m_filterResolution; }
    void setFilterResolution(const QSizeF& resolution) { m_filterResolution = resolution; }
    const QTransform& absoluteTransform() const { return m_absoluteTransform; }
    float filterScale() const { return m_filterScale; }
    void setFilterScale(float scale) { m_filterScale = scale; }

private:
    QImage m_sourceImage;
    QSizeF m_filterResolution = QSizeF(0, 0);
    QTransform m_absoluteTransform;
    float m_filterScale = 1.0f;
};

class SVGFilter : public Filter {
public:
    SVGFilter(const QTransform& absoluteTransform, const QRectF& sourceDrawingRegion, const QRectF& targetBoundingBox,
              const QRectF& filterRegion, bool effectBoundingBoxMode);

    bool isSVGFilter() const override { return true; }
    QSizeF scaledByFilterResolution(QSizeF size) const override;
    QRectF sourceImageRect() const override { return m_sourceDrawingRegion; }
    QRectF filterRegion() const override { return m_absoluteFilterRegion; }

private:
    QRectF m_sourceDrawingRegion;
    QRectF m_targetBoundingBox;
    QRectF m_absoluteFilterRegion;
    QRectF m_filterRegion;
    bool m_effectBoundingBoxMode;
};

class FilterEffect {
public:
    explicit FilterEffect(Filter* filter);
    virtual ~FilterEffect();

    virtual void hook() {}
    virtual void determineAbsolutePaintRect();
    virtual int kind() const { return 0; }
    virtual void setOperatingColorSpace(int space) { m_operatingColorSpace = space; }
    virtual void setResultColorSpace(int space) { m_resultColorSpace = space; }
    virtual QString describe(int indent, const QString& text) const;
    virtual QString effectName() const = 0;
    virtual bool isCapable() const { return true; }
    virtual void platformApplySoftware() = 0;

    Filter* filter() const { return m_filter; }
    const QRect& absolutePaintRect() const { return m_absolutePaintRect; }
    void setAbsolutePaintRect(const QRect& rect) { m_absolutePaintRect = rect; }
    const QRectF& maxEffectRect() const { return m_maxEffectRect; }
    void setMaxEffectRect(const QRectF& rect) { m_maxEffectRect = rect; }
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool on) { m_clipsToBounds = on; }
    int operatingColorSpace() const { return m_operatingColorSpace; }
    int resultColorSpace() const { return m_resultColorSpace; }
    QList<FilterEffect*>& inputEffects() { return m_inputEffects; }

    // floor(x), floor(y) to ceil(right), ceil(bottom), each converted with saturation.
    static QRect enclosingIntRect(const QRectF& rect);
    static int saturatedInt(double value);

private:
    Filter* m_filter;
    QList<FilterEffect*> m_inputEffects;
    QByteArray* m_imageResult = nullptr;
    QByteArray* m_unmultipliedResult = nullptr;
    QByteArray* m_premultipliedResult = nullptr;
    QRect m_absolutePaintRect;
    QRectF m_maxEffectRect;
    bool m_clipsToBounds = true;
    int m_operatingColorSpace = 1;
    int m_resultColorSpace = 0;
};

class LightSource {
public:
    explicit LightSource(int kind)
        : m_kind(kind)
    {
    }
    virtual ~LightSource() = default;

    struct ComputedLighting {
        float lightVector[3];
        float colorVector[3];
        float lightVectorLength;
    };

    virtual void preparePaintingData(const FELighting& effect, PaintingData& paintingData) const = 0;
    virtual ComputedLighting lightingAt(const PaintingData& paintingData, float x, float y, float z) const = 0;
    virtual bool setAzimuth(float) { return false; }
    virtual bool setElevation(float) { return false; }
    virtual bool setX(float) { return false; }
    virtual bool setY(float) { return false; }
    virtual bool setZ(float) { return false; }
    virtual bool setPointsAtX(float) { return false; }
    virtual bool setPointsAtY(float) { return false; }
    virtual bool setPointsAtZ(float) { return false; }
    virtual bool setSpecularExponent(float) { return false; }
    virtual bool setLimitingConeAngle(float) { return false; }

    int kind() const { return m_kind; }

private:
    int m_kind;
};

class DistantLightSource : public LightSource {
public:
    DistantLightSource(int kind, float azimuth, float elevation);

    void preparePaintingData(const FELighting& effect, PaintingData& paintingData) const override;
    ComputedLighting lightingAt(const PaintingData& paintingData, float x, float y, float z) const override;
    bool setAzimuth(float azimuth) override;
    bool setElevation(float elevation) override;

    float azimuth() const { return m_azimuth; }
    float elevation() const { return m_elevation; }

private:
    float m_azimuth;
    float m_elevation;
};

class FELighting : public FilterEffect {
public:
    enum LightingType { Diffuse = 0, Specular = 1 };

    ~FELighting() override;

    void determineAbsolutePaintRect() override;
    QString effectName() const override { return QStringLiteral("FELighting"); }
    // Nothing applies this effect from input effects: it is lit through computeLighting only.
    void platformApplySoftware() override {}

    void prepareLighting(const QByteArray& heights, int width, int height, LightingData& data,
                         PaintingData& paintingData) const;
    void lightRows(LightingData& data, const PaintingData& paintingData, int firstRow, int endRow) const;
    void lightPixel(int offset, LightingData& data, const PaintingData& paintingData, int x, int y, float factorX,
                    float factorY, const float normal[2], float height) const;

    LightSource* lightSource() const { return m_lightSource; }
    void setLightSource(LightSource* light);
    quint64 lightingColor() const { return m_lightingColor; }
    float surfaceScale() const { return m_surfaceScale; }
    float diffuseConstant() const { return m_diffuseConstant; }
    float specularConstant() const { return m_specularConstant; }
    float specularExponent() const { return m_specularExponent; }
    int lightingType() const { return m_lightingType; }

protected:
    FELighting(Filter* filter, int lightingType, quint64 lightingColor, float surfaceScale, float diffuseConstant,
               float specularConstant, float specularExponent, float kernelUnitLengthX, float kernelUnitLengthY,
               LightSource* light);

private:
    float heightAt(const LightingData& data, int offset) const;

    int m_lightingType;
    LightSource* m_lightSource;
    quint64 m_lightingColor;
    float m_surfaceScale;
    float m_diffuseConstant;
    float m_specularConstant;
    float m_specularExponent;
    float m_kernelUnitLengthX;
    float m_kernelUnitLengthY;
};

class FEDiffuseLighting : public FELighting {
public:
    static FEDiffuseLighting* create(Filter* filter, quint64 lightingColor, float surfaceScale, float diffuseConstant,
                                     float kernelUnitLengthX, float kernelUnitLengthY, LightSource* light);

    void storeIntensities(int width, int height, LightingData& data) const;

private:
    FEDiffuseLighting(Filter* filter, quint64 lightingColor, float surfaceScale, float diffuseConstant,
                      float kernelUnitLengthX, float kernelUnitLengthY, LightSource* light);
};

// Whether diffuse rows under a distant light may take the wide road (on by default where the
// processor has AVX-512); both roads give the same intensities.
void setLightRowsVectorRoad(bool on);

} // namespace WebCore

// Lights the heights (width x height floats, alpha range) in place: afterwards byte 0 of every
// 4-byte cell holds the pixel's intensity. Maps narrower or lower than 3 stay as they are.
void computeLighting(QByteArray& heights, const QSize& size, float azimuth, float elevation, double surfaceScale);
// The same intensities without writing the heights: each band hands its rows of them (one byte a
// pixel, rows of the map's width) to rowsLit(intensities, firstRow, endRow) on its own thread once
// they are lit. Returns false, calling nothing, for the maps computeLighting leaves as they are.
bool computeLightingRows(const QByteArray& heights, const QSize& size, float azimuth, float elevation,
                         double surfaceScale, const std::function<void(const uchar*, int, int)>& rowsLit);
