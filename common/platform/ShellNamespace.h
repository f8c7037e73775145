#pragma once

#include "common/fs/ItemInfo.h"
#include "common/fs/PathId.h"

#include <QPixmap>
#include <QString>

// The Linux shell namespace: the root is "/", and a whole item-id list holds one item per path
// component (the component's UTF-8 bytes). There are no virtual items and no libraries.
namespace FS {

class ShellFolder;

// The shared root folder; never released.
ShellFolder* rootFolder();
// A copy of the root id (the terminator alone).
PathId rootPathId();

// The whole id of an existing absolute path ('/' separators); empty when the path is relative,
// names nothing, or has a component too long for an item.
PathId pathIdFromPath(const QString& path);
// The item data of each component of that id, in order; false where pathIdFromPath gives none.
bool pathItemsFromPath(const QString& path, QList<QByteArray>* items);
// The item's name ("/" for the root); "<unknown>" for an empty or malformed id.
QString displayNameOf(const PathId& id);
// The name of one item as displayNameOf gives it: "<unknown>" when the data is no valid item.
QString displayNameOfItem(const QByteArray& itemData);
// The item's path with '/' separators; empty for an empty or malformed id.
QString filePathOf(const PathId& id);
bool isSamePathId(const PathId& a, const PathId& b);
bool isDifferentPathId(const PathId& a, const PathId& b);
// The file icon; a null pixmap when the item does not exist or no widget application runs this
// thread.
QPixmap iconOf(const PathId& id);
ItemInfo itemInfo(const PathId& id);

bool isLibrariesPathId(const PathId& id);
QString librarySaveFolder(const PathId& id);

namespace Platform {

// True when data can be one component of a path: not empty, "." or "..", no '/' or NUL, valid
// UTF-8. name, when given, gets the data as text.
bool isValidItemData(const QByteArray& data, QString* name = nullptr);

// The path named by a whole id, or false when the id is malformed or holds an invalid item.
bool pathOfId(const PathId& id, QString* path);

// Attribute bits (ItemInfo::Attribute) of the item at a path, not following a final link; 0 when
// nothing is there. parentWritable: 1 or 0 when the caller knows whether the parent folder takes
// new and removed names, -1 to find out.
quint32 itemAttributes(const QString& path, int parentWritable = -1);

// Whether entries can be added to and removed from a folder.
bool isWritableFolder(const QString& folderPath);

} // namespace Platform
} // namespace FS
