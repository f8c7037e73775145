/*
 * Fills the hole in a photo by copying 7 x 7 patches from known areas, one target pixel after
 * another, either on the photo alone or guided by a shrunken copy. Each level keeps parallel
 * per-pixel arrays: the mask says what is still missing, and the state (0 known, 254 front, 255
 * inner hole) is rebuilt from it after a patch is copied. The order of calls matters: setSource,
 * initMask for the fine level, prepareLevels, initMask for the coarse level, then run, with
 * markFront after each initMask. Candidates come only from sourceMap, which starts as zeros and is
 * handed out by pointer in the source requests.
 */
#include "editor/brushengine/engines/BrushInpaintExemplarEngine.h"

#include "editor/filter/FilterWorker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Half a patch side: offsets run from -3 to 3, which gives 7 pixels a side and the 49 in
// confidenceTerm. The source requests pass the same 3 as winsize, so change them together.
constexpr int kHalf = 3;
constexpr int kGrid = 81;

// QVariant carries a plain void*, so const is cast away; the buffer must outlive the request that
// holds its address.
QVariant ptr(const void* data)
{
    return QVariant::fromValue(const_cast<void*>(data));
}

} // namespace

// Sets up one level at 1/f of the photo; f below 2 works on the photo's own pixels. The hole is
// counted here only for a shrunken level, because setSource has stored the count for the fine one.
bool ExemplarLevel::build(QImage& image, const uchar* maskBytes, int f)
{
    factor = f;
    sourceWidth = image.width();
    sourceHeight = image.height();
    // Fills are written straight into the caller's image. For the fine level that is m_image,
    // which must not be reassigned while this pointer is in use.
    pixels = reinterpret_cast<quint32*>(image.bits());
    try {
        if (f >= 2) {
            // Integer division: 1003 pixels at f = 4 give 250. A photo smaller than f in either
            // direction gives 0 and the level is refused.
            width = sourceWidth / f;
            height = sourceHeight / f;
            if (width <= 0 || height <= 0)
                return false;
            scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (scaled.format() != QImage::Format_ARGB32_Premultiplied)
                scaled = scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (scaled.isNull())
                return false;
            pixels = reinterpret_cast<quint32*>(scaled.bits());
            mask.assign(size_t(qsizetype(width) * height), 0);
            remaining = 0;
            for (int i = 0; i < height; ++i) {
                for (int j = 0; j < width; ++j) {
                    uchar v = 0;
                    // One missing photo pixel is enough to mark the whole f x f block. With f = 4,
                    // coarse pixel (2, 1) looks at columns 8 to 11 and rows 4 to 7.
                    for (int y = i * f; !v && y < std::min((i + 1) * f, sourceHeight); ++y)
                        for (int x = j * f; x < std::min((j + 1) * f, sourceWidth); ++x)
                            if (maskBytes[qsizetype(y) * sourceWidth + x]) {
                                v = 1;
                                break;
                            }
                    mask[size_t(index(j, i))] = v;
                    remaining += v;
                }
            }
        } else {
            width = sourceWidth;
            height = sourceHeight;
            mask.assign(maskBytes, maskBytes + qsizetype(width) * height);
        }
        const size_t n = size_t(qsizetype(width) * height);
        state.assign(n + 1, 0);
        confidence.assign(n + 1, 0.0f);
        priority.assign(n + 1, 0.0f);
        grey.assign(n + 1, 0.0f);
        // Zero means no candidate, so searchIn finds nothing until this map has been written
        // through the request pointer.
        sourceMap.assign(n + 1, 0);
        colours.assign(3 * n, 0);
    } catch (const std::bad_alloc&) {
        // Clearing both makes isBuilt() false, and the set-up methods then return early.
        pixels = nullptr;
        state.clear();
        return false;
    }
    // An inverted box, so that the first masked pixel in initMask sets all four sides.
    minY = height;
    maxY = 0;
    minX = width;
    maxX = 0;
    const qsizetype n = qsizetype(width) * height;
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 p = pixels[i];
        const bool masked = mask[size_t(i)] != 0;
        // A fixed copy in three planes with hole pixels in pure red. distance() reads candidates
        // from here but targets from pixels, so later fills do not change what a candidate looks
        // like.
        colours[size_t(i)] = masked ? 255 : uchar(qRed(p));
        colours[size_t(n + i)] = masked ? 0 : uchar(qGreen(p));
        colours[size_t(2 * n + i)] = masked ? 0 : uchar(qBlue(p));
    }
    return true;
}

