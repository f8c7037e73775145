#pragma once

#include "common/graphics/GraphicsEvent.h"

#include <QFrame>
#include <QImage>

class GraphicsImageItem;
class GraphicsView;

// The stack preview: one picture always fitted whole into the frame; it cannot be panned or
// zoomed.
class BatchImageStacksPreviewFrame : public QFrame, public GraphicsEvent {
    Q_OBJECT
public:
    explicit BatchImageStacksPreviewFrame(QWidget* parent = nullptr);
    ~BatchImageStacksPreviewFrame() override;

    void setImage(const QImage& image);
    QImage image() const { return m_image; }
    void fitView();

    GraphicsView* view() const { return m_view; }
    GraphicsImageItem* imageItem() const { return m_imageItem; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GraphicsView* m_view = nullptr;
    GraphicsImageItem* m_imageItem = nullptr;
    QImage m_image;
};
