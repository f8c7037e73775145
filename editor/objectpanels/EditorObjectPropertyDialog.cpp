/*
 * Builds the property panel for the objects selected on the canvas: a row of command buttons, an
 * anchor frame and one property frame per kind of object, built on first need. updateContent reads
 * the selection from the control item, hides the frames, then loads and shows the one that fits,
 * or returns false when nothing applies. Requests from the frames for a commit or an angle go on
 * to the control item, those for the fast mode to the view; changes made on the canvas come back
 * through the control item's signals. The add methods put the control item in touch mode 1 and let
 * the matching frame make the object.
 */
#include "editor/objectpanels/EditorObjectPropertyDialog.h"

#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/IconTools.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/objects/EditorObjectFilterItem.h"
#include "editor/objects/EditorObjectSmartItem.h"
#include "editor/objectpanels/EditorObjectAnchorPropFrame.h"
#include "editor/objectpanels/EditorObjectFilterPropFrame.h"
#include "editor/objectpanels/EditorObjectGlassPropFrame.h"
#include "editor/objectpanels/EditorObjectImagePropFrame.h"
#include "editor/objectpanels/EditorObjectShapePropFrame.h"
#include "editor/objectpanels/EditorObjectSmartPropFrame.h"
#include "editor/objectpanels/EditorObjectTextPropFrame.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectGlassItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// One entry of the command row; a null tip leaves the button without a tool tip.
struct CommandButton {
    const char* icon;
    const char* tip;
};

// The order must match the targets array in the constructor, which stores button i in the member
// at place i. The tips are only marked for translation here; tr looks them up when the buttons are
// built.
const CommandButton kButtons[6] = {
    {"common_delete", QT_TRANSLATE_NOOP("EditorObjectPropertyDialog", "delete")},
    {"object_layer_duplicate", QT_TRANSLATE_NOOP("EditorObjectPropertyDialog", "filecopy/duplicate")},
    {"object_layer_forward", QT_TRANSLATE_NOOP("EditorObjectPropertyDialog", "object/bringforward")},
    {"object_layer_backward", QT_TRANSLATE_NOOP("EditorObjectPropertyDialog", "object/sendbackward")},
    {"common_rotate270", nullptr},
    {"common_rotate90", nullptr},
};

// Room for the widest of the frames with any of its groups open: the panel keeps one width, so
// the docked column, and the canvas beside it, stay where they are.
constexpr int kPanelWidth = 300;

// These must equal what type() returns for each item class: updateContent picks the frame by them
// and casts the item without a further check.
constexpr int kShapeType = QGraphicsItem::UserType + 1;
constexpr int kTextType = QGraphicsItem::UserType + 2;
constexpr int kImageType = QGraphicsItem::UserType + 3;
constexpr int kGlassType = QGraphicsItem::UserType + 4;
constexpr int kFilterType = QGraphicsItem::UserType + 5;
constexpr int kSmartType = QGraphicsItem::UserType + 6;

// New objects come in touch mode; without a layer nothing is added.
template <typename Add>
EditorObjectItem* addInTouchMode(EditorObjectControlItem* control, Add add)
{
    // This test comes before add runs, so without a layer not even the frame that would make the
    // object is built.
    if (!control)
        return nullptr;
    // In mode 0 updateContent shows the creation tool and ignores the selection. The mode changes
    // before add runs, so an update during the insertion already looks at the selected objects.
    control->setTouchMode(1);
    return add();
}

} // namespace

