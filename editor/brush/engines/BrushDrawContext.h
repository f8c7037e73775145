#pragma once

#include "editor/brush/engines/BrushDrawParameters.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>

class BrushDrawMask;
class BrushDrawRandom;
class JitterVariable;
class QPainter;

// The rendering state of one stroke renderer: it turns stroke segments into dab maps, renders
// dabs into band patches and draws segments straight onto an image on the synchronous path.
// Parameters, follow angles, stroke length and the random source change only on the thread
// that applies commands and generates dabs; band jobs only read them.
class BrushDrawContext : public QObject {
    Q_OBJECT
public:
    // Intervals below this are spaced at it, so no segment asks for an unbounded number of dabs.
    static constexpr double kMinInterval = 0.01;
    // Bounds for saved maps that ask for the absurd: dabs made for one segment, pixels of one
    // run image, and how far from the picture a long segment's dabs are still placed.
    static constexpr int kMaxDabsPerSegment = 1 << 18;
    static constexpr qint64 kMaxRunPixels = qint64(1) << 24;
    static constexpr double kMaxReach = 100000.0;

    explicit BrushDrawContext(QObject* parent = nullptr);
    ~BrushDrawContext() override;

    void setParameters(const QVariantMap& map);
    const BrushDrawParameters& parameters() const { return m_params; }
    void processCommand(const QVariantMap& command);

    QList<double> followDirections(const QVariantList& points);
    QVariantList generateDabs(const QPoint& to, const QPoint& from, const QString& indexStr, QVariantMap& maskRequest);
    QVariantMap makeDab(double x, double y, const QPointF& direction, bool useFast, int fastIndex,
                        const QString& indexStr);
    QRectF dabRect(const QVariantMap& dab, const QVariantMap& fastImages) const;
    // The last tip coloured for a band's dabs: without colour jitter every dab asks for the same.
    struct TintCache {
        int tip = -1;
        QRgb colour = 0;
        QImage image;
    };
    void drawDab(QPainter* painter, const QVariantMap& dab, const QPointF& origin, const QVariantMap& fastImages,
                 TintCache* tints = nullptr) const;

    QRect drawSegmentsSync(const QVariantMap& request);
    QRect drawSegment(const QPoint& to, const QPoint& from, const QVariantMap& request);
    QVariantList dabPoints(const QPoint& to, const QPoint& from);
    void drawPoints(const QVariantList& points, QImage& target);
    void drawSegmentRuns(const QPoint& to, const QPoint& from, QImage& target);

    // A stroke point read from a saved list; coordinates far beyond any picture are limited
    // before they become ints.
    static QPoint pointAt(const QVariant& v);

    // Coverage coloured: an ARGB32 premultiplied image of the colour, its alpha scaled by coverage.
    static QImage colourise(const QImage& coverage, const QColor& colour);

    BrushDrawRandom* randomSource() const { return m_randomSource; }
    JitterVariable* jitter() const { return m_jitter; }
    BrushDrawMask* mask() const { return m_mask; }

    QImage& strokeLayer() { return m_strokeLayer; }
    QImage& workingCopy() { return m_workingCopy; }
    QImage* sourceImage() const { return m_sourceImage; }
    QImage* resultImage() const { return m_resultImage; }
    bool followMode() const { return m_followMode; }
    double dabAngle() const { return m_dabAngle; }
    void setDabAngle(double a) { m_dabAngle = a; }
    double strokeLength() const { return m_strokeLength; }
    void setStrokeLength(double l) { m_strokeLength = l; }
    bool isCancelRequested() const { return m_cancelRequested.load(std::memory_order_relaxed); }
    void setCancelRequested(bool on) { m_cancelRequested.store(on, std::memory_order_relaxed); }
    QMutex& contextLock() { return m_contextLock; }

private:
    double spacedInterval() const;
    // The spacing positions of one segment, as distances from its start; long segments keep
    // only the stretch near the picture (the rhythm is kept, far dabs could not show).
    bool visibleRange(const QPointF& p0, const QPointF& v, double L, double margin, double* lo, double* hi) const;
    const QImage& tip(int index) const;
    // The largest run level (0..3) that fits the segment and keeps run images bounded.
    int runLevel(double end, double E, double D, const QPointF& v) const;

    BrushDrawParameters m_params;
    QImage m_strokeLayer;
    QImage m_workingCopy;
    QImage* m_sourceImage = nullptr;
    QImage* m_resultImage = nullptr;
    BrushDrawRandom* m_randomSource;
    JitterVariable* m_jitter;
    BrushDrawMask* m_mask;
    double m_previousAngle = 0.0;
    double m_currentAngle = 0.0;
    double m_dabAngle = 0.0;
    bool m_followMode = false;
    double m_strokeLength = 0.0;
    // Written by the engine's thread, read by the worker and band threads.
    std::atomic<bool> m_cancelRequested{false};
    QMutex m_contextLock;
};
