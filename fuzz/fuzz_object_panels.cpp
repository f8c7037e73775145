// An editor object from outside (projects, clipboard, macros) selected in the editor: its
// property map loaded onto the object, then shown by its kind's property frame, which sets
// every control from the object and reads its state (for one input in four again, as after an
// edit). The first byte picks the kind (low two bits: text, shape, image, magnifier), a frame
// for several objects (bit 2: the loaded one beside a fresh one; with the magnifier's bits a
// filter object instead), with bit 3 and the magnifier's bits a smart object, and the load mode
// (high bits). With bit 3 and a text, shape or image, a stored overlay stack is also opened in
// the overlay popup and cancelled.
#include "FuzzSupport.h"
#include "ObjectFuzzSupport.h"

#include "editor/objects/EditorObjectFilterItem.h"
#include "editor/objects/EditorObjectSmartItem.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/EditorObjectOverlayPopup.h"
#include "editor/objectpanels/EditorObjectFilterPropFrame.h"
#include "editor/objectpanels/EditorObjectGlassPropFrame.h"
#include "editor/objectpanels/EditorObjectImagePropFrame.h"
#include "editor/objectpanels/EditorObjectShapePropFrame.h"
#include "editor/objectpanels/EditorObjectSmartPropFrame.h"
#include "editor/objectpanels/EditorObjectTextPropFrame.h"
#include "editor/objects/EditorObjectGlassItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QGraphicsRectItem>
#include <QImage>

#include <memory>

