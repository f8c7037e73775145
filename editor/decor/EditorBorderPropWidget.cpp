/*
 * Builds a panel of border controls and keeps an EditorImageItem in step with it. A border type is
 * a set of bits. A click on a type button runs selectType, which shows the sections of the set
 * bits and either loads them from the item, if it already has that type, or restores the values
 * last used under the type and sends them. Later edits reach the item through the slots of each
 * section. These paths also save to m_typeStates under m_currentType, so that field must be set
 * first. m_loading silences the slots while code fills the controls.
 */
#include "editor/decor/EditorBorderPropWidget.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/CoColorButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CoSlider.h"
#include "editor/scene/EditorImageItem.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Ties an icon to the type bits its button selects, for example 10 = 2 + 8 for round with shadow.
struct TypeButton {
    const char* icon;
    int type;
};

// Two rows of five; the order is also the order refreshFromItem searches.
const TypeButton kTypeButtons[] = {
    {"editor_border_round", 2},
    {"editor_border_roundshadow", 10},
    {"editor_border_shadow", 8},
    {"editor_border_margin", 1},
    {"editor_border_marginround", 3},
    {"editor_border_roundstroke", 6},
    {"editor_border_roundstrokeshadow", 14},
    {"editor_border_strokeshadow", 12},
    {"editor_border_circlestroke", 20},
    {"editor_border_circlestrokeshadow", 28},
};

// The position of a word is its bit: margin 1, round 2, stroke 4, shadow 8, ellipse 16. Another
// order would change what the numbers in kTypeButtons mean.
const char* const kTypeWords[] = {"margin", "round", "stroke", "shadow", "ellipse"};
// Also in bit order, from nw = 1 to se = 8. The names are written into the saved state and matched
// again on restoring.
const char* const kCornerNames[] = {"nw", "ne", "sw", "se"};
// This order is shared by the arrays of margin controls and the arguments of QMargins.
const char* const kSideNames[] = {"Left", "Top", "Right", "Bottom"};
const char* const kSideIcons[] = {"editor_margin_left", "editor_margin_top", "editor_margin_right",
                                  "editor_margin_bottom"};

const QString kPercent = QStringLiteral("%");
const QString kPixel = QStringLiteral("px");

// Each side has two keys, such as marginTop for percent and marginTopPixel for pixels, so each
// unit keeps its own number.
QString marginKey(int side, bool pixel)
{
    return QStringLiteral("margin") + QLatin1String(kSideNames[side]) + (pixel ? QStringLiteral("Pixel") : QString());
}

// A stored colour that is not one and cannot become one reads as invalid.
QColor colorValue(const QVariantMap& map, const QString& key, const QColor& fallback)
{
    if (!map.contains(key))
        return fallback;
    const QVariant value = map.value(key);
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    // convert changes the variant in place, hence the copy. A text such as #ff0000 becomes a
    // colour here.
    QVariant copy = value;
    if (copy.canConvert<QColor>() && copy.convert(QMetaType::QColor))
        return copy.value<QColor>();
    return QColor();
}

// Keeps the slots quiet for the length of a scope. The end writes false and not the earlier value,
// so guards must not be nested: the inner one would wake the slots too early.
class LoadingGuard {
public:
    explicit LoadingGuard(bool* flag)
        : m_flag(flag)
    {
        *m_flag = true;
    }
    ~LoadingGuard() { *m_flag = false; }

private:
    bool* m_flag;
};

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

EditorBorderPropWidget::EditorBorderPropWidget(EditorImageItem* item, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* typeFrame = new QFrame(this);
    typeFrame->setObjectName(QStringLiteral("typeFrame"));
    auto* typeGrid = new QGridLayout(typeFrame);
    typeGrid->setContentsMargins(0, 0, 0, 0);
    typeGrid->setSpacing(0);
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->setExclusive(true);
    int index = 0;
    for (const TypeButton& entry : kTypeButtons) {
        auto* button = new CoIconButton(QLatin1String(entry.icon), typeFrame);
        button->setCheckable(true);
        button->setChecked(false);
        button->setStyleSheet(QStringLiteral("CoIconButton { qproperty-stretch: stretchIcon; }"));
        // The clicked signal does not tell the type, so each button carries it as a property for
        // the slot to read.
        button->setProperty("_type", entry.type);
        m_typeGroup->addButton(button);
        // Five to a row: index 7 lands in row 1, column 2.
        typeGrid->addWidget(button, index / 5, index % 5);
        connect(button, &QAbstractButton::clicked, this, &EditorBorderPropWidget::onTypeButtonClicked);
        ++index;
    }
    layout->addWidget(typeFrame);

    auto* scroll = new CoScrollArea(Qt::Vertical, this);
    auto* content = new QFrame(scroll);
    QPalette pal = content->palette();
    pal.setBrush(QPalette::Window, Qt::transparent);
    content->setPalette(pal);
    content->setMinimumWidth(1);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_marginFrame = buildMarginSection();
    m_roundFrame = buildRoundSection();
    m_strokeFrame = buildStrokeSection();
    m_shadowFrame = buildShadowSection();
    m_backgroundFrame = buildBackgroundSection();
    // The builders create the frames under this widget; here they move into the scrolled content,
    // top to bottom in this order.
    for (QFrame* section : {m_marginFrame, m_roundFrame, m_strokeFrame, m_shadowFrame, m_backgroundFrame}) {
        section->setParent(content);
        section->setObjectName(QStringLiteral("itemFrame"));
        contentLayout->addWidget(section);
    }
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // The slots return at once while this is set, so it has to be false before the closing
    // onMarginValueChanged call.
    m_loading = false;
    // The background section is hidden neither here nor in selectType, since it applies to each
    // type.
    m_marginFrame->hide();
    m_roundFrame->hide();
    m_strokeFrame->hide();
    m_shadowFrame->hide();
    updateUnitPages();
    // The sync switch starts checked, so the sides other than the left one start disabled.
    setSideStacksEnabled(!m_marginSync->isChecked());
    // The item starts from no margins, saved under type 0.
    onMarginValueChanged();
}

