/*
 * Lays out the collage bar and turns its clicks into request signals. The buttons, the rotate and
 * flip controls and the menu actions each share a slot that tells its source by sender(), so these
 * slots do nothing useful when called directly. The open button triggers the open photos action,
 * which gives both the same path. Chosen files wait in m_pendingFiles until a short timer hands
 * them to the page.
 */
#include "tools/collage/CollageBottomFrame.h"

#include "browser/viewer/ShareHelper.h"
#include "common/graphics/GraphicsView.h"
#include "common/widgets/BackgroundPatternButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/ZoomSlider.h"
#include "tools/collage/CollageTemplateImageHolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTimer>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

// Below this width the zoom slider keeps only its buttons.
constexpr int kSliderMinWidth = 662;

} // namespace

CollageBottomFrame::CollageBottomFrame(CollageWidget* page, GraphicsView* view, ShareAction* share, QWidget* parent)
    : ToolTabBottomFrame(parent)
    , m_page(page)
{
    QHBoxLayout* layout = barLayout();
    m_patternButton->setTarget(view);
    connect(m_patternButton, &BackgroundPatternButton::changed, this, &CollageBottomFrame::onBackgroundPatternChanged);
    // Takes up the spare width, so the pattern switch and slider stay at the start and what
    // follows moves to the end.
    layout->addStretch();

    m_rotateLeftButton = new CoIconButton(QStringLiteral("common_rotate270"), this);
    m_rotateRightButton = new CoIconButton(QStringLiteral("common_rotate90"), this);
    m_flipHorizontalButton = new CoIconButton(QStringLiteral("common_fliph"), this);
    m_flipVerticalButton = new CoIconButton(QStringLiteral("common_flipv"), this);
    for (CoIconButton* button : {m_rotateLeftButton, m_rotateRightButton, m_flipHorizontalButton}) {
        layout->addWidget(button);
        layout->addSpacing(1);
    }
    layout->addWidget(m_flipVerticalButton);
    for (CoIconButton* button : {m_rotateLeftButton, m_rotateRightButton, m_flipHorizontalButton, m_flipVerticalButton})
        connect(button, &QAbstractButton::clicked, this, &CollageBottomFrame::onRotateFlipButtonClicked);

    QHBoxLayout* menuLayout = createMenuFrame(0);
    createMenuButtons();
    for (CoIconButton* button : {m_openButton, m_saveButton, m_moreButton}) {
        menuLayout->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, &CollageBottomFrame::onButtonClicked);
    }
    layout->addWidget(m_menuFrame);

    createMoreMenu();
    // Without a share interface m_shareHelper stays null, and the menu has no clipboard, preview,
    // copy or share entries.
    if (share)
        createShareHelper(share, view)->addOpenFromClipboardAction(m_moreMenu, nullptr);
    m_loadProjectAction = new QAction(text("save/loadproject") + QStringLiteral("..."), this);
    m_moreMenu->addAction(m_loadProjectAction);
    m_saveProjectAction = new QAction(text("save/saveproject") + QStringLiteral("..."), this);
    m_moreMenu->addAction(m_saveProjectAction);
    m_closeAction = new QAction(text("close"), this);
    m_closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    m_closeAction->setShortcutContext(Qt::WindowShortcut);
    m_moreMenu->addAction(m_closeAction);
    // The action is added to the bar as well as to the menu, so that Ctrl+W works while the menu
    // is closed.
    addAction(m_closeAction);
    m_moreMenu->addSeparator();
    m_printAction = new QAction(text("print/print") + QStringLiteral("..."), this);
    m_moreMenu->addAction(m_printAction);
    if (m_shareHelper)
        addShareEntries(view);
    // Connects the bar's own actions; entries made by the share helper do not pass through
    // onMoreActionTriggered.
    for (QAction* action : {m_openPhotosAction, m_loadProjectAction, m_saveProjectAction, m_closeAction, m_printAction})
        connect(action, &QAction::triggered, this, &CollageBottomFrame::onMoreActionTriggered);
}

CollageBottomFrame::~CollageBottomFrame() = default;

void CollageBottomFrame::triggerMoreMenu(QPoint globalPos)
{
    // Emitted before the menu blocks in exec, so directly connected receivers have finished by the
    // time it appears.
    emit hideControlRequested();
    execMoreMenu(globalPos, false);
}

void CollageBottomFrame::resizeEvent(QResizeEvent* event)
{
    // Takes the new width from the event: 662 shows the slider, 661 hides it.
    m_zoomSlider->setSliderVisible(event->size().width() >= kSliderMinWidth);
    QFrame::resizeEvent(event);
}

void CollageBottomFrame::onButtonClicked()
{
    QObject* s = sender();
    if (s == m_openButton) {
        // Inside onMoreActionTriggered sender() is then the action, not the button, so the open
        // photos branch is the one that runs.
        m_openPhotosAction->trigger();
    } else if (s == m_saveButton) {
        emit saveRequested();
    } else if (s == m_moreButton) {
        triggerMoreMenu(moreMenuPosition());
    }
}

void CollageBottomFrame::onRotateFlipButtonClicked()
{
    QObject* s = sender();
    // The sign gives the direction of the turn, -1 for left and 1 for right; for the flips, true
    // means horizontal.
    if (s == m_rotateLeftButton)
        emit rotateRequested(-1);
    else if (s == m_rotateRightButton)
        emit rotateRequested(1);
    else if (s == m_flipHorizontalButton)
        emit flipRequested(true);
    else if (s == m_flipVerticalButton)
        emit flipRequested(false);
}

void CollageBottomFrame::onMoreActionTriggered()
{
    QObject* s = sender();
    if (s == m_openPhotosAction) {
        const QStringList files = askForPhotos();
        if (files.isEmpty())
            return;
        // The 100 ms delay lets this slot return to the event loop before loading starts. A second
        // choice within that time replaces the list: the first timer sends the new files, and the
        // second finds the list empty and does nothing.
        m_pendingFiles = files;
        QTimer::singleShot(100, this, &CollageBottomFrame::onLoadRequested);
    } else if (s == m_closeAction) {
        emit clearRequested();
    } else if (s == m_loadProjectAction) {
        emit loadProjectRequested();
    } else if (s == m_saveProjectAction) {
        emit saveProjectRequested();
    } else if (s == m_printAction) {
        emit printRequested();
    }
}

void CollageBottomFrame::onLoadRequested()
{
    if (m_pendingFiles.isEmpty())
        return;
    // Copied and cleared before the signal, because clearing afterwards would also wipe files
    // chosen while a receiver is still loading.
    const QList<QString> files = m_pendingFiles;
    m_pendingFiles.clear();
    emit loadFilesRequested(files);
}

void CollageBottomFrame::onBackgroundPatternChanged(bool toggle)
{
    // Unlike the commands above, this does not go to the page by signal; the variant is set
    // through a free function that takes neither page nor view.
    setCollagePatternVariant(toggle);
}
