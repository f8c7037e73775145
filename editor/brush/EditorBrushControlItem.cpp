/*
 * Routes pointer events to the brush engine and keeps the cursor outline, the loupe and the stored
 * brush settings in step with it. A mouse event is first turned into an image position, then run
 * through the cursor's source-picking modes, and only then treated as part of a stroke. The engine
 * reports changed areas back through onRectUpdated(), which schedules the repaint that ends in
 * draw(). The item starts hidden and setImage() does nothing in that state, so enter() has to come
 * first.
 */
#include "editor/brush/EditorBrushControlItem.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorMagnifier.h"
#include "common/shell/CoConfigStore.h"
#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushCursorItem.h"
#include "editor/brush/EditorBrushEngine.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/area/EditorArea.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

#include <cmath>

namespace {

const QString RadiusKey = QStringLiteral("Editor/BrushRadius");
const QString HardnessKey = QStringLiteral("Editor/BrushHardness");
const QString ShapeKey = QStringLiteral("Editor/BrushShape");
const QString ShapeAngleKey = QStringLiteral("Editor/BrushShapeAngle");
constexpr int kCloneStampType = 17;
constexpr int kDefaultRadius = 30;
constexpr int kDefaultHardness = 0;

// The dialog's sliders give 0..60 and 0..100: a stored value outside is brought back inside.
int storedValue(const QString& key, int defaultValue, int maximum)
{
    return qBound(0, CoConfigStore::intValue(key, defaultValue), maximum);
}

} // namespace

EditorBrushControlItem::EditorBrushControlItem(EditorArea* area, GraphicsView* view, EditorImageItem* imageItem,
                                               QGraphicsItem* parent)
    : GraphicsObject(parent)
    , m_area(area)
    , m_view(view)
    , m_imageItem(imageItem)
    , m_radius(storedValue(RadiusKey, kDefaultRadius, 60))
    , m_hardness(storedValue(HardnessKey, kDefaultHardness, 100))
{
    setOffScreenBufferEnabled(true);
    m_cursorItem = new EditorBrushCursorItem(view);
    m_cursorItem->setZValue(10);
    m_cursorItem->hide();
    // Without a scene nobody else takes the cursor item, so the destructor must delete it.
    if (view && view->scene())
        view->scene()->addItem(m_cursorItem);
    else
        m_ownsCursor = true;
    m_magnifier = new CoColorMagnifier(view);
    m_magnifier->hide();
    m_engine = new EditorBrushEngine(area, this);
    connect(m_engine, &EditorBrushEngine::brushChanged, this, &EditorBrushControlItem::brushChanged);
    connect(m_engine, &EditorBrushEngine::strokeChanged, this, &EditorBrushControlItem::strokeChanged);
    connect(m_engine, &EditorBrushEngine::restored, this, &EditorBrushControlItem::restored);
    connect(m_engine, &EditorBrushEngine::maskOnChanged, this, &EditorBrushControlItem::maskOnChanged);
    connect(m_engine, &EditorBrushEngine::brushSizeChanged, this, &EditorBrushControlItem::brushSizeChanged);
    connect(m_engine, &EditorBrushEngine::rectUpdated, this, &EditorBrushControlItem::onRectUpdated);
    // The tip chosen last time; a stored text that is no shape code draws as the round tip.
    m_shape = CoConfigStore::stringValue(ShapeKey, m_shape);
    // An empty stored text is replaced by "000", the code that the cursor draws as a round tip.
    if (m_shape.isEmpty())
        m_shape = QStringLiteral("000");
    // The angle is clamped, not wrapped: a stored 270 becomes 180, not -90.
    m_shapeAngle = qBound(-180, CoConfigStore::intValue(ShapeAngleKey, 0), 180);
    m_engine->setBrushShape(m_shape);
    m_engine->setShapeAngle(m_shapeAngle);
    // Stays hidden until enter() is called.
    hide();
}

EditorBrushControlItem::~EditorBrushControlItem()
{
    // The cursor belongs to the scene once added (the scene may already have deleted it);
    // without a scene it is ours.
    if (m_ownsCursor)
        delete m_cursorItem;
}

// The result is used as a divisor in updateCursor(), so a zero, negative, infinite or NaN zoom is
// replaced by 1.
double EditorBrushControlItem::zoom() const
{
    const double z = m_view ? m_view->zoom() : 1.0;
    return z > 0.0 && std::isfinite(z) ? z : 1.0;
}

