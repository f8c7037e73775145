/*
 * Runs the editing mode in which objects lie over the photo as a separate layer until they are
 * merged into its pixels. The layer belongs to the work area; this class turns button clicks into
 * calls on a floating property dialog, which creates the objects, and passes scene input on to the
 * layer. The layer's signals come back as history entries, dialog placement and button states. The
 * dialog, tool strip and layer list are made on first request, so code here copes with their
 * absence. A merge renders photo and objects into one image and records what replay needs to
 * repeat it on another source.
 */
#include "editor/shell/modes/EditorObjectMode.h"


#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/IconTools.h"
#include "editor/area/EditorArea.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/document/EditorDocument.h"
#include "editor/objectpanels/EditorObjectImagePropFrame.h"
#include "editor/objectpanels/EditorObjectLayerFrame.h"
#include "editor/objectpanels/EditorObjectMergeDialog.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorModeContentFrame.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>

#include <memory>

namespace {

// Returns the key itself when no installed translator knows it, so a missing translation shows up
// as the raw key. The key must not be null, which is why the shape table is checked before
// calling.
QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

QFrame* makeSeparator(QWidget* parent)
{
    auto* separator = new QFrame(parent);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::VLine);
    return separator;
}

// The anchor and picker alignments of the insert pickers: bottom centre and top centre.
constexpr int AnchorAlignment = Qt::AlignBottom | Qt::AlignHCenter;
constexpr int PickerAlignment = Qt::AlignTop | Qt::AlignHCenter;

} // namespace

// The layer is borrowed from the area and stays null without one; the methods that use it test for
// that.
EditorObjectMode::EditorObjectMode(EditorArea* area, QWidget* parent)
    : EditorModeFrame(area, parent)
    , m_layer(area ? area->objectItem() : nullptr)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_contentFrame = new EditorModeContentFrame(this);
    m_contentFrame->setObjectName(QStringLiteral("content"));
    layout->addWidget(m_contentFrame);

    m_insertButton = makeButton(QStringLiteral("editor_insert"), text("editor/insert").toUpper(), m_contentFrame);
    auto* expanded = new QFrame(m_contentFrame);
    expanded->setObjectName(QStringLiteral("expanded"));
    auto* expandedLayout = new QHBoxLayout(expanded);
    expandedLayout->setContentsMargins(0, 0, 0, 0);
    expandedLayout->setSpacing(0);
    m_stickerButton = makeButton(QStringLiteral("object_sticker"), text("object/sticker").toUpper(), expanded);
    m_imageButton = makeButton(QStringLiteral("object_image"), text("object/image").toUpper(), expanded);
    m_textButton = makeButton(QStringLiteral("object_text"), text("object/text").toUpper(), expanded);
    m_figureButton = makeButton(QStringLiteral("object_figure"), text("object/figure").toUpper(), expanded);
    m_magnifierButton = makeButton(QStringLiteral("object_magnifier"), text("object/magnifier").toUpper(), expanded);
    m_filterButton = makeButton(QStringLiteral("object_mosaic"), text("filter/filter").toUpper(), expanded);
    for (CoIconButton* button :
         {m_stickerButton, m_imageButton, m_textButton, m_figureButton, m_magnifierButton, m_filterButton})
        expandedLayout->addWidget(button);
    // Outside testing mode the smart button is never made and its pointer stays null.
    if (isTestingMode()) {
        m_smartButton = makeButton(QStringLiteral("object_smart"), text("object/smart.short").toUpper(), expanded);
        // The long name goes into a tooltip only where the translation really shortens the
        // caption; otherwise the tooltip would just repeat it.
        if (text("object/smart") != text("object/smart.short"))
            m_smartButton->setToolTip(text("object/smart"));
        expandedLayout->addWidget(m_smartButton);
    }
    // activate() shows the second of these widgets, the row of object buttons, and deactivate()
    // goes back to the first, the single insert button.
    m_contentFrame->setWidgets(m_insertButton, expanded);

    if (m_layer) {
        connect(m_layer, &EditorObjectControlItem::touchModeChanged, this, &EditorObjectMode::onTouchModeChanged);
        connect(m_layer, &EditorObjectControlItem::stateChanged, this, &EditorObjectMode::onStateChanged);
        connect(m_layer, &EditorObjectControlItem::selectionChanged, this, &EditorObjectMode::onSelectionChanged);
        connect(m_layer, &EditorObjectControlItem::contextMenuRequested, this, &EditorObjectMode::contextMenuRequested);
    }
}

