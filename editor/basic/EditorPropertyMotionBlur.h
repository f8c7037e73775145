/*
 * Declares a filter page whose two sliders feed one worker and whose last finished picture is held
 * until the page is deactivated.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterSimpleWorker;

// The "Motion Blur" page: a one-sided streak of a length and an angle; previews run on a
// screen-sized copy.
class EditorPropertyMotionBlur : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyMotionBlur(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMotionBlur() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    // The implementation ignores cancelable and starts the run the same way in both cases.
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* angleBox() const { return m_angle; }
    FilterSimpleWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();
    void onButtonClicked();

private:
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_angle = nullptr;
    // Filled through processFinished and cleared by deactivate, so it is null before the first
    // kept result.
    QImage m_resultImage;
    // Owned by the page: the constructor obtains it and the destructor deletes it after stopping
    // the runs.
    FilterSimpleWorker* m_worker = nullptr;
};
