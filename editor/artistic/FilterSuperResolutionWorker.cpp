#include "editor/artistic/FilterSuperResolutionWorker.h"

#include "common/shell/Resources.h"
#include "editor/filter/FilterWorkerProgressHelper.h"
#include "editor/filter/ImageUtil.h"
#include "editor/filter/TensorInterpreter.h"
#include "editor/filter/WeightedStepPlan.h"
#include "imageworker/ImageAllocation.h"
#include "imageworker/ThreadUtil.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace {

constexpr int Overlap = FilterSuperResolutionWorker::TileSize - FilterSuperResolutionWorker::TileStep;
// Larger outputs than any four-times model gives for a 128 pixel tile are not taken.
constexpr int MaximumOutputSide = 4096;

// Mirrored index: past the last index the border pixel repeats once and the picture runs back.
int mirrored(int v, int n)
{
    if (v < n)
        return v;
    const int period = 2 * n;
    return (period - v % period - 1) % n;
}

int tileCount(int length)
{
    if (length <= Overlap)
        return 1;
    return std::max(1, (length - Overlap + FilterSuperResolutionWorker::TileStep - 1) /
                           FilterSuperResolutionWorker::TileStep);
}

} // namespace

FilterSuperResolutionWorker::FilterSuperResolutionWorker() = default;

bool fitsSuperResolutionLimit(const QSize& size)
{
    return size.width() <= FilterSuperResolutionWorker::SizeLimit &&
           size.height() <= FilterSuperResolutionWorker::SizeLimit;
}

int FilterSuperResolutionWorker::tileColumns(int width)
{
    return tileCount(width);
}

int FilterSuperResolutionWorker::tileRows(int height)
{
    return tileCount(height);
}

QImage FilterSuperResolutionWorker::tileAt(const QImage& source, int x, int y)
{
    const QRect rect(x, y, TileSize, TileSize);
    if (source.rect().contains(rect))
        return source.copy(rect);
    QImage tile(TileSize, TileSize, source.format());
    const int w = source.width(), h = source.height();
    for (int row = 0; row < TileSize; ++row) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(mirrored(y + row, h)));
        auto* out = reinterpret_cast<QRgb*>(tile.scanLine(row));
        for (int column = 0; column < TileSize; ++column)
            out[column] = in[mirrored(x + column, w)];
    }
    return tile;
}

void tensorToImage(const float* values, uchar* pixels, int width, int height, int bytesPerLine)
{
    for (int y = 0; y < height; ++y) {
        uchar* out = pixels + qint64(y) * bytesPerLine;
        for (int x = 0; x < width; ++x, values += 3, out += 4) {
            for (int c = 0; c < 3; ++c) {
                // Clamped before the conversion; NaN fails the first test and reads as 0.
                const float v = values[c] > 0.0f ? values[c] : 0.0f;
                out[c] = uchar(int(v < 255.0f ? v : 255.0f));
            }
            out[3] = 255;
        }
    }
}

namespace {

// The network a tile runs through, built anew for each; null when it cannot be built or does
// not take a 128 x 128 x 3 tile. *present is false when there is no model file.
std::unique_ptr<TensorInterpreter> openTileModel(bool* present)
{
    constexpr int Side = FilterSuperResolutionWorker::TileSize;
    const std::optional<QByteArray> model =
        TensorInterpreter::readModelFile(toResourceUrl(QString::fromLatin1(TensorInterpreter::SuperResolutionModel)));
    *present = bool(model);
    if (!model)
        return nullptr;
    std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(*model);
    if (!interpreter)
        return nullptr;
    interpreter->setUseNnapi(false);
    if (!interpreter->allocateTensors())
        return nullptr;
    // The model's input is its own fixed 128 x 128 x 3; any other is outside the design.
    if (!interpreter->inputData(0) || interpreter->inputShape(0) != std::vector<int>{1, Side, Side, 3})
        return nullptr;
    interpreter->setThreadCount(QThread::idealThreadCount());
    return interpreter;
}

// Runs the model on a 128 x 128 tile; on success its output holds width x height float triplets.
bool runTileModel(TensorInterpreter& interpreter, const QImage& tile, int* width, int* height)
{
    constexpr int Side = FilterSuperResolutionWorker::TileSize;
    float* input = interpreter.inputData(0);
    for (int y = 0; y < Side; ++y) {
        const uchar* row = tile.constScanLine(y);
        for (int x = 0; x < Side; ++x, input += 3) {
            const uchar* p = row + x * 4;
            input[0] = p[0];
            input[1] = p[1];
            input[2] = p[2];
        }
    }
    if (!interpreter.invoke())
        return false;
    const std::vector<int> shape = interpreter.outputShape(0);
    if (shape.size() != 4 || shape[3] != 3)
        return false;
    const int w = shape[1], h = shape[2];
    if (w <= 0 || h <= 0 || w > MaximumOutputSide || h > MaximumOutputSide || !interpreter.outputData(0) ||
        interpreter.outputCount(0) < qint64(w) * h * 3)
        return false;
    *width = w;
    *height = h;
    return true;
}

// The root mean square of two levels, rounded, from a table made once.
const uchar* rmsTable()
{
    static const std::vector<uchar> table = [] {
        std::vector<uchar> t(256 * 256);
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                t[size_t(a * 256 + b)] = uchar(std::lround(std::sqrt((a * a + b * b) / 2.0)));
        return t;
    }();
    return table.data();
}

// One row of a paste: copied onto transparent pixels, root mean square over others.
void pasteRowRms(QRgb* out, const QRgb* in, int count, const uchar* table)
{
    const auto rms = [table](int a, int b) { return int(table[size_t(a * 256 + b)]); };
    for (int i = 0; i < count; ++i) {
        const QRgb n = in[i];
        QRgb& o = out[i];
        if (qAlpha(o) == 0) {
            o = n;
            continue;
        }
        o = qRgba(rms(qRed(o), qRed(n)), rms(qGreen(o), qGreen(n)), rms(qBlue(o), qBlue(n)), 255);
    }
}

} // namespace

