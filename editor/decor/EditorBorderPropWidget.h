/*
 * Declares a Qt page that edits one image item's border through sliders, spin boxes, switches and
 * colour buttons. The border type is an int bit mask, and the values made for a type are held as a
 * variant map in a hash looked up by that int. The accessors hand out the page's own controls,
 * while the slots and the build, save and restore helpers stay private. Outside code therefore
 * acts by operating a control or by calling refreshFromItem().
 */
#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <QWidget>

// Forward declarations are enough here because the class only holds and returns pointers to these
// types. Code that calls a member on a returned control must include that control's own header.
class CoBrushButton;
class CoColorButton;
class CoIconButton;
class CoSlider;
class EditorImageItem;
class QAbstractButton;
class QButtonGroup;
class QFrame;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

// The borders tab of the decoration panel: margins, rounded or cut corners, a stroke band, a
// drop shadow and an elliptic outline over a background fill, sent live to the panel's preview
// item. Each border type keeps the values last made for it while the page lives, so switching
// types and back restores them.
class EditorBorderPropWidget : public QWidget {
    Q_OBJECT
public:
    // Each value is a separate bit, so types combine with a bitwise or: round with shadow is 2 | 8
    // = 10, and all five give 31. A new type needs the next free power of two, 32, or it would
    // read as a mix of existing ones.
    enum TypeBit { Margin = 1, Round = 2, Stroke = 4, Shadow = 8, Ellipse = 16 };

    EditorBorderPropWidget(EditorImageItem* item, QWidget* parent = nullptr);
    ~EditorBorderPropWidget() override;

    // Shows the item's border: selects the button of the item's type, or the first one.
    void refreshFromItem();

    // Type text of the item ("round,shadow") and its bits, both ways.
    static int typeFromText(const QString& text);
    // Static like its counterpart, so text and mask can be converted without a page or an item.
    static QString typeToText(int type);

    int currentType() const { return m_currentType; }
    // Looks up the exact mask, not its single bits: the entry for 10 (round with shadow) is
    // separate from those for 2 and 8. A mask with no entry gives an empty map and adds nothing to
    // the hash. The map is returned by value, so changing it leaves the stored state as it was.
    QVariantMap typeState(int type) const { return m_typeStates.value(type); }

    // Controls, for the panel's layout and for tests that drive the page as a user does.
    QAbstractButton* typeButton(int type) const;
    QFrame* marginSection() const { return m_marginFrame; }
    QFrame* roundSection() const { return m_roundFrame; }
    QFrame* strokeSection() const { return m_strokeFrame; }
    QFrame* shadowSection() const { return m_shadowFrame; }
    QFrame* backgroundSection() const { return m_backgroundFrame; }
    // Side 0 left, 1 top, 2 right, 3 bottom.
    QStackedWidget* marginStack(int side) const { return m_marginStack[side]; }
    // The side indexes a four-element array with no range check, so it must be 0 to 3. The same
    // holds for the other accessors that take a side or a corner.
    CoSlider* marginSlider(int side) const { return m_marginSlider[side]; }
    QSpinBox* marginPercentBox(int side) const { return m_marginPercent[side]; }
    QSpinBox* marginPixelBox(int side) const { return m_marginPixel[side]; }
    CoIconButton* marginUnitSwitch() const { return m_marginUnit; }
    CoIconButton* marginSyncSwitch() const { return m_marginSync; }
    // Corner 0 nw, 1 ne, 2 sw, 3 se.
    QRadioButton* cornerButton(int corner) const { return m_corner[corner]; }
    CoIconButton* roundTypeSwitch() const { return m_roundTypeSwitch; }
    CoSlider* roundSlider() const { return m_roundSlider; }
    QSpinBox* roundBox() const { return m_roundBox; }
    CoIconButton* circleSwitch() const { return m_circleSwitch; }
    CoSlider* strokeSlider() const { return m_strokeSlider; }
    QSpinBox* strokeBox() const { return m_strokeBox; }
    CoColorButton* strokeColorButton() const { return m_strokeColor; }
    CoSlider* angleSlider() const { return m_angleSlider; }
    QSpinBox* angleBox() const { return m_angleBox; }
    CoColorButton* shadowColorButton() const { return m_shadowColor; }
    QStackedWidget* distanceStack() const { return m_distanceStack; }
    CoSlider* distanceSlider() const { return m_distanceSlider; }
    QSpinBox* distancePercentBox() const { return m_distancePercent; }
    QSpinBox* distancePixelBox() const { return m_distancePixel; }
    CoIconButton* distanceUnitSwitch() const { return m_distanceUnit; }
    CoSlider* blurSlider() const { return m_blurSlider; }
    QSpinBox* blurBox() const { return m_blurBox; }
    CoBrushButton* backgroundButton() const { return m_background; }

private slots:
    void onTypeButtonClicked();
    void onMarginValueChanged();
    void onMarginUnitChanged();
    // Gets the switch's new state as its argument. The other slots take none, so they have to find
    // what changed from the page's members or the sender.
    void onMarginSyncChanged(bool checked);
    void onRoundValueChanged();
    void onStrokeValueChanged();
    void onStrokeColorChanged();
    void onShadowValueChanged();
    void onShadowUnitChanged();
    void onBackgroundChanged();

private:
    QFrame* buildMarginSection();
    QFrame* buildRoundSection();
    QFrame* buildStrokeSection();
    QFrame* buildShadowSection();
    QFrame* buildBackgroundSection();
    CoIconButton* makeSwitch(const QString& iconName, QWidget* parent);
    QSpinBox* makeSpinBox(int min, int max, QWidget* parent);
    // Takes the spin box as an argument, so the box has to be created before its slider.
    CoSlider* makeSlider(int min, int max, QSpinBox* box, QWidget* parent);

