/*
 * Recolours a picture through a coarse grid in which strokes redirect cells to the colour at the
 * stroke's centre. setup builds the grid and the stroke list and must finish before any drawing;
 * drawLine and drawCross may then run on several threads, since they write cells under the mutex.
 * composePixel reads the grid without that lock, so the drawing must be over before it starts; it
 * writes at most one destination pixel per call.
 */
#include "editor/artistic/FilterStrokesEngine.h"

#include "editor/kernels/ImageSamplers.h"

#include <QMutexLocker>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace {

// Keeps a pixel valid as premultiplied, where no colour may exceed alpha: 0x80ff4020 becomes
// 0x80804020.
inline uint clampToAlpha(uint p)
{
    const uint a = p >> 24;
    return (a << 24) | (std::min((p >> 16) & 0xff, a) << 16) | (std::min((p >> 8) & 0xff, a) << 8) |
           std::min(p & 0xff, a);
}

} // namespace

void FilterStrokesEngine::setup(QSize imageSize, int amount, double angleDegrees, int count, quint32 seed, int mode)
{
    const int w = std::max(1, imageSize.width()), h = std::max(1, imageSize.height());
    const int longSide = std::max(w, h);
    // A 4000 x 3000 picture gets a 1024 x 768 grid with both scales at 3.90625.
    if (longSide > 1024) {
        m_gridWidth = std::max(1, int(std::lround(double(w) * 1024 / longSide)));
        m_gridHeight = std::max(1, int(std::lround(double(h) * 1024 / longSide)));
    } else {
        m_gridWidth = w;
        m_gridHeight = h;
    }
    m_scaleX = float(w) / m_gridWidth;
    m_scaleY = float(h) / m_gridHeight;
    m_mode = mode;
    m_amount = amount;
    const double a = angleDegrees * M_PI / 180.0;
    m_cos = std::cos(a);
    m_sin = std::sin(a);
    m_cosPerpendicular = std::cos(a + M_PI / 2);
    m_sinPerpendicular = std::sin(a + M_PI / 2);
    m_cells.resize(qsizetype(m_gridWidth) * m_gridHeight * 2);
    // Each cell starts as its own source, so places no stroke reaches keep the photo's colour.
    for (int gy = 0; gy < m_gridHeight; ++gy)
        for (int gx = 0; gx < m_gridWidth; ++gx) {
            const qsizetype i = (qsizetype(gy) * m_gridWidth + gx) * 2;
            m_cells[i] = float(gx);
            m_cells[i + 1] = float(gy);
        }
    m_owner.fill(-1, m_gridWidth * m_gridHeight);
    // An own generator: the list is the same for one seed whatever thread builds it.
    std::minstd_rand random(seed ? seed : 1u);
    m_strokes.resize(std::max(0, count));
    for (Stroke& s : m_strokes) {
        s.x = int(random() % uint(m_gridWidth));
        s.y = int(random() % uint(m_gridHeight));
        // Ranges from 0 to amount - 1; the test avoids a remainder by zero.
        s.length = amount > 0 ? int(random() % uint(amount)) : 0;
    }
}

QPointF FilterStrokesEngine::cellSource(int gx, int gy) const
{
    const qsizetype i = (qsizetype(gy) * m_gridWidth + gx) * 2;
    return QPointF(m_cells[i], m_cells[i + 1]);
}

// The caller must hold m_mutex, as owner and source change together.
void FilterStrokesEngine::setCell(int gx, int gy, int n, float sx, float sy)
{
    if (gx < 0 || gy < 0 || gx >= m_gridWidth || gy >= m_gridHeight)
        return;
    const qsizetype c = qsizetype(gy) * m_gridWidth + gx;
    // An equal index passes, so the second line of a cross may go over its own first.
    if (m_owner[c] > n)
        return;
    m_owner[c] = n;
    m_cells[c * 2] = sx;
    m_cells[c * 2 + 1] = sy;
}

void FilterStrokesEngine::drawLine(int n, bool perpendicular)
{
    if (n < 0 || n >= m_strokes.size())
        return;
    const Stroke s = m_strokes[n];
    const double c = perpendicular ? m_cosPerpendicular : m_cos;
    const double si = perpendicular ? m_sinPerpendicular : m_sin;
    const int dx = int(std::lround(s.length * c)), dy = int(std::lround(s.length * si));
    // The line reaches out by the stroke's length to both sides of the centre, so its ends may lie
    // outside the grid, where setCell drops them.
    int x = s.x - dx, y = s.y - dy;
    const int x1 = s.x + dx, y1 = s.y + dy;
    const int ax = std::abs(x1 - x), ay = -std::abs(y1 - y);
    const int stepX = x < x1 ? 1 : -1, stepY = y < y1 ? 1 : -1;
    int err = ax + ay;
    // One stroke at a time: both floats of a cell always come from the same stroke.
    QMutexLocker lock(&m_mutex);
    // Bresenham steps: the cell is set before the end test, so a stroke of length 0 still marks
    // one cell.
    for (;;) {
        setCell(x, y, n, float(s.x), float(s.y));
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

void FilterStrokesEngine::drawCross(int n)
{
    drawLine(n, false);
    drawLine(n, true);
}

void FilterStrokesEngine::composePixel(int x, int y, const uint* source, uint* destination, int width,
                                       int height) const
{
    if (!source || !destination || x < 0 || y < 0 || x >= width || y >= height || m_cells.isEmpty())
        return;
    const int gx = std::clamp(int(std::lround(x / m_scaleX)), 0, m_gridWidth - 1);
    const int gy = std::clamp(int(std::lround(y / m_scaleY)), 0, m_gridHeight - 1);
    const qsizetype i = (qsizetype(gy) * m_gridWidth + gx) * 2;
    float sx = m_cells[i] * m_scaleX, sy = m_cells[i + 1] * m_scaleY;
    // These modes add the pixel's offset from its cell, so an untouched cell samples the pixel's
    // own position; the others give one colour to all pixels of a cell.
    if (m_mode == Lines || m_mode == Crosshatch) {
        sx += x - gx * m_scaleX;
        sy += y - gy * m_scaleY;
    }
    const quint32 p = sampleBilinear(reinterpret_cast<const quint32*>(source), width, height, sx, sy, 3, 0);
    destination[qsizetype(y) * width + x] = clampToAlpha(p);
}
