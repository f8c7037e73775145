/*
 * Connects the mode's button, the floating brush dialog and the brush item that does the painting.
 * The button only asks to expand or collapse; activate() and deactivate() do the switching,
 * swapping the normal image item for the brush item and back. Scene and key events are passed on
 * to the brush item, and its finished strokes return through brushChanged to become the shown
 * picture and a history entry. A replay hands the stored state back to the brush item, whose
 * restored signal ends the step. The brush item is null without an area, so the code tests it
 * before use.
 */
#include "editor/shell/modes/EditorBrushMode.h"

#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "editor/area/EditorArea.h"
#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushPropertyDialog.h"
#include "editor/docking/EditorDockFrame.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace {
QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}
} // namespace

EditorBrushMode::EditorBrushMode(EditorArea* area, QWidget* parent)
    : EditorModeFrame(area, parent)
    , m_brushItem(area ? area->brushControlItem() : nullptr)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_modeButton = new CoIconButton(QStringLiteral("editor_brush"), this);
    m_modeButton->setText(text("tools/title").toUpper());
    m_modeButton->setCheckable(true);
    m_modeButton->setProperty("_style", QStringLiteral("menu"));
    layout->addWidget(m_modeButton);
    if (m_brushItem) {
        connect(m_brushItem, &EditorBrushControlItem::brushChanged, this, &EditorBrushMode::onBrushChanged);
        connect(m_brushItem, &EditorBrushControlItem::restored, this, &EditorBrushMode::onRestored);
        connect(m_brushItem, &EditorBrushControlItem::brushTypeChanged, this, [this] {
            // The title is overwritten only while a brush exists. When the current brush goes away
            // the last title stays, and onBrushChanged() can still name the tool.
            if (EditorBrush* brush = m_brushItem->currentBrush())
                m_toolTitle = brush->title();
        });
    }
    connect(m_modeButton, &QAbstractButton::clicked, this, &EditorBrushMode::onModeButtonClicked);
}

EditorBrushMode::~EditorBrushMode()
{
    // The dialog is a child of the window, not of the mode.
    delete m_propertyDialog;
}

// Built on first use and then reused. By the first activation the mode normally sits in its
// window, so window() gives the proper parent, which it could not do for a mode still without one.
EditorBrushPropertyDialog* EditorBrushMode::ensurePropertyDialog()
{
    if (m_propertyDialog)
        return m_propertyDialog;
    m_propertyDialog = new EditorBrushPropertyDialog(m_brushItem, window());
    if (area())
        m_propertyDialog->setDockFrame(area()->dockFrame());
    m_propertyDialog->hide();
    connect(m_propertyDialog, &EditorBrushPropertyDialog::closed, this, &EditorBrushMode::collapseRequested);
    return m_propertyDialog;
}

void EditorBrushMode::placeDialog()
{
    // Does nothing while the mode is inactive, so a page that becomes visible again does not
    // create or move the dialog for another mode.
    if (!isActive() || !area())
        return;
    EditorBrushPropertyDialog* dialog = ensurePropertyDialog();
    // The bottom edge of this bar in the area's coordinates: a bar 40 high whose top is at 10
    // gives 50, so the dialog starts right below it. mapTo() requires the area to be an ancestor
    // of this widget.
    const int y = mapTo(area(), QPoint(0, height())).y();
    dialog->setPlacement(area(), Qt::AlignTop | Qt::AlignRight, QPointF(0.3, 0.0), QPoint(0, y));
    dialog->refresh();
}

void EditorBrushMode::onModeButtonClicked()
{
    // A checkable button has already toggled when clicked arrives, so isChecked() is the state the
    // user wants, not the former one.
    if (m_modeButton->isChecked())
        emit expandRequested();
    else
        emit collapseRequested();
}

void EditorBrushMode::activate()
{
    // Must come before setPanMode(false): the base saves the current pan mode, and in the other
    // order it would save false and lose the user's setting.
    EditorModeFrame::activate();
    // While painting, the brush item shows the picture it paints on.
    setImageItemVisible(false);
    // setChecked() does not emit clicked, so syncing the button here cannot send another expand
    // request.
    m_modeButton->setChecked(true);
    setPanMode(false);
    if (m_brushItem) {
        m_brushItem->enter();
        m_brushItem->setImage(currentImage());
    }
    ensurePropertyDialog()->attachToDock(true);
    placeDialog();
}

void EditorBrushMode::deactivate()
{
    // Strokes not yet applied arrive through brushChanged and are recorded like any apply.
    if (m_brushItem)
        m_brushItem->leave();
    if (m_propertyDialog) {
        m_propertyDialog->attachToDock(false);
        m_propertyDialog->saveLastState();
        // Hiding is not closing: the dialog's close would ask to leave the mode again.
        const QSignalBlocker blocker(m_propertyDialog);
        m_propertyDialog->hide();
    }
    m_modeButton->setChecked(false);
    setImageItemVisible(true);
    // Gives back the cursor and pan mode saved on entry, and takes this mode off the view's input.
    EditorModeFrame::deactivate();
}

