/*
 * Turns wheel, key and mouse input into zooming and panning, and tells the owner what changed.
 * Zoom requests meet in applyZoom(), which clamps, sets the transform and scrolls; scroll bars,
 * scene changes and resizes meet in updateVisualRect(), which reports the visible part when it
 * differs. Panning and resizing switch smooth scaling off through enterFastMode() and back on at
 * release or after a timer. The owner has to set a zoom range before a zoom can take effect.
 */
#include "common/graphics/GraphicsView.h"

#include "common/graphics/AutoScroller.h"
#include "common/graphics/DropHintLabel.h"
#include "common/graphics/GraphicsEvent.h"
#include "common/graphics/GraphicsScene.h"
#include "common/desktop/DevicePixelRatio.h"
#include "common/shell/CoConfigStore.h"

#include <QCursor>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {
const char* const kActualPixelScaleKey = "Common/ActualPixelScale";
}

GraphicsView::GraphicsView(QWidget* parent)
    : QGraphicsView(parent)
{
    m_scene = new GraphicsScene(this);
    setScene(m_scene);
    // A cached copy for fitZoom(); configChanged() refreshes it.
    m_actualPixelScale = CoConfigStore::value(QLatin1String(kActualPixelScaleKey), false).toBool();
    m_autoScroller = new AutoScroller(this);
    m_resizeTimer = new QTimer(this);
    m_resizeTimer->setInterval(500);
    // Each resize restarts the timer, so smooth drawing returns half a second after the last one
    // rather than between two steps of a drag.
    m_resizeTimer->setSingleShot(true);
    connect(m_resizeTimer, &QTimer::timeout, this, &GraphicsView::onResizeTimeout);

    setBackgroundBrush(Qt::NoBrush);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setDragMode(QGraphicsView::NoDrag);
    // A canvas is scrolled only by the program: panning, zoom under the mouse, centring.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_MouseTracking, true);
    viewport()->setCursor(Qt::OpenHandCursor);

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &GraphicsView::onVisualRectChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &GraphicsView::onVisualRectChanged);
    connect(m_scene, &QGraphicsScene::sceneRectChanged, this, &GraphicsView::onVisualRectChanged);
    CoConfigStore::addListener(QLatin1String(kActualPixelScaleKey), this);
}

GraphicsView::~GraphicsView() = default;

double GraphicsView::fitZoom(const QSizeF& contentSize, bool fitOnly) const
{
    // The tighter side decides: 1000 x 500 content in an 800 x 600 view gives min(0.8, 1.2) = 0.8.
    // Treating sides below 1 as 1 avoids a division by zero for empty content.
    const double fit = qMin(width() / qMax(1.0, contentSize.width()), height() / qMax(1.0, contentSize.height()));
    if (fitOnly)
        return fit;
    const double actual = m_actualPixelScale ? 1.0 / ::devicePixelRatio(const_cast<GraphicsView*>(this)) : 1.0;
    // Leaves a five per cent border and does not enlarge small content: the 0.8 above becomes
    // 0.76, while a fit of 3 is held to 1, or to 0.5 with the actual-pixel setting on a screen of
    // ratio 2.
    return qMin(fit * 0.95, actual);
}

void GraphicsView::setGraphicsEvent(GraphicsEvent* handler)
{
    // View and scene each keep the plain pointer, so the handler has to outlive both or be
    // replaced by null first.
    m_handler = handler;
    m_scene->setGraphicsEvent(handler);
}

