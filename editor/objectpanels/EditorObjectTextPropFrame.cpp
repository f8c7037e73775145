/*
 * Edits the style of the selected text objects and, when built for a single text, its wording,
 * angle and background too. setItems takes the selection and loadFromItem copies the first live
 * text into the controls; their signals then run slots that write to the live texts, and
 * updateState keeps the resulting style in m_lastState, which addTextObject gives to new ones.
 * With no text selected a private template item is shown instead. m_updating is set while the
 * controls are filled, so that their signals do not write back. The destructor stores the last
 * style if a real text was shown.
 */
#include "editor/objectpanels/EditorObjectTextPropFrame.h"

#include "common/pickers/CoBrushTiles.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/CoFontButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/IconTools.h"
#include "common/widgets/NameTemplateTagMenu.h"
#include "editor/objectpanels/SymbolSelectDialog.h"
#include "editor/filter/ColorUtil.h"
#include "editor/pagebase/CompositionModeComboBox.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/EditorObjectBackgroundPopup.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/ObjectStyleRows.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The positions are used as codes: onStyleButtonClicked switches on them and loadFromItem lists
// the states in the same order, so a new style has to be added in all three places.
const char* const kStyleIcons[] = {"text_font_bold", "text_font_italic", "text_font_underline",
                                   "text_font_strikethrough"};
const char* const kAlignIcons[] = {"text_align_left", "text_align_center", "text_align_right"};
const int kAlignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};

CoIconButton* styleButton(const char* icon, QWidget* parent)
{
    auto* button = new CoIconButton(QLatin1String(icon), parent);
    button->setCheckable(true);
    button->setStateOption(0);
    button->setProperty("_style", QStringLiteral("minIcon"));
    button->setStretch(CoIconButton::stretchIcon);
    return button;
}

} // namespace

