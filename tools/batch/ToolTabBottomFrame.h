#pragma once

#include <QFrame>
#include <QPoint>
#include <QStringList>

class BackgroundPatternButton;
class CoIconButton;
class GraphicsView;
class QAction;
class QHBoxLayout;
class QMenu;
class ShareAction;
class ShareHelper;
class ZoomSlider;

// What every tool-tab bottom bar shares: the pattern switch and zoom slider at its start, the
// open, save and more buttons in its menu frame, the more menu with its open photos and share
// entries, and the tool-tab zoom operations over the slider.
class ToolTabBottomFrame : public QFrame {
    Q_OBJECT
public:
    double fitZoom() const;
    double minimumZoom() const;
    double maximumZoom() const;
    double zoom() const;
    bool isViewAtFitZoom(GraphicsView* view) const;
    void updateZoomLimits(GraphicsView* view);
    void setZoom(double zoom);
    void updateViewZoom(GraphicsView* view);

    ZoomSlider* zoomSlider() const { return m_zoomSlider; }
    QFrame* menuFrame() const { return m_menuFrame; }
    CoIconButton* openButton() const { return m_openButton; }
    CoIconButton* saveButton() const { return m_saveButton; }
    CoIconButton* moreButton() const { return m_moreButton; }
    QMenu* moreMenu() const { return m_moreMenu; }
    QAction* openPhotosAction() const { return m_openPhotosAction; }
    ShareHelper* shareHelper() const { return m_shareHelper; }

signals:
    void zoomChanged(double zoom);
    void zoomPressed();
    void zoomReleased();

protected:
    // Lays out the bar and adds the pattern switch and the zoom slider to it.
    explicit ToolTabBottomFrame(QWidget* parent);
    ~ToolTabBottomFrame() override;

    QHBoxLayout* barLayout() const { return m_barLayout; }
    // The menu frame, empty but for a leading stretch; the caller adds its buttons.
    QHBoxLayout* createMenuFrame(int stretch);
    // Open, save and more in the menu frame, not yet laid out nor connected.
    void createMenuButtons();
    // The more menu with its open photos entry (Ctrl+O shown, carried by the open button).
    void createMoreMenu();
    // The share helper on view, its pages' widget this bar.
    ShareHelper* createShareHelper(ShareAction* share, GraphicsView* view);
    // Full screen preview, copy and, where the system has a share sheet, share.
    void addShareEntries(GraphicsView* target);
    // Where the more menu opens: above the more button, right-aligned; clears its hover first.
    QPoint moreMenuPosition() const;
    // Paste is offered only while the clipboard holds an image.
    void execMoreMenu(const QPoint& globalPos, bool filesOnly);
    // The open photos dialog from "Common/OpenPath", which keeps the chosen folder; empty when cancelled.
    QStringList askForPhotos();

    BackgroundPatternButton* m_patternButton = nullptr;
    ZoomSlider* m_zoomSlider = nullptr;
    QFrame* m_menuFrame = nullptr;
    CoIconButton* m_openButton = nullptr;
    CoIconButton* m_saveButton = nullptr;
    CoIconButton* m_moreButton = nullptr;
    QMenu* m_moreMenu = nullptr;
    QAction* m_openPhotosAction = nullptr;
    ShareHelper* m_shareHelper = nullptr;

private:
    QHBoxLayout* m_barLayout = nullptr;
};