void GraphicsView::setPanMode(bool on)
{
    m_panMode = on;
    if (on)
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

void GraphicsView::setSceneRectWithMargin(const QRectF& rect)
{
    setSceneRect(rect.adjusted(-20, -20, 20, 20));
    // The view's own scene rectangle is not the scene's: no sceneRectChanged reports it, and at an
    // unchanged zoom nothing else would recompute the visible part.
    updateVisualRect(size());
}

bool GraphicsView::isSceneFullyVisible() const
{
    // m_visualRect is already clipped to the scene rectangle, so it can contain that rectangle
    // just when nothing is cut off.
    return m_visualRect.contains(sceneRect());
}

void GraphicsView::setZoom(double zoom)
{
    applyZoom(zoom, false);
}

void GraphicsView::setZoomUnderMouse(double zoom)
{
    applyZoom(zoom, true);
}

void GraphicsView::setZoomRange(double minimum, double maximum)
{
    // The current zoom is not clamped again here; new limits count from the next zoom request.
    // While both are still 0, a request is clamped to 0, equals the initial m_zoom and does
    // nothing.
    m_minimumZoom = minimum;
    m_maximumZoom = maximum;
}

void GraphicsView::applyZoom(double z, bool underMouse)
{
    if (z > m_maximumZoom)
        z = m_maximumZoom;
    // Written so that the minimum wins when the limits cross and NaN gives the minimum.
    if (!(z > m_minimumZoom))
        z = m_minimumZoom;
    if (z == m_zoom)
        return;
    // Stored before the transform changes, because scroll bar signals sent on the way reach the
    // handler, which may ask for zoom().
    m_zoom = z;

    QPoint p;
    QPointF s;
    if (underMouse) {
        p = viewport()->mapFromGlobal(QCursor::pos());
        // The scene point under the cursor has to be taken with the old transform; afterwards the
        // same pixel shows another point.
        s = mapToScene(p);
    }
    setTransform(QTransform::fromScale(z, z));
    if (underMouse) {
        // Finds where that point has landed and scrolls it back: at x = 130 with the cursor at
        // 100, the bar moves on by 30 and the content goes 30 to the left. A right-to-left layout
        // mirrors the horizontal bar, hence the opposite sign. At the end of a bar's range the
        // point may stay off the cursor.
        const QPoint q = mapFromScene(s);
        if (q != p) {
            QScrollBar* h = horizontalScrollBar();
            if (isRightToLeft())
                h->setValue(h->value() + p.x() - q.x());
            else
                h->setValue(h->value() + q.x() - p.x());
            verticalScrollBar()->setValue(verticalScrollBar()->value() + q.y() - p.y());
        }
    }
    // Needed even though scrolling reports itself, since a zoom can change the visible part
    // without moving a bar. It runs before the zoom notifications, so their receivers find
    // visualRect() up to date.
    updateVisualRect(size());
    if (m_handler)
        m_handler->onViewZoomChanged(m_zoom);
    emit zoomChanged(m_zoom);
}

void GraphicsView::updateVisualRect(const QSize& size)
{
    const QRectF r(mapToScene(QPoint(0, 0)), mapToScene(QPoint(size.width(), size.height())));
    const QRectF visible = sceneRect().intersected(r);
    // Several signals may lead here for one change; the comparison lets the first through and
    // drops the repeats.
    if (visible == m_visualRect)
        return;
    m_visualRect = visible;
    emit visualRectChanged(m_visualRect);
    if (m_handler)
        m_handler->onViewVisualRectChanged(m_visualRect);
}

void GraphicsView::onVisualRectChanged()
{
    updateVisualRect(size());
}

void GraphicsView::configChanged(QString key, QVariant value)
{
    if (key.compare(QLatin1String(kActualPixelScaleKey), Qt::CaseInsensitive) == 0)
        m_actualPixelScale = value.toBool();
}

void GraphicsView::enterFastMode()
{
    // A resize timeout still pending would otherwise end fast mode in the middle of a pan.
    m_resizeTimer->stop();
    // The render hint itself is the state, so entering twice emits one signal.
    if (renderHints().testFlag(QPainter::SmoothPixmapTransform)) {
        setRenderHint(QPainter::SmoothPixmapTransform, false);
        emit fastModeChanged(true);
    }
}

void GraphicsView::leaveFastMode()
{
    m_resizeTimer->stop();
    if (!renderHints().testFlag(QPainter::SmoothPixmapTransform)) {
        setRenderHint(QPainter::SmoothPixmapTransform, true);
        emit fastModeChanged(false);
        const QList<QGraphicsItem*> all = m_scene->items();
        for (QGraphicsItem* item : all)
            item->update();
    }
}

void GraphicsView::setFastMode(bool isFastMode)
{
    m_resizeTimer->stop();
    if (isFastMode)
        enterFastMode();
    else
        leaveFastMode();
}

void GraphicsView::onResizeTimeout()
{
    leaveFastMode();
}

void GraphicsView::setVisualRect(QRectF rect)
{
    // Just the centre counts: the zoom is kept, whatever the size of the rectangle.
    centerOn(rect.center());
}

void GraphicsView::setDropHintText(const QString& richText)
{
    if (richText.isEmpty()) {
        if (m_dropHint) {
            // Deferred deletion lets a linkActivated slot clear the hint while the label is still
            // emitting. Resetting the pointer at once makes the next text build a new label
            // instead of filling the dying one.
            m_dropHint->deleteLater();
            m_dropHint = nullptr;
        }
        return;
    }
    if (!m_dropHint) {
        m_dropHint = new DropHintLabel(viewport());
        connect(m_dropHint.data(), &QLabel::linkActivated, this, &GraphicsView::dropHintLinkActivated);
        // A child added to a visible parent stays hidden until shown. This happens at creation
        // alone, so new text does not bring back a hint that was hidden.
        m_dropHint->show();
    }
    m_dropHint->setHintText(richText);
    centreDropHint();
}

void GraphicsView::centreDropHint()
{
    if (m_dropHint)
        m_dropHint->move((viewport()->width() - m_dropHint->width()) / 2,
                         (viewport()->height() - m_dropHint->height()) / 2);
}

void GraphicsView::showDropHint()
{
    setDropHintVisible(true);
}

void GraphicsView::hideDropHint()
{
    if (m_dropHint)
        m_dropHint->hide();
}

void GraphicsView::setDropHintVisible(bool visible)
{
    if (!m_dropHint)
        return;
    m_dropHint->setVisible(visible);
    if (visible)
        centreDropHint();
}

void GraphicsView::autoScrollIfNeeded(const QPointF& scenePos)
{
    // Starts scrolling but does not stop it when the point leaves the margin; that is left to
    // stopAutoScroll() or the scroller itself.
    if (m_autoScroller->isInScrollMargin(mapFromScene(scenePos)))
        m_autoScroller->start();
}

void GraphicsView::stopAutoScroll()
{
    m_autoScroller->stop();
}

void GraphicsView::wheelEvent(QWheelEvent* event)
{
    const Qt::KeyboardModifiers zoomKeys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!(event->modifiers() & zoomKeys)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    event->accept();
    const QPoint delta = event->angleDelta();
    // Already accepted, so a purely sideways movement with a zoom key held neither zooms nor
    // scrolls a parent.
    if (delta.y() == 0)
        return;
    int steps = 1;
    // A delta of 120 or 240 gives 3 steps and a factor of 1.3, 480 gives 4 and 1.4; a fine
    // touchpad delta such as 15 stays at 1 step and 1.1. Downwards, 120 gives 0.7, and from 1200
    // on the factor is zero or less, which applyZoom() turns into the minimum.
    if (delta.x() == 0 && std::abs(delta.y()) % 120 == 0)
        steps = qMax(std::abs(delta.y()) / 120, 3); // one mouse-wheel notch counts as three steps
    if (delta.y() < 0)
        steps = -steps;
    applyZoom((1.0 + 0.1 * steps) * m_zoom, true);
}

void GraphicsView::keyPressEvent(QKeyEvent* event)
{
    // A held key may send repeated press and release pairs; skipping them keeps m_spaceHeld
    // steady.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = true;
        if (!m_panMode)
            viewport()->setCursor(Qt::OpenHandCursor);
    }
    QGraphicsView::keyPressEvent(event);
    if (m_handler)
        m_handler->onViewKeyEvent(event);
}

