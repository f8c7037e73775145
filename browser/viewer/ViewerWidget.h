/*
 * Ties one file model and one exposed selection model to two item views, with a flag telling which
 * mode is on. Calls come in through slots in four broad groups: the browser's overrides, reports
 * from the file model, changes in the page's own controls, and commands from buttons or menus.
 * Private helpers then do the shared work on sort, folder, position and selection. Folder, sort,
 * filter, mode and selection are each touched from several of these groups, so a change to one
 * handler has to be checked against the others that reach the same state.
 */
#pragma once

#include "browser/viewer/ViewerActionHandler.h"

#include "common/pages/CommWidget.h"
#include "browser/explorer/StyleResource.h"
#include "common/fs/PathInfo.h"

#include <QItemSelectionModel>
#include <QList>
#include <QModelIndex>
#include <QString>

// This header uses these types only through pointers, so forward declarations are enough. A source
// file that calls into one of them has to include its header itself.
class CoIconButton;
class DirListFrame;
class ImageFileModel;
class ImageInfoView;
class ImageListView;
class ImageTreeView;
class PathView;
class QAbstractItemView;
class QButtonGroup;
class QComboBox;
class QLabel;
class QProgressBar;
class CoSlider;
class QStackedWidget;
class QTimer;
class ViewerActions;

// The "viewer" mode page: the browser's current folder as a thumbnail grid or a details list,
// with path bar, folder list, filter, information strip and a bottom bar of sort, size and
// command buttons.
class ViewerHandoff;

// CommWidget has to stay the first base: moc takes the first base of a Q_OBJECT class to be the
// one derived from QObject.
class ViewerWidget : public CommWidget, public ViewerActionHandler {
    Q_OBJECT
public:
    explicit ViewerWidget(QWidget* parent = nullptr);
    ~ViewerWidget() override;

    // A remembered scroll position of a folder.
    struct PositionEntry {
        // A row number has meaning only under the order and filter it was taken with: row 40 by
        // one sort key is a different file by another. That is why both box indexes are kept
        // beside the row.
        FS::PathInfo folder;
        int row = 0;
        int sortIndex = 0;
        int filterIndex = 0;
    };

    // Key number (0 to 11) of a sort box index and back.
    static int sortKeyOfIndex(int index);
    // Box index and key number are separate numberings, so a value has to pass through one of
    // these two functions before it is used as the other. Both are static and need no page.
    static int sortIndexOfKey(int key);

    QList<QString> selectedFiles() override;
    int flaggedCount(int flag) override;
    QList<QString> flaggedFiles(int flag) override;
    bool handleAction(int actionCode) override;

    // For the tests and the main window.
    ImageFileModel* fileModel() const { return m_fileModel; }
    // These getters hand out the page's own objects, not copies, so whatever a caller changes
    // through them changes the page. The pointers behind them start as null by their initialisers.
    ImageListView* gridView() const { return m_grid; }
    ImageTreeView* detailsView() const { return m_details; }
    QAbstractItemView* shownView() const;
    QItemSelectionModel* selectionModel() const { return m_selection; }
    QComboBox* sortBox() const { return m_sortBox; }
    QComboBox* filterBox() const { return m_filterBox; }
    CoSlider* scaleSlider() const { return m_scaleSlider; }
    ImageInfoView* infoView() const { return m_infoView; }
    QLabel* emptyMessage() const { return m_emptyMessage; }
    QProgressBar* progressBar() const { return m_progressBar; }
    // Returned by value: editing the list a caller receives leaves the remembered positions
    // untouched. The same holds for the folder and style getters.
    QList<PositionEntry> folderPositions() const { return m_positions; }
    FS::PathInfo currentFolder() const { return m_currentFolder; }
    bool isIconMode() const { return m_iconMode; }
    bool scrollsWhenShown() const { return m_scrollWhenShown; }
    // Whether anything (a video player) listens to videoNavigationEnabled.
    bool isVideoNavigationWatched() const;
    CoIconButton* button(const QString& iconName) const;
    CoIconButton* dirListToggle() const { return m_dirListToggle; }
    CoIconButton* infoToggle() const { return m_infoToggle; }
    DirListFrame* dirList() const { return m_dirList; }
    ViewerActions* actions() const { return m_actions; }
    ViewerHandoff* handoff() const { return m_handoff; }
    StyleResource::IconStyle iconStyle() const { return m_iconStyle; }
    StyleResource::BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }

signals:
    void videoNavigationEnabled(bool enabled);
    void videoChange(QString path);

