/*
 * Runs the collage page: it builds the view, the canvas item, the object layer and the control
 * frames, and passes signals between them. Photos and projects come in by drop, paste or dialog
 * and go to the item or to a ProjectReader; projects go out through a ProjectWriter, and both jobs
 * report back to a finished slot. The item's change signals set m_unsaved, refresh the navigator
 * and close the region controls. m_unsaved is cleared when a project has been loaded or written,
 * and decides with the canvas contents whether the user is asked before work is replaced. Printing
 * renders once into m_printImage, which paintPage then draws.
 */
#include "tools/collage/CollageWidget.h"

#include "browser/viewer/ClipboardServices.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/BareLayout.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/ZoomNavigation.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"
#include "editor/pagebase/EditorPanel.h"
#include "tools/batch/ToolTabPage.h"
#include "tools/collage/CollageBottomFrame.h"
#include "tools/collage/CollageControlFrame.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollageRegionControlFrame.h"
#include "tools/collage/CollageRubberBand.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateImageFilter.h"

#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Printing renders at no more than this many pixels on either side.
constexpr int PrintSideLimit = 20000;

} // namespace

// The parts are made in the order they need one another: the item before the rubber band that
// works on it, and the rubber band before the object layer that takes it as event handler.
// Registering as the view's event receiver comes last, because those handlers use m_rubberBand and
// m_objectLayer without a check. The control and bottom frames stay disabled until created().
CollageWidget::CollageWidget(QWidget* parent) : CommWidget(parent)
{
    m_view = new GraphicsView;
    m_view->setObjectName(QStringLiteral("tabWorkArea"));
    m_view->setAcceptDrops(true);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_view->setPanMode(false);
    m_view->setDropHintText(tr("dropphotohere"));
    m_view->showDropHint();

    m_item = new CollageGraphicsItem;
    m_view->scene()->addItem(m_item);
    m_view->centerOn(m_item);

    m_rubberBand = new CollageRubberBand(m_item, m_view);

    m_objectLayer = new EditorObjectControlItem(m_view);
    m_objectLayer->setEventHandler(m_rubberBand);
    m_objectLayer->setPos(0, 0);
    m_view->scene()->addItem(m_objectLayer);

    m_imageFilter = new CollageTemplateImageFilter(this);
    m_item->collageTemplate()->setImageFilter(m_imageFilter);

    m_regionControlFrame = new CollageRegionControlFrame(this, m_view, m_item, m_view);
    m_regionControlFrame->setImageFilter(m_imageFilter);
    m_regionControlFrame->hide();

    m_controlFrame = new CollageControlFrame(this);
    m_controlFrame->setEnabled(false);
    m_bottomFrame = new CollageBottomFrame(this, m_view, this);
    m_bottomFrame->setEnabled(false);
    connect(m_controlFrame, &CollageControlFrame::contextMenuRequested, m_bottomFrame,
            &CollageBottomFrame::triggerMoreMenu);

    auto* side = bareLayout(new QVBoxLayout);
    side->addWidget(m_controlFrame, 1);
    auto* row = bareLayout(new QHBoxLayout);
    row->addWidget(m_view);
    row->addLayout(side);
    auto* outer = bareLayout(new QVBoxLayout(this));
    outer->addLayout(row);
    outer->addWidget(m_bottomFrame);

    m_navigator = new ZoomNavigation(m_view);
    m_navigator->setNavigatorSize(QSize(130, 130));

    connect(m_rubberBand, &CollageRubberBand::frameMovementStarted, this, &CollageWidget::onItemFrameMovementStarted);
    connect(m_rubberBand, &CollageRubberBand::frameMovementFinished, this,
            &CollageWidget::onItemFrameMovementFinished);
    connect(m_rubberBand, &CollageRubberBand::frameMoved, this, &CollageWidget::onItemFrameMoved);
    connect(m_rubberBand, &CollageRubberBand::controlHideRequested, this, &CollageWidget::onItemControlHideRequested);
    connect(m_rubberBand, &CollageRubberBand::controlStarted, this, &CollageWidget::onItemControlStarted);
    connect(m_rubberBand, &CollageRubberBand::controlFinished, this, &CollageWidget::onItemControlFinished);
    connect(m_item, &CollageGraphicsItem::changed, this, &CollageWidget::onItemChanged);
    connect(m_item, &CollageGraphicsItem::sizeChanged, this, &CollageWidget::onItemSizeChanged);
    connect(m_item, &CollageGraphicsItem::imageChanged, this, &CollageWidget::onItemImageChanged);
    connect(m_item, &CollageGraphicsItem::templateChanged, this, &CollageWidget::onItemTemplateChanged);
    // Photos are decoded off the GUI thread: the page's busy overlay shows while they come.
    // Told once the loader's round is over, without waiting: the photos after it keep coming in.
    connect(
        m_item, &CollageGraphicsItem::photoRefused, this,
        [this](const QString& path, const QString& why) {
            auto* box = new QMessageBox(QMessageBox::NoIcon, QString(),
                                        tr("msg/notadded").arg(QFileInfo(path).fileName()) + QLatin1Char('\n') + why,
                                        QMessageBox::Ok, this);
            box->setObjectName(QStringLiteral("collagePhotoRefusedBox"));
            // open() returns at once, so the box must live on the heap and delete itself when the
            // user closes it.
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        },
        Qt::QueuedConnection);
    connect(m_item, &CollageGraphicsItem::busyChanged, this, [this](bool busy) {
        if (busy)
            showWaiting(false, 500);
        else
            hideWaiting();
    });
    connect(m_item, &CollageGraphicsItem::requestEnterFastMode, m_view, &GraphicsView::enterFastMode);
    connect(m_item, &CollageGraphicsItem::requestLeaveFastMode, m_view, &GraphicsView::leaveFastMode);
    connect(m_objectLayer, &EditorObjectControlItem::selectionChanged, this, &CollageWidget::onObjectSelectionChanged);
    connect(m_objectLayer, &EditorObjectControlItem::stateChanged, this, &CollageWidget::markUnsaved);
    connect(m_objectLayer, &EditorObjectControlItem::countChanged, this, &CollageWidget::markUnsaved);
    connect(m_imageFilter, &CollageTemplateImageFilter::filterStarted, this, &CollageWidget::onFilterStarted);
    connect(m_imageFilter, &CollageTemplateImageFilter::filterFinished, this, &CollageWidget::onFilterFinished);
    connect(m_imageFilter, &CollageTemplateImageFilter::filterProgressChanged, this,
            &CollageWidget::onFilterProgressChanged);
    connect(m_view, &GraphicsView::zoomChanged, this, &CollageWidget::onZoomChanged);
    connect(m_view, &GraphicsView::viewSizeChanged, this, &CollageWidget::onViewSizeChanged);
    connect(m_view, &GraphicsView::visualRectChanged, m_navigator, &ZoomNavigation::setClipRect);
    connect(m_view, &GraphicsView::fastModeChanged, m_objectLayer, &EditorObjectControlItem::setFastMode);
    connect(m_navigator, &ZoomNavigation::dragStarted, m_view, &GraphicsView::enterFastMode);
    connect(m_navigator, &ZoomNavigation::dragFinished, m_view, &GraphicsView::leaveFastMode);
    connect(m_navigator, &ZoomNavigation::clipChanged, m_view, &GraphicsView::setVisualRect);
    // Zoom runs in a circle: the bottom frame sets the view here, and the view's zoomChanged comes
    // back through onZoomChanged to set the bottom frame, so the two agree whichever of them
    // started the change.
    connect(m_bottomFrame, &CollageBottomFrame::zoomChanged, m_view, &GraphicsView::setZoom);
    connect(m_bottomFrame, &CollageBottomFrame::zoomPressed, m_view, &GraphicsView::enterFastMode);
    connect(m_bottomFrame, &CollageBottomFrame::zoomReleased, m_view, &GraphicsView::leaveFastMode);
    connect(m_bottomFrame, &CollageBottomFrame::rotateRequested, this, &CollageWidget::rotateCollage);
    connect(m_bottomFrame, &CollageBottomFrame::flipRequested, this, &CollageWidget::flipCollage);
    connect(m_bottomFrame, &CollageBottomFrame::saveRequested, this, &CollageWidget::saveCollage);
    connect(m_bottomFrame, &CollageBottomFrame::printRequested, this, &CollageWidget::printCollage);
    connect(m_bottomFrame, &CollageBottomFrame::clearRequested, this, &CollageWidget::clear);
    connect(m_bottomFrame, &CollageBottomFrame::loadFilesRequested, this, &CollageWidget::loadFiles);
    connect(m_bottomFrame, &CollageBottomFrame::loadProjectRequested, this, &CollageWidget::chooseProject);
    connect(m_bottomFrame, &CollageBottomFrame::saveProjectRequested, this, &CollageWidget::saveProject);
    connect(m_bottomFrame, &CollageBottomFrame::hideControlRequested, this, &CollageWidget::hideRegionControls);

    m_objectLayer->activate();
    m_view->setGraphicsEvent(this);
}

