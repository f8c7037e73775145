// Pasting objects copied as "application/x-duskmeadow-object-list".
#include "editor/objects/EditorObjectControlItem.h"

#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/band/EditorObjectRubberBand.h"
#include "editor/project/ProjectReader.h"

#include <QMimeData>

namespace {

const int ObjectListVersion = 421;

// How far a range lying wholly outside [low, high] must move to touch it; 0 otherwise.
qreal inwardShift(qreal first, qreal last, qreal low, qreal high)
{
    if (last < low)
        return low - first;
    if (first > high)
        return high - last;
    return 0;
}

} // namespace

QList<EditorObjectItem*> EditorObjectControlItem::pasteObjects(const QMimeData* mime, bool topmostOnly,
                                                               int* failedCount)
{
    QList<EditorObjectItem*> result;
    if (failedCount)
        *failedCount = 0;
    if (!mime)
        return result;
    const QByteArray bytes = mime->data(QStringLiteral("application/x-duskmeadow-object-list"));
    if (bytes.isEmpty())
        return result;
    QVariantMap document;
    {
        ProjectReader reader;
        reader.readFromData(bytes);
        if (!reader.readJson(QStringLiteral("dmxobject.json"), document))
            return result;
    }
    if (document.value(QStringLiteral("version")).toInt() != ObjectListVersion)
        return result;
    const QVariantList list = document.value(QStringLiteral("objectList")).toList();
    const int n = list.size();
    int failures = 0;
    const QRectF canvas = imageRect();
    for (int i = 0; i < n; ++i) {
        const int k = topmostOnly ? n - 1 - i : i;
        int type = 0;
        EditorObjectItem* item = createObject(list.at(k), &type);
        if (!item) {
            // A known kind this layer cannot hold counts; an unknown kind is passed over.
            if (type != 0)
                ++failures;
            continue;
        }
        item->setAnchor(0);
        const QRectF r = item->rect().translated(item->pos());
        const qreal dx = inwardShift(r.left(), r.right(), canvas.left(), canvas.right());
        const qreal dy = inwardShift(r.top(), r.bottom(), canvas.top(), canvas.bottom());
        if (dx != 0 || dy != 0)
            item->setPos(item->pos() + QPointF(dx, dy));
        result.append(item);
        if (topmostOnly)
            break;
    }
    if (failedCount)
        *failedCount = failures;
    if (!result.isEmpty()) {
        m_band->commitIfChanged();
        for (EditorObjectItem* item : result)
            attachObject(item);
        m_band->setSelection(result);
        emit stateChanged();
        emitCountAndLayer();
    }
    return result;
}
