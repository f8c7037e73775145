#pragma once

#include "editor/pagebase/EditorPanel.h"

#include <QList>
#include <QVariantMap>

#include <array>

class BackgroundBrushButton;
class CoSliderBox;
class Editor3DPreviewWidget;
class QButtonGroup;
class QComboBox;
class QVBoxLayout;

// The floating page-curl panel: seven page shapes with their own sliders, rotation by sliders or
// by dragging the preview, a shift of the photo, one light and a background fill, rendered on a
// screen-sized copy; apply hands the editor the "3DCurl" action for the full photo.
class Editor3DCurlPanel : public EditorPanel {
    Q_OBJECT
public:
    // Mode numbers of the first and last shape.
    static constexpr int FirstShape = 10;
    static constexpr int LastShape = 16;
    static constexpr int ModeCount = 17;

    Editor3DCurlPanel(QWidget* host, const QMargins& margins);
    ~Editor3DCurlPanel() override;

    Editor3DPreviewWidget* preview() const { return m_preview; }
    QButtonGroup* shapeGroup() const { return m_shapeGroup; }
    QWidget* shapeWidget(int mode) const;
    // The slider of a shape control by its parameter ("curlpostl", "amount" ...).
    CoSliderBox* shapeSlider(int mode, const QString& parameter) const;
    QComboBox* numberBox() const { return m_numberBox; }
    CoSliderBox* rotateXSlider() const { return m_rotateX; }
    CoSliderBox* rotateYSlider() const { return m_rotateY; }
    CoSliderBox* rotateZSlider() const { return m_rotateZ; }
    CoSliderBox* distanceSlider() const { return m_distance; }
    CoSliderBox* offsetXSlider() const { return m_offsetX; }
    CoSliderBox* offsetYSlider() const { return m_offsetY; }
    CoSliderBox* directionSlider() const { return m_direction; }
    CoSliderBox* intensitySlider() const { return m_intensity; }
    CoSliderBox* shininessSlider() const { return m_shininess; }
    CoSliderBox* lightnessSlider() const { return m_lightness; }
    BackgroundBrushButton* backgroundButton() const { return m_backgroundButton; }
    QImage sourceImage() const { return m_source; }
    QImage resultImage() const { return m_result; }
    ActionProperty workingAction() const { return m_action; }

    static QString backgroundKey();

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();
    void onComparePress();
    void onCompareRelease();
    void onReset();
    void onChanged();
    void onSliderBoxChanged(double value);
    void onCheckBoxToggled(bool checked);
    void onCommit();
    void onHelpButtonClicked();
    void onValueChanged();
    void onRotated();

protected:
    void preparePanel() override;
    void process() override;
    void panelFinished(bool accepted) override;
    void adjustContentSize(const QSize& maximum) override;

private:
    struct ShapeControl {
        int mode;
        QString parameter;
        CoSliderBox* slider;
        double resetValue;
    };

    void buildShapeControls(QWidget* column, QVBoxLayout* layout);
    void buildCommonControls(QWidget* column, QVBoxLayout* layout);
    CoSliderBox* addSlider(QWidget* parent, QVBoxLayout* layout, const QString& label, double min,
                           const std::vector<double>& stops, double max, double value);
    int currentMode() const;
    void showShapeWidget(int mode);
    void clearRotationMemory();
    void applyRotationMemory(int mode);
    void buildAction();
    QVariantMap lightsParameters() const;

    Editor3DPreviewWidget* m_preview = nullptr;
    QButtonGroup* m_shapeGroup = nullptr;
    std::array<QWidget*, LastShape - FirstShape + 1> m_shapeWidgets{};
    QList<ShapeControl> m_shapeControls;
    QComboBox* m_numberBox = nullptr;
    CoSliderBox* m_rotateX = nullptr; // labelled "Y", writes "rotateX"
    CoSliderBox* m_rotateY = nullptr; // labelled "X", writes "rotateY"
    CoSliderBox* m_rotateZ = nullptr;
    CoSliderBox* m_distance = nullptr;
    CoSliderBox* m_offsetX = nullptr;
    CoSliderBox* m_offsetY = nullptr;
    CoSliderBox* m_direction = nullptr;
    CoSliderBox* m_intensity = nullptr;
    CoSliderBox* m_shininess = nullptr;
    CoSliderBox* m_lightness = nullptr;
    BackgroundBrushButton* m_backgroundButton = nullptr;
    // Per mode number: current rotateX, rotateY, rotateZ, and their limits (0 means 180).
    std::array<std::array<int, ModeCount>, 3> m_rotation{};
    std::array<std::array<int, ModeCount>, 3> m_rotationLimit{};
    QImage m_source;
    QImage m_result;
    ActionProperty m_action;
};
