/*
 * Wraps object pointers in QPointer guards and later hands back the survivors in order, so a
 * selection can be kept while its objects get deleted.
 */
#include "editor/objectpanels/ObjectItemGuards.h"

#include "editor/objects/EditorObjectItem.h"

ObjectItemGuards guardObjectItems(const QList<EditorObjectItem*>& items)
{
    ObjectItemGuards guards;
    for (EditorObjectItem* item : items)
        guards.append(item);
    return guards;
}

QList<EditorObjectItem*> liveObjectItems(const ObjectItemGuards& guards)
{
    QList<EditorObjectItem*> list;
    for (const QPointer<EditorObjectItem>& item : guards)
        if (item)
            list.append(item);
    return list;
}
