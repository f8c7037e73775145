/*
 * Turns brush strokes into coverage masks and blends a computed effect over a source picture
 * through them. A stroke is drawn hard into rawStroke, softened into softStroke, copied to
 * strokeMask and finally added to or cut from strokesMask, which holds the committed strokes. The
 * effect is filled block by block, and the compose methods mix source and effect by mask and
 * opacity into result. Masks are not stored per stroke, so undo clears them and replays the
 * remaining records from the start, while redo replays one record on top. All images share the
 * source's size, and mask bytes are matched to pixels by position.
 */
#include "editor/brush/EditorBrushEngineContext.h"

#include "editor/brush/EditorBrush.h"
#include "editor/brushengine/FilterBrushBlurWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/WeightedStepPlan.h"
#include "imageworker/BrushMask.h"
#include "imageworker/ThreadUtil.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A rectangle that may hold far-off or non-finite coordinates, clipped to the image before it
// is aligned to whole pixels (aligning first could overflow int).
QRect clippedAligned(const QRectF& r, const QRect& image)
{
    // Comparisons and int conversions mean nothing for NaN or infinity, so such a rectangle counts
    // as empty.
    if (r.isNull() || !std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right())
        || !std::isfinite(r.bottom()))
        return QRect();
    // The one pixel margin keeps this step coarse: the exact cut to the image follows after
    // alignment, when the coordinates are small enough for int.
    const QRectF clipped = r.intersected(QRectF(image).adjusted(-1, -1, 1, 1));
    if (clipped.isEmpty())
        return QRect();
    return clipped.toAlignedRect().intersected(image);
}

QImage blankMask(const QSize& size)
{
    QImage mask(size, QImage::Format_Alpha8);
    // A new QImage has uninitialised pixels, and any stray byte would count as coverage.
    mask.fill(0);
    return mask;
}

