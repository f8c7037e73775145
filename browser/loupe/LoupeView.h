/*
 * Connects a file list, given as an item model and its selection model, to the LoupeZoomView panes
 * that draw the files. A pane reports what the user does through signals, and private slots here
 * have the matching signatures for a press, a turn, a play request or a context menu. The class
 * keeps the pane count and the index of the active pane as its own state. As a ViewerActionHandler
 * it also answers which files are selected or flagged and takes action codes, while requests that
 * go beyond the loupe leave as its own signals.
 */
#pragma once

#include "browser/explorer/StyleResource.h"
#include "browser/viewer/ViewerActionHandler.h"

#include "image/Exif.h"
#include "image/Image.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QRectF>

// Pointers need no more than these names. StyleResource is included in full above because its
// nested enum BackgroundStyle cannot be named through a forward declaration.
class CoIconButton;
class CoWaitingWidget;
class FullScreenControlFrame;
class GifPlayerWidget;
class ImageInfoView;
class ImageZoomViewLoader;
class LoupeZoomView;
class QAbstractItemModel;
class QButtonGroup;
class QItemSelectionModel;
class QLabel;
class QMimeData;
class QTimer;
class ViewerActions;

// The viewer's loupe: the current file of the list large, in one or two panes that follow the
// list's current row, step file by file, share one loader and zoom together.
class LoupeView : public QFrame, public ViewerActionHandler {
    Q_OBJECT
public:
    static constexpr int PaneCount = 3;

    LoupeView(QAbstractItemModel* model, QItemSelectionModel* selectionModel, CoWaitingWidget* waitingWidget,
        QWidget* parent);
    ~LoupeView() override;

    void open();
    void resume();
    void clear();
    void updateVideoNavigation();

    int currentRow() const;
    int moveCurrent(int step);
    int moveToVideo(int direction);
    bool selectPane(int index, bool force);
    void activatePane(QObject* pane);
    void setPaneCount(int count);
    void updateFitButton();
    void updateInformation();
    bool handleKey(int key);

    int paneCount() const { return m_paneCount; }
    int activePane() const { return m_active; }
    // QList::value gives null for an index outside the list, so callers may probe with any index
    // but must check the result.
    LoupeZoomView* pane(int i) const { return m_panes.value(i); }
    ImageZoomViewLoader* loader() const { return m_loader; }
    QLabel* counter() const { return m_counter; }
    QFrame* bottomBar() const { return m_bottom; }
    ImageInfoView* infoView() const { return m_infoView; }
    CoIconButton* infoToggle() const { return m_infoToggle; }
    FullScreenControlFrame* controlFrame() const { return m_control; }
    // Defined in the source file because converting the QPointer to a plain pointer needs the
    // complete GifPlayerWidget type, which is only declared here.
    GifPlayerWidget* gifPlayer() const;
    ViewerActions* actions() const { return m_actions; }
    // The paths last handed to the loader, in order.
    QStringList preloadList() const { return m_preloadList; }

