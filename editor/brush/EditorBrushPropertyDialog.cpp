/*
 * Builds the brush panel, which shows either a grid of tools or the settings of the current tool.
 * Controls write to the EditorBrushControlItem, and its signals come back to update the widgets,
 * so the item holds the state and the panel mirrors it. The tool's flags decide which rows, tabs
 * and buttons appear, and a shared minimum width keeps the panel steady between tools. Without a
 * control item the panel can still be built, but its changes go nowhere.
 */
#include "editor/brush/EditorBrushPropertyDialog.h"

#include "common/sorting/ShortcutText.h"
#include "common/widgets/BrushShapePopup.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "common/widgets/IconTools.h"
#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushControlFrame.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushEngine.h"
#include "editor/brush/EditorBrushFactory.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/docking/EditorDockFrame.h"
#include "imageworker/BrushMask.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QStackedWidget>

namespace {

QString tr_(const char* key)
{
    return QCoreApplication::translate("", key);
}

// Mode tab ids; 3 is the shape button beside them.
constexpr int kPickTab = 2;
// Ids 0 to 2 are also the brush modes: they go to setBrushMode() unchanged, and brushMode()
// selects the tab. Renumbering a tab would change the mode it sets.
constexpr int kAddTab = 0;
constexpr int kSubtractTab = 1;
constexpr int kShapeButton = 3;

// A row of preset buttons, each carrying its value.
QWidget* presetRow(QWidget* parent, const QStringList& icons, const char* property, const QList<int>& values,
                   QList<CoIconButton*>* buttons)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The shorter of the two lists sets the number of buttons.
    for (int i = 0; i < values.size() && i < icons.size(); ++i) {
        auto* button = new CoIconButton(icons.at(i), row);
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setStretch(CoIconButton::stretchIcon);
        button->setCheckable(true);
        // The click slots read the value back from the sender by this name, so the name given here
        // must match theirs.
        button->setProperty(property, values.at(i));
        layout->addWidget(button);
        buttons->append(button);
    }
    return row;
}

// The preset nearest to a value: (value + half a step) div step, at most the last.
int presetIndex(int value, int step)
{
    // With step 15, 22 gives 29 / 15 = 1 and 23 gives 30 / 15 = 2. The upper bound 4 is the last
    // of the five buttons in a row.
    return qBound(0, (value + step / 2) / step, 4);
}

} // namespace

