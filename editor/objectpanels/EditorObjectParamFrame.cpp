/*
 * Builds a panel of collapsible groups for the outline, shadows, glows, emboss, overlays and
 * distortion of the selected objects, and translates between widgets and numbered parameters.
 * Going out, a user's edit reaches a slot that finds the code from the sending widget and emits
 * parameterChanged. Coming in, loadFromItems makes an item current and feeds its records to
 * applyParameter, which sets the widgets while a flag keeps the change slots quiet. Storing an
 * emitted value is left to the receiver, but restoring defaults and switching the distortion write
 * to the items directly. Rules on which effects exclude each other run when a switch is clicked.
 */
#include "editor/objectpanels/EditorObjectParamFrame.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/CoColorButton.h"
#include "common/pickers/CoGradientButton.h"
#include "common/pickers/CoGradientCurveButton.h"
#include "common/pickers/CoGradientData.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoTabWidget.h"
#include "common/widgets/IconTools.h"
#include "editor/objectpanels/EditorObjectDistortionDialog.h"
#include "editor/objectpanels/EditorObjectOverlayPopup.h"
#include "editor/render/EditorObjectOverlaySet.h"
#include "editor/objects/EditorObjectItem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The header of one collapsible group. It only reports clicks; the owner decides which group
// is open and lays the content out below the header.
class GroupFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool _selected READ isSelected WRITE setSelected)
public:
    // With a plus button the header has no switch: checkBox() returns null and the content stays
    // enabled. Otherwise the content is enabled only while the box is ticked. content may be null;
    // if given, it starts hidden until setSelected(true).
    GroupFrame(const QString& title, QWidget* content, bool withPlusButton, bool paired, QWidget* parent)
        : QFrame(parent)
        , m_content(content)
        , m_paired(paired)
    {
        setObjectName(QStringLiteral("groupFrame"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_title = new QFrame(this);
        m_title->setObjectName(QStringLiteral("title"));
        layout->addWidget(m_title);
        auto* bar = new QHBoxLayout(m_title);
        bar->setContentsMargins(0, 0, 0, 0);
        bar->setSpacing(0);
        if (withPlusButton) {
            auto* stack = new QStackedWidget(m_title);
            m_plus = new CoIconButton(QStringLiteral("editor_plus"), stack);
            m_plus->setStateOption(0);
            m_plus->setCheckable(true);
            m_plus->setProperty("_style", QStringLiteral("minIcon"));
            stack->addWidget(m_plus);
            stack->addWidget(new QCheckBox(stack));
            stack->setCurrentIndex(0);
            bar->addWidget(stack);
            connect(m_plus, &CoIconButton::clicked, this, &GroupFrame::onButtonClicked);
        } else {
            m_checkBox = new QCheckBox(m_title);
            bar->addWidget(m_checkBox);
            // clicked comes only from user action, so ticking the box with setChecked does not
            // emit checked. The toggled connection below fires in both cases, which keeps the
            // content's enabled state right after setChecked too.
            connect(m_checkBox, &QCheckBox::clicked, this, &GroupFrame::onCheckBoxClicked);
            if (m_content)
                connect(m_checkBox, &QCheckBox::toggled, m_content, &QWidget::setEnabled);
        }
        m_button = new CoIconButton(m_title);
        m_button->setProperty("_style", QStringLiteral("minIcon"));
        m_button->setText(title);
        m_button->setCheckable(true);
        // An ignored horizontal policy lets a long title shrink instead of forcing a minimum width
        // on the panel, which matters where two headers share a row.
        m_button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        bar->addWidget(m_button, 1, Qt::AlignVCenter);
        connect(m_button, &CoIconButton::clicked, this, &GroupFrame::onButtonClicked);
        if (m_content) {
            m_content->setVisible(false);
            // toggled has not fired yet at this point, so the starting state is set by hand: a
            // fresh, unticked box means a disabled page.
            m_content->setEnabled(!m_checkBox || m_checkBox->isChecked());
        }
    }

    // Opens or closes the group. It emits nothing, so the owner can call it from the very slot
    // that answers selected().
    void setSelected(bool selected)
    {
        m_selected = selected;
        if (m_content)
            m_content->setVisible(selected);
        if (m_plus)
            m_plus->setChecked(selected);
        // A click flips a checkable button by itself. Setting it again here brings it back in step
        // with m_selected, whatever the owner decided.
        m_button->setChecked(selected);
        // Style sheet rules that depend on a property such as _selected are evaluated when the
        // widget is polished, so without these two calls the header would keep its old look.
        style()->unpolish(this);
        style()->polish(this);
        update();
    }
    bool isSelected() const { return m_selected; }
    QCheckBox* checkBox() const { return m_checkBox; }
    QWidget* content() const { return m_content; }
    bool isPaired() const { return m_paired; }
    CoIconButton* titleButton() const { return m_button; }

signals:
    // The class has Q_OBJECT but is declared in a .cpp, so the .moc include at the end of the file
    // is needed for these signals to link.
    void checked(bool checked);
    void selected(bool selected);

public slots:
    void onCheckBoxClicked(bool c) { emit checked(c); }
    // Only asks for the opposite state; m_selected changes when the owner calls setSelected.
    // Clicking an open group emits selected(false), and the owner then closes it.
    void onButtonClicked() { emit selected(!m_selected); }

private:
    QFrame* m_title = nullptr;
    QCheckBox* m_checkBox = nullptr;
    CoIconButton* m_plus = nullptr;
    CoIconButton* m_button = nullptr;
    QWidget* m_content = nullptr;
    bool m_selected = false;
    bool m_paired = false;
};

// Fixed facts about one group. paired puts the header in a two-header row, code is the parameter
// emitted when the switch is clicked, and a styleGroup of 0 marks a group without a restore
// button.
struct GroupInfo {
    const char* title;
    bool paired;
    int code;
    int styleGroup;
};

// Indexed by the group constants, so entries must stay in the order of that enumeration. The first
// entry is the caller's own group: its title comes from the constructor, and it has no switch that
// could report a code.
const GroupInfo kGroups[EditorObjectParamFrame::GroupCount] = {
    {"", false, -1, 0},
    {"outline", true, 0, 0},
    {"object/longshadow", true, 60, 1},
    {"object/dropshadow", true, 10, 2},
    {"object/outerglow", true, 20, 3},
    {"object/innerglow", true, 80, 4},
    {"object/innershadow", true, 90, 5},
    {"filter/embossing", true, 100, 6},
    {"object/overlay", true, 50, 0},
    {"object/transform", false, 40, 0},
};

// The keys arrive at run time, partly from kGroups, so the translation context is spelled out here
// and must match the one used in the translation files.
QString tr2(const char* key)
{
    return QCoreApplication::translate("EditorObjectParamFrame", key);
}

// Opacity 0..100 to alpha 0..255, halves upward.
int alphaFromOpacity(int opacity)
{
    return int(std::floor(opacity * 255.0 / 100.0 + 0.5));
}

// Opacity survives the round trip through alpha: 50 becomes 127.5, rounded to 128, and 128 gives
// 50.2, rounded to 50. The other way loses detail, since several alphas share one opacity: 127
// also shows as 50 and would be sent back as 128.
int opacityFromAlpha(int alpha)
{
    return int(std::floor(alpha / 255.0 * 100.0 + 0.5));
}

// What a change of a slider means: the parameter code to emit and the style group whose restore
// button must be checked again, 0 for none.
struct SliderRole {
    int code = -1;
    int styleGroup = 0;
    CoColorButton* color = nullptr; // set for a colour group's opacity slider
};

} // namespace

