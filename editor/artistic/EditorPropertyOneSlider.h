#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QString>

class CoSliderBox;
class FilterWorker;

namespace OneSliderFilters {
struct Filter;
}

// The family of artistic pages set with one bar slider "amount": every committed slider value
// runs the page's worker on the full-size photo, the result is shown and applied on request.
// The pages differ only in their row of OneSliderFilters.
class EditorPropertyOneSlider : public EditorPropertyWidget {
    Q_OBJECT
public:
    ~EditorPropertyOneSlider() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* sliderBox() const { return m_slider; }
    FilterWorker* worker() const { return m_worker; }
    const OneSliderFilters::Filter& filter() const { return *m_filter; }

public slots:
    void onSliderBoxValueChanged();
    void onButtonClicked();

protected:
    EditorPropertyOneSlider(const QString& action, EditorArea* area, QWidget* parent);

private:
    const OneSliderFilters::Filter* m_filter;
    FilterWorker* m_worker;
    CoSliderBox* m_slider = nullptr;
    QImage m_result;
};