CollageWidget::~CollageWidget()
{
    // A region filter step still running needs the filter's workers; wait while the page is whole.
    if (m_imageFilter)
        m_imageFilter->waitForRun();
    // The scene goes with the view; the handlers it calls must not outlive the page's parts.
    if (m_view)
        m_view->setGraphicsEvent(nullptr);
}

// ---- commands ----

void CollageWidget::showToast(QString text)
{
    CoToastHolder::postMessage(CoToastHolder::anchorPoint(m_view), text, true, 0);
}

void CollageWidget::loadFiles(QList<QString> fileList)
{
    // The -1 stands in place of a region index, as files loaded this way have no drop position.
    // The other callers without a position pass it too.
    m_item->loadPhotoFiles(-1, fileList);
}

void CollageWidget::clear()
{
    // Ignored while the waiting overlay is up, so photos are not cleared in the middle of a
    // running job.
    if (isWaiting())
        return;
    m_item->clearPhotos();
}

void CollageWidget::explorerImageDoubleClicked(QString path)
{
    m_item->loadPhotoFile(-1, path);
}

void CollageWidget::processMimeData(const QMimeData& mimeData, QString mode)
{
    Q_UNUSED(mode)
    handleMimeData(&mimeData, -1);
}

void CollageWidget::processMimeData(const QMimeData* mimeData)
{
    if (mimeData)
        processMimeData(*mimeData, QString());
}

