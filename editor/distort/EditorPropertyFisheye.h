#pragma once

#include "editor/pagebase/EditorPointFilterPage.h"

class CoSliderBox;
class FilterFisheyeWorker;

// The "Fisheye" page: bulges the photo out (or pinches it in, below 0) about a centre the user
// drags on a small view of it; previews run on a screen-sized copy. Amount 0 changes nothing,
// so there is nothing to apply.
class EditorPropertyFisheye : public EditorPointFilterPage {
    Q_OBJECT
public:
    explicit EditorPropertyFisheye(EditorArea* area, QWidget* parent = nullptr);

    ActionProperty buildActionProperty(bool final) override;

    CoSliderBox* amountBox() const { return m_amount; }
    FilterFisheyeWorker* worker() const { return m_worker; }

private:
    void resetControls() override;
    void readControls(const ActionProperty& stored) override;

    CoSliderBox* m_amount = nullptr;
    FilterFisheyeWorker* m_worker = nullptr;
};
