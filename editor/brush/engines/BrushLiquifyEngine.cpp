/*
 * Warps an image by storing, per pixel, the offset to the source pixel shown there, and reshaping
 * those offsets with round dabs. setImages comes first, since it sizes the offset field that
 * applyDab and renderRect check before working. A stroke runs press, move, release, with the timer
 * adding dabs in some modes, and ends as a record of mode, amount, radii and points. Undo clears
 * the field and replays the remaining records, while redo adds one record to the field as it
 * stands. Replay borrows the brush settings of the live engine, so they are saved before and
 * restored after.
 */
#include "editor/brush/engines/BrushLiquifyEngine.h"

#include "imageworker/ImageSamplers.h"

#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Keeps 2 x radiusMax and the squared distances well inside int and the table small.
constexpr int kMaxSize = 16384;
// The largest radiusMax setSize can produce, reused as the bound for values read from records.
constexpr int kMaxRadiusMax = 2 * kMaxSize;
// Pointer positions far outside any image only clip their windows away; this keeps the window
// arithmetic from overflowing.
constexpr int kPointLimit = 1 << 20;

QPoint limitedPoint(const QPoint& p)
{
    return QPoint(std::clamp(p.x(), -kPointLimit, kPointLimit), std::clamp(p.y(), -kPointLimit, kPointLimit));
}

// Reads a recorded point, turning NaN and infinity into 0 before the conversion to int, which is
// undefined for them. Fractions are cut toward zero.
QPoint pointOf(const QVariant& v)
{
    const QPointF p = v.toPointF();
    auto limit = [](double c) { return std::isfinite(c) ? std::clamp(c, double(-kPointLimit), double(kPointLimit)) : 0.0; };
    return QPoint(int(limit(p.x())), int(limit(p.y())));
}

// A NaN or infinite amount falls back to 0.3, the same value a new engine starts with.
double limitedAmount(double amount)
{
    return std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 0.3;
}

// Counts progress steps the way dabRecord consumes points: mode 2 stores two points per step, so 7
// points make 3 steps and the odd one is ignored.
int stepsOf(int mode, int points)
{
    return mode == 2 ? points / 2 : points;
}

// These modes act for as long as the pointer is held, so onTimeout makes their dabs; modes 2 and 3
// are driven by move instead.
bool isTimed(int mode)
{
    return mode == 0 || mode == 1 || mode == 4 || mode == 5;
}

// Rows must have no padding because pixels are addressed as y * width + x over the whole buffer.
bool is32Bit(const QImage& image)
{
    const QImage::Format f = image.format();
    return (f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_ARGB32 || f == QImage::Format_RGB32) &&
           image.bytesPerLine() == 4 * image.width();
}

} // namespace

BrushLiquifyEngine::BrushLiquifyEngine()
    : m_timer(new QTimer(this))
{
    m_timer->setInterval(100);
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &BrushLiquifyEngine::onTimeout);
}

BrushLiquifyEngine::~BrushLiquifyEngine() = default;

// Starts over with a zero field and empty undo and redo lists, as old records belong to the
// previous image. An unusable source leaves the field empty, which makes canWrite fail and every
// dab a no-op.
void BrushLiquifyEngine::setImages(const QImage* source, QImage* target)
{
    m_source = source;
    m_target = target;
    m_field.clear();
    if (hasImage())
        m_field.assign(size_t(source->width()) * size_t(source->height()), Pair{0.f, 0.f});
    rebuildFalloff();
    QMutexLocker lock(&m_listLock);
    m_history.clear();
    m_redo.clear();
}

// During a stroke the size is only noted, and applyPending calls this again after release. Size 30
// gives radiusMax 60 and radius 40; size 0 still gives 3 and 2, so the radius never reaches zero.
void BrushLiquifyEngine::setSize(int size)
{
    if (m_stroking) {
        m_pendingSize = size;
        m_hasPendingSize = true;
        return;
    }
    size = std::clamp(size, 0, kMaxSize);
    m_radiusMax = std::max(3, 2 * size);
    m_radius = (2 * m_radiusMax) / 3;
    rebuildFalloff();
}

void BrushLiquifyEngine::setMode(int mode)
{
    if (m_stroking)
        m_pendingMode = mode;
    else
        m_mode = mode;
}