public slots:
    void created() override;
    void explorerPathChanged(FS::PathInfo pathInfo, int requestId) override;
    void explorerPreviewClicked(QString path) override;
    void explorerPreviewLoaded(QString path) override;
    // A default argument is taken from the static type at the call, so a call through a base
    // pointer uses the default declared there and not this one. Keep the two equal.
    void processMimeData(const QMimeData& mimeData, QString mode = QString()) override;
    void visibilityChanged(bool visible) override;
    void pauseThumbnail() override;
    void resumeThumbnail() override;
    void configChanged(QString key, QVariant value);
    void load(FS::PathInfo pathInfo, bool reload, bool resetFilter);
    void refresh();
    void scrollToTop();
    void scrollToCurrentIndex();
    void setScale(int scale);
    void updateFocus();
    // A file handed to the program, opened in the loupe or (loupeView false) full screen.
    void openFile(const QString& filePath, bool loupeView);
    void onDirListPathChanged(FS::PathInfo pathInfo);
    void onDirListButtonToggled(bool checked);
    void onInfoButtonToggled(bool checked);
    void onInfoTimerTimeout();
    void onSortComboBoxCurrentIndexChanged(int index);
    // Sort changes come in from three sides: the combo box, a sort indicator and the file model.
    // QComboBox::currentIndexChanged also fires when code sets the index, so bringing one side in
    // line can call another of these slots, and the chain must come to an end.
    void onSortIndicatorChanged(int column, Qt::SortOrder order);
    void onDelayedSelectionChanged();
    void onSelectionChanged();
    void onFileChanged(QString srcFilePath, QString dstFilePath);
    void onFileRenamed(QString srcFilePath, QString dstFilePath);
    void onFileFlagChanged(QList<QString> pathList, int flag);
    void onFileSelectionRequested(QList<QString> pathList);
    void onFileModelSortChanged(int column, Qt::SortOrder order);
    void onFileModelFilterChanged(int filter);
    void onFileModelCounterChanged();
    void onFileModelFinished();
    void onFileModelClearSelectionRequested();
    void onFileModelStarted(FS::PathInfo pathInfo);
    void onFileModelListPrepared(FS::PathInfo pathInfo);
    void onFileModelProgressChanged(int progress);
    void onFileModelFileChanged(QModelIndex index);
    void onFileModelSelectRequested(QModelIndex index);
    // If the id comes from a QButtonGroup, it is the one given when the button was added. Buttons
    // added without an id get negative ones from -2 downwards, so ids and positions are not
    // interchangeable.
    void onModeButtonClicked(int id);
    // QComboBox::activated reports a choice by the user, even of the entry already shown, while
    // currentIndexChanged reports a real change, including one made by code. Work that belongs to
    // only one of these cases must stay in its own slot.
    void onFilterComboBoxActivated(int index);
    void onFilterComboBoxCurrentIndexChanged(int index);
    void onFilterCustomRequested();
    void onEmptyMessageLabelLinkActivated();
    void onFolderDropped(FS::PathInfo pathInfo);
    void onListTreeViewClicked(QModelIndex index);
    void onSandboxChanged(QString path);
    void onContextMenuRequested(QPoint pos);
    void onIconStyleChanged(StyleResource::IconStyle style);
    void onBackgroundStyleChanged(StyleResource::BackgroundStyle style);
    void onFullScreenBackgroundStyleChanged(StyleResource::BackgroundStyle style);
    void onLoupeViewBackgroundStyleChanged(StyleResource::BackgroundStyle style);
    void onTransitionEffectChanged(QString effect);
    void onSlideshowSpeedChanged(QString speed);
    void onFitDontEnlargeChanged(bool dontEnlarge);
    void onFullScreenShowInfoChanged(bool show);
    // The loupe or full-screen view asks for the options popup at one of its buttons.
    void onOptionRequested(const QWidget* anchor);
    void onOptionAction();
    void onCommandButtonClicked();
    void onBatchStarted();
    void onBatchFinished();
    void onExplorerEvent(QString what, QVariant data);
    void onInfoNavigate(int direction);
    void onVideoNavigate(int direction);
    void onInfoEditMetaRequested(QString filePath);
    void onInfoMetaMenuRequested(QPoint globalPos);
    void onLoupeViewAction();
    // Connecting a signal that carries a bool, such as QAbstractButton::clicked, directly to this
    // slot would put the checked state into bAutoPlay. Such a connection needs a lambda or another
    // slot between.
    void onFullScreenAction(bool bAutoPlay = false);
    void onEditorAction();
    void onDeleteAction();
    void onShowInfoAction();
    void onShowExifGpsAction();
    void onPasteAction();
    // The parameters match ImageListView::itemMenuClicked, which the grid emits from inside its
    // mouse press. By then an unselected row has been made the selection, while a row already
    // selected has left a multiple selection intact.
    void onItemMenuClicked(QModelIndex index, QString menuId, QRect menuRect);

