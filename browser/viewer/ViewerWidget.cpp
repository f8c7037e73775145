/*
 * Runs the browsing page: one file model, shown as a thumbnail grid or a details tree, with path
 * bar, folder list, information strip, sort and filter boxes and command buttons around it. A
 * folder enters through loadFolder; the model's signals then drive the progress bar, counts,
 * scroll position and details. The visible view, the commands and the preview share one selection
 * model. Buttons go through ViewerActions, which asks handleAction first, and that passes much of
 * the work to the handoff object. created() must follow construction: it sets the handler and
 * restores stored settings.
 */
#include "browser/viewer/ViewerWidget.h"
#include "browser/files/ListCustomFilterDialog.h"
#include "browser/files/ListRatingFilterDialog.h"

#include "image/ImageInfo.h"
#include "browser/viewer/ImageInfoView.h"
#include "browser/viewer/ViewerActions.h"
#include "browser/viewer/BackupExpunger.h"
#include "browser/viewer/ViewerOption.h"
#include "browser/viewer/SlideshowTiming.h"
#include "browser/handoff/ViewerHandoff.h"
#include "browser/player/GifPlayerWidget.h"

#include "browser/explorer/StyleResource.h"
#include "browser/files/ImageFileModel.h"
#include "browser/folderlist/DirListFrame.h"
#include "browser/fullscreen/FullScreenView.h"
#include "browser/loupe/LoupeView.h"
#include "common/pages/CommExplorer.h"
#include "browser/pathbar/PathHistory.h"
#include "browser/pathbar/PathView.h"
#include "common/platform/ShareService.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoSandbox.h"
#include "common/sorting/ImageSortKeys.h"
#include "common/sorting/ShortcutText.h"
#include "browser/thumbnails/FileItem.h"
#include "browser/views/ImageListView.h"
#include "browser/views/ImageTreeView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/IconTools.h"

#include "image/Exif.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaMethod>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Read in created(), written by applySort and listened to for changes. The value is the text key
// of the sort entry, not its row in the box.
const char* const kSortKey = "Viewer/Sort";
// Upper limit of remembered scroll positions; rememberPosition drops the oldest beyond it.
const int kMaxPositions = 50;

QFrame* separatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::VLine);
    return line;
}

} // namespace

// Turns a row of the sort box into column * 2 + (1 if descending), skipping the separators
// expected at rows 4 and 9. Row 6 gives key 5, which is column 2 descending; row 11 gives key 9,
// column 4 descending.
int ViewerWidget::sortKeyOfIndex(int index)
{
    if (index < 5)
        return index;
    if (index < 10)
        return index - 1;
    return index - 2;
}

// Inverse of sortKeyOfIndex: keys 0 to 3 keep their row, 4 to 7 move down by one and higher keys
// by two, so key 5 is row 6 and key 8 is row 10. Both functions and the separators in buildSortBox
// have to change together.
int ViewerWidget::sortIndexOfKey(int key)
{
    if (key < 4)
        return key;
    if (key < 8)
        return key + 1;
    return key + 2;
}

