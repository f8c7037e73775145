/*
 * Repaints a photo in the style of a picture with a TensorFlow Lite model. process resolves the
 * style's files, squeezes the photo into a square, lays a faint random mosaic of the style's tiles
 * over it, runs the model and stretches the output back to the photo's size. An unusable style
 * returns a copy of the photo, while a failed model run returns an empty image. Files are opened
 * through openPath or toResourceUrl where a resource path may be redirected.
 */
#include "editor/workers/FilterArtisticSTWorker.h"

#include "common/shell/Resources.h"
#include "editor/filter/SmoothScale.h"
#include "editor/filter/TensorInterpreter.h"
#include "image/Image.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

const char* const FilterArtisticSTWorker::ModelPath = ":/res/filter/tensorflow/arbitrary_style_transfer.tflite";

namespace {

// Resource paths go through the external resource folder when one is set.
QString openPath(const QString& path)
{
    return path.startsWith(QLatin1Char(':')) ? toResourceUrl(path) : path;
}

QImage loadPicture(const QString& path)
{
    // The pixel budget limits what a style or tile file may decode to; a failed load gives a null
    // image, which callers test for.
    IMG::Image picture;
    if (!picture.load(openPath(path), FilterArtisticSTWorker::MaximumPicturePixels, 0))
        return QImage();
    return picture.image();
}

// Three floats per pixel, red, green, blue as 0..255, rows in order.
void writePixels(const QImage& image, float* out)
{
    // Rows are read as QRgb, so the image must have a 32-bit format, and out needs room for width
    // x height x 3 floats; nothing is checked here.
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x, out += 3) {
            out[0] = float(qRed(row[x]));
            out[1] = float(qGreen(row[x]));
            out[2] = float(qBlue(row[x]));
        }
    }
}

