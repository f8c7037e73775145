#pragma once

#include <QList>
#include <QString>

class EditorObjectControlItem;
class EditorObjectItem;

// Objects of a layer on the clipboard: as an object list the layer can read back, or drawn
// as a mask picture.
namespace EditorObjectClipboard {
QString objectListMimeType();
void copyItemsToClipboard(EditorObjectControlItem* control, const QList<EditorObjectItem*>& items);
void copyItemsMask(EditorObjectControlItem* control, const QList<EditorObjectItem*>& items);
} // namespace EditorObjectClipboard
