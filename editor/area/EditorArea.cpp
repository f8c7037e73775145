/*
 * Builds the editor's central work area and links its view, scene items, zoom control, document
 * and surrounding bars. A new picture enters through setImage, which either swaps it in at once or
 * wipes it in with an animation, and both ways end by refreshing the grid and the navigator.
 * Changed bounds go through applySceneRect, which sets the scene rectangle, recomputes the zoom
 * range and then sets the zoom, in that order; zoom changes made in the view come back through
 * onZoomChanged. The document arrives later through setDocument, and until then undo, redo, revert
 * and the saves do nothing.
 */
#include "editor/area/EditorArea.h"
#include "editor/area/EditorAreaDocument.h"
#include "editor/area/EditorAreaParts.h"

#include "editor/core/HistoryManager.h"
#include "common/desktop/DevicePixelRatio.h"
#include "editor/docking/EditorDockFrame.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pages/CommWidget.h"
#include "browser/viewer/ImageInfoDialog.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/scene/GraphicsImageCompareItem.h"
#include "editor/scene/grid/EditorGridItem.h"
#include "common/pickers/CoColorMagnifier.h"
#include "editor/mask/EditorMaskItem.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/ZoomNavigation.h"
#include "common/widgets/ZoomSlider.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGraphicsItemGroup>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QMovie>
#include <QPropertyAnimation>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
const QString GridIdKey = QStringLiteral("Editor/GridId");
const QString GridKey = QStringLiteral("Editor/Grid");
// Default handed to the store so that an id that was never stored differs from a stored empty one.
// The empty id is a real choice, no grid, and must not fall back to the older on/off setting.
const QString NeverStored = QStringLiteral("DIRTY");
const char* const LabelStyle = "border-radius: 3px; padding: 3px; background-color: rgba( 0, 0, 0, 64 ); color: #ffffff;";
const char* const SplitLabelStyle = "padding: 3px; background-color: rgba( 0, 0, 0, 64 ); color: #ffffff;";

// Looks the key up under an empty translation context. Qt returns the key itself when no
// translation is loaded, so a missing entry shows as its raw key.
QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}
} // namespace

