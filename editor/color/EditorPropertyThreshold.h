#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <list>

class CoSliderBox;
class FilterThresholdWorker;
class QCheckBox;

// The "Threshold" page: a global threshold (found by Otsu's method on the first change) or an
// adaptive one with its amount and tolerance; denoise and blur of the grey image behind "more".
class EditorPropertyThreshold : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyThreshold(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyThreshold() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    void moreButtonToggled(int index, bool on) override;

    QImage resultImage() const { return m_result; }
    FilterThresholdWorker* worker() const { return m_worker; }
    QCheckBox* adaptiveBox() const { return m_adaptive; }
    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* thresholdBox() const { return m_threshold; }
    CoSliderBox* toleranceBox() const { return m_tolerance; }
    QCheckBox* denoiseBox() const { return m_denoise; }
    CoSliderBox* blurBox() const { return m_blur; }
    int automaticThreshold() const { return m_autoThreshold; }

    QList<QAction*> presetMenuActions(QObject* parent);
    void choosePreset(const QAction* action);

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    void updateVisibility();

    FilterThresholdWorker* m_worker;
    QCheckBox* m_adaptive = nullptr;
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_threshold = nullptr;
    CoSliderBox* m_tolerance = nullptr;
    QCheckBox* m_denoise = nullptr;
    CoSliderBox* m_blur = nullptr;
    QImage m_result;
    // -1 until Otsu's threshold has been found for this photo.
    int m_autoThreshold = -1;
    // One slot per run that asks for Otsu's threshold: the worker writes it on its thread, the
    // page reads it when that run's result arrives, so a later run never writes what is read.
    std::list<int> m_foundSlots;
    bool m_autoRequest = false;
};
