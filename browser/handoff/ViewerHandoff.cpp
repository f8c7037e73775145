/*
 * Links the browser page with the windows it opens: loupe, full-screen view, video player, GIF
 * player and map. Requests start from the selection model's selected rows, and results come back
 * as a path or row that is made current again. The loupe and the full-screen view are built once
 * and reused, while player and map dialogs are made for each use and deleted later. Most steps
 * work with or without a ViewerWidget as the page, falling back to m_view and this object's own
 * signals. Opening a file from outside runs through three calls in fixed order: openFile,
 * onOpenPathReported, onListPrepared.
 */
#include "browser/handoff/ViewerHandoff.h"

#include "browser/files/ImageFileModel.h"
#include "browser/fullscreen/FullScreenView.h"
#include "browser/loupe/LoupeView.h"
#include "browser/viewer/ImageInfoView.h"
#include "browser/viewer/ViewerWidget.h"
#include "browser/player/GifPlayerWidget.h"
#include "browser/player/VideoPlayDialog.h"
#include "browser/thumbnails/FileItem.h"
#include "browser/viewer/ClipboardServices.h"
#include "browser/views/ImageListView.h"
#include "browser/views/ImageTreeView.h"

#include "image/ImageFormat.h"
#include "image/map/MapDialog.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QMimeData>

namespace {

// Types 2 and 3 are the ones that go to the player window in playItem, so stepping between files
// accepts just these.
bool isMediaRow(const QAbstractItemModel* model, int row)
{
    const FileItem item = model->index(row, 0).data(ImageFileModel::FileItemRole).value<FileItem>();
    return item.fileType == 2 || item.fileType == 3;
}

} // namespace

ViewerHandoff::ViewerHandoff(QWidget* page, ImageFileModel* model, QItemSelectionModel* selection)
    : QObject(page)
    , m_page(page)
    , m_model(model)
    , m_selection(selection)
{
    // The signal is wired to this object's own slot, so emitting fullScreenRequested from the
    // loupe or from onListPrepared is enough to open the view, and others can listen to the same
    // signal.
    connect(this, &ViewerHandoff::fullScreenRequested, this, &ViewerHandoff::openFullScreen);
}

bool ViewerHandoff::opensInLoupe(const QString& fileOpenTab)
{
    return openPage(fileOpenTab) == QLatin1String("loupe");
}

// Anything but the two names tested, an empty text included, leads to the loupe.
QString ViewerHandoff::openPage(const QString& fileOpenTab)
{
    if (fileOpenTab == QLatin1String("viewer.full"))
        return QStringLiteral("full");
    if (fileOpenTab == QLatin1String("editor"))
        return QStringLiteral("editor");
    return QStringLiteral("loupe");
}

// Searches from the current row to the end of the list, then the part on the other side, and never
// returns the current row itself. With five rows, media at 1 and 4, and row 4 current, dir 1 finds
// nothing behind 4 and wraps to 1. If row 4 were the only media file the answer would be -1. A
// current of -1 (nothing current) searches the whole list.
int ViewerHandoff::findVideoRow(const QAbstractItemModel* model, int current, int dir)
{
    const int rows = model ? model->rowCount() : 0;
    if (rows <= 0)
        return -1;
    if (dir > 0) {
        for (int r = current + 1; r < rows; ++r)
            if (isMediaRow(model, r))
                return r;
        for (int r = 0; r < current && r < rows; ++r)
            if (isMediaRow(model, r))
                return r;
    } else {
        // The qMin keeps the start inside the model when current lies beyond the last row.
        for (int r = qMin(current, rows) - 1; r >= 0; --r)
            if (isMediaRow(model, r))
                return r;
        for (int r = rows - 1; r > current; --r)
            if (isMediaRow(model, r))
                return r;
    }
    return -1;
}

bool ViewerHandoff::videoNavigationUseful(const QAbstractItemModel* model)
{
    if (!model || model->rowCount() <= 1)
        return false;
    int media = 0;
    // Stops at the second media file, so a long list is not read to its end once the answer is
    // known.
    for (int r = 0; r < model->rowCount() && media < 2; ++r)
        media += isMediaRow(model, r) ? 1 : 0;
    return media >= 2;
}

// Qt lists only rows whose every column is selected. Code here that sets the selection directly
// therefore passes the Rows flag; with a single selected cell in a list of several columns, this
// would come back empty.
QList<QModelIndex> ViewerHandoff::selectedRows() const
{
    return m_selection ? m_selection->selectedRows(0) : QList<QModelIndex>();
}

