#include "editor/filter/FilterScaleWorker.h"

#include "editor/filter/FilterSharpenWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/SmoothScale.h"
#include "editor/filter/WeightedStepPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

QImage premultiplied(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool validSize(const QSize& size)
{
    return size.width() >= 1 && size.height() >= 1;
}

// Mirrors an index into [0, n): -1 reads 1 and n reads n - 1.
inline int mirrored(int i, int n)
{
    if (i < 0)
        i = -i;
    if (i >= n)
        i = (2 * n - (i % (2 * n)) - 1) % n;
    return i;
}

constexpr int kTableSize = 16000;
constexpr int kTableSteps = 4000; // entries per unit of distance

double sinc(double t)
{
    if (std::abs(t) < 0.00025)
        return 1.0;
    return std::sin(M_PI * t) / (M_PI * t);
}

// Lanczos-3 weights by distance; the distances are summed step by step, as the table was made.
std::vector<float> lanczosTable()
{
    std::vector<float> table(kTableSize);
    double d = 0;
    for (int i = 0; i < kTableSize; ++i) {
        table[size_t(i)] = std::abs(d) >= 3.0 ? 0.0f : float(sinc(d) * sinc(d / 3.0));
        d += 0.00025;
    }
    return table;
}

inline quint32 limitToAlpha(int a, int r, int g, int b)
{
    // The sums may give a colour above its alpha, which is no premultiplied pixel.
    r = std::min(r, a);
    g = std::min(g, a);
    b = std::min(b, a);
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// Each colour times its alpha / 255 (exact for 8-bit products), the alpha kept.
inline quint32 weighByAlpha(quint32 p)
{
    const quint32 a = p >> 24;
    auto weigh = [a](quint32 c) {
        const quint32 x = c * a;
        return (x + 1 + (x >> 8)) >> 8;
    };
    return (a << 24) | (weigh((p >> 16) & 0xff) << 16) | (weigh((p >> 8) & 0xff) << 8) | weigh(p & 0xff);
}

void weighRow(const quint32* in, quint32* out, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i alphaMask = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        __m128i lo = _mm_unpacklo_epi8(p, zero);
        __m128i hi = _mm_unpackhi_epi8(p, zero);
        const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xff), 0xff);
        const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xff), 0xff);
        __m128i xlo = _mm_mullo_epi16(lo, alo);
        __m128i xhi = _mm_mullo_epi16(hi, ahi);
        xlo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(xlo, one), _mm_srli_epi16(xlo, 8)), 8);
        xhi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(xhi, one), _mm_srli_epi16(xhi, 8)), 8);
        // Alpha itself is kept as it is.
        xlo = _mm_or_si128(_mm_andnot_si128(alphaMask, xlo), _mm_and_si128(alphaMask, lo));
        xhi = _mm_or_si128(_mm_andnot_si128(alphaMask, xhi), _mm_and_si128(alphaMask, hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(xlo, xhi));
    }
#endif
    for (; i < count; ++i)
        out[i] = weighByAlpha(in[i]);
}

// Source rows with their colours weighed by alpha and mirrored margins left and right, made
// once and kept while destination rows use them. A destination row reads at most two rows per
// quad, so a few slots serve any reduction; a slot is taken again only from rows that the
// destination row being made has not asked for.
class WeighedRows {
public:
    WeighedRows(const QImage& source, int margin, int slotCount)
        : m_source(source)
        , m_width(source.width())
        , m_height(source.height())
        , m_margin(margin)
        , m_stride(qsizetype(source.width()) + 2 * margin)
        , m_slots(std::max(1, slotCount))
        , m_rowOfSlot(size_t(m_slots), -1)
        , m_userOfSlot(size_t(m_slots), -1)
        , m_slotOfRow(size_t(source.height()), -1)
        , m_storage(size_t(m_slots) * size_t(m_stride))
    {
    }

