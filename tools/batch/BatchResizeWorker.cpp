/*
 * Works out the target size of an image from the resize parameters and scales the image to it.
 * targetSize() is pure arithmetic shared with the list model; processImage() applies it and hands
 * the scaling to m_scaleWorker as a filter step.
 */
#include "tools/batch/BatchResizeWorker.h"

#include "editor/core/ActionProperty.h"
#include "editor/filter/FilterScaleWorker.h"
#include "image/Image.h"

#include <cmath>

// One scaler serves all images of this worker and is deleted with it.
BatchResizeWorker::BatchResizeWorker() : m_scaleWorker(new FilterScaleWorker) {}

BatchResizeWorker::~BatchResizeWorker()
{
    delete m_scaleWorker;
}

// Returns an invalid size for an empty source and the source size for an unknown axis. fill may be
// null; it becomes true for the size axis without stretch.
QSize BatchResizeWorker::targetSize(const QVariantMap& p, const QSize& s, bool* fill)
{
    if (fill)
        *fill = false;
    const bool enlargement = p.value(QStringLiteral("enlargement")).toBool();
    const QString axis = p.value(QStringLiteral("axis")).toString();
    const int length = qBound(1, p.value(QStringLiteral("length")).toInt(), 32767);
    if (s.width() <= 0 || s.height() <= 0)
        return QSize();
    auto byWidth = [&](int l) {
        if (!enlargement && l > s.width())
            return s;
        // The product is 64-bit because it can exceed int. 4000 x 3000 at width 640 gives 480; a
        // very flat image would give 0 and is raised to 1.
        const qint64 h = qMin<qint64>(qint64(l) * s.height() / s.width(), 32767);
        return QSize(l, qMax<int>(1, int(h)));
    };
    auto byHeight = [&](int l) {
        if (!enlargement && l > s.height())
            return s;
        const qint64 w = qMin<qint64>(qint64(l) * s.width() / s.height(), 32767);
        return QSize(qMax<int>(1, int(w)), l);
    };
    if (axis == QLatin1String("ratio")) {
        const int r = qBound(1, p.value(QStringLiteral("ratio")).toInt(), 100);
        // Ratio is capped at 100, so this branch cannot enlarge and needs no check. 1001 pixels at
        // 50 percent round to 501.
        const int w = int(std::lround(double(s.width()) * r / 100.0));
        const int h = int(std::lround(double(s.height()) * r / 100.0));
        return QSize(qMax(1, w), qMax(1, h));
    }
    if (axis == QLatin1String("size")) {
        const int w = qBound(1, p.value(QStringLiteral("width")).toInt(), 32767);
        const int h = qBound(1, p.value(QStringLiteral("height")).toInt(), 32767);
        if (!p.value(QStringLiteral("stretch")).toBool() && fill)
            *fill = true;
        QSize result(w, h);
        if ((w > s.width() || h > s.height()) && !enlargement) {
            // Shrinks the requested box to fit the source while keeping the box's own proportions:
            // 1280 x 800 for an 800 x 600 image becomes 800 x 500.
            result.scale(s, Qt::KeepAspectRatio);
            result = QSize(qMax(1, result.width()), qMax(1, result.height()));
        }
        return result;
    }
    // A square image takes the other branch, with the same result.
    if (axis == QLatin1String("longer"))
        return s.width() > s.height() ? byWidth(length) : byHeight(length);
    if (axis == QLatin1String("shorter"))
        return s.width() <= s.height() ? byWidth(length) : byHeight(length);
    if (axis == QLatin1String("width"))
        return byWidth(length);
    if (axis == QLatin1String("height"))
        return byHeight(length);
    return s;
}

int BatchResizeWorker::processImage(IMG::Image& image, const QVariantMap& parameters)
{
    bool fill = false;
    const QSize size = targetSize(parameters, image.size(), &fill);
    if (!size.isValid())
        return InvalidParameters;
    ActionProperty step(QStringLiteral("BatchResize"), QVariantMap());
    step[QStringLiteral("size")] = size;
    // Without stretch, the step asks for "fill" at exactly this size.
    step[QStringLiteral("scaleMode")] = fill ? QStringLiteral("fill") : QStringLiteral("stretch");
    step[QStringLiteral("interpolation")] = parameters.value(QStringLiteral("interpolation"));
    const QImage result = runFilterStep(m_scaleWorker, image.image(), step);
    if (result.isNull())
        return OperationFailed;
    image.setImage(result);
    return NoFailure;
}
