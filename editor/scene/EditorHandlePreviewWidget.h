#pragma once

#include "common/graphics/GraphicsEvent.h"

#include <QFrame>
#include <QImage>

#include <functional>

class GraphicsImageItem;
class GraphicsView;
class QGraphicsItem;
class QGraphicsSceneMouseEvent;

// A panel's preview: the image in a view the user can neither zoom nor pan, fitted again on
// every resize, with the panel's handle item over it. The item's changes and commits come out
// as this widget's signals, and the scene's mouse events go to it.
class EditorHandlePreviewWidget : public QFrame, public GraphicsEvent {
    Q_OBJECT
public:
    ~EditorHandlePreviewWidget() override;

    QImage image() const { return m_image; }
    GraphicsView* view() const { return m_view; }
    GraphicsImageItem* imageItem() const { return m_imageItem; }

    // Fits the view to what it shows (by default the image).
    virtual void fitView();

    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

signals:
    void changed();
    void commit();

protected:
    explicit EditorHandlePreviewWidget(QWidget* parent);

    // Adds the handle item above everything added so far and relays it.
    template <class Item>
    void addHandleItem(Item* item)
    {
        addSceneItem(item);
        connect(item, &Item::changed, this, &EditorHandlePreviewWidget::changed);
        connect(item, &Item::commit, this, &EditorHandlePreviewWidget::commit);
        m_sceneMouse = [item](QGraphicsSceneMouseEvent* event) { return item->sceneMouseEvent(event); };
    }
    void addSceneItem(QGraphicsItem* item);
    // Shows the image as it is, without fitting the view again.
    void showPicture(const QImage& image);
    // The user cannot zoom: the zoom range is the one zoom that shows content whole.
    void fixZoom(const QSizeF& content);

    bool eventFilter(QObject* watched, QEvent* event) override;

    QImage m_image;
    GraphicsView* m_view = nullptr;
    GraphicsImageItem* m_imageItem = nullptr;

private:
    std::function<bool(QGraphicsSceneMouseEvent*)> m_sceneMouse;
};
