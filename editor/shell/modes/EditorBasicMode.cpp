/*
 * Builds the bar of a photo editing mode and turns choices from its buttons, side menu, quick
 * menu, shortcuts and panels into filter runs on the current photo. Simple choices become an
 * ActionProperty in dispatchAction, while others open a panel or a property page, and a panel
 * delivers its action in onPanelFinished. Both roads meet in runAction, which picks a worker by
 * the action's name and hands it to the processor; the result returns through onProcessFinished to
 * finishAction, which records it in the history and shows it, or answers a replay. Quarter turns
 * and flips are shown with a short animation, and the picture to come waits in m_pendingImage
 * until it ends.
 */
#include "editor/shell/modes/EditorBasicMode.h"

#include "common/graphics/GraphicsView.h"
#include "common/pages/CommWidget.h"
#include "common/pickers/Curve.h"
#include "common/sorting/ShortcutText.h"
#include "common/widgets/CoIconButton.h"
#include "editor/area/EditorArea.h"
#include "editor/artistic/FilterSuperResolutionWorker.h"
#include "editor/filter/TensorInterpreter.h"
#include "editor/basic/FilterBlurTypesWorker.h"
#include "editor/basic/FilterCropWorker.h"
#include "editor/basic/FilterFilmGrainWorker.h"
#include "editor/workers/FilterLensblurWorker.h"
#include "editor/workers/FilterSmartBlurWorker.h"
#include "editor/workers/Filter3DlutManagerWorker.h"
#include "editor/workers/Filter3DlutWorker.h"
#include "editor/workers/FilterAutocolorWorker.h"
#include "editor/color/FilterCurveWorker.h"
#include "editor/workers/FilterHighlightShadowWorker.h"
#include "editor/color/FilterVibranceWorker.h"
#include "editor/core/HistoryManager.h"
#include "editor/decor/EditorDecorationPanel.h"
#include "editor/distort/EditorCutPanel.h"
#include "editor/distort/EditorStretchPanel.h"
#include "editor/distort/EditorTransformPanel.h"
#include "editor/distort/EditorWarpPanel.h"
#include "editor/distort/FilterCutWorker.h"
#include "editor/workers/FilterResizeWorker.h"
#include "editor/distort/FilterStretchWorker.h"
#include "editor/distort/FilterTransformWorker.h"
#include "editor/distort/FilterTrimWorker.h"
#include "editor/document/EditorDocument.h"
#include "editor/film/EditorFilmPanel.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/FilterBloomWorker.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterFlipWorker.h"
#include "editor/mask/FilterMaskWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterRotateWorker.h"
#include "editor/filter/FilterSharpenWorker.h"
#include "editor/filter/FilterStraightenWorker.h"
#include "editor/filter/FilterVignetteWorker.h"
#include "editor/filter/FilterWorkerPreset.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/filter/Lut3D.h"
#include "editor/objectpanels/EditorColorPanel.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/macro/EditorMacroPanel.h"
#include "editor/shell/macro/EditorMacroSaveDialog.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/pagebase/EditorPanel.h"
#include "editor/shell/panels/EditorRotatePanel.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "editor/threed/Editor3DCurlPanel.h"
#include "editor/threed/Editor3DPanel.h"
#include "editor/threed/Filter3DWorker.h"
#include "editor/render/OpenglSurfaceContainer.h"
#include "image/Image.h"
#include "imageworker/ImagePointer.h"
#include "editor/pagebase/FilterPresetActions.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

QFrame* makeSeparator(QWidget* parent)
{
    auto* separator = new QFrame(parent);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::VLine);
    return separator;
}

// One section of the quick menu. The heading is the translated title, then " - " and the
// translated suffixKey if there is one, then suffixTail as it stands. Resize uses both parts and
// ends in " (px)", Vibrance has no key and gets just " (%)", and a null in both leaves the bare
// title.
struct QuickEntry {
    const char* name;
    int columns;
    const char* title;
    const char* suffixKey;
    const char* suffixTail;
};

// Gives each panel class a plain function of one signature, so that constructors of unrelated
// types can sit in the table below and be called through a pointer.
template <class Panel>
EditorPanel* makeToolPanel(QWidget* host)
{
    return new Panel(host, QMargins(0, 0, 0, 0));
}

// The panels that open over the area without margins, made anew each time.
const struct {
    // Compared with the id given to openPanel, which turns to this table after its own branches
    // for Film, Light, Decoration and ColorPanel. An id found in neither place opens nothing.
    const char* id;
    EditorPanel* (*make)(QWidget* host);
} kToolPanels[] = {
    {"Rotate", makeToolPanel<EditorRotatePanel>},       {"Straighten", makeToolPanel<EditorStraightenPanel>},
    {"Stretch", makeToolPanel<EditorStretchPanel>},     {"Cut", makeToolPanel<EditorCutPanel>},
    {"Transform", makeToolPanel<EditorTransformPanel>}, {"Warp", makeToolPanel<EditorWarpPanel>},
    {"3DObject", makeToolPanel<Editor3DPanel>},         {"3DPlane", makeToolPanel<Editor3DCurlPanel>},
    {"Macro", makeToolPanel<EditorMacroPanel>},
};

} // namespace

