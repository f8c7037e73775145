/*
 * Turns pointer input into line segments for a worker that draws on its own thread, and keeps
 * finished strokes for undo, redo and rendering again. A stroke opens with a "pressed" command
 * carrying parameters and image; its segments follow as counted draw requests, and onBrushCreated
 * lowers the count as answers arrive. Answers are handled on the engine's thread, so that thread
 * must run its event loop while another waits in pollIdle. The images are held as plain pointers
 * and stay the caller's property, so they must outlive the requests that name them.
 */
#include "editor/brush/engines/BrushDrawEngine.h"

#include "editor/brush/engines/BrushDrawContext.h"
#include "editor/brush/engines/BrushDrawMask.h"
#include "editor/brush/engines/BrushDrawRandom.h"
#include "editor/brush/engines/BrushDrawWorker.h"
#include "editor/brush/engines/JitterVariable.h"
#include "imageworker/ImagePointer.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

BrushDrawEngine::BrushDrawEngine(QObject* parent, int bandThreads)
    : QObject(parent)
    , m_idleTimer(new QTimer(this))
    , m_workerThread(new QThread)
    , m_worker(new BrushDrawWorker(bandThreads))
{
    m_idleTimer->setInterval(100);
    connect(m_idleTimer, &QTimer::timeout, this, &BrushDrawEngine::onTimeout);
    // The worker is created without a parent because an object with a parent cannot change
    // threads; the destructor deletes it instead. Once it has moved, signals sent to its slots
    // from other threads are queued, and those from one thread arrive in the order they were sent.
    m_worker->moveToThread(m_workerThread);
    connect(this, &BrushDrawEngine::finished, m_workerThread, &QThread::quit);
    connect(this, &BrushDrawEngine::BrushDrawCommandRequested, m_worker, &BrushDrawWorker::processCommand);
    connect(this, &BrushDrawEngine::BrushDrawRequested, m_worker, &BrushDrawWorker::process);
    connect(m_worker, &BrushDrawWorker::processed, this, &BrushDrawEngine::onBrushCreated);
    connect(m_worker, &BrushDrawWorker::rectUpdated, this, &BrushDrawEngine::rectUpdated);
    m_workerThread->start(QThread::InheritPriority);
}

BrushDrawEngine::~BrushDrawEngine()
{
    if (m_workerThread->isRunning()) {
        // Cancel is set first so that work in progress can see it. The finished signal then makes
        // the thread quit its loop, and wait returns when the loop has ended, so the worker is
        // deleted when none of its slots can still be running there.
        setCancel(true);
        emit finished();
        m_workerThread->wait();
    }
    delete m_worker;
    // Deleted here rather than by a deferred delete, which needs an event loop that may never
    // run again on this thread.
    delete m_workerThread;
}

bool BrushDrawEngine::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

int BrushDrawEngine::bandThreadCount() const
{
    return m_worker->slotCount();
}

QMutex* BrushDrawEngine::resultLock() const
{
    return m_worker->resultLock();
}

void BrushDrawEngine::setCancel(bool on)
{
    m_worker->setCancelRequested(on);
    m_worker->context()->setCancelRequested(on);
}

// Watches draw requests, not commands. It sleeps without handling events, so on the engine's own
// thread the queued answers could not come in and the loop would not end.
void BrushDrawEngine::pollIdle() const
{
    while (m_pendingRequests.load() != 0)
        QThread::msleep(10);
}

// An unthreaded command runs at once on the calling thread. A threaded one queues behind what was
// sent before, so a "pressed" applies to the segments sent after it.
void BrushDrawEngine::sendCommand(const QVariantMap& command, bool threaded)
{
    if (threaded)
        emit BrushDrawCommandRequested(command);
    else
        m_worker->context()->processCommand(command);
}

void BrushDrawEngine::init(QImage* sourceImage, QImage* resultImage, bool threaded)
{
    m_sourceImage = sourceImage;
    m_resultImage = resultImage;
    sendCommand({{QStringLiteral("cmd"), QStringLiteral("init")},
                 {QStringLiteral("sourceImage"), pointerVariant(sourceImage)},
                 {QStringLiteral("resultImage"), pointerVariant(resultImage)}},
                threaded);
    m_strokes.clear();
    m_redoStrokes.clear();
}

