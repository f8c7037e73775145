#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QRect>
#include <QRectF>
#include <QVariantMap>
#include <QWaitCondition>

#include <atomic>

class BrushDrawContext;
class BrushDrawThreadSlot;
class BrushDrawThreadWorkerReq;
class QTimer;

// The draw engine's worker, on the engine's own thread: it turns requests into dabs, runs them
// in bands on its band threads, merges the bands' patches and composites the changed areas
// into the result image.
class BrushDrawWorker : public QObject {
    Q_OBJECT
public:
    // bandThreads 0 or less: one per ideal thread, at most 16.
    explicit BrushDrawWorker(int bandThreads = 0, QObject* parent = nullptr);
    ~BrushDrawWorker() override;

    static int slotCountFor(int idealThreads);
    // [startN, endN) of each band when count items are split over slots.
    static QList<QPair<int, int>> bandRanges(int count, int slotTotal);

    BrushDrawContext* context() const { return m_context; }
    int slotCount() const { return m_bandThreads.size(); }
    bool isCancelRequested() const { return m_cancelRequested.load(std::memory_order_relaxed); }
    void setCancelRequested(bool on) { m_cancelRequested.store(on, std::memory_order_relaxed); }
    // Held while the worker writes the result image; whoever shows that image holds it while
    // painting from it.
    QMutex* resultLock() { return &m_resultLock; }

signals:
    void rectUpdated(QRectF rect);
    void processed(QVariantMap reply);
    void threadWorkerRequested(BrushDrawThreadWorkerReq* request);

public slots:
    void process(QVariantMap parameters);
    void processCommand(QVariantMap parameters);
    // Called directly on a band thread when its band is done.
    void onThreadWorkerFinished(int threadIndex);
    void onTimerUpdate();

private:
    QVariantMap prepareDabs(const QVariantList& points);
    void runBands(const QVariantMap& base, int count);
    void mergeBand(BrushDrawThreadSlot* slot);
    void periodicUpdate();
    void compose(const QRect& rect);
    bool orderedMerging() const;
    bool allSlotsFinished() const;

    QTimer* m_updateTimer = nullptr;
    BrushDrawContext* m_context;
    QMutex m_finishLock;
    QMutex m_rectLock;
    QRect m_dirtyRect;
    QImage* m_resultImage = nullptr;
    QWaitCondition m_allFinished;
    QList<BrushDrawThreadSlot*> m_bandThreads;
    std::atomic<bool> m_cancelRequested{false};
    QMutex m_resultLock;
    int m_lastBandCount = 0;
};
