#pragma once

#include <QByteArray>
#include <QList>

namespace FS {

// An item-identifier list as bytes: items, each a 16-bit little-endian length that counts its own
// two bytes followed by the item's data, ended by a zero length. An empty byte string means no
// identifier. A whole list runs from the root down to an item; a level id is one item plus the
// terminator (the root's level id is the terminator alone).
using PathId = QByteArray;

// Copies a list built in this process (walked to its terminator); null gives an empty id.
PathId copyPathId(const char* list);

// Appends a relative list to a list: the first list's terminator is dropped (a list shorter than
// two bytes is cleared) and the second is appended up to and including its terminator.
PathId joinPathIds(const PathId& list, const PathId& relative);

// The same join in place, so a list built level by level is not copied at every level.
void appendPathId(PathId* list, const PathId& relative);

// The list held in stored bytes: the prefix up to and including the first terminator. Bytes that
// end before a terminator, or hold an item shorter than its own length field, give an empty id.
PathId storedPathId(const QByteArray& stored);

// Splits a whole list into level ids: the root id first, then one level id per item. An empty or
// malformed list gives no levels.
QList<PathId> splitPathId(const PathId& list);

// The data of each item of a well-formed list, in order; false for a malformed list.
bool pathIdItems(const PathId& list, QList<QByteArray>* items);

// The most data one item holds: its 16-bit length counts its own two bytes too.
constexpr int MaxItemDataBytes = 0xFFFF - 2;

// A level id holding one item with the given data (empty when the data does not fit an item).
PathId levelIdOf(const QByteArray& itemData);

} // namespace FS
