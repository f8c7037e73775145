#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

class QTimer;

// The liquify brush's warp: one displacement field over the working image, changed dab by dab
// while the user drags. Strokes preview with nearest-neighbour lookups and render bilinearly
// on release; every stroke is recorded so it can be undone, redone and replayed elsewhere.
class BrushLiquifyEngine : public QObject {
    Q_OBJECT
public:
    BrushLiquifyEngine();
    ~BrushLiquifyEngine() override;

    // Neither image is owned; both must outlive the engine's use of them.
    void setImages(const QImage* source, QImage* target);
    void setSize(int size);
    void setMode(int mode);
    void setAmountPercent(int percent);
    int amountPercent() const;
    int mode() const { return m_stroking ? m_pendingMode : m_mode; }
    int radius() const { return m_radius; }
    int radiusMax() const { return m_radiusMax; }

    QRect press(const QPoint& point);
    QRect move(const QPoint& point);
    QRect release(const QPoint& point);

    // Between strokes; undo and redo may run on a worker thread.
    bool undo(QImage* result);
    bool redo(QImage* result);
    bool undoAll();
    QVariant history() const;
    int historyCount() const;
    int redoCount() const;

    // Replays strokes onto result, which must hold the pixels to keep outside the warped area
    // (a result of another size is set to a copy of source first). sink only reports progress.
    static void renderStrokes(BrushLiquifyEngine* sink, const QImage* source, QImage* result, const QVariant& strokes);

    // The displacement of pixel (x, y); zero outside the image.
    QPointF displacement(int x, int y) const;

signals:
    void progressChanged(int progress);
    void rectUpdated(QRectF rect);

public slots:
    void onTimeout();

private:
    struct Pair {
        float x;
        float y;
    };
    struct Settings {
        int mode;
        double amount;
        int radius;
        int radiusMax;
    };

    bool hasImage() const;
    bool canWrite(const QImage* image) const;
    QRect applyDab(int px, int py, double bx, double by, bool render);
    QRect applySegment(const QPoint& current, const QPoint& previous, bool render);
    void renderRect(const QRect& rect, QImage* output) const;
    void rebuildFalloff();
    void useRecord(const QVariantMap& record);
    Settings settings() const;
    void restoreSettings(const Settings& saved);
    // The dabs of one record without rendering; done counts pairs or points over a replay.
    QRect dabRecord(const QVariantMap& record, BrushLiquifyEngine* sink, int& done, int total, int& lastProgress);
    bool applyStroke(const QVariantMap& record, QImage* output);
    void replayStrokes(const QVariantList& records, QImage* output);
    void applyPending();

    int m_mode = 2;
    double m_amount = 0.3;
    int m_radiusMax = 250;
    int m_radius = 25;
    std::vector<Pair> m_scratch;
    std::vector<double> m_falloff;
    std::vector<Pair> m_field;
    const QImage* m_source = nullptr;
    QImage* m_target = nullptr;
    QVariantList m_pointList;
    QPoint m_lastPoint;
    QRect m_dirty;
    QVariantList m_history;
    QVariantList m_redo;
    QTimer* m_timer = nullptr;
    // A stroke keeps the mode, amount and size it started with, so its record replays as drawn;
    // changes made meanwhile wait for the release.
    bool m_stroking = false;
    int m_pendingMode = 2;
    double m_pendingAmount = 0.3;
    int m_pendingSize = 0;
    bool m_hasPendingSize = false;
    // Guards the record lists: the GUI reads them while a worker undoes or redoes.
    mutable QMutex m_listLock;
};
