/*
 * Builds the page that shows one or two pictures side by side from an item model, with a button
 * bar above, an information panel and a control strip below. The selection model's current row and
 * the active pane index together decide what each pane shows: pane c gets the row at current row +
 * c - active pane, wrapped round the list. Navigation changes one or both of these, then refills
 * the panes and gives their shared loader the new paths. Zoom changes flow from the active pane to
 * the other shown panes. Leaving the page is announced through the finished signal with a numeric
 * code and the active path.
 */
#include "browser/loupe/LoupeView.h"

#include "browser/files/ImageFileModel.h"
#include "browser/fullscreen/ControlCommands.h"
#include "browser/fullscreen/FullScreenControlFrame.h"
#include "browser/fullscreen/FullScreenSideView.h"
#include "browser/handoff/ViewerHandoff.h"
#include "browser/loupe/LoupeZoomView.h"
#include "browser/player/GifPlayerWidget.h"
#include "browser/player/VideoPlayDialog.h"
#include "browser/thumbnails/FileItem.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/FileDeleteQuestion.h"
#include "browser/viewer/FullScreenAnimator.h"
#include "image/ImageInfo.h"
#include "browser/viewer/ImageInfoView.h"
#include "browser/viewer/ViewerActions.h"
#include "browser/zoomview/ImageZoomViewLoader.h"

#include "common/fs/FileOperations.h"
#include "common/shell/CoConfigStore.h"
#include "common/sorting/ShortcutText.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"
#include "common/widgets/ZoomNavigation.h"

#include <QButtonGroup>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Moving the current index replaces the whole selection with that one row, so current row and
// selection cannot drift apart when the view navigates.
constexpr QItemSelectionModel::SelectionFlags CurrentFlags =
    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current | QItemSelectionModel::Rows;

} // namespace