// S blended towards E by the weight w / d (0 keeps S, d or more gives E): each channel is
// S (1 - m) + E m taken to the nearest integer, halves up, in exact integer arithmetic; the
// alpha is capped at 255 and each colour at the new alpha.
template <qint64 D>
inline quint32 mixPixel(quint32 s, quint32 e, qint64 w)
{
    // Both ends return early, so the arithmetic below only sees weights strictly between 0 and D.
    if (w <= 0)
        return s;
    if (w >= D)
        return e;
    const qint64 keep = D - w;
    auto channel = [&](int shift) {
        // Adding D / 2 before the division rounds to nearest. With D = 25500 and w = 12750,
        // channels 101 and 200 give 150.5, which becomes 151.
        const qint64 v = (qint64((s >> shift) & 0xff) * keep + qint64((e >> shift) & 0xff) * w + D / 2) / D;
        return quint32(std::min<qint64>(v, 255));
    };
    const quint32 a = channel(24);
    // In a premultiplied pixel no colour may exceed the alpha, so each one is capped after its own
    // rounding.
    const quint32 r = std::min(channel(16), a);
    const quint32 g = std::min(channel(8), a);
    const quint32 b = std::min(channel(0), a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// opacity (percent) x mask byte x (alpha / 255) over 255 x 100.
constexpr qint64 kPlainScale = 255 * 100;
// The extra factor of 255 makes room for the effect pixel's alpha in the weight.
constexpr qint64 kAdaptiveScale = 255 * 255 * 100;

} // namespace

EditorBrushEngineContext::EditorBrushEngineContext()
    : blurWorker(new FilterBrushBlurWorker)
{
}

EditorBrushEngineContext::~EditorBrushEngineContext()
{
    // Only the blur worker is owned; the tool is borrowed and stays with whoever passed it to
    // setBrush.
    delete blurWorker;
}

EditorBrushEngineContext* EditorBrushEngineContext::fromParameter(const QVariant& value)
{
    // The cast cannot check what the pointer refers to, so the variant must have been made from a
    // pointer to a living context.
    return value.userType() == QMetaType::VoidStar ? static_cast<EditorBrushEngineContext*>(value.value<void*>())
                                                   : nullptr;
}

void EditorBrushEngineContext::initTool()
{
    if (!tool)
        return;
    // The tool receives the address of the result member itself. The context cannot be copied, so
    // that address holds for the context's lifetime.
    tool->init(source, &result);
    tool->setBrushSize(int(size));
    tool->setHardness(hardness);
}

void EditorBrushEngineContext::setBrush(EditorBrush* t)
{
    tool = t;
    appliedGroups.clear();
    joinedGroups.clear();
    joinedStrokes = 0;
    if (tool)
        tool->activate();
    // The grid depends on the tool's block size, so a new tool gets a new grid with no block done,
    // and the effect is computed afresh for it. A null tool leaves no grid at all.
    setupBlocks();
    initTool();
}

void EditorBrushEngineContext::setImage(const QImage& image)
{
    clearImages();
    if (!image.isNull()) {
        // The compose methods read rows as 32-bit premultiplied pixels, so any other format is
        // converted once here.
        source = image.format() == QImage::Format_ARGB32_Premultiplied
                         ? image
                         : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // These assignments share the source's pixels until one of the images is written to, so
        // they cost no copy yet.
        effect = source;
        result = source;
        strokesMask = blankMask(source.size());
        strokeMask = blankMask(source.size());
        rawStroke = blankMask(source.size());
        softStroke = blankMask(source.size());
    }
    setupBlocks();
    initTool();
}

void EditorBrushEngineContext::clearImages()
{
    source = effect = result = QImage();
    strokesMask = strokeMask = rawStroke = softStroke = QImage();
    blockSize = QSize(0, 0);
    blockGrid = QSize(0, 0);
    blockDone.clear();
    strokes.clear();
    redoStrokes.clear();
    strokesRect = QRect();
    appliedGroups.clear();
    joinedGroups.clear();
    joinedStrokes = 0;
}

void EditorBrushEngineContext::clearMasks()
{
    for (QImage* mask : {&strokesMask, &strokeMask, &rawStroke, &softStroke}) {
        if (!mask->isNull())
            mask->fill(0);
    }
}

void EditorBrushEngineContext::resetAll()
{
    // Returns to the untouched picture but keeps the block grid and the applied groups, unlike
    // clearImages.
    effect = source;
    result = source;
    clearMasks();
    blockDone.fill(0);
    strokes.clear();
    redoStrokes.clear();
    strokesRect = QRect();
}

void EditorBrushEngineContext::resetResult()
{
    // Strokes and masks stay. With the flags cleared, pendingBlocks lists the covered blocks
    // again, so the effect can be recomputed for the same strokes.
    result = source;
    blockDone.fill(0);
}

void EditorBrushEngineContext::setupBlocks()
{
    blockSize = QSize(0, 0);
    blockGrid = QSize(0, 0);
    blockDone.clear();
    if (source.isNull() || !tool)
        return;
    const QSize bs = tool->blockSize(source.size());
    const int w = source.width();
    const int h = source.height();
    // Without a usable block size the grid stays 0 x 0; blockCount is then 0 and pendingBlocks
    // returns nothing.
    if (bs.isEmpty() || w <= 0 || h <= 0)
        return;
    const int bw = std::min(bs.width(), w);
    const int bh = std::min(bs.height(), h);
    // Rounds up so that a partial block covers the remainder: a width of 1000 with blocks of 300
    // gives 4 columns, and blockRect trims the last one to 100 pixels.
    const int columns = (w + bw - 1) / bw;
    const int rows = (h + bh - 1) / bh;
    blockSize = QSize(bw, bh);
    blockGrid = QSize(columns, rows);
    blockDone = QByteArray(columns * rows, char(0));
}

int EditorBrushEngineContext::blockCount() const
{
    return blockGrid.width() * blockGrid.height();
}

bool EditorBrushEngineContext::isBlockDone(int index) const
{
    return index >= 0 && index < blockDone.size() && blockDone.at(index) > 0;
}

QRect EditorBrushEngineContext::blockRect(int index) const
{
    // The width test also protects the modulo and division below from a zero divisor.
    if (blockGrid.width() <= 0 || index < 0 || index >= blockCount())
        return QRect();
    const int column = index % blockGrid.width();
    const int row = index / blockGrid.width();
    return QRect(column * blockSize.width(), row * blockSize.height(), blockSize.width(), blockSize.height())
            .intersected(imageRect());
}

// Lists, row by row, the blocks under the rectangle that still need the effect: not done yet and
// holding at least one covered pixel. Blocks without coverage are skipped and stay undone until a
// stroke reaches them.
QList<int> EditorBrushEngineContext::pendingBlocks(const QRect& r) const
{
    QList<int> list;
    const QRect rect = r.intersected(imageRect());
    if (rect.isEmpty() || blockCount() <= 0 || strokesMask.isNull())
        return list;
    const int bw = blockSize.width();
    const int bh = blockSize.height();
    const int firstColumn = rect.left() / bw;
    // QRect::right() is the last pixel inside, so the division gives the last column touched. With
    // blocks of 300, a rectangle from 250 to 349 spans columns 0 and 1.
    const int lastColumn = std::min(rect.right() / bw, blockGrid.width() - 1);
    const int firstRow = rect.top() / bh;
    const int lastRow = std::min(rect.bottom() / bh, blockGrid.height() - 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int index = row * blockGrid.width() + column;
            if (isBlockDone(index))
                continue;
            const int y1 = std::min((row + 1) * bh, strokesMask.height());
            const int x0 = column * bw;
            const int x1 = std::min((column + 1) * bw, strokesMask.width());
            bool touched = false;
            // The whole block is searched, not just its part inside the rectangle, because a block
            // is computed and marked as a unit.
            for (int y = row * bh; y < y1 && !touched; ++y) {
                const uchar* line = strokesMask.constScanLine(y);
                for (int x = x0; x < x1; ++x) {
                    if (line[x]) {
                        touched = true;
                        break;
                    }
                }
            }
            if (touched)
                list.append(index);
        }
    }
    return list;
}

