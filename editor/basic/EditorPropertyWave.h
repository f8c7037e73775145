#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class EditorPointSelectFrame;
class FilterSimpleWorker;

// The "Wave" page: rings of a wavelength and an amplitude about a centre the user drags on a
// small view of the photo; previews run on a screen-sized copy.
class EditorPropertyWave : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyWave(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyWave() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* wavelengthBox() const { return m_wavelength; }
    CoSliderBox* amplitudeBox() const { return m_amplitude; }
    EditorPointSelectFrame* pointFrame() const { return m_pointFrame; }
    FilterSimpleWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();
    void onButtonClicked();

private:
    CoSliderBox* m_wavelength = nullptr;
    CoSliderBox* m_amplitude = nullptr;
    EditorPointSelectFrame* m_pointFrame = nullptr;
    QImage m_resultImage;
    FilterSimpleWorker* m_worker = nullptr;
};
