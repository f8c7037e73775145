/*
 * Turns a photo into painted dots in three steps: scale to a working picture, relax a stippler on
 * it until its dots almost stop moving, and paint the dots at full size. A run takes the cached
 * picture, engine and count under the mutex, works on them without holding it, and stores them
 * back together. When the cache holds an engine, the first two steps are skipped and only the
 * painting parameters matter. resetCache must therefore come first for a new photo, detail or
 * overlap setting to take effect.
 */
#include "editor/artistic/FilterStippleWorker.h"

#include "editor/kernels/Stippler.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WeightedStepPlan.h"

#include <QPainter>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int WorkingSide = 1024;
// The area of 1024 x 768, for which dotCount gives exactly the BaseCounts entry.
constexpr double BaseArea = 786432.0;
constexpr quint32 BaseCounts[3] = {10000, 20000, 40000};

// A stored number within the page's range; NaN and infinities read as 0, what is missing keeps
// the page's default.
double storedValue(const QVariantMap& parameters, const char* key, double fallback, double low, double high)
{
    const QVariant value = parameters.value(QLatin1String(key));
    if (!value.isValid())
        return fallback;
    // NaN turns into 0 first and then into the low bound, so a NaN radius becomes 1.
    const double v = value.toDouble();
    return std::clamp(std::isfinite(v) ? v : 0.0, low, high);
}

bool storedBool(const QVariantMap& parameters, const char* key, bool fallback)
{
    const QVariant value = parameters.value(QLatin1String(key));
    return value.isValid() ? value.toBool() : fallback;
}

int detailOf(const QVariantMap& parameters)
{
    // The page only offers 0, 1 and 2; other stored levels take the nearest one.
    return int(storedValue(parameters, "detail", 1, 0, 2));
}

} // namespace

FilterStippleWorker::FilterStippleWorker() = default;

FilterStippleWorker::~FilterStippleWorker()
{
    m_engine.reset();
    m_working = QImage();
}

void FilterStippleWorker::resetCache(const QVariant&)
{
    QMutexLocker lock(&m_cacheMutex);
    m_engine.reset();
    m_working = QImage();
    // Tells a run that took its references before this reset not to store them back.
    ++m_generation;
}

quint32 FilterStippleWorker::currentDotCount() const
{
    QMutexLocker lock(&m_cacheMutex);
    return m_count;
}

QImage FilterStippleWorker::workingImage() const
{
    QMutexLocker lock(&m_cacheMutex);
    return m_working;
}

// The pointer is borrowed and the lock ends with the call: it stays valid only while the cache or
// a run still owns the engine.
const IStippler* FilterStippleWorker::engine() const
{
    QMutexLocker lock(&m_cacheMutex);
    return m_engine.get();
}

// Two straight pieces that meet at 50: radius 1 gives 0.51, 50 gives 1, 75 gives 2 and 100 gives
// 3.
double FilterStippleWorker::sizeFactor(int radius)
{
    return radius <= 50 ? radius / 100.0 + 0.5 : (radius - 50) / 25.0 + 1;
}

bool FilterStippleWorker::hasEngine() const
{
    QMutexLocker lock(&m_cacheMutex);
    return bool(m_engine);
}

// Only the longer side is brought to 1024 and the other follows in proportion: 4000 x 3000 becomes
// 1024 x 768, and a 10000 x 3 strip becomes 1024 x 1, as its 0.307 rounds to 0. Smaller photos
// keep their size.
QSize FilterStippleWorker::workingSize(const QSize& size)
{
    const int w = size.width(), h = size.height();
    // A long thin photo keeps at least one row or column.
    if (w > h && w > WorkingSide)
        return QSize(WorkingSide, std::max(1, qRound(h / (w / double(WorkingSide)))));
    if (h >= w && h > WorkingSide)
        return QSize(std::max(1, qRound(w / (h / double(WorkingSide)))), WorkingSide);
    return size;
}

quint32 FilterStippleWorker::dotCount(const QSize& working, int detail)
{
    const quint32 base = BaseCounts[std::clamp(detail, 0, 2)];
    auto n = quint32(base * (double(working.width()) * double(working.height()) / BaseArea));
    // Cut down to whole thousands, at least 1000, so process can split the dots into full rows of
    // 200: 1024 x 683 at detail 1 gives 17786, then 17000.
    n -= n % 1000;
    return n == 0 ? 1000 : n;
}

