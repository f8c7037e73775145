#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "editor/pagebase/EditorPanel.h"

#include <QList>

class CompareButtonHelper;
class EditorFilmControls;
class FilterFilmWorker;
class FilterScaleWorker;
class FilterWorker;
class GraphicsImageItem;
class GraphicsView;
class QLabel;

// The floating panel in which one film or light layer is added or edited: a preview of the
// photo with the layer, the film or light pages beside it, and compare, defaults, cancel and
// apply. It prepares a screen-size copy, replays the layers before the edited one and makes
// the thumbnail source before the current page renders; apply hands back the page's layer.
class EditorFilmPanel : public EditorPanel, public GraphicsEvent {
    Q_OBJECT
public:
    enum Kind { Film = 0, Light = 1 };

    EditorFilmPanel(int kind, QWidget* host, const QMargins& margins, int type);
    ~EditorFilmPanel() override;

    int kind() const { return m_kind; }
    void editLayer(const ActionProperty& layer, const QList<ActionProperty>& layersBefore);
    void setResetSelection(bool reset) { m_resetSelection = reset; }
    bool resetSelection() const { return m_resetSelection; }
    ActionProperty editedLayer() const { return m_layer; }

    EditorFilmControls* controls() const { return m_controls; }
    GraphicsView* view() const { return m_view; }
    GraphicsImageItem* previewItem() const { return m_imageItem; }
    QLabel* filterLabel() const { return m_filterLabel; }
    QImage sourcePreview() const { return m_sourcePreview; }
    QImage resultPreview() const { return m_resultPreview; }
    QString filterName() const { return m_filterName; }
    bool isReady() const { return m_ready; }
    int progressOffset() const { return m_progressOffset; }
    int progressScale() const { return m_progressScale; }

    // ---- GraphicsEvent ----
    void onViewMouseEvent(QMouseEvent* event, bool panning) override;

public slots:
    void onProgressChanged(int progress) override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();
    void onFinished();
    void onCompareButtonPressed();
    void onCompareButtonReleased();
    void onResetButtonClicked();
    void onPreviewImage(QImage image, QString filterName);
    void onUpdateReset();

protected:
    void preparePanel() override;
    void panelFinished(bool accepted) override;
    void adjustContentSize(const QSize& maximum) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submitStep(FilterWorker* worker, const QImage& image, const ActionProperty& step);
    void continuePreprocessing(const QImage& image);
    void fitView();
    void placeFilterLabel();
    void showFilterLabel();
    void updateMaskRect();
    bool isComparing() const;

    int m_kind = Film;
    GraphicsView* m_view = nullptr;
    GraphicsImageItem* m_imageItem = nullptr;
    EditorFilmControls* m_controls = nullptr;
    QLabel* m_filterLabel = nullptr;
    CompareButtonHelper* m_compareHelper = nullptr;
    CompareButtonHelper* m_pictureCompare = nullptr;
    QString m_filterName;
    int m_progressOffset = 0;
    int m_progressScale = 50;
    bool m_ready = false;
    FilterScaleWorker* m_scaleWorker = nullptr;
    FilterFilmWorker* m_filmWorker = nullptr;
    QImage m_sourcePreview;
    QImage m_resultPreview;
    bool m_resetSelection = false;
    ActionProperty m_layer;
    QList<ActionProperty> m_pendingLayers;
    bool m_comparing = false;
    // Preparation steps submitted whose result has not arrived yet.
    int m_stepsInFlight = 0;
};