void BrushDrawEngine::press(const QPoint& point)
{
    m_lastPoint = point;
    m_strokePoints.clear();
    m_pendingPoints.clear();
    setCancel(false);
    // With no stroke in the history the random sequence is reset, as replay does before its first
    // stroke, so painting and replaying start from the same state.
    if (m_strokes.isEmpty())
        emit BrushDrawCommandRequested({{QStringLiteral("cmd"), QStringLiteral("resetRandom")}});
    emit BrushDrawCommandRequested({{QStringLiteral("cmd"), QStringLiteral("pressed")},
                                    {QStringLiteral("resultImage"), pointerVariant(m_resultImage)},
                                    {QStringLiteral("parameters"), parameters()}});
    // Points are stored in pairs, the new one before the previous one. At a press the two are
    // equal, giving a segment of no length, so a plain click has something to draw.
    m_pendingPoints << point << m_lastPoint;
    m_strokePoints << point << m_lastPoint;
    m_followMode = false;
    m_idleTimer->stop();
    {
        // The renderer's own margin: the tip's diagonal and the jitter's reach.
        BrushDrawRandom random;
        JitterVariable jitter(&random);
        jitter.setParameters(m_params.jitterParams);
        const int side = std::max(0, std::min(m_params.radius, BrushDrawMask::kMaxRadius)) + 2;
        // If a radius of 40 is within the cap, side is 42 and its diagonal 59.4; with a jitter
        // margin of 0 the reach becomes 60 pixels.
        m_reach = int(std::ceil(std::hypot(side, side) +
                                std::min(BrushDrawContext::kMaxReach, double(jitter.reachMargin(m_params.radius)))));
    }
    // In follow mode nothing is drawn at the press and the idle timer stays off; the first pair
    // waits in m_pendingPoints for a later move or the release.
    if (m_params.jitterParams.value(QStringLiteral("jitter-angletype")).toString() == QLatin1String("follow")) {
        m_followMode = true;
        return;
    }
    m_idleTimer->start();
    drawSegments(m_pendingPoints, m_resultImage, QVariantMap(), true);
    m_pendingPoints.clear();
}

QRect BrushDrawEngine::moveTo(const QPoint& point)
{
    const QPoint from = m_lastPoint;
    if (!m_followMode) {
        m_idleTimer->stop();
        m_idleTimer->start();
    }
    m_strokePoints << point << m_lastPoint;
    m_pendingPoints << point << m_lastPoint;
    m_lastPoint = point;
    // A press stores two points and each move two more, so in follow mode the count goes 2, 4, 6
    // and the second move is the first that may draw. While a request is unanswered, new points
    // gather and leave together later, so a slow worker does not build up a long queue.
    if ((!m_followMode || m_strokePoints.size() > 5) && m_pendingRequests.load() == 0) {
        drawSegments(m_pendingPoints, m_resultImage, QVariantMap(), true);
        m_pendingPoints.clear();
    }
    return QRect(from, point).normalized().adjusted(-m_reach, -m_reach, m_reach, m_reach);
}

// A pointer held still for 100 ms adds a segment of no length at the last point, and another at
// each further timeout. These points enter the stroke record too, so a replay repeats them.
void BrushDrawEngine::onTimeout()
{
    moveTo(m_lastPoint);
}

void BrushDrawEngine::release(const QPoint&)
{
    m_idleTimer->stop();
    if (!m_pendingPoints.isEmpty()) {
        drawSegments(m_pendingPoints, m_resultImage, QVariantMap(), true);
        // Sent once: a second release before the next press must not draw them again.
        m_pendingPoints.clear();
    }
    // The record keeps the parameters beside the points, so the stroke can be redrawn after the
    // settings have changed. A new stroke ends the redo history, and clearing the points keeps a
    // second release from recording an empty stroke.
    if (!m_strokePoints.isEmpty()) {
        QVariantMap record = parameters();
        record.insert(QStringLiteral("pointList"), m_strokePoints);
        m_strokes.append(record);
        m_redoStrokes.clear();
        m_strokePoints.clear();
    }
}