void BrushLiquifyEngine::setAmountPercent(int percent)
{
    const double amount = limitedAmount(percent / 100.0);
    if (m_stroking)
        m_pendingAmount = amount;
    else
        m_amount = amount;
}

int BrushLiquifyEngine::amountPercent() const
{
    // Rounded: 0.29 x 100 truncates to 28, which would drift the stored strength.
    return int(std::lround((m_stroking ? m_pendingAmount : m_amount) * 100.0));
}

bool BrushLiquifyEngine::hasImage() const
{
    return m_source && !m_source->isNull() && is32Bit(*m_source);
}

// Besides the format, this checks that the field matches the source size, so one index is valid in
// source, field and image alike.
bool BrushLiquifyEngine::canWrite(const QImage* image) const
{
    return image && hasImage() && image->size() == m_source->size() && is32Bit(*image) &&
           m_field.size() == size_t(m_source->width()) * size_t(m_source->height());
}

void BrushLiquifyEngine::rebuildFalloff()
{
    const int n = m_radiusMax;
    m_falloff.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        m_falloff[size_t(i)] = std::pow((std::cos(M_PI * std::sqrt(double(i) / n)) + 1.0) / 2.0, 0.7);
}

QPointF BrushLiquifyEngine::displacement(int x, int y) const
{
    if (!hasImage() || x < 0 || y < 0 || x >= m_source->width() || y >= m_source->height() || m_field.empty())
        return QPointF();
    const Pair& p = m_field[size_t(y) * size_t(m_source->width()) + size_t(x)];
    return QPointF(p.x, p.y);
}

