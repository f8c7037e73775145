#pragma once

#include "editor/objectpanels/ObjectItemGuards.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QVariant>

class EditorObjectItem;
class CoIconButton;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QVBoxLayout;

// The style switches shared by the object property frames: the owner's own controls first, then
// one switch per style group (outline, long shadow, drop shadow, outer glow, inner glow, inner
// shadow, emboss, overlay, transform). A user change leaves as parameterChanged with a code; the
// owner writes it into the objects and shows their state back through applyParameter, which
// emits nothing.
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

    void setGroupEnabled(int index, bool enabled);
    bool isGroupEnabled(int index) const;
    void setItems(const QList<EditorObjectItem*>& items);
    // Shows a value without emitting: 0 outline on, 2 outline type, 10 / 20 / 60 drop shadow,
    // outer glow and long shadow on, 110 the shadow kind, 80 / 90 / 100 inner glow, inner shadow
    // and emboss on, 50 overlay on, 40 transform on; settings codes are accepted and ignored.
    void applyParameter(int code, const QVariant& value);

    // The switch of a group (null for group 0 or an index out of range).
    QCheckBox* groupSwitch(int index) const;
    // The outline type buttons, ids 0 normal, 1 outside and inside, 2 outside only.
    QButtonGroup* outlineTypeGroup() const { return m_outlineType; }
    // Opens the distortion dialog for the current object; usable while the transform switch is on.
    CoIconButton* distortionButton() const { return m_distortionButton; }
    // The three overlay slot buttons; each one's "function" property holds its slot's key.
    QList<CoIconButton*> overlayButtons() const { return m_overlayButtons; }

signals:
    void requestEnterFastMode();
    void requestLeaveFastMode();
    void requestCommitStateChange();
    void requestChangeAngle(double angle);
    void parameterChanged(int type, QVariant value);

private slots:
    void onGroupFrameChecked(bool checked);
    void onOutlineTypeChanged(int id);
    void onDistortionButtonClicked();
    void onOverlayButtonClicked();
    void onUpdateOveerlayButtons();

private:
    EditorObjectItem* firstItem() const;

    QList<QWidget*> m_headers;
    QList<QCheckBox*> m_switches;
    QButtonGroup* m_outlineType = nullptr;
    QWidget* m_outlineTypeRow = nullptr;
    QWidget* m_distortionRow = nullptr;
    CoIconButton* m_distortionButton = nullptr;
    QWidget* m_overlayRow = nullptr;
    QList<CoIconButton*> m_overlayButtons;
    ObjectItemGuards m_items;
    bool m_applying = false;
};
