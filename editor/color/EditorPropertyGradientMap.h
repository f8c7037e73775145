#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

#include <QGradient>

class BlendModeComboBox;
class CoGradientPolyButton;
class CoIconButton;
class CoSliderBox;
class FilterGradientMapWorker;
class QCheckBox;

// The "GradientMap" page: a multi-stop ramp (with favourites) that the photo's luminance
// indexes, optionally reversed, blended onto the photo with a blend mode and an opacity.
class EditorPropertyGradientMap : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyGradientMap(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyGradientMap() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoGradientPolyButton* gradientButton() const { return m_gradient; }
    CoIconButton* favoritesButton() const { return m_favorites; }
    QCheckBox* reverseBox() const { return m_reverse; }
    BlendModeComboBox* blendCombo() const { return m_blend; }
    CoSliderBox* opacityBox() const { return m_opacity; }
    FilterGradientMapWorker* worker() const { return m_worker; }

public slots:
    void onSliderBoxValueChanged();
    void onButtonClicked();
    void onValueChanged();
    void onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient);

private:
    FilterGradientMapWorker* m_worker;
    CoGradientPolyButton* m_gradient = nullptr;
    CoIconButton* m_favorites = nullptr;
    QCheckBox* m_reverse = nullptr;
    BlendModeComboBox* m_blend = nullptr;
    CoSliderBox* m_opacity = nullptr;
    QImage m_result;
};