// The order of construction matters: the view and image item come first because the brush layer,
// labels, splitter and navigator take them as arguments. Handlers such as onZoomChanged use the
// grid, the slider and the labels without null checks, so those exist before the handlers are
// connected.
EditorArea::EditorArea(CommWidget* page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
{
    // View.
    m_view = new GraphicsView(this);
    m_view->setObjectName(QStringLiteral("tabWorkArea"));
    m_view->setAcceptDrops(true);
    m_view->installEventFilter(this);
    // Both the view and its viewport are watched: the view's resize drives placeViewChildren,
    // while drag and drop events of a scroll area arrive at the viewport.
    m_view->viewport()->installEventFilter(this);
    // The link targets come back as plain strings in onDropHintLinkActivated, which compares them
    // literally, so a target changed here must be changed there too.
    m_view->setDropHintText(QStringLiteral("<p style=\"line-height:130%\">") + text("dropphotohere") +
                            QStringLiteral("<br/>") +
                            QStringLiteral("<a href=\"dmx://open\">%1</a>").arg(text("editor/open")) +
                            QStringLiteral("&nbsp;&nbsp;") +
                            QStringLiteral("<a href=\"dmx://new\">%1</a>").arg(text("editor/new")) +
                            QStringLiteral("&nbsp;&nbsp;") +
                            QStringLiteral("<a href=\"dmx://moremenu\">%1...</a>").arg(text("moremenu")) +
                            QStringLiteral("</p>"));

    // Scene items.
    QGraphicsScene* scene = m_view->scene();
    // addItem passes ownership to the scene, which is why the destructor deletes none of these
    // items.
    m_imageItem = new EditorImageItem;
    scene->addItem(m_imageItem);
    m_view->centerOn(m_imageItem);
    m_compareItem = new GraphicsImageCompareItem;
    m_compareItem->hide();
    scene->addItem(m_compareItem);
    m_overlayGroup = new QGraphicsItemGroup;
    m_overlayGroup->setPos(0, 0);
    scene->addItem(m_overlayGroup);
    m_gridItem = new EditorGridItem;
    m_gridItem->hide();
    scene->addItem(m_gridItem);
    m_maskItem = new EditorMaskItem(m_view);
    scene->addItem(m_maskItem);
    m_parts = EditorAreaParts::make(this);
    m_brushControlItem = m_parts->makeBrushLayer(m_view, m_imageItem);
    m_objectItem = new EditorObjectControlItem(m_view);
    // Magnifiers read the photo through a holder that follows the image item.
    m_objectItem->setImageHolder(EditorImageItem::createImageHolder(m_imageItem, this));
    m_objectItem->setPos(0, 0);
    scene->addItem(m_objectItem);
    connect(m_view, &GraphicsView::fastModeChanged, m_objectItem, &EditorObjectControlItem::setFastMode);
    connect(m_view, &GraphicsView::zoomChanged, m_objectItem, &EditorObjectControlItem::setZoom);
    // Pictures objects read on a pool thread (a project, a paste) show the busy ring meanwhile.
    // A frame's picture, and a shape drawing that is none of the program's own, are read on a
    // pool thread behind the same ring.
    m_imageItem->setFrameOnWorker(true);
    // Both signals carry a busy flag and share one handler. When the work ends the navigator is
    // rendered again, since its miniature is a copy that does not follow later changes of the
    // image item.
    for (auto signal : {&EditorImageItem::frameDrawingChanged, &EditorImageItem::shapeReadingChanged}) {
        connect(m_imageItem, signal, this, [this](bool busy) {
            if (busy) {
                showWaiting(false, 500);
            } else {
                hideWaiting();
                updateNavigator();
            }
        });
    }
    // No navigator refresh is needed here: the miniature holds a clone of the photo or of the
    // compare item, and the object layer is a separate scene item.
    connect(m_objectItem, &EditorObjectControlItem::readingChanged, this, [this](bool reading) {
        if (reading)
            showWaiting(false, 500);
        else
            hideWaiting();
    });

    // Grid: the older on/off setting decides while no grid id was ever stored.
    QString gridId = CoConfigStore::value(GridIdKey, NeverStored).toString();
    if (gridId == NeverStored)
        gridId = CoConfigStore::value(GridKey, false).toBool() ? EditorGridItem::defaultGridId() : QString();
    m_gridItem->setGridId(gridId);

    m_history = new HistoryManager(this);

    // Frames.
    m_centreFrame = new QFrame(this);
    auto* centreLayout = new QHBoxLayout(m_centreFrame);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    m_leftFrame = new QFrame(m_centreFrame);
    auto* leftLayout = new QVBoxLayout(m_leftFrame);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_dockFrame = new EditorDockFrame(m_centreFrame);
    m_dockFrame->hide();
    // The bar is made before its pieces are fetched. The slider pointer is used without a null
    // check by the zoom methods below.
    m_bottomFrame = m_parts->makeBottomBar();
    m_bottomBar = m_parts->bottomBar();
    m_zoomSlider = m_parts->zoomSlider();
    // The bar's file menu hangs from this button; it stays enabled while no photo is open.
    m_moreMenuButton = m_parts->moreButton();
    centreLayout->addWidget(m_leftFrame);
    centreLayout->addWidget(m_view, 1);
    m_sideWidget = m_parts->makeSideMenu();
    m_sideFrame = m_parts->sideMenu();
    centreLayout->addWidget(m_sideWidget);
    centreLayout->addWidget(m_dockFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_topRow = new QFrame(this);
    m_topRow->setObjectName(QStringLiteral("editorTopRow"));
    auto* topLayout = new QVBoxLayout(m_topRow);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    m_topRow->installEventFilter(this);
    layout->addWidget(m_topRow);
    layout->addWidget(m_centreFrame, 1);
    layout->addWidget(m_bottomFrame);

    // Split divider over the view.
    m_splitter = new QSplitter(m_view);
    m_splitter->setStyleSheet(QStringLiteral("background: transparent;"));
    m_splitter->setCursor(Qt::OpenHandCursor);
    // The panes are only spacers. Being transparent for mouse events, they let presses and moves
    // over them go to the splitter itself, where eventFilter passes them on to the viewport. The
    // minimum width of 50 and the ban on collapsing keep the divider at least 50 pixels from
    // either edge.
    for (int i = 0; i < 2; ++i) {
        auto* pane = new QWidget(m_splitter);
        pane->setAttribute(Qt::WA_TransparentForMouseEvents);
        pane->setMinimumWidth(50);
        pane->setStyleSheet(QStringLiteral("background: transparent;"));
        m_splitter->addWidget(pane);
        m_splitter->setCollapsible(i, false);
    }
    m_splitter->setProperty("_handleVisible", true);
    m_splitter->hide();
    m_splitter->setMouseTracking(true);
    m_splitter->setAcceptDrops(true);
    m_splitter->installEventFilter(this);

    // Navigator in the bottom-left corner of the view.
    m_navigator = new ZoomNavigation(m_view);
    m_navigator->setNavigatorSize(QSize(130, 130));
    m_navigator->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_navigator->hide();

    // Labels.
    m_compareLabel = new QLabel(m_view);
    m_compareLabel->setStyleSheet(QLatin1String(LabelStyle));
    m_draftLabel = new QLabel(text("zoom/draft"), m_view);
    m_draftLabel->setStyleSheet(QLatin1String(LabelStyle));
    m_beforeLabel = new QLabel(text("before"), m_view);
    m_beforeLabel->setStyleSheet(QLatin1String(SplitLabelStyle));
    m_afterLabel = new QLabel(text("after"), m_view);
    m_afterLabel->setStyleSheet(QLatin1String(SplitLabelStyle));
    // These labels sit in no layout, so they need a real size before anything is centred or
    // aligned by their width.
    for (QLabel* label : {m_compareLabel, m_draftLabel, m_beforeLabel, m_afterLabel}) {
        label->adjustSize();
        label->hide();
    }

    // Histogram box of the filter pages, kept in the view's bottom-right corner, left of an open
    // page that stands over the view, as either changes size.
    m_histogramFrame = m_parts->makeHistogram(m_view);
    m_histogramBox = m_parts->histogramBox();
    if (m_histogramBox)
        m_histogramBox->installEventFilter(this);

    m_colorMagnifier = new CoColorMagnifier(m_view);
    m_colorMagnifier->hide();

    // Preloader.
    m_preloaderLabel = new QLabel(m_view);
    const QString gif = themeImagePath(QStringLiteral("editor_preloader.gif"));
    const QSize gifSize = gif.isEmpty() ? QSize() : ResourcePicture::size(gif);
    // The sheet pins the label to the picture's exact size. With no picture the size is QSize(),
    // which is -1 by -1, and qMax turns that into 0 so the sheet holds no negative lengths.
    m_preloaderLabel->setStyleSheet(
        QStringLiteral("border: none; padding: 0px; margin: 0px; background: transparent; min-width: %1px; "
                       "max-width: %1px; min-height: %2px; max-height: %2px;")
            .arg(qMax(0, gifSize.width()))
            .arg(qMax(0, gifSize.height())));
    m_preloaderMovie = ResourcePicture::movie(gif, this);
    m_preloaderLabel->setMovie(m_preloaderMovie);
    m_preloaderLabel->hide();
    // Hiding is delayed by 10 ms: onPropertyWidgetTaskChanged stops this timer when a new task
    // starts, so tasks that follow each other closely do not make the preloader flicker.
    m_preloaderTimer = new QTimer(this);
    m_preloaderTimer->setInterval(10);
    m_preloaderTimer->setSingleShot(true);
    connect(m_preloaderTimer, &QTimer::timeout, this, [this]() {
        m_preloaderMovie->stop();
        m_preloaderLabel->hide();
    });

    // Connections.
    connect(m_imageItem, &EditorImageItem::marginsChanged, this, &EditorArea::onImageItemMarginsChanged);
    connect(m_compareItem, &GraphicsImageCompareItem::sizeChanged, this, &EditorArea::onPreviewItemSizeChanged);
    connect(m_compareItem, &GraphicsImageCompareItem::modeChanged, this, &EditorArea::onPreviewItemModeChanged);
    connect(m_splitter, &QSplitter::splitterMoved, this, &EditorArea::onPreviewSplitterMoved);
    connect(m_view, &GraphicsView::zoomChanged, this, &EditorArea::onZoomChanged);
    connect(m_view, &GraphicsView::viewSizeChanged, this, &EditorArea::onViewSizeChanged);
    connect(m_view, &GraphicsView::dropHintLinkActivated, this, &EditorArea::onDropHintLinkActivated);
    // View and navigator steer each other: the view reports its visible rectangle for the
    // navigator's clip frame, and a moved clip frame sets the view's visible rectangle. The view
    // stays in fast mode from the start to the end of a drag.
    connect(m_view, &GraphicsView::visualRectChanged, m_navigator, &ZoomNavigation::setClipRect);
    connect(m_navigator, &ZoomNavigation::dragStarted, m_view, &GraphicsView::enterFastMode);
    connect(m_navigator, &ZoomNavigation::dragFinished, m_view, &GraphicsView::leaveFastMode);
    connect(m_navigator, &ZoomNavigation::clipChanged, m_view, &GraphicsView::setVisualRect);

    // Nothing to zoom until a photo is open.
    m_zoomSlider->setEnabled(false);

    // The animation finds the property by this name at run time, so the string must stay equal to
    // the declared property. Start and end values are missing here because setImage works them out
    // for each wipe.
    m_imageAnimation = new QPropertyAnimation(this, "imageAnimationFactor", this);
    m_imageAnimation->setDuration(300);
    m_imageAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_imageAnimation, &QPropertyAnimation::finished, this, &EditorArea::onImageAnimationFinished);
    m_imageAnimationFactor = 0.0;

    // The page box stands over the right edge of the area, below the top row.
    m_propertyBox = m_parts->makePageBox();
    m_parts->pageBoxWidget()->installEventFilter(this);
    m_sideWidget->installEventFilter(this);

    // The mode bars.
    m_topRow->layout()->addWidget(m_parts->makeModeBars(m_topRow));
    m_topFrame = m_parts->modeBars();
}

EditorArea::~EditorArea()
{
    // Stopping by hand does not emit finished, so onImageAnimationFinished does not run during
    // teardown.
    m_imageAnimation->stop();
    // The modes go first: they hold on to the page box and the side menu.
    m_parts->destroyModeBars();
    m_topFrame = nullptr;
    // Pages go while the area they were made for is still whole; the top row's resizes no
    // longer reach the box once its teardown has begun.
    m_topRow->removeEventFilter(this);
    m_sideWidget->removeEventFilter(this);
    m_parts->pageBoxWidget()->removeEventFilter(this);
    // Cleared before the box is destroyed, because placeHistogram and eventFilter take a non-null
    // pointer as leave to ask the parts for the box widget.
    m_propertyBox = nullptr;
    m_parts->destroyPageBox();
    // The information window belongs to the main window, which outlives the area.
    delete m_infoDialog.data();
}

// ---- accessors ----

EditorImageItem* EditorArea::imageItem()
{
    // A running wipe is completed first, so the caller gets the item with the new picture in it
    // and can change it without the animation's end overwriting the change.
    finishImageAnimation();
    return m_imageItem;
}

// During a wipe this is still the outgoing picture, because the new one reaches the item only when
// the animation ends. A caller that needs the new one uses currentImage, which completes the wipe
// first.
QImage EditorArea::image() const
{
    return m_imageItem->image();
}

QSize EditorArea::imageSize() const
{
    return m_imageItem->image().size();
}

QImage EditorArea::currentImage()
{
    finishImageAnimation();
    return m_imageItem->image();
}

QVariantMap EditorArea::stateMap() const
{
    // With a document its own state is returned; without one the snapshot is put together from the
    // image item and the object layer's state index.
    if (hasDocument())
        return m_document->currentState();
    return {{QStringLiteral("imageItemState"), m_imageItem->state(false)},
            {QStringLiteral("objectStateIndex"), m_objectItem->stateIndex()}};
}

void EditorArea::showCompareItem(bool show, bool allowReducedNotice)
{
    // Reduced previews are measured against the photo's own size.
    if (show)
        m_compareItem->setImageSize(m_imageItem->imageRect().size().toSize());
    setPreviewVisible(show, allowReducedNotice);
}

// Returns the visibility before the call, so that a caller can hide the layer for a while and then
// put back what it found. Without a layer the answer is false.
bool EditorArea::setObjectLayerVisible(bool visible)
{
    if (!m_objectItem)
        return false;
    const bool was = m_objectItem->isVisible();
    m_objectItem->setVisible(visible);
    return was;
}

// Returns the former lock, which lets nested callers restore it instead of unlocking an area that
// an outer caller still holds locked.
bool EditorArea::setEditLocked(bool locked)
{
    const bool previous = m_editLocked;
    m_editLocked = locked;
    m_parts->setMenuLocked(locked);
    if (m_sideWidget)
        m_sideWidget->setEnabled(!locked);
    return previous;
}

EditorDocument* EditorArea::document() const
{
    return m_documentObject ? m_document->editorDocument() : nullptr;
}

QString EditorArea::folder() const
{
    return hasDocument() ? m_document->folder() : QString();
}

QString EditorArea::fileName() const
{
    return hasDocument() ? m_document->fileName() : QString();
}

// Keeps the document and its object side by side, and hasDocument demands both. Passing null
// detaches: the parts then receive null and no change callback is registered.
void EditorArea::setDocument(EditorAreaDocument* document)
{
    m_document = document;
    m_documentObject = document ? document->documentObject() : nullptr;
    m_parts->attachDocument(document ? document->editorDocument() : nullptr);
    if (document) {
        // The callback asks for the current document when it runs rather than using the one it was
        // registered with. hasDocument stands first in the condition because m_document is
        // dereferenced right after it.
        document->onDocumentChanged(this, [this] {
            m_parts->setSourceEnabled(hasDocument() && !m_document->document().image().isNull());
            updateImageInfo();
        });
    }
}

bool EditorArea::hasDocument() const
{
    return m_documentObject && m_document;
}

void EditorArea::applyStrokes()
{
    m_parts->applyStrokes();
}

void EditorArea::clearStrokes()
{
    m_parts->clearStrokes();
}

void EditorArea::setStrokeImage(const QImage& image)
{
    m_parts->setStrokeImage(image);
}

bool EditorArea::collapseMode()
{
    return m_parts->collapseMode();
}

// ---- commands of the bars ----

bool EditorArea::canRedoDifferent() const
{
    return hasDocument() && m_document->isNextRedoEditable();
}

void EditorArea::compare(bool on, bool original)
{
    // The current mode may compare by itself (the brush mode's strokes not yet applied).
    if (m_parts->modeCompare(on, original))
        return;
    if (hasDocument())
        m_document->compareImage(on, original);
}

void EditorArea::undo()
{
    if (!hasDocument())
        return;
    // Strokes not yet applied become an entry first, so undo takes them back.
    m_parts->applyStrokes();
    m_document->undo();
}

void EditorArea::redo()
{
    if (hasDocument())
        m_document->redo();
}

// Opens the next undone step in its own page with its recorded values, so the user can alter it
// instead of replaying it as it was. A step that cannot be edited is redone the normal way.
void EditorArea::redoDifferent()
{
    if (!hasDocument())
        return;
    if (!canRedoDifferent()) {
        redo();
        return;
    }
    const QList<ActionProperty> actions = m_history->actionList(false);
    // The entry after the current one is the first undone step: with the current index at 2, entry
    // 3 is taken. QList::at needs a valid index, so this relies on canRedoDifferent having
    // confirmed that such a step exists.
    const ActionProperty next = actions.at(m_history->currentIndex() + 1);
    m_parts->showBasicMode();
    m_parts->selectMenu(next.id(), next, true);
}

void EditorArea::revert()
{
    if (!hasDocument())
        return;
    m_parts->applyStrokes();
    m_document->revert();
}

bool EditorArea::saveImage()
{
    if (!hasDocument())
        return false;
    // An object edit still in progress and strokes not yet applied are settled before the document
    // is asked to save, since otherwise they would be left out of what it writes. The two other
    // save commands keep the same order.
    m_objectItem->commitChange();
    m_parts->applyStrokes();
    return m_document->save();
}

void EditorArea::saveImageDirect(bool asNew)
{
    if (!hasDocument())
        return;
    m_objectItem->commitChange();
    m_parts->applyStrokes();
    m_document->saveDirect(asNew);
}

void EditorArea::saveProject()
{
    if (!hasDocument())
        return;
    m_objectItem->commitChange();
    m_parts->applyStrokes();
    m_document->saveProject();
}

bool EditorArea::isWaiting() const
{
    return m_page && m_page->isWaiting();
}

QString EditorArea::gridId() const
{
    return m_gridItem->gridId();
}

bool EditorArea::hasGrid() const
{
    return !m_gridItem->gridId().isEmpty();
}

// ---- image and wipe ----

void EditorArea::finishImageAnimation()
{
    if (m_imageAnimation->state() != QAbstractAnimation::Running)
        return;
    m_imageAnimation->stop();
    // stop does not emit finished, so the handler is called by hand. Without it the pending
    // picture would never reach the image item and the waiting state would stay on.
    onImageAnimationFinished();
    m_imageItem->forceShadowUpdate();
}

void EditorArea::forceShadowUpdate()
{
    m_imageItem->forceShadowUpdate();
}

QRectF EditorArea::visibleSceneRect() const
{
    return m_view->mapToScene(m_view->viewport()->rect()).boundingRect();
}

// Takes a new picture in one of two ways. With direction 0, or when the size differs, it replaces
// the old one at once and the dependent rectangles are updated. Otherwise it is laid over the old
// one and wiped in from the given direction, and the image item receives it in
// onImageAnimationFinished.
void EditorArea::setImage(const QImage& image, int direction)
{
    // Must come before the size comparison: an earlier wipe still running would leave the old
    // picture in the item, and its pending picture would be lost when the next one is stored.
    finishImageAnimation();
    const bool sizeChanged = image.size() != m_imageItem->image().size();
    if (direction == 0 || sizeChanged) {
        m_imageItem->setImage(image);
        // Objects and mask are bound to the photo itself, while the grid uses the bounding
        // rectangle, which also takes in the margins around it.
        m_objectItem->setImageRect(m_imageItem->mapRectToScene(m_imageItem->imageRect()));
        m_maskItem->setRect(m_imageItem->mapRectToScene(m_imageItem->imageRect()));
        m_gridItem->setRect(m_imageItem->mapRectToScene(m_imageItem->boundingRect()));
        m_gridItem->setVisible(!image.isNull());
        m_zoomSlider->setEnabled(!image.isNull());
        m_parts->updateInfo(QStringLiteral("size"),
                                m_imageItem->mapRectToScene(m_imageItem->boundingRect()).size().toSize());
        // A new size changes the bounds, so scene rectangle, zoom range and zoom are redone, and
        // the navigator along with them. With the same size only the miniature is out of date.
        if (sizeChanged)
            updateSceneRect(false, true);
        else
            updateNavigator();
        return;
    }
    const QRectF r = m_imageItem->mapRectToScene(m_imageItem->boundingRect());
    const QRectF v = visibleSceneRect();
    // The wipe runs only across the visible part, so none of its 300 ms is spent off screen. If
    // the picture spans 0 to 1000 and the view shows 200 to 600, the factor runs from 0.2 to 0.6.
    // The tiny lower limit avoids a division by zero for an empty rectangle.
    const double width = qMax(1e-9, r.width());
    const double start = qBound(0.0, (v.left() - r.left()) / width, 1.0);
    const double end = qBound(0.0, (v.right() - r.left()) / width, 1.0);
    m_imageItem->setOverlay(image, direction);
    m_pendingImage = image;
    m_imageAnimation->setStartValue(start);
    m_imageAnimation->setEndValue(end);
    m_imageAnimation->start();
    // Paired with the hideWaiting at the start of onImageAnimationFinished, which runs both at the
    // natural end and when the wipe is cut short.
    showWaiting(false, -1);
}

// Called by the property animation at each step; the factor is the share of the picture's width at
// which the wipe stands.
void EditorArea::setImageAnimationFactor(double factor)
{
    m_imageAnimationFactor = factor;
    m_imageItem->setOverlayFactor(factor);
}

void EditorArea::onImageAnimationFinished()
{
    hideWaiting();
    // The pending picture becomes the real one. The object, mask and scene rectangles can stay as
    // they are, because a wipe happens only between pictures of equal size.
    m_imageItem->setImage(m_pendingImage);
    m_gridItem->setRect(m_imageItem->mapRectToScene(m_imageItem->boundingRect()));
    m_gridItem->setVisible(!m_imageItem->image().isNull());
    m_pendingImage = QImage();
    updateNavigator();
}

// ---- scene rectangle and zoom ----

bool EditorArea::isFitZoom() const
{
    const double fit = m_zoomSlider->fitZoom();
    // Fit is matched with a tolerance of a tenth: with a fit zoom of 0.5, anything between 0.45
    // and 0.55 counts, both ends excluded. A view slightly off the exact value therefore still
    // follows the fit when the bounds change.
    return qAbs(m_view->zoom() - fit) < 0.1 * fit;
}

void EditorArea::updateZoomRange()
{
    // The slider derives the limits from the view and the scene rectangle, and the view then
    // adopts them, so this has to run after the scene rectangle is set. The leading colons choose
    // the free function over the member of the same name that QWidget inherits.
    m_zoomSlider->updateRange(m_view->size(), ::devicePixelRatio(m_view), m_view->sceneRect().size().toSize());
    m_view->setZoomRange(m_zoomSlider->minimumZoom(), m_zoomSlider->maximumZoom());
}

void EditorArea::applySceneRect(const QRectF& bounds, bool fit, bool updateNav)
{
    // Asked before anything changes, because fitZoom describes the old bounds only until
    // updateZoomRange runs. If the zoom is 0.5 at a fit of 0.5 and the new bounds bring the fit to
    // 0.25, the picture counts as fitted and goes to 0.25.
    const bool wasFit = isFitZoom();
    m_view->setSceneRectWithMargin(bounds);
    m_view->viewport()->update();
    updateZoomRange();
    m_view->setZoom((fit || wasFit) ? m_zoomSlider->fitZoom() : m_zoomSlider->sliderZoom());
    if (updateNav)
        updateNavigator();
    m_gridItem->setRect(bounds);
    // A frame or shadow grows the picture the save writes: the read-out follows.
    m_parts->updateInfo(QStringLiteral("size"), bounds.size().toSize());
}

void EditorArea::updateSceneRect(bool fit, bool updateNav)
{
    applySceneRect(m_imageItem->mapRectToScene(m_imageItem->boundingRect()), fit, updateNav);
}

void EditorArea::onImageItemMarginsChanged()
{
    updateSceneRect(false, true);
}

void EditorArea::updateNavigator()
{
    // The miniature is rendered from a throw-away copy in a scene of its own, so the navigator
    // never repaints the view's items.
    QGraphicsScene scene(m_view->sceneRect());
    // A clone is needed because addItem would take the real item out of the view's scene. The
    // local scene owns the clone and deletes it when this method returns.
    if (m_compareItem->isVisible())
        scene.addItem(m_compareItem->clone(nullptr));
    else
        scene.addItem(m_imageItem->clone(false));
    m_navigator->renderScene(&scene, m_view->visualRect(), true);
    updateNavigatorVisibility();
}

// The navigator is of use only when there is a picture and part of the scene lies outside the
// view.
void EditorArea::updateNavigatorVisibility()
{
    m_navigator->setVisible(!imageSize().isEmpty() && !m_view->isSceneFullyVisible());
}

void EditorArea::onViewSizeChanged()
{
    // As in applySceneRect, the fit is tested against the old range first. A fitted picture
    // follows the new view size, while any other zoom is not set again. The miniature's content is
    // unchanged, so only the navigator's visibility is looked at.
    const bool wasFit = isFitZoom();
    updateZoomRange();
    if (wasFit)
        m_view->setZoom(m_zoomSlider->fitZoom());
    updateNavigatorVisibility();
}

void EditorArea::onZoomChanged(double zoom)
{
    const QRectF bounds = m_compareItem->isVisible() ? m_compareItem->mapRectToScene(m_compareItem->boundingRect())
                                                     : m_imageItem->mapRectToScene(m_imageItem->boundingRect());
    m_view->setSceneRectWithMargin(bounds);
    m_gridItem->setZoom(zoom);
    // The slider follows zooms made in the view, such as by wheel. Its signals are blocked
    // meanwhile so that valueChanged does not send the value round again; when the slider already
    // shows this zoom it is left alone.
    if (qAbs(m_zoomSlider->sliderZoom() - zoom) > 1e-9) {
        const QSignalBlocker blocker(m_zoomSlider);
        m_zoomSlider->setValue(zoom);
    }
    updateNavigatorVisibility();
    updateDraftLabel();
}

// ---- preview and split compare ----

void EditorArea::setExtensionMode(bool on)
{
    m_extensionMode = on;
    // View, viewport and splitter each accept drops on their own, and the splitter covers the view
    // during a split compare, so all three are switched. eventFilter reads the flag too and then
    // leaves drag events to their receiver.
    m_view->setAcceptDrops(!on);
    m_view->viewport()->setAcceptDrops(!on);
    m_splitter->setAcceptDrops(!on);
    m_parts->setExtensionMode(on);
}

// Shows either the photo or the compare item, never both. Entering the preview leaves the scene
// rectangle alone, as that follows from the compare item's sizeChanged signal; leaving it restores
// the photo's bounds.
void EditorArea::setPreviewVisible(bool preview, bool draftLabel)
{
    m_draftLabelEnabled = draftLabel;
    if (preview) {
        m_imageItem->hide();
        m_compareItem->show();
        if (m_draftLabelEnabled)
            updateDraftLabel();
        else
            m_draftLabel->hide();
        // The divider and its labels start hidden and come back only when the compare item reports
        // split mode to onPreviewItemModeChanged.
        m_splitter->hide();
        m_beforeLabel->hide();
        m_afterLabel->hide();
        return;
    }
    m_imageItem->show();
    m_compareItem->hide();
    // Cleared after hiding, so that a size change this may report is ignored by
    // onPreviewItemSizeChanged, and updateSceneRect below settles the bounds.
    m_compareItem->clear();
    m_draftLabel->hide();
    m_splitter->hide();
    m_beforeLabel->hide();
    m_afterLabel->hide();
    updateSceneRect(false, true);
}

void EditorArea::onPreviewItemModeChanged(int mode)
{
    const bool split = mode == GraphicsImageCompareItem::SplitMode;
    m_splitter->setVisible(split);
    m_beforeLabel->setVisible(split);
    m_afterLabel->setVisible(split);
    placeSplitLabels();
    updateDraftLabel();
}

void EditorArea::placeSplitLabels()
{
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() < 2)
        return;
    // Each label touches its side of the divider. With a splitter 805 wide, panes of 400 each and
    // a handle of 5, an after label 50 wide goes to x 350 and ends at 400, and the before label
    // starts at 405.
    m_afterLabel->move(sizes[0] - m_afterLabel->width(), 1);
    m_beforeLabel->move(m_splitter->width() - sizes[1], 1);
}

