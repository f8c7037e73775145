#pragma once

#include "editor/pagebase/EditorPointFilterPage.h"

class CoSliderBox;
class FilterSimpleWorker;

// The "Zoom Blur" page: streaks the photo towards a centre the user drags on a small view of
// it; previews run on a screen-sized copy.
class EditorPropertyZoomBlur : public EditorPointFilterPage {
    Q_OBJECT
public:
    explicit EditorPropertyZoomBlur(EditorArea* area, QWidget* parent = nullptr);

    ActionProperty buildActionProperty(bool final) override;

    CoSliderBox* amountBox() const { return m_amount; }
    FilterSimpleWorker* worker() const { return m_worker; }

private:
    void resetControls() override;
    void readControls(const ActionProperty& stored) override;

    CoSliderBox* m_amount = nullptr;
    FilterSimpleWorker* m_worker = nullptr;
};
