/*
 * Builds the panes and wires them in the constructor; the first setPanelMode call then sizes the
 * splitter and schedules the restore of the stored tree and history. From there on the tree, the
 * folder list, drops and outside requests push into the history, whose change arrives in
 * onPathHistoryChanged, where the tree is synced, pathChanged emitted and the list refilled.
 * Listing is lazy: m_listPath may trail m_currentPath until mode 1 needs it. View settings are
 * stored as they change, pane heights and location in saveState.
 */
#include "browser/explorer/ExplorerWidget.h"

#include "browser/explorer/BackgroundStyleWidget.h"
#include "browser/explorer/StyleResource.h"
#include "browser/files/ImageFileModel.h"
#include "browser/folderlist/DirListFrame.h"
#include "image/map/MapDialog.h"
#include "browser/pathbar/PathHistory.h"
#include "browser/pathbar/PathView.h"
#include "browser/preview/ThumbnailView.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "common/sorting/ImageSortKeys.h"
#include "browser/thumbnails/FileItem.h"
#include "browser/tree/DirTreeView.h"
#include "browser/viewer/ViewerActions.h"
#include "browser/views/ImageListView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/IconTools.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelection>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kScale = QStringLiteral("ExplorerWidget/List.Scale");
const QString kBackgroundStyle = QStringLiteral("ExplorerWidget/List.BackgroundStyle");
const QString kShowDirList = QStringLiteral("ExplorerWidget/ShowDirList");
const QString kSort = QStringLiteral("ExplorerWidget/List.Sort");
const QString kSplitter0 = QStringLiteral("ExplorerWidget/Splitter0");
const QString kSplitter1 = QStringLiteral("ExplorerWidget/Splitter1");
const QString kDirTreeView = QStringLiteral("ExplorerWidget/DirTreeView");
const QString kLocation = QStringLiteral("ExplorerWidget/Location");

} // namespace