EditorBrushPropertyDialog::EditorBrushPropertyDialog(EditorBrushControlItem* controlItem, QWidget* parent)
    : EditorCommonPropertyDialog(parent)
    , m_controlItem(controlItem)
{
    setObjectName(QStringLiteral("EditorBrushPropertyDialog"));
    setTitle(tr_("tools/title"), QString());
    // Without a control item there is no engine: the grid stays empty, and the sliders start at 30
    // and 0.
    EditorBrushEngine* engine = controlItem ? controlItem->engine() : nullptr;

    // The tool grid, two columns, a line after the colour and the bloom tools.
    m_brushGroup = new QFrame(this);
    m_brushGroup->setObjectName(QStringLiteral("groupContent"));
    auto* grid = new QGridLayout(m_brushGroup);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    int row = 0;
    int column = 0;
    const QList<EditorBrush*> tools =
        engine && engine->factory() ? engine->factory()->brushes() : QList<EditorBrush*>();
    for (EditorBrush* tool : tools) {
        auto* button = new CoIconButton(tool->iconName(), m_brushGroup);
        button->setText(tool->title());
        // Carries the tool id to onButtonClicked(), which serves all these buttons.
        button->setProperty("_brushType", tool->toolId());
        connect(button, &QAbstractButton::clicked, this, &EditorBrushPropertyDialog::onButtonClicked);
        grid->addWidget(button, row, column);
        m_toolButtons.append(button);
        if (++column == 2) {
            column = 0;
            ++row;
        }
        // The separator needs a row of its own. If the tool has just filled the left column, the
        // half-empty row is closed first; if it filled the right one, the row has already
        // advanced.
        if (tool->toolId() == 6 || tool->toolId() == 10) {
            if (column == 1) {
                column = 0;
                ++row;
            }
            auto* line = new QFrame(m_brushGroup);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::HLine);
            grid->addWidget(line, row++, 0, 1, 2);
        }
    }
    contentLayout()->addWidget(m_brushGroup);

    m_settingsFrame = new QFrame(this);
    auto* settings = new QVBoxLayout(m_settingsFrame);
    settings->setContentsMargins(0, 12, 0, 8);
    settings->setSpacing(0);

    // Mode buttons and the tip shape, the show-mask switch at the row's end.
    m_modeTabs = new CoTabWidget(0, m_settingsFrame);
    m_modeTabs->setObjectName(QStringLiteral("brushModeFrame"));
    m_modeTabs->setPagesVisible(false);
    m_modeTabs->setContentsMargins(0, 0, 0, 12);
    m_modeTabs->addIconTab(kPickTab, QStringLiteral("editor_brush_paint"));
    m_modeTabs->addIconTab(kAddTab, QStringLiteral("editor_brush_paint"));
    m_modeTabs->addIconTab(kSubtractTab, QStringLiteral("editor_brush_erase"));
    m_modeTabs->addSpacing(4);
    m_modeTabs->addButton(kShapeButton, QString());
    if (auto* shape = qobject_cast<CoIconButton*>(m_modeTabs->widget(kShapeButton))) {
        shape->setFixedWidth(32);
        shape->setIconPosition(CoIconButton::iconTop);
        // The tab padding would leave the 20-pixel tip preview a few pixels of width, and a
        // squeezed circle reads as a line.
        shape->setStyleSheet(QStringLiteral("padding-left: 0px; padding-right: 0px;"));
    }
    // The keys named in these tips are handled in handleShortcut().
    m_modeTabs->setTabToolTip(kAddTab, tr_("brush/add") + QStringLiteral(" (+)"));
    m_modeTabs->setTabToolTip(kSubtractTab, tr_("brush/subtract") + QStringLiteral(" (-)"));
    m_modeTabs->setTabToolTip(kShapeButton, tr_("brush/shape"));
    // Page 0 holds the check box and page 1 is empty. Switching pages hides the box while the
    // stack still asks for the space of its largest page, so the row keeps its width.
    m_maskSwitchStack = new QStackedWidget(m_modeTabs);
    m_showMaskCheckBox = new QCheckBox(QStringLiteral("&") + tr_("mask/showmask") + shortcutText(QKeySequence(Qt::Key_S)),
                                       m_maskSwitchStack);
    m_showMaskCheckBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(m_showMaskCheckBox, &QCheckBox::stateChanged, this, &EditorBrushPropertyDialog::onCheckBoxClicked);
    m_maskSwitchStack->addWidget(m_showMaskCheckBox);
    m_maskSwitchStack->addWidget(new QWidget(m_maskSwitchStack));
    m_maskSwitchStack->setCurrentIndex(0);
    if (auto* bar = qobject_cast<QBoxLayout*>(m_modeTabs->tabBarLayout())) {
        bar->addSpacing(4);
        bar->addWidget(m_maskSwitchStack, 3, Qt::AlignRight);
    }
    connect(m_modeTabs, &CoTabWidget::valueChanged, this, &EditorBrushPropertyDialog::onBrushModeButtonClicked);
    settings->addWidget(m_modeTabs);

    m_sizeFrame = new QFrame(m_settingsFrame);
    auto* sizeLayout = new QVBoxLayout(m_sizeFrame);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    sizeLayout->setSpacing(4);
    m_sizeSlider = new CoSliderBox(false, m_sizeFrame);
    m_sizeSlider->setSliderType(CoSlider::Bar);
    m_sizeSlider->setLabel(tr_("brush/size"));
    m_sizeSlider->setToolTip(QStringLiteral("[   ") + tr_("brush/decreasebrushsize") + QStringLiteral("\n]   ")
                             + tr_("brush/increasebrushsize"));
    // The inner stops and the two ends are the values of the five preset buttons below, and
    // presetIndex() is called with their spacing of 15. The three have to change together.
    m_sizeSlider->setRange(0, {15, 30, 45}, 60);
    // Set before the signal is connected, so opening the panel doesn't write the radius back to
    // the control item.
    m_sizeSlider->setValue(controlItem ? controlItem->radius() : 30);
    m_sizeSlider->setTracking(true);
    connect(m_sizeSlider, &CoSliderBox::valueChanged, this, &EditorBrushPropertyDialog::onSliderValueChanged);
    sizeLayout->addWidget(m_sizeSlider);
    m_sizeButtonRow = presetRow(m_sizeFrame,
                                {QStringLiteral("editor_brush_size1"), QStringLiteral("editor_brush_size2"),
                                 QStringLiteral("editor_brush_size3"), QStringLiteral("editor_brush_size4"),
                                 QStringLiteral("editor_brush_size5")},
                                "radius", {0, 15, 30, 45, 60},
                                &m_sizeButtons);
    for (CoIconButton* button : qAsConst(m_sizeButtons))
        connect(button, &QAbstractButton::clicked, this, &EditorBrushPropertyDialog::onRadiusButtonClicked);
    sizeLayout->addWidget(m_sizeButtonRow);
    settings->addWidget(m_sizeFrame);

    m_hardnessFrame = new QFrame(m_settingsFrame);
    auto* hardnessLayout = new QVBoxLayout(m_hardnessFrame);
    hardnessLayout->setContentsMargins(0, 16, 0, 0);
    hardnessLayout->setSpacing(4);
    m_hardnessSlider = new CoSliderBox(false, m_hardnessFrame);
    m_hardnessSlider->setSliderType(CoSlider::Bar);
    m_hardnessSlider->setLabel(tr_("hardness"));
    m_hardnessSlider->setToolTip(QStringLiteral("{   ") + tr_("brush/decreasebrushhardness") + QStringLiteral("\n}   ")
                                 + tr_("brush/increasebrushhardness"));
    // Here the presets are 25 apart, which is the step given to presetIndex() for hardness.
    m_hardnessSlider->setRange(0, {25, 50, 75}, 100);
    m_hardnessSlider->setValue(controlItem ? controlItem->hardness() : 0);
    m_hardnessSlider->setTracking(true);
    connect(m_hardnessSlider, &CoSliderBox::valueChanged, this, &EditorBrushPropertyDialog::onSliderValueChanged);
    hardnessLayout->addWidget(m_hardnessSlider);
    m_hardnessButtonRow = presetRow(m_hardnessFrame,
                                    {QStringLiteral("editor_brush_hardness1"), QStringLiteral("editor_brush_hardness2"),
                                     QStringLiteral("editor_brush_hardness3"), QStringLiteral("editor_brush_hardness4"),
                                     QStringLiteral("editor_brush_hardness5")},
                                    "hardness",
                                    {0, 25, 50, 75, 100}, &m_hardnessButtons);
    for (CoIconButton* button : qAsConst(m_hardnessButtons))
        connect(button, &QAbstractButton::clicked, this, &EditorBrushPropertyDialog::onHardnessButtonClicked);
    hardnessLayout->addWidget(m_hardnessButtonRow);
    settings->addWidget(m_hardnessFrame);

    m_optionSeparatorFrame = new QFrame(m_settingsFrame);
    auto* separatorLayout = new QVBoxLayout(m_optionSeparatorFrame);
    separatorLayout->setContentsMargins(0, 12, 0, 0);
    auto* line = new QFrame(m_optionSeparatorFrame);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    separatorLayout->addWidget(line);
    settings->addWidget(m_optionSeparatorFrame);
    // The frame without tools stands in when there is no engine, so m_controlFrame still has an
    // object to work with.
    m_controlFrame = engine ? engine->createControlFrame(m_settingsFrame)
                            : new EditorBrushControlFrame(QList<EditorBrush*>(), m_settingsFrame);
    settings->addWidget(m_controlFrame);
    contentLayout()->addWidget(m_settingsFrame);

    if (controlItem)
        m_modeTabs->setCurrentId(controlItem->brushMode(), false);

    // The stroke commands along the bottom.
    m_undoAllButton = new CoIconButton(QStringLiteral("nav_undoall"), this);
    m_undoButton = new CoIconButton(QStringLiteral("nav_undo"), this);
    m_redoButton = new CoIconButton(QStringLiteral("nav_redo"), this);
    for (CoIconButton* button : {m_undoAllButton, m_undoButton, m_redoButton})
        button->setProperty("_style", QStringLiteral("minIcon"));
    m_applyButton = new CoIconButton(QStringLiteral("common_apply"), this);
    m_applyButton->useApplyColorSet();
    m_applyButton->setText(tr_("apply"));
    // Only a box layout takes a stretch factor, which lets the apply button fill the rest of the
    // row. Another kind of layout gets the same buttons without it.
    if (auto* bottom = qobject_cast<QBoxLayout*>(bottomLayout())) {
        for (CoIconButton* button : {m_undoAllButton, m_undoButton, m_redoButton})
            bottom->addWidget(button);
        bottom->addWidget(m_applyButton, 1);
    } else if (QLayout* bottomRow = bottomLayout()) {
        for (CoIconButton* button : {m_undoAllButton, m_undoButton, m_redoButton, m_applyButton})
            bottomRow->addWidget(button);
    }

    // Over the title's left end, outside the layouts.
    m_backButton = new CoIconButton(QStringLiteral("editor_tools_back"), this);
    m_backButton->setStyleSheet(
        QStringLiteral("background: transparent; border: none; margin: 4px 0px 0px 4px; padding: 0px;"));
    // The back button shares onButtonClicked() with the grid and sends 0 in place of a tool id.
    m_backButton->setProperty("_brushType", 0);
    m_backButton->hide();
    connect(m_backButton, &QAbstractButton::clicked, this, &EditorBrushPropertyDialog::onButtonClicked);

    if (controlItem) {
        connect(controlItem, &EditorBrushControlItem::brushTypeChanged, this,
                &EditorBrushPropertyDialog::onBrushTypeChanged);
        connect(controlItem, &EditorBrushControlItem::strokeChanged, this, &EditorBrushPropertyDialog::onStrokeChanged);
        connect(controlItem, &EditorBrushControlItem::maskOnChanged, this, &EditorBrushPropertyDialog::onMaskOnChanged);
        connect(controlItem, &EditorBrushControlItem::brushSizeChanged, this,
                &EditorBrushPropertyDialog::onBrushSizeChanged);
        // These buttons act on the control item directly; their enabled state comes back through
        // onStrokeChanged().
        connect(m_undoAllButton, &QAbstractButton::clicked, controlItem, &EditorBrushControlItem::undoAll);
        connect(m_undoButton, &QAbstractButton::clicked, controlItem, &EditorBrushControlItem::undo);
        connect(m_redoButton, &QAbstractButton::clicked, controlItem, &EditorBrushControlItem::redo);
        connect(m_applyButton, &QAbstractButton::clicked, controlItem, &EditorBrushControlItem::apply);
    }
    // The sliders had their values before the preset buttons existed, so the matching presets are
    // marked here.
    checkPreset(m_sizeButtons, presetIndex(m_sizeSlider->intValue(), 15));
    checkPreset(m_hardnessButtons, presetIndex(m_hardnessSlider->intValue(), 25));
    updateShapeIcon();
    // The stroke buttons start disabled and stay so until the control item reports a change.
    onStrokeChanged(false, 0, 0);
    disableButtonFocus(this);
    // Has to come after the widgets are built and the tabs filled, since it shows, hides and
    // measures them.
    updateForBrush();
}