QImage FilterStippleWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                                  ? image
                                  : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    const bool useOverlap = storedBool(parameters, "useoverlap", false);
    const int detail = detailOf(parameters);

    WeightedStepPlan plan(progressFrom, progressTo);
    plan.build({{"scale", 50}, {"make", 1581}, {"draw", 135}});

    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();

    QImage working;
    std::shared_ptr<IStippler> engine;
    quint32 n = 0;
    quint64 generation;
    {
        // The shared pointer taken here keeps the engine alive even if a reset clears the cache
        // during this run.
        QMutexLocker lock(&m_cacheMutex);
        working = m_working;
        engine = m_engine;
        n = m_count;
        generation = m_generation;
    }

    const auto scaleRange = plan.beginStep("scale");
    if (working.isNull()) {
        const QSize target = workingSize(source.size());
        if (target == source.size()) {
            working = source.copy();
        } else {
            working = QImage(target, QImage::Format_ARGB32_Premultiplied);
            if (working.isNull())
                return QImage();
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("Scale");
            request.setImages(source, working);
            runKernelRows(&request, QVariantMap(), false, int(scaleRange.first), int(scaleRange.second));
            // A cancelled scale leaves the working picture unfilled: nothing to stipple or keep.
            if (isCanceled())
                return QImage();
        }
        // An arrangement belongs to the picture it was relaxed on, so a new working picture drops
        // it.
        engine.reset();
    }
    // A cached arrangement keeps the count it was relaxed with: painting reads that many dots.
    if (!engine)
        n = dotCount(working.size(), detail);

    StippleSettings settings;
    settings.image = working;
    settings.count = n;
    settings.noOverlap = !useOverlap;
    settings.supersampling = 1;

    qsrand(uint(QTime::currentTime().elapsed()));

    if (engine) {
        plan.removeStep("make", true);
    } else {
        auto stippler = std::make_shared<Stippler>(settings);
        const auto makeRange = plan.beginStep("make");
        const double m0 = makeRange.first, m1 = makeRange.second;
        int progress = int(m0);
        float first = 0, previous = 100;
        // Every row of the dummy picture stands for 200 consecutive cells.
        QImage cells(200, int(n / 200), QImage::Format_ARGB32_Premultiplied);
        const QVariantMap band{{QStringLiteral("handle"), QVariant::fromValue(static_cast<void*>(stippler.get()))}};
        float d;
        // Each round builds the cells before the bands use them and reads the displacement after;
        // the loop ends once that is 0.1 or less.
        do {
            stippler->buildCells();
            if (!cells.isNull()) {
                FilterThreadWorkerReq request;
                request.name = QStringLiteral("Stipple");
                // Supplies rows for the bands to split, 100 for 20000 dots; the stippler itself
                // travels in the handle.
                request.setImages(cells, cells);
                runKernelRows(&request, band, true, progress, progress);
            }
            d = stippler->displacement();
            // Only a new smallest movement counts, so progress never runs back when a round moves
            // the dots further than the last. With a first value of 10.1, a movement of 5.1 stands
            // at about 50 %.
            if (previous > d) {
                previous = d;
                if (first == 0)
                    first = d;
                if (d > 0.1f) {
                    // 10 % to 90 % of the step as the movement falls from its first value to 0.1.
                    int q = int((first - d) * 80 / (first - 0.1f) + 10);
                    q = std::min(int(q * (m1 - m0) / 100 + m0), int(m1));
                    if (q != progress) {
                        progress = q;
                        setProgress(progress);
                    }
                }
            }
        } while (d > 0.1f);
        engine = stippler;
        setProgress(int(m1));
    }
    // A cancelled relaxation stopped part way, perhaps before any cell moved: the next run
    // relaxes anew rather than repainting that.
    if (!isCanceled()) {
        QMutexLocker lock(&m_cacheMutex);
        // After a reset in between, this run still paints its own arrangement but leaves the cache
        // alone.
        if (generation == m_generation) {
            m_working = working;
            m_engine = engine;
            m_count = n;
        }
    }

    const auto drawRange = plan.beginStep("draw");
    paintDots(&result, *engine, n, working.size(), parameters, drawRange.first, drawRange.second);
    setProgress(int(drawRange.second));
    return result;
}

void FilterStippleWorker::paintDots(QImage* result, const IStippler& engine, quint32 n, const QSize& working,
                                    const QVariantMap& parameters, double from, double to)
{
    const int r = int(storedValue(parameters, "radius", 50, 1, 100));
    const bool useColor = storedBool(parameters, "usecolor", true);
    const bool fixedRadius = storedBool(parameters, "fixedradius", false);
    // The buffer has room for n dots, so n must be the count the engine was made with.
    std::vector<StippleDot> dots(n);
    engine.exportDots(dots.data());

    result->fill(0xffffffffu);
    QPainter painter(result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QPen pen(Qt::black, 1, Qt::SolidLine);
    QBrush brush(Qt::black, Qt::SolidPattern);
    painter.setPen(pen);
    painter.setBrush(brush);

    const int w = working.width(), h = working.height();
    const double W = result->width(), H = result->height();
    const double g = sizeFactor(r);
    // One radius for all dots, in working pixels, smaller as the count grows: 20000 dots on 1024 x
    // 768 give about 1.22.
    const double fixed = 8000.0 / n * std::min(w, h) / 126 * 0.5;
    // The pattern spans slightly more than the picture.
    const double fx = (W + W * 2 / 960) / w, fy = (H + H * 2 / 540) / h;
    const int limit = w / 2;
    // The largest radius below half the working width; it stays 0 when no dot qualifies.
    float ordinary = 0;
    for (const StippleDot& dot : dots)
        if (dot.radius < limit && dot.radius > ordinary)
            ordinary = dot.radius;

    const int p0 = int(from), p1 = int(to);
    int progress = p0;
    for (quint32 i = 0; i < n; ++i) {
        const StippleDot& dot = dots[i];
        // Dots without a size are skipped along with their progress; process reports the end value
        // itself.
        if (dot.radius > 0) {
            // A border cell that ran away gets half the largest ordinary size.
            const double drawn = dot.radius > limit ? ordinary * g * 0.5 : g * (fixedRadius ? fixed : dot.radius);
            if (useColor) {
                const QColor colour(dot.red, dot.green, dot.blue, 255);
                pen.setColor(colour);
                brush.setColor(colour);
                painter.setPen(pen);
                painter.setBrush(brush);
            }
            // Position and radii go from working pixels to photo pixels, each axis with its own
            // factor, so a dot can be slightly oval.
            painter.drawEllipse(QPointF(fx * dot.x, fy * dot.y), drawn * fx, drawn * fy);
            const int now = int(p0 + qint64(p1 - p0) * qint64(i + 1) / qint64(n));
            if (now != progress) {
                progress = now;
                setProgress(progress);
            }
        }
    }
}