// Applies one dab centred on (px, py) and returns the clipped window it covered, empty if it
// misses the image. bx and by matter in mode 2 only. With render set, the preview pixels are
// written to the target in the same pass; replays leave it off and render once at the end.
QRect BrushLiquifyEngine::applyDab(int px, int py, double bx, double by, bool render)
{
    if (!canWrite(m_source))
        return QRect();
    const int W = m_source->width();
    const int H = m_source->height();
    const int R = std::clamp(m_radius, 1, std::max(1, m_radiusMax - 1));
    const int N = int(m_falloff.size());
    if (N < 1)
        return QRect();
    // Clips the window to the image, for centres outside it too: px = -5 with R = 10 gives dx 5 to
    // 10, which is x 0 to 5. A centre further away than R gives dx0 > dx1 and ends the dab.
    const int dx0 = -std::min(px, R);
    const int dx1 = px + R >= W ? W - 1 - px : R;
    const int dy0 = -std::min(py, R);
    const int dy1 = py + R >= H ? H - 1 - py : R;
    if (dx0 > dx1 || dy0 > dy1)
        return QRect();
    const int ww = dx1 - dx0 + 1;
    // Sized to the clipped window, never more than the image.
    m_scratch.resize(size_t(ww) * size_t(dy1 - dy0 + 1));
    const double r2 = double(R) * double(R);
    const double e = 0.2 * R;
    const int mode = m_mode;
    const double amount = m_amount;
    const Pair* field = m_field.data();
    const bool writes = render && canWrite(m_target);
    const quint32* src = writes ? reinterpret_cast<const quint32*>(m_source->constBits()) : nullptr;
    quint32* dst = writes ? reinterpret_cast<quint32*>(m_target->bits()) : nullptr;
    // Maps the squared distance to a table entry; at distance R or beyond the result is N or more,
    // which marks the pixel as outside the disc. Computed in double, as the product with N can
    // exceed int.
    auto indexOf = [&](int dx, int dy) { return int((double(dx) * dx + double(dy) * dy) * N / r2); };

    for (int dy = dy0; dy <= dy1; ++dy) {
        const int y = py + dy;
        for (int dx = dx0; dx <= dx1; ++dx) {
            const int t = indexOf(dx, dy);
            if (t >= N)
                continue;
            const int x = px + dx;
            const double w = m_falloff[size_t(t)];
            const size_t at = size_t(y) * size_t(W) + size_t(x);
            double nx;
            double ny;
            // Mode 3 undoes warping: it shrinks the stored offset toward zero. At amount 1 the
            // centre pixel keeps half its offset per dab.
            if (mode == 3) {
                const double f = 1.0 - 0.5 * amount * w;
                nx = field[at].x * f;
                ny = field[at].y * f;
            } else {
                double ox = 0.0;
                double oy = 0.0;
                // Offsets say where to read from, so mode 0 reads nearer the centre and enlarges
                // the content, while mode 1 reads further out and shrinks it.
                if (mode == 0 || mode == 1) {
                    const double k = w * amount * 0.07 * (mode == 0 ? -1.0 : 1.0);
                    ox = dx * k;
                    oy = dy * k;
                } else if (mode == 2) {
                    ox = w * amount * bx;
                    oy = w * amount * by;
                } else if (mode == 4 || mode == 5) {
                    // The offset is perpendicular to the line from the centre, which turns the
                    // content; modes 4 and 5 differ only in direction.
                    const double k = w * amount * 0.5 * (mode == 4 ? 1.0 : -1.0);
                    ox = -dy * k;
                    oy = dx * k;
                }
                // A NaN would fail both range tests further down and end up stored in the field.
                if (!std::isfinite(ox) || !std::isfinite(oy))
                    ox = oy = 0.0;
                // Fades the offset to zero at the image border, so that border pixels stay in
                // place. With R = 50 the fade is 10 pixels wide, and a pixel 3 from the edge gets
                // 0.3 of its offset.
                double g = 1.0;
                for (const int d : {x, y, W - 1 - x, H - 1 - y})
                    if (d < e)
                        g = std::min(g, d / e);
                ox *= g;
                oy *= g;
                const double sx = x + ox;
                const double sy = y + oy;
                double fx = 0.0;
                double fy = 0.0;
                // Interpolation reads the right and lower neighbours, hence the strict limits at W
                // - 1 and H - 1. Outside them the old displacement counts as zero.
                if (sx >= 0.0 && sx < W - 1 && sy >= 0.0 && sy < H - 1) {
                    const int i = int(sx);
                    const int j = int(sy);
                    const double a = sx - i;
                    const double b = sy - j;
                    const Pair* p0 = field + size_t(j) * size_t(W) + size_t(i);
                    const Pair* p1 = p0 + W;
                    const double topX = p0[0].x + (p0[1].x - p0[0].x) * a;
                    const double botX = p1[0].x + (p1[1].x - p1[0].x) * a;
                    const double topY = p0[0].y + (p0[1].y - p0[0].y) * a;
                    const double botY = p1[0].y + (p1[1].y - p1[0].y) * a;
                    fx = topX + (botX - topX) * b;
                    fy = topY + (botY - topY) * b;
                }
                // Chains the new offset with the warp already present at the place it points to.
                // If pixel 10 gets offset -2 and the field at 8 holds -3, the result is -5: pixel
                // 10 now shows source pixel 5. The limits below then keep that lookup inside the
                // image.
                nx = fx + ox;
                ny = fy + oy;
                if (x + nx < 0)
                    nx = -x;
                else if (x + nx > W - 1)
                    nx = W - 1 - x;
                if (y + ny < 0)
                    ny = -y;
                else if (y + ny > H - 1)
                    ny = H - 1 - y;
            }
            // Results go to the scratch buffer because later pixels of this dab must still read
            // the field as it was before the dab.
            Pair& s = m_scratch[size_t(dy - dy0) * size_t(ww) + size_t(dx - dx0)];
            s.x = float(nx);
            s.y = float(ny);
            if (writes) {
                // Rounds to the nearest source pixel: 10 - 2.6 + 0.5 is 7.9, so pixel 7 is taken.
                const float qxf = std::floor(float(x) + s.x + 0.5f);
                const float qyf = std::floor(float(y) + s.y + 0.5f);
                quint32 value = 0;
                if (qxf >= 0.f && qxf < float(W) && qyf >= 0.f && qyf < float(H))
                    value = src[size_t(qyf) * size_t(W) + size_t(qxf)];
                dst[at] = value;
            }
        }
    }
    // Copies back with the same disc test as above, since scratch entries outside the disc were
    // not written by this dab and hold leftovers.
    for (int dy = dy0; dy <= dy1; ++dy)
        for (int dx = dx0; dx <= dx1; ++dx)
            if (indexOf(dx, dy) < N)
                m_field[size_t(py + dy) * size_t(W) + size_t(px + dx)] =
                    m_scratch[size_t(dy - dy0) * size_t(ww) + size_t(dx - dx0)];
    return QRect(px + dx0, py + dy0, ww, dy1 - dy0 + 1);
}

