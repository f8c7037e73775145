/*
 * Builds the mask panel and carries state between its widgets and one EditorMaskItem in both
 * directions. Clicks, slider moves and keys reach the item through the slots, while updateState
 * copies the item's mode, erase state, size and hardness back into the widgets. The checkable
 * enable button holds the on/off state: toggling it activates the item, shows the content frame
 * and emits stateChanged. The item is held through a QPointer and may vanish before the panel, so
 * it is tested before use. The picture size has to arrive through activate before the switch goes
 * on, because the toggle hands that stored size to the item.
 */
#include "editor/mask/EditorMaskControlFrame.h"

#include "common/sorting/ShortcutText.h"
#include "common/widgets/BrushShapePopup.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "common/widgets/IconTools.h"
#include "editor/mask/EditorMaskHistoryFrame.h"
#include "editor/mask/EditorMaskItem.h"
#include "editor/mask/MaskClipboard.h"
#include "editor/mask/MaskHistory.h"
#include "imageworker/BrushMask.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QSignalBlocker>

namespace {

QString tr_(const char* key)
{
    return QCoreApplication::translate("", key);
}

// qobject_cast gives null for a null widget as well as for one of another class, so callers need a
// single test.
CoIconButton* tabButton(CoTabWidget* tabs, int id)
{
    return qobject_cast<CoIconButton*>(tabs->widget(id));
}

} // namespace