    void selectType(int type);
    void updateUnitPages();
    void setSideStacksEnabled(bool enabled);
    void sendRound();
    void sendStroke();

    void saveMarginState();
    void restoreMarginState();
    void saveRoundState();
    void restoreRoundState();
    void saveStrokeState();
    void restoreStrokeState();
    void saveShadowState();
    void restoreShadowState();
    void saveBackgroundState();
    void restoreBackgroundState();
    // Takes the values as a finished map, unlike the save and restore methods, which have no
    // parameters and work through the members.
    void storeState(const QVariantMap& values);

    // A plain pointer, which is not cleared if the item is destroyed elsewhere, so the item must
    // outlive any use the page makes of it.
    EditorImageItem* m_item = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    QFrame* m_marginFrame = nullptr;
    // The empty braces set all four pointers to null. Every control pointer here starts null, so
    // an accessor returns null until its control has been built.
    QStackedWidget* m_marginStack[4] = {};
    CoSlider* m_marginSlider[4] = {};
    QSpinBox* m_marginPercent[4] = {};
    // Percent and pixel values have separate boxes, while each side has a single slider.
    QSpinBox* m_marginPixel[4] = {};
    CoIconButton* m_marginUnit = nullptr;
    CoIconButton* m_marginSync = nullptr;
    QFrame* m_roundFrame = nullptr;
    QRadioButton* m_corner[4] = {};
    QButtonGroup* m_cornerGroup = nullptr;
    CoIconButton* m_roundTypeSwitch = nullptr;
    CoSlider* m_roundSlider = nullptr;
    QSpinBox* m_roundBox = nullptr;
    QFrame* m_strokeFrame = nullptr;
    CoIconButton* m_circleSwitch = nullptr;
    CoSlider* m_strokeSlider = nullptr;
    QSpinBox* m_strokeBox = nullptr;
    CoColorButton* m_strokeColor = nullptr;
    QFrame* m_shadowFrame = nullptr;
    CoSlider* m_angleSlider = nullptr;
    QSpinBox* m_angleBox = nullptr;
    CoColorButton* m_shadowColor = nullptr;
    QStackedWidget* m_distanceStack = nullptr;
    CoSlider* m_distanceSlider = nullptr;
    QSpinBox* m_distancePercent = nullptr;
    QSpinBox* m_distancePixel = nullptr;
    CoIconButton* m_distanceUnit = nullptr;
    CoSlider* m_blurSlider = nullptr;
    QSpinBox* m_blurBox = nullptr;
    QFrame* m_backgroundFrame = nullptr;
    CoBrushButton* m_background = nullptr;
    bool m_loading = false;
    // Zero has no type bit set, so it stands apart from every TypeBit value and their
    // combinations.
    int m_currentType = 0;
    // Held by value, so the remembered states end with the page. The key is a plain int, and
    // storing under a key already present replaces the earlier map.
    QHash<int, QVariantMap> m_typeStates;
};
