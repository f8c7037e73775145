#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class GifPlayerWidget;
class ImageFileModel;
class FullScreenView;
class LoupeView;
class MapDialog;
class QAbstractItemView;
class QItemSelectionModel;
class QMimeData;
class VideoPlayDialog;

// What the viewer page hands on to other windows: playback of videos and animated GIFs, the
// previous or next video for the player, the editor hand-off, delete with reselection of the
// next file, the information dialog, the map of a file's position, paste, the information
// strip's stepping, and which page a file handed to the program opens in.
class ViewerHandoff : public QObject {
    Q_OBJECT
public:
    // page: the viewer page whose top-level window owns the player windows.
    ViewerHandoff(QWidget* page, ImageFileModel* model, QItemSelectionModel* selection);

    void setShownView(QAbstractItemView* view) { m_view = view; }
    // Whether a file handed to the program opens in the loupe ("MainWindow/FileOpenTab").
    static bool opensInLoupe(const QString& fileOpenTab);
    // The page that tab names: "full", "editor" or "loupe".
    static QString openPage(const QString& fileOpenTab);

    // The first row after (dir > 0) or before (dir <= 0) the current one whose file is a video
    // or an audio file, wrapping around the list; -1 when there is none.
    static int findVideoRow(const QAbstractItemModel* model, int current, int dir);
    // Whether the player's previous and next buttons make sense: more than one row, two media files.
    static bool videoNavigationUseful(const QAbstractItemModel* model);

    // Moves the selected files to the trash after the question and makes the next file current.
    // Returns false when nothing was selected or the user said no.
    bool deleteSelected();
    // The row that becomes current after a delete.
    static int rowAfterDelete(int notedRow, int deletedCount, int rowsLeft, int currentRow);
    // The first selected file for the editor, as mime data; null when nothing is selected.
    QMimeData* editorMimeData() const;
    // Plays a video or audio file in the player window, or an animated GIF over its cell.
    void playItem(const QModelIndex& index);
    // The grid's cell badges: "play" plays the file, "gps" shows its position.
    void onItemMenuClicked(const QModelIndex& index, const QString& menuId, const QRect& menuRect);
    // Toggles the information dialog when something is selected.
    void showInfo();
    // The first selected file's position on the map, in a modal dialog; nothing without a selection.
    void showGpsLocation();
    MapDialog* mapDialog() const;
    // The clipboard's files copied (or moved, when they were cut) into the listed folder.
    void paste();
    // Previous (dir <= 0) or next file for the information strip, wrapping around; the open
    // loupe steps itself.
    void infoNavigate(int dir);

    GifPlayerWidget* gifPlayer();
    VideoPlayDialog* videoDialog() const;

    // Opens the loupe over the page's main frame (built on first use).
    void openLoupe();
    LoupeView* loupe() const;
    // Full screen on the selected files (two or more) or on the whole list from the selected
    // one; nothing for an empty list. Built on first use over the page's window.
    void openFullScreen(bool autoPlay);
    FullScreenView* fullScreen() const;

    // A file handed to the program: the browser is sent to its folder, and once that folder is
    // listed the file opens in the loupe, or full screen without loupe. While one open is under
    // way further opens are ignored. State 0 idle, 1 waiting for the folder, 2 for its listing.
    void openFile(const QString& filePath, bool loupeView);
    int openState() const { return m_openState; }
    // The browser reported the open folder (request 100); false refuses it and ends the open.
    void onOpenPathReported(bool accessGranted);
    // The page's listing is ready.
    void onListPrepared();

signals:
    // Full screen was asked for (from the loupe or a file handed to the program).
    void fullScreenRequested(bool autoPlay);
    void videoChange(QString path);
    void videoNavigationEnabled(bool enabled);
    void tabRequested(QString tab, const QMimeData& mimeData, QString mode);

public slots:
    void onLoupeFinished(int mode, QString path);
    void onFullScreenFinished(QString path, int flag);
    void onVideoNavigate(int dir);
    void updateVideoNavigation();
    void onEditorAction();

private:
    QList<QModelIndex> selectedRows() const;
    // The page's shown view (grid or details list); the one set by setShownView without a page.
    QAbstractItemView* shownView() const;
    // Flashes the grid cell of a listed file while the grid is shown.
    void flashInGrid(const QModelIndex& index);

    QWidget* m_page = nullptr;
    ImageFileModel* m_model = nullptr;
    QItemSelectionModel* m_selection = nullptr;
    QPointer<QAbstractItemView> m_view;
    QPointer<GifPlayerWidget> m_gif;
    QPointer<VideoPlayDialog> m_dialog;
    QPointer<MapDialog> m_map;
    QPointer<LoupeView> m_loupe;
    QPointer<FullScreenView> m_fullScreen;
    int m_openState = 0;
    bool m_openInLoupe = true;
    QString m_openFolder;
    QString m_openFile;
};