ExplorerWidget::ExplorerWidget(QWidget* parent)
    : CommExplorer(parent)
{
    setObjectName(QStringLiteral("explorerWidget"));
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
    m_model = new ImageFileModel(this);
    m_model->setFileTypes(true, false, false);
    connect(m_model, &ImageFileModel::selectRequested, this, &ExplorerWidget::onFileModelSelectRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    m_dirTree = new DirTreeView(m_splitter);
    m_dirTree->setMinimumSize(160, 120);
    connect(m_dirTree, &DirTreeView::pathChanged, this, &ExplorerWidget::onDirTreePathChanged);
    m_stack = new QStackedWidget(m_splitter);
    m_stack->setObjectName(QStringLiteral("preview"));
    // The order fixes the indexes: the tree is 0 and the stack 1, which is why sizes().value(1)
    // gives the stack's height in setPanelMode and saveState.
    m_splitter->addWidget(m_dirTree);
    m_splitter->addWidget(m_stack);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);

    m_preview = new ThumbnailView(m_stack);
    m_preview->setContentsMargins(0, 0, 0, 0);
    connect(m_preview, &ThumbnailView::clicked, this, &ExplorerWidget::onThumbnailViewClicked);
    connect(m_preview, &ThumbnailView::loaded, this, &ExplorerWidget::onThumbnailViewLoaded);
    // The preview has to be page 0 and the list page 1, because setPanelMode switches the stack by
    // these indexes.
    m_stack->addWidget(m_preview);

    auto* listPage = new QWidget(m_stack);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_grid = new ImageListView(listPage);
    m_grid->setObjectName(QStringLiteral("imageListView"));
    m_grid->setScale(CoConfigStore::intValue(kScale, 25));
    m_grid->setDragDropMode(QAbstractItemView::DragDrop);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setMinimumHeight(1);
    m_grid->setFileModel(m_model);
    StyleResource::IconStyle iconStyle;
    iconStyle.frame = true;
    iconStyle.spacing = true;
    iconStyle.rotate = false;
    iconStyle.fill = false;
    iconStyle.filename = false;
    iconStyle.numbering = false;
    iconStyle.gpsbadge = false;
    m_grid->setIconStyle(iconStyle);
    m_grid->setBackgroundStyle(
        StyleResource::backgroundStyleFromMap(QStringLiteral("gridBackgroundStyle"), CoConfigStore::mapValue(kBackgroundStyle)));
    connect(m_grid, &QWidget::customContextMenuRequested, this, &ExplorerWidget::onImageListViewContextMenuRequested);
    connect(m_grid, &QAbstractItemView::clicked, this, &ExplorerWidget::onImageListViewClicked);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &ExplorerWidget::onImageListViewDoubleClicked);
    connect(m_grid, &ImageListView::folderDropped, this, &ExplorerWidget::onImageListViewFolderDropped);
    connect(m_model, &ImageFileModel::listPrepared, m_grid, &QAbstractItemView::scrollToTop);
    listLayout->addWidget(m_grid, 1);

    m_dirList = new DirListFrame(listPage);
    const bool showDirList = CoConfigStore::value(kShowDirList, false).toBool();
    m_dirList->setVisible(showDirList);
    connect(m_dirList, &DirListFrame::pathSelected, this, &ExplorerWidget::onDirListPathChanged);
    listLayout->addWidget(m_dirList);

    auto* bottom = new QFrame(listPage);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto* grid = new QGridLayout(bottom);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(1, 1);
    m_toggle = new CoIconButton(QStringLiteral("common_panel_toggle_v_inv"), bottom);
    m_toggle->setObjectName(QStringLiteral("toggle"));
    m_toggle->setProperty("_style", QStringLiteral("minIcon"));
    m_toggle->setCheckable(true);
    // The state is set before the signal is connected, so starting up does not write the setting
    // back.
    m_toggle->setChecked(showDirList);
    m_toggle->setToolTip(tr("folder/subfolders"));
    connect(m_toggle, &CoIconButton::toggled, this, &ExplorerWidget::onDirListButtonToggled);
    grid->addWidget(m_toggle, 0, 0);
    m_pathView = new PathView(bottom);
    m_pathView->setPathTextVisible(false);
    grid->addWidget(m_pathView, 0, 1);
    listLayout->addWidget(bottom);
    m_stack->addWidget(listPage);

    m_optionButton = new CoIconButton(QStringLiteral("viewer_option"));
    m_optionButton->setObjectName(QStringLiteral("optionButton"));
    m_optionButton->setToolTip(tr("viewer/thumbnails") + QStringLiteral(" > ") + tr("preferences/settings"));
    connect(m_optionButton, &CoIconButton::clicked, this, &ExplorerWidget::onOptionButtonClicked);
    m_pathView->setExtraWidget(m_optionButton);

    // The grid's context menu: the viewer's commands less those that need a picture page.
    m_actions = new ViewerActions({0, 1, 2, 3, 5, 6, 9}, false, this);
    m_actions->setHandler(this);
    connect(m_actions, &ViewerActions::fileChanged, this, &ExplorerWidget::onFileChanged);
    connect(m_actions, &ViewerActions::fileRenamed, this, &ExplorerWidget::onFileRenamed);
    connect(m_actions, &ViewerActions::fileSelectionRequested, this, &ExplorerWidget::onFileSelectionRequested);

    // Options: sort orders, background style and the scale.
    m_optionsPopup = new CoPopup(this, Qt::Popup);
    m_optionsPopup->setObjectName(QStringLiteral("explorerOptions"));
    m_optionsPopup->setCloseButtonVisible(false);
    m_optionsPopup->hide();
    auto* popupContent = new QWidget(m_optionsPopup);
    auto* popupLayout = new QVBoxLayout(popupContent);
    popupLayout->setContentsMargins(12, 12, 12, 12);
    popupLayout->setSpacing(6);
    auto* box = new QGroupBox(QStringLiteral(" "), popupContent);
    box->setFlat(true);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(6, 6, 6, 6);
    boxLayout->setSpacing(2);
    m_sortGroup = new QButtonGroup(this);
    m_sortGroup->setExclusive(true);
    const QStringList keys = imageSortKeys();
    const QString stored = CoConfigStore::stringValue(kSort);
    bool checked = false;
    // The position in keys becomes the button id, and applySort splits that id into a sort key and
    // an order. The keys therefore have to come in pairs, ascending before descending.
    for (int i = 0; i < keys.size(); ++i) {
        auto* radio = new QRadioButton(QCoreApplication::translate("ExplorerWidget", qPrintable("sort/" + keys.at(i))), box);
        radio->setProperty("_type", keys.at(i));
        m_sortGroup->addButton(radio, i);
        boxLayout->addWidget(radio);
        if (keys.at(i) == stored) {
            radio->setChecked(true);
            checked = true;
        }
    }
    if (!checked && m_sortGroup->button(0))
        m_sortGroup->button(0)->setChecked(true);
    connect(m_sortGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &ExplorerWidget::onSortButtonClicked);
    popupLayout->addWidget(box);
    m_stylePicker = new BackgroundStyleWidget(popupContent);
    connect(m_stylePicker, &BackgroundStyleWidget::backgroundStyleChanged, this, &ExplorerWidget::onBackgroundStyleChanged);
    popupLayout->addWidget(m_stylePicker, 0, Qt::AlignLeft);
    m_scaleSlider = new CoSlider(popupContent);
    m_scaleSlider->setObjectName(QStringLiteral("scaleSlider"));
    m_scaleSlider->setMinimumWidth(100);
    m_scaleSlider->setSnapTolerance(0);
    m_scaleSlider->setRange(20, std::vector<int>{30, 50}, 100);
    // Set before the connection below, so that the initial value does not run onScaleChanged.
    m_scaleSlider->setValue(m_grid->scale());
    connect(m_scaleSlider, &CoSlider::valueChanged, this, &ExplorerWidget::onScaleChanged);
    popupLayout->addWidget(m_scaleSlider);
    m_optionsPopup->setContentWidget(popupContent);

    m_history = new PathHistory(this);
    connect(m_history, &PathHistory::changed, this, &ExplorerWidget::onPathHistoryChanged);
    m_pathView->setHistory(m_history);
    connect(m_pathView, &PathView::reloadRequeted, this, &ExplorerWidget::onReloadImageListView);

    // checkedId is -1 when no button is checked; the 0 used instead means the first key,
    // ascending.
    applySort(qMax(0, m_sortGroup->checkedId()));
    m_grid->setFocus(Qt::OtherFocusReason);
    CoConfigStore::addListener(kSort, this);
}

