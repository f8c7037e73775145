#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QVariant>
#include <QVariantList>

#include <vector>

// The wet brush: a press picks up the pixels under the brush into a reservoir, every move
// mixes the reservoir into the target while the target's colour flows back into it, so the
// carried colour thins out along the stroke. The target is changed in place; every stroke is
// recorded so that the history can be replayed onto another image of the same size.
class BrushMixerEngine : public QObject {
    Q_OBJECT
public:
    // Sizes beyond this would cost a reservoir of many megapixels per dab.
    static constexpr int kMaxSize = 500;

    BrushMixerEngine();
    ~BrushMixerEngine() override;

    void setImages(const QImage* source, QImage* target);
    void setSize(int size);
    void setAmountPercent(int percent);
    int amountPercent() const;
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    int size() const { return m_radius; }
    int brushRadius() const { return m_r; }

    QRect press(const QPoint& point);
    QRect move(const QPoint& point);
    QRect release(const QPoint& point);

    QVariant history() const { return m_history; }
    int historyCount() const { return m_history.size(); }

    // Worker thread: replays strokes onto result, which must already hold the image to smear.
    // sink only emits the progress.
    static void renderStrokes(BrushMixerEngine* sink, const QImage* source, QImage* result, const QVariant& strokes);

signals:
    void progressChanged(int progress);
    void rectUpdated(QRectF rect);

private:
    void rebuildWeights();
    QRect smearSegment(const QPoint& point);
    void dab(int left, int top);
    bool targetUsable();

    int m_mode = 2;
    double m_amount = 0.3;
    double m_mix = 0.5;
    int m_radius = 25;
    int m_radiusMax = 250;
    int m_r = 25;
    std::vector<double> m_weights;
    std::vector<unsigned char> m_disc;
    const QImage* m_source = nullptr;
    QImage* m_target = nullptr;
    QImage m_reservoir;
    QVariantList m_pointList;
    QPoint m_lastPoint;
    QRect m_dirty;
    QVariantList m_history;
    float m_bias = 0.4f;
};