void EditorBrushEngineContext::storeBlock(int index, const QImage& image, const QRect& rect)
{
    if (!effect.isNull() && !image.isNull() && !rect.isEmpty()) {
        QPainter painter(&effect);
        // Source mode replaces the old pixels, alpha included, instead of blending over them. The
        // image is scaled if its size differs from the rectangle's.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(rect, image);
    }
    // The flag is set even if nothing was painted, so the block is not listed again until the
    // flags are cleared. An index outside the grid paints without marking.
    if (index >= 0 && index < blockCount())
        blockDone[index] = 1;
}

void EditorBrushEngineContext::storeCloneBlock(int index, const QImage& sourceImage, const QRect& rect,
                                               const QRect& from)
{
    if (!effect.isNull() && !rect.isEmpty()) {
        QPainter painter(&effect);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Parts of the from rectangle outside the source image are not drawn. Clearing first
        // leaves them transparent, and composeClone then gives them weight 0, so the source shows
        // there.
        painter.fillRect(rect, Qt::transparent);
        painter.drawImage(rect, sourceImage, from);
    }
    if (index >= 0 && index < blockCount())
        blockDone[index] = 1;
}

void EditorBrushEngineContext::beginStroke()
{
    // rawStroke gathers all batches of one stroke, so it has to be empty before the first batch or
    // the former stroke would be blurred in again.
    if (!rawStroke.isNull())
        rawStroke.fill(0);
    if (!strokeMask.isNull())
        strokeMask.fill(0);
    currentPaths.clear();
    currentRect = QRect();
    releasePendingFlag = false;
}

void EditorBrushEngineContext::setStrokeSize(double s)
{
    size = s;
    // Converting a non-finite or too large double to int is undefined, so the tool gets 0 for
    // those, while the size field keeps the value as given.
    if (tool)
        tool->setBrushSize(std::isfinite(s) && std::abs(s) < 1e9 ? int(s) : 0);
}