EditorBorderPropWidget::~EditorBorderPropWidget() = default;

// A switch starts checked, which means percent for the unit switches and equal margins for the
// sync switch. This happens before the caller connects a slot, so it triggers none.
CoIconButton* EditorBorderPropWidget::makeSwitch(const QString& iconName, QWidget* parent)
{
    auto* button = new CoIconButton(iconName, parent);
    button->setCheckable(true);
    button->setChecked(true);
    button->setProperty("_style", QStringLiteral("minIcon"));
    return button;
}

QSpinBox* EditorBorderPropWidget::makeSpinBox(int min, int max, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(min, max);
    WheelEventEater::instance()->attach(box);
    return box;
}

// Pairs a slider with its box so that each follows the other. The circle ends because QSpinBox
// emits valueChanged only when its value differs. The caller has to pass the range of the box, or
// one of the two would clamp the other.
CoSlider* EditorBorderPropWidget::makeSlider(int min, int max, QSpinBox* box, QWidget* parent)
{
    auto* slider = new CoSlider(parent);
    slider->setRange(min, max);
    slider->setValue(box->value());
    connect(slider, &CoSlider::valueChanged, box, &QSpinBox::setValue);
    connect(box, QOverload<int>::of(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
    return slider;
}

// Each side gets a stack with percent as page 0 and pixels as page 1, the numbers updateUnitPages
// relies on. The boxes of both units report to one slot, which picks the unit in use.
QFrame* EditorBorderPropWidget::buildMarginSection()
{
    auto* frame = new QFrame(this);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    for (int side = 0; side < 4; ++side) {
        auto* icon = new CoIconButton(QLatin1String(kSideIcons[side]), frame);
        icon->setStateOption(2);
        icon->setProperty("_style", QStringLiteral("minIcon"));
        grid->addWidget(icon, side, 0);

        auto* stack = new QStackedWidget(frame);
        auto* percentPage = new QWidget(stack);
        auto* percentRow = new QHBoxLayout(percentPage);
        percentRow->setContentsMargins(0, 0, 0, 0);
        m_marginPercent[side] = makeSpinBox(0, 100, percentPage);
        m_marginSlider[side] = makeSlider(0, 100, m_marginPercent[side], percentPage);
        percentRow->addWidget(m_marginSlider[side], 1);
        percentRow->addWidget(m_marginPercent[side]);
        auto* pixelPage = new QWidget(stack);
        auto* pixelRow = new QHBoxLayout(pixelPage);
        pixelRow->setContentsMargins(0, 0, 0, 0);
        pixelRow->addStretch(1);
        m_marginPixel[side] = makeSpinBox(0, 1000, pixelPage);
        pixelRow->addWidget(m_marginPixel[side]);
        stack->addWidget(percentPage);
        stack->addWidget(pixelPage);
        m_marginStack[side] = stack;
        grid->addWidget(stack, side, 1);

        connect(m_marginPercent[side], QOverload<int>::of(&QSpinBox::valueChanged), this,
                &EditorBorderPropWidget::onMarginValueChanged);
        connect(m_marginPixel[side], QOverload<int>::of(&QSpinBox::valueChanged), this,
                &EditorBorderPropWidget::onMarginValueChanged);
    }
    grid->setColumnStretch(1, 1);
    m_marginUnit = makeSwitch(QStringLiteral("editor_switch_pixel_percent"), frame);
    m_marginSync = makeSwitch(QStringLiteral("editor_sync"), frame);
    grid->addWidget(m_marginUnit, 0, 3);
    grid->addWidget(m_marginSync, 1, 3);
    // clicked is not emitted by setChecked, so a unit set in code does not reach its slot and
    // selectType has to call updateUnitPages itself. The sync switch below uses toggled and does
    // react to setChecked.
    connect(m_marginUnit, &QAbstractButton::clicked, this, &EditorBorderPropWidget::onMarginUnitChanged);
    connect(m_marginSync, &QAbstractButton::toggled, this, &EditorBorderPropWidget::onMarginSyncChanged);
    return frame;
}

// Corners can be combined freely. Radio buttons exclude one another by default, so this is turned
// off both in the group and on each button.
QFrame* EditorBorderPropWidget::buildRoundSection()
{
    auto* frame = new QFrame(this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 56, 0);

    auto* firstRow = new QHBoxLayout;
    auto* anchorFrame = new QFrame(frame);
    anchorFrame->setObjectName(QStringLiteral("anchorFrame"));
    auto* anchorGrid = new QGridLayout(anchorFrame);
    anchorGrid->setContentsMargins(0, 0, 0, 0);
    m_cornerGroup = new QButtonGroup(this);
    m_cornerGroup->setExclusive(false);
    for (int corner = 0; corner < 4; ++corner) {
        auto* button = new QRadioButton(anchorFrame);
        button->setAutoExclusive(false);
        button->setChecked(true);
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setObjectName(QLatin1String(kCornerNames[corner]));
        // Corner 2 (sw) gets id 4 and goes to row 1, column 0, so the buttons lie like the corners
        // of a rectangle.
        m_cornerGroup->addButton(button, 1 << corner);
        anchorGrid->addWidget(button, corner / 2, corner % 2);
        m_corner[corner] = button;
        connect(button, &QAbstractButton::clicked, this, &EditorBorderPropWidget::onRoundValueChanged);
    }
    firstRow->addWidget(anchorFrame);
    firstRow->addStretch(1);
    m_roundTypeSwitch = makeSwitch(QStringLiteral("editor_border_roundtype"), frame);
    firstRow->addWidget(m_roundTypeSwitch);
    connect(m_roundTypeSwitch, &QAbstractButton::toggled, this, &EditorBorderPropWidget::onRoundValueChanged);
    column->addLayout(firstRow);

    auto* secondRow = new QHBoxLayout;
    secondRow->addWidget(sectionLabel(tr("round") + QStringLiteral(" (%)"), frame));
    m_roundBox = makeSpinBox(0, 100, frame);
    m_roundSlider = makeSlider(0, 100, m_roundBox, frame);
    secondRow->addWidget(m_roundSlider, 1);
    secondRow->addWidget(m_roundBox);
    connect(m_roundBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &EditorBorderPropWidget::onRoundValueChanged);
    column->addLayout(secondRow);
    return frame;
}

// The slider is not connected to the slot itself; it moves the box, whose change is then reported
// once. The colour has a slot of its own, which leaves the stroke type and amount as they are.
QFrame* EditorBorderPropWidget::buildStrokeSection()
{
    auto* frame = new QFrame(this);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 56, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    m_circleSwitch = makeSwitch(QStringLiteral("editor_switch_circle"), frame);
    grid->addWidget(m_circleSwitch, 0, 0, 1, 3, Qt::AlignRight);
    connect(m_circleSwitch, &QAbstractButton::clicked, this, &EditorBorderPropWidget::onStrokeValueChanged);

    grid->addWidget(sectionLabel(tr("filteroption/stroke") + QStringLiteral(" (%)"), frame), 1, 0);
    m_strokeBox = makeSpinBox(0, 100, frame);
    m_strokeSlider = makeSlider(0, 100, m_strokeBox, frame);
    grid->addWidget(m_strokeSlider, 1, 1);
    grid->addWidget(m_strokeBox, 1, 2);
    connect(m_strokeBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &EditorBorderPropWidget::onStrokeValueChanged);

    m_strokeColor = new CoColorButton(frame);
    m_strokeColor->setAlphaEnabled(true);
    m_strokeColor->setTracking(true);
    grid->addWidget(m_strokeColor, 2, 1, 1, 2, Qt::AlignRight);
    connect(m_strokeColor, &CoColorButton::colorChanged, this, &EditorBorderPropWidget::onStrokeColorChanged);
    return frame;
}

// The distance has its own unit switch, independent of the one for the margins. Its boxes start at
// 1, while blur and angle can be 0.
QFrame* EditorBorderPropWidget::buildShadowSection()
{
    auto* frame = new QFrame(this);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);

    grid->addWidget(sectionLabel(tr("filteroption/shadow"), frame), 0, 0);
    m_shadowColor = new CoColorButton(frame);
    m_shadowColor->setAlphaEnabled(true);
    m_shadowColor->setTracking(true);
    grid->addWidget(m_shadowColor, 0, 2);

    grid->addWidget(sectionLabel(tr("offset"), frame), 1, 0);
    m_distanceStack = new QStackedWidget(frame);
    auto* percentPage = new QWidget(m_distanceStack);
    auto* percentRow = new QHBoxLayout(percentPage);
    percentRow->setContentsMargins(0, 0, 0, 0);
    m_distancePercent = makeSpinBox(1, 100, percentPage);
    m_distanceSlider = makeSlider(1, 100, m_distancePercent, percentPage);
    percentRow->addWidget(m_distanceSlider, 1);
    percentRow->addWidget(m_distancePercent);
    auto* pixelPage = new QWidget(m_distanceStack);
    auto* pixelRow = new QHBoxLayout(pixelPage);
    pixelRow->setContentsMargins(0, 0, 0, 0);
    pixelRow->addStretch(1);
    m_distancePixel = makeSpinBox(1, 1000, pixelPage);
    pixelRow->addWidget(m_distancePixel);
    m_distanceStack->addWidget(percentPage);
    m_distanceStack->addWidget(pixelPage);
    grid->addWidget(m_distanceStack, 1, 1, 1, 2);
    m_distanceUnit = makeSwitch(QStringLiteral("editor_switch_pixel_percent"), frame);
    grid->addWidget(m_distanceUnit, 1, 3);

    grid->addWidget(sectionLabel(tr("filter/blur") + QStringLiteral(" (%)"), frame), 2, 0);
    m_blurBox = makeSpinBox(0, 100, frame);
    m_blurSlider = makeSlider(0, 100, m_blurBox, frame);
    grid->addWidget(m_blurSlider, 2, 1);
    grid->addWidget(m_blurBox, 2, 2);

    grid->addWidget(sectionLabel(tr("angle"), frame), 3, 0);
    m_angleBox = makeSpinBox(0, 360, frame);
    m_angleSlider = makeSlider(0, 360, m_angleBox, frame);
    grid->addWidget(m_angleSlider, 3, 1);
    grid->addWidget(m_angleBox, 3, 2);

    // The slot reads the angle from the slider, so it listens there; a number typed into the box
    // arrives by way of the slider.
    connect(m_angleSlider, &CoSlider::valueChanged, this, &EditorBorderPropWidget::onShadowValueChanged);
    for (QSpinBox* box : {m_distancePercent, m_distancePixel, m_blurBox})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &EditorBorderPropWidget::onShadowValueChanged);
    connect(m_shadowColor, &CoColorButton::colorChanged, this, &EditorBorderPropWidget::onShadowValueChanged);
    connect(m_distanceUnit, &QAbstractButton::clicked, this, &EditorBorderPropWidget::onShadowUnitChanged);
    return frame;
}

