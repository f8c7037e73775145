#pragma once

#include "editor/pagebase/EditorSliderPresetPage.h"

#include <QList>

class CoSliderBox;
class FilterBloomWorker;

// The "Bloom" page: level, blur and contrast of a soft glow, previewed on a screen-sized copy.
// Each slider carries its parameter key in the dynamic property "_name".
class EditorPropertyBloom : public EditorSliderPresetPage {
    Q_OBJECT
public:
    explicit EditorPropertyBloom(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyBloom() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QList<QAction*> presetMenuActions(QObject* parent) override;
    void choosePreset(const QAction* action) override;

    QList<CoSliderBox*> sliders() const { return m_sliders; }
    // The slider of a parameter key, or null.
    CoSliderBox* slider(const QString& name) const;
    FilterBloomWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();

private:
    KeyedBoxes keyedSliders() const;

    QList<CoSliderBox*> m_sliders;
    FilterBloomWorker* m_worker = nullptr;
};