EditorObjectMode::~EditorObjectMode()
{
    // The dialog is a child of the window, not of the mode. Files it still reads die with it;
    // the page around is going too, so its overlay is left alone.
    m_converting = false;
    // Connections to this object still work inside the destructor body. If the image frame goes
    // with the dialog, its destroyed signal still runs the handler from waitForImageFiles(), and
    // the flag cleared above makes that handler return without touching the overlay.
    delete m_propertyDialog;
    // The layer list was given the window as its parent as well, so it would outlive the mode if
    // it were not deleted here.
    delete m_layerFrame;
}

// Every button made here shares one slot, which tells them apart by sender. A new button therefore
// also needs a branch in onButtonClicked().
CoIconButton* EditorObjectMode::makeButton(const QString& icon, const QString& caption, QWidget* parent)
{
    auto* button = new CoIconButton(icon, parent);
    if (!caption.isEmpty())
        button->setText(caption);
    button->setProperty("_style", QStringLiteral("menu"));
    connect(button, &QAbstractButton::clicked, this, &EditorObjectMode::onButtonClicked);
    return button;
}

// The list holds no null entries: six buttons normally, seven when the smart button exists.
QList<CoIconButton*> EditorObjectMode::expandedButtons() const
{
    QList<CoIconButton*> buttons{m_stickerButton, m_imageButton,     m_textButton,
                                 m_figureButton,  m_magnifierButton, m_filterButton};
    if (m_smartButton)
        buttons.append(m_smartButton);
    return buttons;
}

