/*
 * Fills the masked part of a photo by one of two routes chosen by "type". The exemplar route
 * prepares an engine on the whole photo, runs its source kernels for the fine and, if present,
 * coarse level, and lets it write into a copy. The patch route cuts a crop around the stroke,
 * fills a hole there and paints the crop back. For a soft edge it first grows the hole, then fades
 * the fill with a blurred version of that same grown mask, so both steps must use the same radius.
 */
#include "editor/brushengine/FilterInpaintWorker.h"

#include "editor/brushengine/engines/BrushInpaintExemplarEngine.h"
#include "editor/brushengine/engines/BrushInpaintPatchEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The variant holds only an address: the image stays the caller's and must live through the call.
// A variant that holds no pointer gives null.
const QImage* maskPointer(const QVariant& value)
{
    return static_cast<const QImage*>(value.value<void*>());
}

} // namespace

FilterInpaintWorker::FilterInpaintWorker() = default;

QImage FilterInpaintWorker::process(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    // A missing "type" reads as 0 and so selects the exemplar route. A value outside 0 to 3 gives
    // a null image, unlike the early exits of both routes, which return a copy of the photo.
    const int type = parameters.value(QStringLiteral("type")).toInt();
    if (type == 0)
        return inpaintExemplar(source, parameters);
    if (type >= 1 && type <= 3)
        return inpaintPatch(source, parameters, progressFrom, progressTo);
    return QImage();
}

QImage FilterInpaintWorker::inpaintExemplar(const QImage& source, const QVariantMap& parameters)
{
    QImage result = source.copy();
    const int scale = parameters.value(QStringLiteral("scale")).toInt();
    const int brushRadius = parameters.value(QStringLiteral("brushRadius")).toInt();
    const QImage* mask = maskPointer(parameters.value(QStringLiteral("maskImage")));
    setProgress(1);
    // A mask that does not cover the photo a byte a pixel marks nothing to fill.
    if (result.isNull() || result.depth() != 32 || !mask || mask->depth() != 8 || mask->size() != source.size())
        return result;
    float marginRate = 0.5f;
    if (parameters.contains(QStringLiteral("marginRate"))) {
        marginRate = parameters.value(QStringLiteral("marginRate")).toFloat();
        // Not a number would make the work rectangle's corners undefined.
        if (!std::isfinite(marginRate))
            marginRate = 0.5f;
        marginRate = std::clamp(marginRate, 0.0f, 100.0f);
    }
    BrushInpaintExemplarEngine engine(scale);
    engine.setMarginRate(marginRate);
    engine.setBrushRadius(brushRadius);
    engine.setSource(source, *mask);
    engine.initMask(false);
    if (brushRadius != 0)
        engine.buildSearchRange();
    engine.markFront(false);
    setProgress(2);
    // The coarse mask and front are set up only after the levels are prepared, and the test asks
    // the engine for its scale instead of reusing the requested one.
    engine.prepareLevels();
    if (engine.scale() > 1) {
        engine.initMask(true);
        engine.markFront(true);
        setProgress(3);
    }
    if (!engine.fine().isBuilt())
        return result;
    // The "drawsource" kernels run for each level before engine.run starts the fill. Progress
    // moves 3 to 4 for the fine level and 4 to 5 for the coarse one, and the engine carries on
    // from 5.
    QVariantMap fine;
    engine.fillSourceRequest(fine);
    fine.insert(QStringLiteral("func"), QStringLiteral("drawsource"));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Inpaint");
    request.setSourceImage(source);
    runKernelRows(&request, fine, true, 3, 4);
    QVariantMap coarse;
    if (engine.fillCoarseSourceRequest(coarse)) {
        coarse.insert(QStringLiteral("func"), QStringLiteral("drawsource"));
        const QImage level = engine.coarseImage();
        FilterThreadWorkerReq coarseRequest;
        coarseRequest.name = QStringLiteral("Inpaint");
        coarseRequest.setSourceImage(level);
        runKernelRows(&coarseRequest, coarse, true, 4, 5);
    }
    engine.setProgressBase(5);
    engine.run(this, source, result);
    return result;
}

