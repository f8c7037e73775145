/*
 * Declares a slider and preset page whose two sliders, amount and scale, and one filter worker are
 * reached through plain accessors. Its overrides cover a page's course: opening, loading a stored
 * ActionProperty, building a new one, starting a run on a source picture and taking the result
 * back, then closing. Picks from the preset menu come in through choosePreset.
 */
#pragma once

#include "editor/pagebase/EditorSliderPresetPage.h"

class CoSliderBox;
class FilterFilmGrainWorker;

// The "FilmGrain" page: how much grain is laid over the photo and how coarse it is, with the
// worker's levels under the presets button.
class EditorPropertyFilmGrain : public EditorSliderPresetPage {
    Q_OBJECT
public:
    explicit EditorPropertyFilmGrain(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyFilmGrain() override;

    void activate() override;
    void deactivate() override;
    // The picture lives in an inherited member, not in this class.
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QList<QAction*> presetMenuActions(QObject* parent) override;
    void choosePreset(const QAction* action) override;

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* scaleBox() const { return m_scale; }
    FilterFilmGrainWorker* worker() const { return m_worker; }

private slots:
    void onSliderBoxValueChanged();

private:
    void setSliders(double amount, double scale);

    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_scale = nullptr;
    FilterFilmGrainWorker* m_worker = nullptr;
};