QFrame* EditorBorderPropWidget::buildBackgroundSection()
{
    auto* frame = new QFrame(this);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 56, 0);
    grid->setHorizontalSpacing(8);
    grid->addWidget(sectionLabel(tr("background"), frame), 0, 0);
    auto* opacityLabel = sectionLabel(tr("bgopacity.ml"), frame);
    // A translation may break this label into two lines, in which case it gets the small font.
    if (opacityLabel->text().contains(QLatin1String("<br>")))
        opacityLabel->setProperty("_fontSize", QStringLiteral("small"));
    grid->addWidget(opacityLabel, 1, 0);
    m_background = new CoBrushButton(frame);
    m_background->setOpacityEnabled(true, 2);
    m_background->setTransparentEnabled(true);
    m_background->setTracking(true);
    grid->addWidget(m_background, 0, 1, 2, 1);
    grid->setColumnStretch(1, 1);
    connect(m_background, &CoBrushButton::brushChanged, this, &EditorBorderPropWidget::onBackgroundChanged);
    return frame;
}

// ---- type words ----

int EditorBorderPropWidget::typeFromText(const QString& text)
{
    // Words must match exactly, and unknown ones are ignored: "round,shadow" gives 2 | 8 = 10, an
    // empty text 0.
    int type = 0;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts) {
        for (int bit = 0; bit < 5; ++bit) {
            if (part == QLatin1String(kTypeWords[bit]))
                type |= 1 << bit;
        }
    }
    return type;
}

