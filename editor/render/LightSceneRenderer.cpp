/*
 * Turns a preset's objects into picture copies and composites them over a copy of the photo. For
 * each object in list order, renderLightPreset applies the control values, reads the object's
 * state, takes its picture from the cache and works out a transform, opacity and blend mode per
 * copy. The copies wait in a list until flush draws and empties it. One random generator serves
 * the scene, the objects and the element painters, so the order of seeding and drawing decides the
 * outcome.
 */
#include "editor/render/LightSceneRenderer.h"

#include "editor/filter/ColorUtil.h"
#include "editor/render/LightControls.h"
#include "editor/render/LightObjectState.h"
#include "editor/render/LightPreset.h"
#include "editor/render/LightRasterHelpers.h"
#include "editor/render/LightRenderCache.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int requestInt(const QVariantMap& parameters, const char* key)
{
    // The value is bounded before the cast, because converting a double outside int's range is
    // undefined. A stored 3e9 becomes 2147483647.
    return int(qBound(-2147483648.0, std::round(lightValueReal(parameters.value(QLatin1String(key)), 0)), 2147483647.0));
}

// One picture copy as the scene composites it.
struct LightDraw {
    QImage image;
    QTransform transform;
    QPointF at;
    double opacity = 1;
    QPainter::CompositionMode mode = QPainter::CompositionMode_Plus;
    QRegion clip;
    bool clipped = false;
    // A feathered copy arrives as a layer of the photo's size, drawn untransformed.
    bool layer = false;
};

} // namespace

QString lightResourceScaletype(const QVariantMap& resources, const QString& pictureKey)
{
    // Drops the first character unchecked, so the caller must pass a key that begins with "$". A
    // name with no resource gives an empty map and ends as "fix".
    const QVariantMap resource = resources.value(pictureKey.mid(1)).toMap();
    const QString type = resource.value(QStringLiteral("scaletype")).toString();
    return type.isEmpty() ? QStringLiteral("fix") : type;
}

