/*
 * Spreads displaced source pixels over a canvas as weighted sums, with a label per cell deciding
 * whether a new contribution adds to the cell or replaces it. The image size is set first, because
 * that drops the canvas; the displacement, margins and canvas must be in place before splatting.
 * The channel planes hold colour times weight, so dividing them by the weight plane gives the
 * average colour.
 */
#include "editor/distort/WarpMeshEngine.h"

#include <algorithm>
#include <cmath>

void WarpMeshEngine::setImageSize(const QSize& size)
{
    m_size = size.isValid() ? size : QSize();
    m_canvasSize = QSize();
    m_canvas.clear();
    m_labels.clear();
    m_displacement.assign(size_t(2 * planeSize()), 0.0);
}

void WarpMeshEngine::allocateCanvas(int width, int height)
{
    m_canvasSize = QSize(std::max(width, 0), std::max(height, 0));
    // Five planes lie one after another, four channels and the weight; label 0 marks an untouched
    // cell.
    m_canvas.assign(size_t(5 * canvasPlaneSize()), 0.0f);
    m_labels.assign(size_t(canvasPlaneSize()), 0);
}

void WarpMeshEngine::splat(const quint32* source, int col, int row, int label)
{
    const int w = m_size.width(), h = m_size.height();
    const int w2 = m_canvasSize.width(), h2 = m_canvasSize.height();
    if (!source || m_displacement.empty() || m_canvas.empty() || col < 0 || row < 0 || col >= w || row >= h)
        return;
    const double* ddx = dx();
    const double* ddy = dy();
    auto at = [&](int x, int y, double* px, double* py) {
        const qsizetype i = qsizetype(y) * w + x;
        *px = x + ddx[i] + marginX;
        *py = y + ddy[i] + marginY;
    };
    double cx, cy;
    at(col, row, &cx, &cy);
    if (!std::isfinite(cx) || !std::isfinite(cy))
        return;
    // The box and squared radius r2 grow to reach the farthest displaced neighbour, so a stretched
    // mesh gets larger splats.
    double left = cx, right = cx, top = cy, bottom = cy, r2 = 0;
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            const int nx = col + ox, ny = row + oy;
            if ((ox == 0 && oy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            double px, py;
            at(nx, ny, &px, &py);
            if (!std::isfinite(px) || !std::isfinite(py))
                continue;
            left = std::min(left, px);
            right = std::max(right, px);
            top = std::min(top, py);
            bottom = std::max(bottom, py);
            r2 = std::max(r2, (px - cx) * (px - cx) + (py - cy) * (py - cy));
        }
    }
    // Zero when no usable neighbour exists or all land on the centre; this also keeps the division
    // by r2 valid.
    if (!(r2 > 0))
        return;
    // The box limited to the canvas first, so a wild displacement cannot make a long loop.
    const int x0 = int(std::max(std::trunc(left), 0.0));
    const int x1 = int(std::min(std::ceil(right), double(w2 - 1)));
    const int y0 = int(std::max(std::trunc(top), 0.0));
    const int y1 = int(std::min(std::ceil(bottom), double(h2 - 1)));
    const quint32 p = source[qsizetype(row) * w + col];
    const float channels[4] = {float((p >> 16) & 0xff), float((p >> 8) & 0xff), float(p & 0xff),
                               float(p >> 24)};
    const qsizetype planeStride = canvasPlaneSize();
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double t = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (!(t < r2))
                continue;
            // The weight falls from 1 at the centre to 0 at the radius. Without displacement an
            // inner pixel has r2 = 2 from its diagonals, so a side neighbour at t = 1 gets 0.5
            // squared, 0.25.
            const double f = (r2 - t) / r2;
            const float wt = float(f * f);
            const qsizetype cell = qsizetype(y) * w2 + x;
            float* base = m_canvas.data() + cell;
            // Another label's sums restart from zero, weight included, so the later label wins.
            // Labels must be 1 to 255: they are stored in a byte, and 0 would read as untouched.
            const bool add = m_labels[size_t(cell)] == 0 || m_labels[size_t(cell)] == label;
            for (int k = 0; k < 4; ++k)
                base[planeStride * k] = (add ? base[planeStride * k] : 0.0f) + channels[k] * wt;
            base[planeStride * Weight] = (add ? base[planeStride * Weight] : 0.0f) + wt;
            m_labels[size_t(cell)] = uchar(label);
        }
    }
}