// Splits the drag into steps shorter than half the radius so the dabs overlap. With R = 20 and a
// length of 35, n is 4 and each step is 8.75. The first dab lies one step past the previous point,
// which the preceding segment already covered. The negated step makes pixels read from behind the
// motion, so content follows the pointer.
QRect BrushLiquifyEngine::applySegment(const QPoint& current, const QPoint& previous, bool render)
{
    const double Dx = double(current.x()) - previous.x();
    const double Dy = double(current.y()) - previous.y();
    const double L = std::sqrt(Dx * Dx + Dy * Dy);
    const int R = std::max(1, m_radius);
    const int n = 1 + int(std::floor(2.0 * L / R));
    const double sx = Dx / n;
    const double sy = Dy / n;
    double x = previous.x() + sx;
    double y = previous.y() + sy;
    QRect united;
    for (int i = 0; i < n; ++i) {
        united |= applyDab(int(x), int(y), -sx, -sy, render);
        x += sx;
        y += sy;
    }
    return united;
}

// Changes no pixels itself. The pending values start as copies of the current ones, so a stroke
// without setting changes ends with the same settings.
QRect BrushLiquifyEngine::press(const QPoint& point)
{
    const QPoint p = limitedPoint(point);
    m_lastPoint = p;
    m_pointList.clear();
    m_pendingMode = m_mode;
    m_pendingAmount = m_amount;
    m_hasPendingSize = false;
    m_stroking = true;
    if (isTimed(m_mode))
        m_timer->start();
    m_dirty = QRect(p, QSize(1, 1));
    return QRect();
}

QRect BrushLiquifyEngine::move(const QPoint& point)
{
    const QPoint p = limitedPoint(point);
    QRect rect;
    if (m_stroking && m_mode == 2) {
        rect = applySegment(p, m_lastPoint, true);
        // Stored as current, then previous; dabRecord reads the pairs in this order, and swapping
        // them would reverse the drag on replay.
        m_pointList.append(p);
        m_pointList.append(m_lastPoint);
    } else if (m_stroking && m_mode == 3) {
        rect = applyDab(p.x(), p.y(), 0.0, 0.0, true);
        m_pointList.append(p);
    }
    // Updated in every mode, and only after applySegment has used the old value; timed dabs follow
    // the pointer through it.
    m_lastPoint = p;
    m_dirty |= rect;
    if (!rect.isEmpty())
        emit rectUpdated(QRectF(rect));
    return rect;
}

void BrushLiquifyEngine::onTimeout()
{
    if (!m_stroking || !isTimed(m_mode))
        return;
    const QRect rect = applyDab(m_lastPoint.x(), m_lastPoint.y(), 0.0, 0.0, true);
    m_pointList.append(m_lastPoint);
    m_dirty |= rect;
    if (!rect.isEmpty())
        emit rectUpdated(QRectF(rect));
}

// Records the stroke if it made any dabs, then replaces the preview in the touched area with the
// final rendering. A timed stroke released before the first tick has no points, so it adds no
// record and keeps the redo list. The settings must be recorded before applyPending changes them.
QRect BrushLiquifyEngine::release(const QPoint&)
{
    m_timer->stop();
    if (!m_pointList.isEmpty()) {
        QVariantMap record;
        record.insert(QStringLiteral("mode"), m_mode);
        record.insert(QStringLiteral("amount"), m_amount);
        record.insert(QStringLiteral("radiusMax"), m_radiusMax);
        record.insert(QStringLiteral("radius"), m_radius);
        record.insert(QStringLiteral("pointList"), m_pointList);
        QMutexLocker lock(&m_listLock);
        m_history.append(record);
        m_redo.clear();
    }
    m_pointList.clear();
    const QRect dirty = m_dirty;
    renderRect(dirty, m_target);
    applyPending();
    return dirty;
}

void BrushLiquifyEngine::applyPending()
{
    if (!m_stroking)
        return;
    // Must be cleared before setSize is called, which would otherwise put the size off again.
    m_stroking = false;
    m_mode = m_pendingMode;
    m_amount = m_pendingAmount;
    if (m_hasPendingSize)
        setSize(m_pendingSize);
    m_hasPendingSize = false;
}