void EditorBrushPropertyDialog::onButtonClicked()
{
    if (!m_controlItem || !sender())
        return;
    // Grid buttons and the back button both arrive here, told apart by this property. The mask
    // display is switched off with each such change, so it doesn't carry over to the next tool.
    const int type = sender()->property("_brushType").toInt();
    m_controlItem->setBrushType(type);
    m_controlItem->setMaskOn(false);
}

void EditorBrushPropertyDialog::onRadiusButtonClicked()
{
    // The button moves only the slider; the radius reaches the control item through the slider's
    // valueChanged signal and onSliderValueChanged().
    if (sender())
        m_sizeSlider->setValue(sender()->property("radius").toInt());
    // A click on the checked preset leaves it checked.
    checkPreset(m_sizeButtons, presetIndex(m_sizeSlider->intValue(), 15));
}

void EditorBrushPropertyDialog::onHardnessButtonClicked()
{
    if (sender())
        m_hardnessSlider->setValue(sender()->property("hardness").toInt());
    // Clicking a checkable button toggles it, so a click on the marked preset would clear it. The
    // mark is set again from the slider's value.
    checkPreset(m_hardnessButtons, presetIndex(m_hardnessSlider->intValue(), 25));
}

void EditorBrushPropertyDialog::onSliderValueChanged(double value)
{
    // Fractions are cut off: 29.7 becomes 29. Both sliders share this slot, and the sender decides
    // whether radius or hardness is set.
    const int v = int(value);
    if (sender() == m_sizeSlider) {
        if (m_controlItem)
            m_controlItem->setRadius(v);
        checkPreset(m_sizeButtons, presetIndex(v, 15));
    } else if (sender() == m_hardnessSlider) {
        if (m_controlItem)
            m_controlItem->setHardness(v);
        checkPreset(m_hardnessButtons, presetIndex(v, 25));
    }
}