void CollageWidget::rotateCollage(int direction)
{
    m_item->rotate(direction);
}

void CollageWidget::flipCollage(bool horizontal)
{
    m_item->flip(horizontal);
}

void CollageWidget::saveCollage()
{
    m_controlFrame->saveCollage();
}

void CollageWidget::printCollage()
{
    PrintAction::print(this, this);
}

void CollageWidget::handleMimeData(const QMimeData* mimeData, int regionIndex)
{
    if (!mimeData)
        return;
    const QList<QUrl> urls = mimeData->urls();
    // Only a single local file counts as a project, and the suffix must match in case. Two dropped
    // files go the photo way even if one of them ends in dmxcol.
    if (urls.size() == 1 && urls.first().isLocalFile()
        && QFileInfo(urls.first().toLocalFile()).suffix() == QLatin1String("dmxcol")) {
        openProject(urls.first().toLocalFile());
        return;
    }
    QStringList files;
    QImage image;
    QString name;
    parseMimeData(mimeData, files, image, name);
    // Files win over a bare image when the data offers both, so the picture is not added twice.
    if (!files.isEmpty())
        m_item->loadPhotoFiles(regionIndex, files);
    else if (!image.isNull())
        m_item->setPhotoAt(regionIndex, image);
}

void CollageWidget::chooseProject()
{
    const QString key = QStringLiteral("Collage/ProjectPath");
    const QString folder = CoConfigStore::value(key, picturesPath()).toString();
    const QString path =
        QFileDialog::getOpenFileName(this, QString(), folder, QStringLiteral("Collage Project (*.dmxcol)"));
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, even if the user then cancels at the
    // question on unsaved work. The save dialog shares this key and opens in the same folder.
    CoConfigStore::setValue(key, QFileInfo(path).absolutePath());
    // The project replaces the photos and objects: unsaved ones pass the closing question first.
    if (mayReplaceWork(window()))
        openProject(path);
}

QString CollageWidget::chooseProjectPath()
{
    // Gives an empty path on cancel. A name with another ending keeps it and gets the project
    // suffix after it: "trip.png" becomes "trip.png.dmxcol".
    const QString key = QStringLiteral("Collage/ProjectPath");
    const QString folder = CoConfigStore::value(key, picturesPath()).toString();
    QString path = QFileDialog::getSaveFileName(this, QString(), QDir(folder).filePath(QStringLiteral("collage.dmxcol")),
                                                QStringLiteral("Collage Project (*.dmxcol)"));
    if (path.isEmpty())
        return path;
    // Only a ".dmxcol" file opens as a project again, by drop or by the open dialog.
    if (QFileInfo(path).suffix() != QLatin1String("dmxcol"))
        path += QStringLiteral(".dmxcol");
    CoConfigStore::setValue(key, QFileInfo(path).absolutePath());
    return path;
}