// Builds the bar, the workers, the processor and the animation, then connects the side menu. The
// area may be null: the bar is still made, but nothing from a property box or side frame is
// connected, and the other methods check area() for the same reason.
EditorBasicMode::EditorBasicMode(EditorArea* area, QWidget* parent)
    : EditorModeFrame(area, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_navWidget = new QWidget(this);
    m_navWidget->setObjectName(QStringLiteral("navWidget"));
    auto* navLayout = new QHBoxLayout(m_navWidget);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(4);
    const QKeySequence closeKey(Qt::CTRL | Qt::Key_W);
    const QKeySequence previousKey(Qt::CTRL | Qt::Key_Left);
    const QKeySequence nextKey(Qt::CTRL | Qt::Key_Right);
    // The close key belongs to the button itself, so it follows the button's enabled and visible
    // state. The previous and next keys are separate shortcuts made below, because
    // onNavShortcutActivated refuses them in more situations than a click on the button is
    // refused.
    m_closeButton = new CoIconButton(QStringLiteral("common_close"), m_navWidget);
    m_closeButton->setShortcut(closeKey);
    m_closeButton->setToolTip(tr("close") + shortcutText(closeKey));
    m_previousButton = new CoIconButton(QStringLiteral("nav_backward"), m_navWidget);
    m_previousButton->setToolTip(tr("previousphoto") + shortcutText(previousKey));
    m_nextButton = new CoIconButton(QStringLiteral("nav_forward"), m_navWidget);
    m_nextButton->setToolTip(tr("nextphoto") + shortcutText(nextKey));
    for (CoIconButton* button : {m_closeButton, m_previousButton, m_nextButton}) {
        button->setProperty("_style", QStringLiteral("minIcon"));
        connect(button, &QAbstractButton::clicked, this, &EditorBasicMode::onNavButtonClicked);
        navLayout->addWidget(button);
    }
    // The direction travels as a property of the shortcut, so one slot serves both keys: -1 steps
    // back and 1 steps forward.
    const QPair<QKeySequence, int> navKeys[] = {{previousKey, -1}, {nextKey, 1}};
    for (const auto& entry : navKeys) {
        auto* shortcut = new QShortcut(entry.first, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setProperty("_navDir", entry.second);
        connect(shortcut, &QShortcut::activated, this, &EditorBasicMode::onNavShortcutActivated);
    }

    m_nameWidget = new QWidget(this);
    m_nameWidget->setObjectName(QStringLiteral("nameWidget"));
    auto* nameLayout = new QHBoxLayout(m_nameWidget);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(0);
    m_nameLabel = new QLabel(m_nameWidget);
    // With the Ignored policy the text's own width does not count in the layout, so a long file
    // name cannot widen the bar. showImageName shortens the text to the room that is left.
    m_nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    nameLayout->addWidget(m_nameLabel);
    // The widget is watched for resizes, which change the room for the name, and the label for
    // mouse presses; eventFilter tells them apart by the watched object.
    m_nameWidget->installEventFilter(this);
    m_nameLabel->installEventFilter(this);

    m_editButton = makeMenuButton(QStringLiteral("editor_edit"), tr("editor/edittab"));
    m_colorButton = makeMenuButton(QStringLiteral("editor_color"), tr("color/color"));
    m_filmButton = makeMenuButton(QStringLiteral("editor_film"), tr("filter/film"));
    m_lightButton = makeMenuButton(QStringLiteral("editor_light"), tr("filter/light"));
    m_frameButton = makeMenuButton(QStringLiteral("editor_frame"), tr("decoration/title"));

    layout->addWidget(m_navWidget);
    layout->addWidget(m_nameWidget, 1);
    layout->addWidget(m_editButton);
    layout->addWidget(makeSeparator(this), 0, Qt::AlignTop);
    layout->addWidget(m_colorButton);
    layout->addWidget(m_filmButton);
    layout->addWidget(m_lightButton);
    layout->addWidget(m_frameButton);
    layout->addWidget(makeSeparator(this), 0, Qt::AlignTop);

    // The processor is a child of the mode and would be deleted with the other children, but that
    // comes after the destructor body has freed the workers. The destructor therefore deletes it
    // by hand first.
    m_processor = new FilterProcessor(this);
    connect(m_processor, &FilterProcessor::progressChanged, this, &EditorModeFrame::setWaitingProgress);
    connect(m_processor, &FilterProcessor::processFinished, this, &EditorBasicMode::onProcessFinished);

    // The keys are the names that an ActionProperty carries, and runAction and the quick menu look
    // workers up by them. An action whose name has no entry here is not run, so a new kind of step
    // needs its worker inserted under exactly the name its action uses.
    m_workers = new FilterWorkerSet;
    // One class serves several names and is told its variant by a number, so Clarity,
    // AutoContrast, AutoLevel, Brighten, Darken, Deepen and Decolor each hold a worker of their
    // own. The plain "Color" entry gets no type here; its actions carry a "mode" parameter
    // instead.
    auto colorWorker = [](int type) {
        auto* worker = new FilterColorWorker;
        worker->setColorType(type);
        return worker;
    };
    auto highlightShadow = [](int mode) {
        auto* worker = new FilterHighlightShadowWorker;
        worker->setMode(mode);
        return worker;
    };
    m_workers->insert(QStringLiteral("Rotate"), new FilterRotateWorker);
    m_workers->insert(QStringLiteral("Straighten"), new FilterStraightenWorker);
    m_workers->insert(QStringLiteral("Flip"), new FilterFlipWorker);
    m_workers->insert(QStringLiteral("Color"), new FilterColorWorker);
    m_workers->insert(QStringLiteral("Resize"), new FilterResizeWorker(true));
    m_workers->insert(QStringLiteral("ResizeRatio"), new FilterResizeWorker(false));
    m_workers->insert(QStringLiteral("Crop"), new FilterCropWorker(true));
    m_workers->insert(QStringLiteral("Blur"), new FilterBlurTypesWorker);
    m_workers->insert(QStringLiteral("LensBlur"), new FilterLensblurWorker);
    m_workers->insert(QStringLiteral("SmartBlur"), new FilterSmartBlurWorker);
    m_workers->insert(QStringLiteral("Sharpen"), new FilterSharpenWorker);
    m_workers->insert(QStringLiteral("Clarity"), colorWorker(7));
    m_workers->insert(QStringLiteral("AutoContrast"), colorWorker(1));
    m_workers->insert(QStringLiteral("AutoLevel"), colorWorker(2));
    m_workers->insert(QStringLiteral("AutoColor"), new FilterAutocolorWorker);
    m_workers->insert(QStringLiteral("Bloom"), new FilterBloomWorker);
    m_workers->insert(QStringLiteral("Vignette"), new FilterVignetteWorker);
    m_workers->insert(QStringLiteral("FilmGrain"), new FilterFilmGrainWorker);
    m_workers->insert(QStringLiteral("Brighten"), colorWorker(4));
    m_workers->insert(QStringLiteral("Darken"), colorWorker(5));
    m_workers->insert(QStringLiteral("Deepen"), colorWorker(6));
    m_workers->insert(QStringLiteral("Decolor"), colorWorker(3));
    m_workers->insert(QStringLiteral("Vibrance"), new FilterVibranceWorker);
    m_workers->insert(QStringLiteral("Highlight"), highlightShadow(2));
    m_workers->insert(QStringLiteral("Shadow"), highlightShadow(1));
    m_workers->insert(QStringLiteral("Film"), new FilterFilmWorker);
    m_workers->insert(QStringLiteral("Stretch"), new FilterStretchWorker);
    m_workers->insert(QStringLiteral("Transform"), new FilterTransformWorker);
    m_workers->insert(QStringLiteral("3D"), new Filter3DWorker);
    m_workers->insert(QStringLiteral("Cut"), new FilterCutWorker);
    m_workers->insert(QStringLiteral("3Dlut"), new Filter3DlutWorker);
    m_workers->insert(QStringLiteral("Curve"), new FilterCurveWorker);
    m_workers->insert(QStringLiteral("SuperResolution"), new FilterSuperResolutionWorker);
    m_workers->insert(QStringLiteral("Trim"), new FilterTrimWorker);
    auto* manager = new Filter3DlutManagerWorker;
    // The manager gets a Color worker of its own, separate from the one stored under "Color"
    // above, so the two share no state between runs.
    manager->registerWorker(QStringLiteral("Color"), new FilterColorWorker, 2);
    m_workers->insert(QStringLiteral("3DlutManager"), manager);
    // Kept outside the set because no action names it: finishAction calls it directly on a
    // finished result. The destructor deletes it separately for that reason.
    m_maskWorker = new FilterMaskWorker;

    // Drives the "factor" property from 0 to 1, so each tick arrives in setFactor, which turns or
    // flips the photo item by that share. The name must match the property declared by the class,
    // or the animation would move nothing.
    m_animation = new QPropertyAnimation(this, "factor", this);
    m_animation->setDuration(300);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_animation, &QPropertyAnimation::finished, this, &EditorBasicMode::onAnimationFinished);

    if (area) {
        connect(area->propertyBox(), &EditorPropertyBox::propertyWidgetVisibilityChanged, this,
                &EditorBasicMode::onPropertyWidgetVisibilityChanged);
        if (EditorSideFrame* side = area->sideFrame()) {
            side->setModeFrame(this);
            // menuSelected and onMenuSelected both have three overloads, so each pair is named by
            // its argument types. The id alone goes straight to dispatchAction, the map version
            // carries the macro commands, and the one with an ActionProperty carries a step with
            // its settings.
            connect(side, qOverload<QString, QString>(&EditorSideFrame::menuSelected), this,
                    qOverload<QString, QString>(&EditorBasicMode::onMenuSelected));
            connect(side, qOverload<QString, QVariantMap>(&EditorSideFrame::menuSelected), this,
                    qOverload<QString, QVariantMap>(&EditorBasicMode::onMenuSelected));
            connect(side, qOverload<QString, ActionProperty, bool>(&EditorSideFrame::menuSelected), this,
                    qOverload<QString, ActionProperty, bool>(&EditorBasicMode::onMenuSelected));
            connect(side, &EditorSideFrame::quickMenuSelected, this, &EditorBasicMode::onQuickMenuSelected);
        }
    }

    // Ctrl+[ and Ctrl+] carry their command as a property, in the same manner as the navigation
    // keys, and onShortcutActivated reads it back from the sender.
    const QPair<QKeySequence, const char*> rotateKeys[] = {{QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), "RotateLeft"},
                                                           {QKeySequence(Qt::CTRL | Qt::Key_BracketRight), "RotateRight"}};
    for (const auto& entry : rotateKeys) {
        auto* shortcut = new QShortcut(entry.first, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setProperty("_cmd", QString::fromLatin1(entry.second));
        connect(shortcut, &QShortcut::activated, this, &EditorBasicMode::onShortcutActivated);
    }
}