// Builds the strip once and hands out the same widget afterwards. Until the first call the layers,
// select and close buttons are null and the list of shape buttons is empty.
QWidget* EditorObjectMode::topWidget()
{
    if (m_toolStrip)
        return m_toolStrip;
    m_toolStrip = new QFrame(this);
    m_toolStrip->setObjectName(QStringLiteral("modeBottomFrame"));
    m_toolStrip->setProperty("_mode", QStringLiteral("object"));
    auto* layout = new QHBoxLayout(m_toolStrip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_layersButton = new CoIconButton(QStringLiteral("object_layer"), m_toolStrip);
    m_layersButton->setText(text("object/layers"));
    m_layersButton->setProperty("_style", QStringLiteral("menu"));
    m_layersButton->setIconPosition(CoIconButton::iconTop);
    m_layersButton->setCheckable(true);
    // Uses toggled, not clicked, so that the layer list also follows a check state set from code.
    connect(m_layersButton, &QAbstractButton::toggled, this, &EditorObjectMode::onLayerButtonToggled);
    layout->addWidget(m_layersButton);
    layout->addWidget(makeSeparator(m_toolStrip));
    layout->addStretch(1);

    auto addTool = [&](const QString& icon, const QString& caption, const QString& type) {
        auto* button = new CoIconButton(icon, m_toolStrip);
        if (!caption.isEmpty())
            button->setText(caption);
        button->setProperty("_style", QStringLiteral("menu"));
        button->setProperty("_type", type);
        button->setIconPosition(CoIconButton::iconTop);
        button->setCheckable(true);
        // Uses clicked, not toggled: updateShapeButtons() sets the check states from code, and
        // with toggled each of those would come back as another choice of tool.
        connect(button, &QAbstractButton::clicked, this, &EditorObjectMode::onShapeButtonClicked);
        layout->addWidget(button);
        return button;
    };
    m_figureSelectButton =
        addTool(QStringLiteral("object_selectionmode"), text("object/figureselect").toUpper(), QStringLiteral("touchMode"));
    // The type is both the button's identity and the tool name given to the dialog. A null key
    // leaves the button with its icon alone, as for "shape:rect".
    const struct {
        const char* icon;
        const char* key;
        const char* type;
    } shapes[] = {{"object_arrow", "object/arrow", "shape:arrow"},
                  {"object_line", "object/line", "shape:line"},
                  {"object_box", nullptr, "shape:rect"},
                  {"object_filledbox", nullptr, "shape:rect-fill"},
                  {"object_roundedbox", nullptr, "shape:roundedrect"},
                  {"object_filledroundedbox", nullptr, "shape:roundedrect-fill"},
                  {"object_circle", nullptr, "shape:ellipse"},
                  {"object_filledcircle", nullptr, "shape:ellipse-fill"}};
    for (const auto& shape : shapes)
        m_shapeButtons.append(addTool(QLatin1String(shape.icon), shape.key ? text(shape.key).toUpper() : QString(),
                                      QLatin1String(shape.type)));
    layout->addWidget(makeSeparator(m_toolStrip));
    m_closeButton = new CoIconButton(QStringLiteral("common_close"), m_toolStrip);
    m_closeButton->setProperty("_style", QStringLiteral("tool"));
    connect(m_closeButton, &QAbstractButton::clicked, this, &EditorObjectMode::onButtonClicked);
    layout->addWidget(m_closeButton);
    // Touch mode 1 is the selecting state and 0 the drawing state, as updateShapeButtons() sets
    // them. Without a layer the strip starts out as selecting.
    m_figureSelectButton->setChecked(!m_layer || m_layer->touchMode() == 1);
    return m_toolStrip;
}

// The list is parented to the window, not to this mode, so hiding or deleting the mode does not
// take it along; deactivate() and the destructor do that themselves.
QWidget* EditorObjectMode::leftWidget()
{
    if (!m_layerFrame) {
        m_layerFrame = new EditorObjectLayerFrame(m_layer, window());
        connect(m_layerFrame, &EditorObjectLayerFrame::mergeRequested, this, &EditorObjectMode::onLayerMergeRequested);
        connect(m_layerFrame, &EditorObjectLayerFrame::contextMenuRequested, this,
                &EditorObjectMode::onLayerContextMenuRequested);
    }
    return m_layerFrame;
}

// The dialog is made hidden and then kept for the life of the mode, so its two merge signals are
// connected just once. Callers that must not create it test m_propertyDialog instead.
EditorObjectPropertyDialog* EditorObjectMode::ensurePropertyDialog()
{
    if (m_propertyDialog)
        return m_propertyDialog;
    m_propertyDialog =
        new EditorObjectPropertyDialog(m_layer, QStringLiteral("Editor"), area() ? area()->page() : nullptr, window());
    if (area())
        m_propertyDialog->setDockFrame(area()->dockFrame());
    m_propertyDialog->hide();
    connect(m_propertyDialog, &EditorObjectPropertyDialog::mergeRequested, this,
            &EditorObjectMode::onLayerMergeRequested);
    connect(m_propertyDialog, &EditorObjectPropertyDialog::mergeSelectedRequested, this,
            &EditorObjectMode::onLayerMergeSelectedRequested);
    return m_propertyDialog;
}

// Puts the dialog below the mode's bars and creates it if need be. Does nothing while another mode
// is current, so signals from the layer cannot bring the dialog up then.
void EditorObjectMode::placeDialog()
{
    if (!isActive() || !area())
        return;
    EditorObjectPropertyDialog* dialog = ensurePropertyDialog();
    const int stripHeight = m_toolStrip ? m_toolStrip->height() : 0;
    // The lower edge of both bars in the area's coordinates, which requires the area to be an
    // ancestor of this widget. With the mode 10 pixels down in the area, a strip of 60 and a
    // height of 40, y is 110 and the dialog is offset by 118.
    const int y = mapTo(area(), QPoint(0, stripHeight + height())).y();
    dialog->setPlacement(area(), Qt::AlignTop | Qt::AlignRight, QPointF(0.3, 0.0), QPoint(0, y + 8));
    QPointer<EditorObjectPropertyDialog> guard(dialog);
    // The refresh runs later from the event loop. The dialog is the timer's context object, so
    // deleting it first cancels the call.
    QTimer::singleShot(100, dialog, [guard] {
        if (guard)
            guard->refresh();
    });
}

// ---- life cycle ----

void EditorObjectMode::activate()
{
    // The base comes first because placeDialog() below does nothing until isActive() is true, and
    // that flag is private to the base.
    EditorModeFrame::activate();
    m_contentFrame->showSecond();
    setPanMode(false);
    if (m_layer) {
        m_layer->activate();
        if (m_figureSelectButton)
            m_figureSelectButton->setChecked(m_layer->touchMode() == 1);
    }
    // deactivate() hides the list without unchecking the button, so the button still remembers
    // whether the list was open and brings it back here.
    if (m_layerFrame && m_layersButton)
        m_layerFrame->setVisible(m_layersButton->isChecked());
    ensurePropertyDialog()->attachToDock(true);
    placeDialog();
}

// Undoes activate() with the base called last. The dialog and the layer list are only hidden, so
// both are there again when the mode returns.
void EditorObjectMode::deactivate()
{
    if (m_layer)
        m_layer->deactivate();
    if (m_propertyDialog) {
        m_propertyDialog->attachToDock(false);
        m_propertyDialog->saveLastState();
        m_propertyDialog->hide();
    }
    if (m_layerFrame)
        m_layerFrame->hide();
    m_contentFrame->showFirst();
    EditorModeFrame::deactivate();
}

void EditorObjectMode::imageOpened()
{
    if (m_layer)
        m_layer->activate();
}

bool EditorObjectMode::isOverlayVisible() const
{
    return m_propertyDialog && m_propertyDialog->isVisible();
}

// Showing the page goes through placeDialog(), which checks that this mode is current; hiding
// needs no such check.
void EditorObjectMode::pageVisibilityChanged(bool visible)
{
    if (!m_propertyDialog)
        return;
    if (visible)
        placeDialog();
    else
        m_propertyDialog->hide();
}

void EditorObjectMode::windowMinimized()
{
    if (m_layer)
        m_layer->clearSelection();
}

void EditorObjectMode::setSourceEnabled(bool enabled)
{
    m_insertButton->setEnabled(enabled);
}

// ---- scene hooks ----

void EditorObjectMode::onViewZoomChanged(double zoom)
{
    if (m_layer)
        m_layer->setZoom(zoom);
}

// The layer gets only keys nobody has accepted yet, and the event is marked accepted only if the
// layer used it, so unused keys stay free for others.
void EditorObjectMode::onSceneKeyEvent(QKeyEvent* event)
{
    if (event && !event->isAccepted() && m_layer && m_layer->keyEvent(event))
        event->accept();
}

void EditorObjectMode::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    // The base sees the event first; if it accepts it, the layer is not asked.
    EditorModeFrame::onSceneMouseEvent(event);
    if (event && !event->isAccepted() && m_layer && m_layer->mouseEvent(event))
        event->accept();
}