QRectF EditorBrushControlItem::boundingRect() const
{
    return m_itemRect;
}

void EditorBrushControlItem::draw(QPainter* painter, const QRectF& exposed)
{
    // The exposed area is widened to whole pixels and then given a second time relative to the
    // image's corner. With the item's corner at (-400, -300), the scene origin is image position
    // (400, 300).
    const QRectF e = QRectF(exposed.toAlignedRect());
    const QRectF eImage = e.translated(-m_itemRect.topLeft());
    m_engine->paint(painter, m_itemRect, e, eImage, viewScale(), m_compare);
}

// Rounds both points before subtracting, so strokes work on whole image pixels. Scene (10.4, -20)
// with the corner at (-400, -300) gives (410, 280). The result may lie outside the image.
QPoint EditorBrushControlItem::imagePosition(const QPointF& scenePos) const
{
    const QPointF origin = m_imageItem ? m_imageItem->imageRect().topLeft() : m_itemRect.topLeft();
    return scenePos.toPoint() - origin.toPoint();
}

void EditorBrushControlItem::handleSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return;
    const QEvent::Type type = event->type();
    const bool isPress = type == QEvent::GraphicsSceneMousePress;
    const bool isMove = type == QEvent::GraphicsSceneMouseMove;
    const bool isRelease = type == QEvent::GraphicsSceneMouseRelease;
    const QPoint p = imagePosition(event->scenePos());
    m_cursorItem->setPos(event->scenePos().toPoint());

    // The mode is read once, before the steps below change it. A press that completes the source
    // picking therefore still sees SourceFollowing in m, and pressGoesOn is what lets it pass the
    // later test and begin the stroke.
    const int m = m_cursorItem->mode();
    bool pressGoesOn = false;
    // The first press fixes the source, the next move starts the following, and a press after that
    // sets the offset and paints. A second press without a move in between is dropped. The range
    // test depends on the order of the mode constants.
    if (m >= EditorBrushCursorItem::SourcePending && m <= EditorBrushCursorItem::SourceFollowing) {
        if (isPress && m == EditorBrushCursorItem::SourcePending) {
            m_cursorItem->setMode(EditorBrushCursorItem::SourceSet, p);
            return;
        }
        if (isPress && m == EditorBrushCursorItem::SourceFollowing) {
            // setMode stores no point for Stroking, so the cursor keeps the source and current
            // points of the last move. The brush must have its offset before mousePressed() runs
            // below.
            m_cursorItem->setMode(EditorBrushCursorItem::Stroking, p);
            if (EditorBrush* brush = currentBrush())
                brush->setSourceOffset(m_cursorItem->sourceOffset());
            pressGoesOn = true;
        } else if (isMove && m != EditorBrushCursorItem::SourcePending) {
            m_cursorItem->setMode(EditorBrushCursorItem::SourceFollowing, p);
            return;
        } else {
            return;
        }
    }
    if (!pressGoesOn && m != EditorBrushCursorItem::Normal && m != EditorBrushCursorItem::Stroking)
        return;

    if (isPress) {
        if (event->button() == Qt::LeftButton) {
            m_pressing = true;
            // The loupe showed the picture before this click; the next hover shows the result.
            if (m_magnifier)
                m_magnifier->hide();
            m_engine->mousePressed(p);
            emit stateChanged(true);
        } else {
            m_pressing = false;
            // Another button never paints; with the clone stamp it sends the cursor back to
            // waiting for a source.
            cancelSourcePoint();
        }
    } else if (isMove) {
        if (m_pressing) {
            m_engine->mouseMoved(p);
        } else if (m_engine->brushMode() == 2 && m_magnifier && m_view) {
            // mapFromScene gives viewport coordinates, which mapTo shifts into those of the view,
            // the widget the loupe was created with.
            const QPoint viewPos =
                m_view->viewport()->mapTo(m_view, m_view->mapFromScene(event->scenePos()));
            m_magnifier->magnify(m_engine->resultImage(), p, zoom(), viewPos);
        }
    } else if (isRelease) {
        // A release counts only after a press accepted here, so the press that merely picked the
        // source doesn't end a stroke that never began.
        if (m_pressing) {
            m_pressing = false;
            m_engine->mouseReleased(p);
            emit stateChanged(false);
        }
    }
}

