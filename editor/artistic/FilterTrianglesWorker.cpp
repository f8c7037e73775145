/*
 * Redraws a photo as flat-coloured triangles, computing on a reduced sample and painting at full
 * size. process() runs the stages in order: sample, edge image, corner pixels, weight raster,
 * seeded mesh, relaxation in OGF::relaxMesh, triangle list, drawing. A reduced sample, the edge
 * image and the list go through m_cache, so a later run can skip stages it finds there.
 * m_cacheMutex guards the cache and m_generation; a run notes the generation at its start, and
 * storeIfCurrent() drops its results once resetCache() has moved the number on. Triangle
 * coordinates stay in sample pixels until draw() scales them.
 */
#include "editor/artistic/FilterTrianglesWorker.h"

#include "editor/artistic/DelaunayMesh.h"
#include "editor/artistic/FilterCannyEdgeWorker.h"
#include "editor/artistic/LloydRelax.h"
#include "editor/artistic/OgfImage.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/StoredValue.h"
#include "editor/filter/WeightedStepPlan.h"

#include <QMetaType>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

// Longest side, in pixels, on which edges, corners, weights and mesh are computed; it bounds their
// cost whatever the photo's size.
constexpr int SampleSide = 1000;
// The similarity sum in susanCorners runs from 100 to 3700 (37 mask pixels at up to 100 each), so
// 1850 asks that less than half of the mask resemble the centre. On a straight edge about half of
// it does, which keeps plain edges out.
constexpr int CornerThreshold = 1850;
constexpr int CornerLimit = 15000;

// Settings of one weighted relaxMesh call. Cells may split when their mass reaches the threshold
// and the mesh has fewer vertices than the budget. A threshold of 1e30 means smoothing without new
// points: a million sample pixels at the top weight of 10000 add up to just 1e10.
struct Relaxation {
    int iterations;
    bool weighted;
    double threshold;
    int budget;
};

// Every check point of a run: a cancelled run is abandoned through this.
struct Cancelled : std::exception {
    const char* what() const noexcept override { return "triangles cancelled"; }
};

void registerTriangleList()
{
    // C++ runs the initialiser of a static local once, even when several workers are built at the
    // same time, so the type is registered a single time per process.
    static const int id = qRegisterMetaType<QVector<double>>("QVector<double>");
    Q_UNUSED(id)
}

// Cache name for the list of one mode. process() and storedTriangles() both go through it and must
// build the same key of detail and uniform, or a stored list is not found again.
QString listName(bool uniform)
{
    return uniform ? QStringLiteral("trixelUni") : QStringLiteral("trixel");
}

inline int red(quint32 p)
{
    return int((p >> 16) & 0xff);
}

} // namespace

FilterTrianglesWorker::FilterTrianglesWorker()
{
    registerTriangleList();
}

FilterTrianglesWorker::~FilterTrianglesWorker()
{
    QMutexLocker lock(&m_cacheMutex);
    m_cache.clear();
}

void FilterTrianglesWorker::resetCache(const QVariant&)
{
    // The page resets on the GUI thread, perhaps while a run reads the cache.
    QMutexLocker lock(&m_cacheMutex);
    m_cache.clear();
    // A run that started earlier still holds the old number, so storeIfCurrent() refuses its late
    // results and the cleared cache stays free of the previous picture.
    ++m_generation;
}

bool FilterTrianglesWorker::storeIfCurrent(quint64 generation, const std::function<void(FilterCache&)>& store)
{
    QMutexLocker lock(&m_cacheMutex);
    // Comparing and storing under one lock leaves no gap for a reset to slip into. The callback
    // runs with m_cacheMutex held, and that mutex is not recursive: it must work on the cache it
    // is handed and not lock again.
    if (generation != m_generation)
        return false;
    store(m_cache);
    return true;
}

// Keeps the proportions and brings the longer side to 1000: 4000 x 3000 becomes 1000 x 750. A
// photo that already fits comes back unchanged, which process() takes as the sign to use the photo
// as its own sample. The product is formed in 64 bits because a side times 1000 can exceed an int.
QSize FilterTrianglesWorker::sampleSize(const QSize& size)
{
    const int w = size.width(), h = size.height();
    if (w <= SampleSide && h <= SampleSide)
        return size;
    if (w == h)
        return QSize(SampleSide, SampleSide);
    if (w > h)
        return QSize(SampleSide, int(qint64(h) * SampleSide / w));
    return QSize(int(qint64(w) * SampleSide / h), SampleSide);
}

