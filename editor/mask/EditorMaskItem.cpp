/*
 * Shows and edits one mask over the picture, as a gradient shape set by the rubber band or as
 * brush strokes. While active it takes the view's events; press, move and release gather a path,
 * and sendStrokeRequest hands it to the stroke worker through the processor. onStrokeCreated takes
 * each result, then sends what has gathered since or, after the release, merges the stroke into
 * the mask. A new request goes out only when none is running, because worker and item share
 * m_requestMap.
 */
#include "editor/mask/EditorMaskItem.h"

#include "browser/viewer/ClipboardServices.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoToastHolder.h"
#include "editor/mask/EditorGradientRubberBand.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/mask/EditorMaskContext.h"
#include "editor/mask/EditorMaskCursorItem.h"
#include "editor/mask/MaskClipboard.h"
#include "editor/mask/MaskHistory.h"
#include "editor/mask/MaskStrokeWorker.h"
#include "imageworker/ImagePointer.h"

#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QString kStroke = QStringLiteral("Stroke");
const QString kUpdate = QStringLiteral("update");
const QString kRelease = QStringLiteral("release");

QBrush patternBrush()
{
    // Without the pattern picture the mask is shown in half-transparent red instead.
    const QImage pattern = ResourcePicture::image(toResourceUrl(QStringLiteral(":/res/img/brushpattern.png")));
    if (pattern.isNull())
        return QBrush(QColor(255, 0, 0, 128));
    return QBrush(pattern);
}

} // namespace

EditorMaskItem::EditorMaskItem(GraphicsView* view, QGraphicsItem* parent)
    : GraphicsObject(parent)
    , m_context(new EditorMaskContext(this))
    , m_rubberBand(new EditorGradientRubberBand(this))
    , m_cursorItem(new EditorMaskCursorItem(this))
    , m_view(view)
    , m_patternBrush(patternBrush())
    , m_processor(new FilterProcessor(this))
    , m_strokeWorker(new MaskStrokeWorker)
{
    // The composition modes in draw act on what the painter's target already holds, so the item
    // needs a buffer apart from the picture below it.
    setOffScreenBufferEnabled(true);
    m_rubberBand->setMode(0);
    m_rubberBand->setInverted(true);
    m_rubberBand->hide();
    connect(m_rubberBand, &EditorGradientRubberBand::changed, this, &EditorMaskItem::onChanged);
    m_cursorItem->setRadius(50);
    m_cursorItem->setHardness(0);
    m_cursorItem->setShape(QStringLiteral("000"));
    m_cursorItem->setAngle(0);
    m_cursorItem->hide();
    connect(m_processor, &FilterProcessor::processFinished, this, &EditorMaskItem::onProcessFinished);
    // Visibility doubles as the active flag that setActive compares against, so the item has to
    // start hidden.
    hide();
}

EditorMaskItem::~EditorMaskItem()
{
    // A run still in flight writes into the request map and the context: it ends first.
    m_processor->cancelAndDrain(this, m_pendingRequests);
    // The worker has no parent and is deleted here, after the drain, since a run may still be
    // using it.
    delete m_strokeWorker;
}

GraphicsView* EditorMaskItem::view() const
{
    return m_view;
}

// Callers divide by the result, so a missing view or a zoom of zero or less counts as 1.
double EditorMaskItem::viewZoom() const
{
    const double z = m_view ? m_view->zoom() : 1.0;
    return z > 0 ? z : 1.0;
}

// Mask pixels per item unit, the smaller of the two ratios so that the whole rectangle fits: a
// 4000 by 3000 mask on an 800 by 600 rectangle gives 5. The lower bound of 1 prevents division by
// zero while the rectangle is empty.
double EditorMaskItem::scale() const
{
    const QSize size = m_context->size();
    return std::min(size.width() / std::max(m_maskRect.width(), 1.0), size.height() / std::max(m_maskRect.height(), 1.0));
}

// Turns a scene position into mask pixels, counted from the rectangle's corner: with the corner at
// (100, 50) and scale 2, item point (300, 250) gives (400, 400). Points outside the rectangle are
// not clamped.
QPoint EditorMaskItem::maskPoint(const QPointF& scenePos) const
{
    const QPointF p = mapFromScene(scenePos);
    const double s = scale();
    return QPoint(int((p.x() - m_maskRect.left()) * s), int((p.y() - m_maskRect.top()) * s));
}

