#include "DespeckleKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace {

// The rings are sized for a full window of the largest radius; 30 is the most the filter page
// offers.
constexpr int kLargestRadius = 30;

// The sliding window's luminance histogram; each bucket keeps the references of its pixels in
// arrival order, and leaving drops the oldest one, whichever pixel left. A bucket never holds
// more than a full window, so a ring of that size keeps the same references as a larger one
// and stays in the cache.
class WindowHistogram {
public:
    WindowHistogram(const quint32* src, const uchar* lum, int width, int black, int white, int radius)
        : m_src(src), m_lum(lum), m_width(width), m_black(black), m_white(white),
          m_ring((2 * radius + 1) * (2 * radius + 1)), m_refs(size_t(256) * size_t(m_ring), 0)
    {
    }

    int xmin = 0, ymin = 0, xmax = -1, ymax = -1;

    void reset()
    {
        m_below = m_above = m_median = 0;
        std::fill(std::begin(m_count), std::end(m_count), 0);
        std::fill(std::begin(m_coarse), std::end(m_coarse), 0);
        // Ring starts stay where they are.
        std::fill(std::begin(m_held), std::end(m_held), 0);
    }

    // Walks the rectangle row by row, left to right; an empty range does nothing.
    template <bool Add>
    void rect(int x0, int x1, int y0, int y1)
    {
        for (int y = y0; y <= y1; ++y) {
            const qsizetype base = qsizetype(y) * m_width;
            for (int x = x0; x <= x1; ++x) {
                if (Add)
                    add(base + x);
                else
                    remove(base + x);
            }
        }
    }

    int belowCount() const { return m_below; }
    int aboveCount() const { return m_above; }

    // The pixel of the median level, or the source pixel when no pixel lies between the levels.
    template <class Rng>
    quint32 median(qsizetype self, Rng& rng) const
    {
        if (m_median == 0)
            return m_src[self];
        const int half = (m_median + 1) / 2;
        int seen = 0, k = 0;
        for (int c = 0; c < 16; ++c) {
            if (seen + m_coarse[c] >= half) {
                k = c * 16;
                break;
            }
            seen += m_coarse[c];
        }
        for (;; ++k) {
            seen += m_count[k];
            if (seen >= half)
                break;
        }
        // A level held by one pixel needs no draw.
        const int held = m_held[k];
        int pick = m_start[k] + (held > 1 ? int(rng() % quint32(held)) : 0);
        if (pick >= m_ring)
            pick -= m_ring;
        return m_src[m_refs[size_t(k) * size_t(m_ring) + size_t(pick)]];
    }

private:
    void add(qsizetype index)
    {
        const int lum = m_lum[index];
        if (lum <= m_black) {
            ++m_below;
            if (lum >= m_white)
                ++m_above;
        } else if (lum < m_white) {
            ++m_count[lum];
            ++m_coarse[lum >> 4];
            int slot = m_start[lum] + m_held[lum];
            if (slot >= m_ring)
                slot -= m_ring;
            m_refs[size_t(lum) * size_t(m_ring) + size_t(slot)] = quint32(index);
            ++m_held[lum];
            ++m_median;
        } else {
            ++m_above;
        }
    }

    void remove(qsizetype index)
    {
        const int lum = m_lum[index];
        if (lum <= m_black) {
            --m_below;
            if (lum >= m_white)
                --m_above;
        } else if (lum < m_white) {
            --m_count[lum];
            --m_coarse[lum >> 4];
            m_start[lum] = m_start[lum] + 1 == m_ring ? 0 : m_start[lum] + 1;
            --m_held[lum];
            --m_median;
        } else {
            --m_above;
        }
    }

    const quint32* m_src;
    const uchar* m_lum;
    int m_width;
    int m_black;
    int m_white;
    int m_below = 0, m_above = 0, m_median = 0;
    int m_count[256] = {};
    int m_coarse[16] = {};
    int m_ring;
    int m_held[256] = {};
    int m_start[256] = {};
    std::vector<quint32> m_refs;
};

// The band's own generator: every band draws from its own sequence.
struct Xorshift {
    quint32 state = 2463534242u;
    quint32 operator()()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

} // namespace

int despeckleLuminance(quint32 p)
{
    // The weights in ten-thousandths, summed exactly: in doubles white would come to 254.99999...
    // and truncate to 254, below a white level of 255.
    const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
    return (g * 7152 + r * 2126 + b * 722) / 10000;
}

void kernelDespeckle(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!KernelRows::sameSizeRowBand(req, band, &start, &end))
        return;
    // The rings hold a window of radius 30 at most; larger radii are held there.
    const int radius = std::min(band.value(QStringLiteral("radius")).toInt(), kLargestRadius);
    const int black = band.value(QStringLiteral("black")).toInt();
    const int white = band.value(QStringLiteral("white")).toInt();
    const bool adaptive = band.value(QStringLiteral("adaptive")).toBool();
    const int w = req->srcWidth, hgt = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (radius <= 0) {
        // The window is the pixel itself (or empty): every pixel stays.
        for (int y = start; y < end; ++y) {
            std::copy_n(src + qsizetype(y) * w, w, dst + qsizetype(y) * w);
            worker->stepProgress(1);
            if (worker->isCanceled())
                return;
        }
        return;
    }

    // Luminance of the rows the band's windows can reach, indexed like the source.
    const int lumTop = std::max(0, start - radius), lumBottom = std::min(hgt - 1, end - 1 + radius);
    std::vector<uchar> lumRows(size_t(lumBottom - lumTop + 1) * size_t(w));
    for (int y = lumTop; y <= lumBottom; ++y) {
        const quint32* line = src + qsizetype(y) * w;
        uchar* out = lumRows.data() + size_t(y - lumTop) * size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = uchar(despeckleLuminance(line[x]));
    }
    const uchar* lum = lumRows.data() - qsizetype(lumTop) * w;

    WindowHistogram hist(src, lum, w, black, white, radius);
    Xorshift rng;
    int r = radius;
    for (int y = start; y < end; ++y) {
        hist.reset();
        hist.xmin = 0;
        hist.ymin = std::max(0, y - r);
        hist.xmax = std::min(w - 1, r);
        hist.ymax = std::min(hgt - 1, y + r);
        hist.rect<true>(hist.xmin, hist.xmax, hist.ymin, hist.ymax);
        quint32* out = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const int nxmin = std::max(0, x - r), nxmax = std::min(w - 1, x + r);
            const int nymin = std::max(0, y - r), nymax = std::min(hgt - 1, y + r);
            hist.rect<false>(hist.xmin, nxmin - 1, hist.ymin, hist.ymax);
            hist.rect<false>(nxmin, nxmax, hist.ymin, nymin - 1);
            hist.rect<false>(nxmin, nxmax, nymax + 1, hist.ymax);
            hist.rect<true>(hist.xmax + 1, nxmax, nymin, nymax);
            hist.rect<true>(nxmin, hist.xmax, nymin, hist.ymin - 1);
            hist.rect<true>(hist.xmin, hist.xmax, hist.ymax + 1, nymax);
            hist.xmin = nxmin;
            hist.xmax = nxmax;
            hist.ymin = nymin;
            hist.ymax = nymax;
            out[x] = hist.median(qsizetype(y) * w + x, rng);
            if (adaptive) {
                if (hist.belowCount() < r && hist.aboveCount() < r) {
                    if (r > 1)
                        --r;
                } else if (r < radius) {
                    ++r;
                }
            }
        }
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}