EditorBasicMode::~EditorBasicMode()
{
    // Stopped first, so that no further tick calls setFactor on a mode that is being taken apart.
    m_animation->stop();
    if (GraphicsView* v = view()) {
        // The view holds a plain pointer to the object that gets its events. It is cleared only if
        // it still points here, so that another mode which has taken the view over keeps its
        // place.
        if (v->graphicsEvent() == this)
            v->setGraphicsEvent(nullptr);
    }
    // The processor goes first: its destructor waits for a run still using the workers below.
    delete m_processor;
    m_processor = nullptr;
    delete m_workers;
    delete m_maskWorker;
}

// Makes one checkable button of the bar, wired to onButtonClicked. Being checkable, it has already
// flipped its state when the slot runs, so the handlers set the checked state outright from what
// is really open and do not rely on the flip.
CoIconButton* EditorBasicMode::makeMenuButton(const QString& icon, const QString& text)
{
    auto* button = new CoIconButton(icon, this);
    button->setCheckable(true);
    button->setProperty("_style", QStringLiteral("menu"));
    button->setText(text.toUpper());
    connect(button, &QAbstractButton::clicked, this, &EditorBasicMode::onButtonClicked);
    return button;
}

// ---- bar ----

void EditorBasicMode::setImageName(QString name)
{
    // The full name is kept apart from the label's text, which may be shortened, so that a wider
    // bar can show more of it again. The macro save dialog is given this full name too.
    m_imageName = name;
    showImageName();
}

// Fits the name to the present width of its widget, cutting in the middle so that the start and
// the file extension stay readable. It is called for a new name and again on each resize of the
// widget.
void EditorBasicMode::showImageName()
{
    const int width = m_nameWidget->width();
    const QFontMetrics metrics(m_nameLabel->font());
    if (metrics.horizontalAdvance(m_imageName) > width)
        m_nameLabel->setText(metrics.elidedText(m_imageName, Qt::ElideMiddle, width));
    else
        m_nameLabel->setText(m_imageName);
}

void EditorBasicMode::setSourceEnabled(bool enabled)
{
    for (CoIconButton* button : {m_editButton, m_colorButton, m_filmButton, m_lightButton, m_frameButton})
        button->setEnabled(enabled);
}

// Disabling the navigation widget also stops the close button's own key. The previous and next
// shortcuts belong to the mode, not to that widget, so onNavShortcutActivated tests
// m_extensionMode itself. Turning the mode off does not bring the name label back here; activate()
// does that.
void EditorBasicMode::setExtensionMode(bool on)
{
    m_extensionMode = on;
    m_navWidget->setEnabled(!on);
    m_navWidget->setVisible(!on);
    if (on)
        m_nameLabel->hide();
}

bool EditorBasicMode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_nameWidget && event->type() == QEvent::Resize) {
        showImageName();
    } else if (watched == m_nameLabel && event->type() == QEvent::MouseButtonPress) {
        // The image information dialog comes with its own work; the press is taken either way.
        event->accept();
        // Accepting the press and filtering it out keeps it from travelling on to the parent
        // widgets. Otherwise it would reach mousePressEvent of this mode, which rejects open
        // panels and hides the side menu.
        return true;
    }
    return EditorModeFrame::eventFilter(watched, event);
}

void EditorBasicMode::mousePressEvent(QMouseEvent* event)
{
    EditorModeFrame::mousePressEvent(event);
    // A rejected panel brings the side menu back: reject first, so the press leaves it hidden.
    EditorPanel::rejectVisiblePanels();
    showSideMenu(false);
    m_editButton->setChecked(false);
    hidePropertyWidget();
    emit expandRequested();
}

// ---- side menu ----

void EditorBasicMode::showSideMenu(bool show)
{
    EditorSideFrame* side = area() ? area()->sideFrame() : nullptr;
    // The shown photo, read without finishing a running wipe.
    const bool visible = show && area() && !area()->image().isNull();
    if (side)
        side->setVisible(visible);
    // The edit button stands for the side menu, except while the Color page is open. The menu is
    // visible then too, but the colour button is the one lit, so that the two are not checked
    // together.
    m_editButton->setChecked(visible && !m_colorPageOpen);
}

void EditorBasicMode::showSideMenuIfNoPanel()
{
    // A panel that finishes is hidden by now; any other one still showing keeps the menu away.
    if (EditorPanel::visiblePanel())
        return;
    showSideMenu(true);
}

// The property box reports here for each page, but only the Color page has a button in the bar.
// The edit button is worked out again as well, because it gives way to the colour button while
// that page is open.
void EditorBasicMode::onPropertyWidgetVisibilityChanged(QString id, bool visible)
{
    if (id == QLatin1String("Color")) {
        m_colorPageOpen = visible;
        EditorSideFrame* side = area() ? area()->sideFrame() : nullptr;
        m_editButton->setChecked(side && side->isVisible() && !m_colorPageOpen);
        m_colorButton->setChecked(visible);
    }
    // A page that closes ends the editing it was opened for, so the request to keep the redo steps
    // ends with it. If it stayed set, it would also apply to the next, unrelated action.
    if (!visible && area())
        area()->historyManager()->setKeepRedoHistory(false);
}

// Handles all five menu buttons. Edit toggles the side menu, Color toggles a property page, and
// Film, Light and Frame each toggle a panel that is kept between uses.
void EditorBasicMode::onButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button)
        return;
    emit expandRequested();
    EditorSideFrame* side = area() ? area()->sideFrame() : nullptr;
    if (button == m_editButton) {
        // Three cases follow. With the Color page open just the page closes, and the menu under it
        // stays; with the menu showing, both go away; otherwise open panels are rejected and the
        // menu appears.
        if (m_colorPageOpen) {
            hidePropertyWidget();
        } else if (side && side->isVisible()) {
            hidePropertyWidget();
            showSideMenu(false);
        } else {
            EditorPanel::rejectVisiblePanels();
            hidePropertyWidget();
            showSideMenu(true);
        }
        return;
    }
    if (button == m_colorButton) {
        EditorPanel::rejectVisiblePanels();
        // dispatchAction toggles the Color page, so a second click on the button closes it again
        // through this same call.
        dispatchAction(QStringLiteral("Color"), tr("color/color"), ActionProperty());
        return;
    }
    QPointer<EditorPanel> own;
    QString id;
    if (button == m_filmButton) {
        own = m_filmPanel;
        id = QStringLiteral("Film");
    } else if (button == m_lightButton) {
        own = m_lightPanel;
        id = QStringLiteral("Light");
    } else if (button == m_frameButton) {
        own = m_decorationPanel;
        id = QStringLiteral("Decoration");
    } else {
        return;
    }
    // The button closes its own panel.
    if (own && EditorPanel::visiblePanel() == own) {
        // Rejecting leads to onPanelFinished, which shows the side menu once no panel is visible.
        // That is why this branch does not show the menu itself.
        EditorPanel::rejectVisiblePanels();
        button->setChecked(false);
        return;
    }
    EditorPanel::rejectVisiblePanels();
    hidePropertyWidget();
    // Comes after the rejection above, which may have brought the side menu back through
    // onPanelFinished.
    showSideMenu(false);
    dispatchAction(id, QString(), ActionProperty());
}

// ---- navigation and shortcuts ----

bool EditorBasicMode::isPropertyBoxVisible() const
{
    // Both tests are needed: the box can be visible with no page in it, and can hold a page while
    // hidden.
    return area() && area()->propertyBox()->currentPage() && area()->propertyBox()->isVisible();
}

// The overlay is looked up on the mode that the top frame shows now, because the window-wide
// shortcuts of this mode can fire while another one is in front. Without a top frame or a current
// mode, this mode answers for itself.
bool EditorBasicMode::isAnyOverlayUp() const
{
    EditorTopFrame* top = area() ? area()->topFrame() : nullptr;
    EditorModeFrame* current = top ? top->currentMode() : nullptr;
    return current ? current->isOverlayVisible() : isOverlayVisible();
}

