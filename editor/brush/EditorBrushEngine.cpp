/*
 * Turns pointer input into stroke masks and then into a changed picture for the selected tool.
 * press(), move() and release() send paths to the stroke worker; onProcessFinished() takes the
 * answers and hands strokes to onStrokeCreated(), which starts the effect in runEffect() and ends
 * in finishEffect(). Tools with their own engine receive commands in place of that chain. Undo,
 * redo and restore replay recorded strokes through it. Requests read images of a shared context,
 * so input that would disturb them waits in m_deferredEvents and resumes in order when
 * m_requestsInFlight is back at zero.
 */
#include "editor/brush/EditorBrushEngine.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrush.h"
#include "common/shell/AppLog.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Resources.h"
#include "editor/area/EditorArea.h"
#include "editor/brush/BrushCustomWorker.h"
#include "editor/brush/BrushStrokeWorker.h"
#include "editor/brush/BrushWorker.h"
#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushControlFrame.h"
#include "editor/brush/EditorBrushEngineContext.h"
#include "editor/brush/EditorBrushFactory.h"
#include "editor/brush/EditorBrushRetouchTools.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "imageworker/ImagePointer.h"

#include <QFont>
#include <QFutureWatcher>
#include <QPainter>
#include <QtConcurrent>
#include <QThread>

#include <cmath>

namespace {

// The clone stamp is composed while its stroke grows, so it skips both the live mask display and
// the separate effect run.
constexpr int kCloneStampId = 17;
// While a paint stroke is drawn, paint() shows its real fill in place of the mask pattern.
constexpr int kPaintId = 3;

// A variant that holds a void pointer is read directly. Anything else is converted on a copy,
// since convert() changes the variant in place, and a failed conversion gives nullptr.
void* pointerValue(const QVariant& value)
{
    if (value.userType() == QMetaType::VoidStar)
        return value.value<void*>();
    QVariant copy = value;
    return copy.convert(QMetaType::VoidStar) ? copy.value<void*>() : nullptr;
}

// Stroke requests carry their data through pointers in the parameters. This blank pixel merely
// serves as the input image, which saves copying the whole picture for each piece of a stroke.
QImage oneByOne()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

} // namespace

EditorBrushEngine::EditorBrushEngine(EditorArea* area, QObject* parent)
    : QObject(parent)
    , m_area(area)
    , m_processor(new FilterProcessor(this))
    , m_blockWorker(new BrushWorker)
    , m_customWorker(new BrushCustomWorker)
    , m_strokeWorker(new BrushStrokeWorker)
    , m_factory(new EditorBrushFactory(this))
    , m_context(new EditorBrushEngineContext)
    , m_displayCache(new ScaledImageCache)
{
    EditorBrushStrokePathList::registerMetaType();
    const QImage pattern = ResourcePicture::image(toResourceUrl(QStringLiteral(":/res/img/brushpattern.png")));
    // A pattern that cannot be loaded is replaced by a half transparent red, so the mask stays
    // visible.
    m_maskPattern = pattern.isNull() ? QBrush(QColor(255, 64, 64, 160)) : QBrush(pattern);

    connect(m_factory, &EditorBrushFactory::parameterChanged, this, &EditorBrushEngine::onParameterChanged);
    connect(m_factory, &EditorBrushFactory::rectUpdated, this, &EditorBrushEngine::onRectUpdated);
    connect(m_factory, &EditorBrushFactory::brushSizeChanged, this, &EditorBrushEngine::brushSizeChanged);
    connect(m_factory, &EditorBrushFactory::workerProcessRequested, this,
            &EditorBrushEngine::onWorkerProcessRequested);
    connect(m_factory, &EditorBrushFactory::waitingChanged, this, [this](bool waiting) {
        if (waiting)
            showWaiting(false, 500);
        else
            hideWaiting();
    });
    connect(m_processor, &FilterProcessor::progressChanged, this, &EditorBrushEngine::setWaitingProgress);
    connect(m_processor, &FilterProcessor::processFinished, this, &EditorBrushEngine::onProcessFinished);
}

EditorBrushEngine::~EditorBrushEngine()
{
    // The processor goes first so that no queued request reaches the workers deleted below.
    delete m_processor;
    m_processor = nullptr;
    // A request already running on the controller's thread still uses the workers, the context
    // and the tools: wait for it there before they go.
    if (m_requestsInFlight > 0) {
        FilterWorkerController* controller = FilterWorkerControllerHolder::instance()->controller();
        // The empty call returns when the work queued before it on that thread is done. Made from
        // the controller's own thread it would wait for itself forever, hence the test.
        if (controller && controller->thread() != QThread::currentThread())
            QMetaObject::invokeMethod(controller, [] {}, Qt::BlockingQueuedConnection);
    }
    delete m_blockWorker;
    delete m_customWorker;
    delete m_strokeWorker;
    delete m_displayCache;
    delete m_context;
    // Contexts and request maps whose answers never came back are still registered in these sets
    // and are freed here.
    qDeleteAll(m_restoreContexts);
    qDeleteAll(m_strokeRequests);
}

// Callers divide by this value, so a missing view and a zero, negative or non-finite zoom all
// count as 1.
double EditorBrushEngine::viewZoom() const
{
    const double zoom = m_area && m_area->view() ? m_area->view()->zoom() : 1.0;
    return zoom > 0.0 && std::isfinite(zoom) ? zoom : 1.0;
}

EditorBrush* EditorBrushEngine::tool() const
{
    return m_context->tool;
}

void EditorBrushEngine::setImage(const QImage& image)
{
    if (holdBack([=] { setImage(image); }))
        return;
    m_context->setImage(image);
    m_displayCache->clear();
    emitStrokeState();
}

void EditorBrushEngine::setBrushType(int id)
{
    // The lambda captures a copy of the arguments, so a postponed call runs later with the values
    // given now. The other operations that change the context begin in the same way.
    if (holdBack([=] { setBrushType(id); }))
        return;
    EditorBrush* next = m_factory->tool(id);
    if (next == tool())
        return;
    // The former tool's strokes are merged into the picture while the context still belongs to
    // that tool; after setBrush() they could no longer be credited to it.
    apply();
    m_context->setBrush(next);
    m_brushMode = 0;
    if (next) {
        m_brushMode = next->initialMode();
        if (next->hasFlag(EditorBrush::OwnEngineFlag))
            next->command(EditorBrush::ModeCommand, m_brushMode);
    }
    // The undo and redo buttons follow the new tool's strokes, not the old tool's.
    emitStrokeState();
}

