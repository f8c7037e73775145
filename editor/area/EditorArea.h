#pragma once

#include <QImage>
#include "common/pages/CommWidget.h"
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <memory>

class CoColorMagnifier;
class EditorBottomFrame;
class EditorBrushControlItem;
class CoIconButton;
class EditorDockFrame;
class EditorAreaDocument;
class EditorAreaParts;
class EditorDocument;
class EditorGridItem;
class EditorImageItem;
class EditorMaskItem;
class EditorObjectControlItem;
class EditorSideFrame;
class EditorTopFrame;
class EditorPropertyBox;
class HistogramFrame;
class ImageInfoDialog;
class GraphicsImageCompareItem;
class GraphicsView;
class HistoryManager;
class QFrame;
class QGraphicsItem;
class QGraphicsItemGroup;
class QKeyEvent;
class QLabel;
class QMimeData;
class QMovie;
class QPropertyAnimation;
class QSplitter;
class QTimer;
class ZoomNavigation;
class ZoomSlider;

// The editor's work area: the zoomable view with the photo, its compare item and grid, the
// frames around it, the split-compare divider, labels, preloader and the wipe that shows a new
// image. The page that hosts it lends its busy overlay.
class EditorArea : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double imageAnimationFactor READ imageAnimationFactor WRITE setImageAnimationFactor)
public:
    explicit EditorArea(CommWidget* page, QWidget* parent = nullptr);
    ~EditorArea() override;

    GraphicsView* view() const { return m_view; }
    EditorImageItem* imageItem();
    HistoryManager* historyManager() const { return m_history; }
    GraphicsImageCompareItem* compareItem() const { return m_compareItem; }
    EditorGridItem* gridItem() const { return m_gridItem; }
    QGraphicsItemGroup* overlayGroup() const { return m_overlayGroup; }
    QFrame* leftFrame() const { return m_leftFrame; }
    QFrame* centreFrame() const { return m_centreFrame; }
    // The floating information window of the open photo; made on first use, over the window.
    ImageInfoDialog* infoDialog();
    QFrame* bottomFrame() const { return m_bottomFrame; }
    // The bar along the bottom: zoom, read-out, history and compare buttons, file menu.
    EditorBottomFrame* bottomBar() const { return m_bottomBar; }
    CoIconButton* moreMenuButton() const { return m_moreMenuButton; }
    ZoomSlider* zoomSlider() const { return m_zoomSlider; }
    ZoomNavigation* navigator() const { return m_navigator; }
    EditorDockFrame* dockFrame() const { return m_dockFrame; }
    CommWidget* page() const { return m_page; }
    // The document side of this area; it registers itself when it is made, and the area lets
    // go of it when it goes.
    EditorDocument* document() const;
    void setDocument(EditorAreaDocument* document);
    bool hasDocument() const;
    // Folder and file name of the open image, as its document holds them; empty when none.
    QString folder() const;
    QString fileName() const;
    QImage image() const;
    QSize imageSize() const;
    bool isWaiting() const;
    QString gridId() const;
    bool hasGrid() const;
    QLabel* compareLabel() const { return m_compareLabel; }
    QLabel* draftLabel() const { return m_draftLabel; }
    QLabel* beforeLabel() const { return m_beforeLabel; }
    QLabel* afterLabel() const { return m_afterLabel; }
    QSplitter* splitter() const { return m_splitter; }
    QLabel* preloaderLabel() const { return m_preloaderLabel; }
    QPropertyAnimation* imageAnimation() const { return m_imageAnimation; }
    HistogramFrame* histogramFrame() const { return m_histogramFrame; }
    // The box at the right edge that holds the open filter page.
    EditorPropertyBox* propertyBox() const { return m_propertyBox; }
    // The row above the view that the mode bars take; the page box keeps below it.
    QFrame* topRow() const { return m_topRow; }
    // The mode bars in the top row; null only while the area is being built.
    EditorTopFrame* topFrame() const { return m_topFrame; }
    EditorMaskItem* maskItem() const { return m_maskItem; }
    // The brush layer over the photo, and the calls the document makes on it.
    EditorBrushControlItem* brushControlItem() const { return m_brushControlItem; }
    void applyStrokes();
    void clearStrokes();
    void setStrokeImage(const QImage& image);
    // Leaves the object or brush mode for the basic one; whether a mode was left.
    bool collapseMode();
    // The object layer over the photo.
    EditorObjectControlItem* objectItem() const { return m_objectItem; }
    // Shows or hides the object layer; whether it was visible (false without a layer).
    bool setObjectLayerVisible(bool visible);
    // The filter menu beside the view.
    EditorSideFrame* sideFrame() const { return m_sideFrame; }
    // Hidden until a colour-picking page shows it.
    CoColorMagnifier* colorMagnifier() const { return m_colorMagnifier; }
    // A copy of the photo as it is now (a running wipe is finished first); null when none.
    QImage currentImage();
    // The editor state recorded with history entries: "imageItemState", "objectStateIndex".
    QVariantMap stateMap() const;
    // Shows the before/after item in place of the photo, or goes back to the photo.
    void showCompareItem(bool show, bool allowReducedNotice);
    // Locks the menus that must not act while a filter page is open; returns the former lock.
    bool setEditLocked(bool locked);
    bool isEditLocked() const { return m_editLocked; }
    void setTaskIndicatorEnabled(bool enabled) { m_preloaderEnabled = enabled; }
    bool isTaskIndicatorEnabled() const { return m_preloaderEnabled; }

    void setImage(const QImage& image, int direction);
    void updateSceneRect(bool fit, bool updateNavigator);
    void setPreviewVisible(bool preview, bool draftLabel);
    void showCompareLabel(bool original);
    void hideCompareLabel();
    void addOverlayItem(QGraphicsItem* item);
    void removeOverlayItem(QGraphicsItem* item);
    void setPreloaderEnabled(bool enabled) { m_preloaderEnabled = enabled; }
    // An edit handed over by another program takes no drops: a drop would replace its file.
    void setExtensionMode(bool on);
    bool extensionMode() const { return m_extensionMode; }
    void forceShadowUpdate();
    bool handleKeyEvent(QKeyEvent* event);
    bool handleShortcut(const QKeySequence& sequence);

    // Commands of the bars.
    bool canRedoDifferent() const;
    void compare(bool on, bool original);
    void undo();
    void redo();
    void redoDifferent();
    void revert();
    bool saveImage();
    void saveImageDirect(bool asNew);
    void saveProject();
    bool isFitZoom() const;
    void clickMoreMenu();

    double imageAnimationFactor() const { return m_imageAnimationFactor; }
    void setImageAnimationFactor(double factor);

