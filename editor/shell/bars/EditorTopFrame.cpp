/*
 * Builds the three editor modes, stacks their bars in two rows and routes calls and signals
 * between the work area and whichever mode is current. The modes are told apart by their position
 * in m_modes, so the order in which the constructor adds them is part of the contract. A change of
 * mode goes through setCurrentMode, which leaves the old mode completely before it enters the new
 * one. Name, source and extension state go to the whole list, while image, shortcut, waiting and
 * compare calls reach just the current mode. Document changes arrive in onDocumentChanged, which
 * brings name, mode and enabled state into line.
 */
#include "editor/shell/bars/EditorTopFrame.h"

#include "common/graphics/GraphicsView.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "editor/shell/modes/EditorBrushMode.h"
#include "editor/shell/modes/EditorObjectMode.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/pagebase/EditorPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

EditorTopFrame::EditorTopFrame(EditorArea* area, QWidget* parent)
    : QFrame(parent)
    , m_area(area)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The mode bars never widen the work area; a narrow window clips them.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_topRow = new QFrame(this);
    m_topRow->setObjectName(QStringLiteral("top"));
    auto* topLayout = new QHBoxLayout(m_topRow);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    m_secondRow = new QFrame(this);
    m_secondRow->setObjectName(QStringLiteral("bottom"));
    auto* secondLayout = new QVBoxLayout(m_secondRow);
    secondLayout->setContentsMargins(0, 0, 0, 0);
    secondLayout->setSpacing(0);
    layout->addWidget(m_topRow);
    layout->addWidget(m_secondRow);

    // The order of these additions fixes the indexes: 0 is basic, 1 is object, 2 is brush.
    // basicMode(), objectMode(), brushMode(), collapse() and setCurrentIndex() rely on it; with
    // two of them swapped, the casts in the getters would give null.
    auto* basic = new EditorBasicMode(area, m_topRow);
    addMode(basic);
    addMode(new EditorObjectMode(area, m_topRow));
    addMode(new EditorBrushMode(area, m_topRow));
    connect(basic, &EditorBasicMode::mouseClicked, this, &EditorTopFrame::onBasicModeMouseClicked);
    setCurrentMode(basic);
    // No photo is open yet.
    setSourceEnabled(false);
}

EditorTopFrame::~EditorTopFrame() = default;

// Wires up a mode and spreads its widgets over the window: the mode itself goes in the top row,
// its top widget in the second row and its left widget in the work area's left frame. Both extra
// widgets may be absent. They are hidden first, so that nothing shows before the mode is entered.
void EditorTopFrame::addMode(EditorModeFrame* mode)
{
    connect(mode, &EditorModeFrame::infoUpdated, this, &EditorTopFrame::infoUpdated);
    connect(mode, &EditorModeFrame::contextMenuRequested, this, &EditorTopFrame::contextMenuRequested);
    connect(mode, &EditorModeFrame::expandRequested, this, &EditorTopFrame::onExpandRequested);
    connect(mode, &EditorModeFrame::collapseRequested, this, &EditorTopFrame::onCollapseRequested);
    m_topRow->layout()->addWidget(mode);
    m_modes.append(mode);
    if (QWidget* top = mode->topWidget()) {
        top->hide();
        m_secondRow->layout()->addWidget(top);
    }
    if (QWidget* left = mode->leftWidget()) {
        left->hide();
        // The left frame and its layout must exist before this bar is constructed. If either is
        // missing, the left widget stays hidden and is not placed in any layout.
        if (m_area && m_area->leftFrame() && m_area->leftFrame()->layout())
            m_area->leftFrame()->layout()->addWidget(left);
    }
}

// A null mode or the current one is ignored, so callers may pass an unchecked lookup or cast
// result, and a repeated request does not restart the mode.
void EditorTopFrame::setCurrentMode(EditorModeFrame* mode)
{
    if (!mode || mode == m_current)
        return;
    // No mode is current on the first call, from the constructor, so there is nothing to leave.
    // Later, open panels are rejected and the property widget is hidden before deactivate(), while
    // m_current still names the mode they belong to.
    if (m_current) {
        EditorPanel::rejectVisiblePanels();
        if (m_area)
            m_area->propertyBox()->hidePropertyWidget();
        m_current->deactivate();
    }
    for (EditorModeFrame* other : m_modes) {
        if (other != mode && other->topWidget())
            other->topWidget()->hide();
    }
    // Set before activate(), so that code run by the activation already gets the new mode from
    // currentMode().
    m_current = mode;
    mode->activate();
    if (QWidget* top = mode->topWidget())
        top->show();
}

// Gives null for an index outside the list: with three modes, mode(3) and mode(-1) are both null.
EditorModeFrame* EditorTopFrame::mode(int index) const
{
    return index >= 0 && index < m_modes.size() ? m_modes.at(index) : nullptr;
}

EditorBasicMode* EditorTopFrame::basicMode() const
{
    return qobject_cast<EditorBasicMode*>(mode(0));
}

EditorObjectMode* EditorTopFrame::objectMode() const
{
    return qobject_cast<EditorObjectMode*>(mode(1));
}

EditorBrushMode* EditorTopFrame::brushMode() const
{
    return qobject_cast<EditorBrushMode*>(mode(2));
}

