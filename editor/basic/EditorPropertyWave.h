#pragma once

#include "editor/pagebase/EditorPointFilterPage.h"

class CoSliderBox;
class FilterSimpleWorker;

// The "Wave" page: rings of a wavelength and an amplitude about a centre the user drags on a
// small view of the photo; previews run on a screen-sized copy.
class EditorPropertyWave : public EditorPointFilterPage {
    Q_OBJECT
public:
    explicit EditorPropertyWave(EditorArea* area, QWidget* parent = nullptr);

    ActionProperty buildActionProperty(bool final) override;

    CoSliderBox* wavelengthBox() const { return m_wavelength; }
    CoSliderBox* amplitudeBox() const { return m_amplitude; }
    FilterSimpleWorker* worker() const { return m_worker; }

private:
    void resetControls() override;
    void readControls(const ActionProperty& stored) override;

    CoSliderBox* m_wavelength = nullptr;
    CoSliderBox* m_amplitude = nullptr;
    FilterSimpleWorker* m_worker = nullptr;
};