int FilterInpaintWorker::antialiasRadius(int n)
{
    if (n <= 100)
        return 2;
    if (n <= 250)
        return 4;
    if (n <= 500)
        return 6;
    if (n <= 1000)
        return 8;
    if (n <= 2000)
        return 12;
    if (n <= 4000)
        return 16;
    return 20;
}

// The margin on each side equals the stroke's own size, held between 20 and 200. A 10x300 stroke
// gets 20 and 200, so its crop is 50x700 before it is clipped to the photo.
QRect FilterInpaintWorker::workRect(const QRect& stroke, const QSize& photo)
{
    const int dx = std::clamp(stroke.width(), 20, 200);
    const int dy = std::clamp(stroke.height(), 20, 200);
    return stroke.adjusted(-dx, -dy, dx, dy) & QRect(QPoint(0, 0), photo);
}

QImage FilterInpaintWorker::inpaintPatch(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                         int progressTo)
{
    QImage result = source.copy();
    const QRect srcRect = parameters.value(QStringLiteral("srcRect")).toRect();
    const int iteration = parameters.value(QStringLiteral("iteration")).toInt();
    const bool antialias = parameters.value(QStringLiteral("antialias")).toBool();
    if (srcRect.width() <= 0 || srcRect.height() <= 0 || result.isNull())
        return result;
    const int type = parameters.value(QStringLiteral("type")).toInt();
    // Method 3 takes the mask by value; the brush tool hands every method a pointer, which
    // would otherwise leave method 3 with nothing to fill.
    const QVariant maskValue = parameters.value(QStringLiteral("maskImage"));
    QImage mask;
    if (maskValue.userType() == QMetaType::QImage)
        mask = maskValue.value<QImage>();
    else if (const QImage* pointed = maskPointer(maskValue))
        mask = *pointed;
    // The engine reads one byte a pixel over the photo's size: anything else marks nothing.
    if (mask.size() != source.size())
        return result;
    if (mask.depth() != 8)
        mask = mask.convertToFormat(QImage::Format_Alpha8);
    const QRect work = workRect(srcRect, source.size());
    if (work.isEmpty())
        return result;

    // Bands need a running controller; without one the steps are computed here.
    const bool bands = type == 2 && controller();
    // Without bands the engine gets no worker to run kernels on, so types 1 and 3, and type 2 with
    // no controller, take the same path.
    std::unique_ptr<BrushInpaintPatchEngine> engine(
            new BrushInpaintPatchEngine(bands ? this : nullptr, bands ? 1 : 0));
    engine->setProgressRange(progressFrom, progressTo, this);

    QImage crop = source.copy(work);
    if (crop.format() != QImage::Format_ARGB32_Premultiplied)
        crop = crop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage output = crop.copy();
    // With a soft edge the hole reaches past the brushed area by the edge's width and a pixel:
    // the fill at full coverage takes in the stroke's whole mask, round ends and soft rim
    // included, so nothing of what was brushed shows through, and the soft edge falls outside.
    const int rim = antialias ? antialiasRadius(std::min(work.width(), work.height())) + 1 : 0;
    // For a 240x180 crop the smaller side gives radius 4, so the hole grows by 5 pixels. The grown
    // mask keeps the crop's size, which lets antialiasMask arrive at the same radius.
    const QImage maskCrop = grownMask(mask.copy(work), rim);
    if (crop.isNull() || output.isNull() || maskCrop.isNull())
        return result;
    engine->inpaint(crop, output, maskCrop, work, iteration);
    if (antialias) {
        // DestinationIn scales the fill by the soft mask's alpha, so the crop turns transparent
        // outside the hole. The block ends this painter before output is drawn onto the photo.
        const QImage soft = antialiasMask(maskCrop);
        QPainter painter(&output);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, soft);
    }
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A hard-edged crop replaces the photo's pixels outright. A soft one needs the default
    // blending, because Source would copy its transparent surroundings over the photo.
    if (!antialias)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(work.topLeft(), output);
    return result;
}

