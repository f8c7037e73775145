#pragma once

#include "browser/viewer/ShareAction.h"
#include "common/graphics/GraphicsEvent.h"
#include "common/pages/CommWidget.h"
#include "tools/tabs/PrintAction.h"

#include <QImage>
#include <QList>
#include <QModelIndex>
#include <QRect>
#include <QString>

class CollageBottomFrame;
class CollageControlFrame;
class CollageGraphicsItem;
class CollageRegionControlFrame;
class CollageRubberBand;
class CollageTemplateImageFilter;
class EditorObjectControlItem;
class EditorObjectItem;
class GraphicsView;
class ProjectWriter;
class ZoomNavigation;

// The "collage" mode page: the canvas with the collage item, its rubber band and the object
// layer, the control column, the floating region controls, the bottom bar and the navigator.
// Photos come from drops, the browser and the clipboard; the page hands out the rendered
// collage for sharing and printing and finishes opening collage projects.
class CollageWidget : public CommWidget, public GraphicsEvent, public ShareAction, public PrintAction {
    Q_OBJECT
public:
    explicit CollageWidget(QWidget* parent = nullptr);
    ~CollageWidget() override;

    GraphicsView* graphicsView() const { return m_view; }
    CollageGraphicsItem* item() const { return m_item; }
    CollageRubberBand* rubberBand() const { return m_rubberBand; }
    CollageRegionControlFrame* regionControlFrame() const { return m_regionControlFrame; }
    ZoomNavigation* navigator() const { return m_navigator; }
    CollageControlFrame* controlFrame() const { return m_controlFrame; }
    CollageBottomFrame* bottomFrame() const { return m_bottomFrame; }
    EditorObjectControlItem* objectLayer() const { return m_objectLayer; }
    CollageTemplateImageFilter* imageFilter() const { return m_imageFilter; }
    int savedControlIndex() const { return m_savedControlIndex; }
    QImage printImage() const { return m_printImage; }
    QRect printRect() const { return m_printRect; }

    void rotateCollage(int direction);
    void flipCollage(bool horizontal);
    void saveCollage();
    void printCollage();
    void handleMimeData(const QMimeData* mimeData, int regionIndex);
    void refreshNavigator();
    // Reads a collage project on the reader's thread; onProjectReaderFinished completes it.
    void openProject(const QString& path);
    // Asks for a collage project and opens it.
    void chooseProject();
    // Asks where to save the collage as a project and writes it there on the writer's thread;
    // onProjectWriterFinished reports the outcome.
    void saveProject();
    ProjectWriter* writeProject(const QString& path);
    // Photos or objects placed since the collage was last saved or opened as a project.
    bool hasUnsavedWork() const;
    // The closing question about unsaved work (save as a project, leave it, or keep it): true
    // when the work may go, having been saved when the user asked for that.
    bool mayReplaceWork(QWidget* widget);
    void hideRegionControls();

    // GraphicsEvent
    void onViewLeaveEvent(QEvent* event) override;
    void onViewZoomChanged(double zoom) override;
    void onSceneKeyEvent(QKeyEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    // ShareAction
    IMG::Image shareImage(QString* name) override;
    void pasteMimeData(const QMimeData* mimeData) override;

    // PrintAction
    int pageCount(QPrinter* printer) override;
    void preparePrint(int resolution, const QRect& pageRect) override;
    void paintPage(QPainter* painter, int page) override;
    void finishPrint() override;

public slots:
    void showToast(QString text);
    void loadFiles(QList<QString> fileList);
    void clear();
    void explorerImageDoubleClicked(QString path) override;
    void processMimeData(const QMimeData& mimeData, QString mode) override;
    void processMimeData(const QMimeData* mimeData);
    void visibilityChanged(bool visible) override;
    void created() override;
    void windowMinimized() override;
    bool confirmQuit(QWidget* widget) override;
    void onProjectReaderFinished(bool success, QString error);
    void onProjectWriterFinished(bool success, QString error);
    void onItemFrameMovementStarted();
    void onItemFrameMovementFinished();
    void onItemFrameMoved();
    void onItemControlHideRequested();
    void onItemControlStarted();
    void onItemControlFinished(int index);
    void onItemChanged();
    void onItemSizeChanged();
    void onItemImageChanged();
    void onItemTemplateChanged();
    void onObjectSelectionChanged(QList<EditorObjectItem*> itemList);
    void onFilterStarted(int regionIndex);
    void onFilterFinished(int regionIndex);
    void onFilterProgressChanged(int progress);
    void onZoomChanged(double zoom);
    void onViewSizeChanged();
    void onCurrentChanged(QModelIndex current, QModelIndex previous);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateNavigatorVisibility();
    void setSceneRectFromItem();
    QString chooseProjectPath();
    void markUnsaved();

    GraphicsView* m_view = nullptr;
    CollageGraphicsItem* m_item = nullptr;
    CollageRubberBand* m_rubberBand = nullptr;
    CollageRegionControlFrame* m_regionControlFrame = nullptr;
    ZoomNavigation* m_navigator = nullptr;
    CollageControlFrame* m_controlFrame = nullptr;
    CollageBottomFrame* m_bottomFrame = nullptr;
    EditorObjectControlItem* m_objectLayer = nullptr;
    CollageTemplateImageFilter* m_imageFilter = nullptr;
    int m_savedControlIndex = -1;
    bool m_unsaved = false;
    QImage m_printImage;
    QRect m_printRect;
};
