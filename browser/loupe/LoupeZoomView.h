/*
 * Declares a loupe pane whose overlays are driven partly from outside: the owner sets the public
 * flags and calls the layout or update methods, and the pane answers with signals. Its own slots
 * listen to the signals inherited from ImageZoomView, so overlays follow the picture's content and
 * scale without the owner's help.
 */
#pragma once

#include "browser/zoomview/ImageZoomView.h"

#include "image/Exif.h"

class CoIconButton;
class FullScreenAnimator;
class FullScreenSideView;
class QFrame;
class ZoomNavigation;

// One pane of the loupe: the zoomable view with side arrows that slide in near its edges, GPS and
// play buttons, flag buttons in two-pane mode and a navigator while zoomed in. It only reports;
// the loupe decides what to show.
class LoupeZoomView : public ImageZoomView {
    Q_OBJECT
public:
    explicit LoupeZoomView(QWidget* parent = nullptr);
    ~LoupeZoomView() override;

    void showImage(const QString& path, int direction) override;
    // Takes a global position, not one relative to the pane, and shows or hides the flag menu
    // accordingly.
    void updateHover(const QPoint& globalPos);
    // Changing leftArrow or rightArrow moves nothing by itself; this has to run afterwards with
    // the pane's size.
    void layoutSideViews(const QSize& size);

    // Read by updateHover, so a change shows at its next call. While false, the flag menu stays
    // hidden.
    bool multiPane = false;
    bool leftArrow = true;
    bool rightArrow = true;
    // Set it through onShowGPSChanged, which also updates the button; a plain assignment takes
    // effect with the next image.
    bool showGPS = true;

    CoIconButton* gpsButton() const { return m_gpsButton; }
    CoIconButton* playButton() const { return m_playButton; }
    ZoomNavigation* navigator() const { return m_navigator; }
    FullScreenAnimator* arrowAnimator() const { return m_animator; }
    FullScreenSideView* leftSide() const { return m_left; }
    FullScreenSideView* rightSide() const { return m_right; }
    QFrame* flagMenu() const { return m_menu; }
    CoIconButton* pickButton() const { return m_pickButton; }
    CoIconButton* rejectButton() const { return m_rejectButton; }
    CoIconButton* unflagButton() const { return m_unflagButton; }
    IMG::Exif exif() const { return m_exif; }

signals:
    void contextMenuRequested(QPoint pos, QString filePath, IMG::Exif exif);
    void pressed();
    void doubleClicked();
    void actionRequested(int actionCode);
    void playRequested(QString format, QString path, QSize imageSize, QRect startRect);

public slots:
    void updateFlagButtons(QString path);
    void onShowGPSChanged(bool show);

protected:
    bool event(QEvent* event) override;

private slots:
    void onPrevClicked();
    void onNextClicked();
    void onContentChanged(int width, int height);
    void onScaleChanged(int scale);
    void onScaleRangeChanged(int minScale, int maxScale, int scale);
    void onCurrentImageChanged(QString path, IMG::Image image);
    void onButtonClicked();

private:
    void updateNavigatorVisibility();

    FullScreenSideView* m_left = nullptr;
    FullScreenSideView* m_right = nullptr;
    CoIconButton* m_gpsButton = nullptr;
    CoIconButton* m_playButton = nullptr;
    ZoomNavigation* m_navigator = nullptr;
    FullScreenAnimator* m_animator = nullptr;
    QFrame* m_menu = nullptr;
    CoIconButton* m_unflagButton = nullptr;
    CoIconButton* m_pickButton = nullptr;
    CoIconButton* m_rejectButton = nullptr;
    // Belongs to the image last reported by currentImageChanged, which can lag behind the path
    // last passed to showImage.
    IMG::Exif m_exif;
};
