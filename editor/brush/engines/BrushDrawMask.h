#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <random>

class BrushDrawRandom;
class QPainter;

// The tip images of one stroke renderer (8-bit coverage), generated as a sprinkle of grains or
// loaded from a tip file and its numbered companions, turned and squeezed, and the run images
// that stamp a straight stretch of identical dabs at once.
class BrushDrawMask : public QObject {
    Q_OBJECT
public:
    // Largest tip radius and texture radius the mask builds; saved maps may ask for anything.
    static constexpr int kMaxRadius = 2000;
    // Tip files beyond this many pixels are not read.
    static constexpr qint64 kMaxFilePixels = qint64(8192) * 8192;

    BrushDrawMask(BrushDrawRandom* random, QObject* parent = nullptr);

    void setParameters(const QVariantMap& map);
    int nextImageIndex();
    void stamp(double x, double y, QPainter* painter, double opacity, const QImage& image = QImage()) const;
    QImage renderRun(const QPointF& direction, double interval, int count) const;
    QVariantList buildRunImages(const QPointF& direction, double interval, int levels) const;

    bool loadTip(const QString& path, QImage& target, int maskType) const;
    void generateSprinkle(QImage& target, const QVariantMap& internalParam);
    bool applyAngleAspect(QImage& image) const;
    static QImage keepWholeShapes(const QImage& image);

    const QList<QImage>& images() const { return m_images; }
    // The same tips as white premultiplied ARGB: the painter's fast road when dabs are turned
    // or scaled into a 32-bit band patch.
    const QList<QImage>& paintTips() const { return m_paintTips; }
    void clearImages()
    {
        m_images.clear();
        m_paintTips.clear();
    }
    QSize tipSize() const { return m_tipSize; }
    int sequenceIndex() const { return m_sequenceIndex; }
    void setSequenceIndex(int index) { m_sequenceIndex = index; }
    int randomOrder() const { return m_randomOrder; }
    void setRandomOrder(int order) { m_randomOrder = order; }
    double strength() const { return m_strength; }
    bool coverageOnly() const { return m_coverageOnly; }
    void setCoverageOnly(bool on) { m_coverageOnly = on; }
    QSize sourceSize() const { return m_sourceSize; }
    void setSourceSize(const QSize& size) { m_sourceSize = size; }

private:
    int tipSide() const;
    int boundedOrgRadius() const;
    int nextTipRandom();

    BrushDrawRandom* m_randomSource;
    QList<QImage> m_images;
    QList<QImage> m_paintTips;
    int m_sequenceIndex = 0;
    int m_randomOrder = 0;
    int m_radius = 25;
    int m_orgRadius = 45;
    int m_mode = 0;
    int m_maskType = 0;
    QVariantMap m_internalParam;
    int m_angle = 0;
    int m_aspect = 0;
    QString m_path;
    double m_strength = 0.5;
    QSize m_tipSize;
    bool m_coverageOnly = false;
    QSize m_sourceSize;
    // Tips draw from a generator of their own, reseeded with 10 at each build, rather than
    // reseeding the thread's global generator under its other users.
    std::minstd_rand m_tipRandom;
};
