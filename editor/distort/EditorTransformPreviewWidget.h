#pragma once

#include "common/graphics/GraphicsEvent.h"

#include <QFrame>
#include <QImage>
#include <QVariantMap>

class EditorTransformGrid;
class EditorTransformItem;
class GraphicsImageItem;
class GraphicsView;

// The transform and warp panels' preview: the image in a view that always fits the whole
// transformed outline, the thirds grid and the rubber band item.
class EditorTransformPreviewWidget : public QFrame, public GraphicsEvent {
    Q_OBJECT
public:
    explicit EditorTransformPreviewWidget(QWidget* parent = nullptr);
    ~EditorTransformPreviewWidget() override;

    void setBaseSize(const QSize& size) { m_baseSize = size; }
    QSize baseSize() const { return m_baseSize; }
    void setImage(const QImage& image);
    void showImage(const QImage& image, bool flag);
    QImage image() const { return m_image; }
    QVariantMap parameters() const;
    void setParameters(const QVariantMap& parameters);
    void reset();
    void setType(int type);
    void setKeepOriginal(bool keep);
    void setGridVisible(bool visible);
    bool isGridVisible() const;
    bool canTransform() const;
    void fitView();

    GraphicsView* view() const { return m_view; }
    GraphicsImageItem* imageItem() const { return m_imageItem; }
    EditorTransformItem* item() const { return m_item; }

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

    GraphicsView* m_view = nullptr;
    GraphicsImageItem* m_imageItem = nullptr;
    EditorTransformGrid* m_grid = nullptr;
    EditorTransformItem* m_item = nullptr;
    QImage m_image;
    QSize m_baseSize;
};