// The widgets get this frame or one of its sub-frames as parent, so Qt deletes them with it. The
// item is connected last, when the widgets that its signals change already exist.
EditorMaskControlFrame::EditorMaskControlFrame(EditorMaskItem* item, QWidget* parent)
    : QFrame(parent)
    , m_item(item)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);

    auto* switchRow = new QHBoxLayout;
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(8);
    m_enableButton = new CoIconButton(QStringLiteral("common_expand"), this);
    m_enableButton->setProperty("_style", QStringLiteral("minIcon"));
    m_enableButton->setCheckable(true);
    m_enableLabel = new CoIconButton(this);
    m_enableLabel->setProperty("_fontSize", QStringLiteral("small"));
    m_enableLabel->setProperty("_style", QStringLiteral("minIcon"));
    m_enableLabel->setStyleSheet(QStringLiteral("CoIconButton { qproperty-iconPosition: iconLeft; text-align: left; }"));
    m_enableLabel->setAttribute(Qt::WA_Hover, true);
    // With the Ignored policy the label's width hint does not count, so swapping its text on hover
    // cannot widen the panel.
    m_enableLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // The hover events that WA_Hover turns on are seen in eventFilter, which swaps the label's
    // text.
    m_enableLabel->installEventFilter(this);
    m_enableLabel->setText(enableText());
    switchRow->addWidget(m_enableButton);
    switchRow->addWidget(m_enableLabel, 1);
    layout->addLayout(switchRow);
    // The label keeps no state of its own: a click on it flips the enable button, and that
    // button's toggled signal does the work.
    connect(m_enableLabel, &CoIconButton::clicked, m_enableButton, &CoIconButton::toggle);
    connect(m_enableButton, &CoIconButton::toggled, this, &EditorMaskControlFrame::onEnableButtonToggled);

    m_contentFrame = new QFrame(this);
    m_contentFrame->setObjectName(QStringLiteral("content"));
    auto* content = new QVBoxLayout(m_contentFrame);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(8);
    layout->addWidget(m_contentFrame);

    m_modeTabs = new CoTabWidget(0, m_contentFrame);
    // The tab widget serves as a row of selectable buttons here; what belongs to the brush tab
    // sits in m_brushFrame, which is shown and hidden separately.
    m_modeTabs->setPagesVisible(false);
    const QString modeTip = tr_("mask/maskmode");
    m_modeTabs->addIconTab(CircularMode, QStringLiteral("editor_miniature_circular"));
    m_modeTabs->addIconTab(LinearMode, QStringLiteral("editor_miniature_linear"));
    m_modeTabs->addIconTab(ReflectedMode, QStringLiteral("editor_miniature_reflected"));
    m_modeTabs->addIconTab(BrushMode, QStringLiteral("editor_mask_brush"));
    m_modeTabs->addSpacing(8);
    m_modeTabs->addButton(MenuButton, QString());
    // An action button, not a tab: the tab bar's setTabText does not reach it.
    if (CoIconButton* menu = tabButton(m_modeTabs, MenuButton)) {
        menu->setText(QStringLiteral("..."));
        menu->setStyleSheet(QStringLiteral("CoIconButton { qproperty-stretch: stretchText; }"));
    }
    // The number in the tip is the key that keyPressed maps to the same tab: CircularMode is 0 and
    // shows (1), BrushMode is 3 and shows (4).
    for (int id = CircularMode; id <= BrushMode; ++id)
        m_modeTabs->setTabToolTip(id, modeTip + QStringLiteral(" (%1)").arg(id + 1));
    connect(m_modeTabs, &CoTabWidget::valueChanged, this, &EditorMaskControlFrame::onModeButtonToggled);
    content->addWidget(m_modeTabs);

    m_brushFrame = new QFrame(m_contentFrame);
    auto* brush = new QVBoxLayout(m_brushFrame);
    brush->setContentsMargins(0, 0, 0, 0);
    m_brushTabs = new CoTabWidget(0, m_brushFrame);
    m_brushTabs->setObjectName(QStringLiteral("-brushModeFrame"));
    m_brushTabs->setPagesVisible(false);
    m_brushTabs->addButton(ShapeButton, QString());
    if (QWidget* shape = m_brushTabs->widget(ShapeButton))
        shape->setMaximumWidth(32);
    m_brushTabs->addSpacing(4);
    m_brushTabs->addIconTab(PaintTab, QStringLiteral("editor_brush_paint"));
    m_brushTabs->addIconTab(EraseTab, QStringLiteral("editor_brush_erase"));
    m_brushTabs->addSpacing(8);
    m_brushTabs->addButton(FillButton, QStringLiteral("editor_mask_fill"));
    m_brushTabs->setTabProperty(FillButton, "_last", false);
    m_brushTabs->addButton(ClearButton, QStringLiteral("editor_mask_clear"));
    m_brushTabs->setTabToolTip(ShapeButton, tr_("brush/shape"));
    m_brushTabs->setTabToolTip(PaintTab, tr_("brush/add") + QStringLiteral(" (+)"));
    m_brushTabs->setTabToolTip(EraseTab, tr_("brush/subtract") + QStringLiteral(" (-)"));
    m_brushTabs->setTabToolTip(FillButton, tr_("filteroption/fill"));
    m_brushTabs->setTabToolTip(ClearButton, tr_("cmd/clear"));
    // The tip preview and the tool icons keep their own colours.
    for (int id = ShapeButton; id <= ClearButton; ++id) {
        if (CoIconButton* button = tabButton(m_brushTabs, id))
            button->setIconColorSet(QString());
    }
    connect(m_brushTabs, &CoTabWidget::valueChanged, this, &EditorMaskControlFrame::onBrushModeButtonClicked);
    brush->addWidget(m_brushTabs);

    m_sizeSlider = new CoSliderBox(false, m_brushFrame);
    m_sizeSlider->setSliderType(CoSlider::Bar);
    m_sizeSlider->setLabel(tr_("brush/size"));
    // The value is the tip's radius in view pixels; the item converts it to mask pixels at each
    // press, so one setting covers more of the picture when zoomed out.
    m_sizeSlider->setRange(0, 60);
    m_sizeSlider->setToolTip(QStringLiteral("[   ") + tr_("brush/decreasebrushsize") + QStringLiteral("\n]   ") +
                             tr_("brush/increasebrushsize"));
    m_sizeSlider->setTracking(true);
    m_hardnessSlider = new CoSliderBox(false, m_brushFrame);
    m_hardnessSlider->setSliderType(CoSlider::Bar);
    m_hardnessSlider->setLabel(tr_("hardness"));
    m_hardnessSlider->setRange(0, 100);
    m_hardnessSlider->setToolTip(QStringLiteral("{   ") + tr_("brush/decreasebrushhardness") +
                                 QStringLiteral("\n}   ") + tr_("brush/increasebrushhardness"));
    m_hardnessSlider->setTracking(true);
    // Both sliders share one slot, which tells them apart by sender(); calling that slot directly
    // would change neither value.
    connect(m_sizeSlider, &CoSliderBox::valueChanged, this, &EditorMaskControlFrame::onSliderValueChanged);
    connect(m_hardnessSlider, &CoSliderBox::valueChanged, this, &EditorMaskControlFrame::onSliderValueChanged);
    brush->addWidget(m_sizeSlider);
    brush->addWidget(m_hardnessSlider);
    CoSliderBox::alignSpinBoxWidths({m_sizeSlider, m_hardnessSlider});
    content->addWidget(m_brushFrame);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    m_invertButton = new CoIconButton(m_contentFrame);
    m_invertButton->setText(tr_("mask/invert") + QStringLiteral(" (I)"));
    m_invertButton->setProperty("_transparent", true);
    m_showMaskButton = new CoIconButton(m_contentFrame);
    m_showMaskButton->setCheckable(true);
    m_showMaskButton->setText(tr_("mask/showmask") + QStringLiteral(" (S)"));
    m_showMaskButton->setProperty("_transparent", true);
    connect(m_invertButton, &CoIconButton::clicked, this, &EditorMaskControlFrame::onButtonClicked);
    connect(m_showMaskButton, &CoIconButton::clicked, this, &EditorMaskControlFrame::onButtonClicked);
    buttons->addWidget(m_invertButton);
    buttons->addWidget(m_showMaskButton);
    content->addLayout(buttons);
    // The content stays hidden until masking is switched on. This also keeps the brush, invert and
    // show-mask keys quiet, since keyPressed checks the visibility of their widgets.
    m_contentFrame->hide();

    if (m_item) {
        connect(m_item, &EditorMaskItem::maskLoaded, this, &EditorMaskControlFrame::onMaskLoaded);
        connect(m_item, &EditorMaskItem::maskOnChanged, this, &EditorMaskControlFrame::onMaskOnChanged);
    }
    // Needs the brush tabs built above, because it sets the icon on their shape button.
    updateShapeIcon();
}