// Writes the words in bit order, so 10 becomes "round,shadow" even if the item had them the other
// way round.
QString EditorBorderPropWidget::typeToText(int type)
{
    QStringList words;
    for (int bit = 0; bit < 5; ++bit) {
        if (type & (1 << bit))
            words << QLatin1String(kTypeWords[bit]);
    }
    return words.join(QLatin1Char(','));
}

// Returns null if no button has the type, as for 0 or 4.
QAbstractButton* EditorBorderPropWidget::typeButton(int type) const
{
    for (QAbstractButton* button : m_typeGroup->buttons()) {
        if (button->property("_type").toInt() == type)
            return button;
    }
    return nullptr;
}

// ---- selection ----

void EditorBorderPropWidget::refreshFromItem()
{
    if (!m_item)
        return;
    const int type = typeFromText(m_item->borderType());
    const QList<QAbstractButton*> buttons = m_typeGroup->buttons();
    // An item whose type has no button, such as 0, falls back to the first one; selectType then
    // finds a different type and gives the item type 2.
    QAbstractButton* target = buttons.value(0);
    for (QAbstractButton* button : buttons) {
        if (button->property("_type").toInt() == type) {
            target = button;
            break;
        }
    }
    // click emits clicked even if the button is already checked, so selectType runs and the
    // controls are read again.
    if (target)
        target->click();
}