// Can be null when the page is no ViewerWidget and no view was set or the set one is gone. Callers
// then work on the selection model directly.
QAbstractItemView* ViewerHandoff::shownView() const
{
    if (auto* page = qobject_cast<ViewerWidget*>(m_page))
        return page->shownView();
    return m_view.data();
}

void ViewerHandoff::flashInGrid(const QModelIndex& index)
{
    auto* page = qobject_cast<ViewerWidget*>(m_page);
    if (index.isValid() && page && page->isIconMode())
        page->gridView()->flashItem(index);
}

// Deleting row 2 of five leaves four rows and returns 2, where the former row 3 now stands.
// Deleting the last row, 4, returns 0, since 4 is no longer in range. After a delete of several
// files the row the selection model settled on is kept.
int ViewerHandoff::rowAfterDelete(int notedRow, int deletedCount, int rowsLeft, int currentRow)
{
    if (rowsLeft <= 0)
        return -1;
    if (deletedCount == 1)
        return notedRow >= 0 && notedRow < rowsLeft ? notedRow : 0;
    return currentRow;
}

bool ViewerHandoff::deleteSelected()
{
    // Noted before the removal, because the selection model moves its current index while rows
    // disappear.
    const int noted = m_selection->currentIndex().row();
    QList<FileItem> items;
    // The records are copied out first, as indexes of removed rows are no longer valid afterwards.
    for (const QModelIndex& index : selectedRows())
        items << index.data(ImageFileModel::FileItemRole).value<FileItem>();
    if (items.isEmpty())
        return false;
    // The question is asked unless the setting turns it off; a missing setting counts as on.
    if (CoConfigStore::value(QStringLiteral("Common/DeleteConfirmation"), true).toBool()) {
        const QString text = items.size() == 1
                                 ? tr("fileop/querydelete").replace(QLatin1String("%1"), items.first().fileName)
                                 : tr("fileop/querydeletefiles").replace(QLatin1String("%1"), QString::number(items.size()));
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() != QMessageBox::Yes)
            return false;
    }
    m_model->removeFiles(items);
    // Row count and current row are read after the removal, the noted row and the number of files
    // come from before it.
    const int row = rowAfterDelete(noted, items.size(), m_model->rowCount(), m_selection->currentIndex().row());
    const QModelIndex next = row >= 0 ? m_model->index(row, 0) : QModelIndex();
    if (next.isValid()) {
        if (QAbstractItemView* view = shownView())
            view->setCurrentIndex(next);
        else
            m_selection->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    return true;
}

// The caller owns the returned object and must delete it.
QMimeData* ViewerHandoff::editorMimeData() const
{
    const QList<QModelIndex> rows = selectedRows();
    if (rows.isEmpty())
        return nullptr;
    auto* mime = new QMimeData;
    setMimeUrl(mime, rows.first().data(ImageFileModel::FilePathRole).toString());
    return mime;
}

void ViewerHandoff::onEditorAction()
{
    QMimeData* mime = editorMimeData();
    if (!mime)
        return;
    // The data is deleted right after the emit, so receivers must be connected directly and copy
    // what they want to keep. A queued connection would come too late.
    emit tabRequested(QStringLiteral("editor"), *mime, QStringLiteral("open"));
    delete mime;
}

// Built on first use as a child of the page, covering it. Since m_gif is a QPointer, a destroyed
// player is simply built anew at the next call. The geometry is set only when it is built.
GifPlayerWidget* ViewerHandoff::gifPlayer()
{
    if (!m_gif) {
        m_gif = new GifPlayerWidget(m_page);
        m_gif->setGeometry(m_page->rect());
        m_gif->setViewRect(m_page->rect());
        m_gif->hide();
    }
    return m_gif;
}