// Creates the widgets first, then the model, the actions and the handoff, which needs the model
// and the selection. Events can reach the page before m_handoff is set, which is why eventFilter
// and resizeEvent test it.
ViewerWidget::ViewerWidget(QWidget* parent) : CommWidget(parent)
{
    // Path bar and folder list.
    m_pathView = new PathView(this);
    connect(m_pathView, &PathView::reloadRequeted, this, &ViewerWidget::refresh);
    m_dirList = new DirListFrame(this);
    connect(m_dirList, &DirListFrame::pathSelected, this, &ViewerWidget::onDirListPathChanged);

    // The two views.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("list"));
    m_grid = new ImageListView(m_stack);
    m_details = new ImageTreeView(m_stack);
    // Both views get the same wiring through their common base class. The order also fixes the
    // stack pages, grid 0 and details 1, which the switch functions select by number.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_grid), static_cast<QAbstractItemView*>(m_details)}) {
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QAbstractItemView::clicked, this, &ViewerWidget::onListTreeViewClicked);
        connect(view, &QAbstractItemView::doubleClicked, this, &ViewerWidget::onLoupeViewAction);
        connect(view, &QWidget::customContextMenuRequested, this, &ViewerWidget::onContextMenuRequested);
        m_stack->addWidget(view);
    }
    // The play and map badges of the cells report their clicks.
    m_grid->setBadgesVisible(true);
    connect(m_grid, &ImageListView::itemMenuClicked, this, &ViewerWidget::onItemMenuClicked);
    connect(m_grid, &ImageListView::folderDropped, this, &ViewerWidget::onFolderDropped);
    connect(m_details, &ImageTreeView::folderDropped, this, &ViewerWidget::onFolderDropped);
    // A click on a column header does not sort by itself here: it moves the sort box, and the
    // box's slot applies and stores the order.
    connect(m_details->header(), &QHeaderView::sortIndicatorChanged, this, &ViewerWidget::onSortIndicatorChanged);

    // Information strip.
    m_infoView = new ImageInfoView(this);
    // A provisional anchor; eventFilter moves it to the upper right corner of the stack on each
    // resize.
    m_infoView->setDialogAnchor(m_stack, QPoint(0, 0));
    connect(m_infoView, &ImageInfoView::navigate, this, &ViewerWidget::onInfoNavigate);
    connect(m_infoView, &ImageInfoView::editMetaRequested, this, &ViewerWidget::onInfoEditMetaRequested);
    connect(m_infoView, &ImageInfoView::metaMenuRequested, this, &ViewerWidget::onInfoMetaMenuRequested);

    // Thumbnail size.
    m_scaleSlider = new CoSlider(this);
    m_scaleSlider->setMinimumWidth(100);
    m_scaleSlider->setSnapTolerance(0);
    // Four equal stretches of the groove: 35-50, 50-70, 70-100 and 100-200.
    m_scaleSlider->setRange(35, std::vector<int>{50, 70, 100}, 200);
    // Set before the connection below; otherwise setScale would write the grid's initial scale to
    // the configuration before created() has read the stored one.
    m_scaleSlider->setValue(m_grid->scale());
    connect(m_scaleSlider, &CoSlider::valueChanged, this, &ViewerWidget::setScale);

    m_sortBox = new QComboBox(this);
    m_sortBox->setMaxVisibleItems(20);
    // Filled before it is connected. The first entry added to an empty combo box changes the
    // current index, which would run applySort while there is no model yet.
    buildSortBox();
    connect(m_sortBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ViewerWidget::onSortComboBoxCurrentIndexChanged);
    m_filterBox = new QComboBox(this);
    buildFilterBox();
    // One choice by the user can fire both signals, and each slot takes only its own codes.
    // Activated also fires when the current entry is picked again, so the rating and custom
    // dialogs can be reopened; currentIndexChanged also covers changes made by code.
    connect(m_filterBox, QOverload<int>::of(&QComboBox::activated), this, &ViewerWidget::onFilterComboBoxActivated);
    connect(m_filterBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ViewerWidget::onFilterComboBoxCurrentIndexChanged);
    auto* filterAction = new QAction(tr("filtering/filter"), this);
    filterAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_F));
    // The action sits in no menu; adding it to the page is what makes its shortcut work.
    addAction(filterAction);
    connect(filterAction, &QAction::triggered, this, &ViewerWidget::onFilterCustomRequested);

    // Mode buttons.
    m_gridButton = new CoIconButton(QStringLiteral("viewer_grid_mode"), this);
    m_gridButton->setCheckable(true);
    m_gridButton->setChecked(true);
    m_gridButton->setToolTip(tr("viewer/gridview"));
    m_listButton = new CoIconButton(QStringLiteral("viewer_list_mode"), this);
    m_listButton->setCheckable(true);
    m_listButton->setToolTip(tr("viewer/listview"));
    m_modeGroup = new QButtonGroup(this);
    m_modeGroup->setExclusive(true);
    // The ids are what onModeButtonClicked receives: 0 for the grid, 1 for the details list.
    m_modeGroup->addButton(m_gridButton, 0);
    m_modeGroup->addButton(m_listButton, 1);
    connect(m_modeGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &ViewerWidget::onModeButtonClicked);
    m_loupeButton = new CoIconButton(QStringLiteral("viewer_loupe_mode"), this);
    m_loupeButton->setToolTip(tr("viewer/loupeview"));
    m_fullScreenButton = new CoIconButton(QStringLiteral("viewer_fullscreen"), this);
    m_fullScreenButton->setToolTip(tr("viewer/fullscreen"));
    m_optionsButton = new CoIconButton(QStringLiteral("viewer_option"), this);
    m_optionsButton->setToolTip(tr("viewer/title") + QStringLiteral(" > ") + tr("preferences/settings"));

    // Command buttons: the keys are only shown here; the shortcuts belong to the actions.
    auto command = [this](const char* icon, const QString& tip, const QKeySequence& key, bool checkable) {
        auto* b = new CoIconButton(QString::fromLatin1(icon), this);
        // Nothing is selected at first, so the buttons start disabled; updateFlagButtons and
        // updateCommandButtons enable them to suit the selection.
        b->setEnabled(false);
        b->setCheckable(checkable);
        b->setToolTip(key.isEmpty() ? tip : tip + shortcutText(key));
        return b;
    };
    m_pickedButton = command("viewer_flag_picked", tr("flag/pick"), QKeySequence(Qt::CTRL + Qt::Key_P), true);
    m_rejectedButton = command("viewer_flag_rejected", tr("flag/reject"), QKeySequence(Qt::CTRL + Qt::Key_J), true);
    m_unflagButton = command("viewer_flag_unflagged", tr("flag/unflag"), QKeySequence(Qt::CTRL + Qt::Key_U), true);
    m_deleteButton = command("common_delete", tr("delete"), QKeySequence(Qt::Key_Delete), false);
    m_rotateLeftButton =
        command("common_rotate270", tr("rotate/left"), QKeySequence(Qt::CTRL + Qt::Key_BracketLeft), false);
    m_rotateRightButton =
        command("common_rotate90", tr("rotate/right"), QKeySequence(Qt::CTRL + Qt::Key_BracketRight), false);
    m_shareButton = command("common_share", tr("share/share"), QKeySequence(), false);
    // Sharing does not exist on this desktop.
    m_shareButton->setVisible(isShareAvailable());
    m_infoButton = command("common_info", tr("viewer/showinfo"), QKeySequence(Qt::CTRL + Qt::Key_I), false);
    m_editButton = command("common_edit", tr("cmd/edit"), QKeySequence(Qt::SHIFT + Qt::Key_Return), false);

    // Panel toggles.
    m_infoToggle = new CoIconButton(QStringLiteral("common_panel_toggle_v_inv"), this);
    m_infoToggle->setObjectName(QStringLiteral("toggle"));
    m_dirListToggle = new CoIconButton(QStringLiteral("common_panel_toggle_v"), this);
    m_dirListToggle->setObjectName(QStringLiteral("toggle"));
    // Checked before the connections below, so that building the page neither runs the toggle
    // slots nor overwrites the stored panel states.
    for (CoIconButton* t : {m_infoToggle, m_dirListToggle}) {
        t->setProperty("_style", QStringLiteral("minIcon"));
        t->setCheckable(true);
        t->setChecked(true);
    }
    connect(m_infoToggle, &QAbstractButton::toggled, this, &ViewerWidget::onInfoButtonToggled);
    connect(m_dirListToggle, &QAbstractButton::toggled, this, &ViewerWidget::onDirListButtonToggled);

    // Places widgets that already exist, so it has to come after all of them are created.
    layoutPage();

    m_sortBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_filterBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Delays showing and hiding the information strip. When the pointer moves from the toggle to
    // the strip, the leave and the enter event each restart the timer, and only the last state
    // counts; without the delay the strip would flicker.
    m_stripTimer = new QTimer(this);
    m_stripTimer->setInterval(100);
    m_stripTimer->setSingleShot(true);
    connect(m_stripTimer, &QTimer::timeout, this, &ViewerWidget::onInfoTimerTimeout);
    m_stripHovered = false;
    // The progress bar belongs to no layout. It floats over the lower edge of the stack, where
    // eventFilter puts it.
    m_progressBar = new QProgressBar(this);
    m_progressBar->setMinimumWidth(200);
    m_progressBar->setValue(0);
    m_progressBar->hide();

    m_emptyMessage = new QLabel(this);
    m_emptyMessage->setAlignment(Qt::AlignCenter);
    // The message is built only from the program's own texts and numbers.
    m_emptyMessage->setTextFormat(Qt::RichText);
    m_emptyMessage->setOpenExternalLinks(false);
    m_emptyMessage->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                            | Qt::LinksAccessibleByKeyboard);
    m_emptyMessage->hide();
    connect(m_emptyMessage, &QLabel::linkActivated, this, &ViewerWidget::onEmptyMessageLabelLinkActivated);

    // The stack is watched for its size, the strip and its toggle for the pointer entering and
    // leaving.
    m_stack->installEventFilter(this);
    m_infoView->installEventFilter(this);
    m_infoToggle->installEventFilter(this);

    m_fileModel = new ImageFileModel(this);
    connect(m_fileModel, &ImageFileModel::counterChanged, this, &ViewerWidget::onFileModelCounterChanged);
    connect(m_fileModel, &ImageFileModel::started, this, &ViewerWidget::onFileModelStarted);
    connect(m_fileModel, &ImageFileModel::listPrepared, this, &ViewerWidget::onFileModelListPrepared);
    connect(m_fileModel, &ImageFileModel::progressChanged, this, &ViewerWidget::onFileModelProgressChanged);
    connect(m_fileModel, &ImageFileModel::finished, this, &ViewerWidget::onFileModelFinished);
    connect(m_fileModel, &ImageFileModel::fileChanged, this, &ViewerWidget::onFileModelFileChanged);
    connect(m_fileModel, &ImageFileModel::fileFlagChanged, this, &ViewerWidget::onFileFlagChanged);
    connect(m_fileModel, &ImageFileModel::clearSelectionRequested, this,
            &ViewerWidget::onFileModelClearSelectionRequested);
    connect(m_fileModel, &ImageFileModel::selectRequested, this, &ViewerWidget::onFileModelSelectRequested);
    connect(m_fileModel, &ImageFileModel::sortChanged, this, &ViewerWidget::onFileModelSortChanged);
    connect(m_fileModel, &ImageFileModel::filterChanged, this, &ViewerWidget::onFileModelFilterChanged);
    // The selection that counts: the commands, the details and the handoff use this one, and the
    // visible view is given it on each switch of mode.
    m_selection = new QItemSelectionModel(m_fileModel, this);
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, &ViewerWidget::onSelectionChanged);
    // Nothing is connected to it, so whatever a parked view does to its selection has no effect on
    // the page.
    m_spareSelection = new QItemSelectionModel(m_fileModel, this);
    m_selectionTimer = new QTimer(this);
    // The same 500 ms that onSelectionChanged uses to tell a single change from a quick series.
    m_selectionTimer->setInterval(500);
    m_selectionTimer->setSingleShot(true);
    connect(m_selectionTimer, &QTimer::timeout, this, &ViewerWidget::onDelayedSelectionChanged);

    // The grid shows the model until created() picks the stored mode.
    m_grid->setFileModel(m_fileModel);
    // Has to follow the model: Qt gives a view a new selection model whenever its model is set,
    // which would replace the shared one.
    m_grid->setSelectionModel(m_selection);

    // All nine share one slot, which recognises the button by sender().
    for (CoIconButton* b : {m_pickedButton, m_rejectedButton, m_unflagButton, m_deleteButton, m_rotateLeftButton,
                            m_rotateRightButton, m_shareButton, m_infoButton, m_editButton})
        connect(b, &QAbstractButton::clicked, this, &ViewerWidget::onCommandButtonClicked);

    // The handler and the waiting widget are not set here but in created().
    m_actions = new ViewerActions({0}, true, this);
    connect(m_actions, &ViewerActions::batchStarted, this, &ViewerWidget::onBatchStarted);
    connect(m_actions, &ViewerActions::batchFinished, this, &ViewerWidget::onBatchFinished);
    connect(m_actions, &ViewerActions::fileChanged, this, &ViewerWidget::onFileChanged);
    connect(m_actions, &ViewerActions::fileRenamed, this, &ViewerWidget::onFileRenamed);
    connect(m_actions, &ViewerActions::fileSelectionRequested, this, &ViewerWidget::onFileSelectionRequested);

    m_handoff = new ViewerHandoff(this, m_fileModel, m_selection);
    connect(m_handoff, &ViewerHandoff::videoChange, this, &ViewerWidget::videoChange);
    connect(m_handoff, &ViewerHandoff::videoNavigationEnabled, this, &ViewerWidget::videoNavigationEnabled);
    connect(m_handoff, &ViewerHandoff::tabRequested, this, &ViewerWidget::tabRequested);
    connect(m_loupeButton, &QAbstractButton::clicked, this, &ViewerWidget::onLoupeViewAction);
    // The lambda drops the checked argument of clicked; connected directly, it would be taken for
    // the autoplay flag.
    connect(m_fullScreenButton, &QAbstractButton::clicked, this, [this] { onFullScreenAction(false); });
    connect(m_optionsButton, &QAbstractButton::clicked, this, &ViewerWidget::onOptionAction);
    // The GIF player waits hidden over the page.
    m_handoff->gifPlayer()->hide();

    connect(CoSandbox::instance(), &CoSandbox::added, this, &ViewerWidget::onSandboxChanged);
    // A change of the stored sort order then arrives in configChanged.
    CoConfigStore::addListener(QLatin1String(kSortKey), this);
}

ViewerWidget::~ViewerWidget() = default;