void EditorBrushEngine::setBrushMode(int mode)
{
    m_brushMode = mode;
    EditorBrush* t = tool();
    if (!t)
        return;
    // Mode 2 exists for tools with ExtraModeFlag; the others fall back to mode 1.
    if (m_brushMode == 2 && !t->hasFlag(EditorBrush::ExtraModeFlag))
        m_brushMode = 1;
    if (t->hasFlag(EditorBrush::OwnEngineFlag))
        t->command(EditorBrush::ModeCommand, m_brushMode);
}

void EditorBrushEngine::setBrushRadius(int radius)
{
    // The radius is kept as given, in screen pixels. press() divides it by the zoom, so a change
    // of zoom alters the next stroke without another call here.
    m_brushRadius = radius;
    if (tool() && tool()->hasFlag(EditorBrush::OwnEngineFlag))
        tool()->command(EditorBrush::RadiusCommand, radius);
}

void EditorBrushEngine::setMaskOn(bool on)
{
    if (on == m_maskOn)
        return;
    m_maskOn = on;
    emit maskOnChanged(on);
    emitStrokeState();
}

bool EditorBrushEngine::isModified() const
{
    EditorBrush* t = tool();
    if (!t)
        return false;
    if (t->hasFlag(EditorBrush::OwnEngineFlag))
        return t->command(EditorBrush::ModifiedCommand, QVariant()).toBool();
    return m_context->strokeCount() > 0;
}

QVariantMap EditorBrushEngine::historyState() const
{
    // The tool is named by its id, not by its address: a state outlives no tool by accident.
    QVariantMap state;
    state.insert(QStringLiteral("brush"), tool() ? tool()->toolId() : 0);
    state.insert(QStringLiteral("brushStrokeList"), QVariantList(m_context->strokeList()));
    // A tool with its own engine can carry its strokes inside these parameters, while the shared
    // chain uses "brushStrokeList". restore() reads the same three keys.
    state.insert(QStringLiteral("brushParameters"), tool() ? tool()->parameters() : QVariantMap());
    return state;
}

// Makes the current result the new source picture and announces it with the state needed to replay
// it. Without strokes in effect it just resets the context.
void EditorBrushEngine::apply()
{
    if (holdBack([=] { apply(); }))
        return;
    if (!tool())
        return;
    if (isModified()) {
        // State and image are taken before setImage() replaces the strokes and pictures they come
        // from. copy() detaches the image from the result that later strokes change.
        const QVariantMap state = historyState();
        const QImage image = m_context->result.copy();
        EditorBrush* t = tool();
        const bool joins = t->hasFlag(EditorBrush::ApplyPerStrokeFlag) && !t->hasFlag(EditorBrush::OwnEngineFlag)
                           && t->joinsAppliedStrokes();
        // setImage() starts the context afresh, so the applied groups are held here and put back
        // after it. For tools that do not join strokes the list stays empty.
        QList<EditorBrushEngineContext::AppliedGroup> groups;
        if (joins) {
            m_context->keepAppliedStrokes();
            groups = m_context->appliedGroups;
        }
        m_context->setImage(image);
        // The picture is this tool's own result: its applied strokes stay valid over it.
        m_context->appliedGroups = groups;
        m_displayCache->clear();
        emitStrokeState();
        emit brushChanged(image, state);
    } else {
        // Undone strokes are dropped here too, so the redo button must hear of it.
        m_context->resetAll();
        m_displayCache->clear();
        emitStrokeState();
    }
}

void EditorBrushEngine::clear()
{
    if (holdBack([=] { clear(); }))
        return;
    m_context->clearImages();
    m_displayCache->clear();
    m_strokeActive = false;
    m_blockCursor = 0;
}

QImage EditorBrushEngine::sourceImage() const
{
    return m_context->source.copy();
}

QImage EditorBrushEngine::resultImage() const
{
    return m_context->result;
}

EditorBrushControlFrame* EditorBrushEngine::createControlFrame(QWidget* parent)
{
    auto* frame = new EditorBrushControlFrame(m_factory->tools(), parent);
    if (tool())
        frame->showBrushType(tool()->toolId());
    return frame;
}

void EditorBrushEngine::addPoint(const QPoint& point)
{
    m_pendingPaths.addPoint(point);
}

void EditorBrushEngine::submitStroke(EditorBrushEngineContext* context, const QString& cmd,
                                     const EditorBrushStrokePathList& paths, bool plusStroke)
{
    ++m_strokeRequestsInFlight;
    ++m_requestsInFlight;
    // The map lives on the heap because the request carries just its address, and the answer is
    // read from the same map. m_strokeRequests records who owns it until onProcessFinished()
    // removes and deletes it. The two counters raised above drop in different places: the general
    // one in onProcessFinished(), the stroke one in onStrokeCreated().
    auto* map = new QVariantMap;
    map->insert(QStringLiteral("cmd"), cmd);
    map->insert(QStringLiteral("pathList"), QVariant::fromValue(paths));
    map->insert(QStringLiteral("isPlusBrush"), plusStroke);
    m_strokeRequests.insert(map);
    QVariantMap parameters;
    parameters.insert(QStringLiteral("_context"), pointerVariant(context));
    parameters.insert(QStringLiteral("_parameters"), pointerVariant(map));
    m_processor->process(m_strokeWorker, oneByOne(), ActionProperty(QStringLiteral("Stroke"), parameters), 0, 0,
                         100);
}