// Videos and audio files get a player dialog of their own; a file of type 0 plays over the page if
// it is a GIF with more than one image. Other files do nothing.
void ViewerHandoff::playItem(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const FileItem item = index.data(ImageFileModel::FileItemRole).value<FileItem>();
    const QString path = index.data(ImageFileModel::FilePathRole).toString();
    if (item.fileType == 2 || item.fileType == 3) {
        auto* dialog = new VideoPlayDialog(m_page->window());
        m_dialog = dialog;
        // The connections come before updateVideoNavigation, which emits nothing when no one
        // listens, and both come before execFile, so the dialog knows the state of its buttons
        // when it starts.
        connect(dialog, &VideoPlayDialog::videonavigate, this, &ViewerHandoff::onVideoNavigate);
        // The player listens to the page, which relays this object's signals.
        if (auto* page = qobject_cast<ViewerWidget*>(m_page)) {
            connect(page, &ViewerWidget::videoChange, dialog, &VideoPlayDialog::onVideoChange);
            connect(page, &ViewerWidget::videoNavigationEnabled, dialog, &VideoPlayDialog::onNavigationEnabled);
        } else {
            connect(this, &ViewerHandoff::videoChange, dialog, &VideoPlayDialog::onVideoChange);
            connect(this, &ViewerHandoff::videoNavigationEnabled, dialog, &VideoPlayDialog::onNavigationEnabled);
        }
        updateVideoNavigation();
        dialog->execFile(path);
        // Deletion waits for the event loop, so the dialog is not destroyed inside its own call.
        // m_dialog turns null when it happens.
        dialog->deleteLater();
        return;
    }
    if (item.fileType == 0 && IMG::formatOfFile(path) == QLatin1String("gif") && item.imageCount > 1) {
        GifPlayerWidget* gif = gifPlayer();
        // Stays an empty rectangle when no view is shown.
        QRect start;
        if (QAbstractItemView* view = shownView()) {
            const QRect cell = view->visualRect(index);
            // The cell is given in viewport coordinates and the player expects its own, so the
            // corner goes by way of the screen position.
            start = QRect(gif->mapFromGlobal(view->viewport()->mapToGlobal(cell.topLeft())), cell.size());
        }
        gif->startPlay(path, QSize(item.width, item.height), start);
    }
}

void ViewerHandoff::onVideoNavigate(int dir)
{
    const QAbstractItemModel* model = m_selection ? m_selection->model() : nullptr;
    // An open loupe answers the player itself.
    if (!model || model->rowCount() <= 1 || (m_loupe && m_loupe->isVisible()))
        return;
    QAbstractItemView* view = shownView();
    // The view's current index is preferred, and the selection model's is used only without a
    // view.
    const int current = view ? view->currentIndex().row() : m_selection->currentIndex().row();
    const int row = findVideoRow(model, current, dir);
    if (row < 0)
        return;
    const QModelIndex index = model->index(row, 0);
    if (view)
        view->setCurrentIndex(index);
    else
        m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Sent after the new row is current, so a listener that looks at the selection finds the file
    // it is told about.
    emit videoChange(index.data(ImageFileModel::FilePathRole).toString());
}

void ViewerHandoff::updateVideoNavigation()
{
    if (m_loupe && m_loupe->isVisible()) {
        m_loupe->updateVideoNavigation();
        return;
    }
    auto* page = qobject_cast<ViewerWidget*>(m_page);
    // Looks for a listener first, which spares reading the list's rows when no player is open.
    const bool watched = page ? page->isVideoNavigationWatched()
                              : isSignalConnected(QMetaMethod::fromSignal(&ViewerHandoff::videoNavigationEnabled));
    if (!watched)
        return;
    emit videoNavigationEnabled(videoNavigationUseful(m_selection ? m_selection->model() : nullptr));
}

// Null before the first playback and again once the last dialog has been deleted.
VideoPlayDialog* ViewerHandoff::videoDialog() const
{
    return m_dialog;
}

LoupeView* ViewerHandoff::loupe() const
{
    return m_loupe.data();
}

void ViewerHandoff::openLoupe()
{
    // The signals are connected only when the loupe is built. Connecting at every opening would
    // deliver each signal several times.
    if (!m_loupe) {
        auto* page = qobject_cast<ViewerWidget*>(m_page);
        // Without a main frame the loupe is laid over the page itself.
        QWidget* frame = page && page->mainFrame() ? page->mainFrame() : m_page;
        m_loupe = new LoupeView(m_model, m_selection, page ? page->waitingWidget() : nullptr, frame);
        connect(m_loupe, &LoupeView::tabRequested, this, &ViewerHandoff::tabRequested);
        connect(m_loupe, &LoupeView::finished, this, &ViewerHandoff::onLoupeFinished);
        if (page) {
            connect(m_loupe, &LoupeView::optionRequested, page, &ViewerWidget::onOptionRequested);
            connect(m_loupe, &LoupeView::fileChanged, page, &ViewerWidget::onFileChanged);
            connect(m_loupe, &LoupeView::fileRenamed, page, &ViewerWidget::onFileRenamed);
            connect(m_loupe, &LoupeView::fileSelectionRequested, page, &ViewerWidget::onFileSelectionRequested);
            connect(m_loupe, &LoupeView::infoRequested, page, &ViewerWidget::onShowInfoAction);
            connect(m_loupe.data(), &LoupeView::infoViewToggled, page->infoToggle(), &QAbstractButton::setChecked);
        }
    }
    m_loupe->open();
}