void ViewerWidget::buildSortBox()
{
    const QStringList keys = imageSortKeys();
    for (int k = 0; k < keys.size(); ++k) {
        const QString& key = keys.at(k);
        m_sortBox->addItem(tr(QStringLiteral("sort/%1").arg(key).toUtf8().constData()), key);
        // These separators make the two gaps that sortKeyOfIndex and sortIndexOfKey skip. The text
        // key is kept as item data, for storing and for finding the row again.
        if (key == QLatin1String("type.desc") || key == QLatin1String("size.desc"))
            m_sortBox->insertSeparator(m_sortBox->count());
    }
}

void ViewerWidget::buildFilterBox()
{
    auto add = [this](const QString& text, int code) {
        m_filterBox->addItem(text, code);
        // The plain title is kept in a second role because the visible text is rewritten with
        // counts. The first role holds the filter code.
        m_filterBox->setItemData(m_filterBox->count() - 1, text, Qt::UserRole + 1);
    };
    // A separator row has no filter code; its invalid item data is how the loops over the box
    // recognise and skip it.
    auto separator = [this]() { m_filterBox->insertSeparator(m_filterBox->count()); };
    // The codes are what the model's setFilter takes. They do not follow the rows (15 comes before
    // 13), so a row is looked up with filterIndexOfCode.
    add(tr("viewerfilter/all"), 0);
    add(tr("viewerfilter/allphotos"), 1);
    add(tr("viewerfilter/allvideos"), 2);
    add(tr("viewerfilter/allaudio"), 3);
    separator();
    add(tr("orientation/landscape"), 4);
    add(tr("orientation/portrait"), 5);
    add(tr("orientation/square"), 6);
    separator();
    add(QStringLiteral("JPEG"), 7);
    add(QStringLiteral("PNG"), 8);
    add(QStringLiteral("GIF"), 9);
    add(QStringLiteral("TIFF"), 10);
    add(QStringLiteral("WEBP"), 11);
    add(QStringLiteral("SVG"), 12);
    add(QStringLiteral("RAW"), 15);
    add(tr("viewerfilter/project"), 13);
    add(tr("viewerfilter/gps"), 16);
    separator();
    // The three flag codes are 19 plus the flag value: 0 unflagged, 1 picked, 2 rejected.
    // flaggedCount computes them that way.
    add(tr("flag/unflagged"), 19);
    add(tr("flag/picked"), 20);
    add(tr("flag/rejected"), 21);
    separator();
    add(tr("metadata/rating") + QStringLiteral("..."), 17);
    // Must remain the last entry: onFilterCustomRequested finds it as the last row.
    add(tr("custom") + QStringLiteral("..."), 18);
    m_filterBox->setMaxVisibleItems(m_filterBox->count());
}

// Stacks the top bar, the view stack, the information strip and the bottom bar. Only the stack has
// a stretch factor, so it takes the height that the folder list or the strip gives up when hidden.
void ViewerWidget::layoutPage()
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    m_topBar = new QFrame(this);
    m_topBar->setObjectName(QStringLiteral("top"));
    auto* topGrid = new QGridLayout(m_topBar);
    topGrid->setContentsMargins(0, 0, 0, 0);
    topGrid->setSpacing(0);
    topGrid->setColumnStretch(1, 1);
    auto* topContent = new QFrame(m_topBar);
    topContent->setObjectName(QStringLiteral("content"));
    auto* topRow = new QHBoxLayout(topContent);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(12);
    topRow->addWidget(m_pathView, 1);
    topRow->addWidget(m_filterBox);
    topRow->addWidget(m_gridButton);
    topRow->addWidget(m_listButton);
    topRow->addWidget(m_loupeButton);
    topRow->addWidget(m_fullScreenButton);
    topGrid->addWidget(m_dirListToggle, 0, 0);
    topGrid->addWidget(topContent, 0, 1);
    // The folder list fills the second row of the top bar across both columns, under the toggle
    // and the path row.
    topGrid->addWidget(m_dirList, 1, 0, 1, 2);

    m_bottomBar = new QFrame(this);
    m_bottomBar->setObjectName(QStringLiteral("bottom"));
    auto* bottomRow = new QHBoxLayout(m_bottomBar);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(0);
    auto* bottomContent = new QFrame(m_bottomBar);
    bottomContent->setObjectName(QStringLiteral("content"));
    auto* content = new QHBoxLayout(bottomContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    content->addWidget(m_sortBox);
    content->addWidget(m_scaleSlider);
    content->addWidget(m_optionsButton);
    content->addStretch();
    content->addWidget(m_unflagButton);
    content->addWidget(m_pickedButton);
    content->addWidget(m_rejectedButton);
    content->addWidget(separatorLine(bottomContent));
    content->addWidget(m_deleteButton);
    content->addWidget(m_rotateLeftButton);
    content->addWidget(m_rotateRightButton);
    content->addWidget(separatorLine(bottomContent));
    content->addWidget(m_editButton);
    content->addWidget(m_shareButton);
    content->addWidget(m_infoButton);
    bottomRow->addWidget(bottomContent);
    bottomRow->addWidget(m_infoToggle);

    box->addWidget(m_topBar);
    box->addWidget(m_stack, 1);
    box->addWidget(m_infoView);
    box->addWidget(m_bottomBar);
}

// Searches all descendants, not just direct children, and returns the first button with that icon
// name, or null if there is none.
CoIconButton* ViewerWidget::button(const QString& iconName) const
{
    for (CoIconButton* b : findChildren<CoIconButton*>()) {
        if (b->iconName() == iconName)
            return b;
    }
    return nullptr;
}

// Goes by m_iconMode, which the switch functions set before they turn the stack to the other page.
QAbstractItemView* ViewerWidget::shownView() const
{
    if (m_iconMode)
        return m_grid;
    return m_details;
}

// Restores the page from the configuration. The sort comes before the list mode, because the
// switch functions sort the model by the indicator of the details header, which applySort sets.
void ViewerWidget::created()
{
    m_actions->setHandler(this);
    m_actions->setWaitingWidget(waitingWidget());
    if (PathHistory* history = explorerPathHistory())
        m_pathView->setHistory(history);
    m_dirListToggle->setChecked(CoConfigStore::value(QStringLiteral("Viewer/ShowDirList"), true).toBool());
    m_infoToggle->setChecked(CoConfigStore::value(QStringLiteral("Viewer/ShowInfoView"), true).toBool());
    // A change of the checked state runs the slots; an unchanged one still applies the state.
    onDirListButtonToggled(m_dirListToggle->isChecked());
    onInfoButtonToggled(m_infoToggle->isChecked());
    m_scaleSlider->setValue(CoConfigStore::intValue(QStringLiteral("Viewer/Scale"), 80));
    // Called explicitly because the slider emits nothing if it already stands at the stored value.
    setScale(m_scaleSlider->value());

    const QString sortKey = CoConfigStore::stringValue(QLatin1String(kSortKey), QString());
    // A missing or unknown stored key falls back to the first entry.
    int index = m_sortBox->findData(sortKey);
    if (sortKey.isEmpty() || index < 0)
        index = 0;
    {
        // Blocked so that restoring does not run the slot that writes the setting;
        // applySort(false) then does the sorting without storing.
        QSignalBlocker block(m_sortBox);
        m_sortBox->setCurrentIndex(index);
    }
    applySort(false);

    // Any stored value other than "list", including none, opens the grid.
    if (CoConfigStore::stringValue(QStringLiteral("Viewer/ListMode"), QString()) == QLatin1String("list"))
        switchToListMode();
    else
        switchToIconMode();

    m_iconStyle = StyleResource::IconStyle(CoConfigStore::mapValue(QStringLiteral("Viewer/IconStyle")));
    m_backgroundStyle = StyleResource::backgroundStyleFromMap(
        QStringLiteral("gridBackgroundStyle"), CoConfigStore::mapValue(QStringLiteral("Viewer/BackgroundStyle")));
    m_grid->setIconStyle(m_iconStyle);
    m_grid->setBackgroundStyle(m_backgroundStyle);
}

namespace {

void storeBackgroundStyle(const QString& key, const StyleResource::BackgroundStyle& style)
{
    // One entry per theme, so that every theme keeps its own choice.
    CoConfigStore::setMapValue(key, StyleResource::backgroundStyleToMap(style.name, CoConfigStore::mapValue(key)));
}

} // namespace

// Keeps the style for the next options panel, stores it and restyles the grid. Only the GPS badge
// setting also concerns the full-screen and loupe views, and each of them is told only if it
// exists.
void ViewerWidget::onIconStyleChanged(StyleResource::IconStyle style)
{
    m_iconStyle = style;
    CoConfigStore::setMapValue(QStringLiteral("Viewer/IconStyle"), style.toMap());
    m_grid->setIconStyle(style);
    if (FullScreenView* full = m_handoff->fullScreen())
        full->onShowGPSChanged(style.gpsbadge);
    if (LoupeView* loupe = m_handoff->loupe())
        loupe->onShowGPSChanged(style.gpsbadge);
}

// The copy in m_backgroundStyle is what showOptions fills the panel from.
void ViewerWidget::onBackgroundStyleChanged(StyleResource::BackgroundStyle style)
{
    m_backgroundStyle = style;
    storeBackgroundStyle(QStringLiteral("Viewer/BackgroundStyle"), style);
    m_grid->setBackgroundStyle(style);
}