EditorMaskControlFrame::~EditorMaskControlFrame() = default;

EditorMaskItem* EditorMaskControlFrame::maskItem() const
{
    return m_item;
}

QString EditorMaskControlFrame::enableText() const
{
    return tr_("mask/enablemask.more") + shortcutText(QKeySequence(Qt::Key_M)) + QStringLiteral("...");
}

// The button is the source of this answer, not the item: after deactivate it can still be checked
// while the item is inactive.
bool EditorMaskControlFrame::isMaskOn() const
{
    return m_enableButton->isChecked();
}

void EditorMaskControlFrame::activate(const QSize& size, bool on)
{
    // Stored before setChecked, because the toggle slot reads m_imageSize when it activates the
    // item.
    m_imageSize = size;
    // A change runs onEnableButtonToggled, which activates the item itself.
    m_enableButton->setChecked(on);
    m_contentFrame->setVisible(on);
    // setChecked emits nothing when the button already has this state, for example on a second
    // activate(size, true) after deactivate. The direct call covers that case, and the item
    // ignores it when it is already active.
    if (on && m_item)
        m_item->setActive(true, size);
    updateState();
}

// Leaves the enable button as it is and emits no stateChanged, so the switch is remembered for the
// next activate.
void EditorMaskControlFrame::deactivate()
{
    m_imageSize = QSize();
    if (m_item) {
        // Comes before the images are cleared, because switching the item off waits for a running
        // stroke request to end.
        m_item->setActive(false, QSize());
        m_item->setSourceImage(QImage());
        m_item->setBitmap(QImage());
    }
    m_contentFrame->hide();
}

void EditorMaskControlFrame::setSourceImage(const QImage& image)
{
    if (m_item)
        m_item->setSourceImage(image);
}

