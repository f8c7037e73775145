/*
 * Shows a copy of the photo in a view of fixed height with a point item on top. setImage() either
 * shows the image at once or sends it through the scale worker; both ways end in showImage(),
 * which fits the view, places the points and emits changed(). Until then m_ready is false, which
 * makes fit() do nothing and holds back the item's own changes. Mouse and hover events arrive
 * through the GraphicsEvent callbacks and go on to the item.
 */
#include "editor/pagebase/EditorPointSelectFrame.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterScaleWorker.h"
#include "common/graphics/GraphicsImageItem.h"
#include "editor/pagebase/EditorPointSelectItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int ViewHeight = 150;
const QString ScaleName = QStringLiteral("Scale");

} // namespace

EditorPointSelectFrame::EditorPointSelectFrame(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    m_view = new GraphicsView(this);
    m_view->setPanMode(false);
    m_view->setFixedHeight(ViewHeight);
    m_view->setGraphicsEvent(this);
    layout->addWidget(m_view);

    m_imageItem = new GraphicsImageItem;
    m_view->graphicsScene()->addItem(m_imageItem);
    m_item = new EditorPointSelectItem(m_view, nullptr, false);
    m_view->graphicsScene()->addItem(m_item);
    // Above the image item, which keeps the default z value of 0.
    m_item->setZValue(1);
    connect(m_item, &EditorPointSelectItem::changed, this, &EditorPointSelectFrame::onChanged);
    connect(m_view, &GraphicsView::viewSizeChanged, this, [this]() { fit(); });

    m_processor = new FilterProcessor(this);
    m_scaleWorker = new FilterScaleWorker;
    // The direct connection counts a run while it is being requested, not later from the event
    // queue, so the destructor knows of each run it has to wait for.
    connect(m_processor, &FilterProcessor::processRequested, this, [this]() { ++m_runsInFlight; },
            Qt::DirectConnection);
    // The processor already hands results over to this thread.
    connect(m_processor, &FilterProcessor::processFinished, this, &EditorPointSelectFrame::onProcessFinished);
    connect(m_processor, &FilterProcessor::progressChanged, this, &EditorPointSelectFrame::onProgressChanged);
}

EditorPointSelectFrame::~EditorPointSelectFrame()
{
    // The scale worker may still be in use on the controller's threads: wait for it to let go.
    m_processor->cancelAndDrain(this, m_runsInFlight);
    // Deleted by hand although it is a child of the frame: child deletion would come only after
    // this body, when the scale worker is already gone.
    delete m_processor;
    m_processor = nullptr;
    delete m_scaleWorker;
}

// Limits the copy to the screen size, less 300 in width, times the device pixel ratio. On a
// 1920x1080 screen the limit is 1620x1080, so at ratio 2 a 6000x4000 photo may take 3240x2160
// pixels: the scale is 0.54 and the worker gets that size. A 3000x2000 photo stays below it and is
// shown unscaled.
void EditorPointSelectFrame::setImage(const QImage& image)
{
    // From here until showImage(), moves of the points are not reported, since they would refer to
    // the previous image.
    m_ready = false;
    m_image = image;
    QWidget* host = parentWidget() ? parentWidget() : this;
    QScreen* screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1920, 1080);
    const QSize limit(std::max(1, screenSize.width() - 300), std::max(1, screenSize.height()));
    QSize fitted = image.size();
    if (fitted.width() > limit.width() || fitted.height() > limit.height())
        fitted = fitted.scaled(limit, Qt::KeepAspectRatio);
    const double ratio = ::devicePixelRatio(this);
    const double maxWidth = fitted.width() * ratio;
    const double maxHeight = fitted.height() * ratio;
    if (image.isNull() || (image.width() <= maxWidth && image.height() <= maxHeight)) {
        showImage(image);
        return;
    }
    const double scale = std::min(maxWidth / image.width(), maxHeight / image.height());
    const QSize size(std::max(1, qRound(image.width() * scale)), std::max(1, qRound(image.height() * scale)));
    m_processor->process(m_scaleWorker, image, ActionProperty(ScaleName, {{QStringLiteral("size"), size}}), 0, 0,
                         100);
}

void EditorPointSelectFrame::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    // Counted down for each result, whatever its name, to match the count made on request.
    m_runsInFlight = std::max(0, m_runsInFlight - 1);
    if (actionProperty.name() != ScaleName)
        return;
    showImage(image);
}

void EditorPointSelectFrame::onProgressChanged(int) {}

// A null image comes through here too and still emits changed(), so listeners must cope with
// having no photo.
void EditorPointSelectFrame::showImage(const QImage& image)
{
    m_imageItem->setImage(image);
    m_view->setSceneRect(m_imageItem->boundingRect());
    // Set before fit(), which returns early while the frame is not ready; changed() comes last so
    // that listeners read points already placed on the new image.
    m_ready = true;
    fit(true);
    emit changed();
}

void EditorPointSelectFrame::fit(bool placePoints)
{
    if (!m_ready)
        return;
    const QRectF bounds = m_imageItem->boundingRect();
    const double zoom = m_view->fitZoom(bounds.size(), false);
    // Equal lower and upper limits pin the zoom to the fitted value.
    m_view->setZoomRange(zoom, zoom);
    m_view->setZoom(zoom);
    // A new view size changes only the zoom: the points the user (or a stored action) placed
    // stay where they are. A new image places them afresh.
    if (placePoints || m_item->imageRect() != bounds)
        m_item->setImageRect(bounds);
}

void EditorPointSelectFrame::setPointMode(int mode)
{
    m_item->setPointMode(mode);
}

// Takes effect when the next image is shown, not at once; points already on display do not move.
void EditorPointSelectFrame::setPointMap(const QVariantMap& map)
{
    m_item->setPointMap(map);
}

QVariantMap EditorPointSelectFrame::pointMap() const
{
    return m_item->pointMap();
}

void EditorPointSelectFrame::setContinuousUpdate(bool on)
{
    m_item->setContinuousUpdate(on);
}

// Empties the picture and recentres the point without emitting changed().
void EditorPointSelectFrame::reset()
{
    m_imageItem->setImage(QImage());
    m_item->reset();
}

void EditorPointSelectFrame::onChanged()
{
    if (m_ready)
        emit changed();
}

void EditorPointSelectFrame::onViewEnterEvent(QEvent*)
{
    m_item->onHoverEnter();
}

void EditorPointSelectFrame::onViewLeaveEvent(QEvent*)
{
    m_item->onHoverLeave();
}

void EditorPointSelectFrame::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepted only if the item took the event; plain hover moves, for instance, are left
    // unaccepted.
    if (m_item->handleSceneMouseEvent(event))
        event->accept();
}

void EditorPointSelectFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_view->resize(width(), ViewHeight);
}