void EditorBrushEngineContext::setStrokeHardness(int h)
{
    hardness = h;
    if (tool)
        tool->setHardness(h);
}

void EditorBrushEngineContext::addStrokePaths(const EditorBrushStrokePathList& paths, const QRect& rect)
{
    // The rectangle grows even when the batch holds no path.
    currentRect = currentRect.united(rect);
    if (paths.hasPath())
        currentPaths.append(paths);
}

void EditorBrushEngineContext::copySoftStroke(const QRect& rect)
{
    const QRect r = rect.intersected(imageRect());
    if (r.isEmpty() || strokeMask.isNull())
        return;
    QPainter painter(&strokeMask);
    // Each batch re-derives the soft mask from the whole stroke so far, so it must replace the
    // earlier bytes; blending would thicken overlapping batches.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(r.topLeft(), softStroke, r);
}

void EditorBrushEngineContext::commitMask(bool plus)
{
    if (strokesMask.isNull() || strokeMask.isNull())
        return;
    QPainter painter(&strokesMask);
    // Adding covers part of what is still open: 128 over 128 gives about 192. Removing scales the
    // old coverage down: 128 out of 128 leaves about 64. It has to run before beginStroke or
    // replayNext empties strokeMask.
    painter.setCompositionMode(plus ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_DestinationOut);
    painter.drawImage(0, 0, strokeMask);
}

// Records the stroke with the settings in force and returns its area within the image. The masks
// are not touched here; commitMask does that part.
QRect EditorBrushEngineContext::commitStroke(bool plus)
{
    EditorBrushStroke stroke;
    stroke.paths = currentPaths;
    stroke.isPlusBrush = plus;
    stroke.size = size;
    stroke.hardness = hardness;
    stroke.shape = shape;
    stroke.shapeAngle = shapeAngle;
    strokes.append(QVariant::fromValue(stroke));
    // A new stroke starts a new line of history, so the undone strokes can no longer follow it.
    redoStrokes.clear();
    strokesRect = strokesRect.united(currentRect).intersected(imageRect());
    // Taken before currentRect is reset below.
    const QRect former = currentRect.intersected(imageRect());
    currentPaths.clear();
    currentRect = QRect();
    releasePendingFlag = false;
    return former;
}

// Expects the new stroke to be in strokesMask already, since the overlap is tested on that mask.
// If no group is touched, the rectangle comes back unchanged.
QRect EditorBrushEngineContext::joinAppliedStrokes(const QRect& rect)
{
    joinedGroups.clear();
    joinedStrokes = 0;
    const QRect stroke = rect.intersected(imageRect());
    if (stroke.isEmpty() || strokesMask.isNull())
        return rect;
    QRect united = stroke;
    QList<QVariant> first;
    for (int i = 0; i < appliedGroups.size(); ++i) {
        const AppliedGroup& group = appliedGroups.at(i);
        // Overlapping rectangles are not enough: a group joins only if some pixel is non-zero in
        // both masks.
        const QRect common = group.rect.intersected(stroke);
        bool touches = false;
        for (int y = common.top(); y <= common.bottom() && !touches && !common.isEmpty(); ++y) {
            const uchar* m = strokesMask.constScanLine(y);
            // A group's mask starts at its rectangle's corner, so image coordinates are shifted by
            // that corner. For a group at (100, 50), image pixel (120, 60) is mask byte (20, 10).
            const uchar* g = group.mask.constScanLine(y - group.rect.top());
            for (int x = common.left(); x <= common.right(); ++x) {
                if (m[x] != 0 && g[x - group.rect.left()] != 0) {
                    touches = true;
                    break;
                }
            }
        }
        if (!touches)
            continue;
        joinedGroups.append(i);
        first += group.strokes;
        united = united.united(group.rect);
        // The union keeps the larger coverage of each pixel.
        for (int y = group.rect.top(); y <= group.rect.bottom(); ++y) {
            uchar* m = strokesMask.scanLine(y);
            const uchar* g = group.mask.constScanLine(y - group.rect.top());
            for (int x = group.rect.left(); x <= group.rect.right(); ++x)
                m[x] = std::max(m[x], g[x - group.rect.left()]);
        }
    }
    if (joinedGroups.isEmpty())
        return rect;
    joinedStrokes = first.size();
    // The joined strokes go in front, so the count alone is enough for leaveAppliedStrokes to cut
    // them off again.
    strokes = first + strokes;
    strokesRect = strokesRect.united(united).intersected(imageRect());
    return united;
}

