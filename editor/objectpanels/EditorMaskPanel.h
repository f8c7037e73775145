#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "editor/pagebase/EditorPanel.h"

#include <QImage>

class CompareButtonHelper;
class FilterOpacityWorker;
class GraphicsImageItem;
class GraphicsView;

// The floating panel in which the user paints the mask of an image object. It has no controls
// of its own: the mask controls of the panel are always on, and the preview shows the object's
// picture fully transparent under the painted mask.
class EditorMaskPanel : public EditorPanel, public GraphicsEvent {
    Q_OBJECT
public:
    EditorMaskPanel(QWidget* host, const QMargins& margins, int type);
    ~EditorMaskPanel() override;

    GraphicsView* view() const { return m_view; }
    GraphicsImageItem* previewItem() const { return m_imageItem; }
    QImage sourceImage() const { return m_sourceImage; }
    QImage resultImage() const { return m_resultImage; }
    FilterOpacityWorker* worker() const { return m_worker; }
    // What the panel processes and the base of its result.
    static ActionProperty opacityAction();
    // The mask given to an object that has none yet.
    static QVariantMap emptyMaskMap(const QSize& size);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void onViewMouseEvent(QMouseEvent* event, bool panning) override;

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();
    void onCompareButtonPressed();
    void onCompareButtonReleased();

protected:
    void preparePanel() override;
    void panelFinished(bool accepted) override;
    void adjustContentSize(const QSize& available) override;
    void process() override;

private:
    void fitView();

    GraphicsView* m_view = nullptr;
    GraphicsImageItem* m_imageItem = nullptr;
    CompareButtonHelper* m_buttonCompare = nullptr;
    CompareButtonHelper* m_viewCompare = nullptr;
    QImage m_sourceImage;
    QImage m_resultImage;
    FilterOpacityWorker* m_worker = nullptr;
};
