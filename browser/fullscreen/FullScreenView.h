/*
 * Declares the full-screen viewer that ViewerHandoff builds on first use and then keeps for later
 * runs. A run starts with showFiles, preceded by requestSlideshow when the pictures should play by
 * themselves, and ends with the finished signal, which ViewerHandoff answers with reset before it
 * touches its own selection. Input comes in through the overridden Qt event handlers, while the
 * private slots are there to be connected to signals. The accessors hand out the live widgets,
 * animators and timers, not copies, so whoever changes one of them changes the view on screen.
 */
#pragma once

#include "browser/explorer/StyleResource.h"
#include "browser/viewer/ViewerActionHandler.h"

#include "image/Exif.h"
#include "image/Image.h"

#include <QModelIndex>
#include <QPointer>
#include <QRectF>
#include <QWidget>

// Forward declarations are enough for classes used here through pointers or references.
// StyleResource, IMG::Exif and IMG::Image need their headers, the first for a nested type and the
// others because they are members or parameters by value.
class CoIconButton;
class CoWaitingWidget;
class FullScreenAnimator;
class FullScreenControlFrame;
class FullScreenInfoDetailView;
class FullScreenInfoView;
class FullScreenListFrame;
class FullScreenSideView;
class GifPlayerWidget;
class ImageZoomView;
class QFrame;
class QLabel;
class QMimeData;
class QTimer;
class TnListModel;
class ViewerActions;
class ZoomNavigation;

// The files of a list one at a time over the whole screen: keys, mouse, side buttons, a
// thumbnail strip and a slideshow step through them; panels slide in over the picture.
class FullScreenView : public QWidget, public ViewerActionHandler {
    Q_OBJECT
public:
    // ViewerHandoff passes the page's top-level window as parent, so Qt deletes the view together
    // with that window.
    explicit FullScreenView(QWidget* parent = nullptr);
    ~FullScreenView() override;

    // Only sets a mark and starts nothing. ViewerHandoff::openFullScreen calls it just before
    // showFiles, and not at all for a plain opening.
    void requestSlideshow() { m_startWithSlideshow = true; }
    // ViewerHandoff passes flag 1 and row 0 with two or more selected files, and flag 0 with the
    // whole list and the row to start at. With rows 2, 5 and 7 selected it sends three files, row
    // 0, flag 1; with only row 5 selected it sends all files, row 5, flag 0.
    void showFiles(const QList<QString>& files, int row, int flag);
    // Called by ViewerHandoff when finished arrives. The object lives on after it and takes the
    // next showFiles.
    void reset();

    void setSlideshowRunning(bool run, bool notify);
    void updateSlideshowTimer();
    int transitionDuration() const;
    void updateInformation();
    bool handleKey(int key);
    QRect infoViewGeometry() const;

    // Starts at 0, so 0 alone does not tell the first file from a view that was given no files
    // yet.
    int currentRow() const { return m_currentRow; }
    int rowCount() const;
    // Answers from m_running alone and does not look at slideshowTimer().
    bool isSlideshowRunning() const { return m_running; }
    bool isCursorVisible() const { return m_cursorVisible; }
    ImageZoomView* zoomView() const { return m_zoomView; }
    TnListModel* thumbnailModel() const { return m_model; }
    FullScreenListFrame* listFrame() const { return m_listFrame; }
    QLabel* counter() const { return m_counter; }
    CoIconButton* slideshowButton() const { return m_slideshowButton; }
    CoIconButton* playButton() const { return m_playButton; }
    CoIconButton* gpsButton() const { return m_gpsButton; }
    ZoomNavigation* navigator() const { return m_navigator; }
    FullScreenAnimator* detailAnimator() const { return m_detailAnimator; }
    FullScreenAnimator* sideAnimator() const { return m_sideAnimator; }
    FullScreenAnimator* controlAnimator() const { return m_controlAnimator; }
    QTimer* slideshowTimer() const { return m_slideshowTimer; }
    QTimer* infoHideTimer() const { return m_infoHideTimer; }
    GifPlayerWidget* gifPlayer() const;
    QString slideshowSpeed() const { return m_speed; }