void EditorBrushPropertyDialog::checkPreset(const QList<CoIconButton*>& buttons, int index)
{
    // The buttons have no exclusive group, so this loop keeps one at most checked. setChecked()
    // doesn't emit clicked(), so the preset slots aren't run again.
    for (int i = 0; i < buttons.size(); ++i)
        buttons.at(i)->setChecked(i == index);
}

void EditorBrushPropertyDialog::onBrushModeButtonClicked(int id)
{
    // Ids 0 to 2 are modes and are handed on as they are; the shape button's id falls through to
    // the popup.
    if (id >= 0 && id <= 2) {
        if (m_controlItem)
            m_controlItem->setBrushMode(id);
        // Size and hardness have no use in mode 2. Disabling the frames disables the sliders
        // inside them too, which also stops the bracket shortcuts, as those test the slider's
        // enabled state.
        m_sizeFrame->setEnabled(id != 2);
        m_hardnessFrame->setEnabled(id != 2);
        return;
    }
    if (id != kShapeButton || !m_controlItem)
        return;
    QWidget* button = m_modeTabs->widget(kShapeButton);
    clearHoverState(button);
    auto* popup = new BrushShapePopup(window());
    // The popup deletes itself when closed, so no pointer to it is kept.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchor(button, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->loadShapes();
    // The current shape is set before the signal is connected, so opening the popup isn't taken
    // for a new choice.
    popup->setShape(m_controlItem->brushShape(), m_controlItem->shapeAngle());
    connect(popup, &BrushShapePopup::shapeChanged, this, &EditorBrushPropertyDialog::onBrushShapeChanged);
    popup->show();
}