bool EditorBrushControlItem::handleSceneKeyEvent(QKeyEvent* event)
{
    if (event && event->type() == QEvent::KeyPress && event->key() == Qt::Key_Escape)
        return cancelSourcePoint();
    return false;
}

// Goes back to waiting for a source point, not to Normal. Calling it while already waiting returns
// false, though the engine's apply() still runs.
bool EditorBrushControlItem::cancelSourcePoint()
{
    if (m_cursorItem->mode() == EditorBrushCursorItem::Normal)
        return false;
    const bool changed = m_cursorItem->setMode(EditorBrushCursorItem::SourcePending, QPoint());
    m_engine->apply();
    return changed;
}

// During a stroke the request to hide is ignored, so dragging past the edge of the photo keeps the
// outline.
void EditorBrushControlItem::setCursorVisible(bool visible)
{
    if (visible) {
        m_cursorItem->show();
        m_cursorItem->setEmphasis(false);
    } else if (!m_pressing) {
        m_cursorItem->hide();
        // The loupe belongs to the pointer: it goes when the pointer leaves the photo.
        if (m_magnifier)
            m_magnifier->hide();
    }
}

void EditorBrushControlItem::setImage(const QImage& image)
{
    if (!isVisible())
        return;
    // Must precede the change of m_itemRect, which boundingRect() returns; otherwise the scene
    // would keep stale bounds.
    prepareGeometryChange();
    m_engine->setImage(image);
    m_engine->setBrushRadius(m_radius);
    m_engine->setHardness(m_hardness);
    m_pressing = false;
    const int w = image.width();
    const int h = image.height();
    // Centres the image on the origin with whole-number corners: a width of 801 starts at -400 and
    // ends at 401.
    m_itemRect = QRectF(QRect(-(w / 2), -(h / 2), w, h));
    update(m_itemRect);
}

// An unchanged value returns early and saves a settings write. The new radius goes to the engine
// before the cursor is refreshed and the value stored.
void EditorBrushControlItem::setRadius(int radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    m_engine->setBrushRadius(radius);
    updateCursor();
    CoConfigStore::setValue(RadiusKey, radius);
}

void EditorBrushControlItem::setHardness(int hardness)
{
    if (hardness == m_hardness)
        return;
    m_hardness = hardness;
    m_engine->setHardness(hardness);
    updateCursor();
    CoConfigStore::setValue(HardnessKey, hardness);
}

void EditorBrushControlItem::setShape(const QString& shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    m_engine->setBrushShape(shape);
    updateCursor();
    CoConfigStore::setValue(ShapeKey, shape);
}

void EditorBrushControlItem::setShapeAngle(int angle)
{
    if (angle == m_shapeAngle)
        return;
    m_shapeAngle = angle;
    m_engine->setShapeAngle(angle);
    updateCursor();
    CoConfigStore::setValue(ShapeAngleKey, angle);
}

// The engine must switch first, because updateCursor() and updateViewCursor() read the tool and
// its mode back from it. The clone stamp begins by waiting for a source point; other tools are
// ready to paint at once.
void EditorBrushControlItem::setBrushType(int type)
{
    m_engine->setBrushType(type);
    m_cursorItem->setMode(type == kCloneStampType ? EditorBrushCursorItem::SourcePending
                                                  : EditorBrushCursorItem::Normal,
                          QPoint());
    updateCursor();
    updateViewCursor();
    emit brushTypeChanged();
}

void EditorBrushControlItem::setBrushMode(int mode)
{
    m_engine->setBrushMode(mode);
    updateCursor();
    updateViewCursor();
}

int EditorBrushControlItem::brushMode() const
{
    return m_engine->brushMode();
}

EditorBrush* EditorBrushControlItem::currentBrush() const
{
    return m_engine->tool();
}

void EditorBrushControlItem::setMaskOn(bool on)
{
    m_engine->setMaskOn(on);
}

void EditorBrushControlItem::updateForZoom()
{
    updateCursor();
}