namespace {

// An object frame holds a few hundred controls: making and deleting one every 128 runs was a
// sixteenth of the time, so a frame serves eight times as many.
constexpr int kFrameRuns = 1024;

// A stored overlay stack opened in the overlay popup: its pages read the stored parameters, the
// popup applies them to the objects and cancel loads every object back.
void editOverlays(const QList<EditorObjectItem*>& items, const QVariantMap& map)
{
    if (!map.contains(QStringLiteral("overlay")))
        return;
    const QVariantMap stored = map.value(QStringLiteral("overlay")).toMap().value(QStringLiteral("items")).toMap();
    const QString key = stored.isEmpty() ? QStringLiteral("overlay1") : stored.firstKey();
    EditorObjectOverlayPopup popup(items, key, nullptr);
    (void)popup.parameters();
    popup.reject();
}

// The property dialog makes each kind's frame once and shows selection after selection on it.
// The loaded object, and a fresh one of its kind beside it for a frame of several (made only
// then: an object costs a good part of a run).
// The popup is opened only when bit 3 asks: building it costs many times a frame's run.
template <typename Frame, typename Fresh>
void showIn(std::unique_ptr<EditorObjectItem> item, Fresh makeFresh, const QVariantMap& map, int mode, bool multi,
            bool overlays, bool reread)
{
    item->loadBaseProperties(map, mode);
    item->updateEffectGeometry();
    QList<EditorObjectItem*> items{item.get()};
    std::unique_ptr<EditorObjectItem> fresh;
    if (multi) {
        fresh = makeFresh();
        items << fresh.get();
    }
    // The frames edit only objects placed on a layer (others are shown as the frame's own
    // template): a bare parent stands for it.
    static QGraphicsRectItem* const layer = new QGraphicsRectItem;
    for (EditorObjectItem* placed : items)
        placed->setParentItem(layer);
    static Fuzz::KeptWidget<Frame, kFrameRuns> kept[2];
    Fuzz::KeptWidget<Frame, kFrameRuns>& slot = kept[multi ? 1 : 0];
    Frame* frame = slot.get([multi] { return new Frame(QString(), nullptr, nullptr, multi); });
    frame->setItems(items);
    if (reread)
        frame->updateState();
    frame->setItems({});
    if (overlays)
        editOverlays(items, map);
    if (slot.lastRun())
        slot.drop();
}

// A preset with one control of each kind the smart frame loads values into. A stored
// "parameters" path of "@preset" names it, so the stored values reach those controls.
QString smartPreset()
{
    static const QString path = Fuzz::writeFile(
            QStringLiteral("smart.len"),
            "{\"name\": \"singlepoly\", \"controls\": ["
            "{\"name\": \"sides\", \"control\": \"sliderbox\", \"range\": \"3,12\", \"default\": 5},"
            "{\"name\": \"softness\", \"control\": \"sliderbox\", \"range\": \"0,50\", \"default\": 10,"
            " \"valuetype\": \"real\"},"
            "{\"name\": \"color\", \"control\": \"color\", \"default\": \"255,0,0\"},"
            "{\"name\": \"reverse\", \"control\": \"checkbox\", \"default\": true},"
            "{\"name\": \"aspectRatio\", \"control\": \"constant\", \"default\": 0.5}]}");
    return path;
}

// A frame for one object, kept as the property dialog keeps it, shown the object and emptied.
template <typename Frame, typename Item, typename Make>
void showOnFrame(Item* item, Make makeFrame, bool reread)
{
    static Fuzz::KeptWidget<Frame, kFrameRuns> kept;
    Frame* frame = kept.get(makeFrame);
    frame->setItem(item);
    if (reread)
        frame->updateState();
    frame->setItem(nullptr);
    if (kept.lastRun())
        kept.drop();
}

void showSmart(QVariantMap map, int mode, bool reread)
{
    QVariantMap parameters = map.value(QStringLiteral("parameters")).toMap();
    if (parameters.value(QStringLiteral("path")).toString() == QLatin1String("@preset")) {
        parameters.insert(QStringLiteral("path"), smartPreset());
        map.insert(QStringLiteral("parameters"), parameters);
    }
    EditorObjectSmartItem item;
    item.loadBaseProperties(map, mode);
    item.updateEffectGeometry();
    showOnFrame<EditorObjectSmartPropFrame>(&item, [] { return new EditorObjectSmartPropFrame(QString()); }, reread);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As for the object maps: a map of every key fits in 8 KiB, larger ones only fill the frames
    // with longer values.
    if (size > 8 * 1024 + 1)
        return 0;
    Fuzz::useImageBands(1);
    const uint8_t selector = Fuzz::takeByte(data, size);
    const QVariantMap map =
        JsonConverter::fromJsonString(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)), nullptr);
    const int mode = (selector >> 4) % 3;
    const bool multi = selector & 4;
    const bool overlays = selector & 8;
    // Showing the objects reads their state already; reading it again, as after an edit, is
    // the same work and runs for one input in four.
    const bool reread = size % 4 == 1;
    switch (selector & 3) {
    case 0:
        if (Fuzz::textTooLong(map))
            return 0;
        showIn<EditorObjectTextPropFrame>(std::make_unique<EditorObjectTextItem>(),
                                          [] { return std::make_unique<EditorObjectTextItem>(); }, map, mode, multi,
                                          overlays, reread);
        break;
    case 1:
        showIn<EditorObjectShapePropFrame>(
                std::unique_ptr<EditorObjectItem>(EditorObjectShapeItem::fromMap(map)),
                [] { return std::make_unique<EditorObjectShapeItem>(QStringLiteral("rect")); }, map, mode, multi,
                overlays, reread);
        break;
    case 2:
        showIn<EditorObjectImagePropFrame>(std::make_unique<EditorObjectImageItem>(),
                                           [] { return std::make_unique<EditorObjectImageItem>(); }, map, mode, multi,
                                           overlays, reread);
        break;
    default: {
        if (selector & 8) {
            showSmart(map, mode, reread);
            break;
        }
        if (multi) {
            EditorObjectFilterItem item(Fuzz::glassPhoto());
            item.loadBaseProperties(map, mode);
            showOnFrame<EditorObjectFilterPropFrame>(
                    &item, [] { return new EditorObjectFilterPropFrame(QString(), nullptr); }, reread);
            break;
        }
        EditorObjectGlassItem item(Fuzz::glassPhoto());
        item.loadBaseProperties(map, mode);
        item.updateEffectGeometry();
        showOnFrame<EditorObjectGlassPropFrame>(
                &item, [] { return new EditorObjectGlassPropFrame(QString(), nullptr); }, reread);
        break;
    }
    }
    return 0;
}
