// An object list from outside (projects, macros, batch settings): typed JSON bytes read into the
// "object" list, loaded by an object layer with an image holder, arranged, recorded, restored and
// saved again. Far, huge or wrongly scaled objects must not crash it. The fuzz programs run a
// QGuiApplication, which cannot hold graphics scenes, so the rendering is left to the tests.
#include "FuzzSupport.h"

#include "editor/json/JsonConverter.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "image/Holder.h"

#include <QImage>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    // The first byte picks the load factors.
    const uint8_t selector = Fuzz::takeByte(data, size);
    static const qreal factors[] = {1.0, 0.5, 2.0, 0.0, -1.0, 1e6, 1e-6, 3.0};
    const qreal sx = factors[selector & 7];
    const qreal sy = factors[(selector >> 3) & 7];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    QVariantList list = JsonConverter::fromJsonString(text, nullptr).value(QStringLiteral("object")).toList();
    // Enough objects for every layer path, few enough to stay quick.
    if (list.size() > 8)
        list = list.mid(0, 8);

    QImage photo(32, 24, QImage::Format_ARGB32_Premultiplied);
    photo.fill(Qt::gray);
    IMG::Holder holder;
    holder.setImage(photo);
    auto layerOwner = std::make_unique<EditorObjectControlItem>();
    EditorObjectControlItem* layer = layerOwner.get();
    layer->setImageHolder(&holder);
    layer->setImageRect(QRectF(-16, -12, 32, 24));
    layer->loadObjectList(list, sx, sy);
    const int state = layer->saveState();
    const QList<EditorObjectItem*> items = layer->objectItems(false);
    for (EditorObjectItem* item : items)
        layer->selectItem(item, false);
    layer->alignSelection(Qt::AlignHCenter);
    layer->moveSelectionLayer(-2);
    layer->duplicateObjects(layer->selectedItems().mid(0, 2));
    layer->saveState();
    layer->restoreState(state);
    (void)layer->itemsInRect(QRectF(-16, -12, 32, 24), true);
    (void)layer->selectedIndices();
    const QVariant saved = layer->saveObjectList();
    (void)JsonConverter::toJsonString(QVariantMap{{QStringLiteral("object"), saved}}, QJsonDocument::Compact, nullptr);
    layer->removeAllObjects();
    return 0;
}