void EditorBrushMode::imageOpened()
{
    if (!m_brushItem)
        return;
    m_brushItem->reset();
    m_brushItem->setImage(currentImage());
}

bool EditorBrushMode::isOverlayVisible() const
{
    return m_propertyDialog && m_propertyDialog->isVisible();
}

bool EditorBrushMode::handleShortcut(const QKeySequence& sequence)
{
    return m_propertyDialog && m_propertyDialog->handleShortcut(sequence);
}

void EditorBrushMode::pageVisibilityChanged(bool visible)
{
    if (!m_propertyDialog)
        return;
    if (visible)
        placeDialog();
    else
        m_propertyDialog->hide();
}

void EditorBrushMode::windowMinimized()
{
    emit collapseRequested();
}

void EditorBrushMode::waitingVisibilityChanged(bool visible)
{
    if (m_propertyDialog)
        m_propertyDialog->setEnabled(!visible);
}

void EditorBrushMode::waitingCancelRequested()
{
    if (m_brushItem)
        m_brushItem->waitingCancelRequested();
}

void EditorBrushMode::setSourceEnabled(bool enabled)
{
    m_modeButton->setEnabled(enabled);
}

// Returns true when the brush item did the comparison itself, and false when the caller has to
// supply the picture. With original set, the brush item is not asked: switching on shows the image
// item and hides the brush item, switching off does the reverse.
bool EditorBrushMode::compareImage(bool on, bool original)
{
    // Set before anything is switched and cleared only after everything is back, so zoom changes
    // in between leave the brush cursor alone.
    if (on)
        m_comparing = true;
    bool own = false;
    if (!original && m_brushItem)
        own = m_brushItem->compareImage(on);
    if (original || !own) {
        // The work area shows the original or the earlier history picture in the image item.
        setImageItemVisible(on);
        if (m_brushItem)
            m_brushItem->setVisible(!on);
        if (!on)
            m_comparing = false;
        return false;
    }
    if (!on)
        m_comparing = false;
    return true;
}

// ---- scene hooks ----

void EditorBrushMode::onViewEnterEvent(QEvent*)
{
    if (m_brushItem)
        m_brushItem->setCursorVisible(true);
}

void EditorBrushMode::onViewLeaveEvent(QEvent*)
{
    if (m_brushItem)
        m_brushItem->setCursorVisible(false);
}

void EditorBrushMode::onViewZoomChanged(double)
{
    if (!m_comparing && m_brushItem)
        m_brushItem->updateCursor();
}

void EditorBrushMode::onSceneKeyEvent(QKeyEvent* event)
{
    // The key is accepted only if the brush item used it; otherwise it stays open to other
    // handlers.
    if (event && !event->isAccepted() && m_brushItem && m_brushItem->handleSceneKeyEvent(event))
        event->accept();
}

void EditorBrushMode::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    // The base runs first so that the pointer position is published even for events the brush item
    // then consumes.
    EditorModeFrame::onSceneMouseEvent(event);
    if (!event || event->isAccepted() || !m_brushItem)
        return;
    m_brushItem->handleSceneMouseEvent(event);
    event->accept();
}

// ---- history ----

void EditorBrushMode::onBrushChanged(QImage image, QVariantMap state)
{
    setImage(image, 0);
    QString caption = text("tools/title") + QStringLiteral(" > ");
    EditorBrush* brush = m_brushItem ? m_brushItem->currentBrush() : nullptr;
    // With a tool titled Pen the caption ends in "> Pen". Strokes applied while leaving the mode
    // may find no current brush and use the remembered title.
    caption += brush ? brush->title() : m_toolTitle;
    ActionProperty action;
    action.setText(caption);
    // replay() reads this same key, so the two must change together; a missing key would give
    // restore() an empty map.
    action[QStringLiteral("state")] = state;
    addHistory(image, action, 500, true);
}

void EditorBrushMode::replay(const QImage& source, const ActionProperty& property)
{
    if (!m_brushItem) {
        // Without a brush item the source goes back unchanged, so the step is still reported as
        // finished.
        finishReplay(source);
        return;
    }
    // The result arrives through restored, and onRestored() then finishes the step.
    m_brushItem->restore(source, property.value(QStringLiteral("state")).toMap());
}

void EditorBrushMode::onRestored(QImage image)
{
    finishReplay(image);
}

void EditorBrushMode::showHistoryState(const QImage& image, const ActionProperty&, const QVariantMap&, int)
{
    forceShadowUpdate();
    // The direction is ignored and 0 passed on, unlike the base version, which forwards it.
    setImage(image, 0);
}
