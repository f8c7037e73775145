#pragma once

#include "editor/pageparts/EditorGradientRampPage.h"

class BlendModeComboBox;
class EditorPointSelectFrame;
class FilterGradientFillWorker;

// The "GradientFill" page: a multi-stop colour and opacity ramp (with favourites) in one of four
// shapes, turned, sized and centred on a point picked over a small copy of the photo, blended
// onto the photo with a blend mode and an opacity. Previews run on a screen-sized copy.
class EditorPropertyGradientFill : public EditorGradientRampPage {
    Q_OBJECT
public:
    explicit EditorPropertyGradientFill(EditorArea* area, QWidget* parent = nullptr);

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;

    BlendModeComboBox* blendCombo() const { return m_blend; }
    EditorPointSelectFrame* pointFrame() const { return m_point; }
    FilterGradientFillWorker* worker() const;

private:
    BlendModeComboBox* m_blend = nullptr;
};
