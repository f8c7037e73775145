/*
 * Declares a slider page whose sliders are the live state: actions are built from them and preset
 * ticks are compared against them. Preset actions come from presetMenuActions() and return through
 * choosePreset(), which writes the level back into the sliders.
 */
#pragma once

#include "editor/pagebase/EditorSliderPresetPage.h"

#include <QImage>
#include <QList>

class CoSliderBox;
class FilterSharpenWorker;
class QAction;
class QMenu;

// The "Sharpen" page: unsharp masking with radius, threshold and amount, and the worker's
// preset levels.
class EditorPropertySharpen : public EditorSliderPresetPage {
    Q_OBJECT
public:
    explicit EditorPropertySharpen(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertySharpen() override;

    void activate() override;
    void deactivate() override;
    // The image is null again after deactivate(), so callers have to expect an empty one.
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* radiusBox() const { return m_radius; }
    CoSliderBox* thresholdBox() const { return m_threshold; }
    CoSliderBox* amountBox() const { return m_amount; }
    // The page keeps ownership and deletes the worker in its destructor; the pointer must not be
    // deleted by the caller or used after the page is gone.
    FilterSharpenWorker* worker() const { return m_worker; }

    QList<QAction*> presetMenuActions(QObject* parent) override;
    // Whether a level's parameters equal these control values (radius in truncated tenths).
    static bool levelMatches(const ActionProperty& level, double radius, double threshold, double amount);
    void choosePreset(const QAction* action) override;

private slots:
    // Reached by user changes; loading and presets block the signal and refresh the preview
    // themselves.
    void onSliderBoxValueChanged();

private:
    CoSliderBox* m_radius = nullptr;
    CoSliderBox* m_threshold = nullptr;
    CoSliderBox* m_amount = nullptr;
    FilterSharpenWorker* m_worker = nullptr;
};
