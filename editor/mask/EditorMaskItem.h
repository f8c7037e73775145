#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "editor/core/ActionProperty.h"
#include "common/graphics/GraphicsObject.h"

#include <QBrush>
#include <QCursor>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointer>
#include <QVariantMap>

class EditorGradientRubberBand;
class EditorMaskContext;
class EditorMaskCursorItem;
class FilterProcessor;
class GraphicsView;
class MaskStrokeWorker;
class QGraphicsSceneMouseEvent;

// The scene item through which a filter page's mask is edited. While active it is the view's
// event handler: in brush mode presses, moves and releases become stroke requests rendered on
// the filter controller's thread, one in flight at a time; in shape mode the events go to the
// gradient rubber band. It paints the live preview, or the patterned mask while stroking or
// while the show-mask switch is on.
class EditorMaskItem : public GraphicsObject, public GraphicsEvent {
    Q_OBJECT
public:
    explicit EditorMaskItem(GraphicsView* view, QGraphicsItem* parent = nullptr);
    ~EditorMaskItem() override;

    EditorMaskContext* context() const { return m_context; }
    EditorGradientRubberBand* rubberBand() const { return m_rubberBand; }
    EditorMaskCursorItem* cursorItem() const { return m_cursorItem; }
    GraphicsView* view() const;

    void setActive(bool on, const QSize& size);
    void setRect(const QRectF& rect);
    QRectF rect() const { return m_maskRect; }
    void setBrushMode(int mode);
    int brushMode() const { return m_brushMode; }
    void setShapeMode(int mode);
    int shapeMode() const { return m_shapeMode; }
    void setEraseMode(int mode);
    int eraseMode() const { return m_eraseMode; }
    void setBrushSize(int size);
    int brushSize() const { return m_brushSize; }
    void setHardness(int hardness);
    int hardness() const { return m_hardness; }
    void setBrushShape(const QString& shape);
    QString brushShape() const { return m_brushShape; }
    void setBrushAngle(int angle);
    int brushAngle() const { return m_brushAngle; }
    void setShowMask(bool on);
    bool isShowMask() const { return m_showMask; }
    bool isStrokeActive() const { return m_strokeActive; }
    int pendingRequests() const { return m_pendingRequests; }

    bool fill();
    bool clear();
    bool invert();
    bool hasMask() const;
    QVariantMap maskMap() const;
    void loadMaskMap(const QVariantMap& map);
    void finishEditing();
    void setSourceImage(const QImage& image);
    void setBitmap(const QImage& bitmap);
    QImage renderThumbnail(const QSize& size);
    void addToHistory();
    void selectHistory(int index);
    void pasteMask();

    bool handleSceneMouseEvent(QGraphicsSceneMouseEvent* event);
    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    QRectF boundingRect() const override;
    void draw(QPainter* painter, const QRectF& exposedRect) override;

signals:
    void maskLoaded();
    void maskOnChanged(bool on);
    void showWaitingRequested();
    void hideWaitingRequested();

public slots:
    void compareImage(bool on);
    void setCursorEmphasis(bool emphasis);
    void onChanged();
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void onStrokeCreated(EditorMaskContext* context, QVariantMap parameters);

private:
    double scale() const;
    double viewZoom() const;
    QPoint maskPoint(const QPointF& scenePos) const;
    QRectF maskSource(const QRectF& target) const;
    void press(const QPoint& p);
    void move(const QPoint& p);
    void release(const QPoint& p);
    void sendStrokeRequest(const QString& cmd, const QPainterPath& path, bool isPlusBrush);
    void updateCursorItem();
    void setViewCursor(const QCursor& cursor);

    EditorMaskContext* m_context = nullptr;
    EditorGradientRubberBand* m_rubberBand = nullptr;
    EditorMaskCursorItem* m_cursorItem = nullptr;
    QPointer<GraphicsView> m_view;
    QRectF m_maskRect;
    QBrush m_patternBrush;
    GraphicsEvent* m_savedGraphicsEvent = nullptr;
    bool m_savedPanMode = false;
    QCursor m_savedCursor;
    int m_brushMode = 1;
    int m_shapeMode = 0;
    int m_eraseMode = 0;
    int m_brushSize = 50;
    int m_hardness = 0;
    QString m_brushShape = QStringLiteral("000");
    int m_brushAngle = 0;
    QPainterPath m_pendingPath;
    QPoint m_lastPoint;
    bool m_strokeActive = false;
    bool m_showMask = false;
    bool m_compare = false;
    bool m_pressed = false;
    FilterProcessor* m_processor = nullptr;
    MaskStrokeWorker* m_strokeWorker = nullptr;
    int m_pendingRequests = 0;
    QVariantMap m_requestMap;
    // A press while the previous stroke's last request still renders waits for its merge, with
    // the moves and the release that follow it: the worker still reads the request map.
    struct HeldEvent {
        QEvent::Type type;
        QPoint point;
    };
    QList<HeldEvent> m_held;
};