void BrushDrawEngine::drawSegments(const QVariantList& points, QImage* resultImage, const QVariantMap& extraParam,
                                   bool useThread)
{
    QVariantMap request;
    request.insert(QStringLiteral("extraParam"), extraParam);
    request.insert(QStringLiteral("resultImage"), pointerVariant(resultImage));
    request.insert(QStringLiteral("pointList"), points);
    request.insert(QStringLiteral("useThread"), useThread);
    // Counted before sending: if the answer came first, the count would go to -1 and back to 0
    // without the step down to zero that emits endJob.
    m_pendingRequests.fetch_add(1);
    if (useThread)
        emit BrushDrawRequested(request);
    else
        m_worker->process(request);
}

void BrushDrawEngine::onBrushCreated(QVariantMap reply)
{
    if (reply.contains(QStringLiteral("extraParam"))) {
        const QVariantMap extra = reply.value(QStringLiteral("extraParam")).toMap();
        if (extra.contains(QStringLiteral("num"))) {
            const int num = extra.value(QStringLiteral("num")).toInt();
            const int pos = extra.value(QStringLiteral("pos")).toInt();
            // The product is taken in 64 bits so that a large pos cannot overflow. Pair 3 of 8
            // reports 37, as the division drops the fraction.
            if (num != 0)
                emit progressChanged(int(qint64(pos) * 100 / num));
        }
    }
    // fetch_sub returns the value from before the subtraction, hence the extra 1 taken off to get
    // what is left.
    if (m_pendingRequests.fetch_sub(1) - 1 == 0)
        emit endJob();
    const QRect r = reply.value(QStringLiteral("updateRect")).toRect();
    if (!r.isEmpty())
        emit rectUpdated(QRectF(r));
}

// Eight pairs leave as batches of 3, 3 and 2, carrying pos values 3, 6 and 8 when count starts at
// 0. The caller keeps count from stroke to stroke, so progress covers the whole list. An odd last
// point is ignored.
void BrushDrawEngine::sendStrokePairs(const QVariantList& points, QImage* image, QVariantMap& extra, int& count,
                                      bool threaded)
{
    QVariantList batch;
    const int pairs = points.size() / 2;
    for (int j = 0; j < pairs; ++j) {
        ++count;
        extra.insert(QStringLiteral("pos"), count);
        batch << points[2 * j] << points[2 * j + 1];
        if (batch.size() > 5) {
            drawSegments(batch, image, extra, threaded);
            batch.clear();
        }
    }
    if (!batch.isEmpty())
        drawSegments(batch, image, extra, threaded);
}

bool BrushDrawEngine::replay(const QVariantList& strokes, QImage* image, bool threaded)
{
    if (!image || (threaded && onOwnThread()))
        return false;
    // Outstanding requests are cancelled and waited for before the image is replaced below. The
    // flag must be off again before the new segments go out, or they would count as cancelled too.
    if (threaded) {
        setCancel(true);
        pollIdle();
        setCancel(false);
    }
    int num = 0;
    for (const QVariant& s : strokes)
        num += s.toMap().value(QStringLiteral("pointList")).toList().size() / 2;
    QVariantMap extra{{QStringLiteral("num"), num}};
    // Starts again from the untouched source, since the strokes are drawn one over the other and
    // cannot be taken out singly.
    if (m_sourceImage)
        *image = m_sourceImage->copy();
    sendCommand({{QStringLiteral("cmd"), QStringLiteral("resetRandom")}}, threaded);
    int count = 0;
    for (const QVariant& s : strokes) {
        const QVariantMap stroke = s.toMap();
        // The stroke's own parameters go to the renderer; the engine's stay as the GUI thread
        // sets them, which may happen meanwhile when this runs on the filter thread.
        sendCommand({{QStringLiteral("cmd"), QStringLiteral("pressed")},
                     {QStringLiteral("resultImage"), pointerVariant(image)},
                     {QStringLiteral("parameters"), BrushDrawParameters::fromMap(stroke).toMap()}},
                    threaded);
        sendStrokePairs(stroke.value(QStringLiteral("pointList")).toList(), image, extra, count, threaded);
    }
    if (threaded)
        pollIdle();
    return true;
}

