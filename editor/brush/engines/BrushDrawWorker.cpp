/*
 * Applies stroke requests to the result image. process() either draws synchronously through the
 * context or prepares dabs on its own thread and then runs up to two parallel phases, run images
 * first and drawing second. runBands() splits a phase over the band threads and blocks until every
 * slot has reported; reporting threads merge their patches into one destination. In paint mode
 * compose() carries the changed area from there to the result, during and after the drawing;
 * otherwise the gathered coverage brings back the source image once at the end. Where locks nest,
 * m_finishLock is taken first and m_rectLock or m_resultLock inside it.
 */
#include "editor/brush/engines/BrushDrawWorker.h"

#include "editor/brush/engines/BrushDrawContext.h"
#include "editor/brush/engines/BrushDrawMask.h"
#include "editor/brush/engines/BrushDrawThreadWorker.h"
#include "editor/brush/engines/JitterVariable.h"
#include "editor/filter/ColorUtil.h"
#include "imageworker/ImagePointer.h"

#include <QMutexLocker>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

QImage* imagePointer(const QVariant& v)
{
    return static_cast<QImage*>(v.value<void*>());
}

void smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

} // namespace

BrushDrawWorker::BrushDrawWorker(int bandThreads, QObject* parent)
    : QObject(parent)
    , m_context(new BrushDrawContext(this))
{
    // The request pointer crosses threads in a queued signal, and Qt can queue only registered
    // types. Without this the controllers would never run and runBands() would wait forever.
    static const int registered = qRegisterMetaType<BrushDrawThreadWorkerReq*>("BrushDrawThreadWorkerReq*");
    Q_UNUSED(registered);
    const int t = bandThreads > 0 ? std::min(bandThreads, BrushDrawThreadWorkerReq::kMaxBands)
                                  : slotCountFor(QThread::idealThreadCount());
    for (int i = 0; i < t; ++i) {
        auto* slot = new BrushDrawThreadSlot;
        slot->threadIndex = i;
        slot->thread = new QThread;
        slot->controller = new BrushDrawThreadWorkerController(i, this, slot);
        // The controller has no parent, which moveToThread() requires. Its new thread affinity is
        // what makes the connection below queue runWorker() onto the band thread.
        slot->controller->moveToThread(slot->thread);
        connect(this, &BrushDrawWorker::threadWorkerRequested, slot->controller,
                &BrushDrawThreadWorkerController::runWorker);
        m_bandThreads.append(slot);
    }
}

BrushDrawWorker::~BrushDrawWorker()
{
    {
        QMutexLocker lock(&m_finishLock);
        m_allFinished.wakeAll();
    }
    for (BrushDrawThreadSlot* slot : m_bandThreads) {
        // The thread has to end before its controller and slot are deleted, as runWorker() uses
        // both; deleting a QThread that still runs is fatal.
        slot->thread->quit();
        slot->thread->wait();
        delete slot->thread;
        delete slot->controller;
        delete slot;
    }
    m_bandThreads.clear();
}

int BrushDrawWorker::slotCountFor(int idealThreads)
{
    // The upper limit matches the size of the request's band array; a count of 0 or less gives one
    // slot.
    return std::max(1, std::min(idealThreads, 16));
}

// Splits count items into contiguous half-open ranges whose sizes differ by at most one, the
// longer ones first. Ten items on 4 slots give w = 2 and rem = 2, so 0-3, 3-6, 6-8 and 8-10. With
// fewer items than slots each item gets a band of its own: 3 items on 8 slots make 3 bands.
QList<QPair<int, int>> BrushDrawWorker::bandRanges(int count, int slotTotal)
{
    QList<QPair<int, int>> out;
    if (count <= 0 || slotTotal <= 0)
        return out;
    const int w = count / slotTotal;
    const int bandCount = w > 0 ? slotTotal : count;
    const int rem = count - w * bandCount;
    for (int b = 0; b < bandCount; ++b) {
        const int start = b * w + std::min(b, rem);
        int end = b < rem ? start + w + 1 : start + w;
        if (b == bandCount - 1)
            end = count;
        out.append(qMakePair(start, end));
    }
    return out;
}

void BrushDrawWorker::processCommand(QVariantMap parameters)
{
    m_context->processCommand(parameters);
}