void EditorBrushPropertyDialog::onBrushShapeChanged(QString shape, int angle)
{
    if (!m_controlItem)
        return;
    m_controlItem->setShape(shape);
    m_controlItem->setShapeAngle(angle);
    // The icon is drawn from the shape and angle held by the control item, so both must be stored
    // before this.
    updateShapeIcon();
}

void EditorBrushPropertyDialog::updateShapeIcon()
{
    auto* button = qobject_cast<CoIconButton*>(m_modeTabs->widget(kShapeButton));
    if (!button || !m_controlItem)
        return;
    // Drawn in white, as the tip shows over the dark button.
    QImage icon = makeBrushShapeIcon(m_controlItem->brushShape(), 20, float(m_controlItem->shapeAngle()));
    // If no icon can be made, the button keeps the one it has.
    if (icon.isNull())
        return;
    // The loop writes plain, non-premultiplied pixels. In a premultiplied format, white at alpha
    // 128 would have to be stored as 128 in each channel instead of 255.
    icon = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < icon.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
        for (int x = 0; x < icon.width(); ++x)
            line[x] = qRgba(255, 255, 255, qAlpha(line[x]));
    }
    const QPixmap pixmap = QPixmap::fromImage(icon);
    button->setIconPixmaps(pixmap, pixmap, QSize(20, 20));
}

