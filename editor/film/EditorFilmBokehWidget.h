#pragma once

#include "editor/film/EditorFilmLightPresetPage.h"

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
class EditorFilmBokehWidget : public EditorFilmLightPresetPage {
    Q_OBJECT
public:
    explicit EditorFilmBokehWidget(GraphicsView* view, QWidget* parent = nullptr);

    QString filterTitle() const override;
    void reset() override;

    ActionProperty composeActionProperty() override;
    // The shape set as "shape000".."shape003" and the palette names of the colour mode; empty
    // when no shape is chosen.
    QVariantMap controlParameters() const;

    CoSliderBox* brightnessBox() const { return m_brightness; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* aspectBox() const { return m_aspect; }
    EditorFilmBokehShapeButton* shapeButton() const { return m_shapeButton; }
    QButtonGroup* modeGroup() const { return m_modeGroup; }
    int mode() const { return m_mode; }


public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void loadData() override;
    void onValueChanged();
    void onColorChanged();
    void onFileSelected(QString filePath, bool doubleClick);
    void onModeButtonClicked(int id);

protected:
    void runTask() override;

private:

    QButtonGroup* m_modeGroup = nullptr;
    CoSliderBox* m_brightness = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_aspect = nullptr;
    EditorFilmBokehShapeButton* m_shapeButton = nullptr;
    int m_mode = 0;
    bool m_cacheResetPending = false;
};
