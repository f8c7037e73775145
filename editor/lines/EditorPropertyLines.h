#pragma once

#include "editor/lines/EditorLinePatternPage.h"

class CoSliderBox;
class LineCapComboBox;

// The parallel lines page: six lettered types (the slanted three with an angle), density and
// thickness, the fill, a dash pattern and the line cap.
class EditorPropertyLines : public EditorLinePatternPage {
    Q_OBJECT
public:
    explicit EditorPropertyLines(EditorArea* area, QWidget* parent = nullptr);

    ActionProperty buildActionProperty(bool final) override;
    void resetControls() override;

    CoSliderBox* angleBox() const { return m_angle; }
    LineCapComboBox* capBox() const { return m_cap; }

protected:
    void loadOwnValues(const QVariantMap& saved) override;
    void startFirstPreview() override;
    void typeChanged() override { updateAngleVisibility(); }

private:
    // Only the slanted types use the angle.
    void updateAngleVisibility();

    CoSliderBox* m_angle = nullptr;
    LineCapComboBox* m_cap = nullptr;
};