void EditorBasicMode::onNavButtonClicked()
{
    if (isPageWaiting())
        return;
    QObject* button = sender();
    if (button == m_previousButton) {
        navigate(-1);
    } else if (button == m_nextButton) {
        navigate(1);
    } else if (button == m_closeButton) {
        // Called by name, so this code needs no knowledge of the page's class. It works only if
        // the page declares closeImage as a slot or invokable method, and a renamed method would
        // fail at run time, not when compiling.
        if (auto* page = area() ? area()->page() : nullptr)
            QMetaObject::invokeMethod(page, "closeImage");
    }
}

void EditorBasicMode::onNavShortcutActivated()
{
    if (m_extensionMode || isPageWaiting() || isPropertyBoxVisible() || isAnyOverlayUp())
        return;
    if (EditorPanel* panel = EditorPanel::visiblePanel()) {
        // Only a Float panel blocks stepping to another photo. The kept Film, Light and Decoration
        // panels are made as Widget, so the user can walk through photos with one of them open,
        // and imageOpened then shows it again for the new photo.
        if (panel->panelType() == EditorPanel::Float)
            return;
    }
    navigate(sender() ? sender()->property("_navDir").toInt() : 0);
}

void EditorBasicMode::navigate(int direction)
{
    if (!area())
        return;
    // The open document knows its folder and file best, and the area's own values serve when there
    // is none. Without a folder the path stays empty and is not built as "/name", which would
    // point at the root.
    EditorDocument* document = area()->document();
    const QString folder = document ? document->folder() : area()->folder();
    const QString name = document ? document->fileName() : area()->fileName();
    const QString path = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
    if (CommWidget* page = area()->page())
        page->stepExplorerImage(path, direction);
}

void EditorBasicMode::onShortcutActivated()
{
    // Stricter than the navigation keys: a visible panel of either type stops the rotation, and
    // the mode must be the active one. A rotation changes the photo, so it must not run beneath a
    // panel that is previewing on it.
    if (!isActive() || isPageWaiting() || isPropertyBoxVisible() || isAnyOverlayUp() || EditorPanel::visiblePanel())
        return;
    const QString command = sender() ? sender()->property("_cmd").toString() : QString();
    if (command == QLatin1String("RotateLeft"))
        dispatchAction(QStringLiteral("RotateLeft"), tr("rotate/left"), ActionProperty());
    else if (command == QLatin1String("RotateRight"))
        dispatchAction(QStringLiteral("RotateRight"), tr("rotate/right"), ActionProperty());
}

// ---- view input ----

void EditorBasicMode::onViewMouseEvent(QMouseEvent* event, bool panning)
{
    Q_UNUSED(panning);
    if (!event)
        return;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A click is a press and release with hardly any movement between them. m_pressed means
        // that this can still be a click, and m_pressPos is where it began, in view coordinates.
        m_pressed = true;
        m_pressPos = event->pos();
        break;
    case QEvent::MouseMove:
        // One pixel of jitter is allowed on each axis. From (10, 10) a move to (11, 11) is still a
        // click, while (12, 10) makes it a drag; moving back does not undo that, since only a new
        // press sets the flag again.
        if (qAbs(event->pos().x() - m_pressPos.x()) > 1 || qAbs(event->pos().y() - m_pressPos.y()) > 1)
            m_pressed = false;
        break;
    case QEvent::MouseButtonRelease:
        // The point of the press is reported, not that of the release, and it is converted to
        // scene coordinates only now.
        if (m_pressed && view())
            emit mouseClicked(view()->mapToScene(m_pressPos));
        m_pressed = false;
        break;
    default:
        break;
    }
}

void EditorBasicMode::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    // The base class sees the event first. If something in it accepts the right press, the test
    // below leaves the press alone and no context menu is requested.
    EditorModeFrame::onSceneMouseEvent(event);
    if (!event || event->type() != QEvent::GraphicsSceneMousePress || event->button() != Qt::RightButton ||
        event->isAccepted() || !view())
        return;
    event->accept();
    // A menu needs a screen position, so the point goes from scene to view and from the viewport
    // to the screen. The viewport is used, not the view, because mapFromScene gives viewport
    // coordinates.
    const QPoint viewPos = view()->mapFromScene(event->scenePos());
    emit contextMenuRequested(view()->viewport()->mapToGlobal(viewPos));
}

// ---- life cycle ----

void EditorBasicMode::activate()
{
    EditorModeFrame::activate();
    m_nameLabel->setVisible(!m_extensionMode);
    // The workers outlive a single run and hold the photo's size and caches. Both are renewed on
    // activation, as in imageChanged, so that nothing kept from an earlier photo enters the next
    // run.
    m_workers->setImageSize(imageSize());
    m_workers->resetCaches();
    showSideMenu(false);
    m_editButton->setChecked(false);
}

void EditorBasicMode::deactivate()
{
    showSideMenu(false);
    m_editButton->setChecked(false);
    m_nameLabel->hide();
    EditorModeFrame::deactivate();
}

void EditorBasicMode::imageChanged()
{
    m_workers->setImageSize(imageSize());
    m_workers->resetCaches();
}

void EditorBasicMode::imageOpened()
{
    imageChanged();
    // A kept panel that is open when a new photo arrives is closed and shown again, so that it
    // starts from that photo. At most one is handled, which is enough because openPanel lets
    // panels exclude each other.
    for (const QPointer<EditorPanel>& panel : {m_filmPanel, m_lightPanel, m_decorationPanel}) {
        if (!panel || !panel->isVisible())
            continue;
        panel->hidePanel();
        // A panel that is still on its way out cannot be shown again at once. The flag asks
        // onPanelFinished to reopen it when it is done; otherwise the flag is cleared, so that an
        // old request cannot open the panel later.
        if (panel->isClosing()) {
            panel->setProperty("_panelReopen", true);
        } else {
            panel->setProperty("_panelReopen", false);
            panel->showPanel();
        }
        showSideMenu(false);
        return;
    }
    showSideMenu(true);
}