QImage renderLightPreset(LightRenderCache* cache, const QImage& photo, const QString& rootPath,
                         const LightPreset& preset, const QVariantMap& parameters,
                         const std::function<void(int, int)>& progress)
{
    if (photo.isNull())
        return photo;
    // The photo's own pixels are copied in row bands here rather than by the first painter.
    QImage result = photo.format() == QImage::Format_ARGB32_Premultiplied
        ? copyLightPixels(photo, photo.rect())
        : photo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSize size = result.size();
    const quint32 seed = quint32(requestInt(parameters, "seed"));
    const int brightness = requestInt(parameters, "brightness");
    const int edgeGlare = requestInt(parameters, "edgeglare");
    const bool tint = lightValueBool(parameters.value(QStringLiteral("tint")));
    // Read as 64 bits first: an opaque white of 0xffffffff is 4294967295, more than a signed int
    // can hold.
    const quint32 tintColor = quint32(parameters.value(QStringLiteral("tintcolor")).toLongLong());
    const QVariantMap values = parameters.value(QStringLiteral("controlparameters")).toMap();

    LightAxis axis;
    axis.read(size, preset, parameters);

    const QPainter::RenderHints hints = QPainter::Antialiasing | QPainter::SmoothPixmapTransform;

    LightRandom random;
    LightObjectState scene;
    scene.random = &random;
    // This state is not drawn. It holds one seed per listed object, made before any object is
    // read, and copySeed(n) hands them out below.
    scene.seedCopies(seed, preset.objects.size());

    // The preset's anchor angle replaces a value of that name in the caller's parameters, so the
    // change is made on a copy of the map.
    QVariantMap request = parameters;
    if (preset.hasAnchorAngle)
        request.insert(QStringLiteral("anchorAngle"), preset.anchorAngle);

    // The copies are worked out in list order, then composited over the photo in row strips on
    // the band threads, each strip drawing every copy in the same order. A feathered copy's
    // layer is the photo's size: the copies up to it are composited at once.
    std::vector<LightDraw> draws;
    const auto flush = [&]() {
        if (draws.empty())
            return;
        // A clip moves a few antialiased edge pixels of a rotated or sheared picture by a
        // level: those scenes are composited by one painter.
        const bool whole = std::any_of(draws.begin(), draws.end(),
                                       [](const LightDraw& d) { return d.transform.type() > QTransform::TxScale; });
        paintLightInStrips(&result, whole, [&](QPainter* painter, const QRect&) {
            painter->setRenderHints(hints);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::NoBrush);
            for (const LightDraw& draw : draws) {
                painter->save();
                // A painter that already has a clip keeps it by intersection. The region is in
                // photo coordinates, so it must be set before the copy's own transform, through
                // which Qt would otherwise map it.
                if (draw.clipped)
                    painter->setClipRegion(draw.clip, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
                painter->setCompositionMode(draw.mode);
                painter->setOpacity(draw.opacity);
                if (draw.layer) {
                    // The layer already holds the transformed copy, so it goes down pixel on
                    // pixel.
                    painter->resetTransform();
                    painter->setRenderHint(QPainter::Antialiasing, false);
                    painter->drawImage(QPoint(0, 0), draw.image);
                } else {
                    painter->setTransform(draw.transform);
                    painter->drawImage(draw.at, draw.image);
                }
                painter->restore();
            }
        });
        draws.clear();
    };
    int n = 0;
    const int total = preset.objects.size();
    for (int index = 0; index < total; ++index) {
        const QVariant& entry = preset.objects.at(index);
        // An entry that is not a map goes on as an empty one and leaves the decision to read.
        const QVariantMap source = entry.type() == QVariant::Map ? entry.toMap() : QVariantMap();
        const QVariantMap prepared = expandGroups(applyLightControls(source, preset.controls, values), preset.groups);
        LightObjectState state;
        state.random = &random;
        if (!state.read(prepared, preset.defines, axis)) {
            // A rejected object still counts as progress, so the caller's count reaches the total.
            if (progress)
                progress(index + 1, total);
            continue;
        }
        // n counts accepted objects, not list positions: if the second of three is rejected, the
        // third is seeded with n = 1. The unsigned sum may wrap around harmlessly.
        state.seedCopies(quint32(n) + quint32(scene.copySeed(n)), state.number);
        ++n;
        const QString key = state.file;
        state.pictureNumber = cache->pictureNumber(key);
        QString scaletype = QStringLiteral("fix");
        QString pictureType;
        QVariantMap attributes;
        const bool element = key.startsWith(QLatin1Char('$'));
        bool missing = key.isEmpty();
        if (element) {
            const auto resource = preset.resources.constFind(key.mid(1));
            if (resource == preset.resources.constEnd()) {
                missing = true;
            } else {
                attributes = applyLightControls(resource.value().toMap(), preset.controls, values);
                // paintGradient looks for its file under this path. The path is also part of the
                // map the cache compares, so another folder means a new painting.
                attributes.insert(QStringLiteral("rootPath"), rootPath);
                pictureType = attributes.value(QStringLiteral("type")).toString();
                scaletype = lightResourceScaletype(preset.resources, key);
            }
        }

        LightDraw draw;
        draw.clipped = state.hardClip();
        if (draw.clipped)
            draw.clip = state.clipRegion(size);
        if (!state.blend.isEmpty())
            draw.mode = QPainter::CompositionMode(ColorUtil::compositionModeFromName(state.blend));

        bool fresh = false;
        const QImage picture = missing ? QImage() : cache->elementPicture(key, attributes, size, rootPath, &fresh, &random);
        // Finished copies stored earlier were made from the old picture under this key.
        if (fresh)
            cache->dropProcessedCopies(key, state.pictureNumber);
        state.pictureSize = picture.size();

        if (!picture.isNull()) {
            const QString transformType = pictureType == QLatin1String("gradient") ? pictureType : scaletype;
            // The division is between ints, so a width of 100 gives 49, not 49.5.
            const QPointF centre((picture.width() - 1) / 2, (picture.height() - 1) / 2);
            for (int i = 0; i < state.number; ++i) {
                // Seeding per copy makes its draws independent of how many numbers earlier copies
                // took, and of whether the picture was painted or came from the cache.
                random.seed(quint32(i) + quint32(state.copySeed(i)));
                const QPointF p = state.drawOffset * state.sizeFactor(size, QStringLiteral("scale"));
                const QTransform t = state.transform(size, request, transformType);
                // Samples the photo as passed in, so copies already composited do not affect the
                // outcome.
                state.sampleBackground(photo, t.map(centre + p));
                const QImage z = state.finishImage(picture, brightness, tint, tintColor, cache, fresh);
                // An edge glare of 50 halves the opacity of copies that use it; the others keep
                // the factor 1.
                const double f = state.usesEdgeGlare() ? (edgeGlare == 100 ? 1.0 : edgeGlare / 100.0) : 1.0;
                draw.opacity = state.copyOpacity() * f;
                if (state.featherValue() != 0) {
                    QImage layer(size, QImage::Format_ARGB32);
                    layer.fill(0);
                    {
                        // The inner scope ends this painter before featherLayer works on the
                        // image, which must not be changed while it is being painted on.
                        QPainter layerPainter(&layer);
                        layerPainter.setRenderHints(hints);
                        layerPainter.setTransform(t);
                        layerPainter.setCompositionMode(draw.mode);
                        layerPainter.drawImage(QPointF(0, 0), z);
                    }
                    state.featherLayer(&layer);
                    draw.image = layer;
                    draw.transform = QTransform();
                    draw.at = QPointF(0, 0);
                    draw.layer = true;
                } else {
                    draw.image = z;
                    draw.transform = t;
                    draw.at = p;
                    draw.layer = false;
                }
                draws.push_back(draw);
                // Keeps at most one layer waiting. For a 6000 x 4000 photo a layer takes
                // 96,000,000 bytes.
                if (draw.layer)
                    flush();
                ++state.copyIndex;
            }
        }
        if (progress)
            progress(index + 1, total);
    }

    flush();
    // The caller gets back the format it passed in.
    if (photo.format() != result.format())
        return result.convertToFormat(photo.format());
    return result;
}