// Maps a rectangle counted from the mask rectangle's corner to the part of the mask shown there.
// When the proportions differ, the part is centred: a 1000 by 600 mask on a 500 by 400 rectangle
// has scale 1.5, so x = 0 maps to (1000 - 750) / 2 = 125.
QRectF EditorMaskItem::maskSource(const QRectF& t) const
{
    const double s = scale();
    const QSize size = m_context->size();
    return QRectF(t.left() * s + (size.width() - m_maskRect.width() * s) * 0.5,
                  t.top() * s + (size.height() - m_maskRect.height() * s) * 0.5, t.width() * s, t.height() * s);
}

void EditorMaskItem::setViewCursor(const QCursor& cursor)
{
    if (m_view)
        m_view->viewport()->setCursor(cursor);
}

void EditorMaskItem::setRect(const QRectF& rect)
{
    // boundingRect returns m_maskRect, so the scene must be told before it changes.
    prepareGeometryChange();
    m_maskRect = rect;
    m_rubberBand->setRect(rect);
    update();
}

void EditorMaskItem::setActive(bool on, const QSize& size)
{
    // A repeated call changes nothing. In particular, a second activation cannot overwrite the
    // saved cursor, event target and pan mode with the item's own.
    if (on == isVisible())
        return;
    if (on) {
        if (m_view) {
            // The cursor is taken before pan mode goes off, which resets it.
            m_savedCursor = m_view->viewport()->cursor();
            m_savedGraphicsEvent = m_view->graphicsEvent();
            m_view->setGraphicsEvent(this);
            m_savedPanMode = m_view->isPanMode();
            m_view->setPanMode(false);
        }
        // Pages without a rectangle of their own mask the picture at the scene's origin.
        if (m_maskRect.isEmpty())
            setRect(QRectF(QPointF(0, 0), QSizeF(size)));
        m_rubberBand->setView(m_view);
        m_rubberBand->setRect(m_maskRect);
        m_context->setSize(size);
        m_context->setMode(m_brushMode == 1 ? QStringLiteral("brush") : QStringLiteral("shape"));
        if (m_brushMode == 1) {
            m_cursorItem->show();
            updateCursorItem();
            setViewCursor(Qt::BlankCursor);
        } else {
            m_rubberBand->show();
            m_rubberBand->refresh();
            setViewCursor(Qt::ArrowCursor);
        }
        show();
    } else {
        // The worker still renders into the layers that the empty size releases: it ends first,
        // and the unfinished stroke is dropped.
        if (m_pendingRequests > 0) {
            m_processor->cancelAndDrain(this, m_pendingRequests);
            // The slot must be connected exactly once for the next stroke. The unique flag
            // prevents a second connection, which would handle each result twice.
            connect(m_processor, &FilterProcessor::processFinished, this, &EditorMaskItem::onProcessFinished,
                    Qt::UniqueConnection);
            m_pendingRequests = 0;
        }
        if (m_strokeActive || m_pressed) {
            m_strokeActive = false;
            m_pressed = false;
            m_held.clear();
            m_pendingPath = QPainterPath();
            // A dropped stroke never reaches the merge that normally ends the waiting display, so
            // it is ended here.
            emit hideWaitingRequested();
        }
        if (m_view) {
            m_view->setGraphicsEvent(m_savedGraphicsEvent);
            m_view->setPanMode(m_savedPanMode);
            m_view->viewport()->setCursor(m_savedCursor);
        }
        m_savedGraphicsEvent = nullptr;
        m_context->setSize(QSize());
        m_cursorItem->hide();
        m_rubberBand->hide();
        hide();
        // Each activation begins with painting, whatever tool was used last.
        m_eraseMode = 0;
        m_cursorItem->setSign(1);
    }
}

// Pushes all brush values at once; the cursor item's setters skip those that did not change.
void EditorMaskItem::updateCursorItem()
{
    m_cursorItem->setRadius(m_brushSize);
    m_cursorItem->setHardness(m_hardness);
    m_cursorItem->setShape(m_brushShape);
    m_cursorItem->setAngle(m_brushAngle);
    m_cursorItem->setSign(m_eraseMode == 1 ? -1 : 1);
}

