#pragma once

#include "editor/pagebase/EditorPointFilterPage.h"

class CoSliderBox;
class FilterSimpleWorker;
class QCheckBox;

// The "Swirl" page: twists the photo about a centre the user drags on a small view of it, by
// an angle that grows with the distance; previews run on a screen-sized copy.
class EditorPropertySwirl : public EditorPointFilterPage {
    Q_OBJECT
public:
    explicit EditorPropertySwirl(EditorArea* area, QWidget* parent = nullptr);

    ActionProperty buildActionProperty(bool final) override;

    CoSliderBox* amountBox() const { return m_amount; }
    QCheckBox* reverseBox() const { return m_reverse; }
    FilterSimpleWorker* worker() const { return m_worker; }

private:
    void resetControls() override;
    void readControls(const ActionProperty& stored) override;

    CoSliderBox* m_amount = nullptr;
    QCheckBox* m_reverse = nullptr;
    FilterSimpleWorker* m_worker = nullptr;
};