signals:
    void fileDropped(const QMimeData& mimeData);

public slots:
    void showWaiting(bool useProgress = true, int delay = 500);
    void hideWaiting();
    void setWaitingProgress(int value);
    void setWaitingCancelable(bool cancelable);
    void showToast(QString text);
    void setGridId(QString gridId);
    // The open filter page's timed task: the preloader runs while it does.
    void onPropertyWidgetTaskChanged(bool running);
    // The busy overlay's cancel: the open page cancels its run.
    void cancelProcessing();
    // The page shown or hidden (a tab switch): hidden, the floating panels close and the mode's
    // windows go, as they lie over the window, not inside the page.
    void processVisibilityChange(bool visible);
    void processWindowMinimized();
    void processWaitingVisibilityChanged(bool visible);
    void processWaitingCancelRequested();
    // Shows or hides the information window beside the work area's right edge.
    void toggleInfo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onImageItemMarginsChanged();
    void onPreviewItemSizeChanged();
    void onPreviewItemModeChanged(int mode);
    void onPreviewSplitterMoved();
    void onZoomChanged(double zoom);
    void onViewSizeChanged();
    void onImageAnimationFinished();
    void onDropHintLinkActivated(QString link);
    void onHelpButtonClicked() {}

private:
    void finishImageAnimation();
    // The open document's facts in the information window; emptied when none is open.
    void updateImageInfo();
    void applySceneRect(const QRectF& bounds, bool fit, bool updateNavigator);
    void updateZoomRange();
    void updateNavigator();
    void updateNavigatorVisibility();
    void updateDraftLabel();
    void placeSplitLabels();
    void placeViewChildren();
    void placeHistogram();
    QRectF visibleSceneRect() const;

    bool m_extensionMode = false;
    bool m_editInPlace = false;
    HistoryManager* m_history = nullptr;
    QPointer<CommWidget> m_page;
    EditorAreaDocument* m_document = nullptr;
    QPointer<QObject> m_documentObject;
    std::unique_ptr<EditorAreaParts> m_parts;
    QWidget* m_sideWidget = nullptr;
    GraphicsView* m_view = nullptr;
    QFrame* m_centreFrame = nullptr;
    QPointer<ImageInfoDialog> m_infoDialog;
    QFrame* m_leftFrame = nullptr;
    EditorDockFrame* m_dockFrame = nullptr;
    QFrame* m_bottomFrame = nullptr;
    EditorBottomFrame* m_bottomBar = nullptr;
    ZoomSlider* m_zoomSlider = nullptr;
    CoIconButton* m_moreMenuButton = nullptr;
    ZoomNavigation* m_navigator = nullptr;
    QLabel* m_compareLabel = nullptr;
    QLabel* m_draftLabel = nullptr;
    QLabel* m_beforeLabel = nullptr;
    QLabel* m_afterLabel = nullptr;
    QSplitter* m_splitter = nullptr;
    QLabel* m_preloaderLabel = nullptr;
    QMovie* m_preloaderMovie = nullptr;
    QTimer* m_preloaderTimer = nullptr;
    EditorImageItem* m_imageItem = nullptr;
    EditorGridItem* m_gridItem = nullptr;
    GraphicsImageCompareItem* m_compareItem = nullptr;
    QGraphicsItemGroup* m_overlayGroup = nullptr;
    bool m_draftLabelEnabled = false;
    bool m_preloaderEnabled = true;
    QPropertyAnimation* m_imageAnimation = nullptr;
    double m_imageAnimationFactor = 0.0;
    QImage m_pendingImage;
    HistogramFrame* m_histogramFrame = nullptr;
    QWidget* m_histogramBox = nullptr;
    QFrame* m_topRow = nullptr;
    EditorTopFrame* m_topFrame = nullptr;
    EditorPropertyBox* m_propertyBox = nullptr;
    EditorMaskItem* m_maskItem = nullptr;
    EditorBrushControlItem* m_brushControlItem = nullptr;
    EditorObjectControlItem* m_objectItem = nullptr;
    EditorSideFrame* m_sideFrame = nullptr;
    CoColorMagnifier* m_colorMagnifier = nullptr;
    bool m_editLocked = false;
};
