#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoSliderBox;
class FilterLocalLevelEnhancementWorker;

// The "Local Level Enhancement" page: the clipping threshold (with low, mid and high presets)
// and the neighbourhood radius. It always opens at mid and radius 10.
class EditorPropertyLocalLevelEnhancement : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLocalLevelEnhancement(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLocalLevelEnhancement() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    // The threshold slider (10..100, 50 at the centre) against the clipped per cent (0..0.5).
    static double thresholdOfSlider(double value);
    static int sliderOfThreshold(double threshold);

    QImage resultImage() const { return m_result; }
    FilterLocalLevelEnhancementWorker* worker() const { return m_worker; }
    CoSliderBox* thresholdBox() const { return m_threshold; }
    CoSliderBox* radiusBox() const { return m_radius; }

    QList<QAction*> presetMenuActions(QObject* parent);
    void choosePreset(const QAction* action);

public slots:
    void onSliderBoxValueChanged();
    void onButtonClicked();

private:
    FilterLocalLevelEnhancementWorker* m_worker;
    CoSliderBox* m_threshold = nullptr;
    CoSliderBox* m_radius = nullptr;
    QImage m_result;
};