// The mode says how the loupe was left: 0 to 2 hide it, with 1 and 2 also switching the page
// through mode button 0 or 1, while 3 and 4 go to full screen, 4 with the slideshow. The file is
// made current before any of this, because openFullScreen takes its starting row from the
// selection.
void ViewerHandoff::onLoupeFinished(int mode, QString path)
{
    auto* page = qobject_cast<ViewerWidget*>(m_page);
    QAbstractItemView* view = shownView();
    // An empty path gives an invalid index and leaves the selection as it is.
    const QModelIndex index = path.isEmpty() ? QModelIndex() : m_model->indexOfFile(path);
    if (index.isValid() && view) {
        // Through the selection model: the view's own setCurrentIndex reads the keys held now,
        // and the Ctrl of the slideshow shortcut would toggle the file out of the selection.
        m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current
                                                 | QItemSelectionModel::Rows);
        flashInGrid(index);
    }
    if (page)
        page->scrollToCurrentIndex();
    switch (mode) {
    case 0:
    case 1:
    case 2:
        if (m_loupe)
            m_loupe->hide();
        if (page && mode == 1)
            page->onModeButtonClicked(0);
        else if (page && mode == 2)
            page->onModeButtonClicked(1);
        if (page)
            page->updateFocus();
        // Cleared only after hiding, so the emptied loupe is not seen.
        if (m_loupe)
            m_loupe->clear();
        break;
    case 3:
    case 4:
        // The loupe stays visible under the full-screen view.
        emit fullScreenRequested(mode == 4);
        break;
    default:
        if (m_loupe)
            m_loupe->clear();
        break;
    }
}

void ViewerHandoff::openFile(const QString& filePath, bool loupeView)
{
    // One open at a time: a second request is dropped, not queued, also while the full-screen view
    // is up.
    if (m_openState != 0 || (m_fullScreen && m_fullScreen->isVisible()))
        return;
    const QFileInfo info(filePath);
    // Must be set before the page is sent to the folder, because onOpenPathReported ignores a
    // report in any state but 1, even one that arrives during that call.
    m_openState = 1;
    m_openInLoupe = loupeView;
    // A folder (named on the command line) is listed itself, with no file to show.
    const bool folder = info.isDir();
    m_openFile = folder ? QString() : info.absoluteFilePath();
    m_openFolder = folder ? info.absoluteFilePath() : info.absolutePath();
    if (auto* page = qobject_cast<ViewerWidget*>(m_page))
        page->setExplorerPath(FS::PathInfo::fromPath(m_openFolder), 100);
}

void ViewerHandoff::onOpenPathReported(bool accessGranted)
{
    if (m_openState != 1)
        return;
    // A refusal returns to 0, so the next openFile is accepted again.
    m_openState = accessGranted ? 2 : 0;
}

void ViewerHandoff::onListPrepared()
{
    // Listings also become ready through ordinary browsing; only one that follows a granted open
    // counts here.
    if (m_openState != 2)
        return;
    // Back to idle before anything can return early, or a file that is not in the list would block
    // later opens.
    m_openState = 0;
    const QModelIndex index = m_model->indexOfFile(m_openFile);
    if (!index.isValid())
        return;
    m_selection->setCurrentIndex(index,
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current | QItemSelectionModel::Rows);
    if (m_openInLoupe)
        openLoupe();
    else
        emit fullScreenRequested(false);
}

FullScreenView* ViewerHandoff::fullScreen() const
{
    return m_fullScreen.data();
}

// Two or more selected files are shown alone, with flag 1 and from row 0. Otherwise the whole list
// is shown with flag 0, starting at the selected row or at 0. Selecting only row 5 of 20 shows all
// 20 files from row 5.
void ViewerHandoff::openFullScreen(bool autoPlay)
{
    QList<QString> files;
    int row = 0;
    int flag = 0;
    QList<QModelIndex> selected = selectedRows();
    // The selection model gives no list order, so rows picked as 7, 2, 5 are sorted to 2, 5, 7.
    std::sort(selected.begin(), selected.end());
    if (selected.size() >= 2) {
        for (const QModelIndex& index : qAsConst(selected))
            files.append(index.data(ImageFileModel::FilePathRole).toString());
        flag = 1;
    } else {
        for (int r = 0; r < m_model->rowCount(); ++r)
            files.append(m_model->index(r, 0).data(ImageFileModel::FilePathRole).toString());
        row = selected.isEmpty() ? 0 : selected.first().row();
    }
    if (files.isEmpty())
        return;
    auto* page = qobject_cast<ViewerWidget*>(m_page);
    if (page)
        page->infoView()->setDialogVisible(false);
    if (!m_fullScreen) {
        m_fullScreen = new FullScreenView(m_page->window());
        connect(m_fullScreen, &FullScreenView::tabRequested, this, &ViewerHandoff::tabRequested);
        connect(m_fullScreen, &FullScreenView::finished, this, &ViewerHandoff::onFullScreenFinished);
        if (page) {
            connect(m_fullScreen, &FullScreenView::optionRequested, page, &ViewerWidget::onOptionRequested);
            connect(m_fullScreen, &FullScreenView::fileChanged, page, &ViewerWidget::onFileChanged);
            connect(m_fullScreen, &FullScreenView::fileRenamed, page, &ViewerWidget::onFileRenamed);
            connect(m_fullScreen, &FullScreenView::fileSelectionRequested, page, &ViewerWidget::onFileSelectionRequested);
        }
    }
    // Must come before showFiles, which is the call that begins the run.
    if (autoPlay)
        m_fullScreen->requestSlideshow();
    m_fullScreen->showFiles(files, row, flag);
}

