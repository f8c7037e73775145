#pragma once

#include "editor/pagebase/EditorPointFilterPage.h"

class CoSliderBox;
class FilterSimpleWorker;

// The "Radial Blur" page: a spin blur over an angle about a centre the user drags on a small
// view of the photo; previews run on a screen-sized copy.
class EditorPropertyRadialBlur : public EditorPointFilterPage {
    Q_OBJECT
public:
    explicit EditorPropertyRadialBlur(EditorArea* area, QWidget* parent = nullptr);

    ActionProperty buildActionProperty(bool final) override;

    CoSliderBox* angleBox() const { return m_angle; }
    FilterSimpleWorker* worker() const { return m_worker; }

private:
    void resetControls() override;
    void readControls(const ActionProperty& stored) override;

    CoSliderBox* m_angle = nullptr;
    FilterSimpleWorker* m_worker = nullptr;
};
