#pragma once

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QVariantMap>

class BrushDrawWorker;
class BrushDrawThreadWorkerController;
class QThread;

// One dispatch of bands: built on the dispatching thread and read by the band threads until
// every slot has reported completion.
class BrushDrawThreadWorkerReq : public QObject {
public:
    static constexpr int kMaxBands = 16;
    QVariantMap bandRequests[kMaxBands];
    int bandCount = 0;
    int activeCount = 0;
};

// The worker's record of one band thread; its flags are guarded by the worker's finish lock.
class BrushDrawThreadSlot : public QObject {
public:
    QVariantMap reply;
    QThread* thread = nullptr;
    bool merged = false;
    bool active = false;
    bool finished = true;
    int threadIndex = 0;
    QImage patch;
    BrushDrawThreadWorkerController* controller = nullptr;
};

// The body of a band: "Draw" renders a range of dabs into the slot's patch, "MakeMask" the
// run images of a range of mask requests into the request's fast-image map.
class BrushDrawThreadWorker : public QObject {
    Q_OBJECT
public:
    explicit BrushDrawThreadWorker(BrushDrawWorker* owner);

    QVariantMap drawBand(const QVariantMap& request, QImage* patch);
    void makeMaskBand(const QVariantMap& request);

private:
    BrushDrawWorker* m_owner;
};

// Lives on its slot's thread and runs that slot's band of each dispatch.
class BrushDrawThreadWorkerController : public QObject {
    Q_OBJECT
public:
    BrushDrawThreadWorkerController(int threadIndex, BrushDrawWorker* owner, BrushDrawThreadSlot* slot);
    ~BrushDrawThreadWorkerController() override;

public slots:
    void runWorker(BrushDrawThreadWorkerReq* request);

private:
    int m_threadIndex;
    BrushDrawWorker* m_owner;
    BrushDrawThreadWorker* m_threadWorker;
    BrushDrawThreadSlot* m_slot;
};

Q_DECLARE_METATYPE(BrushDrawThreadWorkerReq*)