// Turns the mask into the starting state and confidence (0 in the hole, 1 outside) and derives the
// work rectangle. Front pixels are not told apart yet; markFront does that next.
void ExemplarLevel::initMask()
{
    if (!isBuilt())
        return;
    total = 0;
    filled = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const qsizetype i = index(x, y);
            if (mask[size_t(i)]) {
                state[size_t(i)] = 255;
                confidence[size_t(i)] = 0.0f;
                ++total;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            } else {
                state[size_t(i)] = 0;
                confidence[size_t(i)] = 1.0f;
            }
        }
    }
    // The hole's box is widened on each side by marginRate times its span plus a few pixels. With
    // minX 100, maxX 139 and a rate of 0.5, left is int(100 - 19.5 - 7) = 73 and w is int(39 * 2 +
    // 8) = 86, which covers columns 73 to 158.
    const int spanX = maxX - minX, spanY = maxY - minY;
    const float m = marginRate;
    const int left = std::max(0, int(float(minX) - float(spanX) * m - 6.0f - 1.0f));
    const int top = std::max(0, int(float(minY) - float(spanY) * m - 6.0f - 1.0f));
    int w = int(double(spanX) * (2.0 * double(m) + 1.0) + 6.0 + 2.0);
    int h = int(double(spanY) * (2.0 * double(m) + 1.0) + 6.0 + 2.0);
    // Cut at the level's edge, because computeGray indexes the rectangle without checks of its
    // own.
    if (left + w > width)
        w = width - left;
    if (top + h > height)
        h = height - top;
    workRect = searchRect = QRect(left, top, std::max(0, w), std::max(0, h));
}

// Border pixels count as front at once, which also keeps the four neighbour reads inside the
// level.
bool ExemplarLevel::frontAt(int x, int y) const
{
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
        return true;
    return state[size_t(index(x - 1, y))] == 0 || state[size_t(index(x + 1, y))] == 0 ||
           state[size_t(index(x, y - 1))] == 0 || state[size_t(index(x, y + 1))] == 0;
}

// A new mark of 254 is not 0, so it does not turn its neighbours into front pixels during the same
// sweep, and the scan order does not matter.
void ExemplarLevel::markFrontIn(int x0, int x1, int y0, int y1)
{
    for (int y = std::max(0, y0); y <= std::min(y1, height - 1); ++y)
        for (int x = std::max(0, x0); x <= std::min(x1, width - 1); ++x)
            if (state[size_t(index(x, y))] == 255 && frontAt(x, y))
                state[size_t(index(x, y))] = 254;
}

void ExemplarLevel::markFront()
{
    if (isBuilt())
        markFrontIn(0, width - 1, 0, height - 1);
}

