#pragma once

#include "common/graphics/GraphicsEvent.h"

#include <QFrame>

class BatchSplitGridItem;
class GraphicsImageItem;
class GraphicsView;

// The split preview: the photo fitted into the frame, with the tile grid over it. The user
// cannot pan or zoom it.
class BatchSplitPreviewFrame : public QFrame, public GraphicsEvent {
    Q_OBJECT
public:
    explicit BatchSplitPreviewFrame(QWidget* parent = nullptr);
    ~BatchSplitPreviewFrame() override;

    void setImage(const QImage& image);
    void fitView();

    GraphicsView* view() const { return m_view; }
    GraphicsImageItem* imageItem() const { return m_imageItem; }
    BatchSplitGridItem* gridItem() const { return m_gridItem; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GraphicsView* m_view = nullptr;
    GraphicsImageItem* m_imageItem = nullptr;
    BatchSplitGridItem* m_gridItem = nullptr;
};
