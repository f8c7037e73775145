#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QList>

class CoSliderBox;
class FilterColorWorker;
class QAction;

// The shared body of the auto level and auto contrast pages: one threshold slider and the
// colour worker's preset levels; every change previews the whole source at once.
class EditorAutoStretchPage : public EditorPropertyWidget {
    Q_OBJECT
public:
    // colorType 2 stretches each channel (auto level), 1 all channels together (auto contrast).
    EditorAutoStretchPage(EditorArea* area, QWidget* parent, int colorType, const QString& mode,
                          const char* titleKey);
    ~EditorAutoStretchPage() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    // Slider 10..50 covers thresholds 0..0.1 percent, 50..100 covers 0.1..0.5.
    static float thresholdFromSlider(double value);
    static int sliderFromThreshold(float threshold);

    QImage resultImage() const { return m_result; }
    CoSliderBox* thresholdBox() const { return m_threshold; }
    FilterColorWorker* worker() const { return m_worker; }
    QList<QAction*> presetMenuActions(QObject* parent);
    void choosePreset(const QAction* action);

public slots:
    void onSliderBoxValueChanged();
    void onButtonClicked();

private:
    void processNow();

    FilterColorWorker* m_worker = nullptr;
    CoSliderBox* m_threshold = nullptr;
    QString m_mode;
    const char* m_titleKey;
    QImage m_result;
};