// ---- buttons ----

void EditorObjectMode::onButtonClicked()
{
    QObject* s = sender();
    // Insert and close only emit a request. Expanding or collapsing the mode is left to whoever
    // receives the signal.
    if (s == m_insertButton) {
        emit expandRequested();
        return;
    }
    if (s == m_closeButton) {
        emit collapseRequested();
        return;
    }
    auto* button = qobject_cast<CoIconButton*>(s);
    if (!button)
        return;
    EditorObjectPropertyDialog* dialog = ensurePropertyDialog();
    if (s == m_textButton) {
        dialog->addTextObject();
    } else if (s == m_imageButton) {
        dialog->addImageObjects();
        // Returns at once if no file is being read after the call above, so no overlay appears for
        // nothing.
        waitForImageFiles();
    } else if (s == m_magnifierButton) {
        dialog->addMagnifierObject();
    } else {
        clearHoverState(button);
        if (s == m_stickerButton)
            dialog->addStickerObject(button, AnchorAlignment, PickerAlignment);
        else if (s == m_figureButton)
            dialog->addFigureObject(button, AnchorAlignment, PickerAlignment);
        else if (s == m_smartButton)
            dialog->addSmartObject(button, AnchorAlignment, PickerAlignment);
        else if (s == m_filterButton)
            dialog->addFilterObject(button, AnchorAlignment, PickerAlignment);
    }
}