void EditorBrushPropertyDialog::onCheckBoxClicked()
{
    if (sender() == m_showMaskCheckBox && m_controlItem)
        m_controlItem->setMaskOn(m_showMaskCheckBox->isChecked());
}

void EditorBrushPropertyDialog::onBrushTypeChanged()
{
    updateForBrush();
}

void EditorBrushPropertyDialog::onMaskOnChanged(bool on)
{
    // This fires stateChanged and so calls setMaskOn() with the same value. The exchange ends
    // there, because setting a check box to the state it already has emits nothing.
    m_showMaskCheckBox->setChecked(on);
}

void EditorBrushPropertyDialog::onBrushSizeChanged(int size)
{
    // A changed value also runs onSliderValueChanged(), which moves the preset mark along with the
    // slider.
    m_sizeSlider->setValue(size);
}

void EditorBrushPropertyDialog::updateForBrush()
{
    // Comes first, because keepOneWidth() restores the tab visibility that is chosen here.
    showBrushFaces();
    keepOneWidth();
}

void EditorBrushPropertyDialog::keepOneWidth()
{
    // The tool list and every tool's settings take one width, so the docked panel and the canvas
    // beside it stay put when the tool changes: rows a tool hides count too, and the mode row with
    // all its tabs.
    QWidget* pick = m_modeTabs->widget(kPickTab);
    QWidget* shape = m_modeTabs->widget(kShapeButton);
    // isHidden() tells whether the tab itself was hidden. isVisible() would also be false while
    // the whole panel is closed, and both tabs would then be restored as hidden.
    const bool pickHidden = pick && pick->isHidden();
    const bool shapeHidden = shape && shape->isHidden();
    // Both optional tabs are shown for the moment of measuring, so the mode row's hint covers its
    // widest form; their former state is put back below.
    m_modeTabs->setTabVisible(kPickTab, true);
    m_modeTabs->setTabVisible(kShapeButton, true);
    // Size hints depend on the style, which a widget not yet shown may not have received.
    m_brushGroup->ensurePolished();
    int width = m_brushGroup->sizeHint().width();
    const QMargins margins = m_settingsFrame->layout()->contentsMargins();
    // The rows are taken as child widgets, so hidden ones are measured too. A row's hint leaves
    // out the frame's side margins, which are added here; both are 0 as the frame is set up now.
    for (QWidget* row : m_settingsFrame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        row->ensurePolished();
        width = qMax(width, row->sizeHint().width() + margins.left() + margins.right());
    }
    m_modeTabs->setTabVisible(kPickTab, !pickHidden);
    m_modeTabs->setTabVisible(kShapeButton, !shapeHidden);
    // A row a tool has not shown yet may measure narrower than it draws: the panel never narrows.
    m_commonWidth = qMax(m_commonWidth, width);
    // Grid and settings replace each other, so both get the same minimum. If one tool needs 240
    // pixels and the next 210, both stay at 240.
    m_brushGroup->setMinimumWidth(m_commonWidth);
    m_settingsFrame->setMinimumWidth(m_commonWidth);
}