// Without a member copy: showOptions reads this style back from the configuration, so it has to be
// stored even when no full-screen view exists.
void ViewerWidget::onFullScreenBackgroundStyleChanged(StyleResource::BackgroundStyle style)
{
    storeBackgroundStyle(QStringLiteral("FullScreen/BackgroundStyle"), style);
    if (FullScreenView* full = m_handoff->fullScreen())
        full->onBackgroundStyleChanged(style);
}

void ViewerWidget::onLoupeViewBackgroundStyleChanged(StyleResource::BackgroundStyle style)
{
    storeBackgroundStyle(QStringLiteral("LoupeView/BackgroundStyle"), style);
    if (LoupeView* loupe = m_handoff->loupe())
        loupe->onBackgroundStyleChanged(style);
}

// One effect for both picture views; a view that exists changes at once.
void ViewerWidget::onTransitionEffectChanged(QString effect)
{
    CoConfigStore::setValue(QStringLiteral("FullScreen/TransitionEffect"), effect);
    if (FullScreenView* full = m_handoff->fullScreen())
        full->onTransitionEffectChanged(effect);
    if (LoupeView* loupe = m_handoff->loupe())
        loupe->onTransitionEffectChanged(effect);
}

void ViewerWidget::onSlideshowSpeedChanged(QString speed)
{
    CoConfigStore::setValue(QStringLiteral("FullScreen/SlideshowSpeed"), speed);
    if (FullScreenView* full = m_handoff->fullScreen())
        full->onSlideshowSpeedChanged(speed);
}

// Both fit boxes of the panel end here, so full screen and loupe share the single stored value.
void ViewerWidget::onFitDontEnlargeChanged(bool dontEnlarge)
{
    CoConfigStore::setValue(QStringLiteral("Viewer/ZoomFit"), dontEnlarge);
    if (FullScreenView* full = m_handoff->fullScreen())
        full->onFitDontEnlargeChanged(dontEnlarge);
    if (LoupeView* loupe = m_handoff->loupe())
        loupe->onFitDontEnlargeChanged(dontEnlarge);
}

void ViewerWidget::onFullScreenShowInfoChanged(bool show)
{
    CoConfigStore::setValue(QStringLiteral("FullScreen/ShowInfo"), show);
    if (FullScreenView* full = m_handoff->fullScreen())
        full->onShowInfoChanged(show);
}

// Makes a new panel for each opening and fills it from the members and the configuration. Mode 0
// is the grid, 1 the details list, 2 the loupe and 3 full screen.
void ViewerWidget::showOptions(QWidget* anchor, int mode)
{
    auto* popup = new CoPopup(this, Qt::Popup);
    // Closing the popup deletes it and, as its child, the panel with all the connections made
    // below.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonVisible(false);

    auto* option = new ViewerOption(popup);
    option->setIconStyle(m_iconStyle);
    option->setBackgroundStyle(m_backgroundStyle.name);
    option->setEffect(SlideshowTiming::transitionEffectName(
        CoConfigStore::stringValue(QStringLiteral("FullScreen/TransitionEffect"), QString())));
    // With nothing stored the string is empty, which the panel shows as fast.
    option->setSpeed(CoConfigStore::stringValue(QStringLiteral("FullScreen/SlideshowSpeed"), QString()));
    option->setFitDontEnlarge(CoConfigStore::value(QStringLiteral("Viewer/ZoomFit"), false).toBool());
    option->setFullScreenShowInfo(CoConfigStore::value(QStringLiteral("FullScreen/ShowInfo"), true).toBool());
    option->setFullScreenBackgroundStyle(StyleResource::backgroundStyleFromMap(QStringLiteral("fullBackgroundStyle"),
        CoConfigStore::mapValue(QStringLiteral("FullScreen/BackgroundStyle"))).name);
    option->setLoupeViewBackgroundStyle(StyleResource::backgroundStyleFromMap(QStringLiteral("loupeBackgroundStyle"),
        CoConfigStore::mapValue(QStringLiteral("LoupeView/BackgroundStyle"))).name);
    option->setMode(mode);

    // Connected only now, so that filling the panel writes nothing back.
    connect(option, &ViewerOption::iconStyleChanged, this, &ViewerWidget::onIconStyleChanged);
    connect(option, &ViewerOption::backgroundStyleChanged, this, &ViewerWidget::onBackgroundStyleChanged);
    connect(option, &ViewerOption::effectChanged, this, &ViewerWidget::onTransitionEffectChanged);
    connect(option, &ViewerOption::speedChanged, this, &ViewerWidget::onSlideshowSpeedChanged);
    connect(option, &ViewerOption::fitDontEnlargeChanged, this, &ViewerWidget::onFitDontEnlargeChanged);
    connect(option, &ViewerOption::fullScreenShowInfoChanged, this, &ViewerWidget::onFullScreenShowInfoChanged);
    connect(option, &ViewerOption::fullScreenBackgroundStyleChanged, this,
            &ViewerWidget::onFullScreenBackgroundStyleChanged);
    connect(option, &ViewerOption::loupeViewBackgroundStyleChanged, this,
            &ViewerWidget::onLoupeViewBackgroundStyleChanged);

    popup->setContentWidget(option);
    // Centred above the anchor.
    popup->setAnchor(anchor, Qt::AlignTop | Qt::AlignHCenter, Qt::AlignBottom | Qt::AlignHCenter, 4);
    popup->show();
}

void ViewerWidget::onOptionAction()
{
    clearHoverState(m_optionsButton);
    showOptions(m_optionsButton, m_iconMode ? 0 : 1);
}

// Full screen and loupe share this slot, and sender() tells them apart. Any sender other than the
// full-screen view, or none, gets the loupe's panel. The cast is needed because showOptions takes
// a non-const anchor.
void ViewerWidget::onOptionRequested(const QWidget* anchor)
{
    const bool fromFullScreen = sender() && sender() == m_handoff->fullScreen();
    showOptions(const_cast<QWidget*>(anchor), fromFullScreen ? 3 : 2);
}

// The hidden view lets go of the file model. While it still lists the model it takes the spare
// selection model, so it never shares the real one; a view without a model keeps the empty
// selection model Qt gives it (Qt refuses a selection model of another model).
void ViewerWidget::parkView(QAbstractItemView* view)
{
    // The test matters at start-up, when the details view is parked without having shown the
    // model.
    if (view->model() == m_fileModel)
        view->setSelectionModel(m_spareSelection);
    if (view == m_grid)
        m_grid->setFileModel(nullptr);
    else
        m_details->setFileModel(nullptr);
}

// The order of steps matters: read the top row, park the other view, sort, attach the model, then
// the selection model, and only then scroll.
void ViewerWidget::switchToIconMode()
{
    // Read before parkView takes the model away from the details view. Both views list the same
    // model, so the grid can use the index directly.
    const QModelIndex top = m_details->indexAt(QPoint(0, 0));
    m_iconMode = true;
    parkView(m_details);
    // The details header serves as the record of the current order, also while the grid is shown.
    m_fileModel->sort(m_details->header()->sortIndicatorSection(), m_details->header()->sortIndicatorOrder());
    if (m_grid->model() != m_fileModel)
        m_grid->setFileModel(m_fileModel);
    // Set even when the grid kept its model, since it may still hold the spare selection.
    m_grid->setSelectionModel(m_selection);
    if (top.isValid())
        m_grid->scrollTo(top, QAbstractItemView::PositionAtTop);
    m_stack->setCurrentIndex(0);
    // The group's buttonClicked signal is not fired by setChecked, so this does not call the
    // switch again.
    m_gridButton->setChecked(true);
    m_scaleSlider->setEnabled(true);
    CoConfigStore::setValue(QStringLiteral("Viewer/ListMode"), QStringLiteral("icon"));
}

// Mirror of switchToIconMode with the same order of steps, this time taking the top row from the
// grid.
void ViewerWidget::switchToListMode()
{
    const QModelIndex top = m_grid->firstVisibleIndex();
    m_iconMode = false;
    parkView(m_grid);
    m_fileModel->sort(m_details->header()->sortIndicatorSection(), m_details->header()->sortIndicatorOrder());
    if (m_details->model() != m_fileModel)
        m_details->setFileModel(m_fileModel);
    m_details->setSelectionModel(m_selection);
    if (top.isValid())
        m_details->scrollTo(top, QAbstractItemView::PositionAtTop);
    m_stack->setCurrentIndex(1);
    m_listButton->setChecked(true);
    // setScale acts on the grid only, so the slider has nothing to change here.
    m_scaleSlider->setEnabled(false);
    CoConfigStore::setValue(QStringLiteral("Viewer/ListMode"), QStringLiteral("list"));
}

void ViewerWidget::onModeButtonClicked(int id)
{
    if (id == 0)
        switchToIconMode();
    else
        switchToListMode();
    // The click moved the keyboard focus to the button; this hands it to the view now shown.
    updateFocus();
}

