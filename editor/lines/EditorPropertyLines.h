#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

class CoBrushButton;
class CoSliderBox;
class FilterLinesWorker;
class LineCapComboBox;
class LinePatternComboBox;
class QButtonGroup;

// The parallel lines page: six lettered types (the slanted three with an angle), density and
// thickness, the fill, a dash pattern and the line cap.
class EditorPropertyLines : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLines(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLines() override;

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
    CoSliderBox* angleBox() const { return m_angle; }
    CoBrushButton* fillButton() const { return m_fill; }
    LinePatternComboBox* patternBox() const { return m_pattern; }
    LineCapComboBox* capBox() const { return m_cap; }

public slots:
    void onValueChanged();
    void onButtonGroupClicked(QAbstractButton* button);
    void onButtonClicked();

private:
    // Only the slanted types use the angle.
    void updateAngleVisibility();

    FilterLinesWorker* m_worker;
    QButtonGroup* m_types = nullptr;
    CoSliderBox* m_density = nullptr;
    CoSliderBox* m_thickness = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoBrushButton* m_fill = nullptr;
    LinePatternComboBox* m_pattern = nullptr;
    LineCapComboBox* m_cap = nullptr;
    QImage m_result;
};