// Brings the page up to date after a run. The path is the slot's own copy, so it remains valid
// after the view is reset in the first step.
void ViewerHandoff::onFullScreenFinished(QString path, int flag)
{
    if (m_fullScreen)
        m_fullScreen->reset();
    auto* page = qobject_cast<ViewerWidget*>(m_page);
    QAbstractItemView* view = shownView();
    // Flag 1 means a selection of several files was shown; making one file current would destroy
    // that selection, so it is left alone.
    if (flag == 0 && !path.isEmpty()) {
        const QModelIndex index = m_model->indexOfFile(path);
        if (index.isValid() && view && view->currentIndex() != index) {
            m_selection->clearSelection();
            view->setCurrentIndex(index);
        }
        // Flashed even when it was current already, so the eye finds it on return.
        flashInGrid(index);
    }
    if (page)
        page->scrollToCurrentIndex();
    // The loupe may have stayed open beneath the full-screen view and then takes over again.
    if (m_loupe && m_loupe->isVisible())
        m_loupe->resume();
    // Called even if the selection stayed the same, since openFullScreen hid the information
    // dialog meanwhile.
    if (page)
        page->onSelectionChanged();
}

// Menu ids other than these two are ignored. The position is looked up for the first selected
// file, not for the index passed in.
void ViewerHandoff::onItemMenuClicked(const QModelIndex& index, const QString& menuId, const QRect&)
{
    if (menuId == QLatin1String("play"))
        playItem(index);
    else if (menuId == QLatin1String("gps"))
        showGpsLocation();
}

void ViewerHandoff::showInfo()
{
    auto* page = qobject_cast<ViewerWidget*>(m_page);
    if (page && !selectedRows().isEmpty())
        page->infoView()->toggleDialog();
}

void ViewerHandoff::showGpsLocation()
{
    const QList<QModelIndex> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const FileItem item = rows.first().data(ImageFileModel::FileItemRole).value<FileItem>();
    auto* dialog = new MapDialog(m_page->window());
    // Lets mapDialog() hand out the dialog while showLocation runs; the QPointer goes null once
    // the dialog is deleted.
    m_map = dialog;
    dialog->showLocation(item.latitude, item.longitude);
    dialog->deleteLater();
}

MapDialog* ViewerHandoff::mapDialog() const
{
    return m_map.data();
}

void ViewerHandoff::paste()
{
    if (auto* page = qobject_cast<ViewerWidget*>(m_page)) {
        if (page->isIconMode())
            page->gridView()->paste();
        else
            page->detailsView()->paste();
    }
}

// With four rows, next from row 3 gives 4 and wraps to 0, and previous from row 0 gives -1 and
// wraps to 3. With nothing current, next starts at row 0 and previous at the last row. Fewer than
// two rows leave nothing to step to.
void ViewerHandoff::infoNavigate(int dir)
{
    const int rows = m_model ? m_model->rowCount() : 0;
    if (rows < 2)
        return;
    // A visible loupe does the stepping, so the page's view is not moved a second time here.
    if (m_loupe && m_loupe->isVisible()) {
        if (dir <= 0)
            m_loupe->backward(true);
        else
            m_loupe->forward(true);
        return;
    }
    QAbstractItemView* view = shownView();
    const int current = view ? view->currentIndex().row() : m_selection->currentIndex().row();
    int row = current + (dir <= 0 ? -1 : 1);
    if (row < 0)
        row = rows - 1;
    else if (row >= rows)
        row = 0;
    const QModelIndex index = m_model->index(row, 0);
    if (view)
        view->setCurrentIndex(index);
    else
        m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