// Common end of the panels made in openPanel. The branch is chosen by the "_id" property stored
// there. Tool panels and those opened for one stored layer are deleted, while the kept Film, Light
// and Decoration panels are only hidden and used again.
void EditorBasicMode::onPanelFinished(bool accepted)
{
    auto* panel = qobject_cast<EditorPanel*>(sender());
    if (!panel)
        return;
    const QString id = panel->property("_id").toString();
    const QString text = panel->property("_actionName").toString();
    struct TransformEntry {
        const char* id;
        const char* name;
        const char* text;
    };
    // Maps a panel's id to the name of the worker that runs its action and to the title in the
    // history. Two panels can share a worker: Warp runs as "Transform", and both 3D panels run as
    // "3D".
    static const TransformEntry transforms[] = {
        {"Rotate", "Rotate", QT_TRANSLATE_NOOP("EditorBasicMode", "rotate/rotate")},
        {"Straighten", "Straighten", QT_TRANSLATE_NOOP("EditorBasicMode", "rotate/straighten")},
        {"Stretch", "Stretch", QT_TRANSLATE_NOOP("EditorBasicMode", "filter/stretch")},
        {"Cut", "Cut", QT_TRANSLATE_NOOP("EditorBasicMode", "filter/scissor")},
        {"Transform", "Transform", QT_TRANSLATE_NOOP("EditorBasicMode", "filter/transform")},
        {"Warp", "Transform", QT_TRANSLATE_NOOP("EditorBasicMode", "filter/warp")},
        {"3DObject", "3D", QT_TRANSLATE_NOOP("EditorBasicMode", "filter/3dobject")},
        {"3DPlane", "3D", QT_TRANSLATE_NOOP("EditorBasicMode", "filter/3dplane")},
    };
    for (const TransformEntry& entry : transforms) {
        if (id != QLatin1String(entry.id))
            continue;
        if (accepted) {
            ActionProperty action = panel->actionProperty();
            action.setName(QString::fromLatin1(entry.name));
            action.setText(tr(entry.text));
            // The name tells which worker runs, so the id has to keep which panel it came from. An
            // accepted Warp has the name "Transform", the id "Warp" and the macro id "BASIC_Warp".
            action.setId(id);
            action.setMacroId(QStringLiteral("BASIC_") + id);
            runAction(currentImage(), ActionProperty(action));
        } else if (area()) {
            // A cancelled panel produces no run, and so onProcessFinished will not clear this
            // flag. It has to be done here.
            area()->historyManager()->setKeepRedoHistory(false);
        }
        // This slot is running inside a signal of the panel itself, so the panel may only be
        // deleted later, after control has returned to the event loop.
        panel->deleteLater();
        showSideMenuIfNoPanel();
        return;
    }
    if (id == QLatin1String("Macro")) {
        if (accepted) {
            if (auto* macro = qobject_cast<EditorMacroPanel*>(panel))
                macro->applyToEditor();
        }
        panel->deleteLater();
        showSideMenuIfNoPanel();
        return;
    }
    if (id == QLatin1String("Film") || id == QLatin1String("Light")) {
        if (accepted) {
            if (auto* film = qobject_cast<EditorFilmPanel*>(panel))
                film->setResetSelection(true);
            ActionProperty action = panel->actionProperty();
            // Empty parameters mean that there is nothing to apply, so accepting the panel then
            // adds no step.
            if (!action.parameters().isEmpty()) {
                // Film and Light use the same worker and differ by their id alone, as in
                // "BASIC_Film" and "BASIC_Light".
                action.setName(QStringLiteral("Film"));
                action.setMacroId(QStringLiteral("BASIC_") + id);
                action.setId(id);
                runAction(currentImage(), action);
            }
        }
        // A panel made for editing one stored layer is not kept for the next one.
        if (panel != m_filmPanel && panel != m_lightPanel) {
            panel->deleteLater();
            showSideMenuIfNoPanel();
            return;
        }
    } else if (id == QLatin1String("Decoration")) {
        if (accepted) {
            if (auto* decoration = qobject_cast<EditorDecorationPanel*>(panel))
                applyDecoration(decoration);
        }
    } else if (id == QLatin1String("ColorPanel")) {
        if (accepted) {
            ActionProperty action = panel->actionProperty();
            if (!action.parameters().isEmpty()) {
                action.setName(QStringLiteral("3DlutManager"));
                action.setText(text);
                action.setId(QStringLiteral("ColorPanel"));
                runAction(currentImage(), action);
            }
        }
        panel->deleteLater();
        showSideMenuIfNoPanel();
        return;
    } else {
        return;
    }
    // Set by imageOpened when a new photo arrived while the panel was still closing. The panel is
    // shown before the side menu is considered, so the visible panel keeps the menu away.
    if (panel->property("_panelReopen").toBool()) {
        panel->setProperty("_panelReopen", false);
        panel->showPanel();
    }
    showSideMenuIfNoPanel();
}

// Takes over what the decoration panel decided. "change" leaves the pixels alone and stores the
// decoration as state of the photo item; "merge" draws photo and decoration into a new picture and
// removes the decoration from the item. Another result changes nothing.
void EditorBasicMode::applyDecoration(EditorDecorationPanel* panel)
{
    EditorImageItem* item = imageItem();
    if (!item)
        return;
    const QString result = panel->result();
    if (result == QLatin1String("change")) {
        item->setState(panel->previewState(), true);
        ActionProperty action(QStringLiteral("Decoration"), {{QStringLiteral("cmd"), QStringLiteral("change")}});
        const int mode = item->decorationMode();
        action.setText(mode == 3 ? tr("decoration/frames") : mode == 2 ? tr("decoration/shapes")
                                                                         : tr("decoration/borders"));
        addHistory(currentImage(), action, 0, false);
    } else if (result == QLatin1String("merge")) {
        // Kept so that the item can go back to its old decoration if the merged picture cannot be
        // made. It has to be read before the preview state is applied.
        const QVariant before = item->state(false);
        item->setState(panel->previewState(), true);
        // Receives how far the photo has moved inside the merged picture, which can be larger than
        // the photo. If it comes back as (20, 20), an object at (5, 5) has to go to (25, 25) to
        // stay on the same spot of the photo.
        QPointF offset;
        const QImage merged = EditorDecorationPanel::renderDecorated(item->clone(true), &offset);
        if (merged.isNull()) {
            // Too large to bake: the photo keeps the decoration it had.
            item->setState(before, true);
            return;
        }
        // Stored with the step so that replay() can put the same decoration on another source and
        // render it again. It must be read before the mode is set to 0 on the next line.
        const QVariant prev = item->state();
        // The decoration is now part of the pixels. Left switched on, it would be drawn a second
        // time around the merged picture.
        item->setDecorationMode(0);
        if (area() && area()->objectItem()) {
            area()->objectItem()->translateObjects(offset);
            area()->objectItem()->saveState();
        }
        ActionProperty action(QStringLiteral("Decoration"),
                              {{QStringLiteral("cmd"), QStringLiteral("merge")}, {QStringLiteral("prevImageState"), prev}});
        action.setText(tr("decoration/merge"));
        // The baked picture looks as the decorated one did: the user's zoom and place stay.
        GraphicsView* view = area() ? area()->view() : nullptr;
        // Zoom and centre are read before setImage replaces the picture. The centre is noted in
        // the photo's own coordinates, so that the offset can be added to it afterwards. With fit
        // zoom nothing is restored, and the new picture is free to fit itself.
        const bool keepZoom = view && !area()->isFitZoom();
        const double zoom = view ? view->zoom() : 1.0;
        const QPointF centre = view ? item->mapFromScene(view->mapToScene(view->viewport()->rect().center())) : QPointF();
        addHistory(merged, action, 0, true);
        forceShadowUpdate();
        setImage(merged, 0);
        if (keepZoom) {
            view->setZoom(zoom);
            view->centerOn(item->mapToScene(centre + offset));
        }
    }
}

void EditorBasicMode::onPanelVisibilityChanged(bool visible)
{
    Q_UNUSED(visible);
    // The objects would cover the panel's own preview.
    setObjectLayerVisible(EditorPanel::visiblePanel() == nullptr);
}

// ---- commands ----

void EditorBasicMode::processCommand(const QVariantMap& command)
{
    // Runs a command that names a file, either a curve or a 3D LUT. A file that does not load ends
    // the command before an action exists, so the photo and history stay as they are.
    const QString cmd = command.value(QStringLiteral("cmd")).toString();
    const QImage image = currentImage();
    if (image.isNull())
        return;
    if (cmd == QLatin1String("Curve")) {
        Curve curve;
        if (!curve.loadFile(command.value(QStringLiteral("curveFile")).toString()))
            return;
        ActionProperty action(QStringLiteral("Curve"),
                              {{QStringLiteral("curve"), QVariant::fromValue(curve)}, {QStringLiteral("amount"), 100}});
        action.setText(tr("curves/curves"));
        action.setMacroId(QStringLiteral("Curve"));
        runAction(image, action);
    } else if (cmd == QLatin1String("3dlut")) {
        Lut3D lut;
        if (!lut.load(command.value(QStringLiteral("3dlutFile")).toString()))
            return;
        // The worker takes the table as a picture, so the LUT is converted first. The action then
        // holds the table itself and not a file path, so running the step again does not need the
        // file.
        const QImage table = lut.toHaldImage();
        if (table.isNull())
            return;
        ActionProperty action(QStringLiteral("3Dlut"), {{QStringLiteral("lutimage"), table}});
        action.setText(tr("filter/3dlut"));
        action.setMacroId(QStringLiteral("3Dlut"));
        runAction(image, action);
    }
}

