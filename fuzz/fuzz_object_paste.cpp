// Objects pasted from the clipboard: the bytes under "application/x-duskmeadow-object-list" (the
// project container's stream form holding "dmxobject.json"), pasted onto an object layer without
// a photo, every object or only the topmost. The first byte picks the mode; the rest is the
// payload. Objects far outside the canvas are moved in; none of it may crash.
#include "FuzzSupport.h"

#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"

#include <QMimeData>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const uint8_t selector = Fuzz::takeByte(data, size);
    QMimeData mime;
    mime.setData(QStringLiteral("application/x-duskmeadow-object-list"), Fuzz::bytes(data, size));
    auto layer = std::make_unique<EditorObjectControlItem>();
    layer->setImageRect(QRectF(-16, -12, 32, 24));
    int failed = -1;
    const QList<EditorObjectItem*> pasted = layer->pasteObjects(&mime, selector & 1, &failed);
    // A payload that pastes nothing counts nothing only when nothing could be read; either way
    // the count is set and every pasted object is on the layer.
    if (failed < 0 || pasted.size() != layer->objectItems(false).size())
        abort();
    if ((selector & 1) && pasted.size() > 1)
        abort();
    (void)layer->saveObjectList();
    layer->removeAllObjects();
    return 0;
}
