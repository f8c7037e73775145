/*
 * Declares a popup that edits a colour ramp and an opacity ramp side by side and passes both on as
 * separate gradients. The owner sets the starting gradients and index, listens to valueChanged
 * while the popup is open, and handles load and save itself, since the popup only emits those
 * requests. The slots are the meeting point of the child widgets: each takes one widget's signal
 * and brings the others into line.
 */
#pragma once

#include "common/pickers/CoGradientPolyEngine.h"
#include "common/widgets/CoPopup.h"

#include <QEvent>
#include <QGradient>
#include <QLinearGradient>
#include <QVariantMap>

class CoColorButton;
class CoIconButton;
class CoScrollArea;
class CoSliderBox;
class QGroupBox;
class QLabel;

namespace CoGradientPolyButtonPrivate {

class Gradient_Slider;
class ListWidget;
struct PresetState;

// The multi-stop gradient editor: the preset grid, the stop slider, a panel for the selected
// stop and OK / Cancel. Every edit is reported at once with valueChanged; Cancel reports the
// gradients it was opened with. Without editable presets it is a plain preset chooser.
class Popup : public CoPopup {
    Q_OBJECT
public:
    // state is borrowed and must stay valid while the popup uses it. With editable presets,
    // editMode 1 hides the opacity caption and 2 the colour caption.
    Popup(const QString& presetSource, PresetState* state, int editMode, QWidget* parent = nullptr);

    void setGradient(const QGradient& color, const QGradient& opacity);
    void setCurrentIndex(int index);
    int currentIndex() const;
    void setTracking(bool on);

    // The accessors hand out the popup's own child widgets; callers must not delete them or keep
    // them longer than the popup.
    ListWidget* listWidget() const { return m_list; }
    Gradient_Slider* slider() const { return m_slider; }
    CoScrollArea* scrollArea() const { return m_scroll; }
    CoSliderBox* opacityBox() const { return m_opacityBox; }
    CoSliderBox* opacityLocationBox() const { return m_opacityLocation; }
    CoSliderBox* colorLocationBox() const { return m_colorLocation; }
    CoSliderBox* smoothnessBox() const { return m_smoothness; }
    CoColorButton* colorButton() const { return m_colorButton; }
    CoIconButton* opacityDeleteButton() const { return m_opacityDelete; }
    CoIconButton* colorDeleteButton() const { return m_colorDelete; }
    QWidget* panel() const { return m_panel; }
    QGroupBox* opacityGroup() const { return m_opacityGroup; }
    QGroupBox* colorGroup() const { return m_colorGroup; }

signals:
    // Can repeat an unchanged value, for example on accept and again on close. smoothNess is a
    // percentage.
    void valueChanged(const QGradient& color, const QGradient& opacity, double smoothNess);
    void load();
    // The map holds one entry, "save", with a QList of GradientItem.
    void save(const QVariantMap& m);
    void pickerStarted();
    void pickerFinished();

public slots:
    void accept() override;
    void reject() override;
    void onValueChanged(const QGradient& color, const QGradient& opacity);
    // -1 clears the panel; for other values the selection is read from the slider.
    void onHandleChanged(int index);
    void onColorChanged(const QColor& color);
    void onColorPickerStarted();
    void onColorPickerFinished();
    void onOpacityChanged(double value);
    void onSmoothnessChanged(double value);
    void onDelete();
    void onPositionChanged(double value);
    void onCommit();
    void onPresetSelected(const CoGradientPolyEngine::vSliderHandle& color,
                          const CoGradientPolyEngine::vSliderHandle& opacity, QEvent::Type type);
    void onLoad();
    void onSave();
    void onRemove();
    void onPrev();
    void onNext();
    void onClosed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void emitCurrentValue();
    void refreshGridStops();
    double smoothnessValue() const;

    // What a cancel reports: the gradients last given to setGradient, before any tint.
    QGradient m_startColor = QLinearGradient();
    QGradient m_startOpacity = QLinearGradient();
    // Grid index restored on cancel, set by setCurrentIndex.
    int m_startIndex = 0;
    int m_editMode = 0;
    // Not owned; setGradient reads the tint settings from it on each call.
    PresetState* m_state = nullptr;
    bool m_tracking = false;

    ListWidget* m_list = nullptr;
    CoScrollArea* m_scroll = nullptr;
    QLabel* m_colorLabel = nullptr;
    Gradient_Slider* m_slider = nullptr;
    QLabel* m_opacityLabel = nullptr;
    // Holds both stop groups; its hidden state also tells onHandleChanged that no editing panel is
    // in use.
    QWidget* m_panel = nullptr;
    QGroupBox* m_opacityGroup = nullptr;
    QGroupBox* m_colorGroup = nullptr;
    CoSliderBox* m_opacityBox = nullptr;
    CoSliderBox* m_opacityLocation = nullptr;
    CoIconButton* m_opacityDelete = nullptr;
    CoColorButton* m_colorButton = nullptr;
    CoSliderBox* m_colorLocation = nullptr;
    CoIconButton* m_colorDelete = nullptr;
    CoSliderBox* m_smoothness = nullptr;
};

} // namespace CoGradientPolyButtonPrivate
