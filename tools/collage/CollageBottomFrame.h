#pragma once

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QString>

class BackgroundPatternButton;
class CoIconButton;
class CollageWidget;
class GraphicsView;
class QAction;
class QMenu;
class ShareAction;
class ShareHelper;
class ZoomSlider;

// The bar along the bottom of the Collage page: background pattern switch, zoom, turning and
// mirroring the collage, open, save and the more menu. It keeps no collage state: every command
// goes to the page through the request signals.
class CollageBottomFrame : public QFrame {
    Q_OBJECT
public:
    // view: the page's canvas (the pattern switch and the share commands act on it); share: the
    // page's share interface, may be null.
    CollageBottomFrame(CollageWidget* page, GraphicsView* view, ShareAction* share, QWidget* parent = nullptr);
    ~CollageBottomFrame() override;

    double fitZoom() const;
    double minimumZoom() const;
    double maximumZoom() const;
    double zoom() const;
    bool isViewAtFitZoom(GraphicsView* view) const;
    void updateZoomLimits(GraphicsView* view);
    void setZoom(double zoom);
    void updateViewZoom(GraphicsView* view);

    CollageWidget* page() const { return m_page; }
    BackgroundPatternButton* patternButton() const { return m_patternButton; }
    ZoomSlider* zoomSlider() const { return m_zoomSlider; }
    CoIconButton* rotateLeftButton() const { return m_rotateLeftButton; }
    CoIconButton* rotateRightButton() const { return m_rotateRightButton; }
    CoIconButton* flipHorizontalButton() const { return m_flipHorizontalButton; }
    CoIconButton* flipVerticalButton() const { return m_flipVerticalButton; }
    QFrame* menuFrame() const { return m_menuFrame; }
    CoIconButton* openButton() const { return m_openButton; }
    CoIconButton* saveButton() const { return m_saveButton; }
    CoIconButton* moreButton() const { return m_moreButton; }
    QMenu* moreMenu() const { return m_menu; }
    QAction* openPhotosAction() const { return m_openPhotosAction; }
    QAction* closeAction() const { return m_closeAction; }
    QAction* loadProjectAction() const { return m_loadProjectAction; }
    QAction* saveProjectAction() const { return m_saveProjectAction; }
    QAction* printAction() const { return m_printAction; }
    ShareHelper* shareHelper() const { return m_shareHelper; }
    QList<QString> pendingFiles() const { return m_pendingFiles; }

signals:
    void zoomChanged(double zoom);
    void zoomPressed();
    void zoomReleased();
    // What the page does for the bar.
    void rotateRequested(int direction);
    void flipRequested(bool horizontal);
    void saveRequested();
    void printRequested();
    void clearRequested();
    void loadProjectRequested();
    void saveProjectRequested();
    void loadFilesRequested(QList<QString> fileList);
    // The region controls close before the menu opens.
    void hideControlRequested();

public slots:
    void triggerMoreMenu(QPoint globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onButtonClicked();
    void onRotateFlipButtonClicked();
    void onMoreActionTriggered();
    void onLoadRequested();
    void onBackgroundPatternChanged(bool toggle);

private:
    CollageWidget* m_page = nullptr;
    BackgroundPatternButton* m_patternButton = nullptr;
    ZoomSlider* m_zoomSlider = nullptr;
    CoIconButton* m_rotateLeftButton = nullptr;
    CoIconButton* m_rotateRightButton = nullptr;
    CoIconButton* m_flipHorizontalButton = nullptr;
    CoIconButton* m_flipVerticalButton = nullptr;
    QFrame* m_menuFrame = nullptr;
    CoIconButton* m_openButton = nullptr;
    CoIconButton* m_saveButton = nullptr;
    CoIconButton* m_moreButton = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_openPhotosAction = nullptr;
    QAction* m_closeAction = nullptr;
    QAction* m_loadProjectAction = nullptr;
    QAction* m_saveProjectAction = nullptr;
    QAction* m_printAction = nullptr;
    ShareHelper* m_shareHelper = nullptr;
    QList<QString> m_pendingFiles;
};