    // These four implement the ViewerActionHandler interface, so code that knows only that base
    // can work on this view. A changed signature must be changed in the base as well, or override
    // stops the build.
    QList<QString> selectedFiles() override;
    int flaggedCount(int flag) override;
    QList<QString> flaggedFiles(int flag) override;
    bool handleAction(int actionCode) override;

signals:
    void optionRequested(const QWidget* anchor);
    // The data goes by reference, so a receiver must use it during the call or copy it.
    // ViewerHandoff passes the signal straight on as its own tabRequested.
    void tabRequested(QString tab, const QMimeData& mimeData, QString mode);
    void fileChanged(QString srcFilePath, QString dstFilePath);
    void fileRenamed(QString srcFilePath, QString dstFilePath);
    void fileSelectionRequested(QList<QString> pathList);
    // The flag tells the receiver what to do with the path: ViewerHandoff makes the file current
    // in its list only for flag 0 and a path that is not empty. For flag 1 it leaves the user's
    // selection of several files alone.
    void finished(QString path, int flag);

public slots:
    void toggleInfo(bool viewAllControls);
    void forward();
    void backward();
    void jumpTo(int row, bool reload);
    void onTransitionEffectChanged(QString effect);
    void onSlideshowSpeedChanged(QString speed);
    void onBackgroundStyleChanged(StyleResource::BackgroundStyle style);
    void onShowGPSChanged(bool show);
    void onShowInfoChanged(bool show);
    void onFitDontEnlargeChanged(bool dontEnlarge);
    void showCursor(bool pressed);
    void hideCursor();

protected:
    // By Qt's rule, returning true keeps the event from the watched object and false lets it
    // through.
    bool eventFilter(QObject* object, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onShortcutActivated();
    void onZoomViewTurned(int dir);
    void onContentChanged(int width, int height);
    void onScaleChanged(int scale);
    void onScaleRangeChanged(int minScale, int maxScale, int scale);
    void onCommandRequested(QString cmd, QWidget* widget);
    void onFileChanged(QString srcFilePath, QString dstFilePath);
    void onFileRenamed(QString srcFilePath, QString dstFilePath);
    void onFileFlagChanged(QList<QString> pathList, int flag);
    void onVideoThumbnailChanged(QString filePath);
    void onCurrentImageChanged(QString path, IMG::Image image);
    void onButtonClicked();
    void onCurrentIndexChanged(QModelIndex current, QModelIndex previous);
    void onVisibilityChanged(bool visible, bool isStart);
    void onUrlOpenRequested(QString url);
    void onInfoViewGeometryChanged();
    void onInfoDetailViewGeometryChanged();
    void onInfoDetailViewCloseRequested();
    void onInfoDetailEditMetaRequested(QString path);
    void onTap(Qt::MouseButton button);
    void onInfoHideTimerTimeout();
    void onStartLoading();

private:
    QString pathOfRow(int row) const;
    int next(int row) const;
    int previous(int row) const;
    void show(int row, int direction, bool nextFirst);
    void updateNavigator();
    void updateFitButtons();
    void placeCaptionAndGps();
    void layoutDetail();
    void deleteCurrentFile();
    void hideRevealed();

    TnListModel* m_model = nullptr;
    int m_currentRow = 0;
    QList<QString> m_pendingFiles;
    int m_startRow = 0;
    int m_flag = 0;
    QTimer* m_startTimer = nullptr;
    bool m_removingRow = false;
    bool m_cursorVisible = true;
    bool m_showInfo = true;
    bool m_showGPS = false;
    ImageZoomView* m_zoomView = nullptr;
    FullScreenSideView* m_left = nullptr;
    FullScreenSideView* m_right = nullptr;
    FullScreenInfoView* m_caption = nullptr;
    FullScreenInfoDetailView* m_detail = nullptr;
    CoIconButton* m_closeButton = nullptr;
    CoIconButton* m_gpsButton = nullptr;
    CoIconButton* m_playButton = nullptr;
    ZoomNavigation* m_navigator = nullptr;
    QFrame* m_controlBox = nullptr;
    FullScreenListFrame* m_listFrame = nullptr;
    FullScreenControlFrame* m_control = nullptr;
    CoIconButton* m_slideshowButton = nullptr;
    QLabel* m_counter = nullptr;
    // A QPointer turns null by itself when the player is destroyed, so test it before use instead
    // of keeping a raw copy.
    QPointer<GifPlayerWidget> m_gifPlayer;
    CoWaitingWidget* m_waiting = nullptr;
    FullScreenAnimator* m_detailAnimator = nullptr;
    FullScreenAnimator* m_sideAnimator = nullptr;
    FullScreenAnimator* m_controlAnimator = nullptr;
    bool m_running = false;
    // Set by requestSlideshow() and false in a new view, so a first opening without that call does
    // not ask for a slideshow.
    bool m_startWithSlideshow = false;
    QTimer* m_slideshowTimer = nullptr;
    QString m_speed;
    QTimer* m_infoHideTimer = nullptr;
    StyleResource::BackgroundStyle m_backgroundStyle;
    QTimer* m_cursorHideTimer = nullptr;
    IMG::Exif m_exif;
    ViewerActions* m_actions = nullptr;
};