void EditorBorderPropWidget::onTypeButtonClicked()
{
    // sender is null when the slot is called directly and not by a signal; there is no type to
    // read then.
    const QObject* button = sender();
    if (!button)
        return;
    selectType(button->property("_type").toInt());
}

// Gives the item this border type and fills the panel for it. Going from 8 to 10, the round and
// shadow values saved under 10 are restored and sent, while margins and stroke are cleared on the
// item. Selecting 10 again reads the values of the item instead, so changes made to it elsewhere
// show up.
void EditorBorderPropWidget::selectType(int type)
{
    if (!m_item)
        return;
    // Has to be read before setBorderType below. Afterwards the types would match each time, and
    // saved values would not be restored.
    const int itemType = typeFromText(m_item->borderType());
    const bool same = itemType == type;
    // The save and restore calls below file their values under this type, so it must change before
    // they run.
    m_currentType = type;
    m_item->setBorderType(typeToText(type));

    m_marginFrame->hide();
    m_roundFrame->hide();
    m_strokeFrame->hide();
    m_shadowFrame->hide();

    if (type & Margin) {
        m_marginFrame->show();
        if (same) {
            const QMargins margins = m_item->margins();
            const int values[4] = {margins.left(), margins.top(), margins.right(), margins.bottom()};
            {
                LoadingGuard guard(&m_loading);
                // A unit other than percent is shown as pixels.
                m_marginUnit->setChecked(m_item->marginsUnit() == kPercent);
                // Only the boxes of the item's unit are filled; those of the other unit keep their
                // numbers.
                QSpinBox* const* boxes = m_marginUnit->isChecked() ? m_marginPercent : m_marginPixel;
                for (int side = 0; side < 4; ++side)
                    boxes[side]->setValue(values[side]);
            }
            // The slots were silent during the fill, so the state has to be saved here.
            saveMarginState();
            const bool equal = values[0] == values[1] && values[0] == values[2] && values[0] == values[3];
            // Stands outside the guard so that a change of the switch runs onMarginSyncChanged,
            // which enables or disables the other sides. Margins of 5, 5, 5 and 5 turn it on, a
            // single different one turns it off.
            m_marginSync->setChecked(equal);
            // A stored value beyond the page's range is shown clamped; the item follows the page.
            QSpinBox* const* boxes = m_marginUnit->isChecked() ? m_marginPercent : m_marginPixel;
            // A margin of 1500 px shows as 1000, differs from the value read and makes the slot
            // send 1000. One call sends the four sides, hence the break.
            for (int side = 0; side < 4; ++side) {
                if (boxes[side]->value() != values[side]) {
                    onMarginValueChanged();
                    break;
                }
            }
        } else {
            restoreMarginState();
            // The restore fills the controls silently, so the item still has to be given the
            // values.
            onMarginValueChanged();
        }
    } else {
        // A type without this bit clears the margins on the item only; the numbers saved under
        // other types remain.
        m_item->setMargins(QMargins(0, 0, 0, 0), kPixel);
    }

    if (type & Round) {
        m_roundFrame->show();
        if (same) {
            {
                LoadingGuard guard(&m_loading);
                m_roundBox->setValue(m_item->roundAmount());
                m_roundTypeSwitch->setChecked(m_item->roundType() == 1);
                // A mask of 9 checks nw (1) and se (8) and clears the other two.
                const int corners = m_item->roundCorners();
                for (int corner = 0; corner < 4; ++corner)
                    m_corner[corner]->setChecked(corners & (1 << corner));
            }
            saveRoundState();
        } else {
            restoreRoundState();
            sendRound();
        }
    } else {
        m_item->setRound(0, 0, 0);
    }

    if (type & Stroke) {
        m_strokeFrame->show();
        if (same) {
            {
                LoadingGuard guard(&m_loading);
                m_strokeBox->setValue(m_item->strokeAmount());
                m_strokeColor->setColor(m_item->strokeColor());
                // Type 1 is an ellipse and 2 a circle, and the switch chooses between them. For 0
                // there is no such choice, so it is hidden.
                const int strokeType = m_item->strokeType();
                m_circleSwitch->setChecked(strokeType == 2);
                m_circleSwitch->setVisible(strokeType == 1 || strokeType == 2);
            }
            saveStrokeState();
        } else {
            restoreStrokeState();
            sendStroke();
        }
    } else {
        m_item->setStroke(0, 0);
    }

    if (type & Shadow) {
        m_shadowFrame->show();
        if (same) {
            // Kept to compare with the box after the fill: a distance of 0 shows as 1, the lowest
            // value allowed, and 1 is then sent back to the item.
            const int distance = m_item->shadowDistance();
            {
                LoadingGuard guard(&m_loading);
                m_angleSlider->setValue(m_item->shadowAngle());
                m_distanceUnit->setChecked(m_item->shadowDistanceUnit() == kPercent);
                (m_distanceUnit->isChecked() ? m_distancePercent : m_distancePixel)->setValue(distance);
                m_blurBox->setValue(m_item->shadowBlurRadius());
                m_shadowColor->setColor(m_item->shadowColor());
            }
            saveShadowState();
            // As for the margins: a distance beyond the range goes back to the item clamped.
            if ((m_distanceUnit->isChecked() ? m_distancePercent : m_distancePixel)->value() != distance)
                onShadowValueChanged();
        } else {
            restoreShadowState();
            onShadowValueChanged();
        }
    } else {
        m_item->setShadowEnabled(false);
    }

    // The background belongs to no bit, so it is handled for each type, by the same rule of item
    // or saved state.
    if (same) {
        {
            LoadingGuard guard(&m_loading);
            m_background->setBrush(m_item->backgroundBrush());
        }
        saveBackgroundState();
    } else {
        restoreBackgroundState();
        m_item->setBackgroundBrush(m_background->brush());
        // Saving here stores the default brush as well when the type is used for the first time.
        saveBackgroundState();
    }

    // Comes last, when both unit switches have their final state.
    updateUnitPages();
}