void EditorBrushPropertyDialog::showBrushFaces()
{
    EditorBrush* tool = m_controlItem ? m_controlItem->currentBrush() : nullptr;
    // No current tool means the grid is shown, with the settings, back button and stroke commands
    // hidden and the general title restored.
    if (!tool) {
        m_modeTabs->hide();
        m_settingsFrame->hide();
        setBottomVisible(false);
        m_brushGroup->show();
        m_backButton->hide();
        setTitleMargins(0, 0, 0, 0);
        setTitle(tr_("tools/title"), QString());
        return;
    }
    const int f = tool->flags();
    const int mode = m_controlItem->brushMode();
    m_sizeFrame->setEnabled(mode != 2);
    m_hardnessFrame->setEnabled(mode != 2);
    // A tool that applies each stroke by itself has no use for the row with undo and apply.
    setBottomVisible(!(f & EditorBrush::ApplyPerStrokeFlag));
    m_modeTabs->setCurrentId(mode, false);
    m_brushGroup->hide();
    m_settingsFrame->show();
    m_backButton->show();
    m_backButton->raise();
    // The back button lies over the title outside any layout, so the title is moved right by its
    // width.
    setTitleMargins(m_backButton->sizeHint().width(), 0, 0, 0);
    // The tools name no help pages of their own.
    setTitle(tool->title(), QString());

    // A tool without this flag works at full hardness, but the slider keeps its value. With the
    // slider at 40, choosing such a tool sets the item to 100, and returning to a tool with the
    // flag sets 40 again.
    if (f & EditorBrush::HardnessFlag) {
        m_hardnessFrame->show();
        m_controlItem->setHardness(m_hardnessSlider->intValue());
    } else {
        m_hardnessFrame->hide();
        m_controlItem->setHardness(100);
    }
    // showBrushType() both switches the option rows to this tool and tells whether the line above
    // them is wanted.
    m_optionSeparatorFrame->setVisible(m_controlFrame->showBrushType(tool->toolId()));
    // For a tool with its own engine the mask switch gives way to the empty page, and a mask still
    // displayed is turned off, since the user could no longer do it here.
    if (f & EditorBrush::OwnEngineFlag) {
        m_maskSwitchStack->setCurrentIndex(1);
        m_controlItem->setMaskOn(false);
    } else {
        m_maskSwitchStack->setCurrentIndex(0);
    }
    m_undoButton->setVisible(f & EditorBrush::UndoFlag);
    m_redoButton->setVisible(f & EditorBrush::UndoFlag);
    // The row appears if the tool has modes or a tip shape, and the optional tabs follow their own
    // flags. The paint bucket, with ModeFlag and ExtraModeFlag but not ShapeFlag, gets the three
    // mode tabs without the shape button.
    m_modeTabs->setVisible((f & EditorBrush::ShapeFlag) || (f & EditorBrush::ModeFlag));
    if (f & EditorBrush::ExtraModeFlag) {
        m_modeTabs->setTabIconName(kPickTab, tool->extraModeIconName());
        m_modeTabs->setTabVisible(kPickTab, true);
    } else {
        m_modeTabs->setTabVisible(kPickTab, false);
    }
    m_modeTabs->setTabVisible(kShapeButton, f & EditorBrush::ShapeFlag);
}

void EditorBrushPropertyDialog::onStrokeChanged(bool isModified, int undoCount, int redoCount)
{
    // Undo all and apply follow the modified state, undo and redo their own counts. After undoing
    // every step of a paint bucket, redo alone stays enabled.
    m_undoAllButton->setEnabled(isModified);
    m_applyButton->setEnabled(isModified);
    m_undoButton->setEnabled(undoCount > 0);
    m_redoButton->setEnabled(redoCount > 0);
}

bool EditorBrushPropertyDialog::updateContent()
{
    updateForBrush();
    return true;
}

