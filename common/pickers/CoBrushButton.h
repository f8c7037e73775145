#pragma once

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoGradientData.h"

#include <QColor>
#include <QWidget>

class CoColorButton;
class CoGradientButton;
class CoPatternButton;
class CoPopup;
class CoSlider;
class CoTextureButton;
class CoTransparentButton;
class QGridLayout;
class QSpinBox;

// The fill picker: a row of colour, pattern, texture, gradient and (optional) transparent
// pickers and an optional opacity slider with spin box. It holds one CoBrush, keeps every
// picker in step with it and reports each change with the whole brush.
class CoBrushButton : public QWidget {
    Q_OBJECT
public:
    explicit CoBrushButton(QWidget* parent = nullptr);

    CoBrush brush() const { return m_brush; }
    // Emits nothing.
    void setBrush(const CoBrush& brush);
    // Mode: 0 above the pickers, 1 above with the spin box, 2 below, 3 below with the spin box.
    void setOpacityEnabled(bool enabled, int mode = 0);
    bool isOpacityEnabled() const { return m_opacityEnabled; }
    void setOpacityControlsEnabled(bool enabled);
    void setOpacitySliderType(int type);
    void setTransparentEnabled(bool enabled);
    bool isTransparentEnabled() const { return m_transparentEnabled; }
    void setTracking(bool on);
    bool tracking() const { return m_tracking; }
    void addPopupToHide(CoPopup* popup);

    CoColorButton* colorButton() const { return m_colorButton; }
    CoPatternButton* patternButton() const { return m_patternButton; }
    CoTextureButton* textureButton() const { return m_textureButton; }
    CoGradientButton* gradientButton() const { return m_gradientButton; }
    CoTransparentButton* transparentButton() const { return m_transparentButton; }
    CoSlider* opacitySlider() const { return m_opacitySlider; }
    QSpinBox* opacitySpinBox() const { return m_opacitySpinBox; }

signals:
    void clicked();
    void opacitySliderPressed();
    void opacitySliderReleased();
    void brushChanged(CoBrush brush);
    void colorPickerStarted();
    void colorPickerFinished();

private slots:
    void onClicked();
    void onColorChanged(QColor color);
    void onPatternChanged(QString pattern);
    void onTextureChanged(QString texture);
    void onGradientChanged(CoGradientData gradient);
    void onOpacityChanged(int opacity);
    void updateSelectedButton(int type);

private:
    void restoreOpacity();
    void setOpacityControls(int percent);
    QWidget* pickerOf(int type) const;

    CoColorButton* m_colorButton = nullptr;
    CoPatternButton* m_patternButton = nullptr;
    CoTextureButton* m_textureButton = nullptr;
    CoGradientButton* m_gradientButton = nullptr;
    CoTransparentButton* m_transparentButton = nullptr;
    CoSlider* m_opacitySlider = nullptr;
    QSpinBox* m_opacitySpinBox = nullptr;
    QGridLayout* m_layout = nullptr;
    CoBrush m_brush;
    bool m_opacityEnabled = false;
    bool m_spinBoxShown = false;
    bool m_transparentEnabled = false;
    bool m_tracking = false;
};