// Rounded and clamped, NaN reading 0: an unbounded model output never wraps round.
int channel(float v)
{
    // NaN has to be caught first, because std::clamp would let it through and lround has no
    // defined result for it.
    if (std::isnan(v))
        return 0;
    return int(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

} // namespace

FilterArtisticSTWorker::FilterArtisticSTWorker() = default;

QString FilterArtisticSTWorker::styleImagePath(const QString& style)
{
    if (style.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        return style.left(style.size() - 4) + QLatin1String(".jpg");
    return style;
}

int FilterArtisticSTWorker::styleTileCount(const QString& styleImage)
{
    if (styleImage.size() < 4)
        return 0;
    QList<IniSection> sections;
    // The ".ini" is found by swapping the last four characters, so the path is expected to end in
    // a dot and three letters. A missing or non-numeric "num" gives 0, which turns the texture
    // off.
    readIniFile(styleImage.left(styleImage.size() - 4) + QLatin1String(".ini"), &sections);
    if (sections.isEmpty())
        return 0;
    return sections.first().second.value(QStringLiteral("num")).toInt();
}

void FilterArtisticSTWorker::buildStyleTexture(QImage& texture, const QString& styleImage, int count)
{
    // A count of 0 would also make the modulo below divide by zero.
    if (count <= 0 || texture.isNull() || styleImage.size() < 4)
        return;
    const QString base = styleImage.left(styleImage.size() - 4);
    // Numbers are padded to two digits: tile 7 of "oil.jpg" is "oil-07.jpg".
    auto tilePath = [&](int n) { return base + QString::asprintf("-%02d.jpg", n); };
    const QString first = openPath(tilePath(0));
    if (!QFile::exists(first))
        return;
    const QSize tile = IMG::imageSize(first);
    if (tile.width() < MinimumTileSide || tile.height() < MinimumTileSide)
        return;
    // Rounded up so the grid reaches the far edges: a 1024 texture with tiles 300 wide gets (1024
    // + 299) / 300 = 4 columns.
    const int columns = std::max(1, (texture.width() + tile.width() - 1) / tile.width());
    const int rows = std::max(1, (texture.height() + tile.height() - 1) / tile.height());
    // Each tile file is decoded once per run, however many cells show it.
    QHash<int, QImage> decoded;
    QPainter painter(&texture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const int n = qrand() % count;
            auto found = decoded.find(n);
            // A tile that fails to load is stored as a null image too, so its file is not tried
            // again for later cells.
            if (found == decoded.end())
                found = decoded.insert(n, loadPicture(tilePath(n)));
            const int turn = std::rand() % 4;
            const QImage& picture = found.value();
            if (picture.isNull())
                continue;
            painter.save();
            // The origin moves to the middle of the picture, so the rotation turns it in place;
            // drawing from minus half its size then puts it back over its cell.
            painter.translate(j * tile.width() + picture.width() / 2.0, i * tile.height() + picture.height() / 2.0);
            painter.rotate(turn * 90.0);
            painter.drawImage(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
            painter.restore();
        }
    }
}

QImage FilterArtisticSTWorker::runStyleTransfer(const QImage& style, const QImage& content)
{
    if (style.isNull() || content.isNull())
        return QImage();
    const std::optional<QByteArray> model = TensorInterpreter::readModelFile(toResourceUrl(QString::fromLatin1(ModelPath)));
    if (!model)
        return QImage();
    // model is declared before the interpreter and therefore destroyed after it, so the bytes stay
    // available while the interpreter uses them.
    std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(*model);
    if (!interpreter || interpreter->inputTensorCount() < 2)
        return QImage();
    // Content is square here, so width and height may stand in either order.
    const std::vector<int> shape{1, content.width(), content.height(), 3};
    // Both inputs are resized before the tensors are allocated, and the data pointers are fetched
    // only afterwards, since allocation decides where the buffers lie.
    if (!interpreter->resizeInputTensor(0, shape) || !interpreter->resizeInputTensor(1, shape) ||
        !interpreter->allocateTensors())
        return QImage();
    float* styleInput = interpreter->inputData(0);
    float* contentInput = interpreter->inputData(1);
    // writePixels fills each buffer without a bounds check, so the shapes the interpreter really
    // took must match the requested one.
    if (!styleInput || !contentInput || interpreter->inputShape(0) != shape || interpreter->inputShape(1) != shape)
        return QImage();
    const QImage contentPixels = content.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The style is stretched to the content's size regardless of its proportions, because both
    // inputs were given the same shape.
    const QImage stylePixels = style.scaled(content.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    writePixels(stylePixels, styleInput);
    writePixels(contentPixels, contentInput);
    interpreter->setThreadCount(QThread::idealThreadCount());
    if (!interpreter->invoke())
        return QImage();
    const std::vector<int> out = interpreter->outputShape(0);
    if (out.size() != 4 || out[3] != 3)
        return QImage();
    const int width = out[1], height = out[2];
    const float* values = interpreter->outputData(0);
    // The output's dimensions come from the model, so they are bounded before an image is
    // allocated, and the element count must cover every pixel read below. The qint64 keeps the
    // product from overflowing int.
    if (width < 1 || height < 1 || width > TensorInterpreter::MaximumDimension ||
        height > TensorInterpreter::MaximumDimension || !values ||
        interpreter->outputCount(0) < qint64(width) * height * 3)
        return QImage();
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        // With alpha at 255, premultiplied and plain colour values are the same, so the channels
        // can be stored directly.
        for (int x = 0; x < width; ++x, values += 3)
            row[x] = qRgba(channel(values[0]), channel(values[1]), channel(values[2]), 255);
    }
    return result;
}

QImage FilterArtisticSTWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    const QString style = parameters.value(QStringLiteral("style")).toString();
    if (style.isEmpty() || image.isNull())
        return image.copy();
    const QString stylePath = styleImagePath(style);
    const int count = styleTileCount(stylePath);
    const QImage styleImage = loadPicture(stylePath);
    if (styleImage.isNull())
        return image.copy();

    QImage texture(TextureSide, TextureSide, QImage::Format_ARGB32);
    // Whatever no tile covers stays transparent, so without tiles the overlay leaves the content
    // unchanged.
    texture.fill(Qt::transparent);
    buildStyleTexture(texture, stylePath, count);

    const bool preview = parameters.value(QStringLiteral("mode")).toString() == QLatin1String("preview");
    const int side = preview ? PreviewSide : FullSide;
    QImage content = smoothScaled(image, QSize(side, side)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The mosaic is built at full size and shrunk for the preview, which keeps its tiles in the
    // same proportion to the photo as in the full run.
    if (preview)
        texture = smoothScaled(texture, QSize(side, side));
    {
        // The painter has its own block so that it is finished with content before the model reads
        // it.
        QPainter painter(&content);
        painter.setOpacity(TextureOpacity);
        painter.drawImage(0, 0, texture);
    }
    const QImage styled = runStyleTransfer(styleImage.convertToFormat(QImage::Format_ARGB32_Premultiplied), content);
    if (styled.isNull())
        return QImage();
    // This also undoes the squeeze to a square: a 3000 x 2000 photo goes through the model as 1024
    // x 1024 and comes back at 3000 x 2000.
    return smoothScaled(styled, image.size());
}