QuickMenuSectionList EditorBasicMode::quickMenuSections()
{
    // The order here is the order of the sections in the menu. Each name must also be a key of
    // m_workers, since an entry without a worker is left out, and the worker must offer the
    // presets that become the section's actions.
    static const QuickEntry entries[] = {
        {"Resize", 6, "resize/resize", "resize/reducelongeredge", " (px)"},
        {"ResizeRatio", 6, "resize/resize", "ratio", ""},
        {"Crop", 4, "crop/crop", nullptr, nullptr},
        {"AutoColor", 3, "filter/autocolor", nullptr, nullptr},
        {"AutoLevel", 3, "filter/autolevel", nullptr, nullptr},
        {"AutoContrast", 3, "filter/autocontrast", nullptr, nullptr},
        {"Vibrance", 10, "filter/vibrance", nullptr, " (%)"},
        {"Clarity", 10, "filter/clarity", nullptr, " (%)"},
        {"Decolor", 10, "filter/decolor", nullptr, nullptr},
        {"Brighten", 3, "filter/brighten", nullptr, nullptr},
        {"Darken", 3, "filter/darken", nullptr, nullptr},
        {"Deepen", 3, "filter/deepen", nullptr, nullptr},
        {"Highlight", 6, "highlights/darkenhighlights", nullptr, " (%)"},
        {"Shadow", 6, "highlights/lightenshadows", nullptr, " (%)"},
        {"Sharpen", 7, "filter/sharpen", nullptr, nullptr},
        {"Blur", 7, "filter/blur", nullptr, nullptr},
        {"LensBlur", 7, "filter/lensblur", nullptr, nullptr},
        {"SmartBlur", 7, "filter/smartblur", nullptr, nullptr},
        {"Bloom", 3, "filter/bloom", nullptr, nullptr},
        {"Vignette", 3, "filter/vignette", nullptr, nullptr},
        {"FilmGrain", 5, "filter/filmgrain", nullptr, " (%)"},
    };
    // The history reports a new step before its picture is shown: the presets are measured on
    // the picture as it is now.
    m_workers->setImageSize(currentImage().size());
    QuickMenuSectionList sections;
    for (const QuickEntry& entry : entries) {
        const QString name = QString::fromLatin1(entry.name);
        FilterWorker* worker = m_workers->worker(name);
        if (!worker)
            continue;
        const QString title = tr(entry.title);
        QString suffix;
        if (entry.suffixKey)
            suffix = QStringLiteral(" - ") + tr(entry.suffixKey);
        if (entry.suffixTail)
            suffix += QString::fromLatin1(entry.suffixTail);
        QuickMenuSection section;
        section.title = title + suffix;
        section.columns = entry.columns;
        // The actions get the title without the suffix, which belongs to the section's heading
        // alone.
        section.actions = presetActions(worker, this, name, title, false);
        sections.append(section);
    }
    return sections;
}

// ---- dispatch ----

void EditorBasicMode::onMenuSelected(QString id, QString actionName)
{
    dispatchAction(id, actionName, ActionProperty());
}

