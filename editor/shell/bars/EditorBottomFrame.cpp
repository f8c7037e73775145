/*
 * Runs the bar below the picture: grid and background buttons, zoom slider, read-out, history
 * buttons and file menu. Button clicks meet in onButtonClicked and menu actions in
 * onMoreActionTriggered; both learn from sender() what was asked and call the area, or a slot of
 * its page by name. What the rest of the editor reports, such as undo and redo counts, pending
 * strokes or whether a photo is there, is kept in members from which the enabled states are worked
 * out. The slots check for a busy area themselves, because a shortcut can reach them while the
 * menu is closed.
 */
#include "editor/shell/bars/EditorBottomFrame.h"

#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/ShareAction.h"
#include "browser/viewer/ShareHelper.h"
#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/GraphicsView.h"
#include "common/pages/CommWidget.h"
#include "common/sorting/ShortcutText.h"
#include "common/widgets/BackgroundPatternButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CompareButtonHelper.h"
#include "common/widgets/IconTools.h"
#include "common/widgets/ZoomSlider.h"
#include "editor/area/EditorArea.h"
#include "editor/area/EditorKeys.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/core/HistoryManager.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/scene/grid/GridPaths.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/pagebase/EditorPanel.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "common/widgets/RefusalNotice.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtMath>

#include <cmath>

namespace {

QString text(const char* key)
{
    // Keys are looked up in the empty translation context, so the same key gives the same text
    // wherever it is used.
    return QCoreApplication::translate("", key);
}

// Refuses user zoom changes while the page is busy or a floating panel is open.
class MyZoomEventFilter : public ZoomSliderEventFilter {
public:
    explicit MyZoomEventFilter(EditorArea* area)
        : m_area(area)
    {
    }
    // The kind of action plays no part: one test decides for all of them.
    bool filter(int /*action*/) override { return filterZoom(); }
    // A visible panel refuses the zoom even when there is no area to ask.
    bool filterZoom() const { return (m_area && m_area->isWaiting()) || EditorPanel::visiblePanel() != nullptr; }

private:
    EditorArea* m_area = nullptr;
};

// The same test as the zoom filter's, used for button clicks and the direct save shortcut. Menu
// actions test only for waiting, not for an open panel.
bool blocked(EditorArea* area)
{
    return (area && area->isWaiting()) || EditorPanel::visiblePanel() != nullptr;
}

// Calls a page slot that only some pages have.
void invokeIfPresent(QObject* target, const char* signature, const char* name)
{
    // indexOfMethod needs the full normalized signature, invokeMethod the bare name, so both are
    // passed and must agree. A null target or a page without the slot is passed over silently.
    // Only slots without arguments can be called this way.
    if (target && target->metaObject()->indexOfMethod(signature) >= 0)
        QMetaObject::invokeMethod(target, name);
}

} // namespace

// What the share commands see of the work area: its picture, and pastes onto it.
class EditorBottomFrame::Share : public ShareAction {
public:
    // The area must not be null, as the functions below use it untested; the frame makes a Share
    // only when it has an area.
    explicit Share(EditorArea* area)
        : m_area(area)
    {
    }
    IMG::Image shareImage(QString* name) override
    {
        // The caller may pass null when it does not want the name.
        if (name)
            *name = m_area->fileName();
        return IMG::Image(m_area->currentImage());
    }
    void pasteMimeData(const QMimeData* mimeData) override
    {
        if (!mimeData || m_area->isWaiting())
            return;
        EditorTopFrame* top = m_area->topFrame();
        // Open means a photo with a size and mode bars to put objects on. With either missing the
        // data is treated as something to open.
        const bool open = !m_area->imageSize().isEmpty() && top;
        // Copied objects go onto an open photo first.
        int failed = 0;
        const bool objects = mimeData->hasFormat(QStringLiteral("application/x-duskmeadow-object-list"));
        if (open && objects) {
            // The mode changes before the paste, so it stays changed even if the objects are then
            // refused.
            top->setCurrentIndex(1);
            if (EditorObjectControlItem* layer = m_area->objectItem()) {
                QString refusal;
                // Pasted objects end the matter. An empty result goes on: a refusal text is shown
                // and ends it too, otherwise the data may still hold a picture that can be used.
                if (!layer->pasteObjects(mimeData, false, &failed, &refusal).isEmpty())
                    return;
                if (!refusal.isEmpty()) {
                    RefusalNotice::show(m_area->view(), refusal);
                    return;
                }
            }
        }
        if (!mimeHasImage(mimeData, false)) {
            // Nothing the editor can take: the mode stays and the user is told why nothing came.
            const char* why = failed > 0         ? "error/unsupportedformat"
                              : objects && !open ? "clipboard/objectsneedphoto"
                                                 : "clipboard/nothingtopaste";
            // Failed objects take precedence, then objects without an open photo, then the general
            // text. Objects copied while no photo is open thus give "clipboard/objectsneedphoto",
            // not "clipboard/nothingtopaste".
            m_area->showToast(text(why));
            return;
        }
        // With nothing open the whole mime data goes to the page, which gets the word "open" along
        // with it. Without a page the paste ends here.
        if (!open) {
            if (m_area->page())
                m_area->page()->processMimeData(*mimeData, QStringLiteral("open"));
            return;
        }
        // Onto an open photo files or a picture become image objects.
        top->setCurrentIndex(1);
        QStringList files;
        QImage image;
        QString name;
        // Fills files or image from the data. Files go first, so data that carries both a file
        // list and a picture is added once, from the files.
        parseMimeData(mimeData, files, image, name);
        if (!files.isEmpty())
            top->addObjectFiles(files);
        else if (!image.isNull())
            top->addObjectImage(image);
    }

private:
    EditorArea* m_area = nullptr;
};