void EditorBorderPropWidget::updateUnitPages()
{
    const int marginPage = m_marginUnit->isChecked() ? 0 : 1;
    for (QStackedWidget* stack : m_marginStack)
        stack->setCurrentIndex(marginPage);
    m_distanceStack->setCurrentIndex(m_distanceUnit->isChecked() ? 0 : 1);
}

// Starts at 1 because the left side leads while the margins are in sync and must stay editable.
void EditorBorderPropWidget::setSideStacksEnabled(bool enabled)
{
    for (int side = 1; side < 4; ++side)
        m_marginStack[side]->setEnabled(enabled);
}

// ---- control slots ----

void EditorBorderPropWidget::onMarginValueChanged()
{
    if (m_loading)
        return;
    // The left value is copied in both units: with 12 % and 40 px on the left, the other sides get
    // 12 and 40 too. The guard keeps each setValue from entering this slot again and sending
    // margins that are only partly copied.
    if (m_marginSync->isChecked()) {
        LoadingGuard guard(&m_loading);
        for (int side = 1; side < 4; ++side) {
            m_marginPercent[side]->setValue(m_marginPercent[0]->value());
            m_marginPixel[side]->setValue(m_marginPixel[0]->value());
        }
    }
    if (m_item) {
        const bool percent = m_marginUnit->isChecked();
        QSpinBox* const* boxes = percent ? m_marginPercent : m_marginPixel;
        m_item->setMargins(QMargins(boxes[0]->value(), boxes[1]->value(), boxes[2]->value(), boxes[3]->value()),
                           percent ? kPercent : kPixel);
    }
    // Runs without an item too, so the panel still remembers its values.
    saveMarginState();
}

// Numbers are not converted. Going from 10 % to pixels shows and sends whatever the pixel boxes
// held before.
void EditorBorderPropWidget::onMarginUnitChanged()
{
    if (m_loading)
        return;
    updateUnitPages();
    onMarginValueChanged();
}

// Turning sync on overwrites the other sides with the left value at once; turning it off unlocks
// them with the values they have.
void EditorBorderPropWidget::onMarginSyncChanged(bool checked)
{
    if (m_loading)
        return;
    setSideStacksEnabled(!checked);
    onMarginValueChanged();
}

void EditorBorderPropWidget::onRoundValueChanged()
{
    if (m_loading)
        return;
    sendRound();
}

// Sends type, amount and corners together, since the item takes them in one call. With ne and sw
// checked, the mask is 2 | 4 = 6. selectType calls this directly after a restore, when no signal
// has reached the slot.
void EditorBorderPropWidget::sendRound()
{
    int corners = 0;
    for (int corner = 0; corner < 4; ++corner) {
        if (m_corner[corner]->isChecked())
            corners |= 1 << corner;
    }
    if (m_item)
        m_item->setRound(m_roundTypeSwitch->isChecked() ? 1 : 0, m_roundBox->value(), corners);
    saveRoundState();
}

void EditorBorderPropWidget::onStrokeValueChanged()
{
    if (m_loading)
        return;
    sendStroke();
}