void EditorArea::onPreviewSplitterMoved()
{
    const QList<int> sizes = m_splitter->sizes();
    // Turns the left pane's width into a share of the whole: 300 of 1000 pixels gives 0.3. The
    // width test prevents a division by zero before the splitter has been given a size.
    if (sizes.size() >= 2 && m_splitter->width() > 0)
        m_compareItem->setDivider(qBound(0.0, double(sizes[0]) / m_splitter->width(), 1.0));
    placeSplitLabels();
}

void EditorArea::onPreviewItemSizeChanged()
{
    if (!m_compareItem->isVisible())
        return;
    applySceneRect(m_compareItem->mapRectToScene(m_compareItem->boundingRect()), false, true);
}

void EditorArea::updateDraftLabel()
{
    if (!m_draftLabelEnabled)
        return;
    // The smaller of the two scales decides. The label appears when the preview has fewer pixels
    // than the photo and the zoom asks for more than it has: at a scale of 0.5 it stays hidden at
    // zoom 0.4 and shows at 0.8. It also gives way to the compare label, which uses the same spot.
    const double s = qMin(m_compareItem->scaleX(), m_compareItem->scaleY());
    const bool show = s < 1.0 && s < m_view->zoom() && m_compareItem->mode() == GraphicsImageCompareItem::ResultMode &&
                      !m_compareLabel->isVisible();
    if (show) {
        m_draftLabel->adjustSize();
        m_draftLabel->move((m_view->width() - m_draftLabel->width()) / 2, 1);
    }
    m_draftLabel->setVisible(show);
}