// Points come in pairs, start and end of one segment, so an odd last point is ignored: 5 points
// make 2 segments. Segments are handled in order on the calling thread because the dab angle is
// state of the shared context.
QVariantMap BrushDrawWorker::prepareDabs(const QVariantList& pts)
{
    QVariantMap prepared;
    const int n = pts.size() / 2;
    if (n == 0)
        return prepared;
    QList<double> angles;
    if (m_context->followMode())
        angles = m_context->followDirections(pts);
    QVariantList dabs;
    QVariantList masks;
    for (int j = 0; j < n; ++j) {
        // The angle must be set before generateDabs(), so that segment j is generated with
        // direction j.
        if (m_context->followMode() && j < angles.size())
            m_context->setDabAngle(angles[j]);
        QVariantMap maskRequest;
        dabs.append(m_context->generateDabs(BrushDrawContext::pointAt(pts[2 * j]), BrushDrawContext::pointAt(pts[2 * j + 1]), QString::asprintf("%d", j),
                                            maskRequest));
        // An empty request means that this segment asks for no run images.
        if (!maskRequest.isEmpty())
            masks.append(maskRequest);
        if (isCancelRequested())
            break;
    }
    prepared.insert(QStringLiteral("num"), dabs.size());
    prepared.insert(QStringLiteral("pointList"), dabs);
    if (!masks.isEmpty())
        prepared.insert(QStringLiteral("maskList"), masks);
    return prepared;
}

// Each call ends in exactly one processed signal. When cancelled the reply is empty, without even
// an updateRect key. Threaded painting reports its areas through rectUpdated and leaves updateRect
// empty.
void BrushDrawWorker::process(QVariantMap request)
{
    QVariantMap reply;
    QRect updateRect;
    if (!isCancelRequested()) {
        if (!request.value(QStringLiteral("useThread")).toBool()) {
            QMutexLocker lock(&m_resultLock);
            updateRect = m_context->drawSegmentsSync(request);
        } else {
            QVariantMap prepared = prepareDabs(request.value(QStringLiteral("pointList")).toList());
            const QVariantList maskList = prepared.value(QStringLiteral("maskList")).toList();
            if (!maskList.isEmpty() && !isCancelRequested()) {
                // The bands write into this local map through a pointer. That holds because
                // runBands() does not return before all slots have reported.
                QVariantMap fastImages;
                QVariantMap base;
                base.insert(QStringLiteral("cmd"), QStringLiteral("MakeMask"));
                base.insert(QStringLiteral("maskList"), maskList);
                base.insert(QStringLiteral("fastImages"), pointerVariant(&fastImages));
                base.insert(QStringLiteral("context"), pointerVariant(m_context));
                runBands(base, maskList.size());
                // The finished map goes into the drawing request, so the drawing bands only read
                // it.
                prepared.insert(QStringLiteral("fastImages"), fastImages);
            }
            const int n = prepared.value(QStringLiteral("num")).toInt();
            QImage* result = imagePointer(request.value(QStringLiteral("resultImage")));
            if (n > 0 && result && !result->isNull() && !isCancelRequested()) {
                const BrushDrawParameters& params = m_context->parameters();
                prepared.insert(QStringLiteral("cmd"), QStringLiteral("Draw"));
                prepared.insert(QStringLiteral("context"), pointerVariant(m_context));
                prepared.insert(QStringLiteral("resultImage"), pointerVariant(result));
                // compose() reaches the result through this member, so it must be set before the
                // bands start and is cleared once they are done.
                m_resultImage = result;
                QImage coverage;
                QImage* dst = nullptr;
                if (!params.paintMode()) {
                    // Outside paint mode the dabs build up a coverage mask first, so that
                    // overlapping bands are combined before the result is touched once.
                    coverage = QImage(result->size(), QImage::Format_Alpha8);
                    coverage.fill(0);
                    dst = &coverage;
                } else if (params.usesStrokeLayer() && m_context->strokeLayer().size() == result->size()) {
                    dst = &m_context->strokeLayer();
                } else {
                    dst = &m_context->workingCopy();
                }
                if (dst->isNull())
                    dst = nullptr;
                if (dst) {
                    prepared.insert(QStringLiteral("dstImage"), pointerVariant(dst));
                    m_updateTimer = new QTimer;
                    m_updateTimer->setInterval(300);
                    connect(m_updateTimer, &QTimer::timeout, this, &BrushDrawWorker::onTimerUpdate);
                    // An active timer is what makes runBands() wake every 300 ms to show progress.
                    // Outside paint mode it stays stopped, as the result changes only after the
                    // last band.
                    if (params.paintMode())
                        m_updateTimer->start();
                    runBands(prepared, n);
                    m_updateTimer->stop();
                    delete m_updateTimer;
                    m_updateTimer = nullptr;
                    if (params.paintMode()) {
                        QRect taken;
                        {
                            // Takes whatever was merged since the last periodic update; without
                            // this final step the end of the stroke would not reach the result.
                            QMutexLocker lock(&m_rectLock);
                            taken = m_dirtyRect;
                            m_dirtyRect = QRect();
                        }
                        if (!taken.isEmpty() && !isCancelRequested()) {
                            compose(taken);
                            emit rectUpdated(QRectF(taken));
                        }
                    } else if (!isCancelRequested()) {
                        QRectF cover;
                        // m_lastBandCount belongs to the drawing run, the latest call of
                        // runBands(), so only slots that had a band are united.
                        for (int i = 0; i < m_lastBandCount && i < m_bandThreads.size(); ++i)
                            cover |= QRectF(m_bandThreads[i]->reply.value(QStringLiteral("updateRect")).toRect());
                        const QRect r = cover.toRect() & result->rect();
                        if (!r.isEmpty() && m_context->sourceImage()) {
                            const QImage crop = coverage.copy(r);
                            QMutexLocker lock(&m_resultLock);
                            QPainter p(result);
                            smooth(p);
                            // The first draw fades the result by the coverage, the second fills
                            // the freed share from the source. With opaque images, coverage 0.25,
                            // result 200 and source 100, this leaves 200 * 0.75 = 150 and adds 100
                            // * 0.25 = 25, giving 175.
                            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
                            p.drawImage(r.topLeft(), crop);
                            p.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
                            p.drawImage(r.topLeft(), *m_context->sourceImage(), r);
                        }
                        updateRect = r;
                    }
                }
                m_resultImage = nullptr;
            }
        }
    }
    if (!isCancelRequested()) {
        reply.insert(QStringLiteral("updateRect"), updateRect);
        if (request.contains(QStringLiteral("extraParam")))
            reply.insert(QStringLiteral("extraParam"), request.value(QStringLiteral("extraParam")));
        reply.insert(QStringLiteral("useThread"), request.value(QStringLiteral("useThread")).toBool());
    }
    emit processed(reply);
}

