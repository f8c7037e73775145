#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

#include <QGradient>

class BlendModeComboBox;
class CoGradientPolyButton;
class CoGradientStyleButton;
class CoIconButton;
class CoSliderBox;
class EditorPointSelectFrame;
class FilterGradientFillWorker;
class QCheckBox;

// The "GradientFill" page: a multi-stop colour and opacity ramp (with favourites) in one of four
// shapes, turned, sized and centred on a point picked over a small copy of the photo, blended
// onto the photo with a blend mode and an opacity. Previews run on a screen-sized copy.
class EditorPropertyGradientFill : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyGradientFill(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyGradientFill() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoGradientStyleButton* styleButton() const { return m_style; }
    CoGradientPolyButton* gradientButton() const { return m_gradient; }
    CoIconButton* favoritesButton() const { return m_favorites; }
    QCheckBox* reverseBox() const { return m_reverse; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* opacityBox() const { return m_opacity; }
    BlendModeComboBox* blendCombo() const { return m_blend; }
    EditorPointSelectFrame* pointFrame() const { return m_point; }
    FilterGradientFillWorker* worker() const { return m_worker; }

public slots:
    void onSliderBoxValueChanged();
    void onButtonClicked();
    void onValueChanged();
    void onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient);

private:
    FilterGradientFillWorker* m_worker;
    CoGradientStyleButton* m_style = nullptr;
    CoGradientPolyButton* m_gradient = nullptr;
    CoIconButton* m_favorites = nullptr;
    QCheckBox* m_reverse = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_opacity = nullptr;
    BlendModeComboBox* m_blend = nullptr;
    EditorPointSelectFrame* m_point = nullptr;
    QImage m_result;
};
