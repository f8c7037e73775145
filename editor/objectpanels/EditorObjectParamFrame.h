#pragma once

#include "editor/objectpanels/ObjectItemGuards.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QVariant>

class CoBrush;
class CoBrushButton;
class CoColorButton;
class CoGradientButton;
class CoGradientCurveButton;
class CoGradientData;
class CoIconButton;
class CoSlider;
class CoTabWidget;
class EditorObjectItem;
class EditorObjectParamFramePrivate;
class QButtonGroup;
class QCheckBox;
class QSpinBox;

// The style panel shared by the object property frames: the owner's own controls in group 0,
// then one collapsible group per style (outline, long shadow, drop shadow, outer glow, inner
// glow, inner shadow, emboss, overlay, transform), one open at a time. A user change leaves as
// parameterChanged with a code; the owner writes it into the objects and shows their state
// back through setItems and applyParameter, which emit nothing.
class EditorObjectParamFrame : public QFrame {
    Q_OBJECT
public:
    enum Group {
        OwnGroup = 0,
        OutlineGroup,
        LongShadowGroup,
        DropShadowGroup,
        OuterGlowGroup,
        InnerGlowGroup,
        InnerShadowGroup,
        EmbossGroup,
        OverlayGroup,
        TransformGroup,
        GroupCount
    };

    EditorObjectParamFrame(QFrame* content, const QString& title, bool showOutlineType, QWidget* parent);
    ~EditorObjectParamFrame() override;

    void setGroupEnabled(int index, bool enabled);
    bool isGroupEnabled(int index) const;
    bool isGroupSelected(int index) const;
    // Opens that group and closes the others, as a click on its title does.
    void selectGroup(int index);
    void setItems(const QList<EditorObjectItem*>& items);
    // Shows a value or a style record (a void* variant from the owner) without emitting.
    void applyParameter(int code, const QVariant& value);
    // The owners' load: the items, then item's style records in the fixed order, emitting nothing.
    void loadFromItems(const QList<EditorObjectItem*>& items, EditorObjectItem* item);

    // The header of a group (its title bar, check box and title button), null out of range.
    QFrame* groupHeader(int index) const;
    QWidget* groupContent(int index) const;
    // The check box of a group (null for group 0 or an index out of range).
    QCheckBox* groupSwitch(int index) const;
    // The outline type buttons, ids 0 normal, 1 outside and inside, 2 outside only.
    QButtonGroup* outlineTypeGroup() const;
    // The overlay type buttons, ids 0 all, 1 object, 2 stroke.
    QButtonGroup* overlayTypeGroup() const;
    // The slider that emits a code (for a colour code, its opacity slider), null when none.
    CoSlider* slider(int code) const;
    QSpinBox* spinBox(int code) const;
    // The colour button of a colour code (12, 22, 82, 92).
    CoColorButton* colorButton(int code) const;
    // The fill buttons: 3 outline, 63 long shadow, 68 long shadow opacity fill.
    CoBrushButton* brushButton(int code) const;
    CoGradientButton* longShadowGradientButton() const;
    CoGradientCurveButton* longShadowCurveButton() const;
    CoTabWidget* longShadowTabs() const;
    // The long-shadow widgets shown only for type 0 basic, 1 gradient, 2 opacity.
    QList<QWidget*> longShadowRows(int type) const;
    // The restore button of a style group 1..6, null otherwise.
    CoIconButton* restoreButton(int styleGroup) const;
    // Opens the distortion dialog for the current object; usable while the transform box is on.
    CoIconButton* distortionButton() const;
    // The three overlay slot buttons; each one's "function" property holds its slot's key.
    QList<CoIconButton*> overlayButtons() const;

signals:
    void requestEnterFastMode();
    void requestLeaveFastMode();
    void requestCommitStateChange();
    void requestChangeAngle(double angle);
    void parameterChanged(int type, QVariant value);

private slots:
    void updateOverlaytype();
    void onSliderChanged(int value);
    void onColorChanged(QColor color);
    void onBrushChanged(CoBrush brush);
    void onOutlineTypeChanged(int id);
    void onOverlayTypeChanged(int id);
    void onDistortionButtonClicked();
    void onUpdateOveerlayButtons();
    void onOverlayButtonClicked();
    void onGroupFrameChecked(bool checked);
    void onGroupFrameSelected(bool selected);
    void onLongShadowGradientChanged(CoGradientData gradient);
    void onLongShadowCurveChanged(QString path);
    void onLongShadowTypeChanged(int type);
    void onRestoreButtonClicked();

private:
    void setCurrentItem(EditorObjectItem* item);
    EditorObjectItem* currentItem() const;
    void setGroupSelected(int index, bool selected);
    void showLongShadowRows(int type);
    void dropInnerEffectsForOutline();
    void resetOutlineTypeForInnerEffect();
    void refreshRestore(int styleGroup);
    void untick(int index);
    bool isTicked(int index) const;

    EditorObjectParamFramePrivate* d;
};