void EditorArea::showCompareLabel(bool original)
{
    m_compareLabel->setText(text(original ? "original" : "before"));
    m_compareLabel->adjustSize();
    m_compareLabel->move((m_view->width() - m_compareLabel->width()) / 2, 1);
    m_compareLabel->show();
    m_draftLabel->hide();
}

void EditorArea::hideCompareLabel()
{
    m_compareLabel->hide();
    updateDraftLabel();
}

void EditorArea::addOverlayItem(QGraphicsItem* item)
{
    // Taking the group as parent also brings the item into the group's scene. The group stands at
    // 0,0, so the item's position reads as scene coordinates.
    if (item)
        item->setParentItem(m_overlayGroup);
}

void EditorArea::removeOverlayItem(QGraphicsItem* item)
{
    if (!item)
        return;
    // Detaching from the group leaves the item in the scene as a top-level item, so it still has
    // to be removed there. removeItem hands ownership back, and the caller must then delete or
    // reuse the item.
    item->setParentItem(nullptr);
    if (item->scene())
        item->scene()->removeItem(item);
}

// ---- busy, progress and notices ----

void EditorArea::showWaiting(bool useProgress, int delay)
{
    if (m_page)
        m_page->showWaiting(useProgress, delay);
}

void EditorArea::hideWaiting()
{
    if (m_page)
        m_page->hideWaiting();
}