// Reached for each change of the slider and once from created(); each call also writes the
// configuration.
void ViewerWidget::setScale(int scale)
{
    m_grid->setScale(scale);
    CoConfigStore::setValue(QStringLiteral("Viewer/Scale"), scale);
}

// Also called directly by created(), so it has to give the same result when the state has not
// changed. The tool tip names the folder list only while it is folded away.
void ViewerWidget::onDirListButtonToggled(bool checked)
{
    m_dirListToggle->setToolTip(checked ? QString() : tr("folder/subfolders"));
    m_dirList->setVisible(checked);
    CoConfigStore::setValue(QStringLiteral("Viewer/ShowDirList"), checked);
}

// Only starts the timer; onInfoTimerTimeout shows or hides the strip. Clearing the hover state
// lets the strip disappear even though the pointer is still over the toggle that was just clicked.
void ViewerWidget::onInfoButtonToggled(bool checked)
{
    m_stripHovered = false;
    m_stripTimer->start();
    CoConfigStore::setValue(QStringLiteral("Viewer/ShowInfoView"), checked);
}

void ViewerWidget::onInfoTimerTimeout()
{
    // Visible while switched on, or for as long as the pointer is over the strip or its toggle.
    m_infoView->setVisible(m_infoToggle->isChecked() || m_stripHovered);
}

// Watches without swallowing: each event still goes on to the base class.
bool ViewerWidget::eventFilter(QObject* watched, QEvent* event)
{
    // With the toggle checked the strip stays open anyway, so the pointer is followed only while
    // it is unchecked.
    if ((watched == m_infoView || watched == m_infoToggle) && !m_infoToggle->isChecked()) {
        if (event->type() == QEvent::Enter) {
            m_stripHovered = true;
            m_stripTimer->start();
        } else if (event->type() == QEvent::Leave) {
            m_stripHovered = false;
            m_stripTimer->start();
        }
    }
    if (watched == m_stack && event->type() == QEvent::Resize) {
        m_infoView->setDialogAnchor(m_stack, QPoint(m_stack->width(), 0));
        // The stack, the progress bar and the message are all children of the page, so this
        // geometry can be used for the others without mapping.
        const QRect g = m_stack->geometry();
        const int h = m_progressBar->sizeHint().height();
        // bottom() is the last row inside the rectangle, hence the + 1. A stack at y 40 with
        // height 500 has bottom 539; a bar 20 high goes to y 520 and ends flush with the stack.
        m_progressBar->setGeometry(g.left(), g.bottom() + 1 - h, qMax(200, m_progressBar->width()), h);
        if (m_handoff)
            m_handoff->gifPlayer()->setViewRect(g);
        m_emptyMessage->adjustSize();
        m_emptyMessage->move(g.center() - QPoint(m_emptyMessage->width() / 2, m_emptyMessage->height() / 2));
    }
    return CommWidget::eventFilter(watched, event);
}

void ViewerWidget::resizeEvent(QResizeEvent* event)
{
    CommWidget::resizeEvent(event);
    // Below 630 pixels the three flag buttons make room for the rest. The actions behind them are
    // not touched.
    const bool wide = width() >= 630;
    m_pickedButton->setVisible(wide);
    m_rejectedButton->setVisible(wide);
    m_unflagButton->setVisible(wide);
    if (m_handoff) {
        GifPlayerWidget* gif = m_handoff->gifPlayer();
        // The player covers the whole page, but is told the area of the stack as its view
        // rectangle.
        gif->setGeometry(rect());
        gif->setViewRect(m_stack->geometry());
    }
}

// Brings the page up to date when it is shown, and takes along what does not hide with it.
void ViewerWidget::visibilityChanged(bool visible)
{
    if (visible) {
        // The browser may have moved to another folder in the meantime. An empty path or the
        // folder already loaded causes no new listing.
        const FS::PathInfo folder = explorerPath();
        if (folder.levelCount() > 0 && folder != m_currentFolder)
            loadFolder(folder, true);
        QTimer::singleShot(300, this, &ViewerWidget::updateFocus);
        // Set by onExplorerEvent when a file was picked elsewhere. The scroll waits a moment for
        // the page to be shown and is done once.
        if (m_scrollWhenShown) {
            m_scrollWhenShown = false;
            QTimer::singleShot(100, this, &ViewerWidget::scrollToCurrentIndex);
        }
    }
    m_infoView->setDialogEnabled(visible);
    // The loupe lives over the main frame, not in the page: it follows the page by hand.
    if (LoupeView* loupe = m_handoff->loupe()) {
        if (visible) {
            // Brings back the loupe only if it was open when the page was left.
            loupe->setVisible(m_loupeWasVisible);
        } else {
            // isHidden() is asked rather than isVisible(), which would also be false merely
            // because a parent window is hidden.
            m_loupeWasVisible = !loupe->isHidden();
            loupe->hide();
        }
    }
}

void ViewerWidget::pauseThumbnail()
{
    // Empties the list but leaves m_currentFolder, from which resumeThumbnail lists the folder
    // again.
    m_fileModel->clear();
}

void ViewerWidget::resumeThumbnail()
{
    refresh();
}

// Lists the same folder again and keeps the filter. The position is taken first, while the old
// rows are still there, and comes back through onFileModelListPrepared.
void ViewerWidget::refresh()
{
    rememberPosition();
    m_selection->clear();
    m_fileModel->setPath(m_currentFolder);
    m_dirList->setCurrentPath(m_currentFolder);
}

void ViewerWidget::scrollToTop()
{
    // Both views are reset, so it does not matter which one is shown.
    m_grid->scrollToTop();
    m_details->scrollToTop();
}

void ViewerWidget::scrollToCurrentIndex()
{
    shownView()->scrollTo(m_selection->currentIndex(), QAbstractItemView::EnsureVisible);
}

// The loupe lies over the page, so while it is visible the keys belong to it and not to the view
// beneath.
void ViewerWidget::updateFocus()
{
    LoupeView* loupe = m_handoff->loupe();
    if (loupe && loupe->isVisible())
        loupe->setFocus(Qt::OtherFocusReason);
    else
        shownView()->setFocus(Qt::OtherFocusReason);
}

void ViewerWidget::processMimeData(const QMimeData&, QString) {}

// Following the browser.

void ViewerWidget::explorerPathChanged(FS::PathInfo pathInfo, int requestId)
{
    // Request 100 differs from the others: access to the folder is asked for first and the answer
    // reported to the handoff. On refusal the old folder stays; otherwise the folder is listed
    // even if it is already the current one.
    if (requestId == 100) {
        const bool granted = CoSandbox::requestAccess(pathInfo.filePath());
        m_handoff->onOpenPathReported(granted);
        if (!granted)
            return;
        loadFolder(pathInfo, true);
        return;
    }
    // A repeated or empty path is ignored, which spares a second listing of the same folder.
    if (pathInfo == m_currentFolder || pathInfo.levelCount() == 0)
        return;
    loadFolder(pathInfo, true);
}

// With reload set, both tests are skipped, so the current folder is listed again. The caller
// decides whether the filter survives.
void ViewerWidget::load(FS::PathInfo pathInfo, bool reload, bool resetFilter)
{
    if (!reload && (pathInfo == m_currentFolder || pathInfo.levelCount() == 0))
        return;
    loadFolder(pathInfo, resetFilter);
}

// The position is saved first, because it is recorded with the sort and filter that are still set.
// m_currentFolder must change before setPath, since restorePosition reads it once the list is
// prepared.
void ViewerWidget::loadFolder(const FS::PathInfo& folder, bool resetFilter)
{
    rememberPosition();
    m_currentFolder = folder;
    m_selection->clear();
    m_fileModel->setPath(folder);
    // Moving the box to the first entry clears the filter through its slot; if it is there
    // already, nothing is emitted.
    if (resetFilter)
        m_filterBox->setCurrentIndex(0);
    m_dirList->setCurrentPath(folder);
}

void ViewerWidget::onDirListPathChanged(FS::PathInfo pathInfo)
{
    // Only passes the choice on; the page does not load the folder here, because the browser's
    // path changes come in through explorerPathChanged.
    explorerDirListPathChanged(pathInfo);
}

void ViewerWidget::onFolderDropped(FS::PathInfo pathInfo)
{
    // A folder that cannot be read is dropped without a message.
    if (!CoSandbox::isReadable(pathInfo.filePath()))
        return;
    explorerDirListPathChanged(pathInfo);
}

void ViewerWidget::onSandboxChanged(QString path)
{
    // Access was granted to exactly the folder on show, so it is listed again, this time with the
    // filter left as it was.
    if (m_currentFolder.levelCount() > 0 && path == m_currentFolder.filePath())
        loadFolder(m_currentFolder, false);
}

void ViewerWidget::explorerPreviewClicked(QString path)
{
    // A file can be known to the model and still have no row, for example while a filter hides it;
    // then there is nothing to scroll to.
    const FileItem* item = m_fileModel->findItem(path);
    if (!item || item->row < 0)
        return;
    shownView()->scrollTo(m_fileModel->index(item->row, 0), QAbstractItemView::EnsureVisible);
}

