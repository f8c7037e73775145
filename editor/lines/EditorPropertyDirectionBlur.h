/*
 * Declares a filter page that owns its worker and the last image the worker delivered, along with
 * the controls from which each run is described. The overrides are called by the page base, while
 * the two slots take the signals of the page's own controls and buttons.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoGradientCurveButton;
class CoSliderBox;
class FilterDirectionBlurWorker;
class QButtonGroup;
class WidgetStateHolder;

// The "DirectionBlur" page: the photo's grey trails along an angle over a radius, coloured by a
// gradient or read through a curve preset as opacity.
class EditorPropertyDirectionBlur : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyDirectionBlur(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyDirectionBlur() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    QButtonGroup* typeGroup() const { return m_type; }
    CoSliderBox* radiusBox() const { return m_radius; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoGradientCurveButton* curveButton() const { return m_curve; }
    WidgetStateHolder* stateHolder() const { return m_state; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    // Owned through a plain pointer: the destructor stops the runs first and deletes it
    // afterwards.
    FilterDirectionBlurWorker* m_worker;
    QButtonGroup* m_type = nullptr;
    CoSliderBox* m_radius = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoGradientCurveButton* m_curve = nullptr;
    WidgetStateHolder* m_state = nullptr;
    // Null until a run delivers an image, and null again after deactivate(); the apply button
    // passes on this image.
    QImage m_result;
};