ExplorerWidget::~ExplorerWidget() = default;

void ExplorerWidget::setWaitingWidget(CoWaitingWidget* widget)
{
    m_waitingWidget = widget;
    m_actions->setWaitingWidget(widget);
}

// -1 stands for no pending layout; setPanelMode resets the field, so a layout is applied once.
void ExplorerWidget::applyPendingLayout()
{
    if (m_pendingPanelMode != -1)
        setPanelMode(m_pendingPanelMode);
}

// Mode 0 shows the preview and other modes the list page, each side with its own remembered
// height. The current height is stored under the old mode before the switch, and the new side's
// height is applied after it. Only mode 1 starts a listing, and only when the folder differs from
// the listed one.
void ExplorerWidget::setPanelMode(int mode)
{
    // The first call takes the heights from the config; in a widget 900 high with nothing stored
    // they are 150 for the preview and 450 for the list.
    if (!m_restoreScheduled) {
        m_previewHeight = CoConfigStore::intValue(kSplitter0, height() / 6);
        m_listHeight = CoConfigStore::intValue(kSplitter1, height() / 2);
    }
    m_pendingPanelMode = -1;
    // Until setSizes has run once, the splitter's own sizes must not overwrite the heights just
    // loaded.
    if (m_splitterSized) {
        const int second = m_splitter->sizes().value(1);
        if (m_panelMode != 0)
            m_listHeight = second;
        else
            m_previewHeight = second;
    }
    if (mode != m_panelMode) {
        m_panelMode = mode;
        m_stack->setCurrentIndex(mode != 0 ? 1 : 0);
        if (mode == 1 && m_listPath != m_currentPath)
            listCurrentPath();
    }
    // The minimum has to change first, since the list's 80 would otherwise keep the preview from
    // getting a smaller height.
    m_stack->setMinimumHeight(mode != 0 ? 80 : 4);
    const int h = mode != 0 ? m_listHeight : m_previewHeight;
    // With 900 in all, a handle of 5 and h = 150, the tree gets 745; qMax stops at 0 when h
    // exceeds the space.
    m_splitter->setSizes({qMax(0, height() - h - m_splitter->handleWidth()), h});
    m_splitterSized = true;
    if (m_restoreScheduled) {
        m_dirTree->scrollToCurrent(QAbstractItemView::EnsureVisible);
    } else {
        m_restoreScheduled = true;
        QTimer::singleShot(100, this, &ExplorerWidget::onRestoreStarted);
    }
}

