#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class BlendModeComboBox;
class CoPatternButton;
class CoSliderBox;
class FilterFillPatternWorker;

// The "PatternFill" page: a pattern from the pattern collection (with its scale, offset and
// angle) tiled over the whole photo and blended onto it with a blend mode and an opacity. The
// scale slider and the pattern button's own scale follow each other.
class EditorPropertyFillPattern : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyFillPattern(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyFillPattern() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoPatternButton* patternButton() const { return m_pattern; }
    BlendModeComboBox* blendCombo() const { return m_blend; }
    CoSliderBox* opacityBox() const { return m_opacity; }
    CoSliderBox* scaleBox() const { return m_scale; }
    FilterFillPatternWorker* worker() const { return m_worker; }

public slots:
    void onSliderBoxValueChanged();
    void onButtonClicked();

private:
    FilterFillPatternWorker* m_worker;
    CoPatternButton* m_pattern = nullptr;
    BlendModeComboBox* m_blend = nullptr;
    CoSliderBox* m_opacity = nullptr;
    CoSliderBox* m_scale = nullptr;
    QImage m_result;
};
