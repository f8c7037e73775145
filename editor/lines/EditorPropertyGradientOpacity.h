#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

#include <QGradient>

class CoGradientPolyButton;
class CoGradientStyleButton;
class CoIconButton;
class CoSliderBox;
class EditorPointSelectFrame;
class FilterGradientOpacityWorker;
class QCheckBox;

// The "GradientOpacity" page: the photo fades out along an opacity ramp laid out linear,
// radial, angular or reflected around a centre point, times an overall opacity.
class EditorPropertyGradientOpacity : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyGradientOpacity(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyGradientOpacity() override;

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
    EditorPointSelectFrame* pointFrame() const { return m_pointFrame; }

    // A stored angle in whole degrees, brought into -180..180 by whole turns.
    static int wrappedAngle(const QVariant& value);

public slots:
    void onSliderBoxValueChanged();
    void onValueChanged();
    void onButtonClicked();
    void onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient);

private:
    FilterGradientOpacityWorker* m_worker;
    CoGradientStyleButton* m_style = nullptr;
    CoGradientPolyButton* m_gradient = nullptr;
    CoIconButton* m_favorites = nullptr;
    QCheckBox* m_reverse = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_opacity = nullptr;
    EditorPointSelectFrame* m_pointFrame = nullptr;
    QImage m_result;
};