// Records the folder as listed, so that the comparisons of m_listPath with m_currentPath elsewhere
// stop asking for the same listing. It makes no such check itself, which is what lets a reload
// list an unchanged folder again.
void ExplorerWidget::listCurrentPath()
{
    m_listPath = m_currentPath;
    m_model->setPath(m_listPath);
    m_dirList->setCurrentPath(m_listPath);
}

// Runs once, from the timer of the first setPanelMode. The tree's state comes first, then the
// history, and the path it returns is set in the tree; an empty path or one the tree refuses gives
// way to the pictures folder.
void ExplorerWidget::onRestoreStarted()
{
    m_dirTree->restoreState(CoConfigStore::mapValue(kDirTreeView));
    const FS::PathInfo restored = m_history->restore(CoConfigStore::value(kLocation).toByteArray());
    // From here on setPath acts at once instead of just storing the request, and saveState may
    // write the location.
    m_restored = true;
    {
        // Blocked so that these selections do not reach onDirTreePathChanged and push steps into
        // the history.
        const bool blocked = m_dirTree->blockSignals(true);
        if (restored.levelCount() == 0 || !m_dirTree->setPath(restored, false))
            m_dirTree->setPath(FS::PathInfo::fromPath(picturesPath()), false);
        m_dirTree->blockSignals(blocked);
    }
    // A request that came in before the restore wins over the restored folder, if it has an id
    // above 0 and a path with levels.
    const FS::PathInfo target = m_pendingRequestId > 0 && m_pendingRequestPath.levelCount() > 0
                                    ? m_pendingRequestPath
                                    : m_dirTree->currentPath();
    // When push returns false the handler is called directly, so that listeners still get their
    // first pathChanged.
    if (!m_history->push(target))
        onPathHistoryChanged(target);
}

// The request is noted first, since onPathHistoryChanged needs it to put the id into pathChanged.
// Before the restore nothing else happens: onRestoreStarted picks up the latest request, and an
// earlier one is overwritten.
void ExplorerWidget::setPath(const FS::PathInfo& pathInfo, int requestId)
{
    m_pendingRequestId = requestId;
    m_pendingRequestPath = pathInfo;
    if (!m_restored)
        return;
    if (!m_history->push(pathInfo))
        onPathHistoryChanged(pathInfo);
}

// The current path is set before the push, so that onPathHistoryChanged sees no difference and
// does not set the tree a second time.
void ExplorerWidget::onDirTreePathChanged(FS::PathInfo pathInfo)
{
    m_currentPath = pathInfo;
    m_history->push(pathInfo);
}

bool ExplorerWidget::onDirListPathChanged(FS::PathInfo pathInfo)
{
    return m_history->push(pathInfo);
}

void ExplorerWidget::onImageListViewFolderDropped(FS::PathInfo pathInfo)
{
    m_history->push(pathInfo);
}

