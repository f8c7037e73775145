#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "editor/pagebase/EditorPanel.h"

#include <QImage>

class CompareButtonHelper;
class EditorColorControls;
class Filter3DlutManagerWorker;
class GraphicsImageItem;
class GraphicsView;

// The floating panel of the one-step "Color" adjustment: a preview of the adjusted image beside
// the colour controls, the source while a compare control is held, and the "Color" action
// handed back to the opener on apply.
class EditorColorPanel : public EditorPanel, public GraphicsEvent {
    Q_OBJECT
public:
    EditorColorPanel(QWidget* host, const QMargins& margins, int type);
    ~EditorColorPanel() override;

    GraphicsView* view() const { return m_view; }
    GraphicsImageItem* previewItem() const { return m_imageItem; }
    EditorColorControls* controls() const { return m_controls; }
    QImage sourceImage() const { return m_sourceImage; }
    QImage resultImage() const { return m_resultImage; }
    Filter3DlutManagerWorker* worker() const { return m_worker; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void onViewMouseEvent(QMouseEvent* event, bool panning) override;

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();
    void onParameterChanged();
    void onCompareButtonPressed();
    void onCompareButtonReleased();
    void onResetButtonClicked();

protected:
    void preparePanel() override;
    void panelFinished(bool accepted) override;
    void adjustContentSize(const QSize& available) override;
    void process() override;

private:
    void fitView();

    GraphicsView* m_view = nullptr;
    GraphicsImageItem* m_imageItem = nullptr;
    EditorColorControls* m_controls = nullptr;
    CompareButtonHelper* m_buttonCompare = nullptr;
    CompareButtonHelper* m_viewCompare = nullptr;
    QImage m_sourceImage;
    QImage m_resultImage;
    Filter3DlutManagerWorker* m_worker = nullptr;
};