// Holds plain pointers to widgets that are owned through Qt's parent chain, together with the
// tables by which the slots identify their sender.
class EditorObjectParamFramePrivate {
public:
    QList<GroupFrame*> groups;
    QButtonGroup* outlineType = nullptr;
    CoBrushButton* outlineFill = nullptr;
    CoSlider* outlineThickness = nullptr;
    CoColorButton* dropColor = nullptr;
    CoSlider* dropOpacity = nullptr;
    CoIconButton* dropRestore = nullptr;
    CoTabWidget* longTabs = nullptr;
    // Long shadow rows that are shown for one type only: 0 basic, 1 gradient, 2 opacity. A row in
    // none of these lists stays visible for all types.
    QList<QWidget*> basicRows;
    QList<QWidget*> gradientRows;
    QList<QWidget*> opacityRows;
    CoBrushButton* longFill = nullptr;
    CoSlider* longOpacity = nullptr;
    CoGradientButton* longGradient = nullptr;
    CoBrushButton* longOpacityFill = nullptr;
    CoGradientCurveButton* longCurve = nullptr;
    CoIconButton* longRestore = nullptr;
    CoColorButton* outerColor = nullptr;
    CoSlider* outerOpacity = nullptr;
    CoIconButton* outerRestore = nullptr;
    CoColorButton* innerGlowColor = nullptr;
    CoSlider* innerGlowOpacity = nullptr;
    CoIconButton* innerGlowRestore = nullptr;
    CoColorButton* innerShadowColor = nullptr;
    CoSlider* innerShadowOpacity = nullptr;
    CoIconButton* innerShadowRestore = nullptr;
    CoIconButton* embossRestore = nullptr;
    QList<CoIconButton*> overlayButtons;
    QButtonGroup* overlayType = nullptr;
    QWidget* overlayTypeRow = nullptr;
    CoIconButton* distortionButton = nullptr;
    // Becomes null by itself when the item is deleted, so code that uses currentItem() has to test
    // it first.
    QPointer<EditorObjectItem> currentItem;
    ObjectItemGuards items;
    // True while applyParameter sets widgets. The change slots return at once when it is set, so a
    // loaded value does not come back out as an edit.
    bool applying = false;

    // Every slider by code; colour codes map to their opacity slider.
    QHash<int, CoSlider*> sliders;
    QHash<int, QSpinBox*> spinBoxes;
    // Leads from a sending slider to its code. The two colour tables below do the same for colour
    // buttons, whose alpha is kept in a separate slider.
    QHash<CoSlider*, SliderRole> roles;
    QHash<CoColorButton*, CoSlider*> colorOpacity;
    QHash<CoColorButton*, int> colorCodes;
    QHash<CoIconButton*, int> restoreGroups;

    // Reverse lookup in a table keyed by button, done as a linear scan over a handful of entries.
    // A group without a restore button, such as 0, gives null.
    CoIconButton* restoreButton(int group) const
    {
        for (auto it = restoreGroups.begin(); it != restoreGroups.end(); ++it)
            if (it.value() == group)
                return it.key();
        return nullptr;
    }
};

