#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

class CoBrushButton;
class CoSliderBox;
class EditorPointSelectFrame;
class FilterConcentricWorker;
class LinePatternComboBox;
class QButtonGroup;

// The concentric lines page: rings around a picked centre in five lettered types, with density,
// thickness, inner and outer radius, the fill and a dash pattern.
class EditorPropertyConcentric : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyConcentric(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyConcentric() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    void resetControls();

    QImage resultImage() const { return m_result; }
    QButtonGroup* typeGroup() const { return m_types; }
    CoSliderBox* densityBox() const { return m_density; }
    CoSliderBox* thicknessBox() const { return m_thickness; }
    CoSliderBox* innerRadiusBox() const { return m_innerRadius; }
    CoSliderBox* outerRadiusBox() const { return m_outerRadius; }
    CoBrushButton* fillButton() const { return m_fill; }
    LinePatternComboBox* patternBox() const { return m_pattern; }
    EditorPointSelectFrame* pointFrame() const { return m_point; }

public slots:
    void onValueChanged();
    void onButtonGroupClicked(QAbstractButton* button);
    void onButtonClicked();

private:
    FilterConcentricWorker* m_worker;
    QButtonGroup* m_types = nullptr;
    CoSliderBox* m_density = nullptr;
    CoSliderBox* m_thickness = nullptr;
    CoSliderBox* m_innerRadius = nullptr;
    CoSliderBox* m_outerRadius = nullptr;
    CoBrushButton* m_fill = nullptr;
    LinePatternComboBox* m_pattern = nullptr;
    EditorPointSelectFrame* m_point = nullptr;
    QImage m_result;
};
