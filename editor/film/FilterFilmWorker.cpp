/*
 * Applies one film effect to a photo, chosen by the "mode" parameter in process(). The input is
 * first brought to premultiplied ARGB, the format the result images here are created in, and then
 * goes to the method or helper worker of that mode. Overlay and dirt both end in blendLayer, while
 * light leaks and masks are composed with QPainter. Row kernels receive tables and pixels as plain
 * addresses, so whatever they point to must live until runKernelRows returns. Overlay, light leak
 * and dirt give back a copy of the photo when their picture cannot be read.
 */
#include "editor/film/FilterFilmWorker.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/Curve.h"
#include "common/pickers/Lut.h"
#include "editor/workers/FilterLensFlareWorker.h"
#include "editor/workers/Filter3DlutWorker.h"
#include "editor/render/FilmLayers.h"
#include "editor/film/FilterTextureWorker.h"
#include "editor/render/LayerPicture.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/Histogram.h"
#include "editor/render/MaskImage.h"
#include "imageworker/ImagePointer.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Histograms travel as raw addresses: only a value that was stored as one is taken, so a
// number from a macro or a settings file never becomes an address.
Histogram* histogramParameter(const QVariantMap& parameters, const QString& key)
{
    const QVariant value = parameters.value(key);
    if (value.userType() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<Histogram*>(value.value<void*>());
}

QTransform transformParameter(const QVariantMap& parameters)
{
    const QVariant value = parameters.value(QStringLiteral("transform"));
    return value.canConvert<QTransform>() ? value.value<QTransform>() : QTransform();
}

int intOr(const QVariantMap& parameters, const QString& key, int fallback)
{
    // Tells an absent key from a stored 0: toInt on a missing value would give 0, which for
    // "scale" is far from the default of 100.
    const auto it = parameters.constFind(key);
    return it == parameters.constEnd() ? fallback : it.value().toInt();
}

// Halves away from zero, as the look tables are specified.
int roundAway(double v)
{
    // 2.5 gives 3 and -2.5 gives -3, while -2.4 gives -2. The cast only drops an already whole
    // number's type, so it does not round again.
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

uchar clampByte(int v)
{
    // Bounded before narrowing, because a plain cast would wrap 300 round to 44.
    return uchar(std::max(0, std::min(255, v)));
}

// Shares out the progress range. With a result histogram, 0..100 gives 10 and 90: the first tenth
// is for counting the original, the last for counting the result. Without one the filter gets the
// whole range, and counting the original, if asked for, gets a span of zero length.
void split(int from, int to, bool withHistogram, int* m1, int* m2)
{
    if (withHistogram) {
        *m1 = int(from + (to - from) * 0.1);
        *m2 = int(from + (to - from) * 0.9);
    } else {
        *m1 = from;
        *m2 = to;
    }
}

QImage premultiplied(const QImage& image)
{
    // An image already in this format is returned as a shared copy, without touching its pixels.
    return image.format() == QImage::Format_ARGB32_Premultiplied
                   ? image
                   : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

FilterFilmWorker::FilterFilmWorker() = default;

FilterFilmWorker::~FilterFilmWorker()
{
    // Null unless one of the light modes has run, which delete accepts.
    delete m_lightWorker;
}

// Before the first light mode there is no such worker and nothing to reset.
void FilterFilmWorker::resetCache(const QVariant& hint)
{
    if (m_lightWorker)
        m_lightWorker->resetCache(hint);
}

QImage FilterFilmWorker::process(const QImage& input, const QVariantMap& parameters, int progressFrom, int progressTo)
{
    const QImage image = premultiplied(input);
    const QString mode = parameters.value(QStringLiteral("mode")).toString();
    if (mode == QLatin1String("Film"))
        return applyCurveLook(image, parameters, false, progressFrom, progressTo);
    if (mode == QLatin1String("Duotone"))
        return applyCurveLook(image, parameters, true, progressFrom, progressTo);
    if (mode == QLatin1String("LightLeak"))
        return applyLightLeak(image, parameters, progressFrom, progressTo);
    if (mode == QLatin1String("Overlay"))
        return applyOverlay(image, parameters, progressFrom, progressTo);
    if (mode == QLatin1String("Dirt"))
        return applyDirt(image, parameters, progressFrom, progressTo);
    if (mode == QLatin1String("Mask"))
        return applyMask(image, parameters);
    if (mode == QLatin1String("3dlut"))
        return apply3dLut(image, parameters, progressFrom, progressTo);
    if (mode == QLatin1String("Texture")) {
        // Made anew for each call, so it carries nothing over to the next run.
        FilterTextureWorker texture;
        texture.setController(controller());
        return texture.process(image, parameters, progressFrom, progressTo);
    }
    if (mode == QLatin1String("Lensflare") || mode == QLatin1String("Lights") || mode == QLatin1String("Bokeh")
        || mode == QLatin1String("LightsEtc")) {
        // Created on first use and kept between calls, so whatever it caches lasts until
        // resetCache or the destructor.
        if (!m_lightWorker)
            m_lightWorker = new FilterLensFlareWorker;
        // Set on every run, so the reused worker follows the controller in force now.
        m_lightWorker->setController(controller());
        return m_lightWorker->process(image, parameters, progressFrom, progressTo);
    }
    // An unknown or missing mode leaves the photo as it is.
    return image.copy();
}

// Does not empty the histogram; each caller clears it just before, or the counts of an earlier run
// could remain.
void FilterFilmWorker::runHistogram(const QImage& image, void* histogram, int progressFrom, int progressTo)
{
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Histogram");
    request.setSourceImage(image);
    runKernelRows(&request, {{"histogram", pointerVariant(histogram)}}, true, progressFrom, progressTo);
}

bool FilterFilmWorker::loadLookLuts(const QVariantMap& parameters, Lut* rgb, Lut* hsl)
{
    *rgb = Lut();
    *hsl = Lut();
    // A missing strength reads as 0 and is raised to 0.5, so a look cannot be switched off by its
    // strength.
    const float s = std::max(0.5f, std::min(parameters.value(QStringLiteral("strength")).toFloat(), 1.5f));
    const QString path = parameters.value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return false;
    if (drawsLook(path)) {
        const int c = std::max(-100, std::min(100, int(30.0f * s)));
        if (c != 0) {
            for (int v = 0; v < 256; ++v) {
                // Contrast around 128, for red and green only; blue keeps its default table. At
                // strength 1, c is 30: level 200 becomes 72 * 1.3 + 128 = 221.6, so 222, while
                // level 20 comes to -12.4 and is clamped to 0. Level 128 stays where it is.
                const uchar level = clampByte(roundAway(double(v - 128) * (c + 100) / 100.0 + 128.0));
                rgb->red[v] = level;
                rgb->green[v] = level;
            }
        }
        // Scales the green table of the HSL set down. At strength 1, k is -80 and the factor
        // 175/255: entry 255 becomes 175 and entry 100 becomes 69. At strength 1.5 the top entry
        // falls to 135.
        const int k = int(-80.0f * s);
        for (int i = 0; i < 256; ++i)
            hsl->green[i] = clampByte(roundAway(double(i) / 255.0 * (255 + k)));
        return true;
    }
    // A file that cannot be read leaves the straight curves, whose tables are the identity.
    Curve curve;
    // A preset file sets the RGB table alone; the HSL table stays as reset above.
    curve.loadFile(path);
    *rgb = curve.toLut(double(s));
    return true;
}

// Names the look computed in code instead of being read from a file. The match is exact and
// case-sensitive; any other path goes to Curve::loadFile.
bool FilterFilmWorker::drawsLook(const QString& path)
{
    return path == QLatin1String("@Cinema");
}

QImage FilterFilmWorker::applyCurveLook(const QImage& image, const QVariantMap& parameters, bool grayscale,
                                        int progressFrom, int progressTo)
{
    Histogram* histogram = histogramParameter(parameters, QStringLiteral("histogram"));
    Histogram* original = histogramParameter(parameters, QStringLiteral("histogramOriginal"));
    int m1, m2;
    split(progressFrom, progressTo, histogram, &m1, &m2);
    // Allocated before any counting, so when this fails, or the photo is empty, both histograms
    // are left untouched.
    QImage output(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return image.copy();
    // Counted from the input, before the look changes anything.
    if (original) {
        original->clear();
        runHistogram(image, original, progressFrom, m1);
    }
    Lut rgb, hsl;
    // Without a look the photo is returned as it is, even when grayscale is asked for. The result
    // histogram is still filled, from the input, so it does not keep the counts of an earlier run.
    if (!loadLookLuts(parameters, &rgb, &hsl)) {
        if (histogram) {
            histogram->clear();
            runHistogram(image, histogram, m1, progressTo);
        }
        return image.copy();
    }
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Lut");
    request.setImages(image, output);
    // Both tables are locals passed by address, so the kernel must be done with them when this
    // call returns.
    runKernelRows(&request,
                  {{"grayscale", grayscale ? 1 : 0}, {"lutRgb", pointerVariant(&rgb)}, {"lutHsl", pointerVariant(&hsl)}}, true, m1,
                  m2);
    if (histogram) {
        histogram->clear();
        runHistogram(output, histogram, m2, progressTo);
    }
    return output;
}

// Fits a layer to the photo and blends it on by the settings in the map. A missing "opacity" reads
// as 0 and a missing "stretch" as false; only scale and the offsets have fallbacks of their own.
QImage FilterFilmWorker::blendLayer(const QImage& image, const QImage& layer, const QVariantMap& layerMap,
                                    int progressFrom, int progressTo)
{
    const bool stretch = layerMap.value(QStringLiteral("stretch")).toBool();
    const int scale = intOr(layerMap, QStringLiteral("scale"), 100);
    const int offsetx = intOr(layerMap, QStringLiteral("offsetx"), 0);
    const int offsety = intOr(layerMap, QStringLiteral("offsety"), 0);
    const QTransform transform = transformParameter(layerMap);
    if (layer.isNull())
        return image.copy();
    // Without a controller the layer is placed on a single thread.
    const int threads = controller() ? controller()->threadCount() : 1;
    const QImage canvas = placeLayer(layer, image.size(), transform, scale, offsetx, offsety, stretch, threads);
    // The kernel writes every pixel of a fresh result from the source: the same as blending a
    // copy in place, without a single-threaded copy of the whole photo first.
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull() || result.isNull())
        return image.copy();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("BlendImage");
    request.setImages(image, result);
    // The kernel gets the canvas as a bare address with no size, so the canvas must match the
    // photo's size and stay alive during the call. constBits() does not detach, so the address is
    // that of the canvas itself.
    runKernelRows(&request,
                  {{"blend", layerMap.value(QStringLiteral("blend")).toString()},
                   {"alpha", layerMap.value(QStringLiteral("opacity")).toInt()},
                   {"reverseorder", layerMap.value(QStringLiteral("reverseorder")).toBool()},
                   {"image", pointerVariant(canvas.constBits())}},
                  true, progressFrom, progressTo);
    return result;
}

QImage FilterFilmWorker::applyOverlay(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    const QImage picture = readLayerPicture(parameters.value(QStringLiteral("path")).toString());
    if (picture.isNull())
        return image.copy();
    // The whole parameter map doubles as the layer's settings, so "blend", "opacity" and the
    // placing keys are read from it directly.
    return blendLayer(image, picture, parameters, progressFrom, progressTo);
}

QImage FilterFilmWorker::applyLightLeak(const QImage& image, const QVariantMap& parameters, int, int)
{
    const QString path = parameters.value(QStringLiteral("path")).toString();
    const QString type = parameters.value(QStringLiteral("type")).toString();
    // A picture given in memory wins over "path"; the file is read only when this one is null.
    QImage picture = parameters.value(QStringLiteral("image")).value<QImage>();
    const int opacity = parameters.value(QStringLiteral("opacity")).toInt();
    const QTransform transform = transformParameter(parameters);
    const auto scaleIt = parameters.constFind(QStringLiteral("scale"));
    // Never below 100: the target covers the whole photo, and a zoom of at least 1 about the
    // centre keeps it covered.
    const int scale = scaleIt == parameters.constEnd() ? 100 : std::max(100, std::min(200, scaleIt.value().toInt()));
    int compositionMode = parameters.value(QStringLiteral("compositionMode")).toInt();
    // The painter indexes its blend tables by the mode: a value from a macro or a settings file
    // outside the enumeration would read past them.
    if (compositionMode < QPainter::CompositionMode_SourceOver || compositionMode > QPainter::RasterOp_NotDestination)
        compositionMode = QPainter::CompositionMode_SourceOver;
    if (path.isEmpty() && picture.isNull())
        return image.copy();
    if (picture.isNull())
        picture = readLayerPicture(path);
    if (picture.isNull())
        return image.copy();
    // Turned before the fit is worked out, so a quarter turn swaps the sides that the "fill" case
    // below measures.
    if (!transform.isIdentity())
        picture = picture.transformed(transform, Qt::FastTransformation);

    const int w = image.width();
    const int h = image.height();
    QImage canvas(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return image.copy();
    // A new QImage holds undefined pixels, which would show through wherever the photo is not
    // opaque.
    canvas.fill(0);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(0, 0, image);
    painter.setCompositionMode(QPainter::CompositionMode(compositionMode));
    painter.setOpacity(opacity / 100.0);
    if (scale != 100) {
        QTransform zoom;
        // The step added last acts first: the centre moves to the origin, the zoom is applied, and
        // the centre moves back. At 200 the centre stays put and the corner (0, 0) goes to (-w/2,
        // -h/2).
        zoom.translate(w * 0.5, h * 0.5);
        zoom.scale(scale / 100.0, scale / 100.0);
        zoom.translate(-w * 0.5, -h * 0.5);
        painter.setTransform(zoom);
    }
    QRect target(0, 0, w, h);
    if (type == QLatin1String("fill")) {
        // Keeps the picture's proportions and lets it overflow evenly. A 100x100 picture on a
        // 300x200 photo grows to 300x300 and starts at y = -50, losing 50 rows at the top and at
        // the bottom. Other types stretch the picture to the photo's size.
        const QSize fit = picture.size().scaled(image.size(), Qt::KeepAspectRatioByExpanding);
        target = QRect((w - fit.width()) / 2, (h - fit.height()) / 2, fit.width(), fit.height());
    }
    painter.drawImage(target, picture);
    painter.end();
    return canvas;
}

QImage FilterFilmWorker::applyDirt(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                   int progressTo)
{
    const bool withShadow = parameters.value(QStringLiteral("shadow")).toBool();
    const int type = parameters.value(QStringLiteral("type")).toInt();
    QImage result = image.copy();
    QImage dirt = readLayerPicture(parameters.value(QStringLiteral("path")).toString());
    if (dirt.isNull())
        return result;

    QImage shadow;
    // Made from the dirt as it was read, so this has to come before type 3 changes the dirt below.
    if (withShadow) {
        if (type == 3) {
            shadow = shiftedDifference(dirt, 1, false, true);
        } else {
            shadow = shiftedDifference(dirt, -1, true, true);
            // The grey level becomes the opacity and InvertRgb then leaves that alone. In an
            // opaque picture a speck of grey 200 ends as grey 55 with alpha 200, and black areas
            // become fully transparent.
            shadow.setAlphaChannel(shadow.convertToFormat(QImage::Format_Grayscale8));
            shadow.invertPixels(QImage::InvertRgb);
        }
    }
    if (type == 3) {
        // The same steps as for the other shadow: bright dirt turns dark and the black ground
        // drops out.
        dirt.setAlphaChannel(dirt.convertToFormat(QImage::Format_Grayscale8));
        dirt.invertPixels(QImage::InvertRgb);
    }
    // Screen lightens and Multiply darkens, so light dirt gets a dark shadow. Type 3, whose dirt
    // was inverted above, swaps the two; types other than 2 and 3 keep this pair.
    int shadowBlend = ColorUtil::Multiply, dirtBlend = ColorUtil::Screen;
    if (type == 3) {
        shadowBlend = ColorUtil::Screen;
        dirtBlend = ColorUtil::Multiply;
    } else if (type == 2) {
        shadowBlend = ColorUtil::ColorBurn;
        dirtBlend = ColorUtil::Exclusion;
    }

    // Only the keys the map holds are passed on: an absent "scale" keeps its default of 100 in
    // both passes, so the shadow is drawn where the dirt is.
    QVariantMap layer;
    for (const char* key : {"transform", "stretch", "scale", "offsetx", "offsety", "opacity"}) {
        const auto it = parameters.constFind(QLatin1String(key));
        if (it != parameters.constEnd())
            layer.insert(QLatin1String(key), it.value());
    }
    // The shadow goes on first, so the dirt lies over it. Both passes use one map, in which just
    // "blend" is replaced.
    if (withShadow) {
        layer.insert(QStringLiteral("blend"), ColorUtil::blendModeName(shadowBlend));
        // Start and end are equal, so the shadow pass has no share of the progress range and the
        // dirt pass gets all of it.
        result = blendLayer(result, shadow, layer, progressFrom, progressFrom);
    }
    layer.insert(QStringLiteral("blend"), ColorUtil::blendModeName(dirtBlend));
    return blendLayer(result, dirt, layer, progressFrom, progressTo);
}

// Keeps the photo where the mask is light and treats the dark part by the background: cut away for
// fill type 4, otherwise painted over with the brush. "invert" swaps the two parts.
QImage FilterFilmWorker::applyMask(const QImage& image, const QVariantMap& parameters)
{
    const QString path = parameters.value(QStringLiteral("path")).toString();
    const bool stretch = parameters.value(QStringLiteral("stretch")).toBool();
    const bool invert = parameters.value(QStringLiteral("invert")).toBool();
    const int opacity = parameters.value(QStringLiteral("opacity")).toInt();
    const int scale = intOr(parameters, QStringLiteral("scale"), 100);
    const int offsetx = intOr(parameters, QStringLiteral("offsetx"), 0);
    const int offsety = intOr(parameters, QStringLiteral("offsety"), 0);
    const QTransform transform = transformParameter(parameters);
    if (path.isEmpty())
        return image.copy();

    QImage picture = buildMaskImage(path);
    CoBrush fill;
    fill.fromString(parameters.value(QStringLiteral("background")).toString());
    const int w = image.width();
    const int h = image.height();
    // A mask that yields no picture is all black.
    QImage mask = picture.isNull() ? QImage(image.size(), QImage::Format_ARGB32_Premultiplied)
                                   : placeLayer(picture, image.size(), transform, scale, offsetx, offsety, stretch);
    if (mask.isNull())
        return image.copy();
    // A fresh image has undefined pixels, so the black has to be written. With no inversion the
    // whole photo then counts as outside.
    if (picture.isNull())
        mask.fill(0);
    mask = mask.convertToFormat(QImage::Format_Grayscale8);
    QImage outside = mask;
    // One of the two equal copies is inverted, so they always complement each other: grey 200 in
    // one is 55 in the other.
    if (invert)
        mask.invertPixels(QImage::InvertRgb);
    else
        outside.invertPixels(QImage::InvertRgb);
    // DestinationIn looks at the source's alpha alone, so the grey levels have to be moved there.
    mask.setAlphaChannel(mask);
    outside.setAlphaChannel(outside);

    QImage result = image.copy();
    QPainter painter(&result);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (fill.type() == 4) {
        // Multiplies the photo by the mask's alpha, so the outside part becomes transparent
        // instead of being painted.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.setOpacity(opacity / 100.0);
        painter.drawImage(0, 0, mask);
    } else {
        // Starts as the photo cut to the outside part, onto which the brush is painted.
        QImage cover = image.copy();
        {
            // The enclosing block ends this painter before the cover is drawn onto the result.
            QPainter coverPainter(&cover);
            coverPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            coverPainter.drawImage(0, 0, outside);
            // SourceAtop keeps the alpha already there, so the full-size rectangle colours just
            // the outside part, with the mask's soft edges. Under a see-through brush the photo's
            // own colours remain visible.
            coverPainter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            coverPainter.setPen(Qt::NoPen);
            QBrush brush = fill.toQBrush(QSizeF(w, h), QSizeF(w, h));
            // The shift is appended after the brush's own transform and moves its origin to the
            // photo's centre: by (400, 300) for an 800x600 photo.
            brush.setTransform(brush.transform() * QTransform::fromTranslate(w / 2.0, h / 2.0));
            coverPainter.setBrush(brush);
            coverPainter.resetTransform();
            coverPainter.drawRect(QRect(0, 0, w, h));
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                               | QPainter::HighQualityAntialiasing);
        // Fades the whole cover, so at 0 the photo shows unchanged.
        painter.setOpacity(opacity / 100.0);
        painter.drawImage(0, 0, cover);
    }
    painter.restore();
    painter.end();
    return result;
}

QImage FilterFilmWorker::apply3dLut(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    Histogram* histogram = histogramParameter(parameters, QStringLiteral("histogram"));
    Histogram* original = histogramParameter(parameters, QStringLiteral("histogramOriginal"));
    int m1, m2;
    split(progressFrom, progressTo, histogram, &m1, &m2);
    if (original) {
        original->clear();
        runHistogram(image, original, progressFrom, m1);
    }
    // The table worker is given the path under its own key, "lutpath"; the rest of the parameters,
    // apart from strength, stay behind.
    QVariantMap lutMap{{QStringLiteral("lutpath"), parameters.value(QStringLiteral("path"))}};
    // Passed on only when given, so the table's own full strength stays the default.
    const auto strength = parameters.constFind(QStringLiteral("strength"));
    if (strength != parameters.constEnd())
        lutMap.insert(QStringLiteral("strength"), strength.value());
    Filter3DlutWorker lut;
    lut.setController(controller());
    QImage output = lut.process(image, lutMap, m1, m2);
    // A null output is not counted and leaves the result histogram as it was.
    if (histogram && !output.isNull()) {
        histogram->clear();
        // Converted for the counting alone; the caller gets the output in the format the table
        // worker produced.
        runHistogram(premultiplied(output), histogram, m2, progressTo);
    }
    return output;
}