// Passes the addresses of the context's source and effect images, so the context must outlive the
// request. The completion of undo, redo and restore reads the picture from the effect image.
void EditorBrushEngine::submitCustom(const QString& cmd, EditorBrushEngineContext* context,
                                     const QVariantMap& brushParameters)
{
    ++m_requestsInFlight;
    QVariantMap parameters;
    parameters.insert(QStringLiteral("_context"), pointerVariant(context));
    parameters.insert(QStringLiteral("_cmd"), cmd);
    parameters.insert(QStringLiteral("sourceImage"), pointerVariant(&context->source));
    parameters.insert(QStringLiteral("resultImage"), pointerVariant(&context->effect));
    parameters.insert(QStringLiteral("brushParameters"), brushParameters);
    m_processor->process(m_customWorker, context->source.copy(), ActionProperty(QStringLiteral("Custom"), parameters),
                         0, 0, 100);
}

void EditorBrushEngine::submitFilter(const ActionProperty& request, EditorBrushEngineContext* context,
                                     bool cancelable)
{
    ++m_requestsInFlight;
    setWaitingCancelable(cancelable);
    m_processor->process(m_blockWorker, context->source.copy(), request, cancelable ? 1 : 0, 0, 100);
}

void EditorBrushEngine::mousePressed(QPoint pt)
{
    if (!tool())
        return;
    // A stroke that begins while the former one's requests still run waits for them: they read
    // the stroke masks that this press would clear.
    if (m_requestsInFlight > 0 || !m_deferredEvents.isEmpty()) {
        // The number is the kind of the deferred event: 0 a held back operation, 1 a press, 2 a
        // move, 3 a release.
        m_deferredEvents.append({1, pt, {}});
        return;
    }
    press(pt);
}

// A tool with its own engine changes that engine's state on the GUI thread; while one of its
// requests runs on the worker (a stroke's first press may go there) the stroke waits for it.
bool EditorBrushEngine::ownEngineBusy() const
{
    return m_requestsInFlight > 0 && tool() && tool()->hasFlag(EditorBrush::OwnEngineFlag);
}

void EditorBrushEngine::mouseMoved(QPoint pt)
{
    // For tools on the shared chain a move may pass while requests run, since it just collects
    // points. Once something is queued it must queue too, or it would overtake the press it
    // belongs to.
    if ((!m_deferredEvents.isEmpty() && !m_draining) || ownEngineBusy()) {
        m_deferredEvents.append({2, pt, {}});
        return;
    }
    move(pt);
}

void EditorBrushEngine::mouseReleased(QPoint pt)
{
    if ((!m_deferredEvents.isEmpty() && !m_draining) || ownEngineBusy()) {
        m_deferredEvents.append({3, pt, {}});
        return;
    }
    release(pt);
}

// Returns true if the action was queued, and the caller must then leave at once. The queued action
// calls the same method again; m_draining is set by then, so the second call passes through and
// does the work.
bool EditorBrushEngine::holdBack(std::function<void()> action)
{
    // Running requests read the context's images and masks, and their completions drive the
    // block and replay state: an operation that changes them waits its turn, in order.
    if (m_draining || (m_requestsInFlight == 0 && m_deferredEvents.isEmpty()))
        return false;
    m_deferredEvents.append({0, QPoint(), std::move(action)});
    return true;
}

void EditorBrushEngine::drainDeferredEvents()
{
    if (m_draining)
        return;
    // Marks the replay of the queue, so that held back operations run now and a nested call cannot
    // start a second loop.
    m_draining = true;
    while (!m_deferredEvents.isEmpty()) {
        const PointerEvent event = m_deferredEvents.first();
        // Operations and presses need an idle processor, whereas moves and releases may follow
        // while the stroke they belong to is computed. With press, move, release, press queued,
        // the first three run in one go and the second press stops the loop until the count is
        // zero again.
        if ((event.type == 0 || event.type == 1) && m_requestsInFlight > 0)
            break;
        if (ownEngineBusy())
            break;
        // Taken off the list before it runs, because the handler may lead to new entries being
        // appended.
        m_deferredEvents.removeFirst();
        if (event.type == 0)
            event.action();
        else if (event.type == 1)
            press(event.point);
        else if (event.type == 2)
            move(event.point);
        else
            release(event.point);
    }
    m_draining = false;
}

void EditorBrushEngine::press(const QPoint& pt)
{
    EditorBrush* t = tool();
    if (!t)
        return;
    // Converts screen pixels to picture pixels: a radius of 30 at zoom 2 gives 15.
    m_context->setStrokeSize(double(m_brushRadius) / viewZoom());
    m_context->setStrokeHardness(m_hardness);
    if (t->hasFlag(EditorBrush::ShapeFlag)) {
        m_context->setShape(m_brushShape);
        m_context->setShapeAngle(m_shapeAngle);
    } else {
        // Tools without shapes get the plain tip, or the shape used by an earlier tool would
        // remain in the context.
        m_context->setShape(QStringLiteral("000"));
        m_context->setShapeAngle(0);
    }
    m_context->beginStroke();
    if (t->hasFlag(EditorBrush::OwnEngineFlag)) {
        t->command(EditorBrush::PressCommand, pt);
        m_lastPoint = pt;
        return;
    }
    m_pendingPaths.clear();
    // Two points one pixel apart form a path even if the pointer never moves, so a single click
    // has something to draw.
    addPoint(pt);
    addPoint(pt + QPoint(1, 1));
    m_lastPoint = pt + QPoint(1, 1);
    if (t->toolId() == kCloneStampId) {
        // paint() shows the result picture only when neither the live stroke nor the mask is
        // displayed. The clone stamp needs that, as its stamped pixels go straight into the
        // result.
        m_strokeActive = false;
        if (m_maskOn) {
            m_maskOn = false;
            emit maskOnChanged(false);
        }
    } else {
        m_strokeActive = true;
    }
    emit rectUpdated(QRectF());
    submitStroke(m_context, QStringLiteral("update"), m_pendingPaths, plus());
    m_pendingPaths.clear();
    // The next piece begins at the last point of this one, otherwise the stroke would show a gap
    // between two requests.
    addPoint(m_lastPoint);
}