protected:
    void explorerEvent(const QString& name, const QVariant& value) override;
    // Returning true keeps the event from the watched object, so events that are merely observed
    // have to be passed on.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildSortBox();
    void buildFilterBox();
    void layoutPage();
    void parkView(QAbstractItemView* view);
    void switchToIconMode();
    // The options popup at the anchor, with the groups of the asking view (ViewerOption::setMode).
    void showOptions(QWidget* anchor, int mode);
    void switchToListMode();
    void applySort(bool store);
    void loadFolder(const FS::PathInfo& folder, bool resetFilter);
    void rememberPosition();
    void restorePosition();
    int firstVisibleRow() const;
    void updateEmptyMessage();
    void updateFlagButtons();
    void updateCommandButtons();
    void runSelectionWork();
    // The selection's details for the info panel and the browser's preview; a changed file is
    // previewed again (reload) even when its path is the one shown.
    void showSelectionDetails(bool reload);
    // Hands the browser's preview the picture path, unless it has it already (reload aside).
    void setPreview(const QString& path, bool reload);
    // The path the browser's preview shows for the selection: that of its one row, or empty.
    QString previewPathOf(const QModelIndexList& rows) const;
    // Plain model indexes are valid only until the model changes its rows. Use the list at once,
    // or keep paths or persistent indexes instead.
    QModelIndexList selectedRows() const;
    // A filter code and a position in the filter box are different numbers. PositionEntry keeps
    // the position, so a code must be translated here before the two are compared.
    int filterIndexOfCode(int code) const;
    int listedCount() const;
    QString sortKeyText(int column, Qt::SortOrder order) const;

    FS::PathInfo m_currentFolder;
    // Held apart from m_currentFolder, which is the one currentFolder() returns. Code that changes
    // either has to decide about the other as well.
    FS::PathInfo m_listedFolder;
    PathView* m_pathView = nullptr;
    DirListFrame* m_dirList = nullptr;
    QStackedWidget* m_stack = nullptr;
    ImageListView* m_grid = nullptr;
    ImageTreeView* m_details = nullptr;
    QLabel* m_emptyMessage = nullptr;
    CoIconButton* m_dirListToggle = nullptr;
    ImageInfoView* m_infoView = nullptr;
    CoIconButton* m_infoToggle = nullptr;
    bool m_stripHovered = false;
    QTimer* m_stripTimer = nullptr;
    CoSlider* m_scaleSlider = nullptr;
    QComboBox* m_sortBox = nullptr;
    QComboBox* m_filterBox = nullptr;
    CoIconButton* m_gridButton = nullptr;
    CoIconButton* m_listButton = nullptr;
    CoIconButton* m_loupeButton = nullptr;
    CoIconButton* m_fullScreenButton = nullptr;
    CoIconButton* m_optionsButton = nullptr;
    CoIconButton* m_pickedButton = nullptr;
    CoIconButton* m_rejectedButton = nullptr;
    CoIconButton* m_unflagButton = nullptr;
    CoIconButton* m_deleteButton = nullptr;
    CoIconButton* m_rotateLeftButton = nullptr;
    CoIconButton* m_rotateRightButton = nullptr;
    CoIconButton* m_shareButton = nullptr;
    CoIconButton* m_infoButton = nullptr;
    CoIconButton* m_editButton = nullptr;
    QFrame* m_topBar = nullptr;
    QFrame* m_bottomBar = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QButtonGroup* m_modeGroup = nullptr;
    // Starts true, so isIconMode() reports the grid until a switch changes it.
    bool m_iconMode = true;
    ImageFileModel* m_fileModel = nullptr;
    // QAbstractItemView::setModel gives a view a new selection model, and
    // ImageListView::setFileModel calls it. A selection model of the page's own therefore has to
    // be set on a view after its file model, and must belong to that same model.
    QItemSelectionModel* m_selection = nullptr;
    QItemSelectionModel* m_spareSelection = nullptr;
    QTimer* m_selectionTimer = nullptr;
    qint64 m_lastSelectionTime = 0;
    // The path last handed to the browser's preview.
    QString m_previewPath;
    QList<PositionEntry> m_positions;
    bool m_scrollWhenShown = false;
    ViewerActions* m_actions = nullptr;
    ViewerHandoff* m_handoff = nullptr;
    bool m_loupeWasVisible = false;
    // The two styles have no initialiser here, unlike the pointers and flags above; their first
    // values come from their own types or from the constructor.
    StyleResource::IconStyle m_iconStyle;
    StyleResource::BackgroundStyle m_backgroundStyle;
};