// The caller must hold m_finishLock, which guards the flags.
bool BrushDrawWorker::allSlotsFinished() const
{
    for (const BrushDrawThreadSlot* slot : m_bandThreads) {
        if (!slot->finished)
            return false;
    }
    return true;
}

// Sends one phase to the band threads and blocks until it is complete, with every finished band
// merged. The calling thread must not be a band thread, or its own slot could never report.
void BrushDrawWorker::runBands(const QVariantMap& base, int count)
{
    const int T = m_bandThreads.size();
    const QList<QPair<int, int>> ranges = bandRanges(count, T);
    // Lives on this stack frame although other threads read it, which is why idle slots must
    // report too before the function returns.
    BrushDrawThreadWorkerReq request;
    request.bandCount = ranges.size();
    for (int b = 0; b < ranges.size(); ++b) {
        QVariantMap band = base;
        band.insert(QStringLiteral("threadIndex"), b);
        band.insert(QStringLiteral("startN"), ranges[b].first);
        band.insert(QStringLiteral("endN"), ranges[b].second);
        request.bandRequests[b] = band;
    }
    {
        // Areas left over from an earlier run must not be composed as part of this one.
        QMutexLocker lock(&m_rectLock);
        m_dirtyRect = QRect();
    }
    request.activeCount = std::max(1, std::min(T, request.bandCount));
    m_lastBandCount = request.bandCount;
    QMutexLocker lock(&m_finishLock);
    for (BrushDrawThreadSlot* slot : m_bandThreads) {
        slot->active = slot->threadIndex < request.activeCount;
        // Idle slots are marked unfinished as well, since every controller receives the signal and
        // answers it.
        slot->finished = false;
        slot->merged = false;
        slot->reply.clear();
        // Threads start at the first dispatch and then keep running for later ones.
        if (!slot->thread->isRunning())
            slot->thread->start(QThread::InheritPriority);
    }
    // The lock is held while the bands are sent, so none can report before the wait begins.
    emit threadWorkerRequested(&request);
    while (!allSlotsFinished()) {
        if (m_updateTimer && m_updateTimer->isActive()) {
            // Waiting releases m_finishLock, which lets bands report. Once awake the lock is held
            // again, so no patch is merged while periodicUpdate() reads the destination.
            m_allFinished.wait(&m_finishLock, 300);
            if (!allSlotsFinished())
                periodicUpdate();
        } else {
            m_allFinished.wait(&m_finishLock);
        }
    }
}

// Patches of one colour can be merged in any order: coverages a and b give 1 - (1 - a)(1 - b)
// either way. With differing colours the later patch shows on top, so band order has to be kept.
bool BrushDrawWorker::orderedMerging() const
{
    const BrushDrawParameters& p = m_context->parameters();
    return p.paintMode() && (m_context->jitter()->hasColourJitter() || p.mode == 2);
}

