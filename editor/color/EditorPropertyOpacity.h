/*
 * Declares a page made of one worker, one slider box and the last finished image, driven through
 * the base class's overrides.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoSliderBox;
class FilterOpacityWorker;

// The "Opacity" page: one slider that makes the whole photo more transparent.
class EditorPropertyOpacity : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyOpacity(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyOpacity() override;

    void activate() override;
    void deactivate() override;
    // Hands out the same image as resultImage(); it is null before the first finished run and
    // again after deactivate().
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* opacityBox() const { return m_opacity; }
    FilterOpacityWorker* worker() const { return m_worker; }

public slots:
    void onButtonClicked();
    void onSliderBoxValueChanged();

private:
    // Owned by the page: created in the constructor and deleted in the destructor once stopRuns()
    // has returned.
    FilterOpacityWorker* m_worker;
    // Created as a child of the content frame, so the destructor does not delete it.
    CoSliderBox* m_opacity = nullptr;
    QImage m_result;
};