    // The row for a source index, mirrored into the picture, for the destination row user;
    // entry 0 is column -margin.
    const quint32* row(int index, int user)
    {
        const int r = mirrored(index, m_height);
        int slot = m_slotOfRow[size_t(r)];
        if (slot < 0) {
            // The oldest slot first; there are more slots than one destination row asks for.
            while (m_userOfSlot[size_t(m_next)] == user)
                m_next = (m_next + 1) % m_slots;
            slot = m_next;
            m_next = (m_next + 1) % m_slots;
            if (m_rowOfSlot[size_t(slot)] >= 0)
                m_slotOfRow[size_t(m_rowOfSlot[size_t(slot)])] = -1;
            m_rowOfSlot[size_t(slot)] = r;
            m_slotOfRow[size_t(r)] = slot;
            quint32* out = m_storage.data() + qsizetype(slot) * m_stride;
            const auto* in = reinterpret_cast<const quint32*>(m_source.constScanLine(r));
            weighRow(in, out + m_margin, m_width);
            for (int i = -m_margin; i < 0; ++i)
                out[m_margin + i] = out[m_margin + mirrored(i, m_width)];
            for (int i = m_width; i < m_width + m_margin; ++i)
                out[m_margin + i] = out[m_margin + mirrored(i, m_width)];
        }
        m_userOfSlot[size_t(slot)] = user;
        return m_storage.data() + qsizetype(slot) * m_stride;
    }

private:
    const QImage& m_source;
    int m_width;
    int m_height;
    int m_margin;
    qsizetype m_stride;
    int m_slots;
    int m_next = 0;
    std::vector<int> m_rowOfSlot;
    std::vector<int> m_userOfSlot;
    std::vector<int> m_slotOfRow;
    std::vector<quint32> m_storage;
};

// The supersampling quads of one axis. A pixel's quad has the corners left, top, right and
// bottom and is split into four while two neighbouring corners lie more than a source pixel
// apart, at most three times. Halving works on each coordinate alone, and a quad is far apart
// when it is so along either axis, so each axis keeps its own tree of the 85 quads that can
// occur: their centres, and for the 21 that may be split whether they are far apart along it.
constexpr int kQuads = 85;
constexpr int kSplittable = 21;

struct QuadTree {
    int centre[kQuads];
    quint32 farMask = 0;
};

void fillQuads(QuadTree& tree, int node, int level, const int (&corner)[4], int centre)
{
    tree.centre[node] = centre;
    if (level == 3)
        return;
    for (int k = 0; k < 4; ++k) {
        if (std::abs(corner[k] - corner[(k + 1) % 4]) > 1024)
            tree.farMask |= 1u << node;
    }
    for (int k = 0; k < 4; ++k) {
        const int next = corner[(k + 1) % 4];
        const int previous = corner[(k + 3) % 4];
        const int sub[4] = {corner[k], (corner[k] + next) >> 1, centre, (previous + corner[k]) >> 1};
        fillQuads(tree, 4 * node + 1 + k, level + 1, sub, (corner[k] + centre) >> 1);
    }
}

// The quads sampled for a pixel whose quads in mask (both axes' far masks together) are split.
std::vector<uchar> sampledQuads(quint32 mask)
{
    std::vector<uchar> nodes;
    struct Walk {
        quint32 mask;
        std::vector<uchar>& nodes;
        void operator()(int node, int level)
        {
            if (level < 3 && (mask & (1u << node))) {
                for (int k = 0; k < 4; ++k)
                    (*this)(4 * node + 1 + k, level + 1);
            } else {
                nodes.push_back(uchar(node));
            }
        }
    };
    Walk{mask, nodes}(0, 0);
    return nodes;
}

// Exact n / d for n up to 70000 and d up to 255, by a multiplication.
struct Divisors {
    quint64 magic[256];
    Divisors()
    {
        magic[0] = 0;
        for (quint64 d = 1; d < 256; ++d)
            magic[d] = ((quint64(1) << 32) + d - 1) / d;
    }
    int divide(int n, int d) const { return int((quint64(n) * magic[d]) >> 32); }
};

// A pixel's bilinear samples in 10-bit fixed point, summed: per quad the two source rows and
// the row weights, and the column (a row entry) and the column weights.
struct SampleRow {
    const quint32* upper[kQuads];
    const quint32* lower[kQuads];
    qint32 rowWeights[kQuads]; // (fy << 16) | (1024 - fy)
};

struct SampleColumn {
    qint32 entry[kQuads];
    qint32 columnWeights[kQuads]; // (fx << 16) | (1024 - fx)
};

