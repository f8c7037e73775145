/*
 * Builds, joins, measures and splits item-identifier lists held as byte strings, keeping no state
 * between calls. Bytes of known size are measured by listLength before they are appended, trimmed
 * or cut into items, so a missing terminator or an item running past the end is caught there.
 * copyPathId instead walks a raw pointer and has no size to stop at. Splitting takes the item data
 * from pathIdItems and wraps it again with levelIdOf, which gives terminated one-item lists that
 * joinPathIds can put back together.
 */
#include "common/fs/PathId.h"

#include "common/platform/ShellNamespace.h"

namespace FS {

namespace {

// The quint8 casts keep bytes from 0x80 up from being sign-extended where char is signed; bytes 05
// 01 give 5 + 256 = 261.
int itemLength(const char* p)
{
    return int(quint8(p[0])) | (int(quint8(p[1])) << 8);
}

// Byte length of the list at data, terminator included, or -1 when no terminator lies within size
// bytes or an item claims fewer than its own two length bytes.
int listLength(const char* data, int size)
{
    int pos = 0;
    while (pos + 2 <= size) {
        const int cb = itemLength(data + pos);
        if (cb == 0)
            return pos + 2;
        // A length of 1 could not cover its own two bytes. For 03 00 41 00 00, the item moves pos
        // to 3, the terminator is found there and the result is 5.
        if (cb < 2 || cb > size - pos)
            return -1;
        pos += cb;
    }
    return -1;
}

} // namespace

PathId copyPathId(const char* list)
{
    if (!list)
        return PathId();
    int pos = 0;
    for (;;) {
        const int cb = itemLength(list + pos);
        if (cb == 0)
            break;
        if (cb < 2)
            return PathId();
        pos += cb;
    }
    return PathId(list, pos + 2);
}

PathId joinPathIds(const PathId& list, const PathId& relative)
{
    PathId result = list;
    appendPathId(&result, relative);
    return result;
}

void appendPathId(PathId* list, const PathId& relative)
{
    if (list->size() < 2)
        list->clear();
    else
        list->chop(2);
    const int length = listLength(relative.constData(), relative.size());
    if (length < 0)
        list->append(2, '\0'); // nothing usable to append: keep the result terminated
    else
        list->append(relative.constData(), length);
}

PathId storedPathId(const QByteArray& stored)
{
    if (stored.size() <= 1)
        return PathId();
    const int length = listLength(stored.constData(), stored.size());
    if (length < 0)
        return PathId();
    return stored.left(length);
}

bool pathIdItems(const PathId& list, QList<QByteArray>* items)
{
    items->clear();
    const int length = listLength(list.constData(), list.size());
    if (length < 0)
        return false;
    int pos = 0;
    // Stops at the terminator, so the root's two-byte id succeeds with no items.
    while (pos + 2 < length) {
        const int cb = itemLength(list.constData() + pos);
        items->append(list.mid(pos + 2, cb - 2));
        pos += cb;
    }
    return true;
}

QList<PathId> splitPathId(const PathId& list)
{
    QList<PathId> levels;
    if (list.isEmpty())
        return levels;
    QList<QByteArray> items;
    if (!pathIdItems(list, &items))
        return levels;
    levels.append(rootPathId());
    for (const QByteArray& item : items)
        levels.append(levelIdOf(item));
    return levels;
}

PathId levelIdOf(const QByteArray& itemData)
{
    if (itemData.size() > MaxItemDataBytes)
        return PathId();
    // The data "ab" becomes 04 00 61 62 00 00: length 4, two data bytes, terminator.
    const int cb = itemData.size() + 2;
    PathId id;
    id.reserve(cb + 2);
    id.append(char(cb & 0xFF));
    id.append(char((cb >> 8) & 0xFF));
    id.append(itemData);
    id.append(2, '\0');
    return id;
}

} // namespace FS