bool EditorBrushPropertyDialog::handleShortcut(const QKeySequence& sequence)
{
    // Returns true even when the tab is hidden, disabled or already chosen: the key counts as
    // handled and goes no further. The same holds for step() with a disabled slider.
    auto selectTab = [this](int id) {
        QWidget* tab = m_modeTabs->widget(id);
        auto* button = qobject_cast<QAbstractButton*>(tab);
        if (button && button->isVisibleTo(this) && m_modeTabs->isVisibleTo(this) && button->isEnabled()
            && !button->isChecked())
            m_modeTabs->setCurrentId(id, false);
        return true;
    };
    auto step = [](CoSliderBox* slider, double delta) {
        if (slider->isEnabled())
            slider->setValue(slider->value() + delta);
        return true;
    };
    // Sequences of more than one key press become 0 and fall to the default case. The value
    // includes modifiers, so Ctrl+S doesn't match Key_S.
    const int key = sequence.count() == 1 ? sequence[0] : 0;
    switch (key) {
    // Plus and equals share a key on many keyboards, so the shortcut works with or without Shift;
    // minus and underscore are paired in the same way.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return selectTab(kAddTab);
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return selectTab(kSubtractTab);
    case Qt::Key_BracketLeft:
        return step(m_sizeSlider, -2);
    case Qt::Key_BracketRight:
        return step(m_sizeSlider, 2);
    // Shift with a bracket may be reported as the shifted bracket or as the brace, so both forms
    // are listed.
    case int(Qt::SHIFT) | int(Qt::Key_BracketLeft):
    case Qt::Key_BraceLeft:
        return step(m_hardnessSlider, -2);
    case int(Qt::SHIFT) | int(Qt::Key_BracketRight):
    case Qt::Key_BraceRight:
        return step(m_hardnessSlider, 2);
    case Qt::Key_S:
        // The box is hidden when the tool has its own engine or the grid is showing. The key is
        // then reported as unhandled, so it remains free for others.
        if (!m_showMaskCheckBox->isVisibleTo(this) || !m_settingsFrame->isVisibleTo(this))
            return false;
        // toggle() emits stateChanged, and through it onCheckBoxClicked() passes the new state to
        // the control item.
        m_showMaskCheckBox->toggle();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // The Enter key of the number pad carries an extra modifier, so it needs a case of its own.
    case int(Qt::KeypadModifier) | int(Qt::Key_Enter):
        if (!m_applyButton->isEnabled() || !m_settingsFrame->isVisibleTo(this))
            return false;
        m_applyButton->click();
        return true;
    default:
        return false;
    }
}

bool EditorBrushPropertyDialog::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            // Escape works in two steps: from a tool's settings it goes back to the grid, and from
            // the grid it closes the panel. Returning true keeps the base class from handling the
            // key as well.
            if (m_brushGroup->isVisible())
                close();
            else
                m_backButton->click();
            return true;
        }
        break;
    // While the pointer is over the panel, the brush cursor is shown and emphasised, so the effect
    // of the size controls can be seen on it.
    case QEvent::Enter:
        if (m_controlItem) {
            m_controlItem->showCursorItem();
            m_controlItem->setCursorEmphasis(true);
        }
        break;
    case QEvent::Leave:
        if (m_controlItem)
            m_controlItem->setCursorEmphasis(false);
        break;
    case QEvent::Show: {
        // The spin boxes must have their common width before it is read below. The preset rows
        // then leave that width plus 8 free at the right: a 50-pixel spin box gives a margin of
        // 58.
        CoSliderBox::alignSpinBoxWidths({m_sizeSlider, m_hardnessSlider});
        // The presets line up under the slider bars.
        const QList<QPair<QWidget*, CoSliderBox*>> rows{{m_sizeButtonRow, m_sizeSlider},
                                                        {m_hardnessButtonRow, m_hardnessSlider}};
        for (const auto& row : rows)
            row.first->layout()->setContentsMargins(0, 0, row.second->spinBoxWidth() + 8, 0);
        break;
    }
    case QEvent::Close:
        emit closed();
        break;
    default:
        break;
    }
    // Apart from Escape, events also reach the base class, after the work above. For a close this
    // means closed() is emitted before the base class handles the event.
    return EditorCommonPropertyDialog::event(event);
}
