#pragma once

#include "common/graphics/GraphicsEvent.h"

#include <QFrame>
#include <QImage>
#include <QVariantMap>

class EditorStretchItem;
class GraphicsImageItem;
class GraphicsView;

// The stretch and cut panels' preview: the image in a view that always shows all of it (the
// user cannot zoom), with the guide item over it.
class EditorStretchPreviewWidget : public QFrame, public GraphicsEvent {
    Q_OBJECT
public:
    explicit EditorStretchPreviewWidget(QWidget* parent = nullptr);
    ~EditorStretchPreviewWidget() override;

    void setImage(const QImage& image);
    void showImage(const QImage& image);
    QImage image() const { return m_image; }
    QVariantMap stretchProperty() const;
    void setStripParameters(const QVariantMap& strips);
    void setMode(int mode);
    void refitZoom();

    GraphicsView* view() const { return m_view; }
    GraphicsImageItem* imageItem() const { return m_imageItem; }
    EditorStretchItem* item() const { return m_item; }

    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

signals:
    void changed();
    void commit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage m_image;
    GraphicsView* m_view = nullptr;
    GraphicsImageItem* m_imageItem = nullptr;
    EditorStretchItem* m_item = nullptr;
};