QVector<double> FilterTrianglesWorker::storedTriangles(int detail, bool uniform, const QSize& sourceSize) const
{
    QMutexLocker lock(&m_cacheMutex);
    return m_cache
            .value(listName(uniform), {{QStringLiteral("detail"), detail}, {QStringLiteral("uniform"), uniform}},
                   sourceSize)
            .value<QVector<double>>();
}

// process() passes its cache key as the parameters, so the "size" entry both identifies the stored
// sample and sets its dimensions. A missing or empty size gives a null image, as does a failed
// allocation.
QImage FilterTrianglesWorker::sampleImage(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                          int progressTo)
{
    const QSize size = parameters.value(QStringLiteral("size")).toSize();
    if (size.isEmpty())
        return QImage();
    QImage sample(size, QImage::Format_ARGB32_Premultiplied);
    if (sample.isNull())
        return QImage();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Scale");
    request.setImages(source, sample);
    runKernelRows(&request, QVariantMap(), false, progressFrom, progressTo);
    return sample;
}

// Sums how alike each pixel is to its circular neighbourhood; a low sum makes it a candidate. Two
// tests on the position of the alike pixels then drop specks and thin structures, and a last pass
// keeps local peaks of the response.
std::vector<QPoint> FilterTrianglesWorker::susanCorners(const QImage& edge, int threshold, int limit)
{
    std::vector<QPoint> corners;
    // These three formats hold red in bits 16 to 23 of a 32-bit pixel, where red() looks for it;
    // anything else is converted first.
    const QImage image = edge.format() == QImage::Format_ARGB32_Premultiplied || edge.format() == QImage::Format_ARGB32 ||
                                         edge.format() == QImage::Format_RGB32
                                 ? edge
                                 : edge.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    if (w <= 10 || h <= 10)
        return corners;
    uchar table[513];
    // Similarity by grey difference k, from exp(-(k / 30)^6): 100 at 0, 36 at 30 and 0 at 60, so
    // it acts almost like a switch around 30. Differences of two bytes lie in -255..255, which
    // keeps c[] inside the table.
    for (int k = -256; k <= 256; ++k) {
        const float t = float(k) / 30.0f;
        table[k + 256] = uchar(int(100.0f * std::exp(-(t * t * t * t * t * t))));
    }
    const uchar* c = table + 256;
    std::vector<uchar> grey(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            grey[size_t(y) * size_t(w) + size_t(x)] = uchar(red(line[x]));
    }
    auto at = [&](int x, int y) { return int(grey[size_t(y) * size_t(w) + size_t(x)]); };
    // The 37-pixel circular mask without its centre.
    static const int halfWidths[7] = {1, 2, 3, 3, 3, 2, 1};
    std::vector<int> response(size_t(w) * size_t(h), 0);
    // The mask and the walk below both reach three pixels out, so a margin of five keeps their
    // reads inside the image.
    for (int y = 5; y < h - 5; ++y) {
        for (int x = 5; x < w - 5; ++x) {
            const int centre = at(x, y);
            // The centre's own 100 is counted up front because the mask loops skip it. Summing
            // stops once the threshold is reached, so past the test below n is a complete sum, as
            // the response needs.
            int n = 100;
            for (int dy = -3; dy <= 3 && n < threshold; ++dy) {
                const int hw = halfWidths[dy + 3];
                for (int dx = -hw; dx <= hw; ++dx) {
                    if (dx == 0 && dy == 0)
                        continue;
                    n += c[centre - at(x + dx, y + dy)];
                    if (n >= threshold)
                        break;
                }
            }
            if (n >= threshold)
                continue;
            // (gx, gy) points from the pixel towards the part of the mask that resembles it.
            int gx = 0, gy = 0;
            for (int dy = -3; dy <= 3; ++dy) {
                const int hw = halfWidths[dy + 3];
                for (int dx = -hw; dx <= hw; ++dx) {
                    if (dx == 0 && dy == 0)
                        continue;
                    const int v = c[centre - at(x + dx, y + dy)];
                    gx += v * dx;
                    gy += v * dy;
                }
            }
            // The centre of gravity must lie more than about 0.71 pixel away, its squared distance
            // being above one half. A lone speck resembles nothing around it, has gx = gy = 0 and
            // fails here, which also keeps the divisors below from being zero.
            if (gx * gx + gy * gy <= n * n / 2)
                continue;
            // Walks three pixels towards the alike side, by whole steps on the longer axis and the
            // rounded slope on the other: gravity (200, 100) visits (1, 1), (2, 1) and (3, 2).
            // Needing more than 290 of 300 means the three must nearly equal the centre, so the
            // alike region is solid there.
            int along = 0;
            if (std::abs(gy) < std::abs(gx)) {
                const int s = gx > 0 ? 1 : -1;
                const float slope = float(gy) / float(std::abs(gx));
                for (int k = 1; k <= 3; ++k)
                    along += c[centre - at(x + k * s, y + int(std::lround(float(k) * slope)))];
            } else {
                const int s = gy > 0 ? 1 : -1;
                const float slope = float(gx) / float(std::abs(gy));
                for (int k = 1; k <= 3; ++k)
                    along += c[centre - at(x + int(std::lround(float(k) * slope)), y + k * s)];
            }
            if (along > 290)
                response[size_t(y) * size_t(w) + size_t(x)] = threshold - n;
        }
    }
    // Peaks are taken in row-major order, so once the limit is reached the ones further down the
    // picture are left out.
    for (int y = 0; y < h && int(corners.size()) < limit; ++y) {
        for (int x = 0; x < w && int(corners.size()) < limit; ++x) {
            const int r = response[size_t(y) * size_t(w) + size_t(x)];
            if (r <= 0)
                continue;
            bool peak = true;
            for (int dy = -3; dy <= 3 && peak; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h)
                    continue;
                for (int dx = -3; dx <= 3; ++dx) {
                    const int xx = x + dx;
                    if ((dx == 0 && dy == 0) || xx < 0 || xx >= w)
                        continue;
                    const int other = response[size_t(yy) * size_t(w) + size_t(xx)];
                    // Equal responses need a tie-break, or a plateau would yield several corners
                    // or none. Of two neighbours that both hold 400, the right one loses to the
                    // equal value before it, while the left one survives because a later neighbour
                    // must be strictly greater to beat it.
                    const bool before = dy < 0 || (dy == 0 && dx < 0);
                    if (before ? r <= other : r < other) {
                        peak = false;
                        break;
                    }
                }
            }
            if (peak)
                corners.emplace_back(x, y);
        }
    }
    return corners;
}