EditorObjectPropertyDialog::EditorObjectPropertyDialog(EditorObjectControlItem* controlItem, const QString& groupName,
                                                       void* hostContext, QWidget* parent)
    : EditorCommonPropertyDialog(parent)
    , m_groupName(groupName)
    , m_hostContext(hostContext)
    , m_control(controlItem)
{
    // May stay null; prepareFrame then leaves the fast mode requests unconnected and
    // returnKeysToCanvas does nothing.
    m_view = controlItem ? controlItem->view() : nullptr;
    QVBoxLayout* content = contentLayout();
    content->setSpacing(4);
    content->setAlignment(Qt::AlignTop);

    m_buttonRow = new QFrame(this);
    auto* row = new QHBoxLayout(m_buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    content->addWidget(m_buttonRow, 0, Qt::AlignTop);
    // Addresses of the members, so that the loop can fill them in the order of kButtons.
    CoIconButton** targets[6] = {&m_deleteButton,   &m_duplicateButton, &m_forwardButton,
                               &m_backwardButton, &m_rotate270Button, &m_rotate90Button};
    for (int i = 0; i < 6; ++i) {
        const QString icon = QString::fromLatin1(kButtons[i].icon);
        auto* button = new CoIconButton(icon, m_buttonRow);
        button->useBoxColorSet();
        button->setStyleSheet(QStringLiteral("CoIconButton { qproperty-iconPosition: iconTop; }"));
        // Kept on the button because updateCommandButtons swaps the rotate icons for blank ones
        // and needs the name to bring them back.
        button->setProperty("_iconName", icon);
        if (kButtons[i].tip)
            button->setToolTip(tr(kButtons[i].tip));
        // The buttons share one slot, which tells them apart by sender().
        connect(button, &CoIconButton::clicked, this, &EditorObjectPropertyDialog::onCommandButtonClicked);
        row->addWidget(button);
        *targets[i] = button;
    }
    row->addSpacing(8);
    m_moreButton = new CoIconButton(m_buttonRow);
    m_moreButton->setText(QStringLiteral("..."));
    m_moreButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(m_moreButton, &CoIconButton::clicked, this, &EditorObjectPropertyDialog::onCommandButtonClicked);
    row->addWidget(m_moreButton);

    // Unlike the other frames this one is built at once, so later code uses it without a null
    // test. It does not pass through prepareFrame, and only its commit request is connected.
    m_anchorFrame = new EditorObjectAnchorPropFrame(this);
    m_anchorFrame->setVisible(m_anchoringEnabled);
    content->addWidget(m_anchorFrame);
    disableButtonFocus(m_anchorFrame);
    connect(m_anchorFrame, &EditorObjectAnchorPropFrame::requestCommitStateChange, this,
            &EditorObjectPropertyDialog::onCommitStateChangeRequested);

    if (m_control) {
        connect(m_control, &EditorObjectControlItem::anchorChanged, this, &EditorObjectPropertyDialog::onAnchorChanged);
        connect(m_control, &EditorObjectControlItem::angleChanged, this, &EditorObjectPropertyDialog::onAngleChanged);
        connect(m_control, &EditorObjectControlItem::objectContextMenuRequested, this,
                &EditorObjectPropertyDialog::onObjectContextMenuRequested);
    }
    // An empty selection puts the row in its disabled state, with blank rotate buttons, until the
    // first updateContent.
    updateCommandButtons(QList<EditorObjectItem*>());
    // Must be set before keepPanelWidth, which takes the larger of this value and the content's
    // minimum.
    m_panelWidth = kPanelWidth;
    keepPanelWidth();
}

// The frames are child widgets and are deleted by the base destructors after this body, so the
// prototype still exists while the layer lets go of it.
EditorObjectPropertyDialog::~EditorObjectPropertyDialog()
{
    // The shape frame owns the prototypes the layer may still draw from.
    if (m_control && m_shapeFrame)
        m_control->setInsertTemplate(QString(), nullptr);
}

// The flag also decides whether updateContent gives the anchor frame an item and whether
// onAnchorChanged does anything. Switching it on only shows the frame; the item comes with the
// next updateContent.
void EditorObjectPropertyDialog::setAnchoringEnabled(bool enabled)
{
    m_anchoringEnabled = enabled;
    m_anchorFrame->setVisible(enabled);
}

// The value is stored as well as passed on, because the shape frame may not exist yet;
// newShapeFrame applies it when it does.
void EditorObjectPropertyDialog::setBasicFiguresInPicker(bool enabled)
{
    m_basicFiguresInPicker = enabled;
    if (m_shapeFrame)
        m_shapeFrame->setBasicFiguresInPicker(enabled);
}

// Stored for the same reason as the picker setting: textFrame applies it to a frame built later.
void EditorObjectPropertyDialog::setTextTagsEnabled(bool enabled)
{
    m_textTagsEnabled = enabled;
    if (m_textFrame)
        m_textFrame->setTagButtonVisible(enabled);
}

// Common set-up for a newly built frame, returned so that a getter can build, prepare and store it
// in one expression. It is a template because the signals are named through the concrete class, so
// each Frame must have these four.
template <typename Frame>
Frame* EditorObjectPropertyDialog::prepareFrame(Frame* frame)
{
    if (frame->layout())
        frame->layout()->setContentsMargins(0, 0, 0, 4);
    // Hidden explicitly before it enters the layout, since Qt otherwise shows a widget added under
    // a visible parent. The frame appears only once updateContent has loaded it.
    frame->hide();
    disableButtonFocus(frame);
    if (m_view) {
        connect(frame, &Frame::requestEnterFastMode, m_view, &GraphicsView::enterFastMode);
        connect(frame, &Frame::requestLeaveFastMode, m_view, &GraphicsView::leaveFastMode);
    }
    connect(frame, &Frame::requestCommitStateChange, this, &EditorObjectPropertyDialog::onCommitStateChangeRequested);
    connect(frame, &Frame::requestChangeAngle, this, &EditorObjectPropertyDialog::onChangeAngleRequested);
    // The frames stack in the order they were first needed, which does not show because
    // updateContent leaves at most one of them visible.
    contentLayout()->addWidget(frame, 0, Qt::AlignTop);
    return frame;
}

// Builds the frame on the first call and returns the same one afterwards, as the getters below do.
// The last argument, false, tells this frame from the one for several objects.
EditorObjectTextPropFrame* EditorObjectPropertyDialog::textFrame()
{
    if (!m_textFrame) {
        m_textFrame = new EditorObjectTextPropFrame(m_groupName, m_hostContext, this, false);
        m_textFrame->setTagButtonVisible(m_textTagsEnabled);
        prepareFrame(m_textFrame);
    }
    return m_textFrame;
}

EditorObjectImagePropFrame* EditorObjectPropertyDialog::imageFrame()
{
    if (!m_imageFrame)
        m_imageFrame = prepareFrame(new EditorObjectImagePropFrame(m_groupName, m_hostContext, this, false));
    return m_imageFrame;
}

// Both shape frames are made here, so each starts with the current picker setting, whenever it is
// built.
EditorObjectShapePropFrame* EditorObjectPropertyDialog::newShapeFrame(bool multi)
{
    auto* frame = new EditorObjectShapePropFrame(m_groupName, m_hostContext, this, multi);
    frame->setBasicFiguresInPicker(m_basicFiguresInPicker);
    return prepareFrame(frame);
}

EditorObjectShapePropFrame* EditorObjectPropertyDialog::shapeFrame()
{
    if (!m_shapeFrame)
        m_shapeFrame = newShapeFrame(false);
    return m_shapeFrame;
}

EditorObjectGlassPropFrame* EditorObjectPropertyDialog::glassFrame()
{
    if (!m_glassFrame)
        m_glassFrame = prepareFrame(new EditorObjectGlassPropFrame(m_groupName, m_hostContext, this));
    return m_glassFrame;
}

EditorObjectFilterPropFrame* EditorObjectPropertyDialog::filterFrame()
{
    if (!m_filterFrame)
        m_filterFrame = prepareFrame(new EditorObjectFilterPropFrame(m_groupName, m_control, this));
    return m_filterFrame;
}

EditorObjectSmartPropFrame* EditorObjectPropertyDialog::smartFrame()
{
    if (!m_smartFrame)
        m_smartFrame = prepareFrame(new EditorObjectSmartPropFrame(m_groupName, this));
    return m_smartFrame;
}

// A second instance of the text frame, for two or more selected text objects. The multi frames are
// left out of forSingleFrames, so they get no saveLastState, updateState or angle calls.
EditorObjectTextPropFrame* EditorObjectPropertyDialog::multiTextFrame()
{
    if (!m_multiTextFrame)
        m_multiTextFrame = prepareFrame(new EditorObjectTextPropFrame(m_groupName, m_hostContext, this, true));
    return m_multiTextFrame;
}

EditorObjectShapePropFrame* EditorObjectPropertyDialog::multiShapeFrame()
{
    if (!m_multiShapeFrame)
        m_multiShapeFrame = newShapeFrame(true);
    return m_multiShapeFrame;
}

EditorObjectImagePropFrame* EditorObjectPropertyDialog::multiImageFrame()
{
    if (!m_multiImageFrame)
        m_multiImageFrame = prepareFrame(new EditorObjectImagePropFrame(m_groupName, m_hostContext, this, true));
    return m_multiImageFrame;
}

// The frames built so far, single and multi. A new kind of frame must be added here too, or
// updateContent will not hide it when the selection changes. The casts give the braced list one
// common element type.
QList<QWidget*> EditorObjectPropertyDialog::existingFrames() const
{
    QList<QWidget*> list;
    for (QWidget* frame : {static_cast<QWidget*>(m_textFrame), static_cast<QWidget*>(m_imageFrame),
                           static_cast<QWidget*>(m_shapeFrame), static_cast<QWidget*>(m_glassFrame),
                           static_cast<QWidget*>(m_filterFrame), static_cast<QWidget*>(m_smartFrame),
                           static_cast<QWidget*>(m_multiTextFrame), static_cast<QWidget*>(m_multiShapeFrame),
                           static_cast<QWidget*>(m_multiImageFrame)})
        if (frame)
            list.append(frame);
    return list;
}

// Tests isHidden, the frame's own flag, because isVisible would also be false while the whole
// panel is not on screen. Returns null when no frame is shown, as for a selection of mixed kinds.
QWidget* EditorObjectPropertyDialog::visibleFrame() const
{
    for (QWidget* frame : existingFrames())
        if (!frame->isHidden())
            return frame;
    return nullptr;
}

// Calls f with each single-object frame built so far, shown or not, under its concrete type. What
// f calls must therefore exist in all six classes, which need not share it through a base.
template <typename F>
void EditorObjectPropertyDialog::forSingleFrames(F f)
{
    if (m_textFrame)
        f(m_textFrame);
    if (m_imageFrame)
        f(m_imageFrame);
    if (m_shapeFrame)
        f(m_shapeFrame);
    if (m_glassFrame)
        f(m_glassFrame);
    if (m_filterFrame)
        f(m_filterFrame);
    if (m_smartFrame)
        f(m_smartFrame);
}

// A frame that was not needed yet has no state to save and is not built for it.
void EditorObjectPropertyDialog::saveLastState()
{
    forSingleFrames([](auto* frame) { frame->saveLastState(); });
}

void EditorObjectPropertyDialog::keepPanelWidth()
{
    // Wider only when a large font leaves the shown frame no room, and never narrower again.
    QWidget* content = contentLayout()->parentWidget();
    // Starting at 300, a frame that needs 340 widens the panel to 340, and a later one that needs
    // 280 leaves it at 340.
    m_panelWidth = qMax(m_panelWidth, content->minimumSizeHint().width());
    content->setFixedWidth(m_panelWidth);
}

// Brings the panel in line with the control item: first the tool of mode 0, then one selected
// object, then several. True means the panel has a title to show, though a mixed selection has no
// frame below it; false means there is nothing to show.
bool EditorObjectPropertyDialog::updateContent()
{
    if (!m_control)
        return false;
    // Runs on every return below, after the new frame has been shown, so that its minimum width is
    // measured too.
    const auto widen = qScopeGuard([this] { keepPanelWidth(); });
    const QList<EditorObjectItem*> selection = m_control->selectedItems();
    updateCommandButtons(selection);
    // Cleared first, so that the anchor frame does not hold on to the earlier object when the
    // selection is empty, has several objects or gives way to a tool. Only a single selection sets
    // it again.
    if (m_anchoringEnabled)
        m_anchorFrame->setItem(nullptr);
    for (QWidget* frame : existingFrames())
        frame->hide();

    // With the tool name "shape:arrow", the part after the six characters of the prefix, "arrow",
    // names the prototype. Any tool without this prefix has no panel.
    if (m_control->touchMode() == 0) {
        const QString prefix = QStringLiteral("shape:");
        if (!m_creationTool.startsWith(prefix))
            return false;
        EditorObjectShapeItem* prototype = shapeFrame()->templateItem(m_creationTool.mid(prefix.size()));
        // Handed over before the null test, so that a name without a prototype also replaces the
        // template of the earlier tool.
        m_control->setInsertTemplate(QStringLiteral("shape"), prototype);
        if (!prototype)
            return false;
        // The frame edits the prototype itself as its only item, so a change in the panel applies
        // to what is drawn next.
        m_shapeFrame->setItems({prototype});
        m_shapeFrame->show();
        setTitle(prototype->title(), QString());
        return true;
    }

    if (selection.size() == 1) {
        EditorObjectItem* item = selection.first();
        if (m_anchoringEnabled)
            m_anchorFrame->setItem(item);
        QWidget* frame = nullptr;
        QString help;
        switch (item->type()) {
        case kTextType:
            // The getter builds the frame if needed, which is why the member can be used directly
            // on the next line. The other cases rely on the same order.
            textFrame()->setItems(selection);
            frame = m_textFrame;
            help = QStringLiteral("editor_text");
            break;
        case kImageType:
            imageFrame()->setItems(selection);
            frame = m_imageFrame;
            break;
        case kShapeType:
            shapeFrame()->setItems(selection);
            frame = m_shapeFrame;
            break;
        case kGlassType:
            glassFrame()->setItem(static_cast<EditorObjectGlassItem*>(item));
            frame = m_glassFrame;
            help = QStringLiteral("editor_magnifier");
            break;
        case kFilterType:
            filterFrame()->setItem(static_cast<EditorObjectFilterItem*>(item));
            frame = m_filterFrame;
            break;
        case kSmartType:
            smartFrame()->setItem(static_cast<EditorObjectSmartItem*>(item));
            frame = m_smartFrame;
            break;
        // A kind without a frame shows no panel, but the command buttons have already been set for
        // it above.
        default:
            return false;
        }
        frame->show();
        setTitle(item->title(), help);
        return true;
    }

    if (selection.size() >= 2) {
        // The plain title, replaced below when the objects are all of one kind that has a multi
        // frame.
        setTitle(tr("object/figureselect"), QString());
        const int type = selection.first()->type();
        // Every object is compared with the first one; a single different type makes this false
        // for good.
        bool same = true;
        for (EditorObjectItem* item : selection)
            same = same && item->type() == type;
        // The count replaces the %1 of the translated text, so three objects put a 3 between the
        // brackets.
        const QString suffix =
            QStringLiteral("  (") + tr("object/nobjectsfmt").arg(selection.size(), 0, 10, QLatin1Char(' ')) +
            QStringLiteral(")");
        QWidget* frame = nullptr;
        // Only text, shape and image have a frame for several objects. Two magnifiers, say, match
        // none of these branches and are treated like mixed kinds.
        if (same && type == kTextType) {
            multiTextFrame()->setItems(selection);
            frame = m_multiTextFrame;
            setTitle(selection.first()->title() + suffix, QStringLiteral("editor_text"));
        } else if (same && type == kShapeType) {
            multiShapeFrame()->setItems(selection);
            frame = m_multiShapeFrame;
            setTitle(tr("object/figureselect") + suffix, QString());
        } else if (same && type == kImageType) {
            multiImageFrame()->setItems(selection);
            frame = m_multiImageFrame;
            setTitle(tr("object/image") + suffix, QString());
        }
        // Mixed kinds keep the plain title set above: the count belongs to a frame that edits them all.
        if (frame)
            frame->show();
        return true;
    }
    // Reached with nothing selected outside mode 0.
    return false;
}

// Tells whether count more objects stay within the limit; a limit of zero or less means there is
// none. With a limit of 10 and 8 objects, two copies fit (10) and three do not (11). With a limit
// set, m_control must not be null, which the caller ensures by asking only when it counts a
// selected object.
bool EditorObjectPropertyDialog::duplicateFits(int count) const
{
    return m_maxObjectCount <= 0 || m_control->objectItems(false).size() + count <= m_maxObjectCount;
}

// Sets the row for the given selection, which may be empty.
void EditorObjectPropertyDialog::updateCommandButtons(const QList<EditorObjectItem*>& selection)
{
    // In mode 0 the count is taken as zero, so the buttons stay off even if objects are still
    // selected.
    const int n = (!m_control || m_control->touchMode() == 0) ? 0 : selection.size();
    bool rotate = false;
    if (n >= 1) {
        m_deleteButton->setEnabled(true);
        m_duplicateButton->setEnabled(duplicateFits(n));
        // The last selected object is compared with the top one and the first with the bottom one,
        // so the list has to run in stacking order, lowest first.
        m_forwardButton->setEnabled(selection.last() != m_control->topObject(true));
        m_backwardButton->setEnabled(selection.first() != m_control->bottomObject(true));
        m_moreButton->setEnabled(true);
        // Rotation by button is for one object that is not a line; two or more objects also switch
        // it off.
        rotate = n == 1 && !selection.first()->isLine();
    } else {
        for (CoIconButton* button :
             {m_deleteButton, m_duplicateButton, m_forwardButton, m_backwardButton, m_moreButton})
            button->setEnabled(false);
    }
    for (CoIconButton* button : {m_rotate270Button, m_rotate90Button}) {
        button->setEnabled(rotate);
        if (rotate) {
            button->setIconName(button->property("_iconName").toString());
        } else {
            // The button stays in the row with an empty picture, so the ones beside it do not
            // move. A new QPixmap has undefined content until it is filled.
            QPixmap blank(24, 24);
            blank.fill(Qt::transparent);
            button->setIconPixmaps(blank, blank, QSize());
        }
    }
}

// Handles the whole row. The selection is read afresh at the click, and nothing happens if it is
// empty.
void EditorObjectPropertyDialog::onCommandButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button || !m_control)
        return;
    clearHoverState(button);
    const QList<EditorObjectItem*> selection = m_control->selectedItems();
    if (selection.isEmpty())
        return;
    if (button == m_deleteButton) {
        m_control->removeItems(selection);
    } else if (button == m_duplicateButton) {
        m_control->duplicateObjects(selection);
        // The copy is selected on the canvas, where the next keys (nudging, deleting) belong.
        returnKeysToCanvas();
    } else if (button == m_forwardButton) {
        m_control->moveSelectionLayer(1);
        // Moving changes the place in the stack but not the selection, so the row is refreshed
        // here: an object that has reached the top switches the forward button off.
        updateCommandButtons(selection);
    } else if (button == m_backwardButton) {
        m_control->moveSelectionLayer(-1);
        updateCommandButtons(selection);
    } else if (button == m_rotate270Button) {
        m_control->rotateSelection(270);
    } else if (button == m_rotate90Button) {
        m_control->rotateSelection(90);
    } else if (button == m_moreButton) {
        clearHoverState(button);
        // The menu opens at the lower left corner of the button, turned into screen coordinates.
        showContextMenuForSelection(button->mapToGlobal(button->rect().bottomLeft()));
        // Closed with or without an entry, the menu leaves the selection on the canvas.
        returnKeysToCanvas();
    }
}