// Brings the tree in line, matches the pending request, sends pathChanged and, in mode 1, refills
// the list. With request 7 pending for /a, a change to /a emits id 7, while a change to /b emits 0
// and drops the request.
void ExplorerWidget::onPathHistoryChanged(FS::PathInfo pathInfo)
{
    if (m_currentPath != pathInfo) {
        m_currentPath = pathInfo;
        const bool blocked = m_dirTree->blockSignals(true);
        m_dirTree->setPath(pathInfo, true);
        m_dirTree->blockSignals(blocked);
    }
    int requestId = 0;
    if (m_pendingRequestId > 0 && m_pendingRequestPath == pathInfo)
        requestId = m_pendingRequestId;
    // Cleared before the signal, so that a slot calling setPath from within it can leave a new
    // request standing.
    m_pendingRequestId = 0;
    m_pendingRequestPath = FS::PathInfo();
    emit pathChanged(pathInfo, requestId);
    // Checked after the signal, as a slot may have switched the mode and listed the folder
    // already.
    if (m_panelMode == 1 && m_listPath != m_currentPath)
        listCurrentPath();
}

void ExplorerWidget::onReloadImageListView()
{
    if (m_panelMode == 1)
        listCurrentPath();
}

void ExplorerWidget::setPreviewPath(const QString& path)
{
    m_previewPath = path;
    if (path.isEmpty())
        m_preview->clear();
    else
        m_preview->setPath(path);
}

// A path missing from the list leaves the selection as it is. This function emits no imageClicked
// itself, unlike selectAdjacentImage.
void ExplorerWidget::selectImage(const QString& path)
{
    const QModelIndex index = m_model->indexOfFile(path);
    if (!index.isValid())
        return;
    m_grid->clearSelection();
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index, QAbstractItemView::EnsureVisible);
}

// Emits imageClicked for the neighbour and does not move the selection itself. A direction of 0 or
// less steps back, a positive one forward, without wrapping: from row 9 of 10 a step forward gives
// 10 and is dropped. A path not in the list leads to row 0.
void ExplorerWidget::selectAdjacentImage(const QString& path, int direction)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const QModelIndex index = m_model->indexOfFile(path);
    int row = 0;
    if (index.isValid()) {
        row = direction <= 0 ? index.row() - 1 : index.row() + 1;
        if (row < 0 || row >= rows)
            return;
    }
    emit imageClicked(m_model->index(row, 0).data(ImageFileModel::FilePathRole).toString());
}

void ExplorerWidget::onImageListViewClicked(QModelIndex index)
{
    emit imageClicked(index.data(ImageFileModel::FilePathRole).toString());
}

void ExplorerWidget::onImageListViewDoubleClicked(QModelIndex index)
{
    emit imageDoubleClicked(index.data(ImageFileModel::FilePathRole).toString());
}