quint32 supersampledPixel(const SampleRow& row, const SampleColumn& column, const std::vector<uchar>& quads,
                          const Divisors& divisors)
{
    int s[4];
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;
    for (const uchar n : quads) {
        const qint32 at = column.entry[n];
        const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.upper[n] + at)), zero);
        const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.lower[n] + at)), zero);
        const __m128i wy = _mm_set1_epi32(row.rowWeights[n]);
        // Down each of the two columns first, then across.
        const __m128i left = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), wy), 10);
        const __m128i right = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), wy), 10);
        const __m128i t = _mm_packs_epi32(left, right);
        const __m128i wx = _mm_set1_epi32(column.columnWeights[n]);
        sums = _mm_add_epi32(sums, _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(t, _mm_srli_si128(t, 8)), wx), 10));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s), sums);
#else
    s[0] = s[1] = s[2] = s[3] = 0;
    for (const uchar n : quads) {
        const quint32* r0 = row.upper[n] + column.entry[n];
        const quint32* r1 = row.lower[n] + column.entry[n];
        const int fy = row.rowWeights[n] >> 16;
        const int fx = column.columnWeights[n] >> 16;
        for (int c = 0; c < 4; ++c) {
            const int shift = 8 * c;
            const int v0 = (fy * int((r1[0] >> shift) & 0xff) + (1024 - fy) * int((r0[0] >> shift) & 0xff)) >> 10;
            const int v1 = (fy * int((r1[1] >> shift) & 0xff) + (1024 - fy) * int((r0[1] >> shift) & 0xff)) >> 10;
            s[c] += (v1 * fx + v0 * (1024 - fx)) >> 10;
        }
    }
#endif
    const int count = int(quads.size());
    const int alpha = divisors.divide(s[3], count);
    if (alpha == 0)
        return 0;
    auto colour = [&](int sum) { return divisors.divide(divisors.divide(sum, count) * 255, alpha); };
    return limitToAlpha(alpha, colour(s[2]), colour(s[1]), colour(s[0]));
}

// The 7 normalised Lanczos weights along one axis at v, with their mirrored source indices.
struct LanczosTaps {
    int index[7];
    float weight[7];
};

LanczosTaps lanczosTaps(double v, int size, const std::vector<float>& table)
{
    LanczosTaps taps;
    const int i = int(v);
    const int o = int((v - i) * kTableSteps);
    float sum = 0;
    for (int k = -3; k <= 3; ++k) {
        const float w = table[size_t(std::abs(o - kTableSteps * k))];
        taps.index[k + 3] = mirrored(i + k, size);
        taps.weight[k + 3] = w;
        sum += w;
    }
    for (float& w : taps.weight)
        w /= sum;
    return taps;
}

quint32 lanczosPixel(const QImage& source, const LanczosTaps& column, const LanczosTaps& row)
{
    float alphaSum = 0;
    float colour[3] = {0, 0, 0};
    for (int j = 0; j < 7; ++j) {
        const auto* line = reinterpret_cast<const quint32*>(source.constScanLine(row.index[j]));
        float a = 0;
        float c[3] = {0, 0, 0};
        for (int k = 0; k < 7; ++k) {
            const quint32 p = line[column.index[k]];
            const float w = column.weight[k];
            const int pa = int(p >> 24);
            a += w * float(pa);
            c[0] += w * float(int((p >> 16) & 0xff) * pa);
            c[1] += w * float(int((p >> 8) & 0xff) * pa);
            c[2] += w * float(int(p & 0xff) * pa);
        }
        alphaSum += row.weight[j] * a;
        for (int ch = 0; ch < 3; ++ch)
            colour[ch] += row.weight[j] * c[ch];
    }
    if (alphaSum <= 0)
        return 0;
    int out[3];
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = std::clamp(int(std::lround(colour[ch] / alphaSum)), 0, 255);
    const int alpha = int(std::nearbyint(std::min(alphaSum, 255.0f)));
    return limitToAlpha(alpha, out[0], out[1], out[2]);
}

} // namespace

FilterScaleWorker::FilterScaleWorker() = default;

FilterScaleWorker::~FilterScaleWorker() = default;