// Paints over a copy of the source, so places that no triangle covers keep showing the photo. The
// list holds x and y of three corners per triangle in sample pixels, and an incomplete group at
// its end is ignored.
QImage FilterTrianglesWorker::draw(const QImage& source, const QImage& sample, const QVector<double>& triangles,
                                   bool border, bool rounded) const
{
    QImage picture = source.copy();
    if (picture.isNull())
        return QImage();
    QPainter painter(&picture);
    // Qt 5.15's antialiasing is its high-quality one.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPen white(QBrush(Qt::white), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(white);
    painter.setBrush(Qt::NoBrush);
    // The sample's last column and row fall on the source's right and bottom edges.
    const double sx = sample.width() > 1 ? double(source.width()) / (sample.width() - 1) : 1.0;
    // A source 3000 high with a sample of 750 rows gives 3000 / 749, so row 749 lands on 3000. The
    // other branch avoids dividing by zero for a single row.
    const double sy = sample.height() > 1 ? double(source.height()) / (sample.height() - 1) : 1.0;
    const int sw = sample.width(), sh = sample.height();
    for (int i = 0; i + 5 < triangles.size(); i += 6) {
        const double* t = triangles.constData() + i;
        const double mx = (t[0] + t[2] + t[4]) / 3, my = (t[1] + t[3] + t[5]) / 3;
        int cx, cy;
        // Chooses the sample pixel that gives the colour: a centre at 10.67 reads pixel 11 when
        // rounded and 10 when truncated. The bounds of 1e9 come first because converting a value
        // outside int's range is undefined.
        if (rounded) {
            cx = int(std::lround(std::clamp(mx, -1e9, 1e9)));
            cy = int(std::lround(std::clamp(my, -1e9, 1e9)));
        } else {
            cx = int(std::clamp(float(mx), -1e9f, 1e9f));
            cy = int(std::clamp(float(my), -1e9f, 1e9f));
        }
        // A stored list from another picture never reads outside the sample.
        cx = std::clamp(cx, 0, sw - 1);
        cy = std::clamp(cy, 0, sh - 1);
        const quint32 p = reinterpret_cast<const quint32*>(sample.constScanLine(cy))[cx];
        const QColor colour(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), 255);
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        // Without a border the outline takes the fill's colour in a one-pixel line (width 0 is a
        // cosmetic pen in Qt). It covers the antialiased seams between neighbours, through which
        // the photo would show.
        if (border)
            painter.setPen(white);
        else
            painter.setPen(QPen(QBrush(colour), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        QPainterPath path;
        path.moveTo(t[0] * sx, t[1] * sy);
        path.lineTo(t[2] * sx, t[3] * sy);
        path.lineTo(t[4] * sx, t[5] * sy);
        painter.drawPath(path);
    }
    painter.end();
    return picture;
}

// Gives a null image when a stage fails or memory runs out, and a transparent picture of the
// photo's size when the run is cancelled.
QImage FilterTrianglesWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                                  ? image
                                  : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    const int detail = StoredValue::integer(parameters, "detail", 0, -1000000, 1000000);
    const bool border = parameters.value(QStringLiteral("border")).toBool();
    const bool uniform = parameters.value(QStringLiteral("uniform")).toBool();
    const bool edgeOnly = parameters.value(QStringLiteral("edge")).toBool();

    QImage placeholder(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (placeholder.isNull())
        return QImage();
    placeholder.fill(0);

    // The weights are relative shares of the progress range. Names and indices must match the
    // range() calls below: uniform mode opens one "lloyd" step, the other mode five numbered ones.
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("sample", 9);
    plan.addStep("edge", 59);
    plan.addStep("corner", 45);
    if (uniform)
        plan.addStep("lloyd", 600);
    else
        plan.addNumberedSteps("lloyd", 5, 600);
    plan.addStep("draw", 240);
    plan.update();

    const QSize sourceSize = source.size();
    auto check = [this]() {
        if (isCanceled())
            throw Cancelled();
    };
    auto range = [&](const QByteArray& name, int index = -1) {
        const auto r = plan.beginStep(name, index);
        return std::make_pair(int(r.first), int(r.second));
    };

    // Has to be read before the first stage. Read later, it could already include a reset that
    // happened during the run, and results for the old picture would pass as current.
    quint64 generation;
    {
        QMutexLocker lock(&m_cacheMutex);
        generation = m_generation;
    }
    std::unique_ptr<DelaunayMesh> mesh;
    try {
        // Sample.
        QImage sample = source;
        const QSize target = sampleSize(sourceSize);
        const auto sampleRange = range("sample");
        // When the photo fits the limit, sample stays the source itself and the cache is left out.
        if (target != sourceSize) {
            const QVariantMap key{{QStringLiteral("size"), target}};
            {
                QMutexLocker lock(&m_cacheMutex);
                sample = m_cache.image(QStringLiteral("sample"), key, sourceSize);
            }
            if (sample.isNull()) {
                sample = sampleImage(source, key, sampleRange.first, sampleRange.second);
                if (sample.isNull())
                    return QImage();
                check();
                storeIfCurrent(generation, [&](FilterCache& cache) {
                    cache.setImage(QStringLiteral("sample"), 0, key, sample, sourceSize);
                });
            }
        }
        setProgress(sampleRange.second);
        check();

        // Edges, light on dark.
        const QVariantMap edgeKey{{QStringLiteral("reverse"), true}};
        QImage edge;
        {
            QMutexLocker lock(&m_cacheMutex);
            edge = m_cache.image(QStringLiteral("edge"), edgeKey, sourceSize);
        }
        const auto edgeRange = range("edge");
        if (edge.isNull()) {
            FilterCannyEdgeWorker canny;
            // The edge worker borrows this worker's controller for the length of its run. check()
            // comes before the null test, so a cancelled edge run ends as cancelled and not as a
            // failure.
            canny.setController(controller());
            edge = canny.process(sample, edgeKey, edgeRange.first, edgeRange.second);
            canny.setController(nullptr);
            check();
            if (edge.isNull())
                return QImage();
            storeIfCurrent(generation, [&](FilterCache& cache) {
                cache.setImage(QStringLiteral("edge"), 1, edgeKey, edge, sourceSize);
            });
        }
        setProgress(edgeRange.second);
        if (edgeOnly)
            return edge;
        check();

        // A list kept from an earlier run only needs drawing.
        const QVariantMap listKey{{QStringLiteral("detail"), detail}, {QStringLiteral("uniform"), uniform}};
        QVector<double> stored;
        {
            QMutexLocker lock(&m_cacheMutex);
            stored = m_cache.value(listName(uniform), listKey, sourceSize).value<QVector<double>>();
        }
        // The corner positions depend on detail and uniform but not on border, which is why the
        // key leaves border out and a changed border ends up here.
        if (!stored.isEmpty())
            return draw(source, sample, stored, border, true);

        ++m_meshRuns;
        const auto cornerRange = range("corner");
        const std::vector<QPoint> corners = susanCorners(edge, CornerThreshold, CornerLimit);
        setProgress(cornerRange.second);
        check();

        const int w = sample.width(), h = sample.height();
        // Encoding 7 is the float raster that LloydRelax::setWeightImage accepts. The 0.1 gives
        // flat areas a small weight, so cells far from edges still have a mass and a centroid. A
        // full edge pixel weighs 255.1 and a corner 10000, about 39 times as much.
        OGF::Image weight(7, w, h);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(edge.constScanLine(std::min(y, edge.height() - 1)));
            auto* out = reinterpret_cast<float*>(weight.pixel(0, y));
            for (int x = 0; x < w; ++x)
                out[x] = float(red(line[std::min(x, edge.width() - 1)])) + 0.1f;
        }
        for (const QPoint& p : corners)
            *reinterpret_cast<float*>(weight.pixel(p.x(), p.y())) = 10000.0f;

        // Seeds: the sample's corners and a fixed random set, so equal settings give equal meshes.
        mesh.reset(new DelaunayMesh);
        {
            OGF::DelaunayShewchuk front;
            front.setMesh(mesh.get());
            front.beginInsert();
            // These four points are needed for more than coverage: LloydRelax takes its clip
            // rectangle from the largest vertex coordinates, so they set it to w - 1 by h - 1.
            front.addVertex(0, 0);
            front.addVertex(0, h - 1);
            front.addVertex(w - 1, 0);
            front.addVertex(w - 1, h - 1);
            // Must precede the random points and run on the thread that relaxes the mesh: the
            // generator's state is per thread, and later cell splits draw their angles from the
            // same sequence.
            OGF::seedRandom(9999);
            const int n = !uniform ? 300 : detail == 0 ? 600 : detail == 1 ? 2000 : 4000;
            for (int i = 0; i < n; ++i) {
                const double x = double(OGF::nextRandom()) / 32767.0 * (w - 1);
                const double y = double(OGF::nextRandom()) / 32767.0 * (h - 1);
                front.addVertex(x, y);
            }
            front.endInsert();
        }
        check();

        const int L = detail == 0 ? 20 : detail == 2 ? 50 : 40;
        const int B = detail == 0 ? 3000 : detail == 2 ? 15000 : 9000;
        try {
            if (uniform) {
                const auto r = range("lloyd");
                OGF::relaxMesh(mesh.get(), this, r.first, r.second, 2, nullptr, 1e30, 10000);
            } else {
                // The third round is the one that adds points: at detail 0 it grows the 304 seeds
                // towards 3000, splitting cells with a mass of 1000 or more. The rounds around it
                // even out the spacing.
                const Relaxation steps[5] = {{L, true, 1e30, 10000},
                                             {20, true, 1e30, 10000},
                                             {L, true, 1000, B},
                                             {10, true, 1e30, 10000},
                                             {5, true, 1e30, 10000}};
                for (int i = 0; i < 5; ++i) {
                    const auto r = range("lloyd", i);
                    OGF::relaxMesh(mesh.get(), this, r.first, r.second, steps[i].iterations, &weight,
                                   steps[i].threshold, steps[i].budget);
                }
            }
        } catch (const OGF::RelaxCancelled&) {
            // Turned into Cancelled so that a stop during relaxation leaves through the same
            // handler as the other check points.
            throw Cancelled();
        }

        const auto drawRange = range("draw");
        QVector<double> list;
        list.reserve(int(mesh->triangles.size() * 6));
        for (const MeshTriangle* t : mesh->triangles)
            for (const MeshVertex* v : t->corners) {
                list.append(v->x);
                list.append(v->y);
            }
        const QImage picture = draw(source, sample, list, border, false);
        setProgress(drawRange.second);
        // Kept in sample pixels, the form draw() expects when a later run reads the list back.
        storeIfCurrent(generation, [&](FilterCache& cache) {
            cache.setValue(listName(uniform), 2, listKey, QVariant::fromValue(list), sourceSize);
        });
        mesh.reset();
        setProgress(progressTo);
        return picture;
    } catch (const Cancelled&) {
        setProgress(progressTo);
        return placeholder;
    } catch (const std::bad_alloc&) {
        // Out of memory part way: no picture rather than a half-made one.
        return QImage();
    }
}