void EditorBrushEngine::move(const QPoint& pt)
{
    EditorBrush* t = tool();
    if (!t || pt == m_lastPoint)
        return;
    if (t->hasFlag(EditorBrush::OwnEngineFlag)) {
        t->command(EditorBrush::MoveCommand, pt);
        m_lastPoint = pt;
        return;
    }
    addPoint(pt);
    m_lastPoint = pt;
    // One stroke request runs at a time. Points that arrive meanwhile gather in m_pendingPaths,
    // and onStrokeCreated() sends them together when the answer is in.
    if (m_strokeRequestsInFlight != 0)
        return;
    submitStroke(m_context, QStringLiteral("update"), m_pendingPaths, plus());
    m_pendingPaths.clear();
    addPoint(m_lastPoint);
}

void EditorBrushEngine::release(const QPoint& pt)
{
    EditorBrush* t = tool();
    if (!t)
        return;
    if (t->hasFlag(EditorBrush::OwnEngineFlag)) {
        t->command(EditorBrush::ReleaseCommand, pt);
        m_lastPoint = pt;
        if (t->hasFlag(EditorBrush::ApplyPerStrokeFlag))
            apply();
        refreshDisplayCache(QRect());
        emitStrokeState();
        return;
    }
    addPoint(pt);
    m_lastPoint = pt;
    showWaiting(true, 500);
    // The stroke ends with a "release" request, sent by onStrokeCreated() after the current
    // "update" has been answered. That way the mask is committed after the last points are drawn.
    m_context->setReleasePending(true);
    // The running request's answer will find the flag and send the points collected so far, so
    // nothing is submitted here.
    if (m_strokeRequestsInFlight != 0)
        return;
    submitStroke(m_context, QStringLiteral("update"), m_pendingPaths, plus());
    m_pendingPaths.clear();
    addPoint(m_lastPoint);
}

// Takes one finished piece of a stroke and decides what follows: more points, the commit after a
// release, or the next recorded stroke of a replay. "cmd" travels with the request and selects the
// branch.
void EditorBrushEngine::onStrokeCreated(EditorBrushEngineContext* context, const QVariantMap& parameters)
{
    --m_strokeRequestsInFlight;
    const QString cmd = parameters.value(QStringLiteral("cmd")).toString();
    const EditorBrushStrokePathList paths = parameters.value(QStringLiteral("pathList")).value<EditorBrushStrokePathList>();
    const bool plusStroke = parameters.value(QStringLiteral("isPlusBrush")).toBool();
    const QRectF r = parameters.value(QStringLiteral("rect")).toRectF();
    const QRect rect = r.toAlignedRect();
    EditorBrush* t = context->tool;

    context->addStrokePaths(paths, rect);
    if (paths.hasPath()) {
        context->copySoftStroke(rect);
        if (cmd == QLatin1String("update") || cmd == QLatin1String("release")) {
            if (t && t->toolId() == kCloneStampId) {
                const auto* clone = qobject_cast<const EditorBrushCloneStamp*>(t);
                // A tool that is not the expected class gives a zero offset. With an offset of
                // (-40, 0), a rectangle at (100, 50) reads its pixels from (60, 50).
                const QPoint offset = clone ? clone->sourceOffset() : QPoint();
                // Index -1 stands for the picture as a whole, as in runEffect(), and not for a
                // numbered block.
                context->storeCloneBlock(-1, context->source.copy(), rect, rect.translated(offset));
                context->composeClone(rect, t->opacity(), plusStroke);
                refreshDisplayCache(rect);
            }
            emit rectUpdated(r);
        }
    }

    if (cmd == QLatin1String("update")) {
        // Tested before the pending points, because the "release" request takes those points
        // along. A further "update" would put off the commit.
        if (context->releasePending()) {
            submitStroke(context, QStringLiteral("release"), m_pendingPaths, plusStroke);
            m_pendingPaths.clear();
        } else if (m_pendingPaths.hasPath()) {
            submitStroke(context, QStringLiteral("update"), m_pendingPaths, plusStroke);
            m_pendingPaths.clear();
            addPoint(m_lastPoint);
        }
    } else if (cmd == QLatin1String("release")) {
        // Saved before commitMask() merges the new stroke into the mask; finishEffect() puts it
        // back on a cancel and frees it at the end of the stroke.
        m_cancelSaved = t && t->hasFlag(EditorBrush::CancelableFlag);
        if (m_cancelSaved) {
            // A cancelled computation drops its stroke: the mask goes back to what it was too,
            // or the dropped stroke's coverage would take the effect of later computations.
            m_cancelMask = context->strokesMask.copy();
            m_cancelRect = context->strokesRectangle();
        }
        context->commitMask(plusStroke);
        QRect r2 = context->commitStroke(plusStroke);
        if (t && context == m_context && t->hasFlag(EditorBrush::ApplyPerStrokeFlag) && t->joinsAppliedStrokes())
            r2 = context->joinAppliedStrokes(r2);
        // The stamp has already been composed piece by piece, so it goes straight to the end of
        // the stroke with an empty rectangle and no filter request.
        if (t && t->toolId() == kCloneStampId)
            finishEffect(cmd, context, QRect(), t->parameters(), false);
        else
            runEffect(cmd, context, r2, t ? t->parameters() : QVariantMap(), true);
        hideWaiting();
    } else if (cmd == QLatin1String("undo") || cmd == QLatin1String("redo") || cmd == QLatin1String("restore")) {
        // Each replayed stroke is merged into the mask before the next is fetched. To replay three
        // strokes, the first is submitted by the method that started the replay and the other two
        // from here; the effect then runs once over the rebuilt mask.
        context->commitMask(plusStroke);
        EditorBrushStrokePathList next;
        bool nextPlus = true;
        if (context->replayNext(next, nextPlus)) {
            context->replayProgress(m_replayProgressFrom, m_replayProgressTo);
            submitStroke(context, cmd, next, nextPlus);
            return;
        }
        context->restoreBrushState();
        setWaitingProgress(100);
        m_replaying = false;
        // A restore needs the effect computed in the way of its tool: by the tool's own engine, by
        // the filter chain, or not at all if the context has no tool.
        if (cmd == QLatin1String("restore")) {
            if (t && t->hasFlag(EditorBrush::OwnEngineFlag)) {
                submitCustom(cmd, context, m_restoreParameters);
            } else if (t) {
                runEffect(cmd, context, context->strokesRectangle(), m_restoreParameters, false);
            } else {
                finishRestore(context, context->result.copy());
            }
        } else {
            const QRect area = cmd == QLatin1String("undo") ? context->undoRectangle() : context->strokesRectangle();
            runEffect(cmd, context, area, t ? t->parameters() : QVariantMap(), false);
        }
    }
}

