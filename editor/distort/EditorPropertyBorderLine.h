#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoBrushButton;
class CoSliderBox;
class FilterBorderLineWorker;
class LineCapComboBox;
class LinePatternComboBox;
class QComboBox;

// The "BorderLine" page: a line along the photo's edges with its width, inset, corner rounding,
// opacity, dash pattern, ends and fill. Every change previews on the full-size photo; a new
// edit starts from widths made for the photo, while the fill, pattern and ends stay as shown.
class EditorPropertyBorderLine : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyBorderLine(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyBorderLine() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* thicknessSlider() const { return m_thickness; }
    CoSliderBox* insideSlider() const { return m_inside; }
    CoSliderBox* roundSlider() const { return m_round; }
    CoSliderBox* opacitySlider() const { return m_opacity; }
    LinePatternComboBox* patternBox() const { return m_pattern; }
    LineCapComboBox* capBox() const { return m_cap; }
    CoBrushButton* fillButton() const { return m_fill; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    CoSliderBox* m_thickness = nullptr;
    CoSliderBox* m_inside = nullptr;
    CoSliderBox* m_round = nullptr;
    CoSliderBox* m_opacity = nullptr;
    LinePatternComboBox* m_pattern = nullptr;
    LineCapComboBox* m_cap = nullptr;
    CoBrushButton* m_fill = nullptr;
    FilterBorderLineWorker* m_worker = nullptr;
    QImage m_result;
};