// Without the ellipse bit the stroke type is 0, whatever the hidden switch says. For 20 and 28,
// which have it, the type is 2 with the switch on and 1 with it off.
void EditorBorderPropWidget::sendStroke()
{
    int strokeType = 0;
    if (m_currentType & Ellipse)
        strokeType = m_circleSwitch->isChecked() ? 2 : 1;
    if (m_item) {
        m_item->setStroke(strokeType, m_strokeBox->value());
        m_item->setStrokeColor(m_strokeColor->color());
    }
    saveStrokeState();
}

// Sends the colour alone, so dragging through colours does not set the stroke type and amount
// again.
void EditorBorderPropWidget::onStrokeColorChanged()
{
    if (m_loading)
        return;
    if (m_item)
        m_item->setStrokeColor(m_strokeColor->color());
    saveStrokeState();
}

// Sends the whole shadow on each change and switches it on first, because a type without a shadow
// may have switched it off on the item.
void EditorBorderPropWidget::onShadowValueChanged()
{
    if (m_loading)
        return;
    if (m_item) {
        m_item->setShadowEnabled(true);
        m_item->setShadowAngle(m_angleSlider->value());
        if (m_distanceUnit->isChecked())
            m_item->setShadowDistance(m_distancePercent->value(), kPercent);
        else
            m_item->setShadowDistance(m_distancePixel->value(), kPixel);
        // The blur is a share of the outline whatever unit the distance uses.
        m_item->setShadowBlurRadius(m_blurBox->value(), kPercent);
        m_item->setShadowColor(m_shadowColor->color());
    }
    saveShadowState();
}

// The page follows the switch, and the item then gets the number kept for the new unit, again
// without conversion.
void EditorBorderPropWidget::onShadowUnitChanged()
{
    if (m_loading)
        return;
    updateUnitPages();
    onShadowValueChanged();
}

void EditorBorderPropWidget::onBackgroundChanged()
{
    if (m_loading)
        return;
    if (m_item)
        m_item->setBackgroundBrush(m_background->brush());
    saveBackgroundState();
}

// ---- type states ----

void EditorBorderPropWidget::storeState(const QVariantMap& values)
{
    // The values are merged into the map of the current type: for type 3, margin, round and
    // background are saved one by one and share a map. value returns a copy, so the merged map has
    // to be put back below.
    QVariantMap state = m_typeStates.value(m_currentType);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        state.insert(it.key(), it.value());
    m_typeStates.insert(m_currentType, state);
}

// Saves both units, including the one not shown, so that a later change of unit finds its number
// again.
void EditorBorderPropWidget::saveMarginState()
{
    QVariantMap values;
    values.insert(QStringLiteral("marginSync"), m_marginSync->isChecked());
    values.insert(QStringLiteral("marginUnit"), m_marginUnit->isChecked() ? kPercent : kPixel);
    for (int side = 0; side < 4; ++side) {
        values.insert(marginKey(side, false), m_marginPercent[side]->value());
        values.insert(marginKey(side, true), m_marginPixel[side]->value());
    }
    storeState(values);
}

// Fills the margin controls from the current type's state. A type not used before gets synced
// margins of 5 % with 50 px waiting in the other unit.
void EditorBorderPropWidget::restoreMarginState()
{
    const QVariantMap state = m_typeStates.value(m_currentType);
    bool sync = true;
    {
        LoadingGuard guard(&m_loading);
        sync = state.value(QStringLiteral("marginSync"), true).toBool();
        m_marginSync->setChecked(sync);
        m_marginUnit->setChecked(state.value(QStringLiteral("marginUnit"), kPercent).toString() == kPercent);
        for (int side = 0; side < 4; ++side) {
            m_marginPercent[side]->setValue(state.value(marginKey(side, false), 5).toInt());
            m_marginPixel[side]->setValue(state.value(marginKey(side, true), 50).toInt());
        }
    }
    // The toggled signal was ignored during the guard, so the sides have to be locked or unlocked
    // here.
    setSideStacksEnabled(!sync);
}

void EditorBorderPropWidget::saveRoundState()
{
    // Each checked corner adds its name and a comma, as in "nw,se,". The last comma yields an
    // empty part on splitting, which matches no corner.
    QString corners;
    for (int corner = 0; corner < 4; ++corner) {
        if (m_corner[corner]->isChecked())
            corners += QLatin1String(kCornerNames[corner]) + QLatin1Char(',');
    }
    QVariantMap values;
    values.insert(QStringLiteral("roundType"),
                  m_roundTypeSwitch->isChecked() ? QStringLiteral("triangular") : QStringLiteral("rounded"));
    values.insert(QStringLiteral("roundAmount"), m_roundBox->value());
    values.insert(QStringLiteral("roundCorners"), corners);
    storeState(values);
}