QImage FilterScaleWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                  int progressTo)
{
    const QSize size = parameters.value(QStringLiteral("size")).toSize();
    if (!validSize(size) || image.isNull())
        return QImage();
    const QString interpolation = parameters.value(QStringLiteral("interpolation")).toString();

    if (interpolation.isEmpty())
        return scaleImage(image, parameters, progressFrom, progressTo);

    if (interpolation == QLatin1String("sharper")) {
        WeightedStepPlan plan(progressFrom, progressTo);
        plan.build({{"scale", 10.0}, {"sharper", 10.0}});
        const auto scaleRange = plan.beginStep("scale");
        const QImage scaled = scaleImage(image, parameters, int(scaleRange.first), int(scaleRange.second));
        if (isCanceled())
            return QImage();
        const auto sharpenRange = plan.beginStep("sharper");
        const float ratio = std::max(float(size.width()) / float(image.width()),
                                     float(size.height()) / float(image.height()));
        const float radius = ratio < 1 ? 1.0f : ratio - 1;
        const int amount = ratio < 1 ? int((1 - ratio) * 50) : 50;
        FilterSharpenWorker sharpen;
        sharpen.setController(controller());
        const QVariantMap sharpenParameters{{QStringLiteral("radius"), radius},
                                            {QStringLiteral("threshold"), 0},
                                            {QStringLiteral("amount"), amount}};
        return sharpen.process(scaled, sharpenParameters, int(sharpenRange.first), int(sharpenRange.second));
    }

    if (interpolation == QLatin1String("lanczos"))
        return scaleLanczos(image, size);

    const QImage source = premultiplied(image);
    QImage destination(size, QImage::Format_ARGB32_Premultiplied);
    if (destination.isNull())
        return QImage();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Scale");
    request.setImages(source, destination);
    const QVariantMap band{{QStringLiteral("interpolation"), parameters.value(QStringLiteral("interpolation"))},
                           {QStringLiteral("scaleMode"), parameters.value(QStringLiteral("scaleMode"))}};
    runKernelRows(&request, band, false, progressFrom, progressTo);
    return destination;
}

QImage FilterScaleWorker::scaleImage(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                     int progressTo)
{
    const QSize size = parameters.value(QStringLiteral("size")).toSize();
    if (!validSize(size) || image.isNull())
        return QImage();
    QImage source = premultiplied(image);
    if (parameters.value(QStringLiteral("scaleMode")).toString() == QLatin1String("fill")) {
        const double rw = double(size.width()) / image.width();
        const double rh = double(size.height()) / image.height();
        const double r = std::max(rw, rh);
        const double w = size.width() / r;
        const double h = size.height() / r;
        const int x = int((image.width() - w) * 0.5);
        const int y = int((image.height() - h) * 0.5);
        source = source.copy(x, y, int(std::floor(w + 0.5)), int(std::floor(h + 0.5)));
        if (source.isNull())
            return QImage();
    }
    ScaleInfo* info = calcScaleInfo(source, source.width(), source.height(), size.width(), size.height(), true);
    if (!info)
        return QImage();
    QImage destination(size, QImage::Format_ARGB32_Premultiplied);
    if (destination.isNull()) {
        freeScaleInfo(info);
        return QImage();
    }
    if (!isCanceled()) {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("ScaleQt");
        request.setImages(source, destination);
        const QVariantMap band{{QStringLiteral("scaleInfo"), QVariant(QMetaType::VoidStar, &info)}};
        runKernelRows(&request, band, false, progressFrom, progressTo);
    }
    freeScaleInfo(info);
    return destination;
}

