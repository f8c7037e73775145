#pragma once

#include "editor/brush/engines/BrushDrawParameters.h"

#include <QEventLoop>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>

class BrushDrawWorker;
class QMutex;
class QThread;
class QTimer;

// The stroke renderer of the drawing brushes as the brush tool and the preview see it: it
// keeps the brush parameters, the points of the current stroke and the stroke history, sends
// segments to its worker thread and replays strokes for undo, redo and restore.
class BrushDrawEngine : public QObject {
    Q_OBJECT
public:
    // bandThreads 0: one band thread per ideal thread, at most 16.
    explicit BrushDrawEngine(QObject* parent = nullptr, int bandThreads = 0);
    ~BrushDrawEngine() override;

    void init(QImage* sourceImage, QImage* resultImage, bool threaded);
    void press(const QPoint& point);
    // The area the segment from the previous point can change (drawn later, announced by
    // rectUpdated as it is).
    QRect moveTo(const QPoint& point);
    void release(const QPoint& point);
    void drawSegments(const QVariantList& points, QImage* resultImage, const QVariantMap& extraParam, bool useThread);

    // Blocking: these wait for answers delivered on the engine's thread, so they refuse to run
    // there (and return false) instead of waiting for ever.
    bool drawStroke(const QVariantMap& stroke, QImage* image);
    bool replay(const QVariantList& strokes, QImage* image, bool threaded);
    bool undo(QImage* image);
    bool redo(QImage* image);
    // Engine's thread.
    bool undoAll();
    // Any thread while this engine is idle; false when it is busy and called on its own thread.
    bool renderStrokes(QImage* sourceImage, QImage* resultImage, const QVariant& strokes);
    void waitIdle(bool cancel);

    QVariantMap parameters() const;
    void setParameters(const QVariantMap& map);
    QVariant strokes() const { return m_strokes; }
    int strokeCount() const { return m_strokes.size(); }
    int redoCount() const { return m_redoStrokes.size(); }
    int pendingRequests() const { return m_pendingRequests.load(); }
    bool isIdle() const { return m_pendingRequests.load() == 0; }
    int bandThreadCount() const;
    // Held by the worker while it writes the result image; hold it while painting from it.
    QMutex* resultLock() const;

    void setMode(int mode, const QVariantMap& internalParam);
    void setDrawMode(int drawMode);
    void setAmount(int amount);
    int amount() const { return m_params.amount; }
    void setAmountRange(int min, int max);
    void setSpaceRange(double min, double max);
    void setAngle(int angle);
    int angle() const { return m_params.angle; }
    void setAspect(int aspect);
    int aspect() const { return m_params.aspect; }
    void setUseSpacing(bool on);
    bool useSpacing() const { return m_params.useSpacing; }
    void setSpacing(int spacing);
    int spacing() const { return m_params.spacing; }
    void setBrushSize(int size);
    void setOrgRadius(int radius);
    void setHueRange(int range);
    int hueRange() const { return m_params.hueRange; }
    void setColor(const QColor& color);
    QColor color() const { return m_params.color; }
    QString path() const { return m_params.path; }
    int mode() const { return m_params.mode; }
    void setPath(const QString& path);
    void setBlendMode(int mode);
    int blendMode() const { return m_params.blendMode; }
    void setOpacity(int opacity);
    int opacity() const { return m_params.opacity; }
    void setJitterParams(const QVariantMap& map);
    void setMaskType(int type);
    int maskType() const { return m_params.maskType; }
    int drawMode() const { return m_params.drawmode; }

signals:
    void BrushDrawRequested(QVariantMap request);
    void BrushDrawCommandRequested(QVariantMap command);
    void finished();
    void progressChanged(int progress);
    void rectUpdated(QRectF rect);
    void endJob();

public slots:
    void onTimeout();
    void onBrushCreated(QVariantMap reply);

private:
    void sendCommand(const QVariantMap& command, bool threaded);
    void setCancel(bool on);
    void pollIdle() const;
    bool onOwnThread() const;
    // Sends the pairs of one stroke in batches of three segments, counting them into extra.
    void sendStrokePairs(const QVariantList& points, QImage* image, QVariantMap& extra, int& count, bool threaded);

    std::atomic<int> m_pendingRequests{0};
    BrushDrawParameters m_params;
    bool m_followMode = false;
    QImage* m_sourceImage = nullptr;
    QImage* m_resultImage = nullptr;
    QVariantList m_strokePoints;
    QVariantList m_pendingPoints;
    QPoint m_lastPoint;
    // How far a dab of the current stroke reaches from its stroke point.
    int m_reach = 0;
    QVariantList m_strokes;
    QVariantList m_redoStrokes;
    QTimer* m_idleTimer;
    QThread* m_workerThread;
    BrushDrawWorker* m_worker;
    QEventLoop m_waitLoop;
};