void GraphicsView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = false;
        // During a pan the closed hand stays; the mouse release then picks the cursor from the
        // modes still on.
        if (!m_panMode && !m_panning)
            viewport()->unsetCursor();
    }
    QGraphicsView::keyReleaseEvent(event);
    if (m_handler)
        m_handler->onViewKeyEvent(event);
}

void GraphicsView::mousePressEvent(QMouseEvent* event)
{
    m_panning = false;
    if (event->button() == Qt::LeftButton && (m_panMode || m_spaceHeld)) {
        // Decided at the press and kept for the drag, so letting go of the space bar halfway does
        // not break the pan. The base class, and so the scene, sees the press just in pan mode
        // with pass-through on.
        m_panning = true;
        event->accept();
        m_lastPanPos = event->pos();
        viewport()->setCursor(Qt::ClosedHandCursor);
        enterFastMode();
        if (m_panMode && m_panPassThrough)
            QGraphicsView::mousePressEvent(event);
    } else {
        QGraphicsView::mousePressEvent(event);
    }
    if (m_handler)
        m_handler->onViewMouseEvent(event, m_panning);
}

void GraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panning) {
        const QPoint d = event->pos() - m_lastPanPos;
        QScrollBar* h = horizontalScrollBar();
        // The content follows the hand: dragging 10 pixels right lowers the value by 10, or raises
        // it where the layout is mirrored.
        h->setValue(isRightToLeft() ? h->value() + d.x() : h->value() - d.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
        m_lastPanPos = event->pos();
        if (m_panMode && m_panPassThrough)
            QGraphicsView::mouseMoveEvent(event);
    } else {
        QGraphicsView::mouseMoveEvent(event);
    }
    if (m_handler)
        m_handler->onViewMouseEvent(event, m_panning);
}

void GraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    // Remembered because m_panning is cleared below, yet the handler must still learn that this
    // release belonged to a pan.
    const bool wasPanning = m_panning;
    if (wasPanning) {
        if (m_panMode || m_spaceHeld)
            viewport()->setCursor(Qt::OpenHandCursor);
        else
            viewport()->unsetCursor();
        m_panning = false;
        leaveFastMode();
        if (m_panMode && m_panPassThrough)
            QGraphicsView::mouseReleaseEvent(event);
    } else {
        QGraphicsView::mouseReleaseEvent(event);
    }
    if (m_handler)
        m_handler->onViewMouseEvent(event, wasPanning);
}

void GraphicsView::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    if (m_handler)
        m_handler->onViewEnterEvent(event);
}

void GraphicsView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_handler)
        m_handler->onViewLeaveEvent(event);
}

void GraphicsView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Scrolling the viewport moves its child widgets too: the hint stays in the middle.
    centreDropHint();
}

void GraphicsView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    updateVisualRect(event->size());
    centreDropHint();
    emit viewSizeChanged(event->size(), event->oldSize());
    enterFastMode();
    // Has to follow enterFastMode(), which stops this timer; the other way round, fast mode would
    // not end by itself.
    m_resizeTimer->start();
}
