#pragma once

#include "editor/pageparts/EditorGradientPageBase.h"

class BlendModeComboBox;
class FilterGradientMapWorker;

// The "GradientMap" page: a multi-stop ramp (with favourites) that the photo's luminance
// indexes, optionally reversed, blended onto the photo with a blend mode and an opacity.
class EditorPropertyGradientMap : public EditorGradientPageBase {
    Q_OBJECT
public:
    explicit EditorPropertyGradientMap(EditorArea* area, QWidget* parent = nullptr);

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;

    BlendModeComboBox* blendCombo() const { return m_blend; }
    FilterGradientMapWorker* worker() const;

private:
    BlendModeComboBox* m_blend = nullptr;
};