void EditorBrushEngineContext::leaveAppliedStrokes()
{
    // Relies on the joined strokes still being the first entries, so nothing may be put before
    // them in between.
    if (joinedStrokes > 0 && joinedStrokes <= strokes.size())
        strokes.erase(strokes.begin(), strokes.begin() + joinedStrokes);
    joinedGroups.clear();
    joinedStrokes = 0;
}

void EditorBrushEngineContext::keepAppliedStrokes()
{
    // Later groups first, so the indices of the earlier ones stay valid.
    std::sort(joinedGroups.begin(), joinedGroups.end());
    for (int i = joinedGroups.size() - 1; i >= 0; --i) {
        // The joined groups go because their strokes and coverage are already part of the lists
        // and mask recorded below.
        if (joinedGroups.at(i) < appliedGroups.size())
            appliedGroups.removeAt(joinedGroups.at(i));
    }
    joinedGroups.clear();
    joinedStrokes = 0;
    const QRect rect = strokesRect.intersected(imageRect());
    if (strokes.isEmpty() || rect.isEmpty() || strokesMask.isNull())
        return;
    // The rectangle was clipped to the image, so the copy has exactly its size, which
    // joinAppliedStrokes relies on when it shifts coordinates.
    appliedGroups.append({strokes, strokesMask.copy(rect), rect});
}

void EditorBrushEngineContext::dropLastStroke()
{
    if (!strokes.isEmpty())
        strokes.removeLast();
}

void EditorBrushEngineContext::setStrokes(const QList<QVariant>& list)
{
    strokes = list;
    beginReplay();
}

void EditorBrushEngineContext::saveBrushState()
{
    savedSize = size;
    savedHardness = hardness;
    savedShape = shape;
    savedShapeAngle = shapeAngle;
}

void EditorBrushEngineContext::beginReplay()
{
    // Replaying overwrites size, hardness and shape with those of each stroke. End each replay
    // with restoreBrushState before starting another, or the settings saved here would be a
    // replayed stroke's instead of the user's.
    saveBrushState();
    replayIndex = 0;
    clearMasks();
    strokesRect = QRect();
}

// Hands out the next stored stroke and makes its settings current. The caller draws and commits
// it, then calls again until false comes back.
bool EditorBrushEngineContext::replayNext(EditorBrushStrokePathList& paths, bool& plus)
{
    // The area of the previous stroke is known only after the caller has drawn it, so it is added
    // one call late. The final call, which returns false, is therefore needed to count the last
    // stroke.
    if (replayIndex >= 1)
        strokesRect = strokesRect.united(currentRect).intersected(imageRect());
    if (replayIndex < 0 || replayIndex >= strokes.size())
        return false;
    const QVariant value = strokes.at(replayIndex);
    // An entry of another type yields a default record and still uses up its turn.
    EditorBrushStroke stroke;
    if (value.canConvert<EditorBrushStroke>())
        stroke = value.value<EditorBrushStroke>();
    paths = stroke.paths;
    plus = stroke.isPlusBrush;
    setStrokeSize(stroke.size);
    setStrokeHardness(stroke.hardness);
    shape = stroke.shape;
    shapeAngle = stroke.shapeAngle;
    ++replayIndex;
    if (!rawStroke.isNull())
        rawStroke.fill(0);
    if (!strokeMask.isNull())
        strokeMask.fill(0);
    currentPaths.clear();
    currentRect = QRect();
    releasePendingFlag = false;
    return true;
}

