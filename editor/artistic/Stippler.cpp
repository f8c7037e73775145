/*
 * Turns a picture into a darkness map and moves stipples towards the dark parts of their cells.
 * One iteration is buildCells, then relaxStipple for each index, with the returned distances
 * passed to addDisplacement. The cells stay fixed while stipples move, so they match the positions
 * again only after the next buildCells.
 */
#include "editor/artistic/Stippler.h"

#include "editor/filter/ColorUtil.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

// The displacement starts at FLT_MAX, so a convergence test made before the first iteration does
// not read as settled.
Stippler::Stippler(const QImage& picture, const QVector<QPointF>& stipples)
    : m_positions(stipples.begin(), stipples.end()), m_cellValues(size_t(stipples.size()), 0.0f),
      m_displacement(FLT_MAX)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_width = image.width();
    m_height = image.height();
    m_darkness.resize(size_t(m_width) * size_t(m_height));
    for (int y = 0; y < m_height; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < m_width; ++x) {
            const quint32 p = row[x];
            // Premultiplied: transparent and white pixels are both without ink.
            const int lum = ColorUtil::luminance(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff));
            // Opaque black, with luminance 0, gives 1; black at alpha 128 gives about 0.5. The
            // clamp keeps weights from going negative.
            m_darkness[size_t(y) * m_width + x] = float(std::max(0, int(p >> 24) - lum)) / 255.0f;
        }
    }
}

Stippler::~Stippler() = default;

// Compares every pixel with every stipple, so the cost is pixels times stipples. The strict
// comparison gives a tie to the lower index.
void Stippler::buildCells()
{
    const int n = count();
    std::vector<int> owner(m_darkness.size(), -1);
    std::vector<int> sizes(size_t(n) + 1, 0);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            int best = -1;
            double bestDistance = std::numeric_limits<double>::infinity();
            for (int i = 0; i < n; ++i) {
                const double dx = m_positions[size_t(i)].x() - x, dy = m_positions[size_t(i)].y() - y;
                const double d = dx * dx + dy * dy;
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            owner[size_t(y) * m_width + x] = best;
            if (best >= 0)
                ++sizes[size_t(best) + 1];
        }
    }
    // Counts sit one slot late so that running sums give start offsets: cells of 2, 0 and 3 pixels
    // give 0, 2, 2, 5.
    m_cellStart.assign(size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i)
        m_cellStart[size_t(i) + 1] = m_cellStart[size_t(i)] + sizes[size_t(i) + 1];
    m_cellPixels.assign(size_t(m_cellStart.back()), 0);
    // One write cursor per cell, without the end offset. With no stipples the single offset stays,
    // as there is nothing to drop.
    std::vector<int> fill(m_cellStart.begin(), m_cellStart.end() - (n > 0 ? 1 : 0));
    for (size_t p = 0; p < owner.size(); ++p)
        if (owner[p] >= 0)
            m_cellPixels[size_t(fill[size_t(owner[p])]++)] = int(p);
    m_displacement = 0.0f;
}

double Stippler::relaxStipple(int index)
{
    const int n = count();
    // The size test also covers a call before buildCells, when there are no offsets yet.
    if (index < 0 || index >= n || m_cellStart.size() != size_t(n) + 1)
        return 0.0;
    double weight = 0.0, sx = 0.0, sy = 0.0;
    const int first = m_cellStart[size_t(index)], last = m_cellStart[size_t(index) + 1];
    for (int k = first; k < last; ++k) {
        const int p = m_cellPixels[size_t(k)];
        const double w = m_darkness[size_t(p)];
        weight += w;
        sx += w * (p % m_width);
        sy += w * (p / m_width);
    }
    // A cell without ink has no centroid: its stipple stays.
    if (last == first || weight <= 0.0) {
        m_cellValues[size_t(index)] = 0.0f;
        return 0.0;
    }
    const QPointF target(sx / weight, sy / weight);
    const QPointF moved = target - m_positions[size_t(index)];
    m_positions[size_t(index)] = target;
    m_cellValues[size_t(index)] = float(weight / (last - first));
    // Dividing by n makes the sum over all stipples their mean move: four stipples moving 2 pixels
    // add 0.5 each, 2 in total.
    return std::sqrt(moved.x() * moved.x() + moved.y() * moved.y()) / n;
}

void Stippler::addDisplacement(double value)
{
    m_displacement += float(value);
}
