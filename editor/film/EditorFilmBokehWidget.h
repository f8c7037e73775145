#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "editor/film/EditorFilmWidget.h"
#include "editor/shell/pages/EditorPointSelectItem.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

class CoColorButton;
class CoImageListWidget;
class CoSliderBox;
class EditorFilmBokehShapeButton;
class FilterFilmWorker;
class GraphicsView;
class QButtonGroup;
class QCheckBox;

// The bokeh page of the light panel: the ".len" presets of the bokeh folder scatter
// out-of-focus light disks of a chosen shape and colour palette around a light point on the
// editor view. Shape and palette reach the preset only as control values; the seed stays while
// the user adjusts, so the disks stay put.
class EditorFilmBokehWidget : public EditorFilmWidget, public GraphicsEvent {
    Q_OBJECT
public:
    explicit EditorFilmBokehWidget(GraphicsView* view, QWidget* parent = nullptr);
    ~EditorFilmBokehWidget() override;

    QString filterTitle() const override;
    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool isSelectionCommitted() const override;
    void setSelectionCommitted(bool committed) override;
    bool canReset() const override { return true; }
    void reset() override;

    ActionProperty composeActionProperty();
    // The shape set as "shape000".."shape003" and the palette names of the colour mode; empty
    // when no shape is chosen.
    QVariantMap controlParameters() const;

    CoImageListWidget* listWidget() const { return m_list; }
    CoSliderBox* brightnessBox() const { return m_brightness; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* aspectBox() const { return m_aspect; }
    EditorFilmBokehShapeButton* shapeButton() const { return m_shapeButton; }
    CoColorButton* colorButton() const { return m_colorButton; }
    QCheckBox* tintBox() const { return m_tintBox; }
    QButtonGroup* modeGroup() const { return m_modeGroup; }
    EditorPointSelectItem* pointItem() const { return m_pointItem; }
    FilterFilmWorker* worker() const { return m_worker; }
    int seed() const { return m_seed; }
    int mode() const { return m_mode; }

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void leave() override;
    void loadData() override;
    void compareImage(bool comparing) override { Q_UNUSED(comparing) }
    void onDataLoaded() override {}
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onValueChanged();
    void onColorChanged();
    void onFileSelected(QString filePath, bool doubleClick);
    void onModeButtonClicked(int id);

protected:
    void runTask() override;

private:
    void updatePointVisible();

    GraphicsEvent* m_savedHandler = nullptr;
    QPointer<GraphicsView> m_view;
    CoImageListWidget* m_list = nullptr;
    QPointer<EditorPointSelectItem> m_pointItem;
    QButtonGroup* m_modeGroup = nullptr;
    CoSliderBox* m_brightness = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_aspect = nullptr;
    EditorFilmBokehShapeButton* m_shapeButton = nullptr;
    QCheckBox* m_tintBox = nullptr;
    CoColorButton* m_colorButton = nullptr;
    FilterFilmWorker* m_worker = nullptr;
    int m_seed = 0;
    QString m_lastPresetPath;
    int m_mode = 0;
    bool m_cacheResetPending = false;
    bool m_entered = false;
};