void EditorObjectPropertyDialog::returnKeysToCanvas()
{
    // The click made this window active and put the keys in its first box.
    if (m_view) {
        // The window is activated first, because a widget has the keyboard focus only while its
        // window is the active one.
        m_view->activateWindow();
        m_view->setFocus(Qt::OtherFocusReason);
    }
}

// An anchor changed on the canvas: the anchor frame reads it again, then the single frames built
// so far bring their state up to date.
void EditorObjectPropertyDialog::onAnchorChanged()
{
    if (!m_anchoringEnabled)
        return;
    m_anchorFrame->refresh();
    forSingleFrames([](auto* frame) { frame->updateState(); });
}

// Passes an angle set on the canvas to the single frames. They should show it without asking for
// it again, since such a request would go through onChangeAngleRequested back to the control item.
void EditorObjectPropertyDialog::onAngleChanged(qreal angle)
{
    forSingleFrames([angle](auto* frame) { frame->onAngleChanged(angle); });
}

void EditorObjectPropertyDialog::onObjectContextMenuRequested(QPoint globalPos)
{
    showContextMenuForSelection(globalPos);
}

// The other direction: an angle entered in a frame is applied to the selection.
void EditorObjectPropertyDialog::onChangeAngleRequested(double angle)
{
    if (m_control)
        m_control->setSelectionAngle(angle);
}