// May be called while the item is inactive. The band and the cursor then follow the item's hidden
// state, and setActive shows the right one later from m_brushMode.
void EditorMaskItem::setBrushMode(int mode)
{
    if (mode == m_brushMode)
        return;
    m_brushMode = mode;
    m_context->setMode(mode == 1 ? QStringLiteral("brush") : QStringLiteral("shape"));
    if (mode == 1) {
        m_rubberBand->hide();
        m_cursorItem->setVisible(isVisible());
        updateCursorItem();
        if (isVisible())
            setViewCursor(Qt::BlankCursor);
    } else {
        m_rubberBand->setVisible(isVisible());
        m_rubberBand->refresh();
        m_cursorItem->hide();
        if (isVisible())
            setViewCursor(Qt::ArrowCursor);
    }
    update();
}

void EditorMaskItem::setShapeMode(int mode)
{
    if (mode == m_shapeMode)
        return;
    m_shapeMode = mode;
    m_rubberBand->setMode(mode);
    m_rubberBand->refresh();
    update();
}

void EditorMaskItem::setEraseMode(int mode)
{
    m_eraseMode = mode;
    updateCursorItem();
}

void EditorMaskItem::setBrushSize(int size)
{
    if (size == m_brushSize)
        return;
    m_brushSize = size;
    updateCursorItem();
}

void EditorMaskItem::setHardness(int hardness)
{
    if (hardness == m_hardness)
        return;
    m_hardness = hardness;
    updateCursorItem();
}

void EditorMaskItem::setBrushShape(const QString& shape)
{
    if (shape == m_brushShape)
        return;
    m_brushShape = shape;
    updateCursorItem();
}

void EditorMaskItem::setBrushAngle(int angle)
{
    if (angle == m_brushAngle)
        return;
    m_brushAngle = angle;
    updateCursorItem();
}

void EditorMaskItem::setShowMask(bool on)
{
    // Stops the round trip with the panel's button, which is updated through maskOnChanged.
    if (on == m_showMask)
        return;
    m_showMask = on;
    update();
    emit maskOnChanged(on);
}

// The result of fill, clear and invert tells whether the mask has content afterwards; the panel
// picks erase or paint from it.
bool EditorMaskItem::fill()
{
    m_context->fill();
    update();
    return true;
}

bool EditorMaskItem::clear()
{
    m_context->clear();
    update();
    return false;
}

bool EditorMaskItem::invert()
{
    if (m_brushMode == 1) {
        m_context->invert();
        update();
    } else {
        // In shape mode nothing is inverted pixel by pixel: the flag sits in the band and reaches
        // the context with its parameters.
        m_rubberBand->setInverted(!m_rubberBand->isInverted());
    }
    return m_context->hasMask();
}

bool EditorMaskItem::hasMask() const
{
    return m_context->hasMask();
}

QVariantMap EditorMaskItem::maskMap() const
{
    return m_context->toMap();
}

void EditorMaskItem::loadMaskMap(const QVariantMap& map)
{
    // Loaded first, because the context's mode decides which branch follows.
    m_context->load(map);
    if (m_context->mode() == QLatin1String("brush")) {
        setBrushMode(1);
    } else {
        setBrushMode(0);
        m_rubberBand->setParameters(m_context->shapeParameters());
        // The parameters already brought the mode into the band, so it is read back rather than
        // set again.
        m_shapeMode = m_rubberBand->mode();
    }
    update();
    // Sent last, since the receiver reads the mode and brush values back from the item.
    emit maskLoaded();
}

void EditorMaskItem::finishEditing()
{
    m_pressed = false;
    m_held.clear();
}

void EditorMaskItem::setSourceImage(const QImage& image)
{
    m_context->setSourceImage(image);
    update();
}

void EditorMaskItem::setBitmap(const QImage& bitmap)
{
    m_context->setBitmap(bitmap);
    update();
}

void EditorMaskItem::addToHistory()
{
    // An empty mask is not worth an entry and is skipped.
    if (hasMask())
        pushMaskHistory(maskMap(), renderThumbnail(QSize(128, 128)));
}