void EditorArea::setWaitingProgress(int value)
{
    // While the history replays, each step's 0..100 fills only its share of the bar.
    if (m_page)
        m_page->setWaitingProgress(hasDocument() ? m_document->weightedProgress(value) : value);
}

void EditorArea::setWaitingCancelable(bool cancelable)
{
    if (m_page)
        m_page->setWaitingCancelable(cancelable);
}

void EditorArea::showToast(QString message)
{
    CoToastHolder::postMessage(CoToastHolder::anchorPoint(m_view), message, true, 0);
}

void EditorArea::setGridId(QString gridId)
{
    m_gridItem->setGridId(gridId);
    m_gridItem->setVisible(!m_imageItem->image().isNull());
    // The id is read back from the item, so the store receives what the item actually holds. Once
    // anything is stored here, the older on/off setting is no longer consulted at start.
    CoConfigStore::setValue(GridIdKey, m_gridItem->gridId());
}

void EditorArea::onPropertyWidgetTaskChanged(bool running)
{
    if (!running) {
        m_preloaderTimer->start();
        return;
    }
    m_preloaderTimer->stop();
    if (m_preloaderEnabled) {
        m_preloaderLabel->show();
        m_preloaderLabel->raise();
        m_preloaderMovie->start();
    }
}

void EditorArea::onDropHintLinkActivated(QString link)
{
    // More... belongs to the area's own bar; open and new are the page's commands, and a page
    // without them ignores those links.
    if (link == QLatin1String("dmx://moremenu")) {
        clickMoreMenu();
        return;
    }
    if (!m_page)
        return;
    // The page's commands are called by name through the meta-object system, so the strings must
    // match invokable methods of the page exactly.
    if (link == QLatin1String("dmx://open"))
        QMetaObject::invokeMethod(m_page, "openImage");
    else if (link == QLatin1String("dmx://new"))
        QMetaObject::invokeMethod(m_page, "createImage");
}

