/*
 * Scatters random marks over a coarse grid whose cells each hold the grid position they take
 * colour from, then paints pixels by sampling the picture there. setSize must come before
 * generate, which places the seeds inside the current grid, and the angle must be set before lines
 * are drawn. The draw methods hold the mutex because band threads share the map and its owners.
 * renderPixel reads the map without that lock, so all drawing must be over first. setSize also
 * resets the map and owners, so a fresh run begins there.
 */
#include "editor/kernels/FilterStrokesEngine.h"

#include "imageworker/ImageSamplers.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int MaxGridSide = 1024;

inline quint32 limitToAlpha(quint32 p)
{
    // A premultiplied channel may not exceed its alpha, so each is cut to it: 0x80ff4020 becomes
    // 0x80804020.
    const quint32 a = p >> 24;
    return (a << 24) | (std::min((p >> 16) & 0xff, a) << 16) | (std::min((p >> 8) & 0xff, a) << 8) |
           std::min(p & 0xff, a);
}

} // namespace

FilterStrokesEngine::FilterStrokesEngine() = default;

int FilterStrokesEngine::Mark::next()
{
    // xorshift32: cheap, and the state never reaches 0 from a non-zero start.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Dropping the low bit keeps the int non-negative, so the callers' remainders never fall below
    // 0.
    return int(state >> 1);
}

FilterStrokesEngine::Mark FilterStrokesEngine::markFor(int index) const
{
    // Mixes the index so that neighbouring seeds do not start on related sequences.
    quint32 h = quint32(index) * 0x9e3779b9u ^ quint32(m_randomSeed) * 0x85ebca6bu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // A state of 0 would make xorshift return 0 forever, hence the fixed replacement.
    return Mark{index, h ? h : 0x6d2b79f5u};
}

void FilterStrokesEngine::setAngle(double degrees)
{
    const double a = degrees * M_PI / 180.0;
    // The second direction is perpendicular to the first and serves the other stroke of a
    // crosshatch.
    const double b = (degrees + 90.0) * M_PI / 180.0;
    m_cos = float(std::cos(a));
    m_sin = float(std::sin(a));
    m_cos90 = float(std::cos(b));
    m_sin90 = float(std::sin(b));
}

void FilterStrokesEngine::setSize(int width, int height)
{
    const int w = std::max(1, width), h = std::max(1, height);
    // The longer side is held to 1024 cells and the shorter follows in proportion: 4000 x 3000
    // gives 1024 x 768 cells, each 3.90625 pixels wide. Smaller pictures get one cell per pixel.
    if (h < w && w > MaxGridSide) {
        m_gridWidth = MaxGridSide;
        m_gridHeight = qRound(float(h) / (float(w) / float(MaxGridSide)));
    } else if (h >= w && h > MaxGridSide) {
        m_gridWidth = qRound(float(w) / (float(h) / float(MaxGridSide)));
        m_gridHeight = MaxGridSide;
    } else {
        m_gridWidth = w;
        m_gridHeight = h;
    }
    // A very thin photo would round its short side to no cells at all.
    m_gridWidth = std::max(1, m_gridWidth);
    m_gridHeight = std::max(1, m_gridHeight);
    m_scaleX = double(float(w) / float(m_gridWidth));
    m_scaleY = double(float(h) / float(m_gridHeight));
    const int cells = m_gridWidth * m_gridHeight;
    m_map.resize(cells * 2);
    // Every cell first points at itself, so where no mark lands it shows its own part of the
    // picture.
    for (int row = 0; row < m_gridHeight; ++row)
        for (int column = 0; column < m_gridWidth; ++column) {
            const int i = (row * m_gridWidth + column) * 2;
            m_map[i] = float(column);
            m_map[i + 1] = float(row);
        }
    // -1 is below every seed index, so the first mark to reach a cell can claim it.
    m_owner.fill(-1, cells);
}

