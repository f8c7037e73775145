#pragma once

#include "editor/distort/EditorMarginSidesPage.h"

class BackgroundBrushButton;
class CoIconButton;
class CoSliderBox;
class QCheckBox;

// The "Margin" page: margins around the photo or inside its edges, in pixels or percent, with
// rounded corners and a fill. Every change previews on the full-size photo; the editor's objects
// move with the photo while the canvas grows, and go back on cancel.
class EditorPropertyMargin : public EditorMarginSidesPage {
    Q_OBJECT
public:
    explicit EditorPropertyMargin(EditorArea* area, QWidget* parent = nullptr);

    void deactivate() override;
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;

    QCheckBox* insideBox() const { return m_insideBox; }
    CoIconButton* marginUnitSwitch() const { return m_unit; }
    CoIconButton* roundUnitSwitch() const { return m_roundUnit; }
    CoSliderBox* roundPixelSlider() const { return m_roundPixel; }
    CoSliderBox* roundPercentSlider() const { return m_roundPercentBox; }
    BackgroundBrushButton* fillButton() const { return m_fillButton; }

protected:
    void updateUnitVisibility() override;
    void ownValueChanged(QObject* from) override;

private:
    void limitPixelRanges();
    void updateApplyEnabled(const QVariantMap& parameters);

    QCheckBox* m_insideBox = nullptr;
    CoIconButton* m_roundUnit = nullptr;
    CoSliderBox* m_roundPixel = nullptr;
    CoSliderBox* m_roundPercentBox = nullptr;
    BackgroundBrushButton* m_fillButton = nullptr;
};