void EditorMaskItem::selectHistory(int index)
{
    if (index < 0 || index >= maskHistoryCount())
        return;
    loadMaskMap(maskHistoryMask(index));
}

void EditorMaskItem::pasteMask()
{
    if (!canPasteMask())
        return;
    const QMimeData* mime = clipboardMimeData();
    if (!mime)
        return;
    QVariantMap mask;
    QString why;
    // The clipboard data is read into a local map, so a failure cannot leave a half-loaded mask.
    if (!readMaskClipboardData(mime->data(QString::fromLatin1(MimeMask)), &mask, &why)) {
        // The mask stays as it was, and the user is told why nothing came.
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(m_view), why, true, 0);
        return;
    }
    loadMaskMap(mask);
}

// While comparing, draw returns at once, which leaves the picture without any mask on it.
void EditorMaskItem::compareImage(bool on)
{
    m_compare = on;
    update();
}

void EditorMaskItem::setCursorEmphasis(bool emphasis)
{
    // The size and hardness sliders show their effect on the brush at the view's centre.
    if (emphasis && m_view)
        m_cursorItem->setPos(m_view->mapToScene(m_view->viewport()->rect().center()).toPoint());
    // Switching the emphasis off leaves the cursor where it is; the next mouse event puts it under
    // the pointer again.
    m_cursorItem->setEmphasis(emphasis);
}

void EditorMaskItem::onChanged()
{
    m_context->setShapeParameters(m_rubberBand->parameters());
    update();
}

void EditorMaskItem::onViewEnterEvent(QEvent*)
{
    m_rubberBand->pointerEntered();
}

void EditorMaskItem::onViewLeaveEvent(QEvent*)
{
    m_rubberBand->pointerLeft();
}

void EditorMaskItem::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (handleSceneMouseEvent(event))
        event->accept();
}

// In shape mode the band decides whether the event was used. In brush mode each event counts as
// used; types other than press, move and release, such as a double click, just move the cursor.
bool EditorMaskItem::handleSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    const QPoint p = maskPoint(event->scenePos());
    if (m_brushMode != 1)
        return m_rubberBand->handleSceneMouseEvent(event);
    m_cursorItem->setPos(event->scenePos().toPoint());
    const QEvent::Type type = event->type();
    if (type != QEvent::GraphicsSceneMousePress && type != QEvent::GraphicsSceneMouseMove &&
        type != QEvent::GraphicsSceneMouseRelease)
        return true;
    if (type == QEvent::GraphicsSceneMousePress && m_strokeActive && m_held.isEmpty()) {
        // The previous stroke has not been merged yet; this one starts after it.
        m_held.append({type, p});
        m_pressed = true;
        return true;
    }
    // Once a press is waiting, later moves and releases must queue behind it to keep their order.
    // One stroke can wait: a further press is not queued, and its moves and release do nothing on
    // replay because m_pressed is false by then.
    if (!m_held.isEmpty()) {
        if (type != QEvent::GraphicsSceneMousePress)
            m_held.append({type, p});
        return true;
    }
    if (type == QEvent::GraphicsSceneMousePress)
        press(p);
    else if (type == QEvent::GraphicsSceneMouseMove)
        move(p);
    else
        release(p);
    return true;
}

void EditorMaskItem::press(const QPoint& p)
{
    m_pressed = true;
    // The brush size is in view pixels and the context needs mask pixels: size 50 at scale 2 and
    // zoom 0.5 gives 50 * 2 / 0.5 = 200. The brush settings are handed over here, so a change
    // during a stroke counts from the next one.
    m_context->setBrushRadius(m_brushSize * scale() / viewZoom());
    m_context->setHardness(m_hardness);
    m_context->setBrushShape(m_brushShape);
    m_context->setBrushAngle(m_brushAngle);
    m_context->beginStroke();
    m_pendingPath = QPainterPath(QPointF(p));
    // The short line gives the path a length, so a click without any movement still leaves a dot.
    m_pendingPath.lineTo(QPointF(p.x() + 1, p.y() + 1));
    m_lastPoint = QPoint(p.x() + 1, p.y() + 1);
    m_strokeActive = true;
    update();
    sendStrokeRequest(kUpdate, m_pendingPath, m_eraseMode == 0);
    // The next piece starts at the last point sent, so the pieces join without a gap.
    m_pendingPath = QPainterPath(QPointF(m_lastPoint));
}

