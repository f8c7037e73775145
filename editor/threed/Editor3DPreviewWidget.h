#pragma once

#include "common/graphics/GraphicsEvent.h"

#include <QFrame>
#include <QImage>
#include <QVariantMap>

class Editor3DItem;
class GraphicsImageItem;
class GraphicsView;

// The preview of the 3D panels: the last rendered image, always fitted to the widget, with a
// drag band over it. At the end of a drag it emits commit(); the panel reads dragState() and
// turns the drag into rotations.
class Editor3DPreviewWidget : public QFrame, public GraphicsEvent {
    Q_OBJECT
public:
    explicit Editor3DPreviewWidget(QWidget* parent = nullptr);
    ~Editor3DPreviewWidget() override;

    // Shows the image and gives the drag item its size (the preview source, every result).
    void setImage(const QImage& image);
    // Shows the image and leaves the drag item as it is (the compare button).
    void showImage(const QImage& image);
    QImage image() const { return m_image; }
    QVariantMap dragState() const;
    void fitView();

    GraphicsView* view() const { return m_view; }
    GraphicsImageItem* imageItem() const { return m_imageItem; }
    Editor3DItem* item() const { return m_item; }

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

signals:
    void changed();
    void commit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showOnly(const QImage& image);

    QImage m_image;
    GraphicsView* m_view = nullptr;
    GraphicsImageItem* m_imageItem = nullptr;
    Editor3DItem* m_item = nullptr;
};