bool EditorBrushEngineContext::undoStep()
{
    if (strokes.isEmpty())
        return false;
    // Kept before beginReplay empties strokesRect, so the area of the removed stroke can still be
    // repainted.
    undoRect = strokesRect;
    redoStrokes.append(strokes.takeLast());
    beginReplay();
    return true;
}

bool EditorBrushEngineContext::redoStep()
{
    if (redoStrokes.isEmpty())
        return false;
    strokes.append(redoStrokes.takeLast());
    // The masks already hold the earlier strokes, so they are not cleared and only the last stroke
    // is replayed. With 3 strokes after the redo, the index is 2: one replayNext returns a stroke
    // and the next returns false.
    replayIndex = strokes.size() - 1;
    saveBrushState();
    return true;
}

bool EditorBrushEngineContext::undoAllSteps()
{
    if (strokes.isEmpty())
        return false;
    undoRect = strokesRect;
    // The newest stroke moves first, so A, B, C becomes C, B, A and redoStep brings A back first.
    while (!strokes.isEmpty())
        redoStrokes.append(strokes.takeLast());
    beginReplay();
    return true;
}

void EditorBrushEngineContext::restoreBrushState()
{
    // The setters are used so that the tool gets the old size and hardness back too.
    setStrokeSize(savedSize);
    setStrokeHardness(savedHardness);
    shape = savedShape;
    shapeAngle = savedShapeAngle;
    replayIndex = 0;
}

void EditorBrushEngineContext::replayProgress(int& from, int& to) const
{
    const int n = strokes.size();
    if (n <= 0) {
        from = to = 0;
        return;
    }
    // replayNext has already advanced the index, so it is the one-based number of the stroke in
    // hand. For the third of 4 strokes the range is 50 to 75.
    const int i = replayIndex;
    from = (i <= 0 ? 0 : 100 * i - 100) / n;
    to = 100 * std::max(i, 0) / n;
}

template <class Row>
void EditorBrushEngineContext::composeRows(const QRect& rect, const Row& row)
{
    const QRect r = rect.intersected(imageRect());
    if (r.isEmpty() || result.isNull() || effect.size() != source.size() || strokesMask.size() != source.size())
        return;
    // result may still share its pixels with source. Detaching and taking the pointer once, before
    // the bands start, gives the threads private memory in which each writes only its own rows.
    result.detach();
    uchar* resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    ThreadUtil::runBands(r.height(), [&](int first, int last) {
        for (int y = r.top() + first; y < r.top() + last; ++y) {
            const auto* s = reinterpret_cast<const quint32*>(source.constScanLine(y));
            const auto* e = reinterpret_cast<const quint32*>(effect.constScanLine(y));
            auto* out = reinterpret_cast<quint32*>(resultBits + y * resultStride);
            row(y, r.left(), r.right(), s, e, out);
        }
    });
}

// Mixes from source and effect every time, never from the previous result, so repeating it over
// the same area does not build up.
void EditorBrushEngineContext::compose(const QRect& rect, int opacity, bool adaptive)
{
    composeRows(rect, [&](int y, int left, int right, const quint32* s, const quint32* e, quint32* out) {
        const uchar* m = strokesMask.constScanLine(y);
        if (adaptive) {
            // The effect's alpha scales the weight, so its transparent pixels leave the source
            // unchanged. Opacity 50, mask 255 and alpha 128 give a weight of about 0.25.
            for (int x = left; x <= right; ++x)
                out[x] = mixPixel<kAdaptiveScale>(s[x], e[x], qint64(opacity) * m[x] * (e[x] >> 24));
        } else {
            for (int x = left; x <= right; ++x)
                out[x] = mixPixel<kPlainScale>(s[x], e[x], qint64(opacity) * m[x]);
        }
    });
}