// Marks the surroundings of the hole on a grid: cells with a masked pixel are seeds, 20 rounds of
// growth add their neighbours, and marked cells are written out as 255.
void ExemplarLevel::buildSearchRange()
{
    if (!isBuilt() || workRect.isEmpty())
        return;
    // Rounded up: a width of 86 gives cells of 2 pixels, so 20 rounds reach about 40 pixels beyond
    // the seeds.
    const int cw = (workRect.width() + 79) / 80, ch = (workRect.height() + 79) / 80;
    std::vector<int> cells(size_t(kGrid * kGrid), 0);
    const auto cellRect = [&](int i, int j) {
        // Cells may lie beyond the work rectangle but are cut to the level; one wholly outside
        // becomes empty and its loops do not run.
        return QRect(workRect.left() + i * cw, workRect.top() + j * ch, cw, ch) & QRect(0, 0, width, height);
    };
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const QRect r = cellRect(i, j);
            bool any = false;
            for (int y = r.top(); !any && y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (mask[size_t(index(x, y))]) {
                        any = true;
                        break;
                    }
            if (any)
                cells[size_t(j * kGrid + i)] = 255;
        }
    }
    for (int r = 1; r <= 20; ++r) {
        for (int j = 0; j < kGrid; ++j) {
            for (int i = 0; i < kGrid; ++i) {
                int& c = cells[size_t(j * kGrid + i)];
                if (c)
                    continue;
                const auto grown = [&](int a, int b) {
                    if (a < 0 || b < 0 || a >= kGrid || b >= kGrid)
                        return false;
                    const int v = cells[size_t(b * kGrid + a)];
                    // A neighbour set in this round holds r and is ignored; otherwise one sweep
                    // would run on across the grid. Seeds hold 255, above any round number.
                    return v != 0 && v != r;
                };
                if (grown(i - 1, j) || grown(i + 1, j) || grown(i, j - 1) || grown(i, j + 1))
                    c = r;
            }
        }
    }
    searchRange.assign(size_t(qsizetype(width) * height), 0);
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            if (!cells[size_t(j * kGrid + i)])
                continue;
            const QRect r = cellRect(i, j);
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::fill_n(searchRange.begin() + index(r.left(), y), std::max(0, r.width()), uchar(255));
        }
    }
}

// Has to run before initPriorities, whose data term takes its gradients from grey.
void ExemplarLevel::computeGray()
{
    if (!isBuilt())
        return;
    for (int y = workRect.top(); y < workRect.bottom(); ++y) {
        for (int x = workRect.left(); x < workRect.right(); ++x) {
            const quint32 p = pixels[index(x, y)];
            // The weights add up to 32767, so white gives 255 and grey stays between 0 and 255.
            grey[size_t(index(x, y))] =
                    (float(qRed(p)) * 3735.0f + float(qGreen(p)) * 19267.0f + float(qBlue(p)) * 9765.0f) / 32767.0f;
        }
    }
}

// Mean confidence of the 7 x 7 window. The divisor stays 49 where the border cuts the window, so a
// hole pixel in a corner gets at most 15 / 49, about 0.31.
float ExemplarLevel::confidenceTerm(int x, int y) const
{
    float sum = 0;
    for (int j = std::max(0, y - kHalf); j <= std::min(y + kHalf, height - 1); ++j)
        for (int i = std::max(0, x - kHalf); i <= std::min(x + kHalf, width - 1); ++i)
            sum += confidence[size_t(index(i, j))];
    return sum / 49.0f;
}

// Combines the strongest gradient in the known part of the window with the direction of the front,
// taken from two neighbouring front pixels, into one non-negative number.
float ExemplarLevel::dataTerm(int x, int y) const
{
    double gx = 0, gy = 0;
    float best = -1.0f;
    for (int j = std::max(0, y - kHalf); j <= std::min(y + kHalf, height - 1); ++j) {
        for (int i = std::max(0, x - kHalf); i <= std::min(x + kHalf, width - 1); ++i) {
            if (i == 0 || j == 0 || i == width - 1 || j == height - 1 || state[size_t(index(i, j))] != 0)
                continue;
            // All four neighbours must be known as well, or the central difference would read grey
            // values of the hole.
            if (state[size_t(index(i - 1, j))] || state[size_t(index(i + 1, j))] || state[size_t(index(i, j - 1))] ||
                state[size_t(index(i, j + 1))])
                continue;
            const double ax = (double(grey[size_t(index(i + 1, j))]) - grey[size_t(index(i - 1, j))]) * 0.5;
            const double ay = (double(grey[size_t(index(i, j + 1))]) - grey[size_t(index(i, j - 1))]) * 0.5;
            const float m = float(ax * ax + ay * ay);
            if (m > best) {
                best = m;
                gx = ax;
                gy = ay;
            }
        }
    }
    int found = 0, fx[2] = {0, 0}, fy[2] = {0, 0};
    for (int j = std::max(0, y - 1); j <= std::min(y + 1, height - 1) && found < 2; ++j) {
        for (int i = std::max(0, x - 1); i <= std::min(x + 1, width - 1) && found < 2; ++i) {
            if ((i == x && j == y) || state[size_t(index(i, j))] != 254)
                continue;
            fx[found] = i;
            fy[found] = j;
            ++found;
        }
    }
    // With fewer than two front neighbours a fixed unit vector is used: 0.8 * 0.8 + 0.6 * 0.6 = 1.
    double tx = 0.8, ty = 0.6;
    if (found == 2) {
        const double dx = fx[1] - fx[0], dy = fy[1] - fy[0];
        // The two neighbours are different pixels, so len is at least 1 and the divisions hold.
        const double len = std::sqrt(dx * dx + dy * dy);
        tx = dx / len;
        ty = dy / len;
    }
    return float(std::fabs(-gx * tx + gy * ty) / 255.0);
}