void ViewerWidget::explorerPreviewLoaded(QString path)
{
    m_fileModel->checkBrokenThumbnail(path);
}

// Listing progress and positions.

void ViewerWidget::onFileModelStarted(FS::PathInfo)
{
    m_progressBar->setValue(0);
    m_progressBar->show();
    m_progressBar->raise();
}

void ViewerWidget::onFileModelProgressChanged(int progress)
{
    m_progressBar->setValue(progress);
}

// While files are being listed, onFileModelCounterChanged keeps the empty message hidden, so it is
// decided here once the bar is gone. The selection update then refreshes buttons and details.
void ViewerWidget::onFileModelFinished()
{
    m_progressBar->setValue(0);
    m_progressBar->hide();
    updateEmptyMessage();
    onSelectionChanged();
    // Old backups are cleared once per run, after the first listing.
    BackupExpunger::startBackupExpunger();
}

void ViewerWidget::onFileModelListPrepared(FS::PathInfo)
{
    // The old position is restored first, so that anything the handoff does with the prepared list
    // comes after that scroll and is not undone by it.
    restorePosition();
    m_handoff->onListPrepared();
}

void ViewerWidget::openFile(const QString& filePath, bool loupeView)
{
    m_handoff->openFile(filePath, loupeView);
}

int ViewerWidget::firstVisibleRow() const
{
    // Takes the row at the upper edge of the visible view. An empty list has none and gives 0,
    // which rememberPosition treats as the top.
    const QModelIndex index = m_iconMode ? m_grid->firstVisibleIndex() : m_details->indexAt(QPoint(0, 0));
    return index.isValid() ? index.row() : 0;
}

// Records the first visible row of m_listedFolder, the folder whose rows are on screen.
// m_currentFolder may already name one whose list is not ready.
void ViewerWidget::rememberPosition()
{
    if (m_listedFolder.levelCount() == 0)
        return;
    const int row = firstVisibleRow();
    // Runs backwards so that a removal does not shift the entries still to be checked. Afterwards
    // the folder has no entry left, so one at most can exist per folder.
    for (int i = m_positions.size() - 1; i >= 0; --i) {
        if (m_positions.at(i).folder == m_listedFolder)
            m_positions.removeAt(i);
    }
    // The top is where a folder without an entry opens anyway, so it needs none.
    if (row <= 0)
        return;
    PositionEntry entry;
    entry.folder = m_listedFolder;
    entry.row = row;
    // A row number leads to the same place only under the same sort and filter, so both are kept
    // with it.
    entry.sortIndex = m_sortBox->currentIndex();
    entry.filterIndex = m_filterBox->currentIndex();
    // Newest first, so the limit below cuts off the oldest.
    m_positions.prepend(entry);
    while (m_positions.size() > kMaxPositions)
        m_positions.removeLast();
}

void ViewerWidget::restorePosition()
{
    // Looks for the folder's entry and uses it only if sort and filter still match and the row
    // still exists. Row 120 in a folder that now has 80 rows is given up, and the list opens at
    // the top.
    bool restored = false;
    for (const PositionEntry& e : qAsConst(m_positions)) {
        if (e.folder != m_currentFolder)
            continue;
        if (e.row > 0 && e.sortIndex == m_sortBox->currentIndex() && e.filterIndex == m_filterBox->currentIndex()
            && e.row < m_fileModel->rowCount()) {
            shownView()->scrollTo(m_fileModel->index(e.row, 0), QAbstractItemView::PositionAtTop);
            restored = true;
        }
        // There is one entry per folder at most, so the search ends here whether or not it could
        // be used.
        break;
    }
    if (!restored)
        scrollToTop();
    // From here on the rows on screen belong to this folder, and rememberPosition may record them
    // under its name.
    m_listedFolder = m_currentFolder;
}

// Sort.

QString ViewerWidget::sortKeyText(int column, Qt::SortOrder order) const
{
    // Column 3 ascending makes key 6, which is row 7 of the box.
    return m_sortBox->itemText(sortIndexOfKey(column * 2 + (order == Qt::DescendingOrder ? 1 : 0)));
}

// Reads the order from the sort box, so the box must be set first. Row 7 gives key 6: column 3,
// ascending. With store false nothing is written, as needed when the order came from the
// configuration.
void ViewerWidget::applySort(bool store)
{
    const int key = sortKeyOfIndex(m_sortBox->currentIndex());
    const int column = key / 2;
    const Qt::SortOrder order = key % 2 ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_fileModel->sort(column, order);
    QTimer::singleShot(100, this, &ViewerWidget::updateFocus);
    QTimer::singleShot(100, this, &ViewerWidget::scrollToCurrentIndex);
    {
        // Blocked so that moving the arrow does not come back through onSortIndicatorChanged and
        // store the order.
        QSignalBlocker block(m_details->header());
        m_details->header()->setSortIndicator(column, order);
    }
    if (store)
        CoConfigStore::setValue(QLatin1String(kSortKey), m_sortBox->currentData().toString());
}

void ViewerWidget::onSortComboBoxCurrentIndexChanged(int)
{
    applySort(true);
}

void ViewerWidget::onSortIndicatorChanged(int column, Qt::SortOrder order)
{
    // Goes through the box, whose slot sorts and stores. If the box already shows this order, its
    // index does not change and nothing more happens.
    m_sortBox->setCurrentIndex(sortIndexOfKey(column * 2 + (order == Qt::DescendingOrder ? 1 : 0)));
}

// Takes over a sort order that was stored from elsewhere. Other keys, empty values and unknown
// sort keys are ignored.
void ViewerWidget::configChanged(QString key, QVariant value)
{
    if (key != QLatin1String(kSortKey))
        return;
    const QString text = value.toString();
    if (text.isEmpty())
        return;
    const int index = m_sortBox->findData(text, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An order the box already shows ends here, which also covers a value this page has just
    // stored itself.
    if (index < 0 || index == m_sortBox->currentIndex())
        return;
    {
        QSignalBlocker block(m_sortBox);
        m_sortBox->setCurrentIndex(index);
    }
    // Not stored again: writing back a value that came from the configuration could send the
    // notification round in a circle.
    applySort(false);
}

void ViewerWidget::onFileModelSortChanged(int column, Qt::SortOrder order)
{
    CoToastHolder::postMessage(CoToastHolder::anchorPoint(this),
                               tr("viewer/sortmessage").arg(sortKeyText(column, order)), true, 0);
}

// Filter.

int ViewerWidget::listedCount() const
{
    // The model's count of kind 0 is all listed files; a model without it is counted here.
    const int all = m_fileModel->filterCount(0);
    return all > 0 ? all : m_fileModel->items().size();
}

// Returns the row of a filter code, or -1. The validity test is needed because a separator's empty
// data would read as 0, the code of the first entry.
int ViewerWidget::filterIndexOfCode(int code) const
{
    for (int i = 0; i < m_filterBox->count(); ++i) {
        const QVariant data = m_filterBox->itemData(i);
        if (data.isValid() && data.toInt() == code)
            return i;
    }
    return -1;
}

void ViewerWidget::onFilterComboBoxCurrentIndexChanged(int index)
{
    const QVariant data = m_filterBox->itemData(index);
    if (!data.isValid())
        return;
    // Rating (17) and custom (18) need a value from a dialog, so they are left to
    // onFilterComboBoxActivated.
    const int code = data.toInt();
    if (code == 17 || code == 18)
        return;
    m_fileModel->setFilter(code, QVariant(), false);
    updateFocus();
}

void ViewerWidget::onFilterComboBoxActivated(int index)
{
    const int code = m_filterBox->itemData(index).toInt();
    if (code != 17 && code != 18)
        return;
    // The dialog starts from the present value only if the same kind of filter is active;
    // otherwise it starts from rating 0 or an empty custom filter.
    const int active = m_fileModel->filterType();
    bool accepted = false;
    QVariant value;
    if (code == 17) {
        ListRatingFilterDialog dialog(window());
        dialog.setCounts(m_fileModel->filterCounts());
        dialog.setRating(active == 17 ? m_fileModel->filterValue().toInt() : 0);
        accepted = dialog.exec() == QDialog::Accepted;
        value = dialog.rating();
    } else {
        ListCustomFilterDialog dialog(window());
        dialog.setup(m_fileModel->items(), m_fileModel->filterCounts(),
                     active == 18 ? m_fileModel->filterValue() : QVariant());
        accepted = dialog.exec() == QDialog::Accepted;
        value = dialog.filter();
    }
    if (accepted) {
        m_fileModel->setFilter(code, value, true);
        updateFocus();
        return;
    }
    // Cancelled: the box goes back to the active filter.
    QSignalBlocker block(m_filterBox);
    // The signals are blocked because the row of a plain filter would otherwise set that filter on
    // the model once more. A code without a row falls back to the first entry.
    const int back = filterIndexOfCode(m_fileModel->filterType());
    m_filterBox->setCurrentIndex(back < 0 ? 0 : back);
}

// Acts as if the user had picked the last entry. The slot that opens the dialog also puts the box
// back if it is cancelled.
void ViewerWidget::onFilterCustomRequested()
{
    const int last = m_filterBox->count() - 1;
    {
        QSignalBlocker block(m_filterBox);
        m_filterBox->setCurrentIndex(last);
    }
    onFilterComboBoxActivated(last);
}

void ViewerWidget::onFileModelFilterChanged(int filter)
{
    const int index = filterIndexOfCode(filter);
    // Uses the plain title, since the visible text carries a count.
    if (index >= 0)
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(this),
                                   tr("viewer/filtermessage").arg(m_filterBox->itemData(index, Qt::UserRole + 1).toString()),
                                   true, 0);
    // The rows on show have changed, so details and buttons are worked out again.
    onSelectionChanged();
}

