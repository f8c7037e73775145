/*
 * Declares the item that stands between the scene's pointer events, the brush engine and the
 * cursor outline. Most of its signals are passed on unchanged from the engine; stateChanged and
 * brushTypeChanged are its own. The setters for radius, hardness, shape and angle pass a new value
 * to engine, cursor and settings in one go, so callers shouldn't set these on the engine directly.
 */
#pragma once

#include "common/pickers/CoColorMagnifier.h"
#include "common/graphics/GraphicsObject.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantMap>

class EditorArea;
class EditorBrush;
class EditorBrushCursorItem;
class EditorBrushEngine;
class EditorImageItem;
class GraphicsView;
class QGraphicsSceneMouseEvent;
class QKeyEvent;

// The scene item through which pointer actions over the photo reach the brush tools: it turns
// presses, moves and releases into strokes in image pixels for its engine, drives the brush
// cursor and the clone stamp's two-click source picking, shows a magnifier in pick mode, keeps
// the brush radius and hardness as settings and paints what the engine shows.
class EditorBrushControlItem : public GraphicsObject {
    Q_OBJECT
public:
    EditorBrushControlItem(EditorArea* area, GraphicsView* view, EditorImageItem* imageItem,
                           QGraphicsItem* parent = nullptr);
    ~EditorBrushControlItem() override;

    void draw(QPainter* painter, const QRectF& exposed) override;
    QRectF boundingRect() const override;

    // Takes the position from the event's scene coordinates; a null event is ignored.
    void handleSceneMouseEvent(QGraphicsSceneMouseEvent* event);
    bool handleSceneKeyEvent(QKeyEvent* event);
    // True only if the cursor's mode changed, which also tells handleSceneKeyEvent() whether
    // Escape was used up.
    bool cancelSourcePoint();
    void setCursorVisible(bool visible);
    void setImage(const QImage& image);
    void setRadius(int radius);
    int radius() const { return m_radius; }
    void setHardness(int hardness);
    int hardness() const { return m_hardness; }
    void setShape(const QString& shape);
    QString brushShape() const { return m_shape; }
    void setShapeAngle(int angle);
    int shapeAngle() const { return m_shapeAngle; }
    void setBrushType(int type);
    void setBrushMode(int mode);
    int brushMode() const;
    EditorBrush* currentBrush() const;
    void setMaskOn(bool on);
    void updateForZoom();
    void updateCursor();

    EditorBrushEngine* engine() const { return m_engine; }
    EditorBrushCursorItem* cursorItem() const { return m_cursorItem; }
    CoColorMagnifier* magnifier() const { return m_magnifier; }
    bool isPressing() const { return m_pressing; }
    QRectF itemRect() const { return m_itemRect; }

signals:
    void stateChanged(bool active);
    void brushTypeChanged();
    void strokeChanged(bool isModified, int undoCount, int redoCount);
    void brushChanged(QImage image, QVariantMap state);
    void restored(QImage image);
    void maskOnChanged(bool on);
    void brushSizeChanged(int value);

public slots:
    void enter();
    void leave();
    void reset();
    void clear();
    void showCursorItem();
    void setCursorEmphasis(bool emphasis);
    void apply();
    void undoAll();
    void undo();
    void redo();
    void restore(QImage image, QVariantMap state);
    // The result says whether the engine holds changes, not whether the comparison was switched.
    bool compareImage(bool on);
    void waitingCancelRequested();
    void onRectUpdated(QRectF rect);

private:
    double zoom() const;
    void updateViewCursor();
    QPoint imagePosition(const QPointF& scenePos) const;

    EditorArea* m_area = nullptr;
    GraphicsView* m_view = nullptr;
    EditorImageItem* m_imageItem = nullptr;
    EditorBrushCursorItem* m_cursorItem = nullptr;
    // True when there was no scene to add the cursor to.
    bool m_ownsCursor = false;
    // Becomes null by itself if the loupe is deleted elsewhere, hence the tests before its use.
    QPointer<CoColorMagnifier> m_magnifier;
    // The image's rectangle around the origin; empty until an image is accepted, and its corner is
    // the offset between item and image coordinates.
    QRectF m_itemRect;
    int m_radius = 30;
    int m_hardness = 0;
    QString m_shape = QStringLiteral("000");
    int m_shapeAngle = 0;
    EditorBrushEngine* m_engine = nullptr;
    // Set by a left press that starts a stroke and cleared by its release, by another button or by
    // a new image.
    bool m_pressing = false;
    // Handed to the engine on each draw, so a change needs a repaint to show.
    bool m_compare = false;
};