void ExemplarLevel::initPriorities()
{
    if (!isBuilt())
        return;
    std::fill(priority.begin(), priority.end(), 0.0f);
    updatePriorities(-1, -1);
}

// The reach of 6 is 3 for the pixels a patch can write plus 3 for the window that reads them.
// Pixels that left the front keep an old value, which is ignored because readers test state for
// 254 first.
void ExemplarLevel::updatePriorities(int cx, int cy)
{
    // (-1, -1): the whole bounding box.
    const bool all = cx < 0 && cy < 0;
    const int x0 = all ? minX : std::max(0, cx - 6), x1 = all ? maxX : std::min(cx + 6, width - 1);
    const int y0 = all ? minY : std::max(0, cy - 6), y1 = all ? maxY : std::min(cy + 6, height - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (state[size_t(index(x, y))] == 254)
                priority[size_t(index(x, y))] = confidenceTerm(x, y) * dataTerm(x, y);
}

// Picks the front pixel with the greatest priority; on a tie the first in row order stays. A
// priority of 0 is not offered, and the outputs are untouched when the answer is false.
bool ExemplarLevel::nextTarget(int* tx, int* ty) const
{
    float best = 0;
    bool found = false;
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            const qsizetype i = index(x, y);
            if (state[size_t(i)] == 254 && priority[size_t(i)] > best) {
                best = priority[size_t(i)];
                *tx = x;
                *ty = y;
                found = true;
            }
        }
    }
    return found;
}

// Sum of squared colour differences over the target pixels already known. Positions off the level
// are skipped on either side, so patches at the edge compare fewer pixels.
int ExemplarLevel::distance(int x, int y, int cx, int cy, int best) const
{
    int sum = 0;
    for (int dy = -kHalf; dy <= kHalf; ++dy) {
        const int ty = y + dy, sy = cy + dy;
        if (ty < 0 || ty >= height || sy < 0 || sy >= height)
            continue;
        for (int dx = -kHalf; dx <= kHalf; ++dx) {
            const int tx = x + dx, sx = cx + dx;
            if (tx < 0 || tx >= width || sx < 0 || sx >= width || state[size_t(index(tx, ty))] != 0)
                continue;
            const quint32 t = pixels[index(tx, ty)];
            const qsizetype s = index(sx, sy);
            const int r = red(s) - qRed(t), g = green(s) - qGreen(t), b = blue(s) - qBlue(t);
            sum += r * r + g * g + b * b;
            // The candidate has lost, so the partial sum will do: it is above best and fails the
            // caller's test d < best.
            if (sum > best)
                return sum;
        }
    }
    return sum;
}

