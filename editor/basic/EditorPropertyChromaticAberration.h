/*
 * Declares a page whose two sliders feed one worker. The page owns the worker and keeps the last
 * good image, while the sliders are children of its content frame.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterChromaticAberrationWorker;

// The "ChromaticAberration" page: red/cyan and blue/yellow fringes, previewed on the full image.
class EditorPropertyChromaticAberration : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyChromaticAberration(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyChromaticAberration() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    // More than a getter: it also updates the Apply button. The argument is ignored.
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* redCyanBox() const { return m_redCyan; }
    CoSliderBox* blueYellowBox() const { return m_blueYellow; }
    FilterChromaticAberrationWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();
    void onButtonClicked();

private:
    void updateApplyButton();

    CoSliderBox* m_redCyan = nullptr;
    CoSliderBox* m_blueYellow = nullptr;
    // Null until a run succeeds, and again after deactivate().
    QImage m_resultImage;
    // Serves all runs of the page; the destructor deletes it after stopRuns().
    FilterChromaticAberrationWorker* m_worker = nullptr;
};
