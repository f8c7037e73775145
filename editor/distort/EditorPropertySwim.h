#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterSwimWorker;

// The "Underwater" page: ripples the photo as if seen through moving water, by an amount and a
// turbulence; previews run on the full photo.
class EditorPropertySwim : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertySwim(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertySwim() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* turbulenceBox() const { return m_turbulence; }
    FilterSwimWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();
    void onButtonClicked();

private:
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_turbulence = nullptr;
    QImage m_resultImage;
    FilterSwimWorker* m_worker = nullptr;
};