EditorBottomFrame::EditorBottomFrame(EditorArea* area, QWidget* parent)
    : QFrame(parent)
    , m_area(area)
{
    // The area may be null: the bar is then built without sharing, history connections or a
    // background target, and its command slots do nothing.
    setObjectName(QStringLiteral("tabBottomArea"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The bar never widens the work area: a narrow bar hides its parts instead (resizeEvent).
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_gridButton = new CoIconButton(QStringLiteral("editor_outline"), this);
    m_gridButton->setCheckable(true);
    m_gridButton->setToolTip(text("filteroption/grid"));
    // Shows whether the area has a grid; onButtonClicked restores this meaning after each click.
    m_gridButton->setChecked(area && area->hasGrid());
    connect(m_gridButton, &QAbstractButton::clicked, this, &EditorBottomFrame::onButtonClicked);

    m_backgroundButton = new BackgroundPatternButton(this);
    if (area)
        m_backgroundButton->setTarget(area->view());

    m_zoomSlider = new ZoomSlider(this);
    m_zoomFilter = new MyZoomEventFilter(area);
    // The slider only borrows the filter: the destructor takes it out again and deletes it.
    m_zoomSlider->setActionFilter(m_zoomFilter);
    // Passed on as signals of the bar, so the bar does not decide which view is zoomed.
    connect(m_zoomSlider, &ZoomSlider::valueChanged, this, &EditorBottomFrame::zoomChanged);
    connect(m_zoomSlider, &ZoomSlider::sliderPressed, this, &EditorBottomFrame::zoomPressed);
    connect(m_zoomSlider, &ZoomSlider::sliderReleased, this, &EditorBottomFrame::zoomReleased);

    m_infoFrame = new QFrame(this);
    auto* infoLayout = new QVBoxLayout(m_infoFrame);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    m_infoLabel = new QLabel(m_infoFrame);
    // The label asks for no width of its own, so a long text cannot push the bar's other parts
    // aside. updateInfoLabel compares the text with the frame's width instead.
    m_infoLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_infoLabel->setAlignment(Qt::AlignCenter);
    m_infoLabel->setProperty("_fontSize", QStringLiteral("semi-small"));
    infoLayout->addWidget(m_infoLabel);
    // Resizes of the frame arrive in eventFilter, which fits the text to the new width.
    m_infoFrame->installEventFilter(this);

    // Its enabled state doubles as the menu lock: setMenuLocked switches it, and the save commands
    // read it back.
    m_menuFrame = new QFrame(this);
    m_menuFrame->setObjectName(QStringLiteral("menuFrame"));
    auto* menuLayout = new QHBoxLayout(m_menuFrame);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    // A frame of its own lets setSourceEnabled switch off the whole group while each button keeps
    // its own enabled state for later.
    m_historyFrame = new QFrame(m_menuFrame);
    auto* historyLayout = new QHBoxLayout(m_historyFrame);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(0);

    m_revertButton = makeButton(QStringLiteral("nav_undoall"), QStringLiteral("history/revert"), m_historyFrame);
    m_revertButton->setToolTip(text("history/reverttooltip") + shortcutText(EditorKeys::key(EditorKeys::Revert)));
    // Revert and undo have one key each and set it on the button. Redo has two, and a button holds
    // only one shortcut, so its keys are added through addShortcut below.
    m_revertButton->setShortcut(EditorKeys::key(EditorKeys::Revert));
    m_undoButton = makeButton(QStringLiteral("nav_undo"), QStringLiteral("history/undo"), m_historyFrame);
    m_undoButton->setToolTip(text("history/undo") + shortcutText(EditorKeys::key(EditorKeys::Undo)));
    m_undoButton->setShortcut(EditorKeys::key(EditorKeys::Undo));
    m_redoButton = makeButton(QStringLiteral("nav_redo"), QStringLiteral("history/redo"), m_historyFrame);
    m_redoButton->setToolTip(text("history/redo") + shortcutPairText(EditorKeys::key(EditorKeys::Redo),
                                                                     EditorKeys::key(EditorKeys::RedoAlternative)));
    m_redoDifferentButton =
        makeButton(QStringLiteral("nav_redo_plus"), QStringLiteral("history/redodifferent"), m_historyFrame);
    m_redoDifferentButton->setToolTip(text("history/redodifferenttooltip") +
                                      shortcutText(EditorKeys::key(EditorKeys::RedoDifferent)));
    // Nothing to undo or redo until the history first reports its counts.
    for (CoIconButton* button : {m_revertButton, m_undoButton, m_redoButton, m_redoDifferentButton})
        button->setEnabled(false);

    m_compareOriginalButton =
        new CoIconButton(QStringLiteral("nav_compare_org"), m_historyFrame);
    m_compareOriginalButton->setText(text("compareoriginal").toUpper());
    m_compareOriginalButton->setToolTip(text("compareoriginaltooltip") +
                                        shortcutText(QKeySequence(Qt::SHIFT | Qt::Key_Space)));
    // Tells the two compare buttons apart. The value is copied to the helper below, because the
    // helper is the sender when the compare slots run.
    m_compareOriginalButton->setProperty("original", true);
    m_compareBeforeButton = new CoIconButton(QStringLiteral("nav_compare_prev"), m_historyFrame);
    m_compareBeforeButton->setText(text("compare").toUpper());
    m_compareBeforeButton->setToolTip(text("compare") + shortcutText(QKeySequence(Qt::Key_Space)));
    m_compareBeforeButton->setProperty("original", false);
    for (CoIconButton* button : {m_compareOriginalButton, m_compareBeforeButton}) {
        auto* helper = new CompareButtonHelper(button);
        if (area && area->page())
            helper->addWidget(area->page());
        // Both compare keys use the space bar, so the modifier decides: with Shift the original is
        // compared, without it the state before.
        helper->setKeyModifiers(button == m_compareOriginalButton ? int(Qt::ShiftModifier) : int(Qt::NoModifier));
        helper->setProperty("original", button->property("original"));
        connect(helper, &CompareButtonHelper::pressed, this, &EditorBottomFrame::onCompareButtonPressed);
        connect(helper, &CompareButtonHelper::released, this, &EditorBottomFrame::onCompareButtonReleased);
        button->setEnabled(false);
    }
    for (CoIconButton* button : {m_revertButton, m_undoButton, m_redoButton, m_redoDifferentButton,
                                 m_compareOriginalButton, m_compareBeforeButton})
        historyLayout->addWidget(button);

    m_openButton = makeButton(QStringLiteral("nav_open"), QStringLiteral("editor/open"), m_menuFrame);
    m_openButton->setToolTip(text("editor/open") + QStringLiteral("...") + shortcutText(EditorKeys::key(EditorKeys::Open)));
    m_saveButton = makeButton(QStringLiteral("nav_save"), QStringLiteral("save/save"), m_menuFrame);
    m_saveButton->setToolTip(text("save/save") + QStringLiteral("...") + shortcutText(EditorKeys::key(EditorKeys::Save)));
    m_saveButton->setProperty("_emphasis", true);
    m_moreButton = makeButton(QStringLiteral("nav_more"), QStringLiteral("moremenu"), m_menuFrame);
    m_moreButton->setObjectName(QStringLiteral("moreMenuButton"));
    auto* separator = new QFrame(m_menuFrame);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::VLine);
    menuLayout->addWidget(m_historyFrame);
    menuLayout->addWidget(separator);
    menuLayout->addWidget(m_openButton);
    menuLayout->addWidget(m_saveButton);
    menuLayout->addWidget(m_moreButton);

    layout->addWidget(m_gridButton);
    layout->addWidget(m_backgroundButton);
    layout->addWidget(m_zoomSlider);
    layout->addWidget(m_infoFrame, 1);
    layout->addWidget(m_menuFrame);

    // Bar shortcuts: a click through them is ignored by a disabled button like a mouse click.
    auto addShortcut = [this](const QKeySequence& key, CoIconButton* button, const char* command) {
        // One QShortcut for each key, so that several keys can lead to the same button. With a
        // button the shortcut clicks it; without one it carries a command name to
        // onShortcutActivated.
        auto* shortcut = new QShortcut(key, m_menuFrame);
        shortcut->setContext(Qt::WindowShortcut);
        if (button) {
            // The button is the context object, so the connection ends with it. The visibility
            // test keeps the key from working a button that is hidden.
            connect(shortcut, &QShortcut::activated, button, [button] {
                if (button->isEnabled() && button->isVisible())
                    button->click();
            });
        } else {
            shortcut->setProperty("_cmd", QString::fromLatin1(command));
            connect(shortcut, &QShortcut::activated, this, &EditorBottomFrame::onShortcutActivated);
        }
    };
    addShortcut(EditorKeys::key(EditorKeys::Redo), m_redoButton, nullptr);
    addShortcut(EditorKeys::key(EditorKeys::RedoAlternative), m_redoButton, nullptr);
    addShortcut(EditorKeys::key(EditorKeys::RedoDifferent), m_redoDifferentButton, nullptr);
    // Direct saving has no button in the bar, so it goes by command name.
    addShortcut(EditorKeys::key(EditorKeys::SaveDirect), nullptr, "SaveDirect");

    // The file menu.
    m_moreMenu = new QMenu(this);
    const QString dots = QStringLiteral("...");
    // The last argument is the command name. onMoreActionTriggered compares it and action()
    // searches by it, so a name changed here must be changed in both uses.
    m_moreMenu->addAction(makeAction(text("editor/new") + dots, EditorKeys::key(EditorKeys::New), "new"));
    m_moreMenu->addAction(makeAction(text("editor/open") + dots, EditorKeys::key(EditorKeys::Open), "open"));
    m_moreMenu->addAction(makeAction(text("editor/newfromclipboard"), EditorKeys::key(EditorKeys::NewFromClipboard),
                                     "newFromClipboard"));
    m_moreMenu->addAction(makeAction(text("previousphoto"), EditorKeys::key(EditorKeys::Previous), "previous"));
    m_moreMenu->addAction(makeAction(text("nextphoto"), EditorKeys::key(EditorKeys::Next), "next"));
    m_moreMenu->addAction(makeAction(text("close"), EditorKeys::key(EditorKeys::Close), "close"));
    m_moreMenu->addSeparator();
    m_moreMenu->addAction(makeAction(text("save/save") + dots, EditorKeys::key(EditorKeys::Save), "save"));
    m_moreMenu->addAction(makeAction(text("save/saveas") + dots, EditorKeys::key(EditorKeys::SaveAs), "saveAs"));
    m_moreMenu->addAction(
        makeAction(text("save/saveproject") + dots, EditorKeys::key(EditorKeys::SaveProject), "saveProject"));
    m_moreMenu->addSeparator();
    m_moreMenu->addAction(makeAction(text("viewer/showinfo"), EditorKeys::key(EditorKeys::Info), "info"));
    // Their shortcuts act while the menu is closed, too.
    for (const char* command : {"new", "newFromClipboard", "saveAs", "saveProject", "info"})
        addAction(action(QLatin1String(command)));
    // The button's own Ctrl+O and Ctrl+S act through the buttons while the menu is closed.
    m_openButton->setShortcut(EditorKeys::key(EditorKeys::Open));
    m_saveButton->setShortcut(EditorKeys::key(EditorKeys::Save));

    if (area) {
        // The helper works on the Share object, so the Share is made first and deleted last.
        m_share = new Share(area);
        m_shareHelper = new ShareHelper(m_share, this);
        m_shareHelper->setTarget(area->view());
        m_shareHelper->setPageWidget(area->page());
        // On the page too, so that the shortcuts the menu shows act while it is closed.
        m_shareHelper->addFullScreenPreviewAction(m_moreMenu, area->page());
        m_shareHelper->addCopyAction(m_moreMenu, area->page());
        m_shareHelper->addPasteAction(m_moreMenu, area->page());
        m_shareHelper->addShareAction(m_moreMenu);
        // No system share sheet on this platform.
        if (QAction* share = m_shareHelper->shareAction())
            share->setVisible(share->isEnabled());

        // From here on each history change brings new counts for the buttons.
        connect(area->historyManager(), &HistoryManager::stateChanged, this, &EditorBottomFrame::onHistoryStateChanged);
        // The brush layer is connected only if the area already has one when the bar is built.
        // Otherwise unapplied strokes would not reach the history buttons.
        if (area->brushControlItem())
            connect(area->brushControlItem(), &EditorBrushControlItem::strokeChanged, this,
                    &EditorBottomFrame::onBrushStrokeChanged);
        if (CommWidget* page = area->page()) {
            // Not every page class has this signal, so its presence is tested first and the
            // connection is made by name; a string connect to a missing signal would only print a
            // warning at run time.
            if (page->metaObject()->indexOfSignal("macroInfo(QVariantMap)") >= 0)
                connect(page, SIGNAL(macroInfo(QVariantMap)), this, SLOT(onMacroInfo(QVariantMap)));
        }
    }
    // Comes last because it looks up the menu actions by name and uses the share helper, which
    // must exist by now. The bar starts as it is without a photo.
    setSourceEnabled(false);
}

// The order matters. Child widgets die only after this body, so the slider has to let go of the
// filter before it is deleted. The helper goes before the Share object it was given.
EditorBottomFrame::~EditorBottomFrame()
{
    m_zoomSlider->setActionFilter(nullptr);
    delete m_zoomFilter;
    delete m_shareHelper;
    m_shareHelper = nullptr;
    delete m_share;
}

CoIconButton* EditorBottomFrame::makeButton(const QString& icon, const QString& textKey, QWidget* parent)
{
    auto* button = new CoIconButton(icon, parent);
    // The key goes through Latin-1 to translate(), so text keys have to stay within that character
    // set.
    button->setText(QCoreApplication::translate("", textKey.toLatin1().constData()).toUpper());
    connect(button, &QAbstractButton::clicked, this, &EditorBottomFrame::onButtonClicked);
    return button;
}

QAction* EditorBottomFrame::makeAction(const QString& caption, const QKeySequence& key, const QString& command)
{
    auto* act = new QAction(caption, this);
    act->setShortcut(key);
    act->setProperty("_cmd", command);
    connect(act, &QAction::triggered, this, &EditorBottomFrame::onMoreActionTriggered);
    // The list serves action() only; the frame is the parent and deletes the actions.
    m_menuActions.append(act);
    return act;
}

QAction* EditorBottomFrame::action(const QString& command) const
{
    // Returns the first action with that command, or null for an unknown name. setSourceEnabled
    // uses the result untested, so the names listed there must exist here.
    for (QAction* act : m_menuActions) {
        if (act->property("_cmd").toString() == command)
            return act;
    }
    return nullptr;
}

// ---- zoom ----

double EditorBottomFrame::fitZoom() const
{
    return m_zoomSlider->fitZoom();
}

double EditorBottomFrame::sliderZoom() const
{
    return m_zoomSlider->sliderZoom();
}

double EditorBottomFrame::minimumZoom() const
{
    return m_zoomSlider->minimumZoom();
}

double EditorBottomFrame::maximumZoom() const
{
    return m_zoomSlider->maximumZoom();
}

bool EditorBottomFrame::isFitZoom(GraphicsView* view) const
{
    const double fit = fitZoom();
    // Counts as fitting within a tenth of the fit zoom: with a fit of 0.5, anything strictly
    // between 0.45 and 0.55. Without a view the answer is false.
    return view && qAbs(view->zoom() - fit) < 0.1 * fit;
}

void EditorBottomFrame::updateZoomRange(GraphicsView* view)
{
    if (!view)
        return;
    const QSizeF scene = view->sceneRect().size();
    // The view's size is in logical pixels, so its device pixel ratio goes along. The scene's size
    // is rounded to whole pixels.
    m_zoomSlider->updateRange(view->size(), ::devicePixelRatio(view),
                              QSize(qRound(scene.width()), qRound(scene.height())));
}

void EditorBottomFrame::setZoom(double zoom)
{
    const double current = m_zoomSlider->sliderZoom();
    // NaN equals nothing, itself included, so a NaN on either side always goes on to setValue.
    if (current == zoom && !std::isnan(zoom) && !std::isnan(current))
        return;
    // The value comes from outside, so the slider must not report it as a user's change:
    // unblocked, valueChanged would run through zoomChanged and set the view's zoom again.
    const QSignalBlocker blocker(m_zoomSlider);
    m_zoomSlider->setValue(zoom);
}

// ---- switches ----

bool EditorBottomFrame::setMenuLocked(bool locked)
{
    // Returns whether the menu was locked before, so that a caller can restore that state.
    // isEnabled() is also false while a parent widget is disabled, and this then reports locked
    // too.
    const bool was = !m_menuFrame->isEnabled();
    m_menuFrame->setEnabled(!locked);
    m_moreMenu->setEnabled(!locked);
    return was;
}

void EditorBottomFrame::showMoreMenu()
{
    // Acts like a real click: it returns at once, the menu opens through onButtonClicked when the
    // animation ends, and a disabled button does nothing.
    m_moreButton->animateClick(100);
}

void EditorBottomFrame::setExtensionMode(bool on)
{
    // The Save button stays, but in this mode onButtonClicked asks the page to close instead of
    // saving. The menu, its actions and the direct save shortcut refuse to run.
    m_extensionMode = on;
    m_openButton->setVisible(!on);
    m_moreButton->setVisible(!on);
}

void EditorBottomFrame::setSourceEnabled(bool enabled)
{
    m_sourceEnabled = enabled;
    // Open and the menu button are left out on purpose, as they are the way to a photo when there
    // is none.
    for (QWidget* w : {static_cast<QWidget*>(m_gridButton), static_cast<QWidget*>(m_backgroundButton),
                       static_cast<QWidget*>(m_zoomSlider), static_cast<QWidget*>(m_historyFrame),
                       static_cast<QWidget*>(m_saveButton)})
        w->setEnabled(enabled);
    for (const char* command : {"save", "saveAs", "saveProject", "close", "info"})
        action(QLatin1String(command))->setEnabled(enabled);
    if (m_shareHelper) {
        m_shareHelper->setActionsEnabled(enabled);
        if (QAction* share = m_shareHelper->shareAction())
            share->setVisible(share->isEnabled());
        // Set after setActionsEnabled so that it has the last word: pasting stays possible without
        // a photo, since a pasted picture can then be opened as one.
        m_shareHelper->setPasteEnabled(true);
    }
}

// ---- history ----

void EditorBottomFrame::onHistoryStateChanged(int undoCount, int redoCount)
{
    m_undoCount = undoCount;
    m_redoCount = redoCount;
    updateHistoryButtons();
}

void EditorBottomFrame::onBrushStrokeChanged(bool isModified, int, int)
{
    // True while strokes are painted but not applied; the two counts that come along are not
    // needed here.
    m_brushModified = isModified;
    updateHistoryButtons();
}

void EditorBottomFrame::updateHistoryButtons()
{
    // Revert and comparing with the original need at least one step to go back. Comparing with the
    // state before also makes sense for unapplied strokes, and those strokes block redo. With 0
    // undo steps, 2 redo steps and strokes pending, only the plain compare button is enabled.
    const bool undo = m_undoCount > 0;
    m_undoButton->setEnabled(undo);
    m_revertButton->setEnabled(undo);
    m_compareOriginalButton->setEnabled(undo);
    m_compareBeforeButton->setEnabled(undo || m_brushModified);
    const bool redo = m_redoCount > 0 && !m_brushModified;
    m_redoButton->setEnabled(redo);
    // The area is asked last, and only when a plain redo is possible.
    m_redoDifferentButton->setEnabled(redo && m_area && m_area->canRedoDifferent());
}

void EditorBottomFrame::onCompareButtonPressed()
{
    if (!m_area)
        return;
    // An object edit still in progress is committed before the comparison starts.
    if (EditorObjectControlItem* layer = m_area->objectItem())
        layer->commitChange();
    m_area->compare(true, sender() && sender()->property("original").toBool());
}

void EditorBottomFrame::onCompareButtonReleased()
{
    // Ends the comparison with the same flag it began with, read from the same helper. Nothing is
    // committed on release.
    if (m_area)
        m_area->compare(false, sender() && sender()->property("original").toBool());
}

// ---- commands ----

void EditorBottomFrame::onButtonClicked()
{
    // A click while the area is busy or a panel is open is dropped, not kept for later.
    if (!m_area || blocked(m_area))
        return;
    QObject* s = sender();
    if (s == m_undoButton) {
        m_area->undo();
    } else if (s == m_revertButton) {
        m_area->revert();
    } else if (s == m_redoButton) {
        m_area->redo();
    } else if (s == m_redoDifferentButton) {
        m_area->redoDifferent();
    } else if (s == m_openButton) {
        // Goes through the menu action, so the button obeys the same checks as the menu entry. The
        // action then is the sender in onMoreActionTriggered.
        if (QAction* open = action(QStringLiteral("open")))
            open->trigger();
    } else if (s == m_saveButton) {
        if (m_extensionMode)
            invokeIfPresent(m_area->page(), "triggerExtensionClose()", "triggerExtensionClose");
        else
            m_area->saveImage();
    } else if (s == m_moreButton) {
        // The position is left empty because the menu is placed by the button.
        runMoreMenu(QPoint(), true);
    } else if (s == m_gridButton) {
        clearHoverState(m_gridButton);
        // The click has already toggled the checkable button. Setting it back keeps it showing
        // whether a grid is on: with no grid, a click opens the popup and leaves the button
        // unchecked.
        m_gridButton->setChecked(m_area->hasGrid());
        showGridPopup();
    }
}

void EditorBottomFrame::onShortcutActivated()
{
    // The shortcut exists apart from any button, so the lock, the extension mode and the busy
    // state are all tested here.
    if (m_extensionMode || !m_area || !m_menuFrame->isEnabled() || blocked(m_area))
        return;
    // Saving needs a photo, which m_sourceEnabled stands for.
    if (sender() && sender()->property("_cmd").toString() == QLatin1String("SaveDirect") && m_sourceEnabled)
        m_area->saveImageDirect(false);
}

void EditorBottomFrame::onMoreActionTriggered()
{
    auto* act = qobject_cast<QAction*>(sender());
    // Repeated here because shortcuts and trigger() reach this slot without runMoreMenu and its
    // checks.
    if (!act || !m_area || m_extensionMode || m_area->isWaiting() || !act->isEnabled())
        return;
    const QString command = act->property("_cmd").toString();
    CommWidget* page = m_area->page();
    // Consulted by the three save commands only; the others run even while the menu frame is
    // disabled.
    const bool menuEnabled = m_menuFrame->isEnabled();
    if (command == QLatin1String("new")) {
        invokeIfPresent(page, "createImage()", "createImage");
    } else if (command == QLatin1String("open")) {
        invokeIfPresent(page, "openImage()", "openImage");
    } else if (command == QLatin1String("newFromClipboard")) {
        invokeIfPresent(page, "createImageFromClipboard()", "createImageFromClipboard");
    } else if (command == QLatin1String("previous") || command == QLatin1String("next")) {
        // The full path of the current file, for example "photos/a.jpg" from the folder "photos"
        // and the file "a.jpg". Without a folder it is empty, though the page is still called.
        const QString path =
            m_area->folder().isEmpty() ? QString() : m_area->folder() + QLatin1Char('/') + m_area->fileName();
        // Takes two arguments, so invokeIfPresent does not fit. The step is 1 for next and -1 for
        // previous.
        if (page && page->metaObject()->indexOfMethod("navigateExplorer(QString,int)") >= 0)
            QMetaObject::invokeMethod(page, "navigateExplorer", Q_ARG(QString, path),
                                      Q_ARG(int, command == QLatin1String("next") ? 1 : -1));
    } else if (command == QLatin1String("close")) {
        invokeIfPresent(page, "closeImage()", "closeImage");
    } else if (command == QLatin1String("save")) {
        if (menuEnabled)
            m_area->saveImage();
    } else if (command == QLatin1String("saveAs")) {
        if (menuEnabled)
            m_area->saveImageDirect(true);
    } else if (command == QLatin1String("saveProject")) {
        if (menuEnabled)
            m_area->saveProject();
    } else if (command == QLatin1String("info")) {
        // Unlike the other optional slots, this one is looked for on the area and not on its page.
        invokeIfPresent(m_area, "toggleInfo()", "toggleInfo");
    }
}

void EditorBottomFrame::triggerMoreMenu(QPoint globalPos)
{
    // The position is used as it comes, in global coordinates, for a menu opened away from the
    // button.
    runMoreMenu(globalPos, false);
}

void EditorBottomFrame::runMoreMenu(const QPoint& globalPos, bool fromButton)
{
    // The lock disables the menu object as well, so a context menu request is refused while
    // locked.
    if (m_extensionMode || !m_moreMenu->isEnabled())
        return;
    if (fromButton)
        clearHoverState(m_moreButton);
    // A new photo needs a picture on the clipboard, while a paste may also bring objects, but only
    // onto a photo that is there. With only objects copied and a photo open, "new from clipboard"
    // is greyed and paste is enabled.
    bool pasteable = clipboardHasImage(false);
    QAction* fromClipboard = action(QStringLiteral("newFromClipboard"));
    fromClipboard->setEnabled(pasteable);
    if (!pasteable && clipboardHasFormat(QStringLiteral("application/x-duskmeadow-object-list")))
        pasteable = m_sourceEnabled;
    if (m_shareHelper)
        m_shareHelper->setPasteEnabled(pasteable);
    QPoint at = globalPos;
    if (fromButton) {
        // Before it is shown the menu has no final size, so the hint is used.
        const QSize size = m_moreMenu->sizeHint();
        // Puts the menu above the button with the right edges in line: for a button 40 wide and a
        // menu of 200 x 300 the offset is (-160, -300).
        at = m_moreButton->mapToGlobal(QPoint(m_moreButton->width() - size.width(), -size.height()));
    }
    // Blocks until the menu closes, so the clipboard-dependent states above hold for as long as it
    // is open.
    m_moreMenu->exec(at);
    // Their shortcuts keep working while the menu is closed.
    fromClipboard->setEnabled(true);
    if (m_shareHelper)
        m_shareHelper->setPasteEnabled(true);
}

void EditorBottomFrame::onMacroInfo(QVariantMap macroInfo)
{
    // A macro takes the same signal as a side menu choice. Without a side menu the information is
    // dropped.
    if (m_area && m_area->sideFrame())
        emit m_area->sideFrame()->menuSelected(QStringLiteral("Macro"), macroInfo);
}

// ---- grid chooser ----

QPixmap EditorBottomFrame::gridPreviewPixmap(const QString& id) const
{
    const double ratio = ::devicePixelRatio(window());
    // Allocated in device pixels and drawn in logical ones: at a ratio of 1.25 the 51 x 31 preview
    // becomes 64 x 39 pixels.
    QPixmap pixmap(qRound(51 * ratio), qRound(31 * ratio));
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so it has to be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(128, 128, 128, 255));
    painter.setBrush(Qt::NoBrush);
    // The empty id means no grid. Its dotted frame sets it apart from "1", which has a solid frame
    // and no lines inside.
    if (id.isEmpty()) {
        QPen dotted(Qt::black, 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.drawRect(QRectF(0.5, 0.5, 50, 30));
        return pixmap;
    }
    painter.drawRect(QRectF(0.5, 0.5, 50, 30));
    // The grid area lies one unit inside the frame, from 1.5 to 49.5 across and to 29.5 down. The
    // half units put thin lines on pixel centres at a ratio of 1.
    const QPair<QPainterPath, QPainterPath> paths = gridPaths(QRectF(1.5, 1.5, 48, 28), id);
    // Straight lines stay crisp without smoothing, while the diagonals would look jagged without
    // it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawPath(paths.second);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPath(paths.first);
    return pixmap;
}

void EditorBottomFrame::showGridPopup()
{
    // Built on first use and kept. The previews and the first checked button come from that
    // moment; later clicks keep the checks up to date in onGridPopupButtonClicked.
    if (!m_gridPopup) {
        m_gridPopup = new CoPopup(window(), Qt::Popup);
        m_gridPopup->setCloseButtonVisible(false);
        auto* content = new QWidget(m_gridPopup);
        auto* grid = new QGridLayout(content);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setSpacing(6);
        // The empty id goes first, which with the eight grids fills three rows of three.
        const QStringList ids = QStringList{QString()} + gridIdList();
        for (int i = 0; i < ids.size(); ++i) {
            auto* button = new CoIconButton(content);
            button->setIconPixmap(gridPreviewPixmap(ids.at(i)));
            button->setCheckable(true);
            button->setChecked(m_area && ids.at(i) == m_area->gridId());
            button->useBoxColorSet();
            button->setProperty("_id", ids.at(i));
            button->setStyleSheet(QStringLiteral("padding: 4px;"));
            connect(button, &QAbstractButton::clicked, this, &EditorBottomFrame::onGridPopupButtonClicked);
            // Filled row by row: index 5, the "5x5" grid, lands in row 1, column 2.
            grid->addWidget(button, i / 3, i % 3);
        }
        m_gridPopup->setContentWidget(content);
    }
    // Set on each showing, not only when the popup is built.
    m_gridPopup->setAnchor(m_gridButton, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    m_gridPopup->show();
}

void EditorBottomFrame::onGridPopupButtonClicked()
{
    QObject* s = sender();
    if (!s || !m_area)
        return;
    const QString id = s->property("_id").toString();
    m_area->setGridId(id);
    // Asks the area again instead of judging by the id, so the button follows what the area made
    // of it.
    m_gridButton->setChecked(m_area->hasGrid());
    if (QObject* parent = s->parent()) {
        // The buttons are independent checkable ones without a group, so the choice is made
        // exclusive by hand. The clicked button is set too, otherwise a second click on the chosen
        // grid would leave it unchecked.
        for (CoIconButton* button : parent->findChildren<CoIconButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (button->isCheckable())
                button->setChecked(button->property("_id").toString() == id);
        }
    }
}

// ---- read-out and narrow bar ----

void EditorBottomFrame::updateInfo(QString type, QVariant value)
{
    if (type == QLatin1String("size")) {
        const QSize size = value.toSize();
        // A size of 4000 by 3000 reads "4000 x 3000". A width or height of zero or less counts as
        // empty and clears the text.
        m_sizeText = size.isEmpty() ? QString() : QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
        // No photo: no pixel under the cursor either, whatever the last move reported.
        if (size.isEmpty())
            m_positionText.clear();
    } else if (type == QLatin1String("pos")) {
        // An invalid value, or one that is no point, removes the position from the read-out.
        if (value.isValid() && value.canConvert<QPoint>()) {
            const QPoint p = value.toPoint();
            m_positionText = QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
        } else {
            m_positionText.clear();
        }
    } else {
        return;
    }
    // Reached for the two known types only. The width has not changed, but the new text may need
    // more or less room.
    updateInfoLabel(m_infoFrame->width());
}

void EditorBottomFrame::updateInfoLabel(int frameWidth)
{
    if (!m_positionText.isEmpty()) {
        // Tries size and position together, then the position alone, then hides the label. If both
        // need 150 and the position 70, a frame of 100 shows the position and one of 60 shows
        // nothing.
        const QString both = m_sizeText + QLatin1Char(' ') + m_positionText;
        m_infoLabel->setText(both);
        if (frameWidth < m_infoLabel->sizeHint().width())
            m_infoLabel->setText(m_positionText);
    } else {
        m_infoLabel->setText(m_sizeText);
    }
    // Measured after the text is set, because the size hint depends on it.
    m_infoLabel->setVisible(frameWidth >= m_infoLabel->sizeHint().width());
}

bool EditorBottomFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The frame is watched and not the label, as a hidden label would not follow the layout and
    // could not learn that there is room again. The event is passed on in any case.
    if (watched == m_infoFrame && event->type() == QEvent::Resize)
        updateInfoLabel(static_cast<QResizeEvent*>(event)->size().width());
    return QFrame::eventFilter(watched, event);
}

void EditorBottomFrame::resizeEvent(QResizeEvent* event)
{
    // Uses size hints, which the grid and background buttons keep while hidden. The limits thus do
    // not move when one of them disappears, and the bar does not flip between two states at one
    // width.
    const int fixed =
        m_backgroundButton->sizeHint().width() + m_menuFrame->sizeHint().width() + m_gridButton->sizeHint().width();
    const int w = event->size().width();
    // Parts leave in a fixed order as the bar narrows: slider, background button, grid button,
    // then the zoom step buttons. With fixed at 400 they need 635, 535, 510 and 460, so a bar of
    // 520 still has the grid button and the step buttons.
    m_zoomSlider->setSliderVisible(w >= fixed + 235);
    m_backgroundButton->setVisible(w >= fixed + 135);
    m_gridButton->setVisible(w >= fixed + 110);
    m_zoomSlider->setStepButtonsVisible(w >= fixed + 60);
    QFrame::resizeEvent(event);
}