void EditorArea::clickMoreMenu()
{
    m_parts->showMoreMenu();
}

// ---- keys ----

bool EditorArea::handleKeyEvent(QKeyEvent* event)
{
    // Space held compares the open page's result with its source; Escape closes the page
    // without applying it.
    if (!event || !m_parts->pageBox())
        return false;
    const bool press = event->type() == QEvent::KeyPress;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // A held key repeats its press. The repeats are consumed while a page is open but do not
        // start the comparison again; only the first press and the final release reach
        // pressCompare.
        if (event->isAutoRepeat())
            return m_parts->hasOpenPage();
        return m_parts->pressCompare(press);
    }
    // Only the press acts; the release of Escape falls through and is reported as unhandled.
    if (event->key() == Qt::Key_Escape && press) {
        if (m_parts->closeOnEscape())
            return true;
        // An Escape the page does not use leaves the object or brush mode.
        return m_parts->collapseMode();
    }
    return false;
}

bool EditorArea::handleShortcut(const QKeySequence& sequence)
{
    // A floating panel's mask frame sees every shortcut first, then the open page, then the
    // current mode.
    if (m_parts->panelShortcut(sequence))
        return true;
    if (m_parts->pageShortcut(sequence))
        return true;
    return m_parts->modeShortcut(sequence);
}

