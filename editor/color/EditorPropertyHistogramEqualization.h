/*
 * Declares a page that holds two sliders, a hidden type choice, its own worker and the latest
 * image. The base class drives it through the overrides, and refreshPreview is the common entry
 * for a new run. State lives in the controls themselves: actions are built from them on demand
 * rather than from separate fields.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoSliderBox;
class FilterHistogramEqualizationWorker;
class QButtonGroup;

// The "Histogram Equalization" page: strength and window of the local equalisation. It opens
// at amount 5 and radius 50 whatever was applied before.
class EditorPropertyHistogramEqualization : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyHistogramEqualization(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyHistogramEqualization() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    FilterHistogramEqualizationWorker* worker() const { return m_worker; }
    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* radiusBox() const { return m_radius; }
    QButtonGroup* typeGroup() const { return m_typeGroup; }

public slots:
    void onSliderBoxValueChanged();
    void onButtonClicked();
    void onTypeButtonClicked(int id);

private:
    // Has no Qt parent, so the destructor deletes it; worker() lends the pointer without passing
    // on ownership.
    FilterHistogramEqualizationWorker* m_worker;
    // A child of the page, so Qt destroys it. Its ids are the values written to the action as
    // "type".
    QButtonGroup* m_typeGroup = nullptr;
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_radius = nullptr;
    // Null until a first run succeeds and again after deactivate(), so users of resultImage() must
    // expect an empty image.
    QImage m_result;
};