void FilterStrokesEngine::generate(int amount, int type)
{
    m_type = type;
    // The count divides by the amount and the lengths are drawn below it.
    m_amount = std::clamp(amount, 1, 0xffff);
    // A larger amount means fewer seeds: at density 1, 1024 x 768 cells with amount 15 give 2 *
    // 786432 / 16 = 98304.
    const int count = int(m_density * 2.0f * float(m_gridWidth) * float(m_gridHeight) / float(m_amount + 1));
    m_seeds.resize(std::max(0, count));
    if (m_gridWidth < 1 || m_gridHeight < 1) {
        m_seeds.clear();
        return;
    }
    // Reseeded every run on the worker's thread, so a stored action repeats its picture.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(uint(m_randomSeed));
    // The order of the three draws is part of the result; swapping them gives another picture for
    // the same random seed.
    for (StrokeSeed& s : m_seeds) {
        s.x = qrand() % m_gridWidth;
        s.y = qrand() % m_gridHeight;
        s.length = quint16(qrand() % m_amount);
    }
    QT_WARNING_POP
}

QPointF FilterStrokesEngine::cellSource(int column, int row) const
{
    // Outside the grid the answer is (0, 0), which a valid cell can also hold.
    if (!inside(column, row))
        return QPointF();
    const int i = (row * m_gridWidth + column) * 2;
    return QPointF(m_map[i], m_map[i + 1]);
}

void FilterStrokesEngine::setCell(int column, int row, int index, float x, float y)
{
    const int c = row * m_gridWidth + column;
    // An equal index passes, so a mark may overwrite its own earlier stamps; only a higher seed
    // keeps the cell.
    if (m_owner[c] > index)
        return;
    m_owner[c] = index;
    m_map[c * 2] = x;
    m_map[c * 2 + 1] = y;
}

void FilterStrokesEngine::stamp(int seedX, int seedY, int column, int row, Mark& mark)
{
    if (m_spread == 0.0f) {
        if (inside(seedX, seedY) && inside(column, row))
            setCell(column, row, mark.index, float(seedX), float(seedY));
        return;
    }
    for (int i = 0; i < m_jitterSamples; ++i) {
        // Both numbers are drawn before the bounds test, so samples falling off the grid still
        // advance the sequence.
        const int r1 = mark.next(), r2 = mark.next();
        const float ex = float(r1 % 11 - 5) * m_spread + float(column);
        const float ey = float(r2 % 11 - 5) * m_spread + float(row);
        // The cell is the rounded position, and the rounding remainder goes into the stored
        // source. At spread 0.5, column 10 with a remainder of 8 gives 11.5, so cell 12 shows
        // seedX - 0.5.
        const int ix = qRound(ex), iy = qRound(ey);
        if (inside(ix, iy))
            setCell(ix, iy, mark.index, float(seedX) + ex - float(ix), float(seedY) + ey - float(iy));
    }
}

// Walks a Bresenham line centred on the seed, reaching the length to either side; the caller must
// hold the mutex. Length 10 at 45 degrees runs from -7 to +7 on both axes, 15 steps. Length 0
// stamps one point.
void FilterStrokesEngine::drawLineLocked(const StrokeSeed& s, bool second, Mark& mark)
{
    const float c = second ? m_cos90 : m_cos;
    const float si = second ? m_sin90 : m_sin;
    const int dx = qRound(float(s.length) * c), dy = qRound(float(s.length) * si);
    int x = s.x - dx, y = s.y - dy;
    const int x1 = s.x + dx, y1 = s.y + dy;
    const int ax = std::abs(x1 - x), ay = -std::abs(y1 - y);
    const int stepX = x < x1 ? 1 : -1, stepY = y < y1 ? 1 : -1;
    int err = ax + ay;
    for (;;) {
        stamp(s.x, s.y, x, y, mark);
        if (x == x1 && y == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= ay) {
            err += ay;
            x += stepX;
        }
        if (e2 <= ax) {
            err += ax;
            y += stepY;
        }
    }
}