// Computes the effect for a rectangle, either in one request or block by block. Blocks run
// strictly one after another: with pending blocks 4, 5 and 9, block 4 is sent here and
// onProcessFinished() sends 5 and then 9.
void EditorBrushEngine::runEffect(const QString& cmd, EditorBrushEngineContext* context, const QRect& rect,
                                  const QVariantMap& brushParameters, bool cancellationAllowed)
{
    EditorBrush* t = context->tool;
    if (!t)
        return;
    const bool cancelable = cancellationAllowed && t->hasFlag(EditorBrush::CancelableFlag);
    ActionProperty request(QStringLiteral("Filter"), QVariantMap());
    // onProcessFinished() reads these entries back from the answer under the same key texts, so a
    // key has to be changed on both sides. "sourceRect" keeps the whole area, while "rect" is
    // replaced for each block.
    request[QStringLiteral("cmd")] = cmd;
    request[QStringLiteral("context")] = pointerVariant(context);
    request[QStringLiteral("sourceRect")] = rect;
    request[QStringLiteral("brushParameters")] = brushParameters;
    request[QStringLiteral("cancelEanbled")] = cancellationAllowed;
    if (context->blockCount() == 0) {
        showWaiting(true, 500);
        m_blockCursor = -1;
        request[QStringLiteral("blockIndex")] = -1;
        request[QStringLiteral("rect")] = rect;
        submitFilter(request, context, cancelable);
        return;
    }
    m_blockCursor = 0;
    m_pendingBlocks = context->pendingBlocks(rect);
    // The blocks under the rectangle are already computed, so composing is all that remains.
    if (m_pendingBlocks.isEmpty()) {
        finishEffect(cmd, context, rect, brushParameters, false);
        return;
    }
    showWaiting(true, 500);
    request[QStringLiteral("blockIndex")] = m_pendingBlocks.first();
    request[QStringLiteral("rect")] = context->blockRect(m_pendingBlocks.first());
    submitFilter(request, context, cancelable);
}

// Receives the answers of all three workers and tells them apart by the name of the request.
void EditorBrushEngine::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    // Lowered before the answer is handled. A follow-up request raises it again, so the test at
    // the end sees zero only if no further work was started.
    --m_requestsInFlight;
    const QString name = actionProperty.name();
    if (name == QLatin1String("Filter")) {
        auto* context = static_cast<EditorBrushEngineContext*>(pointerValue(actionProperty.value(QStringLiteral("context"))));
        const QRect sourceRect = actionProperty.value(QStringLiteral("sourceRect")).toRect();
        const int block = actionProperty.value(QStringLiteral("blockIndex")).toInt();
        const QRect rect = actionProperty.value(QStringLiteral("rect")).toRect();
        const bool cancelEnabled = actionProperty.value(QStringLiteral("cancelEanbled")).toBool();
        const QVariantMap brushParameters = actionProperty.value(QStringLiteral("brushParameters")).toMap();
        // Result 1 means cancelled: the image is not stored and the remaining blocks are not
        // requested.
        const bool cancelled = filterResult == 1;
        if (context) {
            if (!cancelled) {
                context->storeBlock(block, image, rect);
                if (block >= 0) {
                    ++m_blockCursor;
                    if (m_blockCursor < m_pendingBlocks.size()) {
                        ActionProperty next = actionProperty;
                        const int index = m_pendingBlocks.at(m_blockCursor);
                        next[QStringLiteral("blockIndex")] = index;
                        next[QStringLiteral("rect")] = context->blockRect(index);
                        const bool cancelable = cancelEnabled && context->tool
                                                && context->tool->hasFlag(EditorBrush::CancelableFlag);
                        submitFilter(next, context, cancelable);
                        // Leaves without finishing, as the effect is composed once, after the last
                        // block.
                        return;
                    }
                }
            }
            finishEffect(actionProperty.value(QStringLiteral("cmd")).toString(), context, sourceRect, brushParameters,
                         cancelled);
        }
        hideWaiting();
    } else if (name == QLatin1String("Custom")) {
        auto* context = static_cast<EditorBrushEngineContext*>(pointerValue(actionProperty.value(QStringLiteral("_context"))));
        const QString cmd = actionProperty.value(QStringLiteral("_cmd")).toString();
        if (context) {
            if (cmd == QLatin1String("undo") || cmd == QLatin1String("redo")) {
                hideWaiting();
                // The worker delivered into the effect image. The result gets its own copy, so a
                // later request can write there without changing what is displayed.
                context->result = context->effect.copy();
                refreshDisplayCache(QRect());
                emitStrokeState();
            } else if (cmd == QLatin1String("workerProcess")) {
                hideWaiting();
                refreshDisplayCache(QRect());
                emitStrokeState();
            } else if (cmd == QLatin1String("restore")) {
                finishRestore(context, context->effect.copy());
            }
        }
    } else if (name == QLatin1String("Stroke")) {
        auto* context = static_cast<EditorBrushEngineContext*>(pointerValue(actionProperty.value(QStringLiteral("_context"))));
        auto* map = static_cast<QVariantMap*>(pointerValue(actionProperty.value(QStringLiteral("_parameters"))));
        // The address is dereferenced only while it is still registered, so a map cannot be used
        // or deleted twice.
        if (map && m_strokeRequests.remove(map)) {
            // Copied before the map is deleted, because onStrokeCreated() still needs the entries.
            const QVariantMap parameters = *map;
            delete map;
            if (context)
                onStrokeCreated(context, parameters);
        }
    }
    if (m_requestsInFlight == 0)
        drainDeferredEvents();
}