void ViewerWidget::onEmptyMessageLabelLinkActivated()
{
    // The link's address is not opened. The click only returns the box to its first entry, which
    // removes the filter through the box's slot.
    m_filterBox->setCurrentIndex(0);
}

// Rewrites the caption and the counts in the filter box. With 12 of 40 files on show the caption
// gives both numbers, without hidden files just the one.
void ViewerWidget::onFileModelCounterChanged()
{
    const int active = m_filterBox->currentData().toInt();
    const int all = listedCount();
    const int shown = m_fileModel->rowCount();
    QString caption = tr("file/numberoffiles") + QStringLiteral(": ");
    if (shown == all)
        caption += QString::number(shown);
    else
        caption += tr("status/nofnfmt").arg(shown).arg(all);
    m_infoView->setCaption(caption);
    m_infoView->setNavigationVisible(shown > 1);

    for (int i = 0; i < m_filterBox->count(); ++i) {
        const QVariant data = m_filterBox->itemData(i);
        if (!data.isValid())
            continue;
        const int code = data.toInt();
        // Each text starts again from the plain title; adding to the visible one would pile up
        // counts such as "PNG (3) (4)".
        const QString base = m_filterBox->itemData(i, Qt::UserRole + 1).toString();
        QString text;
        // Rating and custom filters have no count in advance, because it depends on the value
        // chosen. While one is active, the number of rows shown is its count.
        if (code == 17)
            text = active == 17 ? QStringLiteral("%1 (%2)").arg(base).arg(shown) : base;
        else if (code == 18)
            text = active == 18 ? QStringLiteral("%1 (%2)").arg(base).arg(shown)
                                : base + shortcutText(QKeySequence(Qt::CTRL + Qt::Key_F));
        else
            text = QStringLiteral("%1 (%2)").arg(base).arg(code == 0 ? all : m_fileModel->filterCount(code));
        m_filterBox->setItemText(i, text);
    }
    // Rows may still be coming in during a listing, so an empty list proves nothing yet.
    if (m_progressBar->isVisible())
        m_emptyMessage->hide();
    else
        updateEmptyMessage();
    m_handoff->updateVideoNavigation();
}

// Three cases: with rows on show the message is hidden, with all files filtered out it offers a
// link to reset the filter, and without files it just says so.
void ViewerWidget::updateEmptyMessage()
{
    const int all = listedCount();
    const int shown = m_fileModel->rowCount();
    if (all > 0 && shown > 0) {
        m_emptyMessage->hide();
        return;
    }
    if (all > 0) {
        const QString hidden = all == 1 ? tr("filtering/singlehiddenitem")
                                        : tr("filtering/nhiddenitemsfmt").arg(all);
        // The label reads rich text, so the translated parts are escaped; a "<" or "&" in them
        // would otherwise be taken as markup.
        m_emptyMessage->setText(tr("filtering/msg.noitemstodisplay").toHtmlEscaped() + QStringLiteral("<br/>\n")
                                + hidden.toHtmlEscaped() + QStringLiteral("<br/>\n")
                                + QStringLiteral("<a style=\"color: #00ccff;\" href=\"http://\">%1</a>")
                                      .arg(tr("filtering/resetfilter").toHtmlEscaped()));
    } else {
        m_emptyMessage->setText(tr("filtering/nophotosvideos").toHtmlEscaped());
    }
    // The size comes first, since centring depends on it: with the centre at x 400 and a width of
    // 200 the label starts at 300.
    m_emptyMessage->adjustSize();
    const QRect g = m_stack->geometry();
    m_emptyMessage->move(g.center() - QPoint(m_emptyMessage->width() / 2, m_emptyMessage->height() / 2));
    m_emptyMessage->show();
    m_emptyMessage->raise();
}

// Selection.

QModelIndexList ViewerWidget::selectedRows() const
{
    QModelIndexList rows = m_selection->selectedRows(0);
    // Qt promises no order for selected rows; sorting gives the order of the list. Asking for
    // column 0 yields one index per row.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return rows;
}

// Shows details at once after a pause of 500 ms or more, and otherwise waits for the selection to
// settle. Changes at 0, 200 and 400 ms show the first immediately and the last at 900 ms. The
// buttons follow without delay.
void ViewerWidget::onSelectionChanged()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastSelectionTime >= 500) {
        // Cancels a pending update, which would only repeat this one.
        m_selectionTimer->stop();
        onDelayedSelectionChanged();
    } else {
        m_selectionTimer->start();
        // The preview settles quick steps itself; the picture the selection left stops decoding now.
        setPreview(previewPathOf(selectedRows()), false);
    }
    m_lastSelectionTime = now;
    updateFlagButtons();
    updateCommandButtons();
}

// For a single file, the button of its present flag is checked and disabled and the other two can
// be clicked. Several files enable all three with none checked, since their flags may differ; no
// file disables them.
void ViewerWidget::updateFlagButtons()
{
    const QModelIndexList rows = selectedRows();
    struct {
        CoIconButton* button;
        int flag;
    } flags[] = {{m_pickedButton, 1}, {m_rejectedButton, 2}, {m_unflagButton, 0}};
    for (const auto& f : flags) {
        if (rows.size() == 1) {
            const int flag = int(rows.first().data(ImageFileModel::FileItemRole).value<FileItem>().flag);
            f.button->setEnabled(flag != f.flag);
            f.button->setChecked(flag == f.flag);
        } else {
            f.button->setEnabled(rows.size() > 1);
            f.button->setChecked(false);
        }
    }
}

// Editing needs exactly one file with a type below 2. Rotation needs the same for one file, but is
// offered for several whatever their types.
void ViewerWidget::updateCommandButtons()
{
    const QModelIndexList rows = selectedRows();
    const bool any = !rows.isEmpty();
    bool editable = false;
    if (rows.size() == 1)
        editable = rows.first().data(ImageFileModel::FileItemRole).value<FileItem>().fileType < 2;
    m_deleteButton->setEnabled(any);
    m_rotateLeftButton->setEnabled(rows.size() > 1 || editable);
    m_rotateRightButton->setEnabled(rows.size() > 1 || editable);
    m_editButton->setEnabled(editable);
    m_infoButton->setEnabled(any);
    m_shareButton->setEnabled(any && isShareAvailable());
}

void ViewerWidget::onDelayedSelectionChanged()
{
    showSelectionDetails(false);
}

QString ViewerWidget::previewPathOf(const QModelIndexList& rows) const
{
    // Only a single file has a preview; none or several give an empty path, which clears it.
    if (rows.size() != 1)
        return QString();
    return rows.first().data(ImageFileModel::FileItemRole).value<FileItem>().filePath;
}

void ViewerWidget::setPreview(const QString& path, bool reload)
{
    // An unchanged path is not sent again unless the file itself has changed, which the caller
    // says with reload.
    if (path == m_previewPath && !reload)
        return;
    m_previewPath = path;
    setExplorerPreview(path);
}

// Fills the strip and the preview for no file, one file or several. Only a single file has its
// metadata read here, work that onSelectionChanged puts off during quick steps.
void ViewerWidget::showSelectionDetails(bool reload)
{
    const QModelIndexList rows = selectedRows();
    if (rows.isEmpty()) {
        m_infoView->reset();
        m_infoView->setFiles(0, 0);
        setPreview(QString(), false);
        return;
    }
    if (rows.size() == 1) {
        const FileItem item = rows.first().data(ImageFileModel::FileItemRole).value<FileItem>();
        const IMG::Exif exif(item.filePath);
        m_infoView->setImageInfo(IMG::ImageInfo(item.filePath, QSize(item.width, item.height), QSize(),
                                                item.duration, exif));
        // A picture the list shows broken: the panel says why.
        if (item.fileType == 0 && item.thumbnailFlag == 2)
            m_infoView->explainRefusal(item.filePath);
        setPreview(item.filePath, reload);
        return;
    }
    quint64 bytes = 0;
    // A negative size counts as 0; converted to unsigned, -1 would become an enormous number and
    // spoil the total.
    for (const QModelIndex& index : rows)
        bytes += quint64(qMax<qint64>(0, index.data(ImageFileModel::FileItemRole).value<FileItem>().size));
    m_infoView->reset();
    m_infoView->setFiles(rows.size(), bytes);
    setPreview(QString(), false);
}

