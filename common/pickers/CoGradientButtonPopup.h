/*
 * Declares the editor popup that CoGradientButton opens. The owner sets the options and the
 * gradient, connects gradientChanged and shows the popup; the slots then apply the edits to
 * m_current, while m_initial keeps the opening value for Cancel. The widget getters give access to
 * the controls, which belong to the popup and live as long as it does.
 */
#pragma once

#include "common/pickers/CoGradientData.h"
#include "common/widgets/CoPopup.h"

#include <QColor>
#include <QGradient>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QRadioButton;
class CoColorButton;
class CoGradientCurveButton;
class CoGradientPolyButton;
class CoGradientStyleButton;
class CoIconButton;
class CoSliderBox;

namespace CoGradientButtonPrivate {

// The gradient button's editor: kind (duo, mono, poly) with its colours, presets and
// favourites, then style, angle, hue, saturation, scale and offsets of a working copy. With
// tracking every edit is reported and Cancel reports the opening value again; without it one
// report follows OK or a click outside.
class Popup : public CoPopup {
    Q_OBJECT
public:
    explicit Popup(QWidget* parent = nullptr);
    ~Popup() override;

    // Starts an edit: the value becomes both the working copy and the one Cancel goes back to.
    void setGradient(const CoGradientData& gradient);
    // Without tracking this may hold edits that have not been reported yet.
    CoGradientData gradient() const { return m_current; }
    CoGradientData initialGradient() const { return m_initial; }
    // Only sets the flag: edits made before the call are not reported by it, though they are part
    // of the next report.
    void setTracking(bool on) { m_tracking = on; }
    bool tracking() const { return m_tracking; }
    // Allowing the angle is not enough to open its controls; style 1 keeps them disabled.
    void setAngleEnabled(bool on);
    // Passed on to the style button; the style of the gradient being edited does not change.
    void setStyleEnabled(int style, bool on);

    // The angle the slider shows for a stored angle: the same direction within -180..180.
    static int shownAngle(int angle);

    // Its button ids are the gradient's type numbers: 0 duo, 1 mono, 2 poly.
    QButtonGroup* typeGroup() const { return m_typeGroup; }
    QRadioButton* duoRadio() const { return m_duoRadio; }
    QRadioButton* monoRadio() const { return m_monoRadio; }
    QRadioButton* polyRadio() const { return m_polyRadio; }
    CoColorButton* duoColor0Button() const { return m_duoColor0Button; }
    CoColorButton* duoColor1Button() const { return m_duoColor1Button; }
    CoIconButton* duoFavoritesButton() const { return m_duoFavoritesButton; }
    CoGradientCurveButton* curveButton() const { return m_curveButton; }
    CoColorButton* monoColorButton() const { return m_monoColorButton; }
    CoGradientPolyButton* monoPresetButton() const { return m_monoPresetButton; }
    CoGradientPolyButton* polyButton() const { return m_polyButton; }
    CoIconButton* polyFavoritesButton() const { return m_polyFavoritesButton; }
    CoGradientStyleButton* styleButton() const { return m_styleButton; }
    CoSliderBox* scaleSlider() const { return m_scaleSlider; }
    CoSliderBox* offsetXSlider() const { return m_offsetXSlider; }
    QLabel* offsetXLabel() const { return m_offsetXLabel; }
    CoSliderBox* offsetYSlider() const { return m_offsetYSlider; }
    QLabel* angleLabel() const { return m_angleLabel; }
    CoSliderBox* angleSlider() const { return m_angleSlider; }
    CoSliderBox* hueSlider() const { return m_hueSlider; }
    CoSliderBox* saturationSlider() const { return m_saturationSlider; }
    QCheckBox* reverseCheck() const { return m_reverseCheck; }
    CoIconButton* restoreButton() const { return m_restoreButton; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    // The favourites popup opened last, while it is open.
    CoPopup* favoritesPopup() const { return m_favoritesPopup; }

signals:
    // With tracking it follows each edit and also the closing, so a listener must accept the same
    // value twice and, after Cancel, the opening value.
    void gradientChanged(CoGradientData gradient);
    // Sent after this popup has hidden itself for a screen colour picker; pickerFinished comes
    // before it is shown again.
    void pickerStarted();
    void pickerFinished();

public slots:
    // Reads the popup's result, so it belongs to the closed signal and not to an earlier moment.
    void onClosed();
    void onGradientTypeChanged(int type);
    // This slot and those for preset values, favourites clicks, sliders and colours look at
    // sender(); called directly, they change nothing in the gradient.
    void onGradientButtonClicked();
    void onGradientDuoCurveChanged(QString path);
    void onGradientValueChanged();
    void onGradientFavoritesClicked();
    void onGradientFavoritesDuoChanged(QColor color0, QColor color1);
    void onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient);
    void onSliderChanged(double value);
    void onColorChanged(QColor color);
    void onGradientStyleChanged(int index);
    void onGradientReverseChanged(bool checked);
    void onRestoreButtonClicked();
    void onColorPickerStarted();
    void onColorPickerFinished();

private:
    // Goes from the working copy to the controls, and report() goes from the copy to the
    // listeners. An edit that affects the Restore button needs both.
    void refresh();
    void report();
    void checkTypeRadio(int type);
    // Takes the style as an argument but reads m_angleEnabled itself, so it must run again when
    // either changes.
    void updateStyleControls(int style);

    // The control pointers are set once in the constructor; the Qt parents own the objects, so
    // nothing here deletes them.
    QButtonGroup* m_typeGroup = nullptr;
    QRadioButton* m_duoRadio = nullptr;
    QRadioButton* m_monoRadio = nullptr;
    QRadioButton* m_polyRadio = nullptr;
    CoColorButton* m_duoColor0Button = nullptr;
    CoColorButton* m_duoColor1Button = nullptr;
    CoIconButton* m_duoFavoritesButton = nullptr;
    CoGradientCurveButton* m_curveButton = nullptr;
    CoColorButton* m_monoColorButton = nullptr;
    CoGradientPolyButton* m_monoPresetButton = nullptr;
    CoGradientPolyButton* m_polyButton = nullptr;
    CoIconButton* m_polyFavoritesButton = nullptr;
    CoGradientStyleButton* m_styleButton = nullptr;
    CoSliderBox* m_scaleSlider = nullptr;
    CoSliderBox* m_offsetXSlider = nullptr;
    QLabel* m_offsetXLabel = nullptr;
    CoSliderBox* m_offsetYSlider = nullptr;
    QLabel* m_angleLabel = nullptr;
    CoSliderBox* m_angleSlider = nullptr;
    CoSliderBox* m_hueSlider = nullptr;
    CoSliderBox* m_saturationSlider = nullptr;
    QCheckBox* m_reverseCheck = nullptr;
    // The owner's permission, combined with the style in updateStyleControls().
    bool m_angleEnabled = true;
    CoIconButton* m_restoreButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    bool m_tracking = false;
    // The working copy: edits land here at once, whether or not they are reported.
    CoGradientData m_current;
    CoGradientData m_initial;
    // True only while refresh() runs; a new slot that stores a control's value should return early
    // on it as the others do.
    bool m_updating = false;
    // Guarded, because the favourites popup deletes itself when closed.
    QPointer<CoPopup> m_favoritesPopup;
};

} // namespace CoGradientButtonPrivate