void CollageWidget::saveProject()
{
    const QString path = chooseProjectPath();
    if (!path.isEmpty())
        writeProject(path);
}

ProjectWriter* CollageWidget::writeProject(const QString& path)
{
    // Returns while the writing is still going on. The writer is handed back so that
    // mayReplaceWork can wait for its finished signal; other callers leave the rest to
    // onProjectWriterFinished.
    auto* writer = new ProjectWriter(this);
    writer->setVerifyReopens(true);
    connect(writer, &ProjectWriter::finished, this, &CollageWidget::onProjectWriterFinished);
    connect(writer, &ProjectWriter::progressChanged, this, &CollageWidget::setWaitingProgress);
    // The photos of the map become the writer's picture entries, encoded on its thread.
    writer->addJson(QStringLiteral("dmxcol.json"), m_controlFrame->projectMap());
    // True is passed for the jobs whose progress is fed to setWaitingProgress, here and in
    // onFilterStarted; the loading of photos and projects passes false.
    showWaiting(true, 500);
    writer->writeAsync(path);
    return writer;
}

bool CollageWidget::hasUnsavedWork() const
{
    // The flag alone is not enough: taking the last photo away also sets it, yet an empty canvas
    // without objects leaves nothing to lose, so the user is not asked.
    if (!m_unsaved)
        return false;
    if (!m_objectLayer->allObjects().isEmpty())
        return true;
    if (CollageTemplate* live = m_item->collageTemplate()) {
        for (const CollageTemplateRegion* region : live->regions()) {
            if (region->holder.hasPhoto())
                return true;
        }
    }
    return false;
}

void CollageWidget::markUnsaved()
{
    m_unsaved = true;
}

bool CollageWidget::confirmQuit(QWidget* widget)
{
    return mayReplaceWork(widget);
}

// True means that the caller may go on and discard the canvas: nothing was unsaved, the user chose
// No, or the project was written. Cancel, a dismissed file dialog and a failed write all give
// false.
bool CollageWidget::mayReplaceWork(QWidget* widget)
{
    // Photos given a moment ago are still being decoded: they are the user's work too, and a
    // project saved now would lack them.
    m_item->waitForPhotos();
    // The canvas settings live on in the settings store; the photos and objects only here.
    if (!hasUnsavedWork())
        return true;
    EditorPanel::rejectVisiblePanels();
    QMimeData empty;
    // Asks for the collage tab to be brought up, so the user sees the work in question while
    // answering, even when the request came from another tab.
    emit tabRequested(QStringLiteral("collage"), empty, QString());
    const auto answer = QMessageBox::warning(widget, tr("collage/title"), tr("save/querycollage"),
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Yes);
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    const QString path = chooseProjectPath();
    if (path.isEmpty())
        return false;
    // The window ends only once the project is on disk; a failed write keeps it open.
    bool saved = false;
    // The local loop keeps events running while this function waits, which the writer needs to
    // deliver its progress and its end. The lambda may hold saved and loop by reference because
    // exec() does not return before quit().
    QEventLoop loop;
    ProjectWriter* writer = writeProject(path);
    // onProjectWriterFinished was connected earlier, in writeProject, and so runs first: m_unsaved
    // is already cleared, or the failure box already closed, when the loop ends.
    connect(writer, &ProjectWriter::finished, &loop, [&saved, &loop](bool success, QString) {
        saved = success;
        loop.quit();
    });
    loop.exec();
    return saved;
}

void CollageWidget::openProject(const QString& path)
{
    // Returns before anything is read. The canvas changes only in onProjectReaderFinished, so a
    // file that can't be read leaves the present collage in place.
    auto* reader = new ProjectReader(this);
    connect(reader, &ProjectReader::finished, this, &CollageWidget::onProjectReaderFinished);
    showWaiting(false, 500);
    reader->readAsync(path);
}

// ---- lifecycle ----

void CollageWidget::setSceneRectFromItem()
{
    m_view->setSceneRectWithMargin(m_item->boundingRect());
}