void EditorArea::cancelProcessing()
{
    m_parts->cancelProcessing();
}

void EditorArea::processVisibilityChange(bool visible)
{
    if (!visible)
        m_parts->rejectPanels();
    m_parts->processVisibilityChange(visible);
    if (m_infoDialog)
        m_infoDialog->setDialogEnabled(visible);
}

// The dialog is made on first use, with the top-level window as its parent. It is assigned before
// updateImageInfo runs, because that method returns at once while there is no dialog.
ImageInfoDialog* EditorArea::infoDialog()
{
    if (!m_infoDialog) {
        m_infoDialog = new ImageInfoDialog(window());
        m_infoDialog->setDialogVisible(false);
        updateImageInfo();
    }
    return m_infoDialog;
}

void EditorArea::toggleInfo()
{
    ImageInfoDialog* dialog = infoDialog();
    // Anchored at the top right corner of the centre frame; the point is worked out at each toggle
    // because the frame's width changes with the window.
    dialog->setAnchor(m_centreFrame, QPoint(m_centreFrame->width(), 0));
    dialog->toggleDialog();
}

void EditorArea::updateImageInfo()
{
    if (!m_infoDialog)
        return;
    const IMG::Image shown = hasDocument() ? m_document->document() : IMG::Image();
    if (shown.image().isNull()) {
        m_infoDialog->clear();
        return;
    }
    // A picture that is not null can only have come from a document, so m_document may be
    // dereferenced from here on. When folder or file name is empty there is no full path to give,
    // and the second form of the information is built from the separate parts.
    const QString folder = m_document->folder(), fileName = m_document->fileName();
    if (!folder.isEmpty() && !fileName.isEmpty())
        m_infoDialog->setImageInfo(IMG::ImageInfo(folder + QLatin1Char('/') + fileName, shown.size(), shown.dpi(),
                                                  shown.duration(), shown.exif()));
    else
        m_infoDialog->setImageInfo(
            IMG::ImageInfo(folder, fileName, 0, 0, 0, shown.size(), shown.duration(), shown.exif()));
    // A picture from the second raw engine is marked.
    m_infoDialog->setTitleSuffix(shown.sourceType() == IMG::Image::SourceRawEngine ? QStringLiteral(" *") : QString());
}

