#pragma once

#include "common/graphics/ScaledImageCache.h"
#include "editor/brush/EditorBrushStrokePathList.h"
#include "editor/core/ActionProperty.h"

#include <QBrush>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>

class BrushCustomWorker;
class BrushStrokeWorker;
class BrushWorker;
class CoBrush;
class EditorArea;
class EditorBrush;
class EditorBrushControlFrame;
class EditorBrushEngineContext;
class EditorBrushFactory;
class FilterProcessor;
class QPainter;
class QWidget;

// The stroke engine of the brush mode: turns pointer movements into stroke masks on the filter
// controller's thread one request at a time, asks the current tool for its effect block by
// block, blends it into the result through the masks, keeps undo and redo of strokes and hands
// an applied edit with its replayable state to the history.
class EditorBrushEngine : public QObject {
    Q_OBJECT
public:
    EditorBrushEngine(EditorArea* area, QObject* parent = nullptr);
    ~EditorBrushEngine() override;

    void setImage(const QImage& image);
    void setBrushType(int id);
    EditorBrush* tool() const;
    EditorBrushFactory* factory() const { return m_factory; }
    int brushMode() const { return m_brushMode; }
    void setBrushMode(int mode);
    int brushRadius() const { return m_brushRadius; }
    void setBrushRadius(int radius);
    int hardness() const { return m_hardness; }
    void setHardness(int hardness) { m_hardness = hardness; }
    QString brushShape() const { return m_brushShape; }
    void setBrushShape(const QString& shape) { m_brushShape = shape; }
    int shapeAngle() const { return m_shapeAngle; }
    void setShapeAngle(int angle) { m_shapeAngle = angle; }
    bool maskOn() const { return m_maskOn; }
    void setMaskOn(bool on);
    bool isModified() const;
    void apply();
    void clear();
    void undo();
    void redo();
    void undoAll();
    // Replays a history state of brushChanged on image on a context of its own; ends in restored.
    void restore(const QImage& image, const QVariantMap& state);
    QImage sourceImage() const;
    // The current edit's result (what paint() shows outside a stroke).
    QImage resultImage() const;
    // Requests submitted and not yet completed, of every kind.
    int requestsInFlight() const { return m_requestsInFlight; }
    EditorBrushControlFrame* createControlFrame(QWidget* parent);
    void paint(QPainter* painter, const QRectF& itemRect, const QRectF& target, const QRectF& source, double scale,
               bool showOriginal);

signals:
    void maskOnChanged(bool on);
    void brushChanged(QImage image, QVariantMap state);
    void strokeChanged(bool isModified, int undoCount, int redoCount);
    void rectUpdated(QRectF rect);
    void restored(QImage image);
    void brushSizeChanged(int value);

public slots:
    void mousePressed(QPoint pt);
    void mouseMoved(QPoint pt);
    void mouseReleased(QPoint pt);
    void showWaiting(bool useProgress = true, int delay = 500);
    void hideWaiting();
    void setWaitingProgress(int value);
    void setWaitingCancelable(bool cancelable);
    void waitingCancelRequested();

private slots:
    void onParameterChanged();
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void onWorkerProcessRequested(QVariantMap parameters);
    void onRectUpdated(QRectF rect);

private:
    // The body of undo (back) and redo once no operation holds them back.
    void stepHistory(bool back);
    struct PointerEvent {
        int type = 0; // 0 a held-back operation, 1 press, 2 move, 3 release
        QPoint point;
        std::function<void()> action;
    };
    // Whether an operation that touches the context's images must wait for the running
    // requests; if so it is queued and true is returned.
    bool holdBack(std::function<void()> action);
    bool ownEngineBusy() const;

    void onStrokeCreated(EditorBrushEngineContext* context, const QVariantMap& parameters);
    bool plus() const { return m_brushMode == 0; }
    double viewZoom() const;
    void addPoint(const QPoint& point);
    void submitStroke(EditorBrushEngineContext* context, const QString& cmd, const EditorBrushStrokePathList& paths,
                      bool plus);
    void submitCustom(const QString& cmd, EditorBrushEngineContext* context, const QVariantMap& brushParameters);
    void submitFilter(const ActionProperty& request, EditorBrushEngineContext* context, bool cancelable);
    void runEffect(const QString& cmd, EditorBrushEngineContext* context, const QRect& rect,
                   const QVariantMap& brushParameters, bool cancellationAllowed);
    void finishEffect(const QString& cmd, EditorBrushEngineContext* context, const QRect& rect,
                      const QVariantMap& brushParameters, bool cancelled);
    void emitStrokeState();
    void refreshDisplayCache(const QRect& rect);
    // Whether the fill's tile can be painted now; a tile of a file that is none of the
    // program's own is decoded on a pool thread first, behind the busy ring, and the stroke is
    // shown again when it is there.
    bool fillReady(const CoBrush& fill, const QSizeF& size);
    void finishRestore(EditorBrushEngineContext* context, const QImage& image);
    void press(const QPoint& pt);
    void move(const QPoint& pt);
    void release(const QPoint& pt);
    void drainDeferredEvents();
    QVariantMap historyState() const;

    QPointer<EditorArea> m_area;
    FilterProcessor* m_processor = nullptr;
    BrushWorker* m_blockWorker = nullptr;
    BrushCustomWorker* m_customWorker = nullptr;
    BrushStrokeWorker* m_strokeWorker = nullptr;
    EditorBrushFactory* m_factory = nullptr;
    EditorBrushEngineContext* m_context = nullptr;
    ScaledImageCache* m_displayCache = nullptr;
    int m_brushMode = 0;
    int m_brushRadius = 0;
    int m_hardness = 0;
    QString m_brushShape = QStringLiteral("000");
    int m_shapeAngle = 0;
    EditorBrushStrokePathList m_pendingPaths;
    QPoint m_lastPoint;
    bool m_strokeActive = false;
    bool m_maskOn = false;
    int m_blockCursor = 0;
    QList<int> m_pendingBlocks;
    QBrush m_maskPattern;
    // The fill whose tile is decoding, as text with its area; empty when none is.
    QString m_decodingFill;
    int m_strokeRequestsInFlight = 0;
    // Each stroke request has a map of its own, owned here until its completion: a request that
    // is still being read is never rewritten by the next one.
    QSet<QVariantMap*> m_strokeRequests;
    bool m_replaying = false;
    int m_replayProgressFrom = 0;
    int m_replayProgressTo = 0;
    QVariantMap m_restoreParameters;
    QSet<EditorBrushEngineContext*> m_restoreContexts;
    int m_requestsInFlight = 0;
    // Pointer events of a stroke that began while requests of the former one were still running;
    // they are replayed once every request has completed.
    QList<PointerEvent> m_deferredEvents;
    bool m_draining = false;
    bool m_cancelSaved = false;
    QImage m_cancelMask;
    QRect m_cancelRect;
};
