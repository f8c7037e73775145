#pragma once

#include "common/fs/PathInfo.h"

#include <QFrame>
#include <QListView>
#include <QPixmap>
#include <QTreeView>
#include <QVariantMap>

class AutoScroller;
class CoIconButton;
class DirFavModel;
class DirTreeModel;
class FileDragDropHandler;
class QAction;
class QButtonGroup;
class QSplitter;
class QTimer;

// The folder tree of the folder panel: drops of files onto a folder copy or move them there.
class DirTreeView_DirView : public QTreeView {
    Q_OBJECT
public:
    explicit DirTreeView_DirView(QWidget* parent);
    FileDragDropHandler* dragDropHandler() const { return m_handler; }
    AutoScroller* autoScroller() const { return m_scroller; }
    // Where the drop indicator goes; empty when none is shown.
    QRect dropRect() const { return m_dropRect; }

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    AutoScroller* m_scroller;
    // Stops the auto-scroller a while after the drag left, unless it comes back first.
    FileDragDropHandler* m_handler;
    QRect m_dropRect;
};

// The favourites list of the folder panel: folders dropped on it become favourites at the
// drop position, files dropped on a favourite go into that folder.
class DirTreeView_FavView : public QListView {
    Q_OBJECT
public:
    explicit DirTreeView_FavView(QWidget* parent);
    FileDragDropHandler* dragDropHandler() const { return m_handler; }
    AutoScroller* autoScroller() const { return m_scroller; }
    // Where the drop indicator goes (a zero-height line between favourites, or a favourite's
    // frame for files); empty when none is shown.
    QRect dropRect() const { return m_dropRect; }
    // True while files are dragged (drop into a favourite), false while folders are (insertion).
    bool isFileDrop() const { return m_fileDrop; }
    // The row a favourite insertion at pos goes to (the end when not on an item's upper or lower half).
    int insertionRow(const QPoint& pos, bool* onEdge = nullptr) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool m_fileDrop = true;
    AutoScroller* m_scroller;
    FileDragDropHandler* m_handler;
    QRect m_dropRect;
};

// The folder panel: folder tree and favourites in a splitter, with mode buttons for folders,
// favourites or both.
class DirTreeView : public QFrame {
    Q_OBJECT
public:
    explicit DirTreeView(QWidget* parent = nullptr);

    FS::PathInfo currentPath() const;
    bool setPath(const FS::PathInfo& path, bool exact);
    void scrollToCurrent(int hint);
    QVariantMap saveState();
    void restoreState(const QVariantMap& state);
    int mode() const { return m_mode; }
    int favoritesHeight() const { return m_favHeight; }

    DirTreeModel* treeModel() const { return m_treeModel; }
    DirFavModel* favModel() const { return m_favModel; }
    DirTreeView_DirView* dirView() const { return m_dirView; }
    DirTreeView_FavView* favView() const { return m_favView; }
    QSplitter* splitter() const { return m_splitter; }
    QButtonGroup* buttons() const { return m_group; }
    // Appends the carried folders that are not favourites yet.
    void addDroppedFolders(const QList<FS::PathInfo>& paths);
    static QString shortSubfolderName(const QString& name);

    // A folder of a favourite's subfolder menu.
    struct Subfolder {
        QString name;
        QPixmap icon;
        FS::PathInfo path;
    };
    // The non-hidden subfolders of a folder (of the top of the name space for an empty
    // path), in natural order of their names without regard to case.
    static QList<Subfolder> subfoldersOf(const FS::PathInfo& path);

signals:
    void pathChanged(FS::PathInfo pathInfo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onTabButtonClicked(int index);
    void onDirViewClicked(QModelIndex index);
    void onDirViewContextMenuRequested(QPoint pnt);
    void onDirViewSelectionChanged(QModelIndex current, QModelIndex previous);
    void onFavSetPath(FS::PathInfo pathInfo);
    void onFavViewClicked(QModelIndex index);
    void onFavViewContextMenuRequested(QPoint pnt);
    void onFavEndUpdate(int reason);
    void onActionTriggered();
    void onSubfoldersActionTriggered();
    void onSandboxChanged(QString path);

private:
    void selectIndex(const QModelIndex& index);
    void syncFavorite();
    QString askName(const QString& title, const QString& label, const QString& text);

    DirTreeModel* m_treeModel;
    DirFavModel* m_favModel;
    CoIconButton* m_folderButton;
    CoIconButton* m_favButton;
    CoIconButton* m_bothButton;
    QButtonGroup* m_group;
    QSplitter* m_splitter;
    DirTreeView_DirView* m_dirView;
    DirTreeView_FavView* m_favView;
    int m_mode = -1;
    int m_favHeight = 100;
    QAction* m_newFolder;
    QAction* m_delete;
    QAction* m_rename;
    QAction* m_addFav;
    QAction* m_removeFav;
    QAction* m_refresh;
    QAction* m_show;
    QAction* m_favAddFav;
    QAction* m_favRemoveFav;
    QAction* m_favRename;
    QAction* m_favRefresh;
    QAction* m_favShow;
    QAction* m_separator;
};