void CollageWidget::created()
{
    // The steps build on one another: the scene rect comes from the item, the zoom range follows,
    // and only then is fitZoom() read. onItemSizeChanged keeps the same order.
    setSceneRectFromItem();
    m_objectLayer->setImageRect(m_item->boundingRect());
    ToolTabPage::updateZoomRange(m_bottomFrame, m_view);
    m_view->setZoom(m_bottomFrame->fitZoom());
    refreshNavigator();
    updateNavigatorVisibility();
    m_view->setDropHintVisible(false);
    m_controlFrame->setEnabled(true);
    m_bottomFrame->setEnabled(true);
}

void CollageWidget::visibilityChanged(bool visible)
{
    if (!visible)
        EditorPanel::rejectVisiblePanels();
    m_controlFrame->processVisibilityChange(visible);
}

void CollageWidget::windowMinimized()
{
    m_objectLayer->clearSelection();
}

bool CollageWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Two objects are watched. A resize of the view moves the navigator along and is then passed
    // on; drags and drops are taken from the viewport, and true keeps them from being handled a
    // second time.
    if (watched == m_view) {
        if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            m_navigator->moveTo(size.width(), size.height());
        }
        return CommWidget::eventFilter(watched, event);
    }
    if (watched == m_view->viewport()) {
        if (ToolTabPage::acceptDrag(event))
            return true;
        if (QDropEvent* drop = ToolTabPage::acceptDrop(event)) {
            // The drop position is in viewport coordinates, which is what mapToScene expects. This
            // is the one way in that gives handleMimeData the region under the pointer.
            const int region = m_item->regionAt(m_view->mapToScene(drop->pos()));
            handleMimeData(drop->mimeData(), region);
            return true;
        }
    }
    return CommWidget::eventFilter(watched, event);
}

// ---- project reader and writer ----

void CollageWidget::onProjectReaderFinished(bool success, QString error)
{
    // Relies on sender(), so it has to be reached through the reader's signal and not by a direct
    // call. The overlay goes first, before a message box can open over it.
    hideWaiting();
    auto* reader = ToolTabPage::takeFinishedJob<ProjectReader>(sender());
    if (!reader)
        return;
    QVariantMap project;
    // A photo refused for the cap would leave its cell empty: the project is refused.
    if (success && reader->readJson(QStringLiteral("dmxcol.json"), project) && !reader->pastPixelCap()
        && m_controlFrame->applyProject(project)) {
        // Cleared after applyProject and not before, because change signals raised while the
        // project is applied set the flag through markUnsaved.
        m_unsaved = false;
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), ToolTabPage::failureText(tr("msg/failedtoload"), error),
                    QMessageBox::Ok, this);
    box.exec();
}

void CollageWidget::onProjectWriterFinished(bool success, QString error)
{
    hideWaiting();
    auto* writer = ToolTabPage::takeFinishedJob<ProjectWriter>(sender());
    if (!writer)
        return;
    // A failed write leaves m_unsaved set, so the question comes again at the next attempt to
    // close or replace the collage.
    if (success) {
        m_unsaved = false;
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), ToolTabPage::failureText(tr("msg/failedtosave"), error),
                    QMessageBox::Ok, this);
    box.exec();
}

// ---- canvas notices ----

void CollageWidget::hideRegionControls()
{
    m_regionControlFrame->hideControl();
}

void CollageWidget::onItemFrameMovementStarted()
{
    hideRegionControls();
}

void CollageWidget::onItemFrameMovementFinished()
{
    refreshNavigator();
}

void CollageWidget::onItemFrameMoved()
{
    // Repaints the canvas alone during the move. The navigator would need a full render for each
    // step, so it waits for onItemFrameMovementFinished.
    m_item->update(m_item->boundingRect());
}

void CollageWidget::onItemControlHideRequested()
{
    hideRegionControls();
}

void CollageWidget::onItemControlStarted()
{
    // The index is read before the controls are hidden, so that onItemControlFinished can tell
    // which region they belonged to.
    m_savedControlIndex = m_regionControlFrame->currentIndex();
    hideRegionControls();
}

void CollageWidget::onItemControlFinished(int index)
{
    // Makes a second click on the same region close its controls. If they were open for region 2,
    // finishing on 2 leaves them hidden, while finishing on 3 opens them there.
    if (index != m_savedControlIndex)
        m_regionControlFrame->showControl(index);
    m_savedControlIndex = -1;
}

void CollageWidget::onItemChanged()
{
    markUnsaved();
    refreshNavigator();
    hideRegionControls();
}