void EditorBorderPropWidget::restoreRoundState()
{
    const QVariantMap state = m_typeStates.value(m_currentType);
    LoadingGuard guard(&m_loading);
    m_roundTypeSwitch->setChecked(state.value(QStringLiteral("roundType"), QStringLiteral("rounded")).toString()
                                  == QLatin1String("triangular"));
    m_roundBox->setValue(state.value(QStringLiteral("roundAmount"), 10).toInt());
    // A missing key stands for the four corners, but an empty text, saved when none was checked,
    // restores none.
    const QStringList parts =
        state.value(QStringLiteral("roundCorners"), QStringLiteral("nw,ne,sw,se")).toString().split(QLatin1Char(','));
    for (int corner = 0; corner < 4; ++corner)
        m_corner[corner]->setChecked(false);
    for (int corner = 0; corner < 4; ++corner) {
        if (parts.contains(QLatin1String(kCornerNames[corner])))
            m_corner[corner]->setChecked(true);
    }
}

void EditorBorderPropWidget::saveStrokeState()
{
    QVariantMap values;
    values.insert(QStringLiteral("strokeAmount"), m_strokeBox->value());
    values.insert(QStringLiteral("strokeColor"), m_strokeColor->color());
    // Saved even for types that hide the switch, where sendStroke does not use it.
    values.insert(QStringLiteral("strokeEllipseMode"),
                  m_circleSwitch->isChecked() ? QStringLiteral("circle") : QStringLiteral("ellipse"));
    storeState(values);
}

// A type not used before starts with an amount of 20 in opaque white, with the switch set to
// circle.
void EditorBorderPropWidget::restoreStrokeState()
{
    const QVariantMap state = m_typeStates.value(m_currentType);
    LoadingGuard guard(&m_loading);
    m_strokeBox->setValue(state.value(QStringLiteral("strokeAmount"), 20).toInt());
    m_strokeColor->setColor(colorValue(state, QStringLiteral("strokeColor"), QColor(255, 255, 255, 255)));
    m_circleSwitch->setChecked(state.value(QStringLiteral("strokeEllipseMode"), QStringLiteral("circle")).toString()
                               == QLatin1String("circle"));
    // Goes by the bit of the new type, because the stroke type on the item is still the former one
    // until sendStroke runs.
    m_circleSwitch->setVisible(m_currentType & Ellipse);
}

// The distance takes two keys, one for each unit, and the unit key tells which of them applies to
// the item.
void EditorBorderPropWidget::saveShadowState()
{
    QVariantMap values;
    values.insert(QStringLiteral("shadowAngle"), m_angleSlider->value());
    values.insert(QStringLiteral("shadowDistanceUnit"), m_distanceUnit->isChecked() ? kPercent : kPixel);
    values.insert(QStringLiteral("shadowDistance"), m_distancePercent->value());
    values.insert(QStringLiteral("shadowDistancePixel"), m_distancePixel->value());
    values.insert(QStringLiteral("shadowBlurRadius"), m_blurBox->value());
    values.insert(QStringLiteral("shadowColor"), m_shadowColor->color());
    storeState(values);
}

// Fills the controls only; selectType then calls onShadowValueChanged to send them. A type not
// used before starts at 45 degrees, a distance of 10 % and opaque black.
void EditorBorderPropWidget::restoreShadowState()
{
    const QVariantMap state = m_typeStates.value(m_currentType);
    LoadingGuard guard(&m_loading);
    m_angleSlider->setValue(state.value(QStringLiteral("shadowAngle"), 45).toInt());
    m_distanceUnit->setChecked(state.value(QStringLiteral("shadowDistanceUnit"), kPercent).toString() == kPercent);
    m_distancePercent->setValue(state.value(QStringLiteral("shadowDistance"), 10).toInt());
    m_distancePixel->setValue(state.value(QStringLiteral("shadowDistancePixel"), 50).toInt());
    m_blurBox->setValue(state.value(QStringLiteral("shadowBlurRadius"), 50).toInt());
    m_shadowColor->setColor(colorValue(state, QStringLiteral("shadowColor"), QColor(0, 0, 0, 255)));
}

// The brush is kept in its text form, which restoreBackgroundState reads back with fromString.
void EditorBorderPropWidget::saveBackgroundState()
{
    storeState({{QStringLiteral("backgroundBrush"), m_background->brush().toString()}});
}

void EditorBorderPropWidget::restoreBackgroundState()
{
    const QVariantMap state = m_typeStates.value(m_currentType);
    CoBrush brush(QColor(Qt::white), QString(), 255);
    // The default depends on the type: white where there are margins, transparent otherwise. A
    // saved brush replaces this default.
    if (!(m_currentType & Margin))
        brush.setType(CoBrush::Transparent);
    const QVariant stored = state.value(QStringLiteral("backgroundBrush"));
    if (stored.isValid())
        brush.fromString(stored.toString());
    // Without the guard, setBrush could run onBackgroundChanged; selectType sends and saves the
    // brush itself.
    LoadingGuard guard(&m_loading);
    m_background->setBrush(brush);
}