void EditorMaskControlFrame::setMaskBitmap(const QImage& image)
{
    if (m_item)
        m_item->setBitmap(image);
}

// Hides just the two switch widgets. Masking can still be turned on and off through activate or
// the M key, since a hidden button still toggles.
void EditorMaskControlFrame::hideEnableButtons()
{
    m_enableButton->hide();
    m_enableLabel->hide();
}

void EditorMaskControlFrame::compareImage(bool on)
{
    if (m_item)
        m_item->compareImage(on);
}

// Runs for each change of the switch, whether it came from a click, the M key or activate.
// Listeners of stateChanged are told last, when item and panel already agree.
void EditorMaskControlFrame::onEnableButtonToggled(bool checked)
{
    if (m_item)
        m_item->setActive(checked, m_imageSize);
    m_contentFrame->setVisible(checked);
    if (checked) {
        // Each switch-on starts with the mask display off; the item's maskOnChanged signal then
        // unchecks the show-mask button.
        if (m_item)
            m_item->setShowMask(false);
        if (m_startInBrushMode)
            m_modeTabs->setCurrentId(BrushMode, false);
        updateState();
    }
    emit stateChanged(checked);
}

// The ids 0 to 2 are passed to the item unchanged as its shape mode, so the order of ModeId must
// match the item's numbering. Returning to a shape leaves brush mode first.
void EditorMaskControlFrame::onModeButtonToggled(int id)
{
    // Handled before the item test, because the menu also opens without an item, with its entries
    // disabled.
    if (id == MenuButton) {
        showMenu();
        return;
    }
    if (!m_item)
        return;
    if (id >= CircularMode && id <= ReflectedMode) {
        m_brushFrame->hide();
        m_item->setBrushMode(0);
        m_item->setShapeMode(id);
    } else if (id == BrushMode) {
        m_brushFrame->show();
        m_item->setBrushMode(1);
    }
}

void EditorMaskControlFrame::showMenu()
{
    QWidget* button = m_modeTabs->widget(MenuButton);
    if (!button)
        return;
    clearHoverState(button);
    // The menu lives on the stack and exec blocks in its own event loop, so its actions are valid
    // for the comparisons below and are gone when the function returns.
    QMenu menu(this);
    QAction* copy = menu.addAction(tr_("mask/copy"));
    copy->setEnabled(m_item && m_item->hasMask());
    QAction* paste = menu.addAction(tr_("mask/paste"));
    paste->setEnabled(m_item && canPasteMask());
    menu.addSeparator();
    QAction* history = menu.addAction(tr_("mask/history") + QStringLiteral("..."));
    history->setEnabled(m_item && maskHistoryCount() > 0);
    const QSize size = menu.sizeHint();
    // Centres the menu under the button: with a button 30 wide and a menu 130 wide the x offset is
    // (30 - 130) / 2 = -50.
    const QPoint at = button->mapToGlobal(QPoint((button->width() - size.width()) / 2, button->height()));
    QAction* chosen = menu.exec(at);
    // The item may have been deleted while the menu was open, so the QPointer is tested again;
    // chosen is null when the menu was dismissed.
    if (!m_item || !chosen)
        return;
    if (chosen == copy)
        copyItemMaskToClipboard(window(), m_item);
    else if (chosen == paste)
        m_item->pasteMask();
    else if (chosen == history)
        showHistoryPopup();
}