void EditorBrushEngine::finishRestore(EditorBrushEngineContext* context, const QImage& image)
{
    // A restore runs on a context of its own, which ends here. The callers pass an image that does
    // not depend on it, so the picture survives until the signal below.
    if (context != m_context) {
        m_restoreContexts.remove(context);
        EditorBrush* replayed = context->tool;
        delete context;
        // The replay handed the tool the replay's pictures, which are gone now: an engine of
        // the tool's own takes the page's pictures back before its next stroke.
        if (replayed && replayed == m_context->tool && replayed->hasFlag(EditorBrush::OwnEngineFlag))
            m_context->initTool();
    }
    m_restoreParameters.clear();
    emit restored(image);
}

// Ends an effect run: composes or undoes the stroke, then does what the command requires of the
// display, the waiting state and the history buttons.
void EditorBrushEngine::finishEffect(const QString& cmd, EditorBrushEngineContext* context, const QRect& rect,
                                     const QVariantMap& brushParameters, bool cancelled)
{
    m_blockCursor = -1;
    if (cancelled) {
        // A cancelled stroke has to vanish completely: from the stroke list, from the applied
        // groups and, through the saved copy, from the mask.
        context->dropLastStroke();
        context->leaveAppliedStrokes();
        if (m_cancelSaved && context == m_context) {
            context->strokesMask = m_cancelMask;
            context->strokesRect = m_cancelRect;
        }
    } else {
        context->compose(rect, brushParameters.value(QStringLiteral("opacity")).toInt(),
                         brushParameters.value(QStringLiteral("opacityAdaptive")).toBool());
    }
    if (cmd == QLatin1String("release")) {
        m_cancelSaved = false;
        m_cancelMask = QImage();
        m_strokeActive = false;
        if (context->tool && context->tool->hasFlag(EditorBrush::ApplyPerStrokeFlag))
            apply();
        refreshDisplayCache(QRect());
        if (m_maskOn) {
            m_maskOn = false;
            emit maskOnChanged(false);
        }
    } else if (cmd == QLatin1String("refresh") || cmd == QLatin1String("undo:nowaiting")) {
        refreshDisplayCache(QRect());
    } else if (cmd == QLatin1String("undo") || cmd == QLatin1String("redo")) {
        hideWaiting();
        refreshDisplayCache(QRect());
    } else if (cmd == QLatin1String("restore")) {
        finishRestore(context, context->result.copy());
        return;
    } else {
        return;
    }
    emitStrokeState();
}

void EditorBrushEngine::emitStrokeState()
{
    // Without a tool both counts stay at -1, which receivers can tell from a tool that has 0
    // steps.
    int undoCount = -1;
    int redoCount = -1;
    if (EditorBrush* t = tool()) {
        if (t->hasFlag(EditorBrush::OwnEngineFlag)) {
            undoCount = t->command(EditorBrush::UndoCountCommand, QVariant()).toInt();
            redoCount = t->command(EditorBrush::RedoCountCommand, QVariant()).toInt();
        } else {
            undoCount = m_context->strokeCount();
            redoCount = m_context->redoCount();
        }
    }
    emit strokeChanged(isModified(), undoCount, redoCount);
    emit rectUpdated(QRectF());
}

void EditorBrushEngine::onParameterChanged()
{
    if (holdBack([=] { onParameterChanged(); }))
        return;
    EditorBrush* t = tool();
    // Tools that apply each stroke have already merged their strokes into the picture, so a new
    // parameter affects just the next stroke.
    if (!t || t->hasFlag(EditorBrush::ApplyPerStrokeFlag))
        return;
    if (t->hasFlag(EditorBrush::OwnEngineFlag)) {
        emitStrokeState();
        return;
    }
    // The stroke masks are still valid, so only the effect is computed again; no stroke is
    // replayed.
    m_context->resetResult();
    runEffect(QStringLiteral("refresh"), m_context, m_context->strokesRectangle(), t->parameters(), false);
}

void EditorBrushEngine::undo()
{
    if (holdBack([=] { undo(); }))
        return;
    stepHistory(true);
}

void EditorBrushEngine::redo()
{
    if (holdBack([=] { redo(); }))
        return;
    stepHistory(false);
}

void EditorBrushEngine::stepHistory(bool back)
{
    EditorBrush* t = tool();
    if (!t || !t->hasFlag(EditorBrush::UndoFlag))
        return;
    const QString cmd = back ? QStringLiteral("undo") : QStringLiteral("redo");
    if (t->hasFlag(EditorBrush::OwnEngineFlag)) {
        // The tool's engine does this step on the worker, and the "Custom" answer copies the
        // finished picture into the result.
        showWaiting(true, 500);
        submitCustom(cmd, m_context, QVariantMap());
        return;
    }
    // Nothing left to undo or redo: leave before any waiting display appears.
    if (!(back ? m_context->undoStep() : m_context->redoStep()))
        return;
    EditorBrushStrokePathList paths;
    bool plusStroke = true;
    // A mask cannot simply be subtracted, so it is rebuilt by replaying recorded strokes. This
    // sends the first one and onStrokeCreated() carries on until none is left.
    if (m_context->replayNext(paths, plusStroke)) {
        showWaiting(true, 500);
        m_replaying = true;
        m_context->replayProgress(m_replayProgressFrom, m_replayProgressTo);
        submitStroke(m_context, cmd, paths, plusStroke);
        return;
    }
    // An undo that leaves nothing to replay shows the state before the first stroke.
    if (back) {
        m_context->restoreBrushState();
        finishEffect(QStringLiteral("undo:nowaiting"), m_context, m_context->undoRectangle(), t->parameters(), false);
    }
}

void EditorBrushEngine::undoAll()
{
    if (holdBack([=] { undoAll(); }))
        return;
    EditorBrush* t = tool();
    if (!t)
        return;
    // With every step taken back there is no stroke to replay, so the display can be finished at
    // once and no request is needed.
    if (t->hasFlag(EditorBrush::UndoFlag) && !t->hasFlag(EditorBrush::OwnEngineFlag)) {
        if (!m_context->undoAllSteps())
            return;
        m_context->restoreBrushState();
        finishEffect(QStringLiteral("undo:nowaiting"), m_context, m_context->undoRectangle(), t->parameters(), false);
        return;
    }
    if (t->hasFlag(EditorBrush::OwnEngineFlag))
        t->command(EditorBrush::UndoAllCommand, QVariant());
    m_context->resetAll();
    m_displayCache->clear();
    emitStrokeState();
}