namespace {

// Makes an empty page on a grid with columns for label, control and spin box. The control column
// takes the spare width, except on the transform page, where the third column gets a minimum width
// instead.
QFrame* makeContent(QWidget* parent, bool labelColumn, bool transform)
{
    auto* content = new QFrame(parent);
    content->setObjectName(QStringLiteral("content"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(6);
    if (labelColumn)
        grid->setColumnMinimumWidth(0, 40);
    if (transform)
        grid->setColumnMinimumWidth(2, 40);
    else
        grid->setColumnStretch(1, 1);
    return content;
}

// The cast is unchecked, so pass only pages made by makeContent. The caller's own content may have
// a different layout or none and must not come here.
QGridLayout* gridOf(QWidget* content)
{
    return static_cast<QGridLayout*>(content->layout());
}

} // namespace

// content may be null: the first group then gets an empty frame and its header stays hidden.
// showOutlineType only decides whether the outline type buttons are created.
EditorObjectParamFrame::EditorObjectParamFrame(QFrame* content, const QString& title, bool showOutlineType,
                                               QWidget* parent)
    : QFrame(parent)
    , d(new EditorObjectParamFramePrivate)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Pages by group number. The header loop further down reads contents.at(group), so they must
    // be appended in the order of the enumeration.
    QList<QWidget*> contents;
    QFrame* own = content ? content : new QFrame(this);
    own->setObjectName(QStringLiteral("content"));
    // A page handed in by the caller moves under this frame, which from then on deletes it along
    // with its other children.
    own->setParent(this);
    contents.append(own);
    for (int group = OutlineGroup; group < GroupCount; ++group)
        contents.append(makeContent(this, group != OverlayGroup, group == TransformGroup));

    // Adds a row of label, slider and spin box and returns them in that order, which is why
    // callers take at(1) for the slider. An empty stops list selects the plain range.
    auto addSlider = [this](QWidget* contentWidget, int row, const char* label, int code, int styleGroup, int min,
                            const std::vector<int>& stops, int max, bool guard) {
        QGridLayout* grid = gridOf(contentWidget);
        auto* text = new QLabel(tr2(label), contentWidget);
        auto* slider = new CoSlider(contentWidget);
        auto* spin = new QSpinBox(contentWidget);
        if (stops.empty())
            slider->setRange(min, max);
        else
            slider->setRange(min, stops, max);
        // The range has to come before the value: a new spin box allows 0 to 99 and would clamp a
        // value of 100 or a negative one.
        spin->setRange(min, max);
        spin->setValue(slider->value());
        grid->addWidget(text, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(spin, row, 2);
        // Slider and spin box drive each other. The loop ends because a spin box emits nothing
        // when set to the value it already has. As this connection is made before the one to
        // onSliderChanged, the spin box already shows the new number when the edit is reported.
        connect(slider, &CoSlider::valueChanged, spin, &QSpinBox::setValue);
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
        connect(slider, &CoSlider::valueChanged, this, &EditorObjectParamFrame::onSliderChanged);
        if (guard)
            WheelEventEater::instance()->attachWidget(spin);
        SliderRole role;
        role.code = code;
        role.styleGroup = styleGroup;
        d->roles.insert(slider, role);
        d->sliders.insert(code, slider);
        d->spinBoxes.insert(code, spin);
        return QList<QWidget*>{text, slider, spin};
    };
    // The opacity slider must already be registered by addSlider. The last step writes into its
    // role, and for an unknown slider the hash would create a new role with code -1. Callers
    // therefore add the opacity row first, even though it sits below the colour row.
    auto addColor = [this](QWidget* contentWidget, int row, int code, CoSlider* opacity) {
        QGridLayout* grid = gridOf(contentWidget);
        grid->addWidget(new QLabel(tr2("color/color"), contentWidget), row, 0);
        auto* button = new CoColorButton(contentWidget);
        // Alpha is edited with the opacity slider, so the button deals in opaque colours only.
        button->setAlphaEnabled(false);
        button->setTracking(true);
        grid->addWidget(button, row, 1, Qt::AlignLeft);
        connect(button, &CoColorButton::colorChanged, this, &EditorObjectParamFrame::onColorChanged);
        d->colorOpacity.insert(button, opacity);
        d->colorCodes.insert(button, code);
        d->roles[opacity].color = button;
        return button;
    };
    // Returns label and button, so at(1) is the button. No code is stored for it: onBrushChanged
    // recognises it by pointer, so a further brush button needs a branch there and a case in
    // brushButton().
    auto addBrush = [this](QWidget* contentWidget, int row, const char* label) {
        QGridLayout* grid = gridOf(contentWidget);
        auto* text = new QLabel(tr2(label), contentWidget);
        auto* button = new CoBrushButton(contentWidget);
        button->setTracking(true);
        grid->addWidget(text, row, 0);
        grid->addWidget(button, row, 1);
        connect(button, &CoBrushButton::brushChanged, this, &EditorObjectParamFrame::onBrushChanged);
        return QList<QWidget*>{text, button};
    };
    // styleGroup is the number the click handler passes to restoreDefaults. The stretch goes to
    // the empty row below the button, so spare height collects there instead of spreading the rows
    // apart.
    auto addRestore = [this](QWidget* contentWidget, int row, int styleGroup) {
        QGridLayout* grid = gridOf(contentWidget);
        auto* button = new CoIconButton(contentWidget);
        button->setText(tr2("restoredefaults.short"));
        grid->addWidget(button, row, 0, 1, 3, Qt::AlignLeft);
        grid->setRowStretch(row + 1, 1);
        connect(button, &CoIconButton::clicked, this, &EditorObjectParamFrame::onRestoreButtonClicked);
        d->restoreGroups.insert(button, styleGroup);
        return button;
    };
    const std::vector<int> none;
    const std::vector<int> quarterStops{45, 135, 225, 315};
    const std::vector<int> eighthStops{45, 90, 135, 180, 225, 270, 315};
    const std::vector<int> signedStops{-50, 0, 50};

    // Outline.
    {
        QWidget* c = contents.at(OutlineGroup);
        QGridLayout* grid = gridOf(c);
        // Created even when there are no type buttons, so later code can use the group without a
        // null test and simply finds no button in it.
        d->outlineType = new QButtonGroup(this);
        d->outlineType->setExclusive(true);
        if (showOutlineType) {
            grid->addWidget(new QLabel(tr2("type"), c), 1, 0);
            auto* row = new QHBoxLayout;
            row->setSpacing(0);
            // The ids are the outline type values and do not follow the button order, which is 0,
            // 2, 1. Id 0 is the type that the inner effects can be combined with.
            const std::pair<const char*, int> buttons[] = {{"object_text_outline_normal", 0},
                                                          {"object_text_outline_only_out", 2},
                                                          {"object_text_outline_only_both", 1}};
            for (const auto& entry : buttons) {
                auto* button = new CoIconButton(QLatin1String(entry.first), c);
                button->setObjectName(QLatin1String(entry.first));
                button->setCheckable(true);
                button->setProperty("_style", QStringLiteral("minIcon"));
                d->outlineType->addButton(button, entry.second);
                row->addWidget(button);
            }
            row->addStretch();
            grid->addLayout(row, 1, 1, 1, 2);
        }
        connect(d->outlineType, &QButtonGroup::idClicked, this, &EditorObjectParamFrame::onOutlineTypeChanged);
        d->outlineFill = static_cast<CoBrushButton*>(addBrush(c, 2, "color/color").at(1));
        // Style group 0, since the outline has no restore button to refresh when the thickness
        // changes.
        d->outlineThickness = static_cast<CoSlider*>(addSlider(c, 3, "thickness", 4, 0, 1, none, 100, true).at(1));
        grid->setRowStretch(4, 1);
    }
    // Long shadow.
    {
        QWidget* c = contents.at(LongShadowGroup);
        QGridLayout* grid = gridOf(c);
        d->longTabs = new CoTabWidget(0, c);
        d->longTabs->addTab(0, tr2("option/basic"));
        d->longTabs->addTab(1, tr2("object/gradient"));
        d->longTabs->addTab(2, tr2("opacity"));
        // The tabs serve only to choose the type. Their own pages stay hidden, and
        // showLongShadowRows switches rows of this grid instead.
        d->longTabs->setPagesVisible(false);
        grid->addWidget(d->longTabs, 0, 0, 1, 3);
        connect(d->longTabs, &CoTabWidget::valueChanged, this, &EditorObjectParamFrame::onLongShadowTypeChanged);
        // Distance, angle and opacity apply to all three types, so these rows are not added to a
        // row list.
        addSlider(c, 1, "distance", 64, 1, 1, {100, 200}, 300, true);
        addSlider(c, 2, "angle", 65, 1, 0, quarterStops, 360, true);
        // Shares code 63 with the fill brush below, because the opacity travels as the alpha of
        // that brush and not as a number of its own.
        d->longOpacity = static_cast<CoSlider*>(addSlider(c, 3, "opacity", 63, 1, 0, none, 100, false).at(1));
        d->basicRows += addSlider(c, 4, "filter/perspective", 66, 1, -100, signedStops, 100, false);
        const QList<QWidget*> fill = addBrush(c, 5, "color/color");
        d->longFill = static_cast<CoBrushButton*>(fill.at(1));
        d->basicRows += fill;
        auto* gradientLabel = new QLabel(tr2("object/gradient"), c);
        d->longGradient = new CoGradientButton(c);
        d->longGradient->setStyleEnabled(1, false);
        d->longGradient->setStyleEnabled(2, false);
        d->longGradient->setAngleEnabled(false);
        d->longGradient->setTracking(true);
        grid->addWidget(gradientLabel, 6, 0);
        grid->addWidget(d->longGradient, 6, 1, Qt::AlignLeft);
        connect(d->longGradient, &CoGradientButton::gradientChanged, this,
                &EditorObjectParamFrame::onLongShadowGradientChanged);
        d->gradientRows = {gradientLabel, d->longGradient};
        const QList<QWidget*> opacityFill = addBrush(c, 7, "color/color");
        d->longOpacityFill = static_cast<CoBrushButton*>(opacityFill.at(1));
        auto* curveLabel = new QLabel(tr2("curves/curve"), c);
        d->longCurve = new CoGradientCurveButton(c, QStringLiteral(":/res/object/longshadow/gradient"));
        d->longCurve->setProperty("_style", QStringLiteral("minIcon"));
        d->longCurve->setHoverPreview(true);
        grid->addWidget(curveLabel, 8, 0);
        grid->addWidget(d->longCurve, 8, 1, Qt::AlignLeft);
        connect(d->longCurve, &CoGradientCurveButton::changed, this,
                &EditorObjectParamFrame::onLongShadowCurveChanged);
        // The colour row here edits the brush with code 68. It looks like the one in basicRows,
        // which edits code 63, but the two are never shown for the same type.
        d->opacityRows = opacityFill;
        d->opacityRows << curveLabel << d->longCurve;
        d->longRestore = addRestore(c, 9, 1);
    }
    // Drop shadow.
    {
        QWidget* c = contents.at(DropShadowGroup);
        addSlider(c, 0, "distance", 13, 2, 1, none, 100, true);
        addSlider(c, 1, "angle", 15, 2, 0, quarterStops, 360, true);
        addSlider(c, 2, "filter/blur", 14, 2, 0, none, 100, true);
        // Built before the colour button in the row above, because addColor needs this slider.
        // Both report code 12, as one colour with alpha.
        const QList<QWidget*> opacity = addSlider(c, 4, "opacity", 12, 2, 0, none, 100, false);
        d->dropOpacity = static_cast<CoSlider*>(opacity.at(1));
        d->dropColor = addColor(c, 3, 12, d->dropOpacity);
        d->dropRestore = addRestore(c, 5, 2);
    }
    // Outer glow.
    {
        QWidget* c = contents.at(OuterGlowGroup);
        addSlider(c, 0, "thickness", 23, 3, 1, none, 100, true);
        addSlider(c, 1, "filter/blur", 24, 3, 0, none, 100, true);
        d->outerOpacity = static_cast<CoSlider*>(addSlider(c, 3, "opacity", 22, 3, 0, none, 100, false).at(1));
        d->outerColor = addColor(c, 2, 22, d->outerOpacity);
        d->outerRestore = addRestore(c, 4, 3);
    }
    // Inner glow.
    {
        QWidget* c = contents.at(InnerGlowGroup);
        addSlider(c, 0, "thickness", 83, 4, 0, none, 100, true);
        addSlider(c, 1, "filter/blur", 84, 4, 0, none, 100, true);
        d->innerGlowOpacity = static_cast<CoSlider*>(addSlider(c, 3, "opacity", 82, 4, 0, none, 100, true).at(1));
        d->innerGlowColor = addColor(c, 2, 82, d->innerGlowOpacity);
        d->innerGlowRestore = addRestore(c, 4, 4);
    }
    // Inner shadow.
    {
        QWidget* c = contents.at(InnerShadowGroup);
        addSlider(c, 0, "filter/blur", 93, 5, 0, none, 100, true);
        addSlider(c, 1, "angle", 94, 5, 0, eighthStops, 360, true);
        addSlider(c, 2, "offset", 95, 5, 0, none, 100, true);
        d->innerShadowOpacity =
            static_cast<CoSlider*>(addSlider(c, 4, "opacity", 92, 5, 0, none, 100, true).at(1));
        d->innerShadowColor = addColor(c, 3, 92, d->innerShadowOpacity);
        d->innerShadowRestore = addRestore(c, 5, 5);
    }
    // Emboss.
    {
        QWidget* c = contents.at(EmbossGroup);
        addSlider(c, 0, "thickness", 102, 6, 1, {50}, 100, true);
        addSlider(c, 1, "filteroption/soften", 105, 6, -100, signedStops, 100, true);
        addSlider(c, 2, "angle", 103, 6, 0, eighthStops, 360, true);
        addSlider(c, 3, "color/bright", 106, 6, -100, signedStops, 100, true);
        // There is no colour button in this group, so the slider sends its plain 0 to 100 under
        // code 104 and not an alpha.
        addSlider(c, 4, "opacity", 104, 6, 0, none, 100, true);
        d->embossRestore = addRestore(c, 5, 6);
    }
    // Overlay.
    {
        QWidget* c = contents.at(OverlayGroup);
        QGridLayout* grid = gridOf(c);
        auto* slotRow = new QHBoxLayout;
        slotRow->setSpacing(6);
        for (int n = 1; n <= 3; ++n) {
            auto* button = new CoIconButton(c);
            button->setFixedSize(60, 60);
            // The overlay key travels with the button. The click handler and the icon update both
            // read it back from this property.
            button->setProperty("function", EditorObjectOverlaySet::overlayKey(n));
            slotRow->addWidget(button);
            d->overlayButtons.append(button);
            connect(button, &CoIconButton::clicked, this, &EditorObjectParamFrame::onOverlayButtonClicked);
        }
        grid->addLayout(slotRow, 0, 0, 1, 2, Qt::AlignLeft);
        d->overlayTypeRow = new QWidget(c);
        auto* types = new QHBoxLayout(d->overlayTypeRow);
        types->setContentsMargins(0, 0, 0, 0);
        types->setSpacing(6);
        d->overlayType = new QButtonGroup(this);
        d->overlayType->setExclusive(true);
        // The position in this array is the button id, and that id is the value sent with
        // parameter 51.
        const char* names[] = {"object_text_mask_all", "object_text_mask_object", "object_text_mask_stroke"};
        for (int id = 0; id < 3; ++id) {
            auto* button = new CoIconButton(QLatin1String(names[id]), d->overlayTypeRow);
            button->setObjectName(QLatin1String(names[id]));
            button->setCheckable(true);
            button->setProperty("_style", QStringLiteral("minIcon"));
            d->overlayType->addButton(button, id);
            types->addWidget(button);
        }
        types->addStretch();
        // Stays hidden until updateOverlaytype finds an item with an outline or a long shadow.
        d->overlayTypeRow->hide();
        grid->addWidget(d->overlayTypeRow, 1, 1, 1, 2);
        connect(d->overlayType, &QButtonGroup::idClicked, this, &EditorObjectParamFrame::onOverlayTypeChanged);
    }
    // Transform.
    {
        QWidget* c = contents.at(TransformGroup);
        d->distortionButton = new CoIconButton(c);
        d->distortionButton->setText(tr2("filter/transform") + QStringLiteral("..."));
        gridOf(c)->addWidget(d->distortionButton, 0, 1);
        connect(d->distortionButton, &CoIconButton::clicked, this, &EditorObjectParamFrame::onDistortionButtonClicked);
    }

    // Headers, two paired ones to a row, each row followed by its contents.
    QHBoxLayout* pairRow = nullptr;
    // Keeps the page of the first header until its partner is placed, so that both pages land
    // below the shared row. For outline and long shadow the order is header row, outline page,
    // long shadow page. Paired groups must come in consecutive twos: a single one would leave its
    // page out of the layout.
    QList<QWidget*> pending;
    for (int group = OwnGroup; group < GroupCount; ++group) {
        const QString text = group == OwnGroup ? title : tr2(kGroups[group].title);
        auto* header = new GroupFrame(text, contents.at(group), group == OwnGroup, kGroups[group].paired, this);
        d->groups.append(header);
        const bool enabled = group != OwnGroup || content != nullptr;
        // Kept as a property because isVisible() is also false while a parent is hidden.
        // isGroupEnabled reads this value instead.
        header->setProperty("_enabled_", enabled);
        header->setVisible(enabled);
        connect(header, &GroupFrame::checked, this, &EditorObjectParamFrame::onGroupFrameChecked);
        connect(header, &GroupFrame::selected, this, &EditorObjectParamFrame::onGroupFrameSelected);
        if (!header->isPaired()) {
            layout->addWidget(header);
            layout->addWidget(contents.at(group));
        } else if (!pairRow) {
            pairRow = new QHBoxLayout;
            pairRow->setSpacing(0);
            pairRow->addWidget(header);
            layout->addLayout(pairRow);
            pending = {contents.at(group)};
        } else {
            pairRow->addWidget(header);
            pairRow = nullptr;
            layout->addWidget(pending.first());
            layout->addWidget(contents.at(group));
        }
    }
    d->groups.first()->setProperty("_first", true);
    d->groups.last()->setProperty("_last", true);
    layout->addStretch();
    // The caller's own page is open at the start; without one, all groups begin closed.
    if (content)
        d->groups.first()->setSelected(true);
}

EditorObjectParamFrame::~EditorObjectParamFrame()
{
    // Frees only the tables. The widgets are descendants of this frame and are deleted by the
    // QWidget base destructor, which runs after this body.
    delete d;
}

QFrame* EditorObjectParamFrame::groupHeader(int index) const
{
    return index >= 0 && index < d->groups.size() ? d->groups.at(index) : nullptr;
}

QWidget* EditorObjectParamFrame::groupContent(int index) const
{
    return index >= 0 && index < d->groups.size() ? d->groups.at(index)->content() : nullptr;
}

// Starts at 1 because the own group has a plus button in place of a switch. Null is returned for 0
// and for an index out of range.
QCheckBox* EditorObjectParamFrame::groupSwitch(int index) const
{
    return index > 0 && index < d->groups.size() ? d->groups.at(index)->checkBox() : nullptr;
}

QButtonGroup* EditorObjectParamFrame::outlineTypeGroup() const { return d->outlineType; }
QButtonGroup* EditorObjectParamFrame::overlayTypeGroup() const { return d->overlayType; }
// An unknown code gives null. For a colour parameter such as 12 this is the opacity slider, while
// colorButton(12) returns the colour button of the same parameter.
CoSlider* EditorObjectParamFrame::slider(int code) const { return d->sliders.value(code); }
QSpinBox* EditorObjectParamFrame::spinBox(int code) const { return d->spinBoxes.value(code); }

CoColorButton* EditorObjectParamFrame::colorButton(int code) const
{
    for (auto it = d->colorCodes.begin(); it != d->colorCodes.end(); ++it)
        if (it.value() == code)
            return it.key();
    return nullptr;
}

CoBrushButton* EditorObjectParamFrame::brushButton(int code) const
{
    switch (code) {
    case 3: return d->outlineFill;
    case 63: return d->longFill;
    case 68: return d->longOpacityFill;
    default: return nullptr;
    }
}

CoGradientButton* EditorObjectParamFrame::longShadowGradientButton() const { return d->longGradient; }
CoGradientCurveButton* EditorObjectParamFrame::longShadowCurveButton() const { return d->longCurve; }
CoTabWidget* EditorObjectParamFrame::longShadowTabs() const { return d->longTabs; }

// An unknown type gives an empty list, with the effect that showLongShadowRows hides all three
// sets.
QList<QWidget*> EditorObjectParamFrame::longShadowRows(int type) const
{
    switch (type) {
    case 0: return d->basicRows;
    case 1: return d->gradientRows;
    case 2: return d->opacityRows;
    default: return {};
    }
}

CoIconButton* EditorObjectParamFrame::restoreButton(int styleGroup) const { return d->restoreButton(styleGroup); }
CoIconButton* EditorObjectParamFrame::distortionButton() const { return d->distortionButton; }
QList<CoIconButton*> EditorObjectParamFrame::overlayButtons() const { return d->overlayButtons; }

// Shows or hides the whole group. The page is a separate widget in the layout, not a child of the
// header, so it must be hidden as well or it would stay on screen.
void EditorObjectParamFrame::setGroupEnabled(int index, bool enabled)
{
    if (index < 0 || index >= d->groups.size())
        return;
    GroupFrame* header = d->groups.at(index);
    header->setProperty("_enabled_", enabled);
    header->setVisible(enabled);
    if (!enabled && header->content())
        header->content()->hide();
}

bool EditorObjectParamFrame::isGroupEnabled(int index) const
{
    return index >= 0 && index < d->groups.size() && d->groups.at(index)->property("_enabled_").toBool();
}

bool EditorObjectParamFrame::isGroupSelected(int index) const
{
    return index >= 0 && index < d->groups.size() && d->groups.at(index)->isSelected();
}

// Emits the header's own signal as a click would, so the request runs through onGroupFrameSelected
// with the header as sender(), and other listeners hear it too.
void EditorObjectParamFrame::selectGroup(int index)
{
    if (index < 0 || index >= d->groups.size())
        return;
    emit d->groups.at(index)->selected(true);
}

// Keeps at most one group open: opening one first closes whichever other is open, while closing
// touches only the given group.
void EditorObjectParamFrame::setGroupSelected(int index, bool selected)
{
    if (index < 0 || index >= d->groups.size())
        return;
    if (selected) {
        for (int i = 0; i < d->groups.size(); ++i)
            if (i != index && d->groups.at(i)->isSelected())
                d->groups.at(i)->setSelected(false);
    }
    d->groups.at(index)->setSelected(selected);
}

EditorObjectItem* EditorObjectParamFrame::currentItem() const
{
    return d->currentItem.data();
}

// The first item becomes the current one, whose state the panel shows, while restoring defaults
// and the overlay popup work on the whole list. An empty list clears the current item and leaves
// the widgets as they are.
void EditorObjectParamFrame::setItems(const QList<EditorObjectItem*>& items)
{
    d->items = guardObjectItems(items);
    if (items.isEmpty()) {
        d->currentItem = nullptr;
        return;
    }
    setCurrentItem(items.first());
}

void EditorObjectParamFrame::setCurrentItem(EditorObjectItem* item)
{
    d->currentItem = item;
    if (!item)
        return;
    // setChecked does not raise clicked, so loading these two switches neither emits a parameter
    // nor writes back to the item.
    if (QCheckBox* box = groupSwitch(TransformGroup))
        box->setChecked(item->isDistortionEnabled());
    if (QCheckBox* box = groupSwitch(OverlayGroup))
        box->setChecked(item->isOverlayEnabled());
    // This call and the next read currentItem(), so the new item has to be assigned before them.
    onUpdateOveerlayButtons();
    updateOverlaytype();
    // An item whose rectangle has neither width nor height gets a disabled transform header, which
    // can then be neither ticked nor opened by a click.
    d->groups.at(TransformGroup)->setEnabled(!item->rect().isNull());
}

bool EditorObjectParamFrame::isTicked(int index) const
{
    QCheckBox* box = groupSwitch(index);
    return box && box->isChecked();
}

// Clears the box and, through toggled, disables the page, but emits no parameter. A caller that
// wants the change known must emit the code itself, as dropInnerEffectsForOutline does.
void EditorObjectParamFrame::untick(int index)
{
    if (QCheckBox* box = groupSwitch(index))
        box->setChecked(false);
}

// Hides all three sets before showing one, so the previous type need not be known.
void EditorObjectParamFrame::showLongShadowRows(int type)
{
    for (const QList<QWidget*>* rows : {&d->basicRows, &d->gradientRows, &d->opacityRows})
        for (QWidget* widget : *rows)
            widget->hide();
    for (QWidget* widget : longShadowRows(type))
        widget->show();
}

// Compares the item with its defaults and ignores the widgets, so it must run after the item has
// taken the new value. The change slots therefore call it after their emit.
void EditorObjectParamFrame::refreshRestore(int styleGroup)
{
    EditorObjectItem* item = currentItem();
    CoIconButton* button = d->restoreButton(styleGroup);
    if (item && button)
        button->setEnabled(!item->isDefault(styleGroup));
}

// Puts a value into the widgets without emitting parameterChanged. Switch codes take a bool, codes
// 2, 51 and 110 an int, and codes 1, 11, 21, 61, 81, 91 and 101 a pointer to a whole record.
// Single-field codes such as 13 are ignored. Leave each case with break: a return would keep
// applying set and silence all later edits.
void EditorObjectParamFrame::applyParameter(int code, const QVariant& value)
{
    d->applying = true;
    // Record codes carry a pointer the owner keeps alive for the call; anything else is ignored.
    void* record = value.userType() == QMetaType::VoidStar ? qvariant_cast<void*>(value) : nullptr;
    auto setSlider = [this](int sliderCode, int v) {
        if (CoSlider* s = d->sliders.value(sliderCode))
            s->setValue(v);
    };
    // Splits a colour the way the slots later join it: the alpha goes to the slider and the button
    // gets the opaque colour. An alpha of 128 shows as 50.
    auto showColor = [](CoColorButton* button, CoSlider* opacity, QColor color) {
        opacity->setValue(opacityFromAlpha(color.alpha()));
        color.setAlpha(255);
        button->setColor(color);
    };
    // An exclusive group does not allow its checked button to be cleared, so exclusivity is lifted
    // for a moment when the id has no button. Afterwards no type appears chosen.
    auto checkId = [](QButtonGroup* group, int id) {
        if (QAbstractButton* button = group->button(id)) {
            button->setChecked(true);
        } else if (QAbstractButton* checked = group->checkedButton()) {
            group->setExclusive(false);
            checked->setChecked(false);
            group->setExclusive(true);
        }
    };
    switch (code) {
    case 0: groupSwitch(OutlineGroup)->setChecked(value.toBool()); break;
    case 1:
        if (auto* r = static_cast<EditorObjectOutlineVar*>(record)) {
            checkId(d->outlineType, r->type);
            d->outlineFill->setBrush(r->brush);
            d->outlineThickness->setValue(r->width);
        }
        break;
    // Unlike code 1, an id without a button leaves the present choice as it is.
    case 2:
        if (QAbstractButton* button = d->outlineType->button(value.toInt()))
            button->setChecked(true);
        break;
    case 10: groupSwitch(DropShadowGroup)->setChecked(value.toBool()); break;
    // The shadow record holds the fields of both the drop shadow and the outer glow. This code
    // shows the drop part, code 21 the outer part.
    case 11:
        if (auto* r = static_cast<EditorObjectShadowVar*>(record)) {
            showColor(d->dropColor, d->dropOpacity, r->dropColor);
            setSlider(13, r->dropLength);
            setSlider(14, r->dropRadius);
            setSlider(15, r->dropAngle);
            refreshRestore(2);
        }
        break;
    case 20: groupSwitch(OuterGlowGroup)->setChecked(value.toBool()); break;
    case 21:
        if (auto* r = static_cast<EditorObjectShadowVar*>(record)) {
            showColor(d->outerColor, d->outerOpacity, r->outerColor);
            setSlider(23, r->outerLength);
            setSlider(24, r->outerRadius);
            refreshRestore(3);
        }
        break;
    case 51:
        if (QAbstractButton* button = d->overlayType->button(value.toInt()))
            button->setChecked(true);
        break;
    case 60: groupSwitch(LongShadowGroup)->setChecked(value.toBool()); break;
    case 61:
        if (auto* r = static_cast<EditorObjectLongshadowVar*>(record)) {
            d->longTabs->setCurrentId(r->type, true);
            // Has to be called directly, because onLongShadowTypeChanged returns early while
            // applying is set.
            showLongShadowRows(r->type);
            CoBrush fill = r->brush;
            // The alpha of the fill moves to the slider and the button shows the brush opaque.
            // onBrushChanged and onSliderChanged put the two together again before sending code
            // 63.
            d->longOpacity->setValue(opacityFromAlpha(fill.opacity()));
            fill.setOpacity(255);
            d->longFill->setBrush(fill);
            setSlider(64, r->length);
            setSlider(65, r->angle);
            setSlider(66, r->perspective);
            d->longGradient->setGradient(r->gradient);
            CoBrush opacityFill = r->opacityBrush;
            // This brush has no opacity slider of its own, so it is shown fully opaque, which is
            // also what onBrushChanged sends back.
            opacityFill.setOpacity(255);
            d->longOpacityFill->setBrush(opacityFill);
            d->longCurve->setPath(r->opacityCurve);
            refreshRestore(1);
        }
        break;
    case 80: groupSwitch(InnerGlowGroup)->setChecked(value.toBool()); break;
    case 81:
        if (auto* r = static_cast<EditorObjectInnerglowVar*>(record)) {
            showColor(d->innerGlowColor, d->innerGlowOpacity, r->color);
            setSlider(83, r->length);
            setSlider(84, r->radius);
            refreshRestore(4);
        }
        break;
    case 90: groupSwitch(InnerShadowGroup)->setChecked(value.toBool()); break;
    case 91:
        if (auto* r = static_cast<EditorObjectInnershadowVar*>(record)) {
            showColor(d->innerShadowColor, d->innerShadowOpacity, r->color);
            setSlider(93, r->radius);
            setSlider(94, r->angle);
            setSlider(95, r->offset);
            refreshRestore(5);
        }
        break;
    case 100: groupSwitch(EmbossGroup)->setChecked(value.toBool()); break;
    case 101:
        if (auto* r = static_cast<EditorObjectEmbossVar*>(record)) {
            setSlider(102, r->length);
            setSlider(103, r->angle);
            setSlider(106, r->brightness);
            setSlider(105, r->softness);
            setSlider(104, r->opacity);
            refreshRestore(6);
        }
        break;
    // One mode decides three switches, so at most one of them ends up ticked. A mode that is none
    // of the three clears them all.
    case 110: {
        const int kind = value.toInt();
        groupSwitch(DropShadowGroup)->setChecked(kind == EditorObjectVariables::DropShadow);
        groupSwitch(OuterGlowGroup)->setChecked(kind == EditorObjectVariables::OuterShadow);
        groupSwitch(LongShadowGroup)->setChecked(kind == EditorObjectVariables::LongShadow);
        break;
    }
    case 40: groupSwitch(TransformGroup)->setChecked(value.toBool()); break;
    case 50: groupSwitch(OverlayGroup)->setChecked(value.toBool()); break;
    default: break;
    }
    d->applying = false;
}

// Fills the panel from item. setItems has by then made the first of items current and loaded the
// overlay and transform switches, so codes 40 and 50 are not sent. The fields come from item, but
// the restore buttons are judged by the current item.
void EditorObjectParamFrame::loadFromItems(const QList<EditorObjectItem*>& items, EditorObjectItem* item)
{
    // Silences only this frame's own signals. The child widgets still signal, so spin boxes keep
    // following their sliders and pages their switches.
    const QSignalBlocker block(this);
    setItems(items);
    if (!item)
        return;
    // Passes the address of the item's own record. applyParameter reads it during the call and
    // does not keep it.
    auto record = [](auto& var) { return QVariant::fromValue(static_cast<void*>(&var)); };
    applyParameter(0, item->isOutlineOn());
    applyParameter(1, record(item->outline()));
    // Sets the switches of drop shadow, outer glow and long shadow in one go, so codes 10, 20 and
    // 60 are not needed here.
    applyParameter(110, item->shadowMode());
    applyParameter(11, record(item->shadow()));
    applyParameter(61, record(item->longShadow()));
    applyParameter(21, record(item->shadow()));
    applyParameter(80, item->innerGlow().enabled);
    applyParameter(81, record(item->innerGlow()));
    applyParameter(90, item->innerShadow().enabled);
    applyParameter(91, record(item->innerShadow()));
    applyParameter(100, item->emboss().enabled);
    applyParameter(101, record(item->emboss()));
    applyParameter(51, item->overlay().type());
}

// Handles spin box edits as well, since they arrive through the slider they are tied to.
void EditorObjectParamFrame::onSliderChanged(int value)
{
    if (d->applying)
        return;
    auto* s = qobject_cast<CoSlider*>(sender());
    if (!s || !d->roles.contains(s))
        return;
    const SliderRole role = d->roles.value(s);
    // The receiver gets a complete colour, not an opacity: moving the drop shadow slider to 50
    // sends code 12 with the button's colour and an alpha of 128.
    if (role.color) {
        QColor color = role.color->color();
        color.setAlpha(alphaFromOpacity(value));
        emit parameterChanged(role.code, color);
    } else if (s == d->longOpacity) {
        // This slider has no colour button in its role, so the fill brush is fetched and sent as
        // text with the new alpha.
        CoBrush fill = d->longFill->brush();
        fill.setOpacity(alphaFromOpacity(value));
        emit parameterChanged(63, fill.toString());
    } else {
        emit parameterChanged(role.code, value);
    }
    if (role.styleGroup)
        refreshRestore(role.styleGroup);
}

void EditorObjectParamFrame::onColorChanged(QColor color)
{
    if (d->applying)
        return;
    auto* button = qobject_cast<CoColorButton*>(sender());
    if (!button || !d->colorCodes.contains(button))
        return;
    CoSlider* opacity = d->colorOpacity.value(button);
    // The button's colour carries no alpha, so it must be taken from the slider, or picking a
    // colour would reset the opacity to full.
    color.setAlpha(alphaFromOpacity(opacity->value()));
    emit parameterChanged(d->colorCodes.value(button), color);
    refreshRestore(d->roles.value(opacity).styleGroup);
}

// Tells the three buttons apart by pointer. The outline brush is sent with whatever opacity it
// has, while the long shadow fill takes its alpha from the slider.
void EditorObjectParamFrame::onBrushChanged(CoBrush brush)
{
    if (d->applying)
        return;
    QObject* from = sender();
    if (from == d->outlineFill) {
        emit parameterChanged(3, brush.toString());
    } else if (from == d->longFill) {
        brush.setOpacity(alphaFromOpacity(d->longOpacity->value()));
        emit parameterChanged(63, brush.toString());
    } else if (from == d->longOpacityFill) {
        brush.setOpacity(255);
        emit parameterChanged(68, brush.toString());
    }
}

void EditorObjectParamFrame::onLongShadowGradientChanged(CoGradientData gradient)
{
    if (d->applying || sender() != d->longGradient)
        return;
    emit parameterChanged(67, gradient.toString());
    refreshRestore(1);
}

void EditorObjectParamFrame::onLongShadowCurveChanged(QString path)
{
    if (d->applying || sender() != d->longCurve)
        return;
    emit parameterChanged(69, path);
    refreshRestore(1);
}

void EditorObjectParamFrame::onLongShadowTypeChanged(int type)
{
    if (d->applying)
        return;
    showLongShadowRows(type);
    emit parameterChanged(62, type);
    refreshRestore(1);
}

void EditorObjectParamFrame::onOutlineTypeChanged(int id)
{
    if (d->applying || sender() != d->outlineType)
        return;
    // The group has already checked the clicked button when idClicked arrives, so the rule sees
    // the new type. Effects that have to go are announced before the type change itself.
    dropInnerEffectsForOutline();
    emit parameterChanged(2, id);
}

void EditorObjectParamFrame::onOverlayTypeChanged(int id)
{
    if (d->applying || sender() != d->overlayType)
        return;
    emit parameterChanged(51, id);
}

// R1: an outline drawn outside the glyphs leaves no room for the inner effects.
void EditorObjectParamFrame::dropInnerEffectsForOutline()
{
    // Nothing has to give way without an outline or with type 0.
    if (!isTicked(OutlineGroup) || d->outlineType->checkedId() == 0)
        return;
    for (int group : {InnerShadowGroup, InnerGlowGroup, EmbossGroup}) {
        if (isTicked(group)) {
            // untick is silent, so each dropped effect is announced with its own code, 80, 90 or
            // 100, and false. Effects that were already off send nothing.
            untick(group);
            emit parameterChanged(kGroups[group].code, false);
        }
    }
}

// R2: an inner effect needs the normal outline.
void EditorObjectParamFrame::resetOutlineTypeForInnerEffect()
{
    if (!isTicked(OutlineGroup) || d->outlineType->checkedId() == 0)
        return;
    // Checking the button from code raises no idClicked, so the change is emitted separately right
    // after.
    applyParameter(2, 0);
    emit parameterChanged(2, 0);
}

// Answers a user's click on a switch; changes made with setChecked do not come here. Ticking also
// opens the group and unticking closes it.
void EditorObjectParamFrame::onGroupFrameChecked(bool checked)
{
    const int index = d->groups.indexOf(static_cast<GroupFrame*>(sender()));
    if (index <= 0)
        return;
    setGroupSelected(index, checked);
    // Long shadow, drop shadow and outer glow exclude one another, and so do inner glow, inner
    // shadow and emboss. The partners are unticked without a parameter of their own: ticking inner
    // glow while emboss is on emits code 80 with true, but nothing for 100.
    switch (index) {
    case OutlineGroup: dropInnerEffectsForOutline(); break;
    case LongShadowGroup: untick(OuterGlowGroup); untick(DropShadowGroup); break;
    case DropShadowGroup: untick(OuterGlowGroup); untick(LongShadowGroup); break;
    case OuterGlowGroup: untick(DropShadowGroup); untick(LongShadowGroup); break;
    case InnerGlowGroup: untick(EmbossGroup); untick(InnerShadowGroup); resetOutlineTypeForInnerEffect(); break;
    case InnerShadowGroup: untick(EmbossGroup); untick(InnerGlowGroup); resetOutlineTypeForInnerEffect(); break;
    case EmbossGroup: untick(InnerGlowGroup); untick(InnerShadowGroup); resetOutlineTypeForInnerEffect(); break;
    default: break;
    }
    if (index == TransformGroup) {
        // The frame switches the distortion itself; the owner only follows.
        EditorObjectItem* item = currentItem();
        // Without an item the parameter below is not emitted either.
        if (!item)
            return;
        item->setDistortionEnabled(checked);
    }
    // Sent after the other switches have been adjusted, so a receiver that looks at the panel
    // finds it already in its new state.
    emit parameterChanged(kGroups[index].code, checked);
    // These groups decide whether the overlay type row is shown. The answer is read from the item,
    // so the call must follow the emit. The comparison relies on the outline and the three shadow
    // groups being numbered no higher than OuterGlowGroup.
    if (index <= OuterGlowGroup || index == OverlayGroup)
        updateOverlaytype();
}

// Also reached through selectGroup. Unlike the switch handler it accepts index 0, since the own
// group can be opened and closed too.
void EditorObjectParamFrame::onGroupFrameSelected(bool selected)
{
    const int index = d->groups.indexOf(static_cast<GroupFrame*>(sender()));
    if (index < 0)
        return;
    setGroupSelected(index, selected);
}

// Goes by the item's outline and shadow mode, not by the switches, so the result is right only
// once the item is up to date.
void EditorObjectParamFrame::updateOverlaytype()
{
    EditorObjectItem* item = currentItem();
    if (!item)
        return;
    d->overlayTypeRow->setVisible(item->isOutlineOn() || item->shadowMode() == EditorObjectVariables::LongShadow);
}

// Resets all live items but reloads the widgets from the current one. The items are changed
// directly, so no parameter goes out; applyParameter also refreshes the restore button that was
// just clicked.
void EditorObjectParamFrame::onRestoreButtonClicked()
{
    EditorObjectItem* item = currentItem();
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!item || !button || !d->restoreGroups.contains(button))
        return;
    const int group = d->restoreGroups.value(button);
    for (EditorObjectItem* each : liveObjectItems(d->items))
        each->restoreDefaults(group);
    switch (group) {
    case 1: applyParameter(61, QVariant::fromValue(static_cast<void*>(&item->longShadow()))); break;
    case 2: applyParameter(11, QVariant::fromValue(static_cast<void*>(&item->shadow()))); break;
    case 3: applyParameter(21, QVariant::fromValue(static_cast<void*>(&item->shadow()))); break;
    case 4: applyParameter(81, QVariant::fromValue(static_cast<void*>(&item->innerGlow()))); break;
    case 5: applyParameter(91, QVariant::fromValue(static_cast<void*>(&item->innerShadow()))); break;
    case 6: applyParameter(101, QVariant::fromValue(static_cast<void*>(&item->emboss()))); break;
    default: break;
    }
}

// exec() blocks until the dialog closes, and the forwarded requests reach the owner in the
// meantime. Only a result of 1 asks for a commit.
void EditorObjectParamFrame::onDistortionButtonClicked()
{
    EditorObjectItem* item = currentItem();
    if (!item)
        return;
    auto* dialog = new EditorObjectDistortionDialog(item, window());
    connect(dialog, &EditorObjectDistortionDialog::requestEnterFastMode, this,
            &EditorObjectParamFrame::requestEnterFastMode);
    connect(dialog, &EditorObjectDistortionDialog::requestLeaveFastMode, this,
            &EditorObjectParamFrame::requestLeaveFastMode);
    connect(dialog, &EditorObjectDistortionDialog::requestChangeAngle, this,
            &EditorObjectParamFrame::requestChangeAngle);
    const int result = dialog->exec();
    // The window is the dialog's parent, so without this each opening would leave a dialog behind
    // until the window is destroyed.
    dialog->deleteLater();
    if (result == 1)
        emit requestCommitStateChange();
}

void EditorObjectParamFrame::onOverlayButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!currentItem() || !button)
        return;
    clearHoverState(button);
    // show() returns at once, so the outcome arrives through accepted and the popup deletes itself
    // when closed. It gets all live items and the key of the clicked slot.
    auto* popup = new EditorObjectOverlayPopup(liveObjectItems(d->items), button->property("function").toString(),
                                               window());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchor(button, Qt::AlignTop | Qt::AlignHCenter, Qt::AlignBottom | Qt::AlignHCenter, 0);
    connect(popup, &EditorObjectOverlayPopup::requestEnterFastMode, this, &EditorObjectParamFrame::requestEnterFastMode);
    connect(popup, &EditorObjectOverlayPopup::requestLeaveFastMode, this, &EditorObjectParamFrame::requestLeaveFastMode);
    // Slots run in the order they were connected, so the commit request goes out before the slot
    // icons are redrawn. Cancelling needs no redraw, since the popup then puts the objects back as
    // they were.
    connect(popup, &CoPopup::accepted, this, &EditorObjectParamFrame::requestCommitStateChange);
    connect(popup, &CoPopup::accepted, this, &EditorObjectParamFrame::onUpdateOveerlayButtons);
    popup->show();
}

void EditorObjectParamFrame::onUpdateOveerlayButtons()
{
    EditorObjectItem* item = currentItem();
    if (!item)
        return;
    for (CoIconButton* button : d->overlayButtons) {
        const QImage image = item->overlay().buttonImage(button->property("function").toString(), QSize(50, 52));
        QImage disabled = image.convertToFormat(QImage::Format_Grayscale8);
        // A null image stays null after the conversion and has no size to build an alpha channel
        // from.
        if (!disabled.isNull()) {
            QImage alpha(disabled.size(), QImage::Format_Grayscale8);
            // Qt::darkGray is level 128, and setAlphaChannel takes the grey levels as alpha, so
            // the disabled icon comes out grey and about half transparent.
            alpha.fill(Qt::darkGray);
            disabled.setAlphaChannel(alpha);
        }
        button->setIconPixmaps(QPixmap::fromImage(image), QPixmap::fromImage(disabled), QSize());
    }
}

#include "EditorObjectParamFrame.moc"