// Keeps the first candidate with the smallest distance. If no pixel of the target patch is known,
// each distance is 0 and the first candidate wins.
bool ExemplarLevel::searchIn(int x, int y, const QRect& area, int* sx, int* sy) const
{
    // Above any real distance: 49 pixels * 3 channels * 255 * 255 = 9558675, so the first
    // candidate is accepted.
    int best = 99999999;
    bool found = false;
    // The fallback window can reach past the level: candidates stay inside it.
    const int top = std::max(0, area.top()), bottom = std::min(area.bottom(), height);
    const int left = std::max(0, area.left()), right = std::min(area.right(), width);
    for (int cy = top; cy < bottom; ++cy) {
        for (int cx = left; cx < right; ++cx) {
            if (!sourceMap[size_t(index(cx, cy))])
                continue;
            const int d = distance(x, y, cx, cy, best);
            if (d < best) {
                best = d;
                *sx = cx;
                *sy = cy;
                found = true;
            }
        }
    }
    return found;
}

bool ExemplarLevel::findBestPatch(int x, int y, const QRect& area, int* sx, int* sy) const
{
    return searchIn(x, y, area, sx, sy);
}

// Searches a square reaching b pixels from the target; b = 0 takes the whole search rectangle. The
// return value tells whether a larger b could still change the area, and *found whether a
// candidate turned up.
bool ExemplarLevel::findBestPatchNear(int x, int y, int b, int* sx, int* sy, bool* found) const
{
    QRect area = searchRect;
    if (b != 0) {
        area = QRect(QPoint(x - b, y - b), QPoint(x + b, y + b)) & searchRect;
        // The square misses the search rectangle altogether, so it is joined with the hole's
        // bounding box instead.
        if (area.width() == 0 || area.height() == 0)
            area = QRect(QPoint(std::min(x - b, minX), std::min(y - b, minY)),
                         QPoint(std::max(x + b, maxX), std::max(y + b, maxY)));
    }
    *found = searchIn(x, y, area, sx, sy);
    return area != searchRect;
}

// Returns 1 for the front pixel of highest priority in the range, 2 for the first masked pixel
// when no front pixel has a priority above 0, and 0 when nothing is missing there. Case 2 lets
// refine() go on where nextTarget() would stop.
int ExemplarLevel::findTargetInRange(int x0, int x1, int y0, int y1, int* tx, int* ty) const
{
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    float best = 0;
    int result = 0, mx = 0, my = 0;
    bool masked = false;
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            const qsizetype i = index(x, y);
            if (state[size_t(i)] == 254 && priority[size_t(i)] > best) {
                best = priority[size_t(i)];
                *tx = x;
                *ty = y;
                result = 1;
            }
            if (!masked && mask[size_t(i)]) {
                masked = true;
                mx = x;
                my = y;
            }
        }
    }
    if (result == 0 && masked) {
        *tx = mx;
        *ty = my;
        result = 2;
    }
    return result;
}

// Copies the source patch over the missing pixels of the target patch and keeps the known ones.
// state is not changed here, so updateFront has to follow before the next target is chosen.
void ExemplarLevel::fillPatch(int x, int y, int sx, int sy, bool hasSource, float c)
{
    if (!hasSource)
        return;
    for (int dy = -kHalf; dy <= kHalf; ++dy) {
        for (int dx = -kHalf; dx <= kHalf; ++dx) {
            const int tx = x + dx, ty = y + dy, ux = sx + dx, uy = sy + dy;
            if (tx < 0 || ty < 0 || tx >= width || ty >= height || ux < 0 || uy < 0 || ux >= width || uy >= height)
                continue;
            const qsizetype t = index(tx, ty), s = index(ux, uy);
            if (state[size_t(t)] != 254 && state[size_t(t)] != 255)
                continue;
            pixels[t] = pixels[s];
            grey[size_t(t)] = grey[size_t(s)];
            confidence[size_t(t)] = c;
            // Testing the mask counts each pixel once, which lets the fill loops compare filled
            // with total.
            if (mask[size_t(t)]) {
                mask[size_t(t)] = 0;
                --remaining;
                ++filled;
            }
        }
    }
}

