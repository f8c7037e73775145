#pragma once

#include "editor/pagebase/EditorPointFilterPage.h"

class CoSliderBox;
class FilterSimpleWorker;

// The "Kaleidoscope" page: folds the photo into mirrored wedges about a centre the user drags on
// a small view of it, zoomed by the amount and turned by the angle; previews run on the full
// photo.
class EditorPropertyKaleidoscope : public EditorPointFilterPage {
    Q_OBJECT
public:
    explicit EditorPropertyKaleidoscope(EditorArea* area, QWidget* parent = nullptr);

    ActionProperty buildActionProperty(bool final) override;

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* angleBox() const { return m_angle; }
    FilterSimpleWorker* worker() const { return m_worker; }

private:
    void resetControls() override;
    void readControls(const ActionProperty& stored) override;

    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_angle = nullptr;
    FilterSimpleWorker* m_worker = nullptr;
};