// False means another mode is current and the paths were not touched, so the caller can use them
// otherwise. True says only that the object mode was given them, not that they loaded.
bool EditorTopFrame::addObjectFiles(const QStringList& paths)
{
    EditorObjectMode* objects = objectMode();
    if (!objects || m_current != objects)
        return false;
    objects->addFiles(paths);
    return true;
}

bool EditorTopFrame::addObjectImage(const QImage& image)
{
    EditorObjectMode* objects = objectMode();
    if (!objects || m_current != objects)
        return false;
    objects->addImage(image);
    return true;
}

void EditorTopFrame::setCurrentIndex(int index)
{
    // The upper bound is written out, not taken from the list; a fourth mode would need it raised.
    if (index < 0 || index > 2)
        return;
    setCurrentMode(mode(index));
}

// Returns true only when another mode was really left for the basic one, which lets a caller tell
// whether the request was used up.
bool EditorTopFrame::collapse()
{
    if (!m_current || m_current == mode(0))
        return false;
    setCurrentMode(mode(0));
    return true;
}

// Keeps the current mode and tells it that an image was opened; the other modes are not told.
void EditorTopFrame::resetMode()
{
    if (!m_current)
        return;
    m_current->imageOpened();
    if (m_area) {
        m_area->propertyBox()->hidePropertyWidget();
        if (m_area->view())
            m_area->view()->setFastMode(false);
    }
}

void EditorTopFrame::notifyImageChanged()
{
    if (m_current)
        m_current->imageChanged();
}

bool EditorTopFrame::hasVisibleDialog() const
{
    return m_current && m_current->isOverlayVisible();
}

bool EditorTopFrame::processShortcut(const QKeySequence& sequence)
{
    return m_current && m_current->handleShortcut(sequence);
}

// Goes to all modes, not just the current one, so that a mode entered later already has the
// setting.
void EditorTopFrame::setExtensionMode(bool on)
{
    for (EditorModeFrame* m : m_modes)
        m->setExtensionMode(on);
}

// Counts the row of mode bars only; a visible top widget in the second row adds nothing.
int EditorTopFrame::topStripHeight() const
{
    return m_topRow->height();
}

void EditorTopFrame::setImageName(QString name)
{
    for (EditorModeFrame* m : m_modes)
        m->setImageName(name);
}

void EditorTopFrame::setSourceEnabled(bool enabled)
{
    for (EditorModeFrame* m : m_modes)
        m->setSourceEnabled(enabled);
}

void EditorTopFrame::processVisibilityChange(bool visible)
{
    if (m_current)
        m_current->pageVisibilityChanged(visible);
}

void EditorTopFrame::processWindowMinimized()
{
    if (m_current)
        m_current->windowMinimized();
}

void EditorTopFrame::processWaitingVisibilityChanged(bool visible)
{
    if (m_current)
        m_current->waitingVisibilityChanged(visible);
}

void EditorTopFrame::processWaitingCancelRequested()
{
    if (m_current)
        m_current->waitingCancelRequested();
}

bool EditorTopFrame::compareImage(bool on, bool original)
{
    return m_current && m_current->compareImage(on, original);
}

void EditorTopFrame::onExpandRequested()
{
    // sender() is set only while a signal is being delivered. Called directly, this would cast
    // null, and setCurrentMode ignores that.
    setCurrentMode(qobject_cast<EditorModeFrame*>(sender()));
}

void EditorTopFrame::onCollapseRequested()
{
    setCurrentMode(mode(0));
}

// A click in the basic mode that hits an object selects it and moves on to the object mode; a
// click that hits nothing leaves the mode alone.
void EditorTopFrame::onBasicModeMouseClicked(QPointF scenePos)
{
    EditorObjectControlItem* layer = m_area ? m_area->objectItem() : nullptr;
    if (!layer || !layer->selectAt(scenePos, true))
        return;
    // The switch may drop the selection made in the basic mode; the object mode selects again.
    setCurrentIndex(1);
    if (layer->selectedItems().isEmpty())
        layer->selectAt(scenePos, true);
}

// The early return keeps a repeated call with the same document from connecting twice. Attaching
// does not refresh the bar by itself: name and enabled state follow with the next documentChanged.
void EditorTopFrame::attachDocument(EditorDocument* document)
{
    if (m_document == document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (!document)
        return;
    document->setModeAction(basicMode());
    connect(document, &EditorDocument::documentChanged, this, &EditorTopFrame::onDocumentChanged);
    if (m_area)
        connect(m_area->historyManager(), &HistoryManager::stateChanged, this, &EditorTopFrame::notifyImageChanged);
}

void EditorTopFrame::onDocumentChanged()
{
    // A missing document counts the same as one with a null image.
    const bool open = m_document && !m_document->document().image().isNull();
    setImageName(open ? m_document->fileName() : QString());
    // Without a photo a mode's tools have nothing to act on: the bar goes back to the basic
    // mode, whose buttons are off, as are the buttons that enter the others.
    if (!open)
        setCurrentMode(mode(0));
    // Comes after the possible switch to the basic mode, and resetMode() comes last, so
    // imageOpened() reaches the mode that stays current.
    setSourceEnabled(open);
    resetMode();
}
