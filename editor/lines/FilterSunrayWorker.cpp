#include "editor/lines/FilterSunrayWorker.h"

#include "common/shell/Resources.h"

#include <QFile>

#include <algorithm>

const char* const FilterSunrayWorker::ModelPath = ":/res/filter/tensorflow/deeplabv3_257_mv_gpu.tflite";

FilterSunrayWorker::FilterSunrayWorker() = default;

QImage FilterSunrayWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return segmentationMask(image);
}

QImage FilterSunrayWorker::segmentationMask(const QImage& source)
{
    QFile file(toResourceUrl(QString::fromLatin1(ModelPath)));
    if (!file.open(QIODevice::ReadOnly))
        return source.copy();
    const QByteArray model = file.readAll();
    file.close();
    QSize inputSize;
    std::vector<float> scores;
    if (!runModel(model, source, &inputSize, &scores))
        return QImage();
    return backgroundMask(scores.data(), inputSize.width(), inputSize.height(), source.size());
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
    mask.fill(0xff000000u);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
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
            if (best == 0)
                line[x] = 0xffffffffu;
        }
    }
    return mask.scaled(sourceSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool FilterSunrayWorker::runModel(const QByteArray& model, const QImage&, QSize*, std::vector<float>*)
{
    // No TensorFlow Lite runtime is packaged for this platform, so no interpreter can be built
    // from the model: the caller answers with an empty image, as for any unbuildable model.
    Q_UNUSED(model)
    return false;
}
