#include "editor/lines/AlphaMatte.h"

#include "common/shell/Resources.h"
#include "editor/filter/SmoothScale.h"
#include "editor/filter/TensorInterpreter.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr int ModelSide = 384;

} // namespace

std::vector<float> mattingInput(const QImage& source, const QSize& size)
{
    if (source.isNull() || size.isEmpty())
        return {};
    // The reduction reads the whole photo: banded, on the tables Qt's smooth scaling uses.
    const QImage scaled = smoothScaled(source.convertToFormat(QImage::Format_ARGB32_Premultiplied), size);
    std::vector<float> input(size_t(size.width()) * size.height() * 4);
    float* out = input.data();
    for (int y = 0; y < scaled.height(); ++y) {
        const uchar* row = scaled.constScanLine(y);
        for (int x = 0; x < scaled.width(); ++x, out += 4) {
            // Bytes in memory order: blue, green, red for this format.
            const uchar* p = row + x * 4;
            out[0] = (p[0] / 255.0f - 0.485f) / 0.229f;
            out[1] = (p[1] / 255.0f - 0.456f) / 0.224f;
            out[2] = (p[2] / 255.0f - 0.406f) / 0.225f;
            out[3] = 1.0f;
        }
    }
    return input;
}

QImage matteFromOutput(const float* values, const QSize& size, const QSize& target)
{
    if (!values || size.isEmpty())
        return QImage();
    // Opaque grey: the premultiplied and the straight pixels are the same bits.
    QImage matte(size, QImage::Format_ARGB32_Premultiplied);
    if (matte.isNull())
        return QImage();
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(matte.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const float a = values[qint64(y) * size.width() + x];
            // Half away from zero; NaN counts as background.
            const float level = std::isnan(a) ? 0.0f : std::round(a * 255.0f);
            const int g = int(std::clamp(level, 0.0f, 255.0f));
            row[x] = qRgb(g, g, g);
        }
    }
    // The enlargement writes the whole photo once, in bands; its pixels stay opaque.
    QImage out = smoothScaled(matte, target);
    out.reinterpretAsFormat(QImage::Format_ARGB32);
    return out;
}

const char* const AlphaMatteModelPath = ":/res/filter/tensorflow/deep_image_matting.tflite";

QImage alphaMatte(const QImage& source)
{
    const std::optional<QByteArray> model =
        TensorInterpreter::readModelFile(toResourceUrl(QString::fromLatin1(AlphaMatteModelPath)));
    if (!model)
        return source.copy();
    std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(*model);
    if (!interpreter)
        return QImage();
    if (!interpreter->resizeInputTensor(0, {1, ModelSide, ModelSide, 4}) || !interpreter->allocateTensors())
        return QImage();
    const std::vector<int> shape = interpreter->inputShape(0);
    if (shape.size() != 4 || shape[3] != 4 || shape[1] <= 0 || shape[2] <= 0 || shape[1] > 4096 || shape[2] > 4096)
        return QImage();
    const QSize modelSize(shape[2], shape[1]);
    const std::vector<float> input = mattingInput(source, modelSize);
    float* tensor = interpreter->inputData(0);
    if (!tensor || input.empty())
        return QImage();
    std::copy(input.begin(), input.end(), tensor);
    interpreter->setThreadCount(QThread::idealThreadCount());
    if (!interpreter->invoke())
        return QImage();
    // A model whose output is not one value per input pixel is outside the design.
    if (!interpreter->outputData(0) || interpreter->outputCount(0) != qint64(modelSize.width()) * modelSize.height())
        return QImage();
    return matteFromOutput(interpreter->outputData(0), modelSize, source.size());
}