// The commit requests of the anchor frame and of the property frames all end here, and the control
// item commits the change.
void EditorObjectPropertyDialog::onCommitStateChangeRequested()
{
    if (m_control)
        m_control->commitChange();
}

bool EditorObjectPropertyDialog::event(QEvent* event)
{
    // Closing the panel also drops the selection. The event is not consumed here and still goes to
    // the base class.
    if (event->type() == QEvent::Close && m_control)
        m_control->clearSelection();
    // A key press reaches this point from a child only if the child ignored it, so a control that
    // uses Escape itself keeps it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        // close() sends a Close event back through this method, and that is where the selection is
        // cleared.
        close();
        return true;
    }
    return EditorCommonPropertyDialog::event(event);
}

// Returns what the text frame made, or null without a layer. The frame is built inside the lambda,
// thus only once the layer is known to exist.
EditorObjectItem* EditorObjectPropertyDialog::addTextObject()
{
    return addInTouchMode(m_control, [&] { return textFrame()->addTextObject(m_control); });
}

// Does the steps of addInTouchMode itself, since that helper returns one object and this method a
// list, empty when there is no layer or nothing was added.
QList<EditorObjectItem*> EditorObjectPropertyDialog::addImageObjects()
{
    QList<EditorObjectItem*> result;
    if (!m_control)
        return result;
    m_control->setTouchMode(1);
    QList<EditorObjectImageItem*> added;
    imageFrame()->addImageObjects(added, m_control);
    // Copied one by one because a QList of image item pointers does not convert to a QList of base
    // pointers.
    for (EditorObjectImageItem* item : added)
        result.append(item);
    return result;
}