// Turns old front marks back to 255 before the front is marked anew. The 8 pixels cover the 3 a
// patch can change and the neighbours whose front status depends on them.
void ExemplarLevel::updateFront(int x, int y)
{
    const int x0 = std::max(0, x - 8), x1 = std::min(x + 8, width - 1);
    const int y0 = std::max(0, y - 8), y1 = std::min(y + 8, height - 1);
    for (int j = y0; j <= y1; ++j)
        for (int i = x0; i <= x1; ++i)
            state[size_t(index(i, j))] = mask[size_t(index(i, j))] ? 255 : 0;
    markFrontIn(x0, x1, y0, y1);
}

BrushInpaintExemplarEngine::BrushInpaintExemplarEngine(int scale, QObject* parent)
    : QObject(parent)
    , m_scale(scale)
{
}

BrushInpaintExemplarEngine::~BrushInpaintExemplarEngine() = default;

// Used by initMask, so a later call has no effect on rectangles already made.
void BrushInpaintExemplarEngine::setMarginRate(float rate)
{
    m_fine.marginRate = rate;
    m_coarse.marginRate = rate;
}

// Keeps a private premultiplied copy that the fine level fills in place. After an early return
// that level is not built here.
void BrushInpaintExemplarEngine::setSource(const QImage& source, const QImage& mask)
{
    m_image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy();
    const int w = m_image.width(), h = m_image.height();
    // The mask must cover the photo a byte a pixel; anything else marks nothing.
    if (m_image.isNull() || mask.depth() != 8 || mask.width() < w || mask.height() < h)
        return;
    try {
        m_maskCopy.assign(size_t(qsizetype(w) * h), 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    int count = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* line = mask.constScanLine(y);
        // Copied row by row because QImage may pad its scan lines, while m_maskCopy is packed at w
        // bytes a row.
        std::memcpy(m_maskCopy.data() + qsizetype(y) * w, line, size_t(w));
        for (int x = 0; x < w; ++x)
            count += line[x] ? 1 : 0;
    }
    m_fine.remaining = count;
    if (count > 0 && !m_fine.build(m_image, m_maskCopy.data(), 1))
        m_fine.remaining = 0;
}

void BrushInpaintExemplarEngine::initMask(bool coarse)
{
    if (!coarse)
        m_fine.initMask();
    else if (m_scale > 1)
        m_coarse.initMask();
}

void BrushInpaintExemplarEngine::buildSearchRange()
{
    m_fine.buildSearchRange();
}

void BrushInpaintExemplarEngine::markFront(bool coarse)
{
    if (!coarse)
        m_fine.markFront();
    else if (m_scale > 1)
        m_coarse.markFront();
}

// Settles the scale and builds the coarse level. It needs the fine work rectangle from
// initMask(false) and the mask copy, which run() releases.
void BrushInpaintExemplarEngine::prepareLevels()
{
    if (m_scale == 0) {
        // Cost estimate, area times missing pixels. A 200 x 200 rectangle with 2000 missing pixels
        // gives 80000000 and scale 4; with 1000 it gives 40000000 and the scale stays 0, the fine
        // level alone.
        const qint64 a = qint64(m_fine.workRect.width()) * m_fine.workRect.height() * m_fine.remaining;
        m_scale = a < 50000000LL ? 0 : a < 30000000000LL ? 4 : 8;
    }
    // A coarse level that cannot be built is no error; the fill falls back to the fine level.
    if (m_scale > 1 && m_fine.isBuilt() && !m_coarse.build(m_image, m_maskCopy.data(), m_scale))
        m_scale = 0;
}

// The map holds raw addresses into the level's vectors, so the level must not be built again while
// the request is in use.
void BrushInpaintExemplarEngine::fillSourceRequest(QVariantMap& map)
{
    map.insert(QStringLiteral("source"), ptr(m_fine.sourceMap.data()));
    map.insert(QStringLiteral("clipRect"), m_fine.workRect);
    map.insert(QStringLiteral("mark"), ptr(m_fine.state.data()));
    map.insert(QStringLiteral("winsize"), 3);
    if (!m_fine.searchRange.empty())
        map.insert(QStringLiteral("maskRange"), ptr(m_fine.searchRange.data()));
}

bool BrushInpaintExemplarEngine::fillCoarseSourceRequest(QVariantMap& map)
{
    if (m_scale <= 1)
        return false;
    map.insert(QStringLiteral("source"), ptr(m_coarse.sourceMap.data()));
    map.insert(QStringLiteral("clipRect"), m_coarse.workRect);
    map.insert(QStringLiteral("mark"), ptr(m_coarse.state.data()));
    map.insert(QStringLiteral("winsize"), 3);
    return true;
}

// Base 20 with 50 of 200 pixels filled gives 20 + 80 * 50 / 200 = 40. The coarse loops are
// measured by the fine level too. False means cancelled.
bool BrushInpaintExemplarEngine::report()
{
    if (!m_worker)
        return true;
    const int total = std::max(1, m_fine.total);
    m_worker->setProgress(m_progressBase + int(qint64(100 - m_progressBase) * m_fine.filled / total));
    return !m_worker->isCanceled();
}

// Widens the square by one window at a time, 10, 20, 30 for a window of 10, and stops at the first
// size that holds a candidate; a better match farther out is not looked for.
bool BrushInpaintExemplarEngine::searchNear(ExemplarLevel& level, int x, int y, int* sx, int* sy) const
{
    bool found = false;
    for (int b = level.window;; b += level.window) {
        const bool more = level.findBestPatchNear(x, y, b, sx, sy, &found);
        // Once the square spans the level, growing it finds nothing new.
        if (found || !more || level.window <= 0 || b > 2 * (level.width + level.height))
            return found;
    }
}

// Fills the fine level patch by patch, searching the whole search rectangle or near the target.
bool BrushInpaintExemplarEngine::fillFine(bool local)
{
    ExemplarLevel& f = m_fine;
    while (f.filled != f.total) {
        int x, y, sx = 0, sy = 0;
        if (!f.nextTarget(&x, &y))
            break;
        const bool found = local ? searchNear(f, x, y, &sx, &sy) : f.findBestPatch(x, y, f.searchRect, &sx, &sy);
        const int before = f.filled;
        // The confidence is worked out before the copy starts. Patch, front and priorities must
        // stay in this order, as each step reads what the one before has written.
        f.fillPatch(x, y, sx, sy, found, f.confidenceTerm(x, y));
        f.updateFront(x, y);
        f.updatePriorities(x, y);
        if (!report())
            return false;
        // No pixel was gained, for instance because no source was found; the same target would
        // come up again without end.
        if (f.filled == before)
            break;
    }
    return true;
}

// Fills the part of the fine level that matches the coarse patch around (x, y), until nothing is
// missing there or no source turns up.
void BrushInpaintExemplarEngine::refine(int x, int y, bool local)
{
    ExemplarLevel& f = m_fine;
    const float fx = float(f.width) / float(m_coarse.width), fy = float(f.height) / float(m_coarse.height);
    // A coarse patch of 7 pixels spans 28 fine ones at scale 4, so r is 14. With widths 400 and
    // 100, coarse x 25 maps to X 100 and the range is 86 to 114.
    const int r = int(m_scale * 3.5), X = int(float(x) * fx), Y = int(float(y) * fy);
    int tx, ty;
    while (f.findTargetInRange(X - r, X + r, Y - r, Y + r, &tx, &ty) != 0) {
        int sx = 0, sy = 0;
        const bool found = local ? searchNear(f, tx, ty, &sx, &sy) : f.findBestPatch(tx, ty, f.searchRect, &sx, &sy);
        if (!found)
            break;
        const int before = f.filled;
        f.fillPatch(tx, ty, sx, sy, true, f.confidenceTerm(tx, ty));
        f.updateFront(tx, ty);
        f.updatePriorities(tx, ty);
        if (f.filled == before)
            break;
    }
}

// The coarse level only sets the order of the regions; the fine level searches near each target by
// itself. Leaving the loop early still returns true, so that run() can finish with fillFine.
bool BrushInpaintExemplarEngine::fillCoarseToFineLocal()
{
    ExemplarLevel& c = m_coarse;
    while (c.filled != c.total) {
        int x, y, sx = 0, sy = 0;
        if (!c.nextTarget(&x, &y) || !searchNear(c, x, y, &sx, &sy))
            break;
        refine(x, y, true);
        const int before = c.filled;
        c.fillPatch(x, y, sx, sy, true, c.confidenceTerm(x, y));
        c.updateFront(x, y);
        c.updatePriorities(x, y);
        if (!report())
            return false;
        if (c.filled == before)
            break;
    }
    return true;
}

// Here the coarse match narrows the fine search to reach pixels around its scaled position: 16 at
// scale 4, 24 at scale 8.
bool BrushInpaintExemplarEngine::fillCoarseToFineGlobal()
{
    ExemplarLevel& c = m_coarse;
    ExemplarLevel& f = m_fine;
    const float fx = float(f.width) / float(c.width), fy = float(f.height) / float(c.height);
    const int reach = m_scale <= 4 ? m_scale * 4 : m_scale * 3;
    while (c.filled != c.total) {
        int x, y, sx = 0, sy = 0;
        if (!c.nextTarget(&x, &y) || !c.findBestPatch(x, y, c.searchRect, &sx, &sy))
            break;
        const float px = float(sx) * fx, py = float(sy) * fy;
        // A coarse match at column 30 with fx = 4 gives px = 120, so at scale 4 the rectangle
        // spans columns 104 to 136.
        f.searchRect = QRect(QPoint(std::max(0, int(px - float(reach))), std::max(0, int(py - float(reach)))),
                             QPoint(std::min(int(px + float(reach)), f.width - 1),
                                    std::min(int(py + float(reach)), f.height - 1)));
        refine(x, y, false);
        const int before = c.filled;
        c.fillPatch(x, y, sx, sy, true, c.confidenceTerm(x, y));
        c.updateFront(x, y);
        c.updatePriorities(x, y);
        if (!report())
            return false;
        if (c.filled == before)
            break;
    }
    return true;
}

void BrushInpaintExemplarEngine::run(FilterWorker* worker, const QImage& source, QImage& result)
{
    Q_UNUSED(source);
    // Radius 100 gives 25 for a coarse level of factor 4 and is capped at 60 on the fine level.
    // The minimum of 6 keeps the step in searchNear above 0.
    m_fine.window = std::clamp(m_brushRadius / std::max(1, m_fine.factor), 6, 60);
    m_coarse.window = std::clamp(m_brushRadius / std::max(1, m_coarse.factor), 6, 60);
    m_worker = worker;
    if (m_fine.isBuilt() && m_fine.remaining > 0) {
        m_fine.computeGray();
        m_fine.initPriorities();
        if (m_scale > 1 && m_coarse.isBuilt()) {
            m_coarse.computeGray();
            m_coarse.initPriorities();
            const bool done = m_brushRadius != 0 ? fillCoarseToFineLocal() : fillCoarseToFineGlobal();
            // The coarse loops may stop with fine pixels still missing; this fills what it can of
            // the rest.
            if (done && m_fine.filled != m_fine.total)
                fillFine(m_brushRadius != 0);
        } else {
            fillFine(false);
        }
    }
    m_maskCopy.clear();
    m_maskCopy.shrink_to_fit();
    // After a cancel, result keeps its old content instead of a half-filled photo.
    if (worker && worker->isCanceled())
        return;
    // Rows are copied as raw 4-byte pixels, so size and depth have to match.
    if (result.size() != m_image.size() || result.depth() != 32)
        return;
    for (int y = 0; y < m_image.height(); ++y)
        std::memcpy(result.scanLine(y), m_image.constScanLine(y), size_t(m_image.width()) * 4);
}
