/*
 * Declares a page that owns its worker and keeps the last result image, which the preview and the
 * Apply button share.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoSliderBox;
class FilterLeveltestWorker;

// The "Level Test" page: one slider that shifts the red, green and blue levels of the photo.
class EditorPropertyLeveltest : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLeveltest(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLeveltest() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* amountBox() const { return m_amount; }
    FilterLeveltestWorker* worker() const { return m_worker; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    // Created in the constructor and deleted in the destructor once the runs have stopped;
    // worker() lends it out without giving up ownership.
    FilterLeveltestWorker* m_worker;
    CoSliderBox* m_amount = nullptr;
    // Null until a run has delivered an image, and null again after deactivate.
    QImage m_result;
};