// Builds the widgets once and leaves the view hidden; open() or resume() fills and shows it. The
// model and the selection model are handed in and only referred to, so the view moves the
// selection that its other users see.
LoupeView::LoupeView(QAbstractItemModel* model, QItemSelectionModel* selectionModel, CoWaitingWidget* waitingWidget,
    QWidget* parent)
    : QFrame(parent)
    , m_model(model)
    , m_selection(selectionModel)
{
    // Created before the panes because they all share it: a picture loaded for one pane, or ahead
    // of time, is there for the others too.
    m_loader = new ImageZoomViewLoader(this);

    m_top = new QFrame(this);
    m_top->setObjectName(QStringLiteral("top"));
    auto* topLayout = new QHBoxLayout(m_top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    auto* content = new QFrame(m_top);
    content->setObjectName(QStringLiteral("content"));
    topLayout->addWidget(content);
    auto* bar = new QHBoxLayout(content);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(12);
    m_closeButton = new CoIconButton(QStringLiteral("common_close"), content);
    m_closeButton->setToolTip(tr("close") + shortcutText(QKeySequence(Qt::Key_Escape)));
    m_prevButton = new CoIconButton(QStringLiteral("nav_backward"), content);
    m_prevButton->setToolTip(tr("previousphoto") + shortcutText(QKeySequence(Qt::Key_Left)));
    m_nextButton = new CoIconButton(QStringLiteral("nav_forward"), content);
    m_nextButton->setToolTip(tr("nextphoto") + shortcutText(QKeySequence(Qt::Key_Right)));
    m_onePaneButton = new CoIconButton(QStringLiteral("viewer_loupeview_basic"), content);
    m_twoPaneButton = new CoIconButton(QStringLiteral("viewer_loupeview_2up"), content);
    // The exclusive group keeps one of the two pane buttons checked, so setting one clears the
    // other.
    m_paneGroup = new QButtonGroup(this);
    m_paneGroup->setExclusive(true);
    for (CoIconButton* b : {m_onePaneButton, m_twoPaneButton}) {
        b->setProperty("_style", QStringLiteral("minIcon"));
        b->setCheckable(true);
        m_paneGroup->addButton(b);
    }
    m_onePaneButton->setChecked(true);
    m_gridButton = new CoIconButton(QStringLiteral("viewer_grid_mode"), content);
    m_gridButton->setToolTip(tr("viewer/gridview"));
    m_listButton = new CoIconButton(QStringLiteral("viewer_list_mode"), content);
    m_listButton->setToolTip(tr("viewer/listview"));
    m_loupeButton = new CoIconButton(QStringLiteral("viewer_loupe_mode"), content);
    m_loupeButton->setCheckable(true);
    m_loupeButton->setChecked(true);
    m_loupeButton->setToolTip(tr("viewer/loupeview"));
    m_fullScreenButton = new CoIconButton(QStringLiteral("viewer_fullscreen"), content);
    m_fullScreenButton->setToolTip(tr("viewer/fullscreen"));
    bar->addWidget(m_closeButton);
    bar->addWidget(m_prevButton);
    bar->addWidget(m_nextButton);
    bar->addStretch();
    bar->addWidget(m_onePaneButton);
    bar->addWidget(m_twoPaneButton);
    bar->addStretch();
    bar->addWidget(m_gridButton);
    bar->addWidget(m_listButton);
    bar->addWidget(m_loupeButton);
    bar->addWidget(m_fullScreenButton);

    auto* paneLayout = new QHBoxLayout;
    paneLayout->setContentsMargins(0, 0, 0, 0);
    // All panes exist from the start, and setPaneCount() only shows or hides them. Their signals
    // stay connected while hidden, so the slots check the sender against the active or the shown
    // panes.
    for (int i = 0; i < PaneCount; ++i) {
        auto* pane = new LoupeZoomView(this);
        pane->setObjectName(QStringLiteral("zoomView"));
        pane->setLoader(m_loader);
        paneLayout->addWidget(pane, 1);
        pane->setVisible(i < m_paneCount);
        connect(pane, &ImageZoomView::horizontalTurned, this, &LoupeView::onZoomViewTurned);
        connect(pane, &ImageZoomView::contentChanged, this, &LoupeView::onContentChanged);
        connect(pane, &ImageZoomView::scaleChanged, this, &LoupeView::onScaleChanged);
        connect(pane, &ImageZoomView::scaleUnderMouseChanged, this, &LoupeView::onScaleUnderMouseChanged);
        connect(pane, &ImageZoomView::scaleRangeChanged, this, &LoupeView::onScaleRangeChanged);
        connect(pane, &ImageZoomView::clipChanged, this, &LoupeView::onClipChanged);
        connect(pane, &ImageZoomView::fitModeChanged, this, &LoupeView::onFitModeChanged);
        connect(pane, &ImageZoomView::currentImageChanged, this, &LoupeView::onCurrentImageChanged);
        connect(pane, &LoupeZoomView::contextMenuRequested, this, &LoupeView::onContextMenuRequested);
        connect(pane, &LoupeZoomView::pressed, this, &LoupeView::onZoomViewPressed);
        connect(pane, &LoupeZoomView::doubleClicked, this, &LoupeView::onZoomViewDoubleClicked);
        connect(pane, &LoupeZoomView::actionRequested, this, &LoupeView::onZoomViewActionRequested);
        connect(pane, &LoupeZoomView::playRequested, this, &LoupeView::onZoomViewPlayRequested);
        m_panes.append(pane);
    }

    m_infoView = new ImageInfoView(this);
    m_bottom = new QFrame(this);
    m_bottom->setObjectName(QStringLiteral("bottom"));
    auto* bottomLayout = new QHBoxLayout(m_bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    m_control = new FullScreenControlFrame(m_bottom);
    m_control->setObjectName(QStringLiteral("content"));
    m_counter = new QLabel(m_control);
    m_control->extraLayout()->addWidget(m_counter);
    m_infoToggle = new CoIconButton(QStringLiteral("common_panel_toggle_v_inv"), m_bottom);
    m_infoToggle->setObjectName(QStringLiteral("toggle"));
    m_infoToggle->setProperty("_style", QStringLiteral("minIcon"));
    m_infoToggle->setCheckable(true);
    m_infoToggle->setChecked(true);
    bottomLayout->addWidget(m_control, 1);
    bottomLayout->addWidget(m_infoToggle);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_top);
    layout->addLayout(paneLayout, 1);
    layout->addWidget(m_infoView);
    layout->addWidget(m_bottom);

    // Single-shot delay between a hover or toggle change and the change of the information panel.
    // Each start() begins the 100 ms again, so only the last state counts.
    m_hoverTimer = new QTimer(this);
    m_hoverTimer->setSingleShot(true);
    m_hoverTimer->setInterval(100);

    m_actions = new ViewerActions({1, 2, 10, 12, 13}, true, this);
    m_actions->setHandler(this);
    m_actions->setWaitingWidget(waitingWidget);

    // Uses clicked and not toggled, because clicked is not emitted by setChecked(). The view can
    // therefore correct the checked state from code without running onButtonClicked() again.
    for (CoIconButton* b : {m_closeButton, m_prevButton, m_nextButton, m_onePaneButton, m_twoPaneButton, m_gridButton,
             m_listButton, m_loupeButton, m_fullScreenButton})
        connect(b, &QAbstractButton::clicked, this, &LoupeView::onButtonClicked);
    connect(m_control, &FullScreenControlFrame::scaleSliderChanged, this, &LoupeView::onZoomSliderChanged);
    connect(m_control, &FullScreenControlFrame::scaleSliderPressed, this, &LoupeView::onZoomSliderPressed);
    connect(m_control, &FullScreenControlFrame::scaleSliderReleased, this, &LoupeView::onZoomSliderReleased);
    connect(m_control, &FullScreenControlFrame::commandRequested, this, &LoupeView::onCommandRequested);
    connect(m_infoView, &ImageInfoView::metaMenuRequested, this, &LoupeView::onInfoMetaMenuRequested);
    connect(m_infoToggle, &QAbstractButton::toggled, this, &LoupeView::onInfoButtonToggled);
    connect(m_hoverTimer, &QTimer::timeout, this, &LoupeView::onInfoTimerTimeout);
    connect(m_actions, &ViewerActions::fileChanged, this, &LoupeView::onFileChanged);
    connect(m_actions, &ViewerActions::fileRenamed, this, &LoupeView::onFileRenamed);
    connect(m_actions, &ViewerActions::fileSelectionRequested, this, &LoupeView::fileSelectionRequested);
    connect(ThumbnailDatabase::instance(), &ThumbnailDatabase::flagChanged, this, &LoupeView::onFileFlagChanged);
    connect(ThumbnailDatabase::instance(), &ThumbnailDatabase::videoThumbnailChange, this,
        &LoupeView::onVideoThumbnailChanged);
    // Escape is not in this list; keyPressEvent() takes it. The context lets the shortcuts work
    // while a pane or another child has the focus, and not when the focus is outside the view.
    for (int key : {int(Qt::Key_Enter), int(Qt::Key_Return), int(Qt::Key_Left), int(Qt::Key_PageUp),
             int(Qt::Key_Right), int(Qt::Key_PageDown), int(Qt::Key_I), int(Qt::Key_Space), int(Qt::Key_G)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // One slot serves every shortcut, so the key travels as a property that
        // onShortcutActivated() reads back from the sender.
        shortcut->setProperty("_key", key);
        connect(shortcut, &QShortcut::activated, this, &LoupeView::onShortcutActivated);
    }

    // Without tracking, move events would arrive only with a button held, and event() needs the
    // moves made with no button down to show the arrows.
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // No layout of the parent places this view. It takes the parent's size here and follows later
    // resizes through eventFilter().
    if (parent) {
        parent->installEventFilter(this);
        resize(parent->size());
    }
    m_infoView->installEventFilter(this);
    m_infoToggle->installEventFilter(this);
    hide();
}

// Takes back the event filter that the constructor put on the parent, which can outlive this view.
LoupeView::~LoupeView()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

// --- rows ---------------------------------------------------------------------------------------

int LoupeView::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

// Maps any row number, also a negative one, into 0 to rows - 1, and gives 0 for an empty list. The
// remainder of a negative number is not positive in C++, so whole multiples of rows are added
// first. With 5 rows, -1 becomes -1 + 5 = 4, and -5 becomes -5 + 10 = 5, which the remainder turns
// into 0.
int LoupeView::wrap(int x) const
{
    const int rows = rowCount();
    if (rows <= 0)
        return 0;
    if (x < 0)
        x += (std::abs(x) / rows + 1) * rows;
    return x % rows;
}

// Gives an empty path for a row outside the model. An empty path is also what the panes are given
// to show nothing, so callers can pass the result straight on.
QString LoupeView::pathOfRow(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return QString();
    return m_model->index(row, 0).data(Qt::UserRole + 2).toString();
}

// The path comes from the pane and not from the model, so it names the picture on show even while
// the selection has already moved on.
QString LoupeView::activePath() const
{
    LoupeZoomView* p = m_panes.value(m_active);
    return p ? p->currentPath() : QString();
}

// Prefers the current index, then the row of the picture in the active pane. When neither is found
// the result is 0 and never negative, so an answer of 0 does not prove that the list has rows.
int LoupeView::currentRow() const
{
    int row = 0;
    const QModelIndex current = m_selection ? m_selection->currentIndex() : QModelIndex();
    if (current.isValid()) {
        row = current.row();
    } else {
        const QString path = activePath();
        if (!path.isEmpty()) {
            if (auto* fileModel = qobject_cast<ImageFileModel*>(m_model))
                row = fileModel->indexOfFile(path).row();
        }
    }
    return row < 0 ? 0 : row;
}

// Steps the current row with wrap-around and returns the new row. It leaves the panes alone: a
// caller has to change the active pane by the same step or refill afterwards. A step of 0 is
// useful too, as it makes the row found by currentRow() the current and selected one.
int LoupeView::moveCurrent(int step)
{
    if (rowCount() <= 0) {
        m_selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return 0;
    }
    const int row = wrap(currentRow() + step);
    m_selection->setCurrentIndex(m_model->index(row, 0), CurrentFlags);
    return row;
}

// Jumps to a video row in the given direction and announces its path through videoChange, which an
// open play dialog listens to. When no other video is found the row stays and nothing is emitted.
int LoupeView::moveToVideo(int direction)
{
    const int c = currentRow();
    const int n = ViewerHandoff::findVideoRow(m_model, c, direction);
    if (n < 0 || n == c)
        return c;
    m_selection->setCurrentIndex(m_model->index(n, 0), CurrentFlags);
    emit videoChange(pathOfRow(n));
    return n;
}

// --- filling ------------------------------------------------------------------------------------

void LoupeView::fill(int animationDirection, bool forwardOrder, bool)
{
    // Row of the active pane; the rows of the other panes are counted from it. With 10 rows, two
    // panes, pane 0 active and row 4 current, pane 0 gets row 4 and pane 1 row 5, while rows 6 and
    // 3 are only loaded ahead.
    const int R = currentRow();
    QMap<int, QString> byPane;
    QStringList preload;
    auto take = [&](int c) {
        const QString path = pathOfRow(wrap(R + c - m_active));
        byPane.insert(c, path);
        preload.append(path);
    };
    // The path of the active pane goes first, then those in the direction of travel, then those
    // behind. The range runs from -1 to the pane count, one place beyond the shown panes at each
    // end. In a short list wrapping can name a file twice: with 3 rows, two panes, pane 0 active
    // and row 0 current, places 2 and -1 both give row 2.
    if (forwardOrder) {
        for (int c = m_active; c <= m_paneCount; ++c)
            take(c);
        for (int c = m_active - 1; c >= -1; --c)
            take(c);
    } else {
        for (int c = m_active; c >= -1; --c)
            take(c);
        for (int c = m_active + 1; c <= m_paneCount; ++c)
            take(c);
    }
    m_preloadList = preload;
    m_loader->setPaths(preload);
    // Places -1 and m_paneCount are in the map as well, but they have no shown pane and serve only
    // the loader.
    for (int j = 0; j < m_paneCount; ++j)
        m_panes[j]->showImage(byPane.value(j), animationDirection);
    updateInformation();
}

// Brings panes, loader and information into line with the model and the current row. It has three
// cases: an empty list, a list that fits the panes, and a longer one that fill() lays out around
// the active pane.
void LoupeView::updateCurrent(int animationDirection)
{
    const int rows = rowCount();
    if (rows <= 0) {
        for (LoupeZoomView* p : qAsConst(m_panes))
            p->setSelected(false);
        m_preloadList.clear();
        m_loader->setPaths({});
        for (int j = 0; j < m_paneCount; ++j)
            m_panes[j]->showImage(QString(), animationDirection);
        updateInformation();
        return;
    }
    if (rows <= m_paneCount) {
        // Every file has its own pane.
        m_active = std::min(currentRow(), m_paneCount - 1);
        selectPane(m_active, true);
        QStringList all;
        for (int r = 0; r < rows; ++r)
            all.append(pathOfRow(r));
        m_preloadList = all;
        m_loader->setPaths(all);
        for (int j = 0; j < m_paneCount; ++j) {
            // Panes beyond the last row are blanked. Wrapping, as fill() does, would show the same
            // file twice.
            if (j < rows)
                m_panes[j]->showImage(all.at(j), animationDirection);
            else
                m_panes[j]->showImage(QString(), 0);
        }
        updateInformation();
        return;
    }
    fill(animationDirection, true, false);
}

// An empty list, or one that fits the panes, does not move: the step only moves the selected
// pane. Returns false when the list has to move.
bool LoupeView::stepWithinPanes(int dir)
{
    const int rows = rowCount();
    if (rows <= 0) {
        updateCurrent(0);
        return true;
    }
    if (rows > m_paneCount)
        return false;
    // The step wraps at the number of files, not of panes. With two files and pane 1 active, a
    // step forward goes to pane 0, and selectPane() moves the current row from 1 to 0 with it.
    if (dir > 0)
        selectPane(m_active + 1 >= rows ? 0 : m_active + 1, false);
    else
        selectPane(m_active == 0 ? rows - 1 : m_active - 1, false);
    updateCurrent(0);
    return true;
}

// Goes to the next picture. Unlocked, it first walks the active mark to the last pane and moves
// the list only from there. With lockIndex the active pane keeps its place and the list moves
// under it at once.
void LoupeView::forward(bool lockIndex)
{
    if (stepWithinPanes(1))
        return;
    if (!lockIndex && m_active + 1 < m_paneCount) {
        // Row and active pane both grow by one here, so each pane keeps its picture. A repaint is
        // enough and no refill is needed.
        selectPane(m_active + 1, false);
        for (int j = 0; j < m_paneCount; ++j)
            m_panes[j]->update();
        return;
    }
    moveCurrent(1);
    // Moving forward passes -1 as the animation direction and moving backward passes 1. The second
    // argument makes the loader list look ahead the same way.
    fill(-1, true, true);
}

// Mirror of forward(): unlocked, the active mark walks to pane 0 before the list moves.
void LoupeView::backward(bool lockIndex)
{
    if (stepWithinPanes(-1))
        return;
    if (!lockIndex && m_active > 0) {
        selectPane(m_active - 1, false);
        for (int j = 0; j < m_paneCount; ++j)
            m_panes[j]->update();
        return;
    }
    moveCurrent(-1);
    fill(1, false, true);
}

// Steps from video to video instead of from file to file. A list that fits the panes is stepped
// like any other, so there the next pane may hold a file that is not a video.
void LoupeView::stepVideo(int dir)
{
    if (stepWithinPanes(dir))
        return;
    moveToVideo(dir > 0 ? 1 : -1);
    fill(dir > 0 ? -1 : 1, dir > 0, true);
}

void LoupeView::forwardVideo()
{
    stepVideo(1);
}

void LoupeView::backwardVideo()
{
    stepVideo(-1);
}

void LoupeView::onVideoNavigate(int dir)
{
    if (dir > 0)
        forwardVideo();
    else
        backwardVideo();
}

// A positive turn goes back and a negative one forward. The index is locked, so turning a picture
// moves the list and not the active mark.
void LoupeView::onZoomViewTurned(int dir)
{
    if (dir > 0)
        backward(true);
    else
        forward(true);
}

// --- panes --------------------------------------------------------------------------------------

bool LoupeView::selectPane(int index, bool force)
{
    // The index is limited to the shown panes. Without force, choosing the active pane again does
    // nothing; callers use force to renew the marks and controls.
    index = std::clamp(index, 0, m_paneCount - 1);
    if (!force && index == m_active)
        return false;
    // Has to run before m_active changes, since the step is the distance between the old pane and
    // the new one. Going from pane 0 to pane 1 with row 4 current makes row 5 current, the row
    // that pane 1 already shows.
    moveCurrent(index - m_active);
    m_active = index;
    // Runs over hidden panes too, so no old mark is left on one that is shown later. With a single
    // pane nothing is marked.
    for (int i = 0; i < m_panes.size(); ++i)
        m_panes[i]->setSelected(m_paneCount > 1 && i == m_active);
    LoupeZoomView* p = m_panes[m_active];
    // The controls show the values of one pane only, and onScaleRangeChanged() ignores the others,
    // so a change of pane has to fetch the new pane's range and fit mode here.
    m_control->updateScaleRange(p->minScale(), p->maxScale(), p->scale());
    m_control->updateFitButton(p->currentFitMode());
    updateInformation();
    return true;
}

bool LoupeView::isVisiblePane(QObject* object, int* index) const
{
    for (int i = 0; i < m_paneCount; ++i) {
        if (m_panes[i] == object) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

// Called with the sender of a pane signal, so that the action which follows works on the pane the
// user touched. Hidden and blank panes are ignored: a blank pane has no row of its own, and
// selecting it would move the current row to a file shown elsewhere.
void LoupeView::activatePane(QObject* pane)
{
    int index = -1;
    if (isVisiblePane(pane, &index) && !m_panes[index]->currentPath().isEmpty())
        selectPane(index, false);
}

void LoupeView::setPaneCount(int count)
{
    count = std::clamp(count, 1, int(m_panes.size()));
    if (count == m_paneCount)
        return;
    // Read before the active pane can change, so the fit mode in use carries over to every pane in
    // the new arrangement.
    const int fitMode = m_panes[m_active]->fitMode();
    m_paneCount = count;
    // Going from two panes to one with pane 1 active makes pane 0 active while the current row
    // stays, so the refill at the end puts the same picture into pane 0.
    m_active = std::min(m_active, m_paneCount - 1);
    for (int i = 0; i < m_panes.size(); ++i) {
        LoupeZoomView* p = m_panes[i];
        p->setVisible(i < m_paneCount);
        p->setSelected(m_paneCount > 1 && i == m_active);
        p->setScaleToFit(fitMode, true);
        p->multiPane = m_paneCount > 1;
        p->updateHover(QCursor::pos());
        // Only the outer edges of the row of panes carry arrows: the left one on the first pane,
        // the right one on the last. A single pane has both.
        p->leftArrow = i == 0;
        p->rightArrow = i == m_paneCount - 1;
        p->arrowAnimator()->setVisible(false, false);
        p->layoutSideViews(p->size());
        // A pane that is now hidden lets go of its picture. Its empty path also keeps it from
        // matching when files are looked up by pane.
        if (i >= m_paneCount)
            p->showImage(QString(), 0);
    }
    (m_paneCount == 1 ? m_onePaneButton : m_twoPaneButton)->setChecked(true);
    updateCurrent(0);
}

// Compares picture sizes, not pane sizes. One scale or clip rectangle covers the same part of two
// pictures only when this holds.
bool LoupeView::sameSize(LoupeZoomView* a, LoupeZoomView* b) const
{
    return a->imageWidth() == b->imageWidth() && a->imageHeight() == b->imageHeight();
}

void LoupeView::updateFitButton()
{
    m_control->updateFitButton(m_panes[m_active]->currentFitMode());
}

// When the signal came from the active pane, hands its change to every other shown pane (only
// to those showing a picture of the same size when asked) and returns true.
template <class Apply>
bool LoupeView::followActivePane(bool sameSizeOnly, Apply apply)
{
    // Relies on sender(), so the callers must be running as slots of a pane signal. The check also
    // ends feedback: a pane changed by apply may signal in turn, but it is not the active one and
    // its signal goes no further.
    LoupeZoomView* active = m_panes[m_active];
    if (sender() != active)
        return false;
    for (int j = 0; j < m_paneCount; ++j) {
        if (m_panes[j] != active && (!sameSizeOnly || sameSize(m_panes[j], active)))
            apply(m_panes[j], active);
    }
    return true;
}

void LoupeView::onContentChanged(int, int)
{
    // A new picture in the active pane passes its whole zoom state on, so pictures of equal size
    // can be compared at the same spot.
    const bool fromActive = followActivePane(true, [](LoupeZoomView* pane, LoupeZoomView* active) {
        pane->setScale(active->scale());
        pane->setClipRect(active->clipRect());
    });
    if (fromActive)
        updateFitButton();
}

void LoupeView::onScaleChanged(int scale)
{
    if (!followActivePane(true, [scale](LoupeZoomView* pane, LoupeZoomView*) { pane->setScale(scale); }))
        return;
    m_control->updateScale(scale);
    updateFitButton();
}

// The scale value is not used; the signal only tells which pane the user is zooming. Making that
// pane active lets its scale changes pass to the others.
void LoupeView::onScaleUnderMouseChanged(int)
{
    activatePane(sender());
}

void LoupeView::onScaleRangeChanged(int minScale, int maxScale, int scale)
{
    if (sender() != m_panes[m_active])
        return;
    m_control->updateScaleRange(minScale, maxScale, scale);
    updateFitButton();
}

void LoupeView::onClipChanged(QRectF clipRect)
{
    followActivePane(true, [&clipRect](LoupeZoomView* pane, LoupeZoomView*) { pane->setClipRect(clipRect); });
}

// Applies to pictures of any size, unlike scale and clip, because a fit mode lets each pane work
// out its own scale.
void LoupeView::onFitModeChanged(int fitMode)
{
    followActivePane(false, [fitMode](LoupeZoomView* pane, LoupeZoomView*) { pane->setScaleToFit(fitMode, true); });
}

// --- page ---------------------------------------------------------------------------------------

void LoupeView::updateInformation()
{
    // Refreshes everything that describes the active picture: panel, counter, flag buttons and the
    // enabled state of the strip. It may run before the picture is loaded; onCurrentImageChanged()
    // calls it again when the active pane reports its image.
    const QString path = activePath();
    const ImageZoomViewImageData data = m_loader->imageData(path);
    const IMG::Image& image = data.image;
    // The full size of the picture is preferred, as the image held may be smaller. The size of the
    // held image serves only when no usable full size is known.
    const QSize size = image.fullSize().isValid() && !image.fullSize().isEmpty() ? image.fullSize() : image.size();
    IMG::ImageInfo info(path, size, image.dpi(), image.duration(), image.exif());
    // A refusal is set only once loading has ended in failure, so a picture still loading is not
    // reported as refused.
    if (!data.loading && data.failed)
        info.setRefusal(image.refusalText());
    m_infoView->setImageInfo(info);
    m_bottom->setEnabled(info.exists());
    const int rows = rowCount();
    // Rows count from 0 and the counter from 1: row 4 of 10 reads "5 / 10". An empty list leaves
    // the text blank.
    m_counter->setText(rows <= 0 ? QString() : QStringLiteral("%1 / %2").arg(currentRow() + 1).arg(rows));
    // While the picture loads the flag buttons get an empty path, so they are not tied to a file
    // that is not on show yet.
    if (!data.loading && !info.path().isEmpty() && !info.fileName().isEmpty())
        m_control->updateFlagButtons(info.path() + QLatin1Char('/') + info.fileName());
    else
        m_control->updateFlagButtons(QString());
}

// Reads the stored settings again on every resume(), so changes made while the view was hidden
// take effect when it returns.
void LoupeView::loadSettings()
{
    const bool show = CoConfigStore::value(QStringLiteral("Viewer/ShowInfoView"), true).toBool();
    {
        // Without the blocker setChecked() would reach onInfoButtonToggled(), which emits
        // infoViewToggled as if the user had clicked. The panel's visibility is set directly below
        // instead.
        const QSignalBlocker blocker(m_infoToggle);
        m_infoToggle->setChecked(show);
    }
    m_hover = false;
    m_infoView->setVisible(show);
    const StyleResource::IconStyle iconStyle(CoConfigStore::mapValue(QStringLiteral("Viewer/IconStyle")));
    for (LoupeZoomView* p : qAsConst(m_panes))
        p->onShowGPSChanged(iconStyle.gpsbadge);
    const QString effect = ImageZoomView::normalizedTransitionEffect(
        CoConfigStore::stringValue(QStringLiteral("FullScreen/TransitionEffect"), QString()));
    for (LoupeZoomView* p : qAsConst(m_panes))
        p->setTransitionEffect(effect);
    const StyleResource::BackgroundStyle style = StyleResource::backgroundStyleFromMap(
        QStringLiteral("loupeBackgroundStyle"), CoConfigStore::mapValue(QStringLiteral("LoupeView/BackgroundStyle")));
    onBackgroundStyleChanged(style);
}

void LoupeView::onTransitionEffectChanged(QString effect)
{
    for (LoupeZoomView* p : qAsConst(m_panes))
        p->setTransitionEffect(ImageZoomView::normalizedTransitionEffect(effect));
}

void LoupeView::onBackgroundStyleChanged(StyleResource::BackgroundStyle style)
{
    setStyleSheet(QStringLiteral("ImageZoomView { ") + style.css + QStringLiteral(" }"));
}

void LoupeView::onShowGPSChanged(bool show)
{
    for (LoupeZoomView* p : qAsConst(m_panes))
        p->onShowGPSChanged(show);
}

void LoupeView::onFitDontEnlargeChanged(bool dontEnlarge)
{
    for (LoupeZoomView* p : qAsConst(m_panes))
        p->setZoomFitLimit(dontEnlarge);
}

// Starts with the first pane active. resume() keeps the pane that was active before, so it suits a
// return to the page.
void LoupeView::open()
{
    m_active = 0;
    resume();
}

void LoupeView::resume()
{
    ensurePolished();
    loadSettings();
    updateCurrent(0);
    // Forced, because the index is unchanged and the call would otherwise return early. fill()
    // does not set the selection marks or the scale controls, so they are brought up to date here.
    selectPane(m_active, true);
    if (parentWidget())
        resize(parentWidget()->size());
    show();
    setFocus(Qt::OtherFocusReason);
}

// Empties the shown panes and the loader's list but leaves the model and the current row alone, so
// a later resume() can fill the view again.
void LoupeView::clear()
{
    m_preloadList.clear();
    m_loader->setPaths({});
    for (int j = 0; j < m_paneCount; ++j)
        m_panes[j]->showImage(QString(), 0);
    updateInformation();
}

void LoupeView::updateVideoNavigation()
{
    // Without a listener the model is not searched for videos. A dialog must therefore be
    // connected before this is called, or it gets no answer.
    if (receivers(SIGNAL(videoNavigationEnabled(bool))) <= 0)
        return;
    emit videoNavigationEnabled(rowCount() >= 2 && ViewerHandoff::videoNavigationUseful(m_model));
}

// The code sent with finished names the wanted destination: 0 for close, 1 for grid, 2 for list
// and 3 for full screen. The arrow buttons lock the index, so they move the list and leave the
// active pane where it is.
void LoupeView::onButtonClicked()
{
    QObject* s = sender();
    const QString path = activePath();
    if (s == m_closeButton)
        emit finished(0, path);
    else if (s == m_prevButton)
        backward(true);
    else if (s == m_nextButton)
        forward(true);
    else if (s == m_gridButton)
        emit finished(1, path);
    else if (s == m_listButton)
        emit finished(2, path);
    else if (s == m_loupeButton)
        m_loupeButton->setChecked(true);
    else if (s == m_fullScreenButton)
        emit finished(3, path);
    else if (s == m_onePaneButton)
        setPaneCount(1);
    else if (s == m_twoPaneButton)
        setPaneCount(2);
}

void LoupeView::onShortcutActivated()
{
    handleKey(sender()->property("_key").toInt());
}

// Gets the keys that no shortcut took. Escape closes the page or stops a running GIF; other keys
// go to the active pane first and to the base class only when the pane does not use them.
void LoupeView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        handleKey(Qt::Key_Escape);
        return;
    }
    if (!m_panes[m_active]->processKey(event->key()))
        QFrame::keyPressEvent(event);
}

// Space counts as Escape, so it closes the page as well. While a GIF plays every key is reported
// as handled, and only these two do anything, namely stop it; the picture underneath cannot
// change.
bool LoupeView::handleKey(int key)
{
    if (key == Qt::Key_Space)
        key = Qt::Key_Escape;
    if (m_gifPlayer && m_gifPlayer->isVisible()) {
        if (key == Qt::Key_Escape)
            m_gifPlayer->stopPlay();
        return true;
    }
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        emit finished(0, activePath());
        return true;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        backward(false);
        return true;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        forward(false);
        return true;
    case Qt::Key_I:
        emit infoRequested();
        return true;
    case Qt::Key_G:
        m_panes[m_active]->gpsButton()->click();
        return true;
    default:
        return false;
    }
}

QList<QString> LoupeView::selectedFiles()
{
    const QString path = activePath();
    return path.isEmpty() ? QList<QString>() : QList<QString>{path};
}

// Flags 0 to 2 stand for the model's filters 19 to 21, so flag 2 asks for the count of filter 21.
// Any other flag, or another kind of model, gives 0.
int LoupeView::flaggedCount(int flag)
{
    auto* fileModel = qobject_cast<ImageFileModel*>(m_model);
    if (!fileModel || flag < 0 || flag > 2)
        return 0;
    return fileModel->filterCount(19 + flag);
}

// Reads the flag from each row's item, so unlike flaggedCount() it works with any model that
// supplies a FileItem under this role, at the cost of a walk over the whole list.
QList<QString> LoupeView::flaggedFiles(int flag)
{
    QList<QString> list;
    for (int r = 0; r < rowCount(); ++r) {
        const FileItem item = m_model->index(r, 0).data(Qt::UserRole + 5).value<FileItem>();
        if (item.flag == flag)
            list.append(item.filePath);
    }
    return list;
}

// Called by m_actions, which has this view as its handler. True means the view dealt with the
// action; false leaves it unhandled here.
bool LoupeView::handleAction(int actionCode)
{
    switch (actionCode) {
    case 0:
        emit finished(0, activePath());
        return true;
    case 3:
        emit finished(4, activePath());
        return true;
    case 4:
        m_control->clickOptionButton();
        return true;
    case 5: {
        const QList<QString> files = selectedFiles();
        if (!files.isEmpty()) {
            // The data lives on the stack, so slots connected to tabRequested have to read it
            // before the emit returns.
            QMimeData mime;
            setMimeUrl(&mime, files.first());
            emit tabRequested(QStringLiteral("editor"), mime, QStringLiteral("open"));
        }
        return true;
    }
    case 6:
        m_panes[m_active]->playButton()->click();
        return true;
    case 9:
        emit infoRequested();
        return true;
    case 16:
        deleteActiveFile();
        return true;
    case 37:
        m_panes[m_active]->gpsButton()->click();
        return true;
    default:
        return false;
    }
}

void LoupeView::deleteActiveFile()
{
    // Noted before the removal, because the selection model picks a new current index once the row
    // is gone.
    const int r = m_selection->currentIndex().row();
    const QString path = activePath();
    if (path.isEmpty())
        return;
    if (!confirmFileDelete(path))
        return;
    if (auto* fileModel = qobject_cast<ImageFileModel*>(m_model)) {
        // The model trashes the file, clears its stored flag and drops its row. A file that was
        // already gone is reported by the trash and counts as a failure, not as a delete.
        const bool existed = QFileInfo::exists(path);
        fileModel->removeFiles({FileItem(path)});
        if (!existed || QFileInfo::exists(path))
            return;
    } else {
        // An empty result means that nothing was removed, so the view stays as it is. This kind of
        // model does not clear the stored flag, which is why that follows here.
        if (FS::removeFiles({path}).isEmpty())
            return;
        ThumbnailDatabase::instance()->setFileFlag(path, 0, false);
    }
    emit fileChanged(path, path);
    const int r2 = m_selection->currentIndex().row();
    // The current index may have fallen back to the row above. Deleting row 4 can leave row 3
    // current; one step on gives row 4, which now holds the file that followed. After deleting the
    // last row the step wraps to the first.
    if (r >= 0 && r2 >= 0 && r2 < r)
        moveCurrent(1);
    updateCurrent(1);
}

// Commands go first to the helper shared with the full-screen controls. Only "option", when the
// helper did not handle it, is passed on, with the widget it came from.
void LoupeView::onCommandRequested(QString cmd, QWidget* widget)
{
    if (!applyControlCommand(cmd, m_panes[m_active], m_control, m_actions) && cmd == QLatin1String("option"))
        emit optionRequested(widget);
}

void LoupeView::onZoomSliderChanged(int value)
{
    m_panes[m_active]->setScale(value);
}

// Every shown pane enters fast mode, not just the active one, because dragging the slider rescales
// the panes that follow it too. The release has to reach the same panes to end it.
void LoupeView::onZoomSliderPressed()
{
    for (int j = 0; j < m_paneCount; ++j)
        m_panes[j]->enterFastMode();
}

void LoupeView::onZoomSliderReleased()
{
    for (int j = 0; j < m_paneCount; ++j)
        m_panes[j]->leaveFastMode();
}

// The hover state is dropped so that unchecking the button really hides the panel, although the
// mouse is still over the button. The panel itself changes when the timer runs out.
void LoupeView::onInfoButtonToggled(bool checked)
{
    m_hover = false;
    m_hoverTimer->start();
    emit infoViewToggled(checked);
}

void LoupeView::onInfoTimerTimeout()
{
    // Both states are read only now, after the delay. Moving from the toggle button to the panel
    // sends a leave and then an enter, and if both fall within the 100 ms the panel does not
    // flicker.
    m_infoView->setVisible(m_infoToggle->isChecked() || m_hover);
}

void LoupeView::onInfoMetaMenuRequested(QPoint pnt)
{
    const QString path = activePath();
    auto* fileModel = qobject_cast<ImageFileModel*>(m_model);
    if (path.isEmpty() || !fileModel)
        return;
    // The item is taken from the model's own row, so a picture that has left the list gets no
    // menu.
    const QModelIndex index = fileModel->indexOfFile(path);
    if (!index.isValid())
        return;
    m_actions->showMetadataMenu(pnt, 1, index.data(Qt::UserRole + 5).value<FileItem>());
}

// Makes the clicked pane active first, so the chosen action meets the right file. A blank pane
// still gets a menu, with a count of 0 and an empty item.
void LoupeView::onContextMenuRequested(QPoint pos, QString filePath, IMG::Exif exif)
{
    activatePane(sender());
    FileItem item;
    if (!filePath.isEmpty()) {
        item = FileItem(filePath);
        item.setExif(exif);
        // An item built from a path has no flag from the list, so the stored one is looked up for
        // the menu.
        item.flag = ThumbnailDatabase::instance()->fileFlag(filePath);
    }
    m_actions->showContextMenu(pos, filePath.isEmpty() ? 0 : 1, item, false);
}

void LoupeView::onZoomViewPressed()
{
    activatePane(sender());
}

void LoupeView::onZoomViewDoubleClicked()
{
    activatePane(sender());
    emit finished(0, activePath());
}

void LoupeView::onZoomViewActionRequested(int actionCode)
{
    activatePane(sender());
    m_actions->triggerAction(actionCode);
}

void LoupeView::onZoomViewPlayRequested(QString format, QString path, QSize imageSize, QRect startRect)
{
    activatePane(sender());
    if (format == QLatin1String("gif")) {
        // The player is made on first use and kept for later GIFs. It covers the whole view, not
        // just the pane, and is sized again at each start because the view may have changed.
        if (!m_gifPlayer) {
            m_gifPlayer = new GifPlayerWidget(this);
            connect(m_gifPlayer, &GifPlayerWidget::stopped, this, &LoupeView::onGifPlayerStopped);
        }
        m_gifPlayer->setGeometry(0, 0, width(), height());
        m_gifPlayer->setViewRect(QRect(0, 0, width(), height()));
        // The start rectangle arrives with a global position, while the player works inside this
        // view, so its corner is mapped and its size kept.
        m_gifPlayer->startPlay(path, imageSize, QRect(mapFromGlobal(startRect.topLeft()), startRect.size()));
    } else if (format == QLatin1String("video") || format == QLatin1String("audio")) {
        auto* dialog = new VideoPlayDialog(window());
        // These connections form a loop: the dialog asks for the next video, stepVideo() moves the
        // current row, and videoChange hands the new path back to the dialog.
        connect(dialog, &VideoPlayDialog::videonavigate, this, &LoupeView::onVideoNavigate);
        connect(this, &LoupeView::videoChange, dialog, &VideoPlayDialog::onVideoChange);
        connect(this, &LoupeView::videoNavigationEnabled, dialog, &VideoPlayDialog::onNavigationEnabled);
        // Must follow the connections above, since updateVideoNavigation() emits nothing without a
        // receiver.
        updateVideoNavigation();
        dialog->execFile(path);
        dialog->deleteLater();
    }
}

void LoupeView::onGifPlayerStopped()
{
}

void LoupeView::onFileChanged(QString srcFilePath, QString dstFilePath)
{
    // Equal paths mean that the content changed in place, so a shown picture is loaded again. One
    // load serves every pane, as they share the loader. Differing paths are only passed on to the
    // listeners.
    if (srcFilePath == dstFilePath) {
        for (int j = 0; j < m_paneCount; ++j) {
            if (m_panes[j]->currentPath() == srcFilePath) {
                m_loader->load(srcFilePath);
                if (j == m_active)
                    updateInformation();
                break;
            }
        }
    }
    emit fileChanged(srcFilePath, dstFilePath);
}

void LoupeView::onFileRenamed(QString srcFilePath, QString dstFilePath)
{
    for (int j = 0; j < m_paneCount; ++j) {
        if (m_panes[j]->currentPath() == srcFilePath) {
            // The data stored under the old name is dropped and the file loaded under the new one.
            // The pane then switches with direction 0, since a rename is not a step through the
            // list.
            m_loader->invalidate(srcFilePath);
            m_loader->load(dstFilePath);
            m_panes[j]->showImage(dstFilePath, 0);
            if (j == m_active)
                updateInformation();
            break;
        }
    }
    emit fileRenamed(srcFilePath, dstFilePath);
}

// The list of changed files is not looked at: refreshing the buttons of every shown pane also
// covers a file that is on show.
void LoupeView::onFileFlagChanged(QList<QString>, int)
{
    m_control->updateFlagButtons(activePath());
    for (int j = 0; j < m_paneCount; ++j)
        m_panes[j]->updateFlagButtons(m_panes[j]->currentPath());
}

void LoupeView::onVideoThumbnailChanged(QString filePath)
{
    for (int j = 0; j < m_paneCount; ++j) {
        if (m_panes[j]->currentPath() == filePath) {
            m_loader->load(filePath);
            break;
        }
    }
}

// Reports from panes other than the active one are skipped, because the information panel
// describes the active picture only.
void LoupeView::onCurrentImageChanged(QString, IMG::Image)
{
    if (sender() == m_panes[m_active])
        updateInformation();
}

bool LoupeView::event(QEvent* e)
{
    // Hidden with its page (the editor opened, another tab) or closed, nobody waits for its
    // decodes: they stop, and what it shows is decoded again when it shows.
    if (e->type() == QEvent::Hide)
        m_loader->setSuspended(true);
    else if (e->type() == QEvent::Show)
        m_loader->setSuspended(false);
    if (e->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->buttons() == Qt::NoButton) {
            for (int j = 0; j < m_paneCount; ++j) {
                LoupeZoomView* p = m_panes[j];
                // The event belongs to the whole view, so the position is mapped into each pane in
                // turn. A pane away from the mouse finds it outside both arrow areas and hides its
                // arrows.
                const QPoint local = p->mapFromGlobal(me->globalPos());
                // The area used is where the arrow ends up, not where it is during its animation,
                // and it is cut to the pane so that a part lying outside does not react.
                const QRect left = p->arrowAnimator()->targetGeometry(p->leftSide()) & p->rect();
                const QRect right = p->arrowAnimator()->targetGeometry(p->rightSide()) & p->rect();
                p->arrowAnimator()->setVisible(left.contains(local) || right.contains(local), true);
                p->updateHover(me->globalPos());
            }
        }
    }
    return QFrame::event(e);
}

// Only watches and never swallows an event itself; the base class decides the result. Hovering
// matters only while the panel is switched off, when resting on the button or the panel shows it
// for a while.
bool LoupeView::eventFilter(QObject* object, QEvent* e)
{
    if (object == parentWidget() && e->type() == QEvent::Resize) {
        resize(parentWidget()->size());
    } else if ((object == m_infoView || object == m_infoToggle) && !m_infoToggle->isChecked()) {
        if (e->type() == QEvent::Enter) {
            m_hover = true;
            m_hoverTimer->start();
        } else if (e->type() == QEvent::Leave) {
            m_hover = false;
            m_hoverTimer->start();
        }
    }
    return QFrame::eventFilter(object, e);
}

// Stays null until the first GIF has been played, so callers have to check it.
GifPlayerWidget* LoupeView::gifPlayer() const
{
    return m_gifPlayer.data();
}
