/*
 * Fills parts of a photo by keeping a mask over it and rendering the result anew from the source
 * whenever the mask or the look changes. Strokes edit m_fillMask through drawStroke, clicks
 * replace it through fillAt and the flood-fill worker, and both then go through render to the
 * bucket worker. A finished change is stored with its complete packed mask, so undo and redo move
 * entries between two lists and show one mask instead of replaying steps. setImages must come
 * first: until ready() holds, strokes and fills do nothing.
 */
#include "editor/brush/engines/BrushPaintBucketEngine.h"

#include "editor/brushengine/FilterBucketWorker.h"
#include "editor/brushengine/FilterCutoutFloodfillWorker.h"
#include "imageworker/ImagePointer.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace {

// These keys are shared by worker requests and history entries, so changing one affects both.
// Under kMask a request carries the full mask, an entry the packed one.
const QString kMode = QStringLiteral("mode");
const QString kPoint = QStringLiteral("point");
const QString kTolerance = QStringLiteral("tolerance");
const QString kContiguous = QStringLiteral("contiguous");
const QString kFeathering = QStringLiteral("feathering");
const QString kTransparent = QStringLiteral("transparent");
const QString kBrush = QStringLiteral("brush");
const QString kBlurMask = QStringLiteral("blurMask");
const QString kBlend = QStringLiteral("blend");
const QString kMask = QStringLiteral("mask");
const QString kMaskSize = QStringLiteral("maskSize");

CoBrush whiteFill()
{
    // Through the text form, as a stored fill is, so that a fresh engine equals a restored one.
    return CoBrush(CoBrush(QColor(255, 255, 255, 255), QString(), 255).toString());
}

} // namespace

BrushPaintBucketEngine::BrushPaintBucketEngine()
    : m_brush(whiteFill())
    , m_floodFill(new FilterCutoutFloodfillWorker)
    , m_bucket(new FilterBucketWorker)
{
}

// The engine owns both workers; the images and the controller are only borrowed.
BrushPaintBucketEngine::~BrushPaintBucketEngine()
{
    delete m_floodFill;
    delete m_bucket;
}

void BrushPaintBucketEngine::setImages(const QImage* source, QImage* result)
{
    m_source = source;
    m_result = result;
    // The worker renders into the result: it must not be the one to detach it from the
    // pictures the GUI thread shows.
    if (m_result && !m_result->isNull())
        m_result->bits();
    // Old entries hold masks made for the previous source, so they cannot outlive it.
    m_undoList.clear();
    m_redoList.clear();
    syncCounts();
    m_floodFill->resetCache(QVariant());
    m_fillMask = QImage();
    // Without a source the mask stays null, which keeps ready() false.
    if (source && !source->isNull()) {
        m_fillMask = QImage(source->size(), QImage::Format_Alpha8);
        if (!m_fillMask.isNull())
            m_fillMask.fill(255);
    }
}

void BrushPaintBucketEngine::setController(FilterWorkerController* controller)
{
    m_controller = controller;
    m_floodFill->setController(controller);
    m_bucket->setController(controller);
}

// Half the pen width: the minimum of 3 gives a stroke 6 pixels wide.
void BrushPaintBucketEngine::setRadius(int size)
{
    m_radius = std::max(3, size);
}

// Must follow every change of either list: other threads read these atomic counts, because reading
// a list while it is being changed is not safe.
void BrushPaintBucketEngine::syncCounts()
{
    m_undoCount.store(m_undoList.size());
    m_redoCount.store(m_redoList.size());
}

// The mask, the source and the result are matched pixel by pixel, so all three must have the same
// size.
bool BrushPaintBucketEngine::ready() const
{
    return m_source && m_result && !m_source->isNull() && !m_fillMask.isNull() && m_fillMask.size() == m_source->size()
           && m_result->size() == m_source->size();
}

// Holds only how a fill looks, not where it is. applyAppearanceToHistory overwrites exactly these
// keys in existing entries, so a key added here is rewritten there too.
QVariantMap BrushPaintBucketEngine::appearance() const
{
    return {{kTransparent, m_transparent}, {kBrush, m_brush.toString()}, {kBlurMask, m_blurMask}, {kBlend, m_blend}};
}

// Packs the current m_fillMask, so the mask must be final before the call. A new change ends the
// chance to redo. The 90 to 100 progress range completes the ranges fillAt uses before it.
void BrushPaintBucketEngine::appendEntry(QVariantMap entry)
{
    entry.insert(kMask, compressMask(m_fillMask, 90, 100));
    entry.insert(kMaskSize, m_fillMask.size());
    m_undoList.append(entry);
    m_redoList.clear();
    syncCounts();
}