// Grows the square in two passes, first along rows and then along columns, which costs far less
// than stamping a full square for each covered pixel. With radius 0 the mask comes back as it is,
// partial coverage included.
QImage FilterInpaintWorker::grownMask(const QImage& maskIn, int radius)
{
    const QImage mask = maskIn.format() == QImage::Format_Alpha8 ? maskIn
                                                                 : maskIn.convertToFormat(QImage::Format_Alpha8);
    if (mask.isNull() || radius <= 0)
        return mask;
    const int w = mask.width(), h = mask.height();
    // Any coverage marks the pixel whole; a square of the radius around it joins the hole.
    QImage rows(mask.size(), QImage::Format_Alpha8);
    QImage out(mask.size(), QImage::Format_Alpha8);
    if (rows.isNull() || out.isNull())
        return QImage();
    for (int y = 0; y < h; ++y) {
        const uchar* in = mask.constScanLine(y);
        uchar* line = rows.scanLine(y);
        // Chosen so that last + radius + 1 is 0 and the first covered pixel is not held back.
        // After that the start skips what is already written: with radius 2, a pixel at 3 fills 1
        // to 5, and one at 4 adds only 6.
        int last = -radius - 1;
        for (int x = 0; x < w; ++x)
            line[x] = 0;
        for (int x = 0; x < w; ++x) {
            if (in[x] == 0)
                continue;
            for (int k = std::max({0, x - radius, last + radius + 1}); k <= std::min(w - 1, x + radius); ++k)
                line[k] = 255;
            last = x;
        }
    }
    for (int y = 0; y < h; ++y) {
        uchar* line = out.scanLine(y);
        const int top = std::max(0, y - radius), bottom = std::min(h - 1, y + radius);
        for (int x = 0; x < w; ++x) {
            uchar v = 0;
            // The row pass left only 0 or 255, so the first non-zero byte in the column window
            // settles the pixel.
            for (int k = top; k <= bottom && !v; ++k)
                v = rows.constScanLine(k)[x];
            line[x] = v;
        }
    }
    return out;
}

// Blurs the mask, cuts the blur back to the mask's own area, then stretches the remaining edge
// values so that the fade starts from 0.
QImage FilterInpaintWorker::antialiasMask(const QImage& maskIn)
{
    const QImage mask = maskIn.format() == QImage::Format_Alpha8 ? maskIn
                                                                 : maskIn.convertToFormat(QImage::Format_Alpha8);
    QImage out(mask.size(), QImage::Format_Alpha8);
    if (out.isNull())
        return out;
    // A new QImage holds undefined bytes until it is filled.
    out.fill(0);
    // The blur runs on the controller's bands; without one the edge stays hard.
    if (!controller())
        return mask.copy();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("BlurAlpha8");
    request.setImages(mask, out);
    const int radius = antialiasRadius(std::min(mask.width(), mask.height()));
    runKernelRowsThenColumns(&request, {{QStringLiteral("radius"), radius}}, true, 0, 0);
    {
        // Multiplying by the mask removes the blur that spread outside the hole; the block closes
        // the painter before the pixels are read.
        QPainter painter(&out);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
    }
    // g becomes the weakest non-zero coverage left. It stays 255 when the mask is empty or has no
    // partial values, and the stretch is then skipped.
    int g = 255;
    for (int y = 0; y < out.height(); ++y) {
        const uchar* line = out.constScanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            if (line[x] != 0 && line[x] < g)
                g = line[x];
        }
    }
    if (g < 255) {
        for (int y = 0; y < out.height(); ++y) {
            uchar* line = out.scanLine(y);
            for (int x = 0; x < out.width(); ++x) {
                const int a = line[x];
                if (a > 0 && a < 255) {
                    // Maps g to 0 and squares the rest for a gentler start: with g = 55, a value
                    // of 155 gives t = 0.5 and becomes 63. Values of 0 and 255 are left alone.
                    const double t = double(a - g) / double(255 - g);
                    line[x] = uchar(int(t * t * 255.0));
                }
            }
        }
    }
    return out;
}