// Accepts two ids, SaveMacro and Macro, and ignores others. A macro given by its path makes two
// trips: the page loads the file, and the call that opens the panel carries the content under
// "filter".
void EditorBasicMode::onMenuSelected(QString id, QVariantMap params)
{
    if (id == QLatin1String("SaveMacro")) {
        auto* dialog = new EditorMacroSaveDialog(area(), m_imageName, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once and leaves the editor's event loop running, so the dialog has to
        // outlive this function. The attribute set above deletes it when it closes.
        dialog->open();
        return;
    }
    if (id != QLatin1String("Macro"))
        return;
    // A macro chosen by its file is read by the page, which hands back its content here.
    if (!params.contains(QStringLiteral("filter")) && params.contains(QStringLiteral("path"))) {
        QObject* page = area() ? area()->page() : nullptr;
        // The signature is looked up first, so a page without this method is passed over quietly.
        // The text must match the declared signature exactly, without spaces or reference signs.
        if (page && page->metaObject()->indexOfMethod("loadMacro(QString)") >= 0)
            QMetaObject::invokeMethod(page, "loadMacro", Q_ARG(QString, params.value(QStringLiteral("path")).toString()));
        return;
    }
    openPanel(id, QString(), ActionProperty(QStringLiteral("Macro"), params));
}

void EditorBasicMode::onMenuSelected(QString id, ActionProperty actionProperty, bool keepRedoHistory)
{
    // Set before the dispatch, because the action may run or open its page right away. It stays
    // set until the work ends, and is cleared after a finished run, on a rejected tool panel or
    // when the property page closes.
    if (area())
        area()->historyManager()->setKeepRedoHistory(keepRedoHistory);
    dispatchAction(id, actionProperty.text(), actionProperty);
}

void EditorBasicMode::onQuickMenuSelected(QAction* action)
{
    if (!action)
        return;
    ActionProperty property = actionPropertyFromAction(action);
    if (property.name().isEmpty())
        return;
    // Built again for the picture as it is now: a run may have ended while the menu was open.
    const QImage image = currentImage();
    FilterWorker* worker = m_workers->worker(property.name());
    FilterWorkerPreset* preset = worker ? worker->preset() : nullptr;
    // Tells which preset the user chose. -1 stands for an action that carries no level; such an
    // action keeps the property it was built with.
    const int level = action->property("_level").isValid() ? action->property("_level").toInt() : -1;
    if (preset && level >= 0 && level < preset->levelCount()) {
        // Presets depend on the size of the picture, so the worker must know the present size
        // before the level is turned into parameters again.
        worker->setImageSize(image.size());
        property = presetLevelProperty(worker, level, property.name(), property.text());
    }
    // A fraction of a tiny picture has no pixel left: refuse it and keep the photo.
    if ((property.name() == QLatin1String("Resize") || property.name() == QLatin1String("ResizeRatio")) &&
        !FilterResizeWorker::isValidSize(property.value(QStringLiteral("size")).toSize())) {
        showMessage(tr("resize/sizetoosmall"));
        return;
    }
    // Quick-menu names are translated to macro ids by the catalogue, and are not prefixed here as
    // in dispatchAction. An empty answer leaves the id that the property already has.
    const QString macroId = MACRO::MacroFilterContainer::instance()->basicMacroId(property.name());
    if (!macroId.isEmpty())
        property.setMacroId(macroId);
    runAction(image, property);
}

// Decides what an id leads to. Branches that fill the action fall through to the end and run at
// once; the others open a panel, a test image or a property page and return. The settings in
// "defined" reach just the panels and pages.
void EditorBasicMode::dispatchAction(const QString& id, const QString& actionName, const ActionProperty& defined)
{
    static const QStringList panels = {QStringLiteral("Rotate"),    QStringLiteral("Straighten"), QStringLiteral("Stretch"),
                                       QStringLiteral("Cut"),       QStringLiteral("Transform"),  QStringLiteral("Warp"),
                                       QStringLiteral("Film"),      QStringLiteral("Light"),      QStringLiteral("Decoration"),
                                       QStringLiteral("ColorPanel")};
    ActionProperty action;
    if (id == QLatin1String("RotateLeft") || id == QLatin1String("RotateRight")) {
        const bool left = id == QLatin1String("RotateLeft");
        // Angles count clockwise, so a turn to the left is 270. The base is the opposite turn,
        // here 90, and presentResult plays it when the step is undone.
        action = ActionProperty(QStringLiteral("Rotate"), {{QStringLiteral("angle"), left ? 270 : 90}});
        action.setBase(ActionProperty(QStringLiteral("Rotate"), {{QStringLiteral("angle"), left ? 90 : 270}}));
    } else if (id == QLatin1String("FlipH") || id == QLatin1String("FlipV")) {
        action = ActionProperty(QStringLiteral("Flip"),
                                {{QStringLiteral("direction"), id == QLatin1String("FlipH") ? "x" : "y"}});
        // A flip is its own inverse, so the same action serves as its base.
        action.setBase(action);
    } else if (id == QLatin1String("3DObject") || id == QLatin1String("3DPlane")) {
        // The shared offscreen surface is made here, on the GUI thread, before the panel's first
        // render reaches the filter thread.
        if (!Filter3dEngine::OpenglSurfaceContainer::instance()->surface()) {
            showMessage(tr("gpu/opengl3derror"));
            return;
        }
        openPanel(id, actionName, defined);
        return;
    } else if (id == QLatin1String("GrayScale") || id == QLatin1String("Sepia") || id == QLatin1String("Bandicoot") ||
               id == QLatin1String("BlackAndWhite") || id == QLatin1String("Negative")) {
        // The id is the mode itself, so a new colour effect of this kind needs its id in the
        // condition above and a mode of the same name in the worker.
        QVariantMap parameters{{QStringLiteral("mode"), id}};
        if (id == QLatin1String("BlackAndWhite"))
            parameters.insert(QStringLiteral("contrast"), 80);
        action = ActionProperty(QStringLiteral("Color"), parameters);
        if (id == QLatin1String("Negative"))
            action.setBase(action);
    } else if (id == QLatin1String("SuperResolution")) {
        // Checked before the run, so an oversized photo gets a message naming the limit and no
        // long job is started.
        if (!fitsSuperResolutionLimit(currentImage().size())) {
            const int limit = FilterSuperResolutionWorker::SizeLimit;
            showMessage(tr("msg/imagetoolarge") + QLatin1Char('\n') + tr("msg/dimensionlimit").arg(limit).arg(limit));
            return;
        }
        // Without the model the enlargement would only spread the photo's tiles apart.
        const QString missing =
            TensorInterpreter::missingModelText(QString::fromLatin1(TensorInterpreter::SuperResolutionModel));
        if (!missing.isEmpty()) {
            showMessage(missing);
            return;
        }
        action = ActionProperty(QStringLiteral("SuperResolution"), QVariantMap());
    } else if (id == QLatin1String("Trim")) {
        action = ActionProperty(QStringLiteral("Trim"), QVariantMap());
    } else if (panels.contains(id)) {
        openPanel(id, actionName, defined);
        return;
    } else if (id == QLatin1String("AlphaTest") || id == QLatin1String("GrayTest")) {
        openTestImage(id);
        return;
    } else if (id == QLatin1String("Color")) {
        // The menu is shown first because the Color page lives beside it; the edit button gives
        // way when the page reports itself visible.
        showSideMenu(true);
        togglePropertyWidget(id, defined);
        return;
    } else {
        // An id that no branch above knows is taken as the name of a property page. Adding an
        // instant action therefore needs a branch of its own, or it will end here.
        showPropertyWidget(id, defined);
        return;
    }
    // Reached by the instant actions alone. The id is kept beside the worker's name, so RotateLeft
    // runs as "Rotate" and is recorded for macros as "BASIC_RotateLeft".
    action.setText(actionName);
    action.setId(id);
    action.setMacroId(QStringLiteral("BASIC_") + id);
    const QImage image = currentImage();
    if (image.isNull())
        return;
    runAction(image, action);
}

// Opens the panel for an id, in one of two ways. Film, Light and Decoration are made once, kept in
// a member and reused; the rest, and a Film or Light panel opened for a stored layer, are made
// anew and deleted when finished.
void EditorBasicMode::openPanel(const QString& id, const QString& actionName, const ActionProperty& defined)
{
    EditorArea* work = area();
    if (!work)
        return;
    QWidget* page = panelHost(true);
    QWidget* host = page ? page : static_cast<QWidget*>(work);
    const QMargins top = panelMargins(false);
    // A defined action with a name or parameters means that a stored step is being edited. Such a
    // Film or Light panel is separate, so the selection in the kept panel is not disturbed.
    const bool layerEdit = !defined.name().isEmpty() || !defined.parameters().isEmpty();
    EditorPanel* panel = nullptr;
    bool reusable = false;
    // Points at the member that keeps a reusable panel. It is a QPointer, so it turns null by
    // itself if the panel is deleted elsewhere, and the next call makes a new one.
    QPointer<EditorPanel>* slot = nullptr;
    CoIconButton* mirror = nullptr;
    if (id == QLatin1String("Film") || id == QLatin1String("Light")) {
        const int kind = id == QLatin1String("Film") ? EditorFilmPanel::Film : EditorFilmPanel::Light;
        if (!layerEdit) {
            slot = kind == EditorFilmPanel::Film ? &m_filmPanel : &m_lightPanel;
            mirror = kind == EditorFilmPanel::Film ? m_filmButton : m_lightButton;
            reusable = true;
            if (!*slot)
                panel = new EditorFilmPanel(kind, work, top, EditorPanel::Widget);
        } else {
            panel = new EditorFilmPanel(kind, host, top, EditorPanel::Float);
        }
    } else if (id == QLatin1String("Decoration")) {
        slot = &m_decorationPanel;
        mirror = m_frameButton;
        reusable = true;
        if (!*slot)
            panel = new EditorDecorationPanel(work, top, EditorPanel::Widget);
    } else if (id == QLatin1String("ColorPanel")) {
        panel = new EditorColorPanel(host, top, EditorPanel::Float);
    } else {
        const auto tool = std::find_if(std::begin(kToolPanels), std::end(kToolPanels),
                                       [&id](const auto& entry) { return id == QLatin1String(entry.id); });
        if (tool == std::end(kToolPanels))
            return;
        panel = tool->make(host);
    }
    if (panel) {
        const bool filmOrLight = qobject_cast<EditorFilmPanel*>(panel) && reusable;
        if (!filmOrLight)
            panel->setEditorArea(work);
        // Done only for a panel made in this call. A kept panel still has its connections, and
        // connecting again at each opening would run the slots twice, applying an accepted panel
        // twice.
        if (reusable) {
            connect(panel, &EditorPanel::visibilityChanged, mirror, &QAbstractButton::setChecked);
            *slot = panel;
        }
        connect(panel, &EditorPanel::finished, this, &EditorBasicMode::onPanelFinished);
        connect(panel, &EditorPanel::visibilityChanged, this, &EditorBasicMode::onPanelVisibilityChanged);
    } else {
        // Reached only when a kept panel exists already: the branches above leave panel null just
        // in that case, and slot is set there.
        panel = *slot;
    }
    // Written at each opening, since onPanelFinished reads both properties to learn what the panel
    // was opened for. For Macro, "_actionName" holds the whole parameter map and not a title.
    panel->setProperty("_id", id);
    if (id == QLatin1String("Macro"))
        panel->setProperty("_actionName", defined.parameters());
    else
        panel->setProperty("_actionName", actionName);
    if (!reusable && id != QLatin1String("Macro"))
        panel->setInitialActionProperty(defined);
    // Panels exclude each other and the side menu.
    for (EditorPanel* other : EditorPanel::panels()) {
        if (other != panel && other->isVisible())
            other->reject();
    }
    showSideMenu(false);
    // The panel needs the photo item before it is shown, and a stored film layer is given to it
    // after the item and before showPanel, so that it opens with both in place.
    panel->setImageItem(work->imageItem());
    if (!reusable) {
        if (auto* film = qobject_cast<EditorFilmPanel*>(panel))
            film->editLayer(defined, QList<ActionProperty>());
    }
    panel->showPanel();
}

void EditorBasicMode::showMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Blocks until the box is closed while events go on being handled, so the editor may have
    // changed by then. The callers return straight after it and use no state read before.
    box.exec();
}

// Opens a generated picture in place of a file. AlphaTest shows hues against rising opacity, and
// the other id gives a plain grey ramp.
void EditorBasicMode::openTestImage(const QString& id)
{
    EditorDocument* document = area() ? area()->document() : nullptr;
    if (!document)
        return;
    QImage image;
    if (id == QLatin1String("AlphaTest")) {
        image = QImage(1000, 1000, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int r = 0; r < 10; ++r) {
            for (int c = 0; c < 10; ++c) {
                // The hue grows by 36 degrees per column, from 0 to 324, so red does not come
                // twice. Opacity grows by row: row 0 gives 0, row 3 gives 255 * 3 / 9 = 85 and row
                // 9 gives 255.
                painter.setBrush(QColor::fromHsv(36 * c, 255, 255, 255 * r / 9));
                painter.drawRect(c * 100, r * 100, 100, 100);
            }
        }
    } else {
        image = QImage(256, 256, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 256; ++y) {
            // The cast holds because the format stores 32 bits per pixel. The pixels are opaque,
            // so their premultiplied values equal the plain ones, and the grey level is simply the
            // column, from 0 to 255.
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < 256; ++x)
                row[x] = qRgb(x, x, x);
        }
    }
    document->openImage(QString(), QStringLiteral("test.png"), IMG::Image(image));
}