// Replays a saved state over the given image and answers with the restored signal. The work
// happens on a separate context, so the open picture and its strokes stay untouched.
void EditorBrushEngine::restore(const QImage& image, const QVariantMap& state)
{
    if (holdBack([=] { restore(image, state); }))
        return;
    // The state names its tool by id; a tool that is gone leaves the replay without one, which
    // gives the image back unchanged.
    const QVariant brush = state.value(QStringLiteral("brush"));
    EditorBrush* t = brush.userType() == QMetaType::Int ? m_factory->tool(brush.toInt()) : nullptr;
    const QVariantList strokes = state.value(QStringLiteral("brushStrokeList")).toList();
    if (!t || image.isNull()) {
        emit restored(image);
        return;
    }
    auto* c = new EditorBrushEngineContext;
    // Registered so that the destructor can free it if the engine goes before finishRestore()
    // does.
    m_restoreContexts.insert(c);
    c->setBrush(t);
    c->setImage(image);
    m_restoreParameters = state.value(QStringLiteral("brushParameters")).toMap();
    if (!strokes.isEmpty()) {
        c->setStrokes(strokes);
        EditorBrushStrokePathList paths;
        bool plusStroke = true;
        if (c->replayNext(paths, plusStroke)) {
            m_replaying = true;
            c->replayProgress(m_replayProgressFrom, m_replayProgressTo);
            submitStroke(c, QStringLiteral("restore"), paths, plusStroke);
        } else {
            finishRestore(c, image);
        }
        return;
    }
    // An empty stroke list does not mean an empty state here: the strokes of such a tool are in
    // its parameters. For the other tools the image is already the answer.
    if (t->hasFlag(EditorBrush::OwnEngineFlag))
        submitCustom(QStringLiteral("restore"), c, m_restoreParameters);
    else
        finishRestore(c, image);
}

void EditorBrushEngine::onWorkerProcessRequested(QVariantMap parameters)
{
    if (holdBack([=] { onWorkerProcessRequested(parameters); }))
        return;
    if (!tool())
        return;
    showWaiting(true, 500);
    submitCustom(QStringLiteral("workerProcess"), m_context, parameters);
}

// Tells whether the fill can be painted right now. Plain fills, resource files and decoded tiles
// can; for others it starts a decode in the background, returns false and asks for a repaint when
// the tile is there.
bool EditorBrushEngine::fillReady(const CoBrush& fill, const QSizeF& size)
{
    const int type = fill.type();
    if (type != CoBrush::Pattern && type != CoBrush::Texture)
        return true;
    const QString file =
            type == CoBrush::Pattern ? CoBrush::patternFile(fill.pattern()) : CoBrush::textureFile(fill.texture());
    if (file.isEmpty() || ResourcePicture::isResource(file) || fill.isTileReady(size))
        return true;
    const QString key = fill.toString() + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
                        + QString::number(size.height());
    // Painting happens often while a tile is decoded; this keeps it from starting the same decode
    // again.
    if (key == m_decodingFill)
        return false;
    const bool wasDecoding = !m_decodingFill.isEmpty();
    m_decodingFill = key;
    // Shown once for a series of fills. If fill B is requested while A is decoding, the end of A
    // no longer matches m_decodingFill and is ignored, and the end of B hides the display.
    if (!wasDecoding)
        showWaiting(false, 500);
    // The watcher goes with the engine: one closed meanwhile takes nothing; the task only fills
    // the fills' shared tile store.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        if (key != m_decodingFill)
            return;
        m_decodingFill.clear();
        hideWaiting();
        emit rectUpdated(QRectF());
    });
    // Set after the connection, so that a very quick task cannot finish unnoticed.
    watcher->setFuture(QtConcurrent::run([fill, size] {
        CoBrush decoding = fill;
        decoding.toQBrush(size);
    }));
    return false;
}

void EditorBrushEngine::showWaiting(bool useProgress, int delay)
{
    if (m_area)
        m_area->showWaiting(useProgress, delay);
}

void EditorBrushEngine::hideWaiting()
{
    if (m_area)
        m_area->hideWaiting();
}

void EditorBrushEngine::setWaitingCancelable(bool cancelable)
{
    if (m_area)
        m_area->setWaitingCancelable(cancelable);
}

void EditorBrushEngine::setWaitingProgress(int value)
{
    int p = value;
    if (m_replaying) {
        // Squeezes the progress of one stroke into its share of the replay: with a share from 20
        // to 40, a value of 50 shows as 30.
        p = m_replayProgressFrom + (m_replayProgressTo - m_replayProgressFrom) * value / 100;
    } else if (!m_pendingBlocks.isEmpty() && m_blockCursor >= 0) {
        // Gives each block an equal part of the bar. With four blocks and the second one running,
        // a value of 50 gives 12.5 + 25, shown as 37.
        const float s = 100.0f / float(m_pendingBlocks.size());
        p = int(float(value) * s / 100.0f + float(m_blockCursor) * s);
    }
    if (m_area)
        m_area->setWaitingProgress(p);
}

void EditorBrushEngine::waitingCancelRequested()
{
    if (tool() && !tool()->hasFlag(EditorBrush::OwnEngineFlag))
        m_processor->cancel();
}

void EditorBrushEngine::refreshDisplayCache(const QRect& rect)
{
    // An empty rectangle stands for the whole picture: the scaled copy is dropped and made again
    // at the next paint.
    if (rect.isEmpty()) {
        m_displayCache->remove(QStringLiteral("result"));
        return;
    }
    QImage* cached = m_displayCache->cachedImage(QStringLiteral("result"));
    const QImage& full = m_context->result;
    if (!cached || cached->isNull() || full.isNull())
        return;
    const double sx = double(cached->width()) / full.width();
    const double sy = double(cached->height()) / full.height();
    // One pixel of the scaled copy spans several picture pixels, so the area grows by that much on
    // each side. At a scale of 0.25 the margin is 4; without it the smoothing would leave seams at
    // the edges.
    const int mx = int(std::ceil(1.0 / sx));
    const int my = int(std::ceil(1.0 / sy));
    const QRect r = rect.adjusted(-mx, -my, mx, my).intersected(full.rect());
    if (r.isEmpty())
        return;
    const QImage part = full.copy(r).scaled(std::max(1, int(std::ceil(r.width() * sx))),
                                            std::max(1, int(std::ceil(r.height() * sy))), Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation);
    QPainter painter(cached);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Source mode replaces the old pixels. Blending would let them show through where the new
    // result is transparent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy), part);
}