EditorObjectItem* EditorObjectPropertyDialog::addImageObject()
{
    return addInTouchMode(m_control, [&] { return imageFrame()->addImageObject(m_control); });
}

EditorObjectItem* EditorObjectPropertyDialog::addImageObjectFromFile(const QString& filePath)
{
    // The lambda captures by reference, which holds because addInTouchMode runs it before
    // returning and does not keep it.
    return addInTouchMode(m_control, [&] { return imageFrame()->addImageObjectFromFile(m_control, filePath); });
}

EditorObjectItem* EditorObjectPropertyDialog::addImageObjectFromImage(const QImage& image)
{
    return addInTouchMode(m_control, [&] { return imageFrame()->addImageObjectFromImage(m_control, image); });
}

// Goes through the image frame, like the other image sources.
EditorObjectItem* EditorObjectPropertyDialog::addClipboardObject()
{
    return addInTouchMode(m_control, [&] { return imageFrame()->addClipboardObject(m_control); });
}

// The anchor widget and the offsets go to the frame unchanged, as in addFigureObject.
EditorObjectItem* EditorObjectPropertyDialog::addStickerObject(QWidget* anchor, int dx, int dy)
{
    return addInTouchMode(m_control, [&] { return imageFrame()->addStickerObject(m_control, anchor, dx, dy); });
}

EditorObjectItem* EditorObjectPropertyDialog::addFigureObject(QWidget* anchor, int dx, int dy)
{
    return addInTouchMode(m_control, [&] { return shapeFrame()->addFigureObject(m_control, anchor, dx, dy); });
}

// Unlike stickers and figures, this one and addFilterObject take two alignments instead of
// offsets; both are passed on as plain integers.
EditorObjectItem* EditorObjectPropertyDialog::addSmartObject(QWidget* anchor, int anchorAlignment, int popupAlignment)
{
    return addInTouchMode(m_control, [&] {
        return smartFrame()->addObject(m_control, anchor, anchorAlignment, popupAlignment);
    });
}

EditorObjectItem* EditorObjectPropertyDialog::addFilterObject(QWidget* anchor, int anchorAlignment,
                                                              int popupAlignment)
{
    return addInTouchMode(m_control, [&] {
        return filterFrame()->addObject(m_control, anchor, anchorAlignment, popupAlignment);
    });
}

// The magnifier is the glass kind of object, so the glass frame makes it and later shows its
// properties.
EditorObjectItem* EditorObjectPropertyDialog::addMagnifierObject()
{
    return addInTouchMode(m_control, [&] { return glassFrame()->addGlassObject(m_control); });
}
