/*
 * Declares a page that builds its controls once, in the constructor, and keeps them for its whole
 * life. The accessors hand out those same objects, so changing one from outside starts a preview
 * just as the user would. Besides the controls, the page holds the latest result and one worker.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoIconButton;
class CoSliderBox;
class FilterHDRWorker;
class QCheckBox;

// The "Surrealistic" page: the local Laplacian operator as the HDR worker's tone-map stage,
// after an optional HDR base stage and a Drago vibrance pass. Testing mode also shows the
// operator's own sliders and two presets.
class EditorPropertyLocalLaplacian : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLocalLaplacian(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLocalLaplacian() override;

    void activate() override;
    void deactivate() override;
    // A deep copy, so the caller can draw on it without touching the page's picture; null until a
    // result has come in and after deactivate().
    QImage previewResultImage() override { return m_resultImage.copy(); }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* surrealisticBox() const { return m_surrealistic; }
    CoSliderBox* alphaBox() const { return m_alpha; }
    CoSliderBox* sigmaBox() const { return m_sigma; }
    CoSliderBox* brightnessBox() const { return m_brightness; }
    CoSliderBox* iterationBox() const { return m_iteration; }
    QCheckBox* hdrBox() const { return m_hdr; }
    QCheckBox* preserveColorBox() const { return m_preserveColor; }
    CoIconButton* hdrButton() const { return m_hdrButton; }
    CoIconButton* detailButton() const { return m_detailButton; }
    FilterHDRWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();
    void onButtonClicked();

private:
    // Sets the surrealistic slider to the strength, puts brightness, alpha, sigma and iteration
    // back to their start values, and previews once.
    void setPresetStrength(int strength);

    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_surrealistic = nullptr;
    CoSliderBox* m_alpha = nullptr;
    CoSliderBox* m_sigma = nullptr;
    CoSliderBox* m_brightness = nullptr;
    CoSliderBox* m_iteration = nullptr;
    QCheckBox* m_hdr = nullptr;
    QCheckBox* m_preserveColor = nullptr;
    CoIconButton* m_hdrButton = nullptr;
    CoIconButton* m_detailButton = nullptr;
    // Set by processFinished, cleared by deactivate().
    QImage m_resultImage;
    // Owned by the page and deleted in its destructor.
    FilterHDRWorker* m_worker = nullptr;
};