// Starts a worker on the picture and returns; the result arrives later in onProcessFinished. The
// action travels with the run and comes back with the result, so what is needed afterwards has to
// be stored in it or in a member.
void EditorBasicMode::runAction(const QImage& image, const ActionProperty& action)
{
    FilterWorker* worker = m_workers->worker(action.name());
    if (!worker || image.isNull()) {
        // Nothing can run it; a replay still needs its answer.
        if (action.isFinal())
            finishReplay(image);
        return;
    }
    showWaiting(true, 500);
    ActionProperty stamped = action;
    // The copy is stamped just before the run, and finishAction reads the elapsed time from it for
    // the history.
    stamped.stamp();
    // A masked step needs the picture from before the filter again when the result arrives. It is
    // kept in a member because this function has long returned by then.
    if (stamped.contains(QStringLiteral("_mask")))
        m_maskSource = image;
    m_processor->process(worker, image, stamped, 0, 0, 100);
}

void EditorBasicMode::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    // A run that made no picture changes nothing: the photo and its history stay.
    if (image.isNull() && !actionProperty.isFinal()) {
        // Only ordinary actions end here. A replay goes on to finishAction even without a picture,
        // because it still has to be answered.
        hideWaiting();
        if (area())
            area()->historyManager()->setKeepRedoHistory(false);
        return;
    }
    Q_UNUSED(filterResult);
    finishAction(image, actionProperty);
    // Cleared after finishAction and not before it, so the flag still holds while the new step is
    // added to the history.
    if (area())
        area()->historyManager()->setKeepRedoHistory(false);
}

// Completes a run in a fixed order: first the mask, then either the answer to a replay or the
// history and the display. The mask comes first so that both outcomes get the masked picture.
void EditorBasicMode::finishAction(const QImage& resultImage, const ActionProperty& action)
{
    QImage result = resultImage;
    if (action.contains(QStringLiteral("_mask"))) {
        // The worker is given a pointer to m_maskSource and not a copy, so the member must stay
        // untouched until applyMask returns. It is emptied afterwards to release the picture.
        const QVariantMap mask{{QStringLiteral("parameters"), action.value(QStringLiteral("_mask"))},
                               {QStringLiteral("sourceImagePtr"), imagePointerVariant(&m_maskSource)}};
        result = m_maskWorker->applyMask(result, mask);
        m_maskSource = QImage();
    }
    hideWaiting();
    if (action.isFinal()) {
        finishReplay(result);
        return;
    }
    ActionProperty recorded = action;
    recorded.setProcessingTime(action.elapsed());
    // The history is told before the picture is shown, so code that reacts to the new step may
    // still find the old picture on screen. quickMenuSections takes its size from currentImage for
    // this reason.
    addHistory(result, recorded, int(recorded.processingTime()), true);
    presentResult(result, recorded, 1);
}

// Shows a picture, animated where the action allows it. A direction of 1 is a step forward and -1
// a step back; other values show the picture directly.
void EditorBasicMode::presentResult(const QImage& image, const ActionProperty& action, int direction)
{
    // A second result can come while a turn is still playing. An animation stopped halfway does
    // not emit finished, so the work of onAnimationFinished is done here; without it the earlier
    // picture would never be shown and the item would stay tilted.
    if (m_animation->state() != QAbstractAnimation::Stopped) {
        m_animation->stop();
        hideWaiting();
        forceShadowUpdate();
        if (EditorImageItem* item = imageItem())
            item->setTransform(QTransform());
        setImage(m_pendingImage, 0);
        m_pendingImage = QImage();
    }
    if (direction != -1 && direction != 1) {
        forceShadowUpdate();
        setImage(image, direction);
        return;
    }
    const QString name = action.name();
    if (name == QLatin1String("Rotate")) {
        const int angle = action.value(QStringLiteral("angle")).toInt();
        // Only quarter turns are animated. A turn by 180 or by a free angle from the Rotate panel
        // is shown at once.
        if (angle != 90 && angle != 270) {
            forceShadowUpdate();
            setImage(image, 0);
            return;
        }
    } else if (name != QLatin1String("Flip")) {
        // Steps other than turns and flips leave the transition to setImage, which gets the
        // direction.
        setImage(image, direction);
        return;
    }
    // The old picture is still on screen and is moved towards the new one. Going back therefore
    // plays the inverse action: undoing RotateLeft, recorded as 270, plays its base of 90 and
    // turns right.
    m_animatedAction = direction == -1 ? action.base() : action;
    m_pendingImage = image;
    m_animation->stop();
    m_animation->start();
    // Ended by the hideWaiting call in onAnimationFinished, or by the one above when another
    // result cuts the animation short.
    showWaiting(false, -1);
}

// Sets the photo item's transform for one moment of the animation, where 0 is the untouched
// picture and 1 the full turn or flip. The pixels are not changed.
void EditorBasicMode::setFactor(double factor)
{
    m_factor = factor;
    EditorImageItem* item = imageItem();
    if (!item)
        return;
    const QPointF centre = item->boundingRect().center();
    QTransform turn;
    if (m_animatedAction.name() == QLatin1String("Rotate")) {
        int angle = m_animatedAction.value(QStringLiteral("angle")).toInt();
        // Takes the short way round: 270 becomes -90, so at a factor of 0.5 the photo stands at
        // -45 degrees, not at 135.
        if (angle > 180)
            angle -= 360;
        turn.rotate(angle * factor);
    } else if (m_animatedAction.name() == QLatin1String("Flip")) {
        if (m_animatedAction.value(QStringLiteral("direction")).toString() == QLatin1String("x"))
            turn.scale(1.0 - 2.0 * factor, 1.0);
        else
            turn.scale(1.0, 1.0 - 2.0 * factor);
    } else {
        return;
    }
    // About the photo's centre, so it turns in place.
    item->setTransform(QTransform::fromTranslate(-centre.x(), -centre.y()) * turn *
                       QTransform::fromTranslate(centre.x(), centre.y()));
}

void EditorBasicMode::onAnimationFinished()
{
    hideWaiting();
    forceShadowUpdate();
    // The finished picture stands upright; the turn was only its preview.
    if (EditorImageItem* item = imageItem())
        item->setTransform(QTransform());
    // The transform is reset before the new picture is set, because that picture already contains
    // the turn. The pending copy is dropped afterwards so that it does not hold memory.
    setImage(m_pendingImage, 0);
    m_pendingImage = QImage();
}

// ---- history ----

void EditorBasicMode::showHistoryState(const QImage& image, const ActionProperty& property, const QVariantMap&,
                                       int direction)
{
    forceShadowUpdate();
    presentResult(image, property, direction);
}

// Runs one stored step again on another source picture. Each way through must end in finishReplay,
// directly or by way of runAction, as the caller gets its picture from there.
void EditorBasicMode::replay(const QImage& source, const ActionProperty& property)
{
    if (property.name() == QLatin1String("Decoration")) {
        if (property.value(QStringLiteral("cmd")).toString() != QLatin1String("merge")) {
            // A decoration that was only changed is state of the item and never touched the
            // pixels, so the source is passed on as it came.
            finishReplay(source);
            return;
        }
        // A separate item is used, so that the photo on screen keeps its picture and state. It
        // takes the new source and the decoration stored when the step was recorded, and is
        // rendered as in applyDecoration. No offset is asked for, because no objects are moved
        // here.
        auto* item = new EditorImageItem;
        item->setImage(source);
        item->setState(property.value(QStringLiteral("prevImageState")), true);
        const QImage merged = EditorDecorationPanel::renderDecorated(item, nullptr);
        // A picture too large to render passes the source on, so the following steps continue
        // without this one.
        if (merged.isNull()) {
            finishReplay(source);
            return;
        }
        finishReplay(merged);
        return;
    }
    ActionProperty copy = property;
    // The final mark makes finishAction answer the replay and add no new step to the history. It
    // is set on a copy, so the stored step stays unmarked.
    copy.setFinal(true);
    runAction(source, copy);
}