void ViewerWidget::onFileModelFileChanged(QModelIndex index)
{
    m_handoff->updateVideoNavigation();
    // Matters only if the changed file is selected. Its path is the same as before, so the preview
    // has to be told to reload.
    if (m_selection->isRowSelected(index.row(), QModelIndex())) {
        showSelectionDetails(true);
        updateFlagButtons();
    }
}

void ViewerWidget::onFileFlagChanged(QList<QString>, int)
{
    updateFlagButtons();
}

void ViewerWidget::onFileModelClearSelectionRequested()
{
    m_selection->clear();
}

void ViewerWidget::onFileModelSelectRequested(QModelIndex index)
{
    // Adds the row to what is selected already; clearing is a separate request from the model.
    m_selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Selects the listed files among the paths and skips the rest. For files in rows 7, 3 and 5, row 3
// becomes current and all three are selected.
void ViewerWidget::onFileSelectionRequested(QList<QString> pathList)
{
    m_selection->clear();
    QItemSelection selection;
    QModelIndex first;
    for (const QString& path : pathList) {
        const FileItem* item = m_fileModel->findItem(path);
        if (!item || item->row < 0)
            continue;
        const QModelIndex index = m_fileModel->index(item->row, 0);
        selection.select(index, index);
        if (!first.isValid() || index.row() < first.row())
            first = index;
    }
    // Comes before the final selection, because making an index current through the view selects
    // that one row.
    if (first.isValid())
        shownView()->setCurrentIndex(first);
    m_selection->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ViewerWidget::onListTreeViewClicked(QModelIndex index)
{
    selectExplorerImage(index.data(ImageFileModel::FilePathRole).toString());
}

// File changes.

void ViewerWidget::onFileChanged(QString srcFilePath, QString dstFilePath)
{
    // A file changed in place is reloaded wherever it is. A result written under another name
    // matters only if it landed in the folder on show.
    if (srcFilePath == dstFilePath || QFileInfo(dstFilePath).absolutePath() == m_currentFolder.filePath())
        m_fileModel->reloadFile(dstFilePath, false, false);
}

void ViewerWidget::onFileRenamed(QString srcFilePath, QString dstFilePath)
{
    m_fileModel->updateOnRename(srcFilePath, dstFilePath);
}

// The action handler.

QList<QString> ViewerWidget::selectedFiles()
{
    QList<QString> paths;
    // In the order of the selection model, not sorted by row as in selectedRows().
    for (const QModelIndex& index : m_selection->selectedRows(0))
        paths << index.data(ImageFileModel::FilePathRole).toString();
    return paths;
}

int ViewerWidget::flaggedCount(int flag)
{
    if (flag < 0 || flag > 2)
        return 0;
    // Flag 1, picked, asks for code 20. Values outside 0 to 2 were turned away above, as they
    // would hit the code of another filter.
    return m_fileModel->filterCount(19 + flag);
}

QList<QString> ViewerWidget::flaggedFiles(int flag)
{
    QList<QString> paths;
    if (flag < 0 || flag > 2)
        return paths;
    // Goes through all the model's items, not only the rows that pass the filter.
    for (const FileItem& item : m_fileModel->items()) {
        if (item.flag == flag)
            paths << item.filePath;
    }
    return paths;
}

// Returns true for the commands the page carries out itself; for any other code false lets
// ViewerActions run its default.
bool ViewerWidget::handleAction(int actionCode)
{
    switch (actionCode) {
    case 1:
        onLoupeViewAction();
        return true;
    case 2:
    case 3:
        onFullScreenAction(actionCode == 3);
        return true;
    case 4:
        // Presses the button visibly for 200 ms; its click then opens the panel through
        // onOptionAction.
        m_optionsButton->animateClick(200);
        return true;
    case 5:
        onEditorAction();
        return true;
    // Counts as handled even when not exactly one file is selected, so the default does not run
    // instead.
    case 6: {
        const QModelIndexList rows = m_selection->selectedRows(0);
        if (rows.size() == 1)
            m_handoff->playItem(rows.first());
        return true;
    }
    case 9:
        onShowInfoAction();
        return true;
    case 10:
        refresh();
        return true;
    case 13:
        onPasteAction();
        return true;
    case 16:
        onDeleteAction();
        return true;
    case 37:
        onShowExifGpsAction();
        return true;
    default:
        return false;
    }
}

void ViewerWidget::onLoupeViewAction()
{
    m_handoff->openLoupe();
}

void ViewerWidget::onFullScreenAction(bool bAutoPlay)
{
    m_handoff->openFullScreen(bAutoPlay);
}

void ViewerWidget::onEditorAction()
{
    m_handoff->onEditorAction();
}

void ViewerWidget::onDeleteAction()
{
    m_handoff->deleteSelected();
}

void ViewerWidget::onShowInfoAction()
{
    m_handoff->showInfo();
}

void ViewerWidget::onShowExifGpsAction()
{
    m_handoff->showGpsLocation();
}

void ViewerWidget::onPasteAction()
{
    m_handoff->paste();
}

void ViewerWidget::onItemMenuClicked(QModelIndex index, QString menuId, QRect menuRect)
{
    m_handoff->onItemMenuClicked(index, menuId, menuRect);
}

// isSignalConnected is a protected member of QObject, so other objects need this method to learn
// whether anyone listens.
bool ViewerWidget::isVideoNavigationWatched() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ViewerWidget::videoNavigationEnabled));
}

void ViewerWidget::onVideoNavigate(int direction)
{
    m_handoff->onVideoNavigate(direction);
}

void ViewerWidget::onInfoNavigate(int direction)
{
    m_handoff->infoNavigate(direction);
}

void ViewerWidget::onInfoEditMetaRequested(QString filePath)
{
    // Edits the file shown in the strip, whatever else is selected.
    m_actions->editMetadata({filePath});
}

void ViewerWidget::onInfoMetaMenuRequested(QPoint globalPos)
{
    const QModelIndexList rows = selectedRows();
    if (rows.isEmpty())
        return;
    // With several files there is no single item to describe them, so an empty one goes along with
    // the count.
    const FileItem item = rows.size() == 1 ? rows.first().data(ImageFileModel::FileItemRole).value<FileItem>() : FileItem();
    m_actions->showMetadataMenu(globalPos, rows.size(), item);
}

void ViewerWidget::explorerEvent(const QString& name, const QVariant& value)
{
    onExplorerEvent(name, value);
}

void ViewerWidget::onExplorerEvent(QString what, QVariant data)
{
    if (what != QLatin1String("imageClicked") && what != QLatin1String("imageDoubleClicked"))
        return;
    // A file that is not in the list leaves the selection as it is.
    const QModelIndex index = m_fileModel->indexOfFile(data.toString());
    if (!index.isValid())
        return;
    m_selection->clearSelection();
    shownView()->setCurrentIndex(index);
    // The page may be hidden now; it scrolls to the file when it is shown next.
    m_scrollWhenShown = true;
}

// Nothing to do for a batch as a whole: its files report one by one through onFileChanged and
// onFileRenamed.
void ViewerWidget::onBatchStarted() {}

void ViewerWidget::onBatchFinished() {}

// Looks the clicked button up in a table of command codes. It relies on sender(), so a direct call
// does nothing. Through triggerAction, codes 16, 9 and 5 come back to handleAction, while flags,
// rotation and sharing are not handled there.
void ViewerWidget::onCommandButtonClicked()
{
    const QObject* s = sender();
    const struct {
        const QObject* button;
        int code;
    } commands[] = {{m_pickedButton, 50},     {m_rejectedButton, 51},     {m_unflagButton, 52},
                    {m_deleteButton, 16},     {m_rotateLeftButton, 30},   {m_rotateRightButton, 29},
                    {m_shareButton, 74},      {m_infoButton, 9},          {m_editButton, 5}};
    for (const auto& c : commands) {
        if (c.button == s) {
            clearHoverState(static_cast<CoIconButton*>(const_cast<QObject*>(s)));
            m_actions->triggerAction(c.code);
            return;
        }
    }
}

void ViewerWidget::onContextMenuRequested(QPoint pos)
{
    // The position is relative to the viewport of the view that sent the signal, so without that
    // view it cannot be used.
    auto* view = qobject_cast<QAbstractItemView*>(sender());
    if (!view)
        return;
    // A click on a selected row keeps a multiple selection for the menu; a click on an unselected
    // row makes that row current first.
    const QModelIndex index = shownView()->indexAt(pos);
    if (!index.isValid() || !m_selection->isRowSelected(index.row(), QModelIndex()))
        shownView()->setCurrentIndex(index);
    const QModelIndexList rows = selectedRows();
    const FileItem item = rows.size() == 1 ? rows.first().data(ImageFileModel::FileItemRole).value<FileItem>() : FileItem();
    // The last argument offers the flag groups only while no filter is active.
    m_actions->showContextMenu(view->viewport()->mapToGlobal(pos), rows.size(), item,
                               m_fileModel->filterType() == 0);
}
