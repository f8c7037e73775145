// An editor object's property map from outside (projects, clipboard, macros): typed JSON bytes
// read into a map and loaded onto an object, which then computes its bounds, paints and saves.
#include "FuzzSupport.h"
#include "ObjectFuzzSupport.h"

#include "editor/objects/EditorObjectFilterItem.h"
#include "editor/objects/EditorObjectSmartItem.h"
#include "editor/workers/FilterObjectSmartWorker.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/json/JsonConverter.h"
#include "editor/objects/EditorObjectGlassItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "editor/objects/FilterObjectFilterWorker.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <memory>

namespace {

// The largest patch the filter worker and the smart renderer are given here (the seeds' are
// at most 120 by 40).
constexpr double kMaxPatchArea = 128.0 * 128.0;

// A kind of its own with the base's geometry and every style setting of its kind.
class PlainItem : public EditorObjectItem {
public:
    explicit PlainItem(int kind) { setKind(kind); }
    void updateEffectGeometry() override
    {
        const QRectF r = rect().normalized();
        updateEffectGeometryFor(std::min(r.width(), r.height()), 10.0);
    }
    QString title() const override { return QString(); }
    QString titleText() const override { return QString(); }
    QImage titleImage(const QSize&) const override { return QImage(); }
    QRectF contentBounds(const QRectF& rect, int) const override { return rect; }
    EditorObjectItem* clone() const override { return new PlainItem(kind()); }

protected:
    void paintContent(QPainter* painter, const QRectF& rect, const QRectF&) override
    {
        painter->fillRect(rect, Qt::red);
    }
    void saveProperties(QVariantMap& map, int) const override { saveVariables(map); }
    void loadProperties(const QVariantMap& map, int) override { loadVariables(map); }
};

// Whether this run writes the saved map as JSON and reads it back, as a project save does. That
// round trip was two fifths of a run, and the converter has its own target (typed_json): inputs
// one byte longer than a multiple of four take it, so it is still reached on every kind and mode
// (on one input in two it was still a fifth of all the time: those inputs reach the most code).
bool writeJson = false;

void exercise(EditorObjectItem& item, const QVariantMap& map, int mode)
{
    item.loadBaseProperties(map, mode);
    item.updateEffectGeometry();
    (void)item.boundingRect();
    (void)item.sceneBoundsOf(item.rect());
    (void)item.boundsIn(QTransform(), 255);
    (void)item.overlayRect(item.rect());
    (void)item.expandedQuadUniform(item.rect(), 10, 20, 30, 40, 100, 1);
    (void)item.shadow().renderDivisor(item.rect());
    (void)item.innerShadow().renderDivisor(item.rect());
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QStyleOptionGraphicsItem option;
    option.exposedRect = QRectF(-8, -8, 16, 16);
    painter.translate(8, 8);
    item.paint(&painter, &option, nullptr);
    painter.end();
    const QVariantMap saved = item.saveBaseProperties(mode);
    if (writeJson) {
        const QString text = JsonConverter::toJsonString(saved, QJsonDocument::Compact, nullptr);
        (void)JsonConverter::fromJsonString(text, nullptr);
    }
}

// What the layer, the band and the panels ask of a shape beyond the common calls.
void exerciseShape(EditorObjectShapeItem& item)
{
    (void)item.contains(QPointF(0, 0), QSizeF(4, 4));
    (void)item.shape(QSizeF(4, 4));
    (void)item.outlineExtent();
    (void)item.strokeMargin();
    (void)item.titleImage(QSize(12, 12));
    (void)item.handlePixmap(0);
    for (int i = 0; i < 2; ++i) {
        const QPointF p = item.handlePos(i);
        item.moveHandle(i, p + QPointF(3, 7), 2.0, true);
    }
    (void)item.contentBounds(item.rect(), 1);
    item.fitToFigure(true);
    item.setFilled(!item.isFilled(), QVariantMap());
    item.flip(true);
    (void)item.boundingRect();
}

// A filter object over the small photo, and its worker on the stored keys as they are: a saved
// region, strength or filter name reaches the filters without the item in between.
void exerciseFilter(const QVariantMap& map, int mode)
{
    EditorObjectFilterItem item(Fuzz::glassPhoto());
    exercise(item, map, mode);
    (void)item.titleText();
    (void)item.titleImage(QSize(12, 12));
    (void)item.hasContent();
    std::unique_ptr<EditorObjectItem> copy(item.clone());
    // Patches the worker takes but that are large cost milliseconds to seconds each, where a
    // small one takes every branch: they are left out here.
    const QRectF region = map.value(QStringLiteral("rect")).toRectF().normalized();
    const double area = region.width() * region.height();
    if (area > kMaxPatchArea && area <= double(FilterObjectFilterWorker::MaxPixels)
        && region.width() < FilterObjectFilterWorker::MaxSide + 1
        && region.height() < FilterObjectFilterWorker::MaxSide + 1)
        return;
    Fuzz::useOneFilterThread();
    FilterObjectFilterWorker worker;
    worker.setController(FilterWorkerControllerHolder::instance()->controller());
    const QImage photo = Fuzz::glassPhoto()->image();
    const QImage result = worker.process(photo, map, 0, 100);
    if (!result.isNull() && (result.width() > FilterObjectFilterWorker::MaxSide
                             || result.height() > FilterObjectFilterWorker::MaxSide))
        abort();
}

// A smart object, and its renderer on the stored "parameters" as they are: the preset file the
// map names is read by the item, while the shape's own values reach the renderer directly.
void exerciseSmart(const QVariantMap& map, int mode)
{
    EditorObjectSmartItem item;
    exercise(item, map, mode);
    (void)item.titleText();
    (void)item.titleImage(QSize(12, 12));
    (void)item.hasContent();
    (void)item.presetSize();
    item.setKeepAspectRatio(!item.keepAspectRatio());
    item.flip(false);
    std::unique_ptr<EditorObjectItem> copy(item.clone());
    // Pictures the renderer takes but that are large cost milliseconds to seconds each: they are
    // left out here.
    const QSizeF size = map.value(QStringLiteral("rect")).toRectF().size();
    if (std::abs(size.width() * size.height()) > kMaxPatchArea)
        return;
    FilterObjectSmartWorker worker;
    const QVariantMap request{{QStringLiteral("rect"), map.value(QStringLiteral("rect"))},
                              {QStringLiteral("parameters"), map.value(QStringLiteral("parameters"))}};
    const QImage result = worker.process(QImage(), request, 0, 100);
    if (!result.isNull() && (result.width() > FilterObjectSmartWorker::MaxSide
                             || result.height() > FilterObjectSmartWorker::MaxSide))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A property map of every key the kinds read fits in 8 KiB (the seeds take under 3): a larger
    // one is longer texts and lists read, drawn and saved again in each run, not more code reached.
    if (size > 8 * 1024 + 1)
        return 0;
    Fuzz::useImageBands(1);
    // The first byte picks the style kind (low three bits), a text object (bit 3), a shape object
    // (low four bits all set), the mode, with the two top bits set and bit 3 clear an image
    // object, and with the top bits 10 and the low four 0111 a glass over a small photo (0110 a
    // filter object, 0101 a smart object).
    const uint8_t selector = Fuzz::takeByte(data, size);
    writeJson = size % 4 == 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QVariantMap map = JsonConverter::fromJsonString(text, nullptr);
    const int mode = (selector >> 4) % 3;
    if ((selector & 0xCF) == 0x87) {
        EditorObjectGlassItem item(Fuzz::glassPhoto());
        exercise(item, map, mode);
    } else if ((selector & 0xCF) == 0x86) {
        exerciseFilter(map, mode);
    } else if ((selector & 0xCF) == 0x85) {
        exerciseSmart(map, mode);
    } else if ((selector & 0xC8) == 0xC0) {
        EditorObjectImageItem item;
        exercise(item, map, mode);
    } else if ((selector & 15) == 15) {
        // The map's own "shapeType" picks the figure.
        std::unique_ptr<EditorObjectShapeItem> item(EditorObjectShapeItem::fromMap(map));
        exercise(*item, map, mode);
        exerciseShape(*item);
    } else if (selector & 8) {
        if (Fuzz::textTooLong(map))
            return 0;
        EditorObjectTextItem item;
        exercise(item, map, mode);
    } else {
        PlainItem item(selector & 7);
        exercise(item, map, mode);
    }
    return 0;
}