bool BrushDrawEngine::drawStroke(const QVariantMap& stroke, QImage* image)
{
    if (!image || onOwnThread())
        return false;
    // The stroke goes on top of the current result, so a separate target first receives a copy of
    // it; when the target is the result itself, it is drawn in place. No resetRandom is sent here,
    // unlike in replay.
    if (m_resultImage && image != m_resultImage)
        *image = m_resultImage->copy();
    const QVariantList points = stroke.value(QStringLiteral("pointList")).toList();
    QVariantMap extra{{QStringLiteral("num"), points.size() / 2}};
    emit BrushDrawCommandRequested({{QStringLiteral("cmd"), QStringLiteral("pressed")},
                                    {QStringLiteral("resultImage"), pointerVariant(image)},
                                    {QStringLiteral("parameters"), BrushDrawParameters::fromMap(stroke).toMap()}});
    int count = 0;
    sendStrokePairs(points, image, extra, count, true);
    pollIdle();
    return true;
}

bool BrushDrawEngine::undo(QImage* image)
{
    if (m_strokes.isEmpty() || onOwnThread())
        return false;
    // The last stroke is moved to the redo list and the remaining ones are drawn again from the
    // source, so the cost grows with the length of the history.
    m_redoStrokes.append(m_strokes.takeLast());
    replay(m_strokes, image, true);
    return true;
}

bool BrushDrawEngine::redo(QImage* image)
{
    if (m_redoStrokes.isEmpty() || onOwnThread())
        return false;
    if (m_worker->isCancelRequested()) {
        setCancel(true);
        pollIdle();
        setCancel(false);
    }
    // Needs just the one stroke drawn on top of the result, where undo has to replay the rest.
    const QVariantMap stroke = m_redoStrokes.takeLast().toMap();
    m_strokes.append(stroke);
    drawStroke(stroke, image);
    return true;
}

bool BrushDrawEngine::undoAll()
{
    if (m_strokes.isEmpty())
        return false;
    // Taking from the end keeps redo in painting order: strokes A, B, C go over as C, B, A, and
    // the next redo takes A. The images are not touched here.
    while (!m_strokes.isEmpty())
        m_redoStrokes.append(m_strokes.takeLast());
    waitIdle(true);
    m_worker->context()->processCommand({{QStringLiteral("cmd"), QStringLiteral("resetRandom")}});
    return true;
}

void BrushDrawEngine::waitIdle(bool cancel)
{
    if (cancel)
        setCancel(true);
    if (onOwnThread()) {
        connect(this, &BrushDrawEngine::endJob, &m_waitLoop, &QEventLoop::quit);
        // The count is checked again after each endJob because events handled inside the loop can
        // send new requests. Input and timers are served while this waits, so callers must expect
        // other engine methods to run meanwhile.
        while (m_pendingRequests.load() != 0)
            m_waitLoop.exec();
        disconnect(this, &BrushDrawEngine::endJob, &m_waitLoop, &QEventLoop::quit);
    } else {
        // The loop belongs to the engine's thread; elsewhere the answers arrive there anyway.
        pollIdle();
    }
    if (cancel)
        setCancel(false);
}