QImage FilterScaleWorker::scaleLanczos(const QImage& image, const QSize& size)
{
    if (!validSize(size) || image.isNull())
        return QImage();
    const QImage source = premultiplied(image);
    QImage destination(size, QImage::Format_ARGB32_Premultiplied);
    if (destination.isNull())
        return QImage();
    destination.fill(0);
    const int sw = source.width(), sh = source.height();
    const int dw = size.width(), dh = size.height();
    const double sx = double(sw) / dw;
    const double sy = double(sh) / dh;
    // Positions are kept in 10-bit fixed point in 32 bits, sums of two included.
    if ((double(sw) + sx + 2) * 1024 >= double(1 << 30) || (double(sh) + sy + 2) * 1024 >= double(1 << 30))
        return QImage();
    const std::vector<float> table = lanczosTable();
    constexpr double kSplit = 1.4142135623730951;

    // Positions are centre, left and right of each column, top and bottom of each row; a
    // pixel is supersampled when two neighbouring corners lie more than a diagonal apart.
    struct Axis {
        double before, centre, after;
        int fixedBefore, fixedCentre, fixedAfter;
        bool wide;
    };
    auto axis = [](double scale, int i) {
        Axis a;
        a.centre = scale * (i + 0.5);
        a.before = scale * (i - 0.5);
        a.after = scale * (i + 1.5);
        a.fixedBefore = int(a.before * 1024);
        a.fixedCentre = int(a.centre * 1024);
        a.fixedAfter = int(a.after * 1024);
        a.wide = std::abs(a.centre - a.before) > kSplit || std::abs(a.after - a.centre) > kSplit;
        return a;
    };
    std::vector<Axis> columns(static_cast<size_t>(dw));
    std::vector<LanczosTaps> columnTaps(static_cast<size_t>(dw));
    bool anyWideColumn = false;
    for (int x = 0; x < dw; ++x) {
        columns[size_t(x)] = axis(sx, x);
        columnTaps[size_t(x)] = lanczosTaps(columns[size_t(x)].centre, sw, table);
        anyWideColumn = anyWideColumn || columns[size_t(x)].wide;
    }

    // A destination row reads two rows per quad, and rows from its top corner to one past its
    // bottom corner: twice as many slots as that keep the rows the next one shares with it.
    int rowsRead = 1;
    for (int y = 0; y < dh; ++y) {
        const Axis a = axis(sy, y);
        rowsRead = std::max(rowsRead, (a.fixedAfter >> 10) - (a.fixedBefore >> 10) + 2);
    }
    rowsRead = std::min(rowsRead, 2 * kQuads);
    const int margin = int(std::ceil(sx * 0.5)) + 3;
    WeighedRows weighed(source, margin, std::min(sh, 2 * rowsRead + 2));

    // The column half of every pixel's quads, made once.
    std::vector<SampleColumn> sampleColumns(anyWideColumn || sy > 1 ? size_t(dw) : 0);
    std::vector<quint32> columnMasks(sampleColumns.size());
    for (size_t x = 0; x < sampleColumns.size(); ++x) {
        const Axis& c = columns[x];
        QuadTree tree;
        fillQuads(tree, 0, 0, {c.fixedBefore, c.fixedCentre, c.fixedAfter, c.fixedCentre}, c.fixedCentre);
        columnMasks[x] = tree.farMask;
        for (int n = 0; n < kQuads; ++n) {
            const int v = tree.centre[n];
            const int f = v & 1023;
            sampleColumns[x].entry[n] = (v >> 10) + margin;
            sampleColumns[x].columnWeights[n] = (f << 16) | (1024 - f);
        }
    }
    const Divisors divisors;
    quint32 lastMask = ~0u;
    std::vector<uchar> quads;
    SampleRow sampleRow;

    for (int y = 0; y < dh; ++y) {
        const Axis r = axis(sy, y);
        auto* out = reinterpret_cast<quint32*>(destination.scanLine(y));
        const bool wideRow = r.wide;
        quint32 rowMask = 0;
        if (wideRow || anyWideColumn) {
            QuadTree tree;
            fillQuads(tree, 0, 0, {r.fixedCentre, r.fixedBefore, r.fixedCentre, r.fixedAfter}, r.fixedCentre);
            rowMask = tree.farMask;
            for (int n = 0; n < kQuads; ++n) {
                const int v = tree.centre[n];
                const int f = v & 1023;
                sampleRow.upper[n] = weighed.row(v >> 10, y);
                sampleRow.lower[n] = weighed.row((v >> 10) + 1, y);
                sampleRow.rowWeights[n] = (f << 16) | (1024 - f);
            }
        }
        LanczosTaps rowTaps;
        bool rowTapsReady = false;
        for (int x = 0; x < dw; ++x) {
            if (wideRow || columns[size_t(x)].wide) {
                const quint32 mask = columnMasks[size_t(x)] | rowMask;
                if (mask != lastMask) {
                    quads = sampledQuads(mask);
                    lastMask = mask;
                }
                out[x] = supersampledPixel(sampleRow, sampleColumns[size_t(x)], quads, divisors);
            } else {
                if (!rowTapsReady) {
                    rowTaps = lanczosTaps(r.centre, sh, table);
                    rowTapsReady = true;
                }
                out[x] = lanczosPixel(source, columnTaps[size_t(x)], rowTaps);
            }
        }
        if (isCanceled())
            break;
    }
    return destination;
}
