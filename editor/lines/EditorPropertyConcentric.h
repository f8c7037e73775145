#pragma once

#include "editor/lines/EditorLinePatternPage.h"

class CoSliderBox;
class EditorPointSelectFrame;

// The concentric lines page: rings around a picked centre in five lettered types, with density,
// thickness, inner and outer radius, the fill and a dash pattern.
class EditorPropertyConcentric : public EditorLinePatternPage {
    Q_OBJECT
public:
    explicit EditorPropertyConcentric(EditorArea* area, QWidget* parent = nullptr);

    void deactivate() override;
    ActionProperty buildActionProperty(bool final) override;
    void resetControls() override;

    CoSliderBox* innerRadiusBox() const { return m_innerRadius; }
    CoSliderBox* outerRadiusBox() const { return m_outerRadius; }
    EditorPointSelectFrame* pointFrame() const { return m_point; }

protected:
    void clearOwnValues() override;
    void loadOwnValues(const QVariantMap& saved) override;
    void startFirstPreview() override;

private:
    CoSliderBox* m_innerRadius = nullptr;
    CoSliderBox* m_outerRadius = nullptr;
    EditorPointSelectFrame* m_point = nullptr;
};