void CollageWidget::onItemSizeChanged()
{
    // Has to be read before the scene rect and zoom range change, since both belong to the old
    // size. A view that showed the whole collage goes on doing so; otherwise the bottom frame's
    // zoom is applied again. Unlike the other item slots this one does not mark unsaved work, as
    // canvas settings are kept in the settings store.
    const bool fitted = m_bottomFrame->isViewAtFitZoom(m_view);
    setSceneRectFromItem();
    m_objectLayer->setImageRect(m_item->boundingRect());
    ToolTabPage::updateZoomRange(m_bottomFrame, m_view);
    m_view->setZoom(fitted ? m_bottomFrame->fitZoom() : m_bottomFrame->zoom());
    refreshNavigator();
    hideRegionControls();
}

void CollageWidget::onItemImageChanged()
{
    markUnsaved();
    // A changed photo resets the rubber band's indexes, a changed template its size; without this
    // it could go on working with values from before the change.
    m_rubberBand->resetIndexes();
    refreshNavigator();
    hideRegionControls();
}

void CollageWidget::onItemTemplateChanged()
{
    markUnsaved();
    m_rubberBand->resetSize();
    refreshNavigator();
    hideRegionControls();
}

void CollageWidget::onObjectSelectionChanged(QList<EditorObjectItem*> itemList)
{
    // An emptied selection leaves the region controls alone, so deselecting an object does not
    // close them.
    if (!itemList.isEmpty())
        hideRegionControls();
}

void CollageWidget::onFilterStarted(int regionIndex)
{
    Q_UNUSED(regionIndex)
    showWaiting(true, 500);
}

void CollageWidget::onFilterFinished(int regionIndex)
{
    Q_UNUSED(regionIndex)
    hideWaiting();
    // The filter changes a region's picture without the item's own signals being involved here, so
    // the repaint is asked for directly.
    m_item->update(m_item->boundingRect());
}

void CollageWidget::onFilterProgressChanged(int progress)
{
    setWaitingProgress(progress);
}

void CollageWidget::onZoomChanged(double zoom)
{
    setSceneRectFromItem();
    m_bottomFrame->setZoom(zoom);
    updateNavigatorVisibility();
    hideRegionControls();
}

void CollageWidget::onViewSizeChanged()
{
    ToolTabPage::followViewSize(m_bottomFrame, m_view);
    updateNavigatorVisibility();
    hideRegionControls();
}

void CollageWidget::onCurrentChanged(QModelIndex current, QModelIndex previous)
{
    Q_UNUSED(current)
    Q_UNUSED(previous)
}

// ---- navigator ----

void CollageWidget::updateNavigatorVisibility()
{
    // The navigator is of use only when part of the scene lies outside the view, so it is hidden
    // once everything fits.
    m_navigator->setVisible(!m_view->isSceneFullyVisible());
}

void CollageWidget::refreshNavigator()
{
    // Only the collage itself: objects, the rubber band and the region controls stay out.
    QGraphicsScene scene(m_view->sceneRect());
    // The scene owns the clone and deletes it on return, and the live item stays in the view's
    // scene, since an item can belong to just one. Giving this scene the view's rect makes
    // visualRect() mean the same place in both.
    scene.addItem(m_item->clone());
    m_navigator->renderScene(&scene, m_view->visualRect(),
                             m_view->renderHints().testFlag(QPainter::SmoothPixmapTransform));
}

// ---- GraphicsEvent ----

void CollageWidget::onViewLeaveEvent(QEvent* event)
{
    Q_UNUSED(event)
    m_rubberBand->setMouseInside(false);
    m_rubberBand->update();
}

void CollageWidget::onViewZoomChanged(double zoom)
{
    // Both draw over the canvas and are told the zoom here, apart from the bottom frame, which
    // learns it in onZoomChanged.
    m_rubberBand->setZoom(zoom);
    m_objectLayer->setZoom(zoom);
}

void CollageWidget::onSceneKeyEvent(QKeyEvent* event)
{
    ToolTabPage::sendKeyEvent(m_objectLayer, event);
}

void CollageWidget::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    ToolTabPage::sendMouseEvent(m_objectLayer, event);
}

// ---- ShareAction ----

