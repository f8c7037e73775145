/*
 * Declares a window that stands between a brush control item and the widgets that edit its brush.
 * One group of slots takes clicks and slider values, another takes brush state as plain values,
 * such as stroke counts, size and shape. The getters hand out the widgets themselves, so a caller
 * that changes one changes the window. The widget pointers start as null and the button lists as
 * empty, so a getter has something to return only once the window's contents have been built.
 */
#pragma once

#include "editor/docking/EditorCommonPropertyDialog.h"

#include <QKeySequence>
#include <QList>

class CoIconButton;
class CoSliderBox;
class CoTabWidget;
class EditorBrushControlFrame;
class EditorBrushControlItem;
class QCheckBox;
class QFrame;
class QStackedWidget;

// The brush mode's floating window. With no tool chosen it shows the grid of brush tools; with
// one chosen, its settings: mode buttons and the tip shape, the show-mask switch, size and
// hardness with five presets each, the tool's own options and the stroke commands.
class EditorBrushPropertyDialog : public EditorCommonPropertyDialog {
    Q_OBJECT
public:
    // With parent left null, no QObject parent will delete the dialog, so whoever creates it has
    // to.
    EditorBrushPropertyDialog(EditorBrushControlItem* controlItem, QWidget* parent = nullptr);

    bool handleShortcut(const QKeySequence& sequence);
    bool updateContent() override;
    void saveLastState() {}

    QFrame* brushGroup() const { return m_brushGroup; }
    QFrame* settingsFrame() const { return m_settingsFrame; }
    // The list is returned by value: adding to or removing from the copy leaves the dialog's list
    // alone, but its pointers lead to the same buttons.
    QList<CoIconButton*> toolButtons() const { return m_toolButtons; }
    CoTabWidget* modeTabs() const { return m_modeTabs; }
    CoSliderBox* sizeSlider() const { return m_sizeSlider; }
    CoSliderBox* hardnessSlider() const { return m_hardnessSlider; }
    QList<CoIconButton*> sizeButtons() const { return m_sizeButtons; }
    QList<CoIconButton*> hardnessButtons() const { return m_hardnessButtons; }
    QFrame* sizeFrame() const { return m_sizeFrame; }
    QFrame* hardnessFrame() const { return m_hardnessFrame; }
    QFrame* optionSeparatorFrame() const { return m_optionSeparatorFrame; }
    EditorBrushControlFrame* controlFrame() const { return m_controlFrame; }
    QStackedWidget* maskSwitchStack() const { return m_maskSwitchStack; }
    QCheckBox* showMaskCheckBox() const { return m_showMaskCheckBox; }
    CoIconButton* undoAllButton() const { return m_undoAllButton; }
    CoIconButton* undoButton() const { return m_undoButton; }
    CoIconButton* redoButton() const { return m_redoButton; }
    CoIconButton* applyButton() const { return m_applyButton; }
    CoIconButton* backButton() const { return m_backButton; }

signals:
    void closed();

public slots:
    // Carries no argument, so the handler has to find out which button was clicked by other means,
    // such as sender().
    void onButtonClicked();
    void onRadiusButtonClicked();
    void onHardnessButtonClicked();
    void onSliderValueChanged(double value);
    void onBrushModeButtonClicked(int id);
    void onCheckBoxClicked();
    void onBrushTypeChanged();
    void onStrokeChanged(bool isModified, int undoCount, int redoCount);
    void onMaskOnChanged(bool on);
    void onBrushSizeChanged(int size);
    void onBrushShapeChanged(QString shape, int angle);

protected:
    // Receives the dialog's events ahead of the specialised handlers; what is not dealt with here
    // must go on to the base class.
    bool event(QEvent* event) override;

private:
    void updateForBrush();
    void showBrushFaces();
    void keepOneWidth();
    // The size and hardness lists share one type, so either can be passed; index counts within the
    // given list.
    void checkPreset(const QList<CoIconButton*>& buttons, int index);
    void updateShapeIcon();

    // A raw pointer: it does not turn null by itself when the item is destroyed.
    EditorBrushControlItem* m_controlItem = nullptr;
    int m_commonWidth = 0;
    QFrame* m_brushGroup = nullptr;
    QFrame* m_settingsFrame = nullptr;
    CoTabWidget* m_modeTabs = nullptr;
    QFrame* m_sizeFrame = nullptr;
    CoSliderBox* m_sizeSlider = nullptr;
    QWidget* m_sizeButtonRow = nullptr;
    QFrame* m_hardnessFrame = nullptr;
    CoSliderBox* m_hardnessSlider = nullptr;
    QWidget* m_hardnessButtonRow = nullptr;
    QFrame* m_optionSeparatorFrame = nullptr;
    EditorBrushControlFrame* m_controlFrame = nullptr;
    QStackedWidget* m_maskSwitchStack = nullptr;
    QCheckBox* m_showMaskCheckBox = nullptr;
    CoIconButton* m_undoAllButton = nullptr;
    CoIconButton* m_undoButton = nullptr;
    CoIconButton* m_redoButton = nullptr;
    CoIconButton* m_applyButton = nullptr;
    CoIconButton* m_backButton = nullptr;
    QList<CoIconButton*> m_toolButtons;
    QList<CoIconButton*> m_sizeButtons;
    QList<CoIconButton*> m_hardnessButtons;
};
