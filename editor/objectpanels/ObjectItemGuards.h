#pragma once

#include <QList>
#include <QPointer>

class EditorObjectItem;

// The objects a property frame works on, each guarded: one the layer deletes drops out.
using ObjectItemGuards = QList<QPointer<EditorObjectItem>>;

ObjectItemGuards guardObjectItems(const QList<EditorObjectItem*>& items);
// The guarded objects still there, in their order.
QList<EditorObjectItem*> liveObjectItems(const ObjectItemGuards& guards);
