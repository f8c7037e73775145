#pragma once

#include "common/graphics/GraphicsEvent.h"

#include <QFrame>
#include <QImage>

class EditorImageItem;
class GraphicsView;

// A plain result preview: one image item with a border in a view that always shows all of
// it; the user cannot zoom it and nothing in it reacts to the mouse.
class EditorImagePreviewWidget : public QFrame, public GraphicsEvent {
    Q_OBJECT
public:
    explicit EditorImagePreviewWidget(QWidget* parent = nullptr);
    ~EditorImagePreviewWidget() override;

    void setImage(const QImage& image);
    void showImage(const QImage& image, bool flag = false);
    QImage image() const { return m_image; }
    GraphicsView* view() const { return m_view; }
    EditorImageItem* imageItem() const { return m_item; }

signals:
    void changed();
    void commit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitView();

    GraphicsView* m_view = nullptr;
    EditorImageItem* m_item = nullptr;
    QImage m_image;
};