// The click has already flipped the button's own check state, so updateShapeButtons() must run on
// both paths to set it again from the tool really chosen. With "shape:line" chosen, clicking line
// clears the tool, while clicking arrow changes it to "shape:arrow".
void EditorObjectMode::onShapeButtonClicked()
{
    const QString type = sender() ? sender()->property("_type").toString() : QString();
    EditorObjectPropertyDialog* dialog = ensurePropertyDialog();
    if (type == QLatin1String("touchMode")) {
        dialog->setCreationTool(QString());
        updateShapeButtons();
        return;
    }
    // A second click on the chosen tool switches it off.
    dialog->setCreationTool(dialog->creationTool() == type ? QString() : type);
    updateShapeButtons();
    // The dialog hands the layer the chosen shape's prototype when it refreshes.
    dialog->refresh();
    placeDialog();
}

// Derives the checks and the layer's touch mode from the dialog's creation tool, the one source of
// truth. The comparison is exact: "shape:rect" checks the plain box and not "shape:rect-fill". An
// empty tool matches no button, so the layer goes to mode 1.
void EditorObjectMode::updateShapeButtons()
{
    const QString shape = m_propertyDialog ? m_propertyDialog->creationTool() : QString();
    bool any = false;
    for (CoIconButton* button : qAsConst(m_shapeButtons)) {
        const bool on = button->property("_type").toString() == shape;
        button->setChecked(on);
        any = any || on;
    }
    if (m_layer)
        m_layer->setTouchMode(any ? 0 : 1);
    if (m_figureSelectButton && m_layer)
        m_figureSelectButton->setChecked(m_layer->touchMode() == 1);
}

void EditorObjectMode::onTouchModeChanged(int touchMode)
{
    // Leaving the drawing state by another route drops the chosen tool. The tool must be cleared
    // before updateShapeButtons(), which sets the touch mode again: should that signal return
    // here, it finds an empty tool and the recursion ends.
    if (touchMode != 0 && m_propertyDialog && !m_propertyDialog->creationTool().isEmpty()) {
        m_propertyDialog->setCreationTool(QString());
        updateShapeButtons();
    }
    if (m_figureSelectButton && m_layer)
        m_figureSelectButton->setChecked(m_layer->touchMode() == 1);
    placeDialog();
}

void EditorObjectMode::onSelectionChanged(QList<EditorObjectItem*> itemList)
{
    // An empty selection never creates the dialog; it only places one that already exists.
    if (!itemList.isEmpty() || m_propertyDialog)
        placeDialog();
}

void EditorObjectMode::onLayerButtonToggled()
{
    if (m_layerFrame && m_layersButton)
        m_layerFrame->setVisible(m_layersButton->isChecked());
}

void EditorObjectMode::onLayerContextMenuRequested(QPoint globalPos, EditorObjectItem* item)
{
    if (item)
        ensurePropertyDialog()->showContextMenu(globalPos, {item}, item->isVisible());
}

// ---- history ----

void EditorObjectMode::onStateChanged()
{
    if (!m_layer || !area())
        return;
    // Objects read from a project or macro become the opened state, not steps of their own;
    // with no photo there is no history to add to.
    EditorDocument* document = area()->document();
    if ((document && document->isLoadingObjects()) || area()->imageSize().isEmpty())
        return;
    ActionProperty action;
    action[QStringLiteral("cmd")] = QStringLiteral("stateChanged");
    // The entry carries just the index of the state the layer saved. The objects are not in the
    // pixels, so the image stored with it is the current photo.
    action[QStringLiteral("stateIndex")] = m_layer->saveState();
    addHistory(currentImage(), action, 0, false);
}