QImage runSuperResolutionTile(const QImage& source)
{
    constexpr int Side = FilterSuperResolutionWorker::TileSize;
    if (source.isNull() || source.depth() != 32)
        return QImage();
    const QImage tile = source.size() == QSize(Side, Side)
                            ? source
                            : source.scaled(Side, Side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    bool present = false;
    const std::unique_ptr<TensorInterpreter> interpreter = openTileModel(&present);
    if (!present)
        return tile;
    int width = 0, height = 0;
    if (!interpreter || !runTileModel(*interpreter, tile, &width, &height))
        return QImage();
    QImage result(width, height, QImage::Format_ARGB32);
    if (result.isNull())
        return QImage();
    tensorToImage(interpreter->outputData(0), result.bits(), width, height, result.bytesPerLine());
    return result;
}

void pasteTileRms(QImage& output, const QImage& tile, int x, int y)
{
    if (output.isNull() || tile.isNull() || output.depth() != 32)
        return;
    const uchar* table = rmsTable();
    const QImage source = tile.depth() == 32 ? tile : tile.convertToFormat(QImage::Format_ARGB32);
    const QRect target = QRect(x, y, source.width(), source.height()) & output.rect();
    if (target.isEmpty())
        return;
    uchar* bits = output.bits();
    const qsizetype stride = output.bytesPerLine();
    ThreadUtil::runBands(target.height(), [&](int first, int end) {
        for (int ty = target.top() + first; ty < target.top() + end; ++ty)
            pasteRowRms(reinterpret_cast<QRgb*>(bits + ty * stride) + target.left(),
                        reinterpret_cast<const QRgb*>(source.constScanLine(ty - y)) + (target.left() - x),
                        target.width(), table);
    });
}

QImage FilterSuperResolutionWorker::process(const QImage& image, const QVariantMap&, int progressFrom, int progressTo)
{
    WeightedStepPlan plan(progressFrom, progressTo);
    if (image.isNull() || !fitsSuperResolutionLimit(image.size()))
        return image.copy();
    const QImage source = premultipliedArgb(image);
    const int columns = tileColumns(source.width());
    const int rows = tileRows(source.height());
    plan.addNumberedSteps("resolve", columns * rows, 10);
    plan.update();

    QImage output = newWorkImage(source.size() * Scale, QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return image.copy();
    {
        // Cleared in bands: the first touch of a fresh 48 MB picture is much of its cost.
        uchar* bits = output.bits();
        const qsizetype stride = output.bytesPerLine();
        ThreadUtil::runBands(output.height(), [bits, stride](int first, int end) {
            std::memset(bits + first * stride, 0, size_t(end - first) * size_t(stride));
        });
    }
    auto progress = std::make_unique<FilterWorkerProgressHelper>(this);
    int expected = FirstEstimateMilliseconds;
    // A tile's paste runs on a thread of its own beside the next tile's model run. Pastes keep
    // the tiles' order, since overlaps mix with what is there.
    std::future<void> pasting;
    const auto finishPaste = [&pasting]() {
        if (pasting.valid())
            pasting.get();
    };

    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const int index = i * columns + j;
            const QImage tile = tileAt(source, TileStep * j, TileStep * i);
            const auto range = plan.beginStep("resolve", index);
            const int start = int(range.first), end = int(range.second);
            progress->start(start, end, expected);
            // Without the model file this is the tile itself, pasted unenlarged below.
            const QImage enlarged = runSuperResolutionTile(tile);
            // The timer could otherwise report a value below end after it.
            progress->stop();
            setProgress(end);
            finishPaste();
            const int x = Scale * TileStep * j, y = Scale * TileStep * i;
            // A failed run pastes nothing: that area stays transparent.
            if (!enlarged.isNull()) {
                const auto paste = [&output, enlarged, x, y]() { pasteTileRms(output, enlarged, x, y); };
                try {
                    pasting = std::async(std::launch::async, paste);
                } catch (const std::system_error&) {
                    // No thread to be had: pasted here instead.
                    paste();
                }
            }
            if (i == 0 && j == 0)
                expected = plan.elapsed();
        }
    }
    finishPaste();

    // The alpha pass changes nothing on an opaque photo, so its enlarged copy is made only when needed.
    bool opaque = true;
    for (int y = 0; y < source.height() && opaque; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width() && opaque; ++x)
            opaque = qAlpha(in[x]) == 255;
    }
    if (opaque) {
        progress.reset();
        return output;
    }
    const QImage scaled = source.scaled(output.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    uchar* bits = output.bits();
    const qsizetype stride = output.bytesPerLine();
    const int width = output.width();
    ThreadUtil::runBands(output.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(bits + y * stride);
            for (int x = 0; x < width; ++x) {
                const int a = qAlpha(in[x]);
                if (a == 255)
                    continue;
                const QRgb o = out[x];
                out[x] = qRgba(std::min(qRed(o), a), std::min(qGreen(o), a), std::min(qBlue(o), a), a);
            }
        }
    });
    progress.reset();
    return output;
}