// Rebuilds the rectangle from the source and the field alone, so rendering an area twice does not
// blur it further.
void BrushLiquifyEngine::renderRect(const QRect& rect, QImage* output) const
{
    if (rect.isEmpty() || !canWrite(output))
        return;
    const int W = m_source->width();
    const int H = m_source->height();
    const int left = std::clamp(rect.left(), 0, W - 1);
    const int right = std::clamp(rect.right(), 0, W - 1);
    const int top = std::clamp(rect.top(), 0, H - 1);
    const int bottom = std::clamp(rect.bottom(), 0, H - 1);
    const auto* src = reinterpret_cast<const quint32*>(m_source->constBits());
    auto* dst = reinterpret_cast<quint32*>(output->bits());
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const size_t at = size_t(y) * size_t(W) + size_t(x);
            const float sx = float(x) + m_field[at].x;
            const float sy = float(y) + m_field[at].y;
            // Pixels that did not move are copied exactly, without going through the sampler.
            if (sx == float(x) && sy == float(y)) {
                dst[at] = src[at];
                continue;
            }
            const quint32 c = sampleBilinear(src, W, H, sx, sy, BorderMode::Fill, 0);
            const quint32 a = c >> 24;
            // Limits each colour channel to alpha, as premultiplied pixels require: alpha 100 with
            // red 102 gives red 100.
            const quint32 r = std::min((c >> 16) & 0xff, a);
            const quint32 g = std::min((c >> 8) & 0xff, a);
            const quint32 b = std::min(c & 0xff, a);
            dst[at] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

BrushLiquifyEngine::Settings BrushLiquifyEngine::settings() const
{
    return Settings{m_mode, m_amount, m_radius, m_radiusMax};
}

// The table depends on radiusMax alone, so a change of radius needs no rebuild.
void BrushLiquifyEngine::restoreSettings(const Settings& saved)
{
    m_mode = saved.mode;
    m_amount = saved.amount;
    m_radius = saved.radius;
    if (m_radiusMax != saved.radiusMax) {
        m_radiusMax = saved.radiusMax;
        rebuildFalloff();
    }
}

// Overwrites the live brush settings, so callers on a live engine wrap it in settings and
// restoreSettings. A missing radiusMax reads as 0 and becomes 3.
void BrushLiquifyEngine::useRecord(const QVariantMap& record)
{
    // Records may come from stored documents: keep every window inside the table.
    m_mode = record.value(QStringLiteral("mode")).toInt();
    m_amount = limitedAmount(record.value(QStringLiteral("amount"), 0.3).toDouble());
    const int radiusMax = std::clamp(record.value(QStringLiteral("radiusMax")).toInt(), 3, kMaxRadiusMax);
    m_radius = std::clamp(record.value(QStringLiteral("radius")).toInt(), 1, radiusMax - 1);
    if (radiusMax != m_radiusMax || int(m_falloff.size()) != radiusMax) {
        m_radiusMax = radiusMax;
        rebuildFalloff();
    }
}

// done and lastProgress are carried from record to record, giving one percentage for the whole
// replay. It is emitted only when it changes: step 3 of 7 reports 42.
QRect BrushLiquifyEngine::dabRecord(const QVariantMap& record, BrushLiquifyEngine* sink, int& done, int total,
                                    int& lastProgress)
{
    useRecord(record);
    const QVariantList points = record.value(QStringLiteral("pointList")).toList();
    auto report = [&] {
        ++done;
        const int progress = int(100LL * done / std::max(1, total));
        if (sink && progress != lastProgress) {
            lastProgress = progress;
            emit sink->progressChanged(progress);
        }
    };
    QRect united;
    if (m_mode == 2) {
        for (int j = 0; j + 1 < points.size(); j += 2) {
            united |= applySegment(pointOf(points.at(j)), pointOf(points.at(j + 1)), false);
            report();
        }
    } else {
        for (const QVariant& p : points) {
            const QPoint q = pointOf(p);
            united |= applyDab(q.x(), q.y(), 0.0, 0.0, false);
            report();
        }
    }
    return united;
}

// Adds one stroke on top of the current field, which must already hold the strokes before it. The
// field changes even when no output can be written.
bool BrushLiquifyEngine::applyStroke(const QVariantMap& record, QImage* output)
{
    const Settings saved = settings();
    int done = 0;
    int last = -1;
    const int total = stepsOf(record.value(QStringLiteral("mode")).toInt(),
                              record.value(QStringLiteral("pointList")).toList().size());
    const QRect united = dabRecord(record, this, done, total, last);
    if (output && m_target && canWrite(m_target)) {
        *output = m_target->copy();
        renderRect(united, output);
    }
    restoreSettings(saved);
    return true;
}

// Builds the field anew from all given records. Outside the united area the field is zero, so the
// plain source copy is already right there.
void BrushLiquifyEngine::replayStrokes(const QVariantList& records, QImage* output)
{
    std::fill(m_field.begin(), m_field.end(), Pair{0.f, 0.f});
    const Settings saved = settings();
    int total = 0;
    for (const QVariant& r : records) {
        const QVariantMap m = r.toMap();
        total += stepsOf(m.value(QStringLiteral("mode")).toInt(), m.value(QStringLiteral("pointList")).toList().size());
    }
    int done = 0;
    int last = -1;
    QRect united;
    for (const QVariant& r : records)
        united |= dabRecord(r.toMap(), this, done, total, last);
    if (output && hasImage()) {
        *output = m_source->copy();
        renderRect(united, output);
    }
    restoreSettings(saved);
}

bool BrushLiquifyEngine::undo(QImage* result)
{
    QVariantList remaining;
    {
        QMutexLocker lock(&m_listLock);
        if (m_history.isEmpty())
            return false;
        // Prepending keeps the redo list in drawing order: after A, B, C and two undos it holds B,
        // C, and redo takes B first.
        m_redo.prepend(m_history.takeLast());
        remaining = m_history;
    }
    // Runs on a copy of the list after the lock is released, so readers of the history do not wait
    // for the replay.
    replayStrokes(remaining, result);
    return true;
}

bool BrushLiquifyEngine::redo(QImage* result)
{
    QVariantMap record;
    {
        QMutexLocker lock(&m_listLock);
        if (m_redo.isEmpty())
            return false;
        record = m_redo.takeFirst().toMap();
        m_history.append(record);
    }
    return applyStroke(record, result);
}

// Moves all records to the redo list, still in drawing order, and zeroes the field. No image is
// written here.
bool BrushLiquifyEngine::undoAll()
{
    {
        QMutexLocker lock(&m_listLock);
        if (m_history.isEmpty())
            return false;
        while (!m_history.isEmpty())
            m_redo.prepend(m_history.takeLast());
    }
    std::fill(m_field.begin(), m_field.end(), Pair{0.f, 0.f});
    return true;
}

// Returns the list in drawing order, in the form renderStrokes takes as strokes.
QVariant BrushLiquifyEngine::history() const
{
    QMutexLocker lock(&m_listLock);
    return m_history;
}

int BrushLiquifyEngine::historyCount() const
{
    QMutexLocker lock(&m_listLock);
    return m_history.size();
}

int BrushLiquifyEngine::redoCount() const
{
    QMutexLocker lock(&m_listLock);
    return m_redo.size();
}

// Uses a temporary engine, so the field, settings and history of sink stay untouched. With an
// empty list or an unusable source, result is left as it was.
void BrushLiquifyEngine::renderStrokes(BrushLiquifyEngine* sink, const QImage* source, QImage* result,
                                       const QVariant& strokes)
{
    const QVariantList list = strokes.toList();
    if (!source || !result || list.isEmpty())
        return;
    BrushLiquifyEngine engine;
    engine.setImages(source, result);
    if (!engine.hasImage())
        return;
    // Assigns into the same QImage object, so the target pointer held by the engine stays valid.
    if (!engine.canWrite(result))
        *result = source->copy();
    int total = 0;
    for (const QVariant& r : list) {
        const QVariantMap m = r.toMap();
        total += stepsOf(m.value(QStringLiteral("mode")).toInt(), m.value(QStringLiteral("pointList")).toList().size());
    }
    int done = 0;
    int last = -1;
    QRect united;
    for (const QVariant& r : list)
        united |= engine.dabRecord(r.toMap(), sink, done, total, last);
    // Rendered once after the last record, because only the finished field matters.
    engine.renderRect(united, result);
}