void EditorObjectMode::onLayerMergeRequested()
{
    merge(false);
}

void EditorObjectMode::onLayerMergeSelectedRequested()
{
    merge(true);
}

// Draws all objects, or only the selected ones, into the photo and records one history entry. With
// nothing to merge or no photo it only returns the layer to selecting and records nothing.
void EditorObjectMode::merge(bool selectedOnly)
{
    if (!m_layer || !area())
        return;
    m_layer->commitChange();
    const QList<int> indexes = selectedOnly ? m_layer->selectedIndices() : QList<int>();
    const bool empty = selectedOnly ? indexes.isEmpty() : !m_layer->hasObjects();
    if (empty || area()->imageSize().isEmpty()) {
        m_layer->setTouchMode(1);
        return;
    }
    EditorImageItem* item = imageItem();
    bool expand = false;
    // Only a full merge asks whether to expand the picture for objects reaching past the photo; a
    // merge of selected objects leaves expand false.
    if (!selectedOnly) {
        showWaiting(false, 500);
        const bool inside = m_layer->objectsFitInside(item->sceneBoundingRect());
        // The overlay is taken down before the modal question. Cancelling then returns with no
        // overlay left up and with objects and photo unmerged.
        hideWaiting();
        if (!inside) {
            EditorObjectMergeDialog dialog(window());
            if (dialog.exec() != QDialog::Accepted)
                return;
            expand = dialog.isExpand();
        }
    }
    showWaiting(false, 500);
    // A clone is passed because the rendering scene deletes the item it is given; the real photo
    // item has to stay in its own scene.
    const QImage image = m_layer->renderObjects(nullptr, -1, item->clone(true), expand, 1.0, 1.0, indexes);
    // Both values must be read before the steps below remove objects, reset the decoration and
    // save a new state. If the index is 4 here, the entry keeps 4, the state that still holds the
    // merged objects, and replay draws from it.
    const int prevStateIndex = m_layer->stateIndex();
    const QVariantMap prevImageState = item->state(false).toMap();
    // The objects and the decoration are part of the picture from here on.
    if (selectedOnly)
        m_layer->removeSelectedObjects(false);
    else
        m_layer->detachAllObjects(false);
    // The rendered image already contains the decoration; left on, it would be drawn a second
    // time.
    item->setDecorationMode(0);
    m_layer->saveState();
    forceShadowUpdate();
    setImage(image, 0);
    ActionProperty action;
    action.setText(text("object/merge"));
    action[QStringLiteral("cmd")] = QStringLiteral("merge");
    action[QStringLiteral("prevStateIndex")] = prevStateIndex;
    action[QStringLiteral("prevImageState")] = prevImageState;
    action[QStringLiteral("expand")] = expand;
    // Stored only for a partial merge. In replay a missing value reads as an empty list, which is
    // just what a full merge passes to the renderer.
    if (selectedOnly)
        action[QStringLiteral("selectedList")] = QVariant::fromValue(indexes);
    addHistory(image, action, 0, true);
    hideWaiting();
    m_layer->setTouchMode(1);
}

void EditorObjectMode::showHistoryState(const QImage& image, const ActionProperty&, const QVariantMap&, int)
{
    forceShadowUpdate();
    setImage(image, 0);
}