void EditorMaskItem::move(const QPoint& p)
{
    if (!m_pressed || p == m_lastPoint)
        return;
    m_pendingPath.lineTo(QPointF(p));
    m_lastPoint = p;
    // While a request runs, the points just gather; onStrokeCreated sends them together when it
    // ends, so fast movement cannot pile up requests.
    if (m_pendingRequests > 0)
        return;
    sendStrokeRequest(kUpdate, m_pendingPath, m_eraseMode == 0);
    m_pendingPath = QPainterPath(QPointF(m_lastPoint));
}

void EditorMaskItem::release(const QPoint& p)
{
    if (!m_pressed)
        return;
    m_pendingPath.lineTo(QPointF(p));
    m_lastPoint = p;
    emit showWaitingRequested();
    // The release itself is sent from onStrokeCreated, when it sees this flag after an update. If
    // no update is running, one is sent below so that this moment comes.
    m_context->setReleaseRequested(true);
    if (m_pendingRequests == 0) {
        sendStrokeRequest(kUpdate, m_pendingPath, m_eraseMode == 0);
        m_pendingPath = QPainterPath(QPointF(m_lastPoint));
    }
    m_pressed = false;
}

void EditorMaskItem::sendStrokeRequest(const QString& cmd, const QPainterPath& path, bool isPlusBrush)
{
    m_pendingRequests += 1;
    // Overwrites the map that the worker is given by pointer, so no request may be running at this
    // point.
    m_requestMap = QVariantMap{{QStringLiteral("cmd"), cmd},
                               {QStringLiteral("path"), QVariant::fromValue(path)},
                               {QStringLiteral("isPlusBrush"), isPlusBrush}};
    const QVariantMap parameters{{QStringLiteral("_context"), pointerVariant(m_context)},
                                 {QStringLiteral("_parameters"), pointerVariant(&m_requestMap)}};
    // The slot ignores the returned image, since the stroke is drawn into the context; one
    // transparent pixel is enough as input.
    QImage source(1, 1, QImage::Format_ARGB32_Premultiplied);
    source.fill(0);
    m_processor->process(m_strokeWorker, source, ActionProperty(kStroke, parameters), 0, 0, 100);
}

void EditorMaskItem::onProcessFinished(QImage, ActionProperty actionProperty, int)
{
    if (actionProperty.name() != kStroke)
        return;
    auto* context = static_cast<EditorMaskContext*>(
            qvariant_cast<void*>(actionProperty.parameters().value(QStringLiteral("_context"))));
    // The map is passed by value, because onStrokeCreated may send a new request, which replaces
    // m_requestMap.
    onStrokeCreated(context, m_requestMap);
}