    QList<QString> selectedFiles() override;
    int flaggedCount(int flag) override;
    QList<QString> flaggedFiles(int flag) override;
    bool handleAction(int actionCode) override;

signals:
    void optionRequested(const QWidget* anchor);
    void tabRequested(QString tab, const QMimeData& mimeData, QString mode);
    void fileChanged(QString srcFilePath, QString dstFilePath);
    void fileRenamed(QString srcFilePath, QString dstFilePath);
    void fileSelectionRequested(QList<QString> pathList);
    void finished(int mode, QString path);
    void infoRequested();
    void infoViewToggled(bool checked);
    void videoNavigationEnabled(bool enabled);
    void videoChange(QString path);

public slots:
    void forward(bool lockIndex);
    void backward(bool lockIndex);
    void forwardVideo();
    void backwardVideo();
    void updateCurrent(int animationDirection);
    void onTransitionEffectChanged(QString effect);
    void onBackgroundStyleChanged(StyleResource::BackgroundStyle style);
    void onShowGPSChanged(bool show);
    void onFitDontEnlargeChanged(bool dontEnlarge);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onShortcutActivated();
    void onInfoButtonToggled(bool checked);
    void onInfoTimerTimeout();
    void onInfoMetaMenuRequested(QPoint pnt);
    // A pane's arrows send 1 for previous and -1 for next, the reverse of the usual sign of a step
    // through a list.
    void onZoomViewTurned(int dir);
    void onZoomSliderChanged(int value);
    void onZoomSliderPressed();
    void onZoomSliderReleased();
    void onContentChanged(int width, int height);
    void onScaleChanged(int scale);
    void onScaleUnderMouseChanged(int scale);
    void onScaleRangeChanged(int minScale, int maxScale, int scale);
    void onClipChanged(QRectF clipRect);
    void onFitModeChanged(int fitMode);
    void onContextMenuRequested(QPoint pos, QString filePath, IMG::Exif exif);
    // A pane emits its pressed signal for a mouse press on the picture and also when a drag starts
    // in its navigator.
    void onZoomViewPressed();
    void onZoomViewDoubleClicked();
    // The flag buttons of a pane send 50 for pick, 51 for reject and 52 for unflag.
    void onZoomViewActionRequested(int actionCode);
    // A pane gives startRect in global screen coordinates, the place and size of its play button.
    void onZoomViewPlayRequested(QString format, QString path, QSize imageSize, QRect startRect);
    void onFileChanged(QString srcFilePath, QString dstFilePath);
    void onFileRenamed(QString srcFilePath, QString dstFilePath);
    void onFileFlagChanged(QList<QString> pathList, int flag);
    void onVideoThumbnailChanged(QString filePath);
    void onCurrentImageChanged(QString path, IMG::Image image);
    void onButtonClicked();
    void onCommandRequested(QString cmd, QWidget* widget);
    void onGifPlayerStopped();
    void onVideoNavigate(int dir);

private:
    void loadSettings();
    int rowCount() const;
    int wrap(int x) const;
    QString pathOfRow(int row) const;
    QString activePath() const;
    void fill(int animationDirection, bool forwardOrder, bool travel);
    bool stepWithinPanes(int dir);
    void stepVideo(int dir);
    // The index is an optional result; callers that only need the yes or no leave it null.
    bool isVisiblePane(QObject* object, int* index = nullptr) const;
    bool sameSize(LoupeZoomView* a, LoupeZoomView* b) const;
    // The body is not in this header, so the template can only be instantiated in the source file
    // that defines it.
    template <class Apply>
    bool followActivePane(bool sameSizeOnly, Apply apply);
    void deleteActiveFile();

    QAbstractItemModel* m_model = nullptr;
    QItemSelectionModel* m_selection = nullptr;
    QFrame* m_top = nullptr;
    CoIconButton* m_closeButton = nullptr;
    CoIconButton* m_prevButton = nullptr;
    CoIconButton* m_nextButton = nullptr;
    CoIconButton* m_onePaneButton = nullptr;
    CoIconButton* m_twoPaneButton = nullptr;
    QButtonGroup* m_paneGroup = nullptr;
    CoIconButton* m_gridButton = nullptr;
    CoIconButton* m_listButton = nullptr;
    CoIconButton* m_loupeButton = nullptr;
    CoIconButton* m_fullScreenButton = nullptr;
    int m_paneCount = 1;
    // Index into m_panes, so it has to stay within that list whenever the pane count changes.
    int m_active = 0;
    QList<LoupeZoomView*> m_panes;
    ImageZoomViewLoader* m_loader = nullptr;
    ImageInfoView* m_infoView = nullptr;
    CoIconButton* m_infoToggle = nullptr;
    // A QPointer turns null by itself when the player is deleted, so test it before each use
    // instead of assuming the player still exists.
    QPointer<GifPlayerWidget> m_gifPlayer;
    QFrame* m_bottom = nullptr;
    FullScreenControlFrame* m_control = nullptr;
    QLabel* m_counter = nullptr;
    QTimer* m_hoverTimer = nullptr;
    bool m_hover = false;
    ViewerActions* m_actions = nullptr;
    QStringList m_preloadList;
};
