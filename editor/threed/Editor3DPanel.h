#pragma once

#include "editor/pagebase/EditorPanel.h"

#include <QImage>
#include <QVariantMap>

class BackgroundBrushButton;
class CoColorButton;
class CoSliderBox;
class Editor3DPreviewWidget;
class QButtonGroup;
class QComboBox;

// The floating panel of the 3D object effect: one of eight object types, turned by sliders or
// by dragging over the preview, the photo shifted on the object, one light, and a background.
// It renders a screen-sized copy of the photo and hands back a "3D" action for the full image.
class Editor3DPanel : public EditorPanel {
    Q_OBJECT
public:
    // Object types of the buttons; 5 has no button.
    enum Type { GalleryWrap = 0, Sphere = 1, Cube = 2, Torus = 3, Cone = 4, Teapot = 6, Badge = 7, Square = 8 };
    static constexpr int TypeCount = 17;

    Editor3DPanel(QWidget* host, const QMargins& margins);
    ~Editor3DPanel() override;

    Editor3DPreviewWidget* preview() const { return m_preview; }
    QButtonGroup* typeGroup() const { return m_typeGroup; }
    CoColorButton* colorButton() const { return m_colorButton; }
    QWidget* colorSpacer() const { return m_colorSpacer; }
    QWidget* thicknessGroup() const { return m_thicknessGroup; }
    QWidget* cubeGroup() const { return m_cubeGroup; }
    QWidget* heightGroup() const { return m_heightGroup; }
    CoSliderBox* distanceBox() const { return m_distance; }
    CoSliderBox* offsetXBox() const { return m_offsetX; }
    CoSliderBox* offsetYBox() const { return m_offsetY; }
    // Titled "Y": it drives "rotateX".
    CoSliderBox* rotateYBox() const { return m_rotateY; }
    // Titled "X": it drives "rotateY".
    CoSliderBox* rotateXBox() const { return m_rotateX; }
    CoSliderBox* rotateZBox() const { return m_rotateZ; }
    CoSliderBox* directionBox() const { return m_direction; }
    CoSliderBox* intensityBox() const { return m_intensity; }
    CoSliderBox* shininessBox() const { return m_shininess; }
    CoSliderBox* lightnessBox() const { return m_lightness; }
    CoSliderBox* thicknessBox() const { return m_thickness; }
    CoSliderBox* roundBox() const { return m_round; }
    CoSliderBox* heightBox() const { return m_height; }
    QComboBox* cubeTypeBox() const { return m_cubeType; }
    BackgroundBrushButton* backgroundButton() const { return m_backgroundButton; }
    QImage previewSource() const { return m_previewSource; }
    QImage lastResult() const { return m_lastResult; }
    ActionProperty currentAction() const { return m_action; }

    static QString backgroundKey();

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();
    void onComparePress();
    void onCompareRelease();
    void onReset();
    void onChanged();
    void onSliderBoxChanged(double value);
    void onCheckBoxToggled();
    void onCommit();
    void onHelpButtonClicked();
    void onValueChanged();
    void onRotated();

protected:
    // Restores the controls from the initial action and starts the preview.
    void preparePanel() override;
    // Renders the preview source with the current action.
    void process() override;
    void panelFinished(bool accepted) override;
    void adjustContentSize(const QSize& maximum) override;

private:
    void buildControls();
    void updateActionProperty();
    QVariantMap lightsParameters() const;
    void updateTypeOptions();
    void applyRotationLimits(int type);
    void resetRotationTables();
    void resetControls();
    void showColorButton(bool show);
    int checkedType() const;
    void rebuildAndSchedule();

    Editor3DPreviewWidget* m_preview = nullptr;
    QWidget* m_controlColumn = nullptr;
    QWidget* m_thicknessGroup = nullptr;
    QWidget* m_cubeGroup = nullptr;
    QWidget* m_heightGroup = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    CoColorButton* m_colorButton = nullptr;
    QWidget* m_colorSpacer = nullptr;
    CoSliderBox* m_distance = nullptr;
    CoSliderBox* m_offsetX = nullptr;
    CoSliderBox* m_offsetY = nullptr;
    CoSliderBox* m_rotateY = nullptr;
    CoSliderBox* m_rotateX = nullptr;
    CoSliderBox* m_rotateZ = nullptr;
    CoSliderBox* m_direction = nullptr;
    CoSliderBox* m_intensity = nullptr;
    CoSliderBox* m_shininess = nullptr;
    CoSliderBox* m_lightness = nullptr;
    BackgroundBrushButton* m_backgroundButton = nullptr;
    // Per type: current rotateX, rotateY, rotateZ, then the limits of rotateX, rotateY, rotateZ
    // (0 reads as 180).
    int m_rotations[6][TypeCount] = {};
    CoSliderBox* m_thickness = nullptr;
    CoSliderBox* m_round = nullptr;
    QComboBox* m_cubeType = nullptr;
    CoSliderBox* m_height = nullptr;
    QImage m_previewSource;
    QImage m_lastResult;
    ActionProperty m_action;
};