// Repeats a recorded merge on a different source image. Other entries, such as "stateChanged",
// alter no pixels and hand the source on as it came. Each path must end in finishReplay(), which
// delivers the result.
void EditorObjectMode::replay(const QImage& source, const ActionProperty& property)
{
    if (property.value(QStringLiteral("cmd")).toString() != QLatin1String("merge") || !m_layer) {
        finishReplay(source);
        return;
    }
    // The temporary photo item belongs to the rendering scene, which deletes it.
    auto* base = new EditorImageItem;
    base->setImage(source);
    // Brings back the photo item's look from before the merge, including the decoration that
    // merge() switched off afterwards.
    base->setState(property.value(QStringLiteral("prevImageState")), false);
    const QList<int> indexes = property.value(QStringLiteral("selectedList")).value<QList<int>>();
    const QImage result = m_layer->renderObjects(nullptr, property.value(QStringLiteral("prevStateIndex")).toInt(), base,
                                                 property.value(QStringLiteral("expand")).toBool(), 1.0, 1.0, indexes);
    finishReplay(result);
}

// ---- adding files ----

void EditorObjectMode::addFiles(const QStringList& paths)
{
    // Leaves before the dialog would be created for an empty list.
    if (paths.isEmpty())
        return;
    EditorObjectPropertyDialog* dialog = ensurePropertyDialog();
    // The image frame reads them off the GUI thread and places them in their order.
    for (const QString& path : paths)
        dialog->addImageObjectFromFile(path);
    waitForImageFiles();
}

// Raises the overlay at most once per run of files. If it is already up, files added meanwhile
// simply extend the run and share it.
void EditorObjectMode::waitForImageFiles()
{
    EditorObjectImagePropFrame* images = m_propertyDialog ? m_propertyDialog->imageFrame() : nullptr;
    if (!images || !images->isConverting() || m_converting)
        return;
    // Connects once per image frame, since a second connection would report each refusal twice.
    // The guarded pointer turns null when the frame dies, so a new frame is connected afresh.
    if (m_hookedImageFrame != images) {
        m_hookedImageFrame = images;
        connect(images, &EditorObjectImagePropFrame::fileRefused, this, &EditorObjectMode::sayFileRefused);
        connect(images, &EditorObjectImagePropFrame::convertedFileDone, this, [this, images] {
            // Comes once per finished file and acts only when the queue is empty: with three
            // files, the first two leave the overlay up. The flag pairs each hide with one show.
            if (!m_converting || images->isConverting())
                return;
            m_converting = false;
            hideWaiting();
        });
        // A frame gone meanwhile delivers nothing: the overlay does not wait for it.
        connect(images, &QObject::destroyed, this, [this] {
            // The frame is being destroyed at this point, so only the flag is consulted and not
            // the frame.
            if (!m_converting)
                return;
            m_converting = false;
            hideWaiting();
        });
    }
    // One overlay for the whole queue (the overlay counts its shows), with the ring the open
    // shows: reading a file reports no progress.
    m_converting = true;
    showWaiting(false, 500);
}

// Builds the message from what is known. A path ending in "b.png" with a reason gives the
// not-added text for b.png and the reason on a new line; a path alone gives just the first part.
void EditorObjectMode::sayFileRefused(const QString& path, const QString& why)
{
    // A picture given without a file (a drop or a paste of pixels) is told of by the reason alone.
    QString text = path.isEmpty() && !why.isEmpty() ? why : tr("msg/notadded").arg(QFileInfo(path).fileName());
    if (!why.isEmpty() && !path.isEmpty())
        text += QLatin1Char('\n') + why;
    // The box does not wait: the files after this one keep coming in.
    if (m_refusedBox) {
        // Further refusals are added to the open box after a blank line, so a batch of bad files
        // does not stack up boxes.
        m_refusedBox->setText(m_refusedBox->text() + QStringLiteral("\n\n") + text);
        return;
    }
    m_refusedBox = new QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this,
                                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    m_refusedBox->setObjectName(QStringLiteral("objectFileRefusedBox"));
    // Closing deletes the box, which resets the guarded pointer, so the next refusal opens a new
    // box with only its own text.
    m_refusedBox->setAttribute(Qt::WA_DeleteOnClose);
    m_refusedBox->open();
}

void EditorObjectMode::addImage(const QImage& image)
{
    ensurePropertyDialog()->addImageObjectFromImage(image);
}