void EditorBrushEngine::onRectUpdated(QRectF rect)
{
    // The cached copy is brought up to date before the signal, because the repaint it causes draws
    // from that copy.
    refreshDisplayCache(rect.toAlignedRect());
    emit rectUpdated(rect);
}

// Draws one of three views: the untouched source, the source under the filled stroke masks, or the
// finished result.
void EditorBrushEngine::paint(QPainter* painter, const QRectF& itemRect, const QRectF& target, const QRectF& source,
                              double scale, bool showOriginal)
{
    if (!painter || m_context->source.isNull())
        return;
    m_displayCache->setScale(scale);
    if (showOriginal) {
        m_displayCache->drawImage(painter, target, m_context->source, source, QStringLiteral("source"));
        return;
    }
    m_displayCache->image(QStringLiteral("source"), m_context->source,
                          painter->testRenderHint(QPainter::SmoothPixmapTransform));
    if (m_strokeActive || m_maskOn) {
        // The masks are filled and the source put beneath them on a transparent layer of the
        // target's device pixels: on the view itself the fill would cover what is already there.
        const QTransform toDevice = painter->transform();
        const QRect device = toDevice.mapRect(target).toAlignedRect();
        // The limit of 2^28 pixels equals 16384 by 16384, or 1 GiB at four bytes each. The product
        // is formed in 64 bits, as it could overflow an int.
        if (device.isEmpty() || qint64(device.width()) * device.height() > (qint64(1) << 28))
            return;
        QImage layer(device.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::SmoothPixmapTransform,
                                   painter->testRenderHint(QPainter::SmoothPixmapTransform));
        // Keeps the view's mapping but shifts it so that the top left corner of the target falls
        // on pixel (0, 0) of the layer.
        layerPainter.setTransform(toDevice * QTransform::fromTranslate(-device.x(), -device.y()));
        layerPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        layerPainter.drawImage(target, m_context->strokesMask, source);
        if (m_strokeActive) {
            // The stroke in progress is not merged into strokesMask yet: an adding stroke is drawn
            // over it and a removing stroke is cut out of it.
            layerPainter.setCompositionMode(plus() ? QPainter::CompositionMode_SourceOver
                                                   : QPainter::CompositionMode_DestinationOut);
            layerPainter.drawImage(target, m_context->strokeMask, source);
        }
        // From here on a fill lands only where the layer has coverage and takes the place of the
        // mask's own colour.
        layerPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        EditorBrush* t = tool();
        if (t && t->toolId() == kPaintId && !m_maskOn) {
            CoBrush fill;
            fill.fromString(t->parameters().value(QStringLiteral("brush")).toString());
            if (fill.type() == 0) {
                QColor color = fill.color();
                color.setAlpha(fill.opacity());
                layerPainter.fillRect(target, color);
            } else if (!fillReady(fill, QSizeF(m_context->source.size()))) {
                // Until the tile is decoded the stroke shows in the fill's own colour.
                QColor color = fill.color();
                color.setAlpha(fill.opacity());
                layerPainter.fillRect(target, color);
            } else {
                QBrush brush = fill.toQBrush(QSizeF(m_context->source.size()));
                QTransform transform = brush.transform();
                // Anchors the tiles to the centre of the item, so the pattern does not slide when
                // the visible part of the picture changes.
                transform.translate(itemRect.center().x(), itemRect.center().y());
                brush.setTransform(transform);
                layerPainter.fillRect(target, brush);
                if (fill.opacity() < 255) {
                    // A tile brush has no opacity of its own, so the filled layer is multiplied by
                    // it afterwards: an opacity of 128 leaves about half.
                    layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                    layerPainter.fillRect(target, QColor(255, 255, 255, fill.opacity()));
                }
            }
        } else {
            QBrush pattern = m_maskPattern;
            // The inverse scale cancels the zoom of the view, so the mask pattern keeps its size
            // on screen: 0.25 at zoom 4.
            pattern.setTransform(QTransform::fromScale(1.0 / viewZoom(), 1.0 / viewZoom()));
            layerPainter.fillRect(target, pattern);
        }
        // Puts the picture beneath the coloured mask, which must therefore be finished first.
        layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        m_displayCache->drawImage(&layerPainter, target, m_context->source, source, QStringLiteral("source"));
        layerPainter.end();
        painter->save();
        // The layer already consists of device pixels; with the view's transform still set it
        // would be scaled a second time.
        painter->resetTransform();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->drawImage(device.topLeft(), layer);
        painter->restore();
    } else {
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_displayCache->drawImage(painter, target, m_context->result, source, QStringLiteral("result"));
        painter->restore();
    }
    if (isTestingMode() && m_context->blockCount() > 0) {
        painter->save();
        const QSize size = m_context->result.size();
        QFont font = painter->font();
        font.setPixelSize(std::max(1, m_context->blockSize.height() / 10));
        painter->setFont(font);
        painter->setBrush(Qt::NoBrush);
        for (int i = 0; i < m_context->blockCount(); ++i) {
            // Block rectangles count from the picture's corner, while the item is centred on its
            // origin. In a picture of 800 by 600 the first block starts at (-400, -300).
            const QRectF block =
                    QRectF(m_context->blockRect(i)).translated(-size.width() / 2.0, -size.height() / 2.0);
            painter->setPen(m_context->isBlockDone(i) ? Qt::yellow : Qt::red);
            painter->drawRect(block);
            painter->drawText(block, Qt::AlignCenter, QString::number(i));
        }
        painter->restore();
    }
}