void FilterStrokesEngine::drawLine(int index, bool second)
{
    if (index < 0 || index >= m_seeds.size())
        return;
    Mark mark = markFor(index);
    // One mark at a time: both floats and the owner of a cell always come from the same seed.
    QMutexLocker lock(&m_mutex);
    drawLineLocked(m_seeds[index], second, mark);
}

void FilterStrokesEngine::drawCrosshatch(int index)
{
    if (index < 0 || index >= m_seeds.size())
        return;
    // Both strokes share one generator and one lock, so the second continues the first's random
    // sequence and overwrites it where they cross.
    Mark mark = markFor(index);
    QMutexLocker lock(&m_mutex);
    drawLineLocked(m_seeds[index], false, mark);
    drawLineLocked(m_seeds[index], true, mark);
}

void FilterStrokesEngine::drawDisc(int index)
{
    if (index < 0 || index >= m_seeds.size())
        return;
    const StrokeSeed s = m_seeds[index];
    const int r = std::max(1, m_amount);
    // The test is against r itself, so no cell beyond sqrt(r) on an axis can pass it.
    const int reach = std::min(r, int(std::sqrt(double(r))) + 1);
    Mark mark = markFor(index);
    QMutexLocker lock(&m_mutex);
    for (int cy = s.y - reach; cy <= s.y + reach; ++cy)
        for (int cx = s.x - reach; cx <= s.x + reach; ++cx) {
            const int ox = cx - s.x, oy = cy - s.y;
            if (!inside(cx, cy) || ox * ox + oy * oy > r)
                continue;
            // Skips about one cell in three, which leaves the holes in the dab.
            if (mark.next() % 3 >= 1)
                setCell(cx, cy, index, float(s.x), float(s.y));
        }
}

void FilterStrokesEngine::drawSquare(int index)
{
    if (index < 0 || index >= m_seeds.size())
        return;
    const StrokeSeed s = m_seeds[index];
    // Half the side in cells: amount 15 gives 3, so 7 x 7 cells; amounts below 10 give 3 x 3.
    const int h = std::max(1, m_amount / 5);
    Mark mark = markFor(index);
    QMutexLocker lock(&m_mutex);
    for (int cy = s.y - h; cy <= s.y + h; ++cy)
        for (int cx = s.x - h; cx <= s.x + h; ++cx) {
            if (!inside(cx, cy))
                continue;
            if (mark.next() % 3 >= 1)
                setCell(cx, cy, index, float(s.x), float(s.y));
        }
}

void FilterStrokesEngine::renderPixel(int x, int y, const quint32* source, quint32* destination, int width,
                                      int height) const
{
    if (!source || !destination || x < 0 || y < 0 || x >= width || y >= height || m_map.isEmpty())
        return;
    const float scaleX = float(m_scaleX), scaleY = float(m_scaleY);
    // Rounding can pass the last cell: x = 3999 at scale 3.90625 gives 1024, which is held to
    // 1023.
    const int column = std::clamp(qRound(float(x) / scaleX), 0, m_gridWidth - 1);
    const int row = std::clamp(qRound(float(y) / scaleY), 0, m_gridHeight - 1);
    const int i = (row * m_gridWidth + column) * 2;
    const float mx = m_map[i], my = m_map[i + 1];
    float sx, sy;
    if (m_type == Square || m_type == Circle) {
        // All pixels of a cell read the same point, so dabs come out flat.
        sx = scaleX * mx;
        sy = scaleY * my;
    } else {
        // Strokes keep the pixel's place inside its cell, so they stay sharp on a scaled grid.
        sx = (float(x) / scaleX + mx - float(column)) * scaleX;
        // With scale 3.90625, coordinate 100 is 25.6 in cell 26; if that cell shows 40, the sample
        // is at 39.6 * 3.90625 = 154.6875.
        sy = (float(y) / scaleY + my - float(row)) * scaleY;
    }
    const quint32 p = sampleBilinear(source, width, height, sx, sy, BorderMode::Mirror, 0);
    destination[qsizetype(y) * width + x] = limitToAlpha(p);
}
