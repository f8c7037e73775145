/*
 * Declares a page that ties a shape list, five sliders and two checkboxes to one blur worker. The
 * overrides are the steps of a run, from loading and building an action to starting it and taking
 * its result. The accessors hand out the page's own widgets and worker, which stay owned by the
 * page.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterBokehblurWorker;
class QCheckBox;
class QComboBox;
class WidgetStateHolder;

// The "Bokeh Blur" page: aperture shape, blur radius and highlight spread, run on the
// full-size photo. A cancelled run puts the controls back to the last finished result.
class EditorPropertyBokeh : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyBokeh(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyBokeh() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    QComboBox* shapeBox() const { return m_shape; }
    CoSliderBox* radiusBox() const { return m_radius; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* highlightsBox() const { return m_highlights; }
    CoSliderBox* bloomBox() const { return m_bloom; }
    CoSliderBox* thresholdBox() const { return m_threshold; }
    QCheckBox* scaleBox() const { return m_scale; }
    QCheckBox* viewBox() const { return m_view; }
    WidgetStateHolder* stateHolder() const { return m_holder; }
    FilterBokehblurWorker* worker() const { return m_worker; }

public slots:
    void onSliderBoxValueChanged();
    void onModeButtonClicked(int index);
    void onButtonClicked();

private:
    QComboBox* m_shape = nullptr;
    CoSliderBox* m_radius = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_highlights = nullptr;
    CoSliderBox* m_bloom = nullptr;
    CoSliderBox* m_threshold = nullptr;
    QCheckBox* m_scale = nullptr;
    QCheckBox* m_view = nullptr;
    // Last shape index acted on; -1 until loadActionProperty() sets it, which no real item
    // matches.
    int m_shapeIndex = -1;
    // Image of the last finished run; null before the first one and after deactivate().
    QImage m_result;
    WidgetStateHolder* m_holder = nullptr;
    // Created in the constructor and deleted in the destructor, after stopRuns().
    FilterBokehblurWorker* m_worker = nullptr;
};