IMG::Image CollageWidget::shareImage(QString* name)
{
    // Cleared first, so a failed render leaves the caller with an empty name beside the empty
    // image.
    if (name)
        name->clear();
    QImage image;
    // With the region controls open, the region they belong to is shared; otherwise, or if that
    // region gives no image, the whole collage is. The name is the same in both cases.
    if (m_regionControlFrame->isVisible())
        image = m_controlFrame->regionImage(m_regionControlFrame->currentIndex());
    if (image.isNull())
        image = m_controlFrame->renderCollage();
    if (!image.isNull() && name)
        *name = QStringLiteral("collage.png");
    return image.isNull() ? IMG::Image() : IMG::Image(image);
}

void CollageWidget::pasteMimeData(const QMimeData* mimeData)
{
    if (isWaiting())
        return;
    processMimeData(mimeData);
}

// ---- PrintAction ----

int CollageWidget::pageCount(QPrinter* printer)
{
    Q_UNUSED(printer)
    return 1;
}

void CollageWidget::preparePrint(int resolution, const QRect& pageRect)
{
    Q_UNUSED(resolution)
    QSize target = pageRect.size();
    bool scaled = false;
    // Limits the memory the print image can take while keeping the page's proportions: a page of
    // 30000 x 15000 becomes 20000 x 10000, and the flag has the result enlarged again when it is
    // placed.
    if (target.width() > PrintSideLimit || target.height() > PrintSideLimit) {
        target.scale(PrintSideLimit, PrintSideLimit, Qt::KeepAspectRatio);
        scaled = true;
    }
    const QSize canvas = m_item->canvasSize();
    // The factor that fits the canvas inside the target. A canvas of 800 x 600 on a page of 2400 x
    // 3000 gives min(3, 5) = 3 and a print size of 2400 x 1800. The lower bounds of 1 avoid a
    // division by zero and a side of no pixels.
    const double a = std::min(double(target.width()) / std::max(1, canvas.width()),
                              double(target.height()) / std::max(1, canvas.height()));
    const QSize printSize(std::max(1, int(canvas.width() * a)), std::max(1, int(canvas.height() * a)));

    CollageTemplate layout;
    // A copy is resized, so the collage on screen keeps its size, and the photos are framed anew
    // for the print size instead of a screen image being enlarged.
    layout.copyFrom(m_item->collageTemplate());
    layout.setSize(printSize);
    const QRect r = layout.boundingRect().toRect();
    // An empty size would give a null image, hence at least 1 x 1. A null image after this means
    // that the memory was not to be had, and paintPage then draws nothing.
    m_printImage = QImage(r.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    if (m_printImage.isNull()) {
        m_printRect = QRect();
        return;
    }
    m_printImage.fill(Qt::transparent);
    {
        QPainter painter(&m_printImage);
        painter.translate(-r.left(), -r.top());
        // The template's paint changes the painter's opacity, so its state is put back before the
        // objects are drawn over the photos.
        painter.save();
        layout.paint(&painter, false);
        painter.restore();
        m_objectLayer->paintObjectsScaled(&painter, a, QRectF(r));
    }

    const int iw = m_printImage.width();
    const int ih = m_printImage.height();
    if (scaled) {
        // Fits the reduced image back onto the real page. A 10000 x 10000 image on the 30000 x
        // 15000 page gets o = 1.5 and is drawn 15000 x 15000, starting 7500 from the left.
        const double o = std::min(double(pageRect.width()) / iw, double(pageRect.height()) / ih);
        m_printRect = QRectF(pageRect.left() + (pageRect.width() - iw * o) * 0.5,
                             pageRect.top() + (pageRect.height() - ih * o) * 0.5, iw * o, ih * o)
                          .toRect();
    } else {
        // Here the image was made for this page and is drawn pixel for pixel, only centred: 2400 x
        // 1800 on 2400 x 3000 starts 600 from the top.
        m_printRect = QRect(pageRect.left() + (pageRect.width() - iw) / 2,
                            pageRect.top() + (pageRect.height() - ih) / 2, iw, ih);
    }
}

void CollageWidget::paintPage(QPainter* painter, int page)
{
    // Pages count from 1 and there is just the one. preparePrint must have run before, as it sets
    // both the image and its place.
    if (page != 1 || !painter || m_printImage.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(m_printRect, m_printImage);
}

void CollageWidget::finishPrint()
{
    // Frees the print image, which can be very large. The rectangle may stay, since paintPage
    // checks the image first.
    m_printImage = QImage();
}