void EditorBrushEngineContext::composeClone(const QRect& rect, int opacity, bool plus)
{
    composeRows(rect, [&](int y, int left, int right, const quint32* s, const quint32* e, quint32* out) {
        const uchar* c = strokeMask.constScanLine(y);
        const uchar* a = strokesMask.constScanLine(y);
        for (int x = left; x <= right; ++x) {
            // Previews the stroke in progress over the committed ones, so strokeMask must not be
            // in strokesMask yet or it would count twice. With both bytes at 128, 127 * 128 / 255
            // gives 63; adding makes 191, removing leaves 63. The sum cannot pass 255.
            const int k = (255 - c[x]) * a[x] / 255 + (plus ? c[x] : 0);
            out[x] = mixPixel<kAdaptiveScale>(s[x], e[x], qint64(opacity) * k * (e[x] >> 24));
        }
    });
}

// Softness trades pen width for blur so that pen plus half the blur equals the size. Size 40 at
// hardness 50 gives blur 20 and pen 30; hardness 100 gives no blur and the full pen. A size that
// is not positive and finite gives a half-pixel pen.
void EditorBrushEngineContext::strokeRadii(double s, int h, float* penRadius, float* blurRadius)
{
    const float e = float(100 - std::clamp(h, 0, 100)) / 100.0f;
    float b = 0.0f;
    float p = 0.5f;
    if (std::isfinite(s) && s > 0.0) {
        b = e * float(s);
        p = float(s) - b / 2.0f;
    }
    *penRadius = p;
    *blurRadius = b;
}

QRectF EditorBrushEngineContext::rasteriseStroke(const EditorBrushStrokePathList& paths,
                                                 FilterWorkerController* controller, int progressFrom,
                                                 int progressTo)
{
    if (rawStroke.isNull() || softStroke.isNull())
        return QRectF();
    // A stored record may carry any size: past the image's diagonal it changes nothing visible,
    // and capping it keeps the pen, the blur and the areas bounded.
    const double reach = std::hypot(double(source.width()), double(source.height())) + 2.0;
    const double s = std::isfinite(size) ? std::min(size, reach) : 0.0;
    float p = 0.5f;
    float b = 0.0f;
    strokeRadii(s, hardness, &p, &b);

    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("draw", 10);
    if (b > 0.0f)
        plan.addStep("blur", 10);
    plan.update();
    const auto draw = plan.beginStep("draw");
    QRectF bounds;
    for (const QPainterPath& path : paths) {
        // Draws onto what earlier batches left in rawStroke, so the blur below sees the stroke as
        // one shape without seams between batches.
        drawBrushMask(rawStroke, path, p, shape, shapeAngle, true, controller,
                      controller ? SLOT(emitProgressChanged(int)) : nullptr, int(draw.first), int(draw.second));
        if (!path.isEmpty())
            bounds = bounds.united(path.boundingRect());
    }
    const QRect image = imageRect();
    // The stroke can change pixels up to p + b away. The blur gets a further b of surroundings,
    // because pixels near the edge of its input lack neighbours. With p = 30 and b = 20, 70 pixels
    // are blurred and 50 are kept.
    const QRect clip = clippedAligned(bounds.adjusted(-(p + b), -(p + b), p + b, p + b), image);
    const QRect area = clippedAligned(bounds.adjusted(-(p + 2 * b), -(p + 2 * b), p + 2 * b, p + 2 * b), image);
    if (clip.isEmpty() || area.isEmpty())
        return QRectF();
    // The blur works on a copy, so rawStroke stays sharp for the next batch.
    QImage patch = rawStroke.copy(area);
    if (b > 0.0f && blurWorker) {
        const auto blur = plan.beginStep("blur");
        blurWorker->setController(controller);
        const QImage soft =
                blurWorker->process(patch, {{QStringLiteral("radius"), double(b)}}, int(blur.first), int(blur.second));
        // If the worker returns no image, the sharp patch is used instead.
        if (!soft.isNull())
            patch = soft;
    }
    QPainter painter(&softStroke);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Keeps the outer margin, where the blur is incomplete, from overwriting good pixels of
    // earlier batches.
    painter.setClipRect(clip, Qt::ReplaceClip);
    painter.drawImage(area.topLeft(), patch);
    return QRectF(clip);
}