void EditorArea::processWindowMinimized()
{
    m_parts->processWindowMinimized();
}

void EditorArea::processWaitingVisibilityChanged(bool visible)
{
    m_parts->processWaitingVisibilityChanged(visible);
}

void EditorArea::processWaitingCancelRequested()
{
    m_parts->processWaitingCancelRequested();
    cancelProcessing();
}

// ---- events ----

void EditorArea::placeViewChildren()
{
    const int w = m_view->width();
    m_compareLabel->move((w - m_compareLabel->width()) / 2, 1);
    m_draftLabel->move((w - m_draftLabel->width()) / 2, 1);
    m_navigator->moveTo(0, m_view->height());
    // The splitter takes the view's full size before the split labels are placed, since their
    // positions are computed from its pane sizes.
    m_splitter->setGeometry(0, 0, w, m_view->height());
    placeSplitLabels();
    m_preloaderLabel->adjustSize();
    m_preloaderLabel->move((w - m_preloaderLabel->width()) / 2, (m_view->height() - m_preloaderLabel->height()) / 2);
    placeHistogram();
}

void EditorArea::placeHistogram()
{
    if (!m_histogramBox)
        return;
    // A wide page (Levels, Curves) stands over the view's right edge: the box keeps left of it.
    int right = m_view->width();
    QWidget* box = m_propertyBox ? m_parts->pageBoxWidget() : nullptr;
    if (box && box->isVisible()) {
        // The page box's position is read in the area's coordinates, while the histogram box is a
        // child of the view, so the point is converted before the two are compared.
        const QPoint boxLeft = m_view->mapFrom(this, box->geometry().topLeft());
        right = qMin(right, boxLeft.x());
    }
    // Keeps a gap of 9 pixels on the right. For a view 1000 wide and a box 200 wide, x is 791, or
    // 491 when an open page begins at 700. The limit of 0 keeps the left edge visible in a narrow
    // view.
    m_histogramBox->move(qMax(0, right - m_histogramBox->width() - 9), m_view->height() - m_histogramBox->height());
}

// Watches the view, its viewport, the splitter, the histogram box, the page box, the top row and
// the side menu. Only drag and drop events are consumed; everything else is acted upon and then
// passed on, so the watched widgets still handle their own events.
bool EditorArea::eventFilter(QObject* watched, QEvent* event)
{
    const bool dropTarget = watched == m_view->viewport() || watched == m_splitter;
    if (dropTarget) {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (m_extensionMode)
                return false;
            // Answering with a copy tells the source to keep its original, even if it offered a
            // move.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::DragMove:
        case QEvent::DragLeave:
            if (m_extensionMode)
                return false;
            event->accept();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (m_extensionMode)
                return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The data belongs to the drag and is valid only while the drop is being handled, so
            // receivers must read it before they return.
            if (drop->mimeData())
                emit fileDropped(*drop->mimeData());
            return true;
        }
        default:
            break;
        }
    }
    if (watched == m_splitter) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseButtonPress)
                m_splitter->setCursor(Qt::ClosedHandCursor);
            else if (event->type() == QEvent::MouseButtonRelease)
                m_splitter->setCursor(Qt::OpenHandCursor);
            QWidget* viewport = m_view->viewport();
            // The splitter lies over the view, so mouse events are repeated to the viewport to
            // keep the view usable during a split compare. The position is converted through
            // global coordinates, and the splitter still receives the original event, which lets
            // it move its divider.
            QMouseEvent forwarded(event->type(), viewport->mapFromGlobal(mouse->globalPos()), mouse->windowPos(),
                                  mouse->screenPos(), mouse->button(), mouse->buttons(), mouse->modifiers());
            QCoreApplication::sendEvent(viewport, &forwarded);
            break;
        }
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            QWidget* viewport = m_view->viewport();
            // Wheel events go the same way, with deltas, phase and modifiers carried over, so
            // zooming or scrolling works with the pointer over the divider layer.
            QWheelEvent forwarded(viewport->mapFromGlobal(wheel->globalPosition().toPoint()),
                                  wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                                  wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
            QCoreApplication::sendEvent(viewport, &forwarded);
            break;
        }
        default:
            break;
        }
    }
    if (watched == m_view && event->type() == QEvent::Resize)
        placeViewChildren();
    if (m_histogramBox && watched == m_histogramBox && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeHistogram();
    // The page box changes size with each page and goes with the last one.
    if (m_propertyBox && watched == m_parts->pageBoxWidget()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show
            || event->type() == QEvent::Hide))
        placeHistogram();
    // The top margin equals the top row's height, so the page box stays below the row when it
    // grows or shrinks.
    if (watched == m_topRow && event->type() == QEvent::Resize && m_propertyBox)
        m_parts->setPageMargins(0, m_topRow->height());
    // An open page covers the whole side menu it stands over.
    if (watched == m_sideWidget && m_propertyBox
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // A hidden menu can be resized too, so its visibility is checked besides the event type.
        // The invalid QSize() is passed when there is no menu to cover.
        const bool shown = event->type() != QEvent::Hide && m_sideWidget->isVisible();
        m_parts->setLeastPageSize(shown ? m_sideWidget->size() : QSize());
    }
    return QWidget::eventFilter(watched, event);
}