// The cursor is measured in scene units, so dividing by the zoom keeps its size on screen
// constant: radius 30 becomes 15 at zoom 2 and 60 at zoom 0.5.
void EditorBrushControlItem::updateCursor()
{
    const double z = zoom();
    if (m_radius >= 5) {
        m_cursorItem->setRadius(int(m_radius / z));
        m_cursorItem->setHardness(m_hardness);
    } else {
        // A radius below 5 is drawn as 5 to stay visible, and hardness 100 drops the inner ring,
        // which would be too small to read.
        m_cursorItem->setRadius(int(5.0 / z));
        m_cursorItem->setHardness(100);
    }
    EditorBrush* b = currentBrush();
    if (b && b->hasFlag(EditorBrush::ShapeFlag)) {
        m_cursorItem->setShape(m_shape);
        m_cursorItem->setAngle(m_shapeAngle);
    } else {
        m_cursorItem->setShape(QStringLiteral("000"));
        m_cursorItem->setAngle(0);
    }
    // Of these codes the cursor hides its outline in Normal mode for 3, as with no tool or in
    // brush mode 2, and adds the minus sign for 2. A tool without ModeFlag keeps 0, the plain
    // outline.
    int indicator = 0;
    if (!b) {
        indicator = 3;
    } else if (b->hasFlag(EditorBrush::ModeFlag)) {
        const int mode = m_engine->brushMode();
        indicator = mode == 0 ? 1 : mode == 1 ? 2 : mode == 2 ? 3 : 0;
    }
    m_cursorItem->setIndicator(indicator);
}

void EditorBrushControlItem::updateViewCursor()
{
    if (!m_view)
        return;
    if (m_engine->brushMode() == 2) {
        m_view->viewport()->setCursor(Qt::CrossCursor);
    } else {
        m_view->viewport()->setCursor(Qt::ArrowCursor);
        if (m_magnifier)
            m_magnifier->hide();
    }
}

void EditorBrushControlItem::enter()
{
    m_cursorItem->show();
    updateCursor();
    show();
}

// apply() is called before clear() and before the type drops to 0, while the engine still has the
// tool in use. The cursor is refreshed only after that, so it reflects the state without a tool.
void EditorBrushControlItem::leave()
{
    m_engine->apply();
    m_engine->clear();
    m_engine->setBrushType(0);
    m_cursorItem->setMode(EditorBrushCursorItem::Normal, QPoint());
    updateCursor();
    updateViewCursor();
    emit brushTypeChanged();
    hide();
    m_cursorItem->hide();
    if (m_magnifier)
        m_magnifier->hide();
    emit stateChanged(false);
}

void EditorBrushControlItem::reset()
{
    updateCursor();
    if (m_cursorItem->mode() != EditorBrushCursorItem::Normal) {
        m_cursorItem->setMode(EditorBrushCursorItem::SourcePending, QPoint());
        m_engine->apply();
    }
}

void EditorBrushControlItem::clear()
{
    m_engine->clear();
}

// Puts the cursor in the middle of the viewport, so that it can be seen while the pointer is
// elsewhere.
void EditorBrushControlItem::showCursorItem()
{
    m_cursorItem->show();
    if (m_view)
        m_cursorItem->setPos(m_view->mapToScene(m_view->viewport()->rect().center()).toPoint());
}

void EditorBrushControlItem::setCursorEmphasis(bool emphasis)
{
    m_cursorItem->setEmphasis(emphasis);
}

void EditorBrushControlItem::apply()
{
    m_engine->apply();
}

void EditorBrushControlItem::undoAll()
{
    m_engine->undoAll();
}

void EditorBrushControlItem::undo()
{
    m_engine->undo();
}

void EditorBrushControlItem::redo()
{
    m_engine->redo();
}

void EditorBrushControlItem::restore(QImage image, QVariantMap state)
{
    m_engine->restore(image, state);
}

bool EditorBrushControlItem::compareImage(bool on)
{
    m_compare = on;
    update(m_itemRect);
    return m_engine->isModified();
}

void EditorBrushControlItem::waitingCancelRequested()
{
    m_engine->waitingCancelRequested();
}

// The engine reports image pixels, so the rectangle is shifted by the item's corner: (100, 50)
// with the corner at (-400, -300) becomes (-300, -250). An empty one repaints everything.
void EditorBrushControlItem::onRectUpdated(QRectF rect)
{
    if (rect.isEmpty())
        update(m_itemRect);
    else
        update(rect.translated(m_itemRect.topLeft()));
}