bool BrushDrawEngine::renderStrokes(QImage* sourceImage, QImage* resultImage, const QVariant& strokes)
{
    if (onOwnThread()) {
        if (m_pendingRequests.load() != 0)
            return false;
    } else {
        pollIdle();
    }
    // A second engine with its own worker belongs to the calling thread, so its answers arrive
    // here and waitIdle can run its loop on any thread. This engine's parameters and history stay
    // as they are.
    BrushDrawEngine engine(nullptr, bandThreadCount());
    engine.init(sourceImage, resultImage, true);
    // Direct connections pass the signals on from the calling thread while the work runs;
    // listeners of this engine see them as its own.
    connect(&engine, &BrushDrawEngine::rectUpdated, this, &BrushDrawEngine::rectUpdated, Qt::DirectConnection);
    connect(&engine, &BrushDrawEngine::progressChanged, this, &BrushDrawEngine::progressChanged,
            Qt::DirectConnection);
    const QVariantList list = strokes.toList();
    int total = 0;
    for (const QVariant& s : list)
        total += s.toMap().value(QStringLiteral("pointList")).toList().size();
    QVariantMap extra{{QStringLiteral("num"), total / 2}};
    int count = 0;
    for (const QVariant& s : list) {
        const QVariantMap stroke = s.toMap();
        engine.setParameters(stroke);
        emit engine.BrushDrawCommandRequested({{QStringLiteral("cmd"), QStringLiteral("pressed")},
                                               {QStringLiteral("resultImage"), pointerVariant(resultImage)},
                                               {QStringLiteral("parameters"), engine.parameters()}});
        engine.sendStrokePairs(stroke.value(QStringLiteral("pointList")).toList(), resultImage, extra, count, true);
    }
    engine.waitIdle(false);
    return true;
}

QVariantMap BrushDrawEngine::parameters() const
{
    return m_params.toMap();
}

// Replaces the whole set. As with the setters below, the worker learns of a change at the next
// "pressed" command, so a stroke already begun keeps what it was sent.
void BrushDrawEngine::setParameters(const QVariantMap& map)
{
    m_params = BrushDrawParameters::fromMap(map);
}

void BrushDrawEngine::setMode(int mode, const QVariantMap& internalParam)
{
    m_params.mode = mode;
    m_params.internalParam = internalParam;
}

void BrushDrawEngine::setDrawMode(int drawMode)
{
    m_params.drawmode = drawMode;
}

void BrushDrawEngine::setAmount(int amount)
{
    m_params.amount = amount;
    // The strength comes from the range in force now. Set the range before the amount, since
    // setAmountRange does not work it out again.
    m_params.strength = BrushDrawParameters::strengthFor(amount, m_params.amountMin, m_params.amountMax);
}

void BrushDrawEngine::setAmountRange(int min, int max)
{
    m_params.amountMin = min;
    m_params.amountMax = max;
}

void BrushDrawEngine::setSpaceRange(double min, double max)
{
    m_params.spaceMin = min;
    m_params.spaceMax = max;
}

void BrushDrawEngine::setAngle(int angle)
{
    m_params.angle = angle;
}

void BrushDrawEngine::setAspect(int aspect)
{
    m_params.aspect = aspect;
}

void BrushDrawEngine::setUseSpacing(bool on)
{
    m_params.useSpacing = on;
}

void BrushDrawEngine::setSpacing(int spacing)
{
    m_params.spacing = spacing;
}

void BrushDrawEngine::setBrushSize(int size)
{
    // The stored radius is twice the size and never below 3: size 20 gives 40, sizes 0 and 1 give
    // 3.
    m_params.radius = m_params.radiusMax = std::max(2 * size, 3);
}

void BrushDrawEngine::setOrgRadius(int radius)
{
    m_params.orgRadius = radius;
}

void BrushDrawEngine::setHueRange(int range)
{
    m_params.hueRange = range;
}

void BrushDrawEngine::setColor(const QColor& color)
{
    m_params.color = color;
}

void BrushDrawEngine::setPath(const QString& path)
{
    m_params.path = path;
}

void BrushDrawEngine::setBlendMode(int mode)
{
    m_params.blendMode = mode;
}

void BrushDrawEngine::setOpacity(int opacity)
{
    m_params.opacity = opacity;
}

void BrushDrawEngine::setJitterParams(const QVariantMap& map)
{
    m_params.jitterParams = map;
}

void BrushDrawEngine::setMaskType(int type)
{
    m_params.maskType = type;
}
