#pragma once

#include "editor/scene/EditorHandlePreviewWidget.h"

#include <QVariantMap>

class EditorTransformGrid;
class EditorTransformItem;

// The transform and warp panels' preview: the image in a view that always fits the whole
// transformed outline, the thirds grid and the rubber band item.
class EditorTransformPreviewWidget : public EditorHandlePreviewWidget {
    Q_OBJECT
public:
    explicit EditorTransformPreviewWidget(QWidget* parent = nullptr);

    void setBaseSize(const QSize& size) { m_baseSize = size; }
    QSize baseSize() const { return m_baseSize; }
    void setImage(const QImage& image);
    void showImage(const QImage& image, bool flag);
    QVariantMap parameters() const;
    void setParameters(const QVariantMap& parameters);
    void reset();
    void setType(int type);
    void setKeepOriginal(bool keep);
    void setGridVisible(bool visible);
    bool isGridVisible() const;
    bool canTransform() const;
    void fitView() override;

    EditorTransformItem* item() const { return m_item; }

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;

private:
    void showOnly(const QImage& image);

    EditorTransformGrid* m_grid = nullptr;
    EditorTransformItem* m_item = nullptr;
    QSize m_baseSize;
};