// Builds the controls from top to bottom, then the template. With multi set there is no text edit,
// tag or symbol button, angle row or background choice, so a method that uses one of these has to
// test m_multi or the pointer first.
EditorObjectTextPropFrame::EditorObjectTextPropFrame(const QString& groupName, void* hostContext, QWidget* parent,
                                                     bool multi)
    : EditorObjectPropFrame(parent)
    , m_groupName(groupName)
    , m_multi(multi)
{
    Q_UNUSED(hostContext)
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    WheelEventEater* eater = WheelEventEater::instance();

    int row = 0;
    if (!multi) {
        auto* textRow = new QHBoxLayout;
        textRow->setSpacing(4);
        m_edit = new QTextEdit(this);
        m_edit->setAcceptRichText(false);
        m_edit->setStyleSheet(QStringLiteral("QTextEdit { min-height: 3em; max-height: 3em; }"));
        textRow->addWidget(m_edit, 1);
        auto* buttons = new QVBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(2);
        m_tagButton = new CoIconButton(this);
        m_tagButton->setText(QStringLiteral("[   ]"));
        m_tagButton->setToolTip(tr("metadata/metadata"));
        m_symbolButton = new CoIconButton(this);
        m_symbolButton->setText(QString(QChar(0x2460)));
        m_symbolButton->setToolTip(tr("object/symbols"));
        buttons->addWidget(m_tagButton);
        buttons->addWidget(m_symbolButton);
        buttons->addStretch();
        textRow->addLayout(buttons);
        grid->addLayout(textRow, row++, 0, 1, 3);
        connect(m_edit, &QTextEdit::textChanged, this, &EditorObjectTextPropFrame::onTextChanged);
        connect(m_tagButton, &CoIconButton::clicked, this, &EditorObjectTextPropFrame::onTextMetaButtonClicked);
        connect(m_symbolButton, &CoIconButton::clicked, this, &EditorObjectTextPropFrame::showSymbolDialog);
    }

    m_fontButton = new CoFontButton(this);
    m_fontButton->setPopupAnchor(this, Qt::AlignCenter, Qt::AlignCenter, 0);
    m_fontButton->setVisibleRows(30);
    m_fontButton->setTracking(true);
    grid->addWidget(m_fontButton, row, 0, 1, 2);
    m_sizeBox = new QSpinBox(this);
    m_sizeBox->setRange(1, 65535);
    eater->attachWidget(m_sizeBox);
    grid->addWidget(m_sizeBox, row++, 2);
    connect(m_fontButton, &CoFontButton::fontChanged, this, &EditorObjectTextPropFrame::onFontChanged);
    connect(m_sizeBox, qOverload<int>(&QSpinBox::valueChanged), this, &EditorObjectTextPropFrame::onSpinBoxValueChanged);

    auto* styleRow = new QHBoxLayout;
    styleRow->setSpacing(0);
    for (const char* icon : kStyleIcons) {
        CoIconButton* button = styleButton(icon, this);
        m_styleButtons.append(button);
        styleRow->addWidget(button, 1);
        connect(button, &CoIconButton::clicked, this, &EditorObjectTextPropFrame::onStyleButtonClicked);
    }
    m_alignGroup = new QButtonGroup(this);
    m_alignGroup->setExclusive(true);
    for (const char* icon : kAlignIcons) {
        CoIconButton* button = styleButton(icon, this);
        m_alignButtons.append(button);
        m_alignGroup->addButton(button);
        styleRow->addWidget(button, 1);
        connect(button, &CoIconButton::clicked, this, &EditorObjectTextPropFrame::onStyleButtonClicked);
    }
    styleRow->addSpacing(1);
    m_brushButton = new CoBrushButton(this);
    m_brushButton->setTracking(true);
    m_brushButton->setMaximumWidth(117);
    styleRow->addWidget(m_brushButton, 0, Qt::AlignLeft);
    grid->addLayout(styleRow, row++, 0, 1, 3);
    connect(m_brushButton, &CoBrushButton::brushChanged, this, &EditorObjectTextPropFrame::onBrushChanged);

    auto* optionRow = new QHBoxLayout;
    optionRow->setSpacing(4);
    m_keepAspectBox = new QCheckBox(tr("filteroption/preserveaspectratio"), this);
    optionRow->addWidget(m_keepAspectBox);
    optionRow->addStretch();
    // clicked, unlike toggled, is not sent by setChecked, so loadFromItem can fill the box without
    // running the slot.
    connect(m_keepAspectBox, &QCheckBox::clicked, this, &EditorObjectTextPropFrame::onCheckBoxClicked);
    if (!multi) {
        m_backgroundBox = new QCheckBox(tr("background"), this);
        m_backgroundButton = new CoIconButton(this);
        m_backgroundButton->setFixedSize(32, 20);
        m_backgroundButton->setStyleSheet(QStringLiteral("padding: 0px;"));
        optionRow->addWidget(m_backgroundBox);
        optionRow->addWidget(m_backgroundButton);
        connect(m_backgroundBox, &QCheckBox::clicked, this, &EditorObjectTextPropFrame::onCheckBoxClicked);
        connect(m_backgroundButton, &CoIconButton::clicked, this,
                &EditorObjectTextPropFrame::onBackgroundButtonClicked);
    }
    grid->addLayout(optionRow, row++, 0, 1, 3);

    // Adds a row of label, slider and box, and stores the two controls in the members passed by
    // reference. Slider and box set each other, which ends because a spin box given the value it
    // already has sends nothing. Just the slider reports to the frame, so a number typed in the
    // box reaches the texts through the slider.
    auto sliderRow = [&](QGridLayout* target, int at, const QString& text, CoSlider*& slider, QSpinBox*& box,
                         int min, const std::vector<int>& stops, int max) {
        slider = new CoSlider;
        slider->setParent(this);
        slider->setRange(min, stops, max);
        box = new QSpinBox(this);
        box->setRange(min, max);
        eater->attachWidget(box);
        target->addWidget(new QLabel(text, this), at, 0);
        target->addWidget(slider, at, 1);
        target->addWidget(box, at, 2);
        connect(slider, &CoSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, qOverload<int>(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
        connect(slider, &CoSlider::valueChanged, this, &EditorObjectTextPropFrame::onSliderValueChanged);
    };
    if (!multi) {
        sliderRow(grid, row++, tr("angle"), m_angleSlider, m_angleBox, -180, {-90, 0, 90}, 180);
        connect(m_angleSlider, &CoSlider::sliderReleased, this, &EditorObjectTextPropFrame::requestCommitStateChange);
    }
    sliderRow(grid, row++, tr("opacity"), m_opacitySlider, m_opacityBox, 10, {}, 100);
    connect(m_opacitySlider, &CoSlider::sliderPressed, this, &EditorObjectTextPropFrame::requestEnterFastMode);
    connect(m_opacitySlider, &CoSlider::sliderReleased, this, &EditorObjectTextPropFrame::requestLeaveFastMode);

    auto* more = new QFrame;
    auto* moreGrid = new QGridLayout(more);
    moreGrid->setContentsMargins(0, 0, 0, 0);
    moreGrid->setHorizontalSpacing(6);
    moreGrid->setVerticalSpacing(4);
    moreGrid->setColumnStretch(1, 1);
    auto* blendLabel = new QLabel(tr("blendmode/blendmode.short"), more);
    if (tr("blendmode/blendmode") != tr("blendmode/blendmode.short"))
        blendLabel->setToolTip(tr("blendmode/blendmode"));
    m_blendBox = new CompositionModeComboBox(more);
    m_blendBox->setTracking(true);
    m_blendBox->setMaxVisibleItems(m_blendBox->count());
    eater->attachWidget(m_blendBox);
    moreGrid->addWidget(blendLabel, 1, 0);
    moreGrid->addWidget(m_blendBox, 1, 1);
    connect(m_blendBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorObjectTextPropFrame::onCompositionModeChanged);
    auto spacingRow = [&](int at, const char* key, QSpinBox*& box) {
        moreGrid->addWidget(new QLabel(tr(key) + QStringLiteral(" (-50 ~ 50)"), more), at, 0, 1, 2);
        box = new QSpinBox(more);
        box->setRange(EditorObjectTextItem::MinSpacing, EditorObjectTextItem::MaxSpacing);
        eater->attachWidget(box);
        moreGrid->addWidget(box, at, 2);
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &EditorObjectTextPropFrame::onSpinBoxValueChanged);
    };
    spacingRow(2, "object/letterspacing", m_letterSpacingBox);
    spacingRow(3, "object/linespacing", m_lineSpacingBox);

    m_paramFrame = new EditorObjectParamFrame(more, tr("moreoptions"), true, this);
    layout->addWidget(m_paramFrame);
    connect(m_paramFrame, &EditorObjectParamFrame::requestEnterFastMode, this,
            &EditorObjectTextPropFrame::requestEnterFastMode);
    connect(m_paramFrame, &EditorObjectParamFrame::requestLeaveFastMode, this,
            &EditorObjectTextPropFrame::requestLeaveFastMode);
    connect(m_paramFrame, &EditorObjectParamFrame::requestCommitStateChange, this,
            &EditorObjectTextPropFrame::requestCommitStateChange);
    connect(m_paramFrame, &EditorObjectParamFrame::requestChangeAngle, this,
            &EditorObjectTextPropFrame::requestChangeAngle);
    connect(m_paramFrame, &EditorObjectParamFrame::parameterChanged, this,
            &EditorObjectTextPropFrame::onParameterChanged);
    if (multi)
        m_paramFrame->setGroupEnabled(EditorObjectParamFrame::TransformGroup, false);

    // Stands in when no text is selected, so that the controls have something to show and
    // currentItem has a result. It starts with the style stored for the group, or with the item's
    // defaults when nothing is stored.
    m_template = std::make_unique<EditorObjectTextItem>();
    if (!m_groupName.isEmpty()) {
        const QVariantMap stored =
            JsonConverter::fromJsonString(CoConfigStore::stringValue(lastStateKey(m_groupName)), nullptr);
        if (!stored.isEmpty())
            m_template->loadBaseProperties(stored, 0);
    }
    m_paramFrame->setItems({m_template.get()});
    // Also fills m_lastState, so that addTextObject has a style before any text was selected.
    loadFromItem(m_template.get());
}

EditorObjectTextPropFrame::~EditorObjectTextPropFrame()
{
    // A frame that never showed an object would only store the template's style over the one
    // the other frame of the dialog keeps.
    if (m_showedObject)
        saveLastState();
    // The template dies with the members, after this body. Without the disconnect its destroyed
    // signal would run onItemDestroyed on a half destroyed frame.
    if (m_current)
        disconnect(m_current, nullptr, this, nullptr);
}

// The part of a text that new ones take over. The wording, the two spacings and the aspect ratio
// and background switches are taken out, so they do not pass from one text to the next.
QVariantMap EditorObjectTextPropFrame::styleState(EditorObjectTextItem* item)
{
    QVariantMap state = item->saveBaseProperties(1);
    for (const char* key : {"text", "letterSpacing", "lineSpacing", "keepAspectRatio", "useBackground"})
        state.remove(QString::fromLatin1(key));
    return state;
}

QString EditorObjectTextPropFrame::lastStateKey(const QString& groupName)
{
    return groupName + QStringLiteral("/Object.LastState.Text");
}

EditorObjectTextItem* EditorObjectTextPropFrame::addTextObject(EditorObjectControlItem* control)
{
    if (!control)
        return nullptr;
    auto* item = new EditorObjectTextItem;
    if (!m_lastState.isEmpty())
        item->loadBaseProperties(m_lastState, 1);
    item->setRefSize(control->imageRect().size());
    item->setText(QStringLiteral("Text"));
    QRectF visible = control->view() ? control->view()->visualRect() : QRectF();
    if (visible.isEmpty())
        visible = control->imageRect();
    // A fifth of the visible height: 1000 gives a size of 200. This comes after the last style is
    // loaded and so replaces a size set by it.
    item->setFontSize(qMax(1.0, visible.height() / 5.0));
    // Measured after the text and the size are set. The rect is put around the item's origin, so
    // that setPos places its centre: a 300 by 200 text gets a rect that starts at -150, -100.
    const QSizeF size(qMax(1.0, item->textWidth()), qMax(1.0, item->textHeight()));
    item->setRect(QRectF(QPointF(-size.width() / 2.0, -size.height() / 2.0), size));
    item->setPos(visible.center());
    control->addObject(item);
    return item;
}

// The list may mix object kinds; liveTexts picks out the texts. The pointers are guarded, since an
// object can be deleted while the frame still lists it. The template does not count as shown,
// which keeps the destructor from storing it.
void EditorObjectTextPropFrame::setItems(const QList<EditorObjectItem*>& items)
{
    m_items = guardObjectItems(items);
    EditorObjectTextItem* text = currentItem();
    if (text != m_template.get())
        m_showedObject = true;
    loadFromItem(text);
}

QList<EditorObjectItem*> EditorObjectTextPropFrame::items() const
{
    return liveObjectItems(m_items);
}

// The first text speaks for the whole selection: its values fill the controls and its style is the
// one kept. The result is the template when no text is left, so a caller that must change only
// real texts uses liveTexts.
EditorObjectTextItem* EditorObjectTextPropFrame::currentItem() const
{
    const QList<EditorObjectTextItem*> texts = liveTexts();
    return texts.isEmpty() ? m_template.get() : texts.first();
}

QList<EditorObjectTextItem*> EditorObjectTextPropFrame::liveTexts() const
{
    QList<EditorObjectTextItem*> texts;
    // Skips objects that were deleted, are of another kind or have no parent item. The type test
    // is what makes the static_cast valid.
    for (const QPointer<EditorObjectItem>& item : m_items)
        if (item && item->type() == EditorObjectTextItem::Type && item->parentItem())
            texts.append(static_cast<EditorObjectTextItem*>(item.data()));
    return texts;
}

// Makes item the one the frame listens to and copies it into the controls. A return added between
// setting and clearing m_updating would leave the flag on, and the slots that test it would ignore
// the user from then on.
void EditorObjectTextPropFrame::loadFromItem(EditorObjectTextItem* item)
{
    if (m_current)
        disconnect(m_current, nullptr, this, nullptr);
    m_current = item;
    if (!item)
        return;
    connect(item, &EditorObjectTextItem::textHeightChanged, this, &EditorObjectTextPropFrame::onTextHeightChanged);
    connect(item, &QObject::destroyed, this, &EditorObjectTextPropFrame::onItemDestroyed);
    // A single text takes its state below, once the transparent-text rule has run.
    if (m_multi)
        m_lastState = styleState(item);
    // Filling the boxes sends valueChanged. Without the flag the first text's values, rounded for
    // display, would be written to the whole selection: a size of 33.4 is shown as 33 and would
    // become 33.
    m_updating = true;
    if (!m_multi) {
        onAngleChanged(item->rotation());
        const QSignalBlocker block(m_edit);
        m_edit->setPlainText(item->text());
        m_edit->moveCursor(QTextCursor::End);
    }
    QFont font;
    font.setFamily(item->fontFamily());
    m_fontButton->setCurrentFont(font);
    m_sizeBox->setValue(int(std::lround(item->fontSize())));
    const bool styles[] = {item->isBold(), item->isItalic(), item->isUnderline(), item->isStrikeThrough()};
    for (int i = 0; i < 4; ++i)
        m_styleButtons.at(i)->setChecked(styles[i]);
    const int alignment = item->alignment();
    // The alignment is a set of flags, so single bits are tested. Anything that is neither centred
    // nor right shows as left; the group unchecks the other two buttons.
    const int shown = (alignment & Qt::AlignHCenter) ? 1 : (alignment & Qt::AlignRight) ? 2 : 0;
    m_alignButtons.at(shown)->setChecked(true);
    m_keepAspectBox->setChecked(item->keepAspectRatio());
    m_keepAspectBox->setEnabled(!item->isDistortionEnabled());
    if (!m_multi) {
        m_backgroundBox->setChecked(item->useBackground());
        redrawBackgroundButton();
        applyTransparentTextRule();
        m_lastState = styleState(item);
        m_backgroundButton->setVisible(item->useBackground());
    }
    // The slider follows through the box's signal, which m_updating does not stop;
    // onSliderValueChanged then ignores it.
    m_opacityBox->setValue(item->opacityPercent());
    m_letterSpacingBox->setValue(item->letterSpacing());
    m_lineSpacingBox->setValue(item->lineSpacing());
    m_brushButton->setBrush(item->textBrush());
    {
        QList<EditorObjectItem*> list = items();
        if (list.isEmpty())
            list.append(item);
        m_paramFrame->loadFromItems(list, item);
    }
    m_blendBox->setCompositionMode(int(item->compositionMode()));
    m_updating = false;
}

// Goes in at the cursor and replaces a marked passage. The edit's textChanged then carries it to
// the item, so nothing else is to be done here. A multi frame has no edit and ignores the call.
void EditorObjectTextPropFrame::insertText(const QString& text)
{
    if (text.isEmpty() || !m_edit)
        return;
    m_edit->insertPlainText(text);
}

// Without a group there is no key to store under, and an empty style would replace the stored one.
void EditorObjectTextPropFrame::saveLastState()
{
    if (m_groupName.isEmpty() || m_lastState.isEmpty())
        return;
    CoConfigStore::setValue(lastStateKey(m_groupName), JsonConverter::toJsonString(m_lastState, QJsonDocument::Compact,
                                                                                   nullptr));
}

void EditorObjectTextPropFrame::setTagButtonVisible(bool visible)
{
    if (m_tagButton)
        m_tagButton->setVisible(visible);
}

// Has to follow the change it records, as it reads the style back from the first text.
void EditorObjectTextPropFrame::updateState()
{
    if (EditorObjectTextItem* text = currentItem())
        m_lastState = styleState(text);
}

// Shows the angle without sending it out again. Both controls are blocked, because the fraction is
// cut off: 45.9 is shown as 45 and -45.9 as -45, and a signal would ask for the item to be turned
// to the shown value. As blocking also stops the two from setting each other, both are set here.
void EditorObjectTextPropFrame::onAngleChanged(qreal angle)
{
    if (!m_angleBox)
        return;
    const int shown = int(std::trunc(EditorObjectItem::normalizeAngle(angle)));
    const QSignalBlocker block(m_angleBox);
    const QSignalBlocker sliderBlock(m_angleSlider);
    m_angleBox->setValue(shown);
    m_angleSlider->setValue(shown);
}

void EditorObjectTextPropFrame::showSymbolDialog()
{
    if (!m_edit)
        return;
    SymbolSelectDialog dialog(m_symbolButton);
    if (dialog.exec() == QDialog::Accepted)
        insertText(dialog.text());
}

// The item's own report of its height, which is shown as the size. The box is blocked, since
// onSpinBoxValueChanged would set the rounded number on the whole selection.
void EditorObjectTextPropFrame::onTextHeightChanged(qreal textHeight)
{
    const QSignalBlocker block(m_sizeBox);
    m_sizeBox->setValue(int(std::lround(textHeight)));
}

// By now the item is no longer a text but a bare QObject, so it is let go without a call to it.
// The template takes its place and the parameter frame is emptied, so that it does not go on
// working with the dead item.
void EditorObjectTextPropFrame::onItemDestroyed()
{
    m_current = m_template.get();
    m_paramFrame->setItems({});
}

void EditorObjectTextPropFrame::onTextMetaButtonClicked()
{
    if (!m_tagButton || !m_edit)
        return;
    clearHoverState(m_tagButton);
    QMenu* menu = nameTemplateTagMenu(m_tagButton);
    QAction* chosen = menu->exec(m_tagButton->mapToGlobal(QPoint(0, m_tagButton->height())));
    const QString tag = nameTemplateTagText(chosen);
    if (!tag.isEmpty())
        m_edit->insertPlainText(tag);
    menu->deleteLater();
}

// Runs for typing as well as for inserted tags and symbols. It writes to the first text alone.
// With no live text the typing changes nothing, the template included.
void EditorObjectTextPropFrame::onTextChanged()
{
    if (m_updating || m_multi)
        return;
    const QList<EditorObjectTextItem*> texts = liveTexts();
    if (texts.isEmpty())
        return;
    texts.first()->setText(m_edit->toPlainText());
    updateState();
    emit requestCommitStateChange();
}

void EditorObjectTextPropFrame::onFontChanged(QFont font)
{
    if (m_updating)
        return;
    for (EditorObjectTextItem* text : liveTexts())
        text->setFontFamily(font.family());
    updateState();
}

// Serves both button rows and must be run by a signal, as it finds its button through sender().
// The third alignment button gives style -1 and align 2, so the switch falls to default and sets
// Qt::AlignRight. A style is set to the button's new state rather than toggled per text, which
// makes a mixed selection uniform.
void EditorObjectTextPropFrame::onStyleButtonClicked()
{
    if (m_updating)
        return;
    auto* button = qobject_cast<CoIconButton*>(sender());
    const int style = m_styleButtons.indexOf(button);
    const int align = m_alignButtons.indexOf(button);
    if (style < 0 && align < 0)
        return;
    const bool on = button->isChecked();
    for (EditorObjectTextItem* text : liveTexts()) {
        switch (style) {
        case 0: text->setBold(on); break;
        case 1: text->setItalic(on); break;
        case 2: text->setUnderline(on); break;
        case 3: text->setStrikeThrough(on); break;
        default: text->setAlignment(kAlignments[align]); break;
        }
    }
    updateState();
}

void EditorObjectTextPropFrame::onSpinBoxValueChanged(int value)
{
    if (m_updating)
        return;
    const QList<EditorObjectTextItem*> texts = liveTexts();
    if (texts.isEmpty())
        return;
    QObject* from = sender();
    for (EditorObjectTextItem* text : texts) {
        if (from == m_sizeBox) {
            // The items report the new height back; that report is ours.
            m_updating = true;
            text->setFontSize(value);
            m_updating = false;
        } else if (from == m_letterSpacingBox) {
            text->setLetterSpacing(value);
        } else if (from == m_lineSpacingBox) {
            text->setLineSpacing(value);
        }
    }
    updateState();
    emit requestCommitStateChange();
}

// The angle is not written here: the frame asks for it with requestChangeAngle and leaves the
// turning to the receiver. Opacity goes to the live texts directly.
void EditorObjectTextPropFrame::onSliderValueChanged(int value)
{
    if (m_updating)
        return;
    if (sender() == m_angleSlider) {
        emit requestChangeAngle(value);
        return;
    }
    if (sender() != m_opacitySlider)
        return;
    const QList<EditorObjectTextItem*> texts = liveTexts();
    for (EditorObjectTextItem* text : texts)
        text->setOpacityPercent(value);
    if (!texts.isEmpty())
        updateState();
}

// There is no m_updating test, as setChecked does not send clicked. Keeping the aspect ratio
// returns without updateState, since styleState drops that value.
void EditorObjectTextPropFrame::onCheckBoxClicked()
{
    if (sender() == m_keepAspectBox) {
        for (EditorObjectTextItem* text : liveTexts())
            text->setKeepAspectRatio(m_keepAspectBox->isChecked());
        return;
    }
    if (sender() != m_backgroundBox)
        return;
    const QList<EditorObjectTextItem*> texts = liveTexts();
    if (texts.isEmpty())
        return;
    texts.first()->setUseBackground(m_backgroundBox->isChecked());
    // With the background on, transparent text and a shadow can clash, so the rule runs before
    // updateState records the style.
    applyTransparentTextRule();
    m_backgroundButton->setVisible(m_backgroundBox->isChecked());
    redrawBackgroundButton();
    updateState();
    emit requestCommitStateChange();
}

void EditorObjectTextPropFrame::onBrushChanged(CoBrush brush)
{
    if (m_updating)
        return;
    const bool fromButton = sender() == m_brushButton;
    for (EditorObjectTextItem* text : liveTexts()) {
        if (fromButton)
            text->setTextBrush(brush);
        // Cut out letters show no fill, so choosing one ends the transparent mode.
        if (text->useBackground() && text->isTransparentText())
            text->setTransparentText(false);
        // A new fill shows best on a plain outline.
        if (text->outline().enabled)
            text->setOutlineType(0);
    }
    EditorObjectTextItem* current = currentItem();
    if (current && current->outline().enabled)
        m_paramFrame->applyParameter(2, current->outline().type);
    updateState();
    emit requestCommitStateChange();
}

// Sends each code to its handling: 2 sets the outline type, 40 brings the aspect ratio box in line
// with the distortion switch, and the rest are style values for ObjectStyleRows.
void EditorObjectTextPropFrame::onParameterChanged(int type, QVariant value)
{
    if (m_updating)
        return;
    for (EditorObjectTextItem* text : liveTexts()) {
        if (type == 2) {
            text->setOutlineType(value.toInt());
        } else if (type == 40) {
            m_keepAspectBox->setChecked(text->keepAspectRatio());
            m_keepAspectBox->setEnabled(!value.toBool());
        } else {
            ObjectStyleRows::applyStyleParameter(text, type, value);
        }
        // An outline brush or a shadow cannot go with letters cut out of the background.
        const bool opaques = type == 3 || ((type == 10 || type == 20 || type == 60) && value.toBool());
        // Code 3 counts whatever its value, the shadow codes 10, 20 and 60 just when switched on:
        // 10 with true ends transparent text, 10 with false leaves it. It is the counterpart of
        // applyTransparentTextRule, which gives up the shadow instead; here the newest choice
        // wins.
        if (opaques && text->useBackground() && text->isTransparentText())
            text->setTransparentText(false);
    }
    updateState();
    emit requestCommitStateChange();
}

void EditorObjectTextPropFrame::onCompositionModeChanged(int index)
{
    if (m_updating)
        return;
    const auto mode = QPainter::CompositionMode(ColorUtil::compositionModeAt(index));
    for (EditorObjectTextItem* text : liveTexts())
        text->setCompositionMode(mode);
    emit requestCommitStateChange();
}

// Draws the first text's background, or the template's, as the button's icon, 2 pixels smaller
// each way: 30 by 18 on the 32 by 20 button.
void EditorObjectTextPropFrame::redrawBackgroundButton()
{
    EditorObjectTextItem* item = currentItem();
    if (!m_backgroundButton || !item)
        return;
    const QSize size = m_backgroundButton->size() - QSize(2, 2);
    QImage normal;
    QImage disabled;
    CoBrush brush = item->backgroundBrush();
    bool pending = false;
    brush.drawPreview(size, &normal, &disabled, &pending);
    m_backgroundButton->setIconPixmaps(QPixmap::fromImage(normal), QPixmap::fromImage(disabled));
    // A user's fill tile still decoding: drawn again when it comes.
    if (pending && !m_tileRedraw) {
        // m_tileRedraw is set just while a redraw is awaited, so repeated calls do not pile up
        // connections. The signal is not tied to one tile: if the wanted one is still missing, the
        // redraw connects again, which is why the handle is cleared before it.
        m_tileRedraw = connect(CoBrushTiles::instance(), &CoBrushTiles::tileReady, this, [this] {
            disconnect(m_tileRedraw);
            m_tileRedraw = QMetaObject::Connection();
            redrawBackgroundButton();
        });
    }
}

void EditorObjectTextPropFrame::applyTransparentTextRule()
{
    // Transparent text shows the background through the letters; a shadow would show there too.
    EditorObjectTextItem* item = liveTexts().value(0);
    if (!item || !item->useBackground() || !item->isTransparentText()
        || item->shadowMode() == EditorObjectVariables::NoShadow)
        return;
    item->setShadowMode(EditorObjectVariables::NoShadow);
    // Switches off the three shadow codes that onParameterChanged knows, so that the parameter
    // frame shows what the item now has.
    for (int code : {10, 20, 60})
        m_paramFrame->applyParameter(code, false);
}

// Runs on the popup's brush changes and shows them on the item at once. The transparent text rule
// and m_lastState wait for onUpdateBackground, which runs when the popup is accepted.
void EditorObjectTextPropFrame::onUpdateBackgroundBrushLive(const CoBrush& brush)
{
    if (EditorObjectTextItem* item = liveTexts().value(0))
        item->setBackgroundBrush(brush);
    redrawBackgroundButton();
}

void EditorObjectTextPropFrame::onUpdateBackground()
{
    if (liveTexts().isEmpty())
        return;
    redrawBackgroundButton();
    applyTransparentTextRule();
    updateState();
}

void EditorObjectTextPropFrame::onBackgroundButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    EditorObjectTextItem* item = liveTexts().value(0);
    if (!button || !item)
        return;
    auto* popup = new EditorObjectBackgroundPopup(item, window());
    anchorPopup(popup, button);
    connect(popup, &CoPopup::accepted, this, &EditorObjectTextPropFrame::onUpdateBackground);
    connect(popup, &EditorObjectBackgroundPopup::requestBrushChanged, this,
            &EditorObjectTextPropFrame::onUpdateBackgroundBrushLive);
    popup->show();
}
