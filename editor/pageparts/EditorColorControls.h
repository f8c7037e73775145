/*
 * Declares the widget that holds the colour controls and turns them into an action and back. A
 * page listens to parameterChanged, asks for actionProperty, and restores a state with
 * loadActionProperty; the accessors hand out the live child widgets, which stay owned by the
 * widget tree.
 */
#pragma once

#include "editor/core/ActionProperty.h"

#include <QList>
#include <QSize>
#include <QWidget>

class CoIconButton;
class CoSliderBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QLayout;

// The controls of the one-step "Color" adjustment: a preset, negative, three automatic
// corrections, HDR and magic colour with skin-tone protection, and 27 sliders of which 12 sit in
// a collapsible "more" section. It builds and loads the one "Color" entry of a filter list and
// does no pixel work itself.
class EditorColorControls : public QWidget {
    Q_OBJECT
public:
    explicit EditorColorControls(QWidget* parent = nullptr);

    // baseImageSize is used only when forApply is false.
    ActionProperty actionProperty(bool forApply, const QSize& baseImageSize) const;
    // With useGiven false the property is ignored and the controls are reset. Doesn't emit
    // parameterChanged itself, so a caller that needs an update after loading must start it.
    void loadActionProperty(bool useGiven, const ActionProperty& property);
    bool hasChanges() const;
    // A negative index addresses all expanders, one past the end does nothing.
    void setExpanded(bool expanded, int index);

    static void removeCacheFlag(ActionProperty& property);

    QList<CoSliderBox*> sliders() const { return m_sliders; }
    QList<CoSliderBox*> moreSliders() const { return m_moreSliders; }
    CoSliderBox* slider(const QString& key) const;
    QComboBox* presetBox() const { return m_presetBox; }
    QCheckBox* negativeBox() const { return m_negativeBox; }
    QComboBox* autoColorBox() const { return m_autoColorBox; }
    QComboBox* autoLevelBox() const { return m_autoLevelBox; }
    QComboBox* autoContrastBox() const { return m_autoContrastBox; }
    QCheckBox* hdrBox() const { return m_hdrBox; }
    QCheckBox* magicBox() const { return m_magicBox; }
    QCheckBox* skinToneBox() const { return m_skinToneBox; }
    QFrame* hdrFrame() const { return m_hdrFrame; }
    QFrame* magicFrame() const { return m_magicFrame; }
    QFrame* skinFrame() const { return m_skinFrame; }
    QFrame* moreFrame() const { return m_moreFrame; }
    QList<CoIconButton*> expanderButtons() const { return m_expanderButtons; }
    QList<CoIconButton*> expanderLabels() const { return m_expanderLabels; }
    int magicOffset() const { return m_magicOffset; }

signals:
    // Emitted after the dependent frames and sliders have been updated, so a receiver reads a
    // consistent state.
    void parameterChanged();

public slots:
    void onParameterChanged();
    void _onMoreButtonToggled(bool checked);

private:
    // One row of the constructor's slider table; label, and a suffix if there is one, are
    // translation keys.
    struct SliderSetup {
        const char* key;
        const char* label;
        const char* suffix;
        const char* style;
        int minimum;
        // Has an effect only strictly between minimum and maximum.
        int centre;
        int maximum;
        int defaultValue;
    };
    CoSliderBox* addSlider(QLayout* layout, const SliderSetup& setup, const QString& label, bool more);
    QComboBox* makeAutoBox();
    void addExpanderRow(QLayout* layout);
    void updateSkinFrame();

    QComboBox* m_presetBox = nullptr;
    QCheckBox* m_negativeBox = nullptr;
    QComboBox* m_autoColorBox = nullptr;
    QComboBox* m_autoLevelBox = nullptr;
    QComboBox* m_autoContrastBox = nullptr;
    QFrame* m_hdrFrame = nullptr;
    QCheckBox* m_hdrBox = nullptr;
    CoSliderBox* m_hdrToneSlider = nullptr;
    CoSliderBox* m_hdrVibranceSlider = nullptr;
    QFrame* m_magicFrame = nullptr;
    QCheckBox* m_magicBox = nullptr;
    CoSliderBox* m_magicDarkSlider = nullptr;
    CoSliderBox* m_magicBrightSlider = nullptr;
    // Dark minus bright value of the magic sliders, kept while the dark one moves.
    int m_magicOffset = 0;
    QFrame* m_skinFrame = nullptr;
    QCheckBox* m_skinToneBox = nullptr;
    QList<CoSliderBox*> m_sliders;
    // A subset of m_sliders, not a separate set.
    QList<CoSliderBox*> m_moreSliders;
    QFrame* m_moreFrame = nullptr;
    // Runs parallel to m_expanderLabels: equal indices belong to the same row.
    QList<CoIconButton*> m_expanderButtons;
    QList<CoIconButton*> m_expanderLabels;
};