void EditorMaskItem::onStrokeCreated(EditorMaskContext* context, QVariantMap parameters)
{
    m_pendingRequests = std::max(0, m_pendingRequests - 1);
    if (context != m_context)
        return;
    const QString cmd = parameters.value(QStringLiteral("cmd")).toString();
    const QPainterPath path = parameters.value(QStringLiteral("path")).value<QPainterPath>();
    const bool isPlusBrush = parameters.value(QStringLiteral("isPlusBrush")).toBool();
    // The area touched by this piece, in mask pixels; if the map has none, it is empty.
    const QVariant rectValue = parameters.value(QStringLiteral("rect"));
    const QRectF rect = rectValue.canConvert<QRectF>() ? rectValue.toRectF() : QRectF();
    const QRect r = rect.toAlignedRect();
    m_context->addStrokePath(path);
    // The release request often carries a path with a start point and no line, which counts as
    // empty and has no region to copy.
    if (!path.isEmpty())
        m_context->copyStrokeRegion(r);
    if (cmd == kUpdate) {
        if (m_context->isReleaseRequested()) {
            // Takes along whatever was gathered while the last update ran, so the end of the
            // stroke is not lost.
            sendStrokeRequest(kRelease, m_pendingPath, isPlusBrush);
            m_pendingPath = QPainterPath();
        } else if (!m_pendingPath.isEmpty() && m_pendingPath.elementCount() > 1) {
            // A single element is just the start point, with nothing to draw.
            sendStrokeRequest(kUpdate, m_pendingPath, isPlusBrush);
            m_pendingPath = QPainterPath(QPointF(m_lastPoint));
        }
        const double s = scale();
        if (s > 0)
            update(QRectF(r.left() / s, r.top() / s, r.width() / s, r.height() / s).translated(m_maskRect.topLeft()));
        return;
    }
    if (cmd != kRelease)
        return;
    m_context->mergeStroke(isPlusBrush);
    m_context->commitStroke();
    // Cleared before the waiting events are replayed, because a replayed press sets it again for
    // its own stroke.
    m_strokeActive = false;
    update();
    if (m_showMask) {
        m_showMask = false;
        emit maskOnChanged(false);
    }
    emit hideWaitingRequested();
    // The press that waited for this merge starts now, with what followed it.
    const QList<HeldEvent> held = std::exchange(m_held, {});
    for (const HeldEvent& e : held) {
        if (e.type == QEvent::GraphicsSceneMousePress)
            press(e.point);
        else if (e.type == QEvent::GraphicsSceneMouseMove)
            move(e.point);
        else
            release(e.point);
    }
}

QRectF EditorMaskItem::boundingRect() const
{
    return m_maskRect;
}

void EditorMaskItem::draw(QPainter* painter, const QRectF& exposedRect)
{
    if (m_compare || m_context->size().isEmpty())
        return;
    const QRectF b = m_maskRect;
    // The exposed part is widened to whole pixels and counted from the rectangle's corner, as
    // maskSource expects.
    const QRectF t = QRectF(exposedRect.toAlignedRect()).translated(int(-b.left()), int(-b.top()));
    const QRectF source = maskSource(t);
    painter->save();
    painter->translate(b.topLeft());
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (m_strokeActive || m_showMask) {
        m_context->renderMask(painter, b.size(), t, source);
        if (m_strokeActive) {
            // The unfinished stroke is not in the mask yet, so it is laid over it here: erasing
            // cuts it out, painting adds it.
            painter->setCompositionMode(m_eraseMode == 1 ? QPainter::CompositionMode_DestinationOut
                                                         : QPainter::CompositionMode_SourceOver);
            painter->drawImage(t, m_context->strokeLayer(), source);
        }
        // The order matters: SourceIn puts the pattern where the mask is, keeping the mask's
        // alpha, and DestinationAtop then slides the picture underneath.
        painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
        QBrush pattern = m_patternBrush;
        // Undoes the view's zoom so the pattern keeps its size on screen: at zoom 0.5 it is drawn
        // twice as large.
        const float k = 1.0f / float(viewZoom());
        pattern.setTransform(QTransform::fromScale(k, k));
        painter->fillRect(t, pattern);
        painter->setCompositionMode(QPainter::CompositionMode_DestinationAtop);
        painter->drawImage(t, m_context->sourceImage(), source);
    } else {
        m_context->setShapeParameters(m_rubberBand->parameters());
        m_context->renderPreview(painter, b.size(), t, source);
    }
    painter->restore();
}

QImage EditorMaskItem::renderThumbnail(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(0);
    const QRectF b = m_maskRect;
    // Without a rectangle or a mask size the result is a fully transparent image.
    if (b.isEmpty() || m_context->size().isEmpty())
        return image;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Fits the whole rectangle and centres it: 1600 by 800 into 128 by 128 gives k = 0.08, a 128
    // by 64 picture with 32 pixels free above and below.
    const double k = std::min(size.height() / b.height(), size.width() / b.width());
    painter.translate((size.width() - b.width() * k) * 0.5, (size.height() - b.height() * k) * 0.5);
    painter.scale(k, k);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF whole(0, 0, b.width(), b.height());
    m_context->renderMask(&painter, b.size(), whole, maskSource(whole));
    // Colours the mask evenly while its alpha stays, so soft edges remain visible in the
    // thumbnail.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(whole, QColor(145, 16, 16));
    return image;
}