QRect BrushPaintBucketEngine::press(const QPoint& point)
{
    if ((m_mode != 0 && m_mode != 1) || !ready())
        return QRect();
    m_lastPoint = point;
    m_strokePoints.clear();
    // The second point, one pixel away, gives the path a length, so a press without a move still
    // leaves a dot.
    m_strokePoints << point << point + QPoint(1, 1);
    const QRect r = drawStroke(m_strokePoints);
    emit rectUpdated(QRectF(r));
    // The changed area travels with rectUpdated; the returned rectangle is empty in move and
    // release as well.
    return QRect();
}

QRect BrushPaintBucketEngine::move(const QPoint& point)
{
    if ((m_mode != 0 && m_mode != 1) || !ready())
        return QRect();
    m_strokePoints << point;
    // Only the newest piece is drawn, since the mask already holds the earlier ones.
    const QRect r = drawStroke({m_lastPoint, point});
    m_lastPoint = point;
    emit rectUpdated(QRectF(r));
    return QRect();
}

// Draws the last piece and stores the whole stroke as one entry, however many moves it had. The
// entry has no point or tolerance, because a stroke is restored from its mask and not computed
// again.
QRect BrushPaintBucketEngine::release(const QPoint& point)
{
    if ((m_mode != 0 && m_mode != 1) || !ready())
        return QRect();
    m_strokePoints << point;
    const QRect r = drawStroke({m_lastPoint, point});
    QVariantMap entry = appearance();
    entry.insert(kMode, m_mode);
    entry.insert(kContiguous, m_contiguous);
    entry.insert(kMask, compressMask(m_fillMask, 0, 100));
    entry.insert(kMaskSize, m_fillMask.size());
    m_undoList.append(entry);
    m_redoList.clear();
    syncCounts();
    m_strokePoints.clear();
    emit rectUpdated(QRectF(r));
    return QRect();
}