// Called directly by the controller, so it runs on the band thread. Holding m_finishLock
// throughout lets only one patch at a time be painted into the shared destination.
void BrushDrawWorker::onThreadWorkerFinished(int threadIndex)
{
    QMutexLocker lock(&m_finishLock);
    if (threadIndex < 0 || threadIndex >= m_bandThreads.size())
        return;
    m_bandThreads[threadIndex]->finished = true;
    if (orderedMerging()) {
        for (BrushDrawThreadSlot* slot : m_bandThreads) {
            // Merging stops at the first unfinished slot, and a later report picks up from there.
            // If slots finish as 2, 0, 1, the first report merges nothing, the second merges slot
            // 0 and the third merges 1 and 2. Returning without a wake-up is right here, as a slot
            // is still missing.
            if (!slot->finished)
                return;
            if (slot->active && !slot->merged)
                mergeBand(slot);
        }
    } else {
        BrushDrawThreadSlot* slot = m_bandThreads[threadIndex];
        if (slot->active && !slot->merged)
            mergeBand(slot);
    }
    if (allSlotsFinished())
        m_allFinished.wakeAll();
}

// The caller holds m_finishLock. Replies without the Draw command, such as those of mask building,
// paint nothing.
void BrushDrawWorker::mergeBand(BrushDrawThreadSlot* slot)
{
    if (!isCancelRequested() && slot->reply.value(QStringLiteral("cmd")).toString() == QLatin1String("Draw")) {
        QImage* dst = imagePointer(slot->reply.value(QStringLiteral("dstImage")));
        if (dst && !slot->patch.isNull()) {
            QPainter p(dst);
            smooth(p);
            p.drawImage(slot->reply.value(QStringLiteral("topLeft")).toPoint(), slot->patch);
        }
        QMutexLocker lock(&m_rectLock);
        m_dirtyRect |= slot->reply.value(QStringLiteral("updateRect")).toRect();
    }
    // Set even when cancelled or empty, so that a later ordered pass does not take the slot again.
    slot->merged = true;
}

void BrushDrawWorker::onTimerUpdate()
{
    QMutexLocker lock(&m_finishLock);
    periodicUpdate();
}

// Needs m_finishLock held by the caller. The dirty area is taken and cleared in one step, so each
// merged area is composed once and later merges start a new one.
void BrushDrawWorker::periodicUpdate()
{
    QRect rect;
    {
        QMutexLocker lock(&m_rectLock);
        rect = m_dirtyRect;
        m_dirtyRect = QRect();
    }
    if (rect.isEmpty() || isCancelRequested())
        return;
    compose(rect);
    emit rectUpdated(QRectF(rect));
}

// Brings the given area of the result up to date from the working copy and, where used, the stroke
// layer. It rebuilds the pixels instead of adding to them, so repeating it for the same area
// during a stroke does not deepen the stroke.
void BrushDrawWorker::compose(const QRect& rect)
{
    const BrushDrawParameters& params = m_context->parameters();
    QImage* result = m_resultImage;
    const QImage& work = m_context->workingCopy();
    if (!params.paintMode() || !result || result->isNull() || work.isNull())
        return;
    QMutexLocker lock(&m_resultLock);
    if (!params.usesStrokeLayer()) {
        const QRect r = rect & result->rect() & work.rect();
        // The byte offsets below hold only for 4-byte pixels: a left edge of 10 starts at byte 40
        // of the row. The rows are copied as they are, without format conversion.
        if (r.isEmpty() || result->depth() != 32 || work.depth() != 32)
            return;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(result->scanLine(y) + r.left() * 4, work.constScanLine(y) + r.left() * 4,
                        size_t(r.width()) * 4);
        return;
    }
    const QImage& layer = m_context->strokeLayer();
    const QRect r = rect & result->rect();
    if (r.isEmpty())
        return;
    const QString name = ColorUtil::blendModeName(params.blendMode);
    const auto mode = QPainter::CompositionMode(ColorUtil::compositionModeFromName(name));
    QPainter p(result);
    smooth(p);
    // Source mode replaces the old pixels, alpha included, which removes the stroke as composed
    // last time before the layer is blended anew.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(r, work, r);
    p.setCompositionMode(mode);
    if (params.blendMode == ColorUtil::Xor && params.opacity != 100) {
        // The raster XOR ignores painter opacity: fade back towards the working copy instead.
        p.drawImage(r, layer, r);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // At opacity 70 the working copy is laid over the XOR at 0.3. Where it is opaque, the
        // pixel ends as 0.7 of the XOR and 0.3 of the untouched picture.
        p.setOpacity(1.0 - params.opacity / 100.0);
        p.drawImage(r, work, r);
    } else {
        p.setOpacity(params.opacity / 100.0);
        p.drawImage(r, layer, r);
    }
}
