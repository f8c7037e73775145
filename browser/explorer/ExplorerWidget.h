/*
 * Keeps apart which folder is current, which one is listed and which one was asked for: the listed
 * one may lag behind, and a request waits for the next run of onPathHistoryChanged. Layout works
 * in a similar way, with a pending mode held until applyPendingLayout. Nothing is sized or
 * restored before the first setPanelMode call, so that call has to come before a setPath request
 * can take effect.
 */
#pragma once

#include "common/fs/PathInfo.h"
#include "image/Image.h"
#include "browser/explorer/StyleResource.h"
#include "common/pages/CommExplorer.h"
#include "browser/viewer/ViewerActionHandler.h"

#include <QVariant>

class BackgroundStyleWidget;
class CoIconButton;
class CoPopup;
class CoSlider;
class CoWaitingWidget;
class DirListFrame;
class DirTreeView;
class FileItem;
class ImageFileModel;
class ImageListView;
class PathHistory;
class PathView;
class QButtonGroup;
class QSplitter;
class QStackedWidget;
class ThumbnailView;
class ViewerActions;

// The file browser every page shares: folder panel over a stack of the preview pane (viewer
// page) and the thumbnail list with folder list and path bar (other pages). Every choice of a
// folder moves the one path history; its change is the road to pathChanged and to a listing.
// The grid's context menu is the viewer's action set; the widget answers it as its handler.
class ExplorerWidget : public CommExplorer, public ViewerActionHandler {
    Q_OBJECT
public:
    // Codes of the commands the widget carries out itself.
    enum Action { ActionSettings = 4, ActionReload = 10, ActionPaste = 13, ActionDelete = 16, ActionShowGps = 37 };

    explicit ExplorerWidget(QWidget* parent = nullptr);
    ~ExplorerWidget() override;

    // CommExplorer
    void setWaitingWidget(CoWaitingWidget* widget) override;
    FS::PathInfo currentPath() const override { return m_currentPath; }
    PathHistory* pathHistory() const override { return m_history; }
    void navigateTo(const FS::PathInfo& path, int requestId) override { setPath(path, requestId); }
    void stepImage(const QString& path, int direction) override { selectAdjacentImage(path, direction); }
    void setPreview(const QString& path) override { setPreviewPath(path); }
    void selectImage(const QString& path) override;
    void saveState() override;
    void setPendingLayout(int layout) override { m_pendingPanelMode = layout; }
    void applyPendingLayout() override;

    // 0 shows the preview and other values the list page; 1 also fills the list. The first call
    // starts the restore of the stored state.
    void setPanelMode(int mode);
    int panelMode() const { return m_panelMode; }
    // A requestId above 0 comes back with pathChanged when this path is the next to become
    // current; 0 asks for no such answer.
    void setPath(const FS::PathInfo& pathInfo, int requestId);
    void setPreviewPath(const QString& path);
    void selectAdjacentImage(const QString& path, int direction);
    void requestLockFloating(bool lock) { emit lockFloatingRequested(lock); }
    void requestVisibilityMode(bool editor) { emit setVisibilityModeRequested(editor); }
    // False until the delayed restore has begun; up to then setPath requests are just stored.
    bool isRestored() const { return m_restored; }

    QList<QString> selectedFilePaths() const;

    // ViewerActionHandler
    QList<QString> selectedFiles() override { return selectedFilePaths(); }
    int flaggedCount(int flag) override;
    QList<QString> flaggedFiles(int flag) override;
    bool handleAction(int actionCode) override;

    ImageFileModel* fileModel() const { return m_model; }
    ImageListView* listView() const { return m_grid; }
    DirTreeView* dirTreeView() const { return m_dirTree; }
    DirListFrame* dirListFrame() const { return m_dirList; }
    PathView* pathView() const { return m_pathView; }
    QButtonGroup* sortGroup() const { return m_sortGroup; }
    CoSlider* scaleSlider() const { return m_scaleSlider; }
    CoPopup* optionsPopup() const { return m_optionsPopup; }
    CoIconButton* optionButton() const { return m_optionButton; }
    ViewerActions* viewerActions() const { return m_actions; }
    CoWaitingWidget* waitingWidget() const { return m_waitingWidget; }
    FS::PathInfo listPath() const { return m_listPath; }

public slots:
    bool onDirListPathChanged(FS::PathInfo pathInfo) override;
    void pauseThumbnail() override;
    void resumeThumbnail() override;
    // Call it before the layout changes, while the scroll position is still the old one.
    void panelChangeStarted();
    void panelChangeFinished() {}
    // Reacts to the sort setting alone; other keys are ignored.
    void configChanged(QString key, QVariant value);

private slots:
    void onPanelChanged();
    void onFileModelSelectRequested(QModelIndex index);
    void onRestoreStarted();
    void onReloadImageListView();
    void onDirTreePathChanged(FS::PathInfo pathInfo);
    void onPathHistoryChanged(FS::PathInfo pathInfo);
    void onDirListButtonToggled(bool checked);
    void onOptionButtonClicked();
    void onSortButtonClicked();
    void onScaleChanged(int scale);
    void onBackgroundStyleChanged(StyleResource::BackgroundStyle style);
    void onImageListViewClicked(QModelIndex index);
    void onImageListViewDoubleClicked(QModelIndex index);
    void onImageListViewFolderDropped(FS::PathInfo pathInfo);
    void onImageListViewContextMenuRequested(QPoint pnt);
    void onFileChanged(QString srcFilePath, QString dstFilePath);
    void onFileRenamed(QString srcFilePath, QString dstFilePath);
    void onFileSelectionRequested(QList<QString> pathList);
    void onThumbnailViewClicked();
    void onThumbnailViewLoaded(QString path, IMG::Image image);

private:
    void listCurrentPath();
    void applySort(int id);
    void deleteSelected();
    void showSelectedOnMap();
    QList<FileItem> selectedItems() const;

    QSplitter* m_splitter;
    DirTreeView* m_dirTree;
    QStackedWidget* m_stack;
    ThumbnailView* m_preview;
    DirListFrame* m_dirList;
    CoIconButton* m_toggle;
    PathView* m_pathView;
    CoIconButton* m_optionButton;
    ImageListView* m_grid;
    ImageFileModel* m_model;
    CoWaitingWidget* m_waitingWidget = nullptr;
    ViewerActions* m_actions;
    CoPopup* m_optionsPopup;
    QButtonGroup* m_sortGroup;
    BackgroundStyleWidget* m_stylePicker;
    CoSlider* m_scaleSlider;
    int m_panelMode = 0;
    // -1 when no layout is waiting.
    int m_pendingPanelMode = -1;
    // Height of the stack in mode 0, updated when setPanelMode runs and not on each move of the
    // splitter.
    int m_previewHeight = 0;
    // The same for the other modes.
    int m_listHeight = 0;
    // Set once setSizes has run; before that the splitter's sizes are neither remembered nor
    // saved.
    bool m_splitterSized = false;
    // Set by the first setPanelMode and never reset, so the restore is scheduled once.
    bool m_restoreScheduled = false;
    bool m_restored = false;
    // Scroll position to put back after a layout change, -1 when there is none.
    int m_savedScroll = -1;
    QString m_previewPath;
    FS::PathInfo m_currentPath;
    // 0 when no request is pending; cleared together with the path below whenever
    // onPathHistoryChanged runs.
    int m_pendingRequestId = 0;
    FS::PathInfo m_pendingRequestPath;
    // Folder the list was last filled for through listCurrentPath; a difference from m_currentPath
    // means that a listing is due once mode 1 is on.
    FS::PathInfo m_listPath;
    PathHistory* m_history;
};