// The popup deletes itself on close and takes the history frame with it. Choosing a thumbnail
// closes it through historySelected.
void EditorMaskControlFrame::showHistoryPopup()
{
    QWidget* button = m_modeTabs->widget(MenuButton);
    auto* popup = new CoPopup(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* frame = new EditorMaskHistoryFrame(m_item, popup);
    popup->setContentWidget(frame);
    connect(frame, &EditorMaskHistoryFrame::historySelected, popup, &CoPopup::close);
    popup->setAnchor(button, Qt::AlignLeft | Qt::AlignBottom, Qt::AlignLeft | Qt::AlignTop, 0);
    popup->show();
}

void EditorMaskControlFrame::onBrushModeButtonClicked(int id)
{
    if (!m_item)
        return;
    switch (id) {
    case ShapeButton: {
        QWidget* button = m_brushTabs->widget(ShapeButton);
        clearHoverState(button);
        auto* popup = new BrushShapePopup(window());
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->setAnchor(button, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
        popup->loadShapes();
        // The current tip is set before shapeChanged is connected, so showing it in the popup
        // cannot come back as a user's change.
        popup->setShape(m_item->brushShape(), m_item->brushAngle());
        connect(popup, &BrushShapePopup::shapeChanged, this, &EditorMaskControlFrame::onBrushShapeChanged);
        popup->show();
        break;
    }
    case PaintTab:
        m_item->setEraseMode(0);
        m_item->setCursorEmphasis(true);
        break;
    case EraseTab:
        m_item->setEraseMode(1);
        m_item->setCursorEmphasis(true);
        break;
    case FillButton: {
        // After a fill only erasing changes anything; after a clear only painting.
        const bool content = m_item->fill();
        m_item->setEraseMode(content ? 1 : 0);
        m_item->setCursorEmphasis(true);
        updateState();
        break;
    }
    case ClearButton: {
        const bool content = m_item->clear();
        m_item->setEraseMode(content ? 1 : 0);
        m_item->setCursorEmphasis(true);
        updateState();
        break;
    }
    default:
        break;
    }
}

void EditorMaskControlFrame::onButtonClicked()
{
    if (!m_item)
        return;
    if (sender() == m_invertButton) {
        // invert reports whether a mask is present afterwards, and the tool follows: erase when
        // there is one, paint when there is none.
        const bool content = m_item->invert();
        m_item->setEraseMode(content ? 1 : 0);
        updateState();
    } else if (sender() == m_showMaskButton) {
        // The button is checkable and has already flipped when clicked arrives, so isChecked is
        // the new state.
        m_item->setShowMask(m_showMaskButton->isChecked());
    }
}

// The item works in whole numbers, so a fraction is cut off: 12.7 becomes 12. updateState blocks
// the sliders' signals, so a mere refresh does not land here and move the cursor.
void EditorMaskControlFrame::onSliderValueChanged(double value)
{
    if (!m_item)
        return;
    if (sender() == m_sizeSlider)
        m_item->setBrushSize(int(value));
    else if (sender() == m_hardnessSlider)
        m_item->setHardness(int(value));
    // The cursor shows at the view's centre while the user drags.
    m_item->setCursorEmphasis(true);
}

void EditorMaskControlFrame::onBrushShapeChanged(QString shape, int angle)
{
    if (!m_item)
        return;
    m_item->setBrushShape(shape);
    m_item->setBrushAngle(angle);
    updateShapeIcon();
}

// Draws the current tip at its angle as a 20 by 20 icon. If no picture can be made, the button
// keeps the icon it had.
void EditorMaskControlFrame::updateShapeIcon()
{
    CoIconButton* button = tabButton(m_brushTabs, ShapeButton);
    if (!button || !m_item)
        return;
    const QImage icon = makeBrushShapeIcon(m_item->brushShape(), 20, float(m_item->brushAngle()));
    if (icon.isNull())
        return;
    const QPixmap pixmap = QPixmap::fromImage(icon);
    button->setIconPixmaps(pixmap, pixmap, QSize(20, 20));
}

// Loading a mask can switch the item between brush and shape, so the tabs and the brush frame have
// to be read again.
void EditorMaskControlFrame::onMaskLoaded()
{
    updateState();
}

// setChecked emits toggled but not clicked, and onButtonClicked listens to clicked, so this cannot
// loop back to the item. The item sends it by itself after each finished stroke that had the mask
// showing.
void EditorMaskControlFrame::onMaskOnChanged(bool on)
{
    m_showMaskButton->setChecked(on);
}

// Copies from the item to the widgets, never the other way for the sliders. It must run after any
// change made directly on the item that the panel should show.
void EditorMaskControlFrame::updateState()
{
    if (!m_item)
        return;
    if (m_item->brushMode() == 1) {
        m_modeTabs->setCurrentId(BrushMode, false);
        m_brushFrame->show();
    } else {
        const int shape = m_item->shapeMode();
        // Any shape value other than 1 or 2 selects the circular tab.
        m_modeTabs->setCurrentId(shape == 1 || shape == 2 ? shape : 0, false);
        m_brushFrame->hide();
    }
    m_brushTabs->setCurrentId(m_item->eraseMode() ? EraseTab : PaintTab, false);
    {
        // Without the blocker setValue would reach onSliderValueChanged, which writes to the item
        // and moves the brush cursor to the view's centre.
        const QSignalBlocker blocker(m_sizeSlider);
        m_sizeSlider->setValue(m_item->brushSize());
    }
    {
        const QSignalBlocker blocker(m_hardnessSlider);
        m_hardnessSlider->setValue(m_item->hardness());
    }
}

// Returns true when a brush tab or a slider was changed. M, I, S and 1 to 4 return false even
// though they act, so the result does not tell whether the key was used.
bool EditorMaskControlFrame::keyPressed(const QKeySequence& sequence)
{
    // A sequence of several key strokes, or an empty one, becomes 0 and falls through to the
    // default case.
    const int key = sequence.count() == 1 ? sequence[0] : 0;
    auto selectBrushTab = [this](int id) {
        QWidget* tab = m_brushTabs->widget(id);
        auto* button = qobject_cast<QAbstractButton*>(tab);
        // A hidden tab means brush mode or masking is off, and a checked one needs no change; both
        // leave the key unused.
        if (!button || !button->isVisible() || button->isChecked())
            return false;
        m_brushTabs->setCurrentId(id, false);
        return true;
    };
    auto step = [this](CoSliderBox* slider, double delta) {
        if (!m_brushFrame->isVisible())
            return false;
        // The signal is not blocked here, so the new value travels through onSliderValueChanged to
        // the item just as a drag does: size 20 becomes 18 or 22.
        slider->setValue(slider->value() + delta);
        return true;
    };
    switch (key) {
    case Qt::Key_M:
        // Has no visibility test, so that masking can be switched on while the content is hidden.
        m_enableButton->toggle();
        return false;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return selectBrushTab(PaintTab);
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return selectBrushTab(EraseTab);
    case Qt::Key_BracketLeft:
        return step(m_sizeSlider, -2);
    case Qt::Key_BracketRight:
        return step(m_sizeSlider, 2);
    // The same key may come as a bracket with Shift or as a plain brace, so both forms are
    // accepted.
    case int(Qt::SHIFT) | int(Qt::Key_BracketLeft):
    case Qt::Key_BraceLeft:
        return step(m_hardnessSlider, -2);
    case int(Qt::SHIFT) | int(Qt::Key_BracketRight):
    case Qt::Key_BraceRight:
        return step(m_hardnessSlider, 2);
    case Qt::Key_I:
        if (m_invertButton->isVisible())
            m_invertButton->click();
        return false;
    case Qt::Key_S:
        if (m_showMaskButton->isVisible())
            m_showMaskButton->click();
        return false;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
        // The digit keys have consecutive codes: 1 gives 0 for CircularMode, 4 gives 3 for
        // BrushMode.
        m_modeTabs->setCurrentId(key - Qt::Key_1, false);
        return false;
    default:
        return false;
    }
}

bool EditorMaskControlFrame::event(QEvent* event)
{
    // Leaving the panel ends the emphasis that the sliders and brush buttons switched on.
    if (event->type() == QEvent::Leave && m_item)
        m_item->setCursorEmphasis(false);
    return QFrame::event(event);
}

// Changes the text only and passes the event on, so the label still gets its normal hover
// handling.
bool EditorMaskControlFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_enableLabel) {
        if (event->type() == QEvent::HoverEnter)
            m_enableLabel->setText(tr_("mask/enablemask.less") + QStringLiteral("..."));
        else if (event->type() == QEvent::HoverLeave)
            m_enableLabel->setText(enableText());
    }
    return QFrame::eventFilter(watched, event);
}
