#include "editor/lines/FilterSunrayWorker.h"

#include "common/shell/Resources.h"
#include "editor/filter/TensorInterpreter.h"
#include "imageworker/ImageAllocation.h"
#include "imageworker/ThreadUtil.h"

#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// The cell under each target pixel's centre, exactly (the fixed-point steps of Qt's fast scaling
// drift by a pixel on some sizes). A target row on the same cell row as the one before is copied
// whole, so a photo-sized stretch of a small mask costs little more than writing it.
QImage stretchNearest(const QImage& mask, const QSize& size)
{
    if (size.isEmpty())
        return QImage();
    if (size == mask.size())
        return mask;
    QImage out = newWorkImage(size, QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const qint64 w = mask.width(), h = mask.height();
    std::vector<int> columns(size_t(size.width()));
    for (int x = 0; x < size.width(); ++x)
        columns[size_t(x)] = int((2 * qint64(x) + 1) * w / (2 * qint64(size.width())));
    // Row bands in parallel: writing a photo-sized mask is most of the cost.
    uchar* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const int width = size.width(), height = size.height();
    ThreadUtil::runBands(height, [&](int first, int end) {
        int previous = -1;
        for (int y = first; y < end; ++y) {
            const int row = int((2 * qint64(y) + 1) * h / (2 * qint64(height)));
            auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
            if (row == previous) {
                std::memcpy(line, bits + (y - 1) * stride, size_t(width) * 4);
                continue;
            }
            const auto* in = reinterpret_cast<const QRgb*>(mask.constScanLine(row));
            for (int x = 0; x < width; ++x)
                line[x] = in[columns[size_t(x)]];
            previous = row;
        }
    });
    return out;
}

} // namespace

const char* const FilterSunrayWorker::ModelPath = ":/res/filter/tensorflow/deeplabv3_257_mv_gpu.tflite";

FilterSunrayWorker::FilterSunrayWorker() = default;

QImage FilterSunrayWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return segmentationMask(image);
}

QImage FilterSunrayWorker::segmentationMask(const QImage& source)
{
    const std::optional<QByteArray> model = TensorInterpreter::readModelFile(toResourceUrl(QString::fromLatin1(ModelPath)));
    if (!model)
        return source.copy();
    // Built again on every run: two pages running at once share nothing.
    std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(*model);
    if (!interpreter)
        return QImage();
    interpreter->setUseNnapi(false);
    if (!interpreter->allocateTensors())
        return QImage();
    const std::vector<int> in = interpreter->inputShape(0);
    const std::vector<int> out = interpreter->outputShape(0);
    // Float [1, H, W, 3] in, float [1, H, W, 21] out; the scores are read only when all of them are there.
    if (in.size() != 4 || in[0] != 1 || in[3] != 3 || in[1] < 1 || in[2] < 1 || in[1] > 4096 || in[2] > 4096)
        return QImage();
    const int height = in[1], width = in[2];
    if (out != std::vector<int>{1, height, width, ClassCount} ||
        interpreter->outputCount(0) != qint64(width) * height * ClassCount)
        return QImage();
    float* tensor = interpreter->inputData(0);
    if (!tensor || !interpreter->outputData(0))
        return QImage();
    const std::vector<float> input = modelInput(source, width, height);
    if (input.size() != size_t(width) * size_t(height) * 3)
        return QImage();
    std::copy(input.begin(), input.end(), tensor);
    interpreter->setThreadCount(QThread::idealThreadCount());
    if (!interpreter->invoke())
        return QImage();
    return backgroundMask(interpreter->outputData(0), width, height, source.size());
}

std::vector<float> FilterSunrayWorker::modelInput(const QImage& source, int width, int height)
{
    std::vector<float> input;
    if (source.isNull() || width < 1 || height < 1)
        return input;
    const QImage scaled = source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    input.reserve(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const uchar* line = scaled.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c)
                input.push_back((float(line[x * 4 + c]) - 127.5f) / 127.5f);
        }
    }
    return input;
}

QImage FilterSunrayWorker::backgroundMask(const float* scores, int width, int height, const QSize& sourceSize)
{
    if (!scores || width < 1 || height < 1)
        return QImage();
    QImage mask(width, height, QImage::Format_ARGB32);
    if (mask.isNull())
        return QImage();
    uchar* bits = mask.bits();
    const qsizetype stride = mask.bytesPerLine();
    ThreadUtil::runBands(height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
            for (int x = 0; x < width; ++x) {
                const float* pixel = scores + (size_t(y) * size_t(width) + size_t(x)) * ClassCount;
                // Only a score above 0 wins, and a tie keeps the lower class.
                int best = -1;
                float max = 0.0f;
                for (int k = 0; k < ClassCount; ++k) {
                    if (pixel[k] > max) {
                        max = pixel[k];
                        best = k;
                    }
                }
                line[x] = best == 0 ? 0xffffffffu : 0xff000000u;
            }
        }
    });
    return stretchNearest(mask, sourceSize);
}