// Paints the points into the mask as one line and renders the area around them.
QRect BrushPaintBucketEngine::drawStroke(const QVariantList& points)
{
    if (points.isEmpty())
        return QRect();
    const int r = m_radius;
    QPainterPath path(QPointF(points.first().toPoint()));
    QRect touched;
    for (const QVariant& v : points) {
        const QPoint p = v.toPoint();
        path.lineTo(QPointF(p));
        // With radius 25 a point at 100, 100 covers 71 to 128 on both axes: the pen's reach plus a
        // small margin.
        touched |= QRect(p.x() - r - 4, p.y() - r - 4, 2 * r + 8, 2 * r + 8);
    }
    {
        // The painter has its own block so that painting has ended before render reads the mask.
        QPainter painter(&m_fillMask);
        painter.setRenderHint(QPainter::Antialiasing);
        // Subtract gives the mask back (255), add fills it (0).
        const QColor colour = m_mode == 1 ? QColor(255, 255, 255, 255) : QColor(0, 0, 0, 0);
        painter.setPen(QPen(colour, 2 * r, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        // Source replaces mask values. With the default mode the transparent colour used for
        // adding would leave the mask unchanged.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPath(path);
    }
    render(m_fillMask, m_result, m_transparent, m_brush, m_blend, m_blurMask, touched, 0, 100);
    return touched.adjusted(-4, -4, 4, 4);
}

// Answers only in mode 2, while the stroke methods answer only in modes 0 and 1, so one gesture
// never does both.
void BrushPaintBucketEngine::click(const QPoint& point)
{
    if (m_mode != 2)
        return;
    fillAt(&m_fillMask, point);
}

// Grows a fill from startMask, which is the current mask for a click and an earlier one when
// refresh repeats the last fill. The compared colour comes from the source and not the result, so
// fills already shown do not influence it.
void BrushPaintBucketEngine::fillAt(QImage* startMask, const QPoint& point)
{
    // A point off the photo has no colour to compare with.
    if (!ready() || !startMask || startMask->size() != m_source->size() || !m_source->rect().contains(point))
        return;
    const QVariantMap request{
            {QStringLiteral("type"), 1},
            {kMode, m_mode},
            {kTolerance, m_tolerance},
            {kContiguous, m_contiguous},
            {kFeathering, 0},
            {kMask, *startMask},
            {QStringLiteral("color"), uint(m_source->pixel(point))},
            {kPoint, point},
    };
    const QImage selection = m_floodFill->process(*m_source, request, 0, 70);
    // Without a mask of the right size the fill counts as not done: mask, result and history all
    // stay as they were. refresh relies on this to notice a failed fill.
    if (selection.size() != m_source->size())
        return;
    m_fillMask = selection;
    render(m_fillMask, m_result, m_transparent, m_brush, m_blend, m_blurMask, QRect(), 70, 90);
    QVariantMap entry = appearance();
    // The point, tolerance and contiguous setting are kept besides the mask so that refresh can
    // tell whether they changed and run the fill again.
    entry.insert(kMode, m_mode);
    entry.insert(kPoint, point);
    entry.insert(kTolerance, m_tolerance);
    entry.insert(kContiguous, m_contiguous);
    entry.insert(kFeathering, 0);
    appendEntry(entry);
    emit rectUpdated(QRectF(m_fillMask.rect()));
}

QImage BrushPaintBucketEngine::compressMask(const QImage& mask, int progressFrom, int progressTo)
{
    return m_bucket->process(mask, {{QStringLiteral("func"), QStringLiteral("maskCompress")}}, progressFrom,
                             progressTo);
}

QImage BrushPaintBucketEngine::restoreMask(const QImage& packed, const QSize& size, int progressFrom, int progressTo)
{
    return m_bucket->process(packed, {{QStringLiteral("func"), QStringLiteral("maskRestore")}, {QStringLiteral("size"), size}},
                             progressFrom, progressTo);
}

// Takes the look as arguments and not from the members, because a history entry is shown with its
// own stored brush and blend. The worker gets the result as a pointer and writes into it, so the
// returned image is not needed.
void BrushPaintBucketEngine::render(const QImage& mask, QImage* result, bool transparent, const CoBrush& brush,
                                    int blend, bool blurMask, const QRect& updateRect, int progressFrom,
                                    int progressTo)
{
    if (!m_source || !result)
        return;
    const QVariantMap parameters{
            {QStringLiteral("func"), QStringLiteral("update")},
            {kBrush, brush.toString()},
            {kTransparent, transparent},
            {kMask, mask},
            {kBlurMask, blurMask},
            {QStringLiteral("updateRect"), updateRect},
            {QStringLiteral("resultImage"), pointerVariant(result)},
            {kBlend, blend},
    };
    m_bucket->process(*m_source, parameters, progressFrom, progressTo);
}

QImage BrushPaintBucketEngine::entryMask(const QVariantMap& entry)
{
    // A stored entry is outside input: its mask must describe a mask of this photo's size.
    const QSize size = entry.value(kMaskSize).toSize();
    // Checked before unpacking, so that a size claimed by the entry is never handed to the worker
    // unless it matches the photo.
    if (!m_source || size != m_source->size())
        return QImage();
    const QImage mask = restoreMask(entry.value(kMask).value<QImage>(), size, 0, 100);
    return mask.size() == size ? mask : QImage();
}

// Shows the state after the last entry of a list. One entry is enough because its mask covers all
// changes up to it. m_fillMask takes over that mask, so the next stroke or click continues from
// it. An empty list shows the photo without a fill.
void BrushPaintBucketEngine::renderLastEntry(const QVariantList& list, QImage* target)
{
    if (!ready() || !target || target->size() != m_source->size())
        return;
    if (!list.isEmpty()) {
        const QVariantMap entry = list.last().toMap();
        if (entry.contains(kMask)) {
            const QImage mask = entryMask(entry);
            // An unusable mask is shown as no fill, and the entry stays in its list.
            if (mask.isNull())
                m_fillMask.fill(255);
            else
                m_fillMask = mask;
            CoBrush brush;
            brush.fromString(entry.value(kBrush).toString());
            render(m_fillMask, target, entry.value(kTransparent).toBool(), brush, entry.value(kBlend).toInt(),
                   entry.value(kBlurMask).toBool(), QRect(), 0, 100);
        }
    } else {
        m_fillMask.fill(255);
        render(m_fillMask, target, m_transparent, m_brush, m_blend, m_blurMask, QRect(), 0, 100);
    }
    emit rectUpdated(QRectF(m_fillMask.rect()));
}

void BrushPaintBucketEngine::applyEntry(const QVariantMap& entry, QImage* target)
{
    if (entry.contains(kMask))
        renderLastEntry({entry}, target);
    else
        fillAt(&m_fillMask, entry.value(kPoint).toPoint());
}

// Moves the newest entry to the front of the redo list: after A, B, C, two undos leave A to undo
// and B, C to redo. resultImage must point to a QImage, as the cast checks nothing. True means an
// entry was moved, even if rendering was not possible.
bool BrushPaintBucketEngine::undo(void* resultImage)
{
    if (m_undoList.isEmpty())
        return false;
    m_redoList.prepend(m_undoList.takeLast());
    syncCounts();
    // The contiguous setting follows the entry now shown; with none left it keeps its value.
    if (!m_undoList.isEmpty())
        m_contiguous = m_undoList.last().toMap().value(kContiguous).toBool();
    renderLastEntry(m_undoList, static_cast<QImage*>(resultImage));
    return true;
}

bool BrushPaintBucketEngine::redo(void* resultImage)
{
    if (m_redoList.isEmpty())
        return false;
    // The first redo entry is the one undone last.
    const QVariantMap entry = m_redoList.takeFirst().toMap();
    m_contiguous = entry.value(kContiguous).toBool();
    m_undoList.append(entry);
    syncCounts();
    applyEntry(entry, static_cast<QImage*>(resultImage));
    return true;
}

bool BrushPaintBucketEngine::undoAll()
{
    if (m_undoList.isEmpty())
        return false;
    // Taking from the end and putting in front keeps the order, so redo still begins with the
    // oldest change.
    while (!m_undoList.isEmpty())
        m_redoList.prepend(m_undoList.takeLast());
    syncCounts();
    if (ready()) {
        m_fillMask.fill(255);
        render(m_fillMask, m_result, m_transparent, m_brush, m_blend, m_blurMask, QRect(), 0, 100);
    }
    return true;
}

// Brings the last change up to date with the current settings. A fill whose tolerance or
// contiguous setting differs is computed again from the mask before it; otherwise the present mask
// is rendered with the new look.
void BrushPaintBucketEngine::refresh()
{
    if (m_undoList.isEmpty() || !ready())
        return;
    QImage start = m_fillMask.copy();
    // The first change began from an untouched mask, later ones from the mask of the entry before
    // them.
    if (m_undoList.size() == 1) {
        start.fill(255);
    } else {
        const QImage before = entryMask(m_undoList.at(m_undoList.size() - 2).toMap());
        if (before.isNull())
            start.fill(255);
        else
            start = before;
    }
    // Taken off first, so that the entry fillAt appends takes its place and the number of undo
    // steps stays the same.
    const QVariantMap last = m_undoList.takeLast().toMap();
    const QPoint point = last.value(kPoint).toPoint();
    const int mode = last.value(kMode).toInt();
    const bool contiguous = last.value(kContiguous).toBool();
    if (mode == 2 && (last.value(kTolerance).toInt() != m_tolerance || contiguous != m_contiguous)) {
        const int before = m_undoList.size();
        fillAt(&start, point);
        // A fill that could not run keeps its old entry.
        if (m_undoList.size() == before)
            m_undoList.append(last);
        syncCounts();
        return;
    }
    render(m_fillMask, m_result, m_transparent, m_brush, m_blend, m_blurMask, QRect(), 0, 100);
    // Has to be back in the list before the next call, or it would miss the new look.
    m_undoList.append(last);
    applyAppearanceToHistory();
    m_redoList.clear();
    syncCounts();
    emit rectUpdated(QRectF(m_fillMask.rect()));
}

// Writes the current look into all entries and leaves their masks, points and modes alone, so
// undoing after a brush change shows the earlier areas in the new brush.
void BrushPaintBucketEngine::applyAppearanceToHistory()
{
    const QVariantMap look = appearance();
    for (QVariantList* list : {&m_undoList, &m_redoList}) {
        for (QVariant& v : *list) {
            QVariantMap entry = v.toMap();
            for (auto it = look.cbegin(); it != look.cend(); ++it)
                entry.insert(it.key(), it.value());
            // toMap returns a copy, so the changed map has to be written back.
            v = entry;
        }
    }
}

// Hands out only the last entry, which carries the complete mask; the list is empty when nothing
// has been filled.
QVariant BrushPaintBucketEngine::history() const
{
    QVariantList list;
    if (!m_undoList.isEmpty())
        list << m_undoList.last();
    return list;
}

// Shows a list such as history() returns without adding to the undo list, so the restored fill is
// not an undo step.
void BrushPaintBucketEngine::restoreHistory(void* resultImage, const QVariant& list)
{
    renderLastEntry(list.toList(), static_cast<QImage*>(resultImage));
}