void ExplorerWidget::onFileModelSelectRequested(QModelIndex index)
{
    m_grid->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ExplorerWidget::onThumbnailViewClicked()
{
    emit previewClicked(m_previewPath);
}

void ExplorerWidget::onThumbnailViewLoaded(QString path, IMG::Image image)
{
    if (!image.isNull())
        emit previewLoaded(path);
}

// Replaces the selection by the rows of the given files; files not in the list are skipped. For
// files in rows 7, 3 and 5, row 3 becomes the current one.
void ExplorerWidget::onFileSelectionRequested(QList<QString> pathList)
{
    QItemSelectionModel* selection = m_grid->selectionModel();
    selection->clearSelection();
    QItemSelection rows;
    QModelIndex first;
    for (const QString& path : pathList) {
        const QModelIndex index = m_model->indexOfFile(path);
        if (!index.isValid())
            continue;
        rows.select(index, index);
        if (!first.isValid() || index.row() < first.row())
            first = index;
    }
    // NoUpdate moves the current index without touching the selection, which is then set in one
    // call.
    if (first.isValid())
        selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Reloads a file that was changed in place or written into the listed folder. With /a listed,
// /a/x.jpg saved as /b/x.jpg reloads nothing, since the copy has no row here.
void ExplorerWidget::onFileChanged(QString srcFilePath, QString dstFilePath)
{
    if (srcFilePath == dstFilePath || QFileInfo(dstFilePath).absolutePath() == m_listPath.filePath())
        m_model->reloadFile(dstFilePath, false, false);
}

void ExplorerWidget::onFileRenamed(QString srcFilePath, QString dstFilePath)
{
    m_model->updateOnRename(srcFilePath, dstFilePath);
}

QList<QString> ExplorerWidget::selectedFilePaths() const
{
    QList<QString> paths;
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows(0);
    for (const QModelIndex& index : rows)
        paths.append(index.data(ImageFileModel::FilePathRole).toString());
    return paths;
}

int ExplorerWidget::flaggedCount(int flag)
{
    // The list filter counts unflagged, picked and rejected files under 19, 20 and 21.
    if (flag < 0 || flag > 2)
        return 0;
    return m_model->filterCount(19 + flag);
}

QList<QString> ExplorerWidget::flaggedFiles(int flag)
{
    QList<QString> paths;
    const QList<FileItem> items = m_model->items();
    for (const FileItem& item : items) {
        if (item.flag == flag)
            paths.append(item.filePath);
    }
    return paths;
}

QList<FileItem> ExplorerWidget::selectedItems() const
{
    QList<FileItem> items;
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows(0);
    for (const QModelIndex& index : rows)
        items.append(index.data(ImageFileModel::FileItemRole).value<FileItem>());
    return items;
}

// Returns true for the codes it takes on, even when there was nothing to do, such as a reload
// outside mode 1 or a delete without a selection; other codes give false.
bool ExplorerWidget::handleAction(int actionCode)
{
    switch (actionCode) {
    case ActionSettings:
        m_optionButton->animateClick(200);
        return true;
    case ActionReload:
        if (m_panelMode == 1)
            listCurrentPath();
        return true;
    case ActionPaste:
        m_grid->paste();
        return true;
    case ActionDelete:
        deleteSelected();
        return true;
    case ActionShowGps:
        showSelectedOnMap();
        return true;
    default:
        return false;
    }
}

// The items are copied before the question is shown. exec runs an event loop in which the
// selection may change, but the files asked about are the ones removed.
void ExplorerWidget::deleteSelected()
{
    const QList<FileItem> items = selectedItems();
    if (items.isEmpty())
        return;
    if (CoConfigStore::value(QStringLiteral("Common/DeleteConfirmation"), true).toBool()) {
        const QString text = items.size() == 1 ? tr("fileop/querydelete").arg(items.first().fileName)
                                               : tr("fileop/querydeletefiles").arg(items.size());
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("deleteQuestion"));
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    m_model->removeFiles(items);
}

void ExplorerWidget::showSelectedOnMap()
{
    const QList<FileItem> items = selectedItems();
    if (items.isEmpty())
        return;
    // The dialog is only the context of the browser hand-off; it is never shown.
    auto* dialog = new MapDialog(window());
    openMapInBrowser(dialog, items.first().latitude, items.first().longitude);
    dialog->deleteLater();
}

// The item is filled in just for a single selected row; with none or several the menu gets an
// empty one along with the count.
void ExplorerWidget::onImageListViewContextMenuRequested(QPoint pnt)
{
    if (!qobject_cast<QWidget*>(sender()))
        return;
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows(0);
    const FileItem item =
        rows.size() == 1 ? rows.first().data(ImageFileModel::FileItemRole).value<FileItem>() : FileItem();
    m_actions->showContextMenu(m_grid->mapToGlobal(pnt), rows.size(), item, true);
}

// Works as a toggle. The slider and the style picker are set from the grid on each opening, so
// they show what is in use.
void ExplorerWidget::onOptionButtonClicked()
{
    if (m_optionsPopup->isVisible()) {
        m_optionsPopup->hide();
        return;
    }
    clearHoverState(m_optionButton);
    // Beside the option button, bottoms aligned.
    m_optionsPopup->setAnchor(m_optionButton, Qt::AlignRight | Qt::AlignBottom, Qt::AlignLeft | Qt::AlignBottom, 0);
    m_scaleSlider->setValue(m_grid->scale());
    m_stylePicker->setCurrentStyle(m_grid->backgroundStyle().name);
    m_optionsPopup->show();
}

// Each sort key owns two ids, even for ascending and odd for descending: id 5 is key 2,
// descending.
void ExplorerWidget::applySort(int id)
{
    m_model->sort(id / 2, Qt::SortOrder(id & 1));
}

// The button is already checked when the value is stored, so a configChanged call that follows
// finds nothing to do and the change does not run in a circle.
void ExplorerWidget::onSortButtonClicked()
{
    const int id = m_sortGroup->checkedId();
    applySort(id);
    m_grid->setFocus(Qt::OtherFocusReason);
    if (QAbstractButton* button = m_sortGroup->checkedButton())
        CoConfigStore::setValue(kSort, button->property("_type").toString());
}

// Follows a sort order stored elsewhere. setChecked does not raise buttonClicked, so the sort is
// applied here directly and nothing is written back. A value that matches no button is ignored.
void ExplorerWidget::configChanged(QString key, QVariant value)
{
    if (key != kSort)
        return;
    const QList<QAbstractButton*> buttons = m_sortGroup->buttons();
    for (QAbstractButton* button : buttons) {
        if (button->property("_type").toString() == value.toString()) {
            if (!button->isChecked()) {
                button->setChecked(true);
                applySort(m_sortGroup->checkedId());
                m_grid->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
    }
}

void ExplorerWidget::onScaleChanged(int scale)
{
    m_grid->setScale(scale);
    CoConfigStore::setValue(kScale, scale);
}

void ExplorerWidget::onBackgroundStyleChanged(StyleResource::BackgroundStyle style)
{
    m_grid->setBackgroundStyle(style);
    CoConfigStore::setMapValue(kBackgroundStyle,
                               StyleResource::backgroundStyleToMap(style.name, CoConfigStore::mapValue(kBackgroundStyle)));
}

void ExplorerWidget::onDirListButtonToggled(bool checked)
{
    m_dirList->setVisible(checked);
    CoConfigStore::setValue(kShowDirList, checked);
}

// Empties the model but leaves m_listPath alone, so a mode switch does not list the same folder
// again; resumeThumbnail has to refill the list.
void ExplorerWidget::pauseThumbnail()
{
    m_model->clear();
}

void ExplorerWidget::resumeThumbnail()
{
    if (m_currentPath.levelCount() > 0)
        m_model->setPath(m_currentPath);
}

// Keeps the scroll position over a layout change while the list page is shown. A value of 0 or
// more marks a restore under way, so further calls within the 100 ms keep the first position and
// start no second timer.
void ExplorerWidget::panelChangeStarted()
{
    if (m_panelMode != 0 && m_savedScroll < 0) {
        m_savedScroll = m_grid->verticalScrollBar()->value();
        QTimer::singleShot(100, this, &ExplorerWidget::onPanelChanged);
    }
}

void ExplorerWidget::onPanelChanged()
{
    if (m_savedScroll >= 0)
        m_grid->verticalScrollBar()->setValue(m_savedScroll);
    m_savedScroll = -1;
}

// The pane on show is measured now, while the other side's height is the one remembered at the
// last switch. Heights never applied and a location never restored are not written, so an early
// exit keeps the stored values.
void ExplorerWidget::saveState()
{
    if (m_splitterSized) {
        int preview = m_previewHeight;
        int list = m_listHeight;
        const int second = m_splitter->sizes().value(1);
        if (m_panelMode != 0)
            list = second;
        else
            preview = second;
        CoConfigStore::setValue(kSplitter0, preview);
        CoConfigStore::setValue(kSplitter1, list);
    }
    if (m_restored) {
        CoConfigStore::setMapValue(kDirTreeView, m_dirTree->saveState());
        CoConfigStore::setValue(kLocation, m_history->save());
    }
}
