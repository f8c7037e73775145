#pragma once

#include "common/fs/PathInfo.h"

#include <QList>
#include <QStringList>

class QMimeData;

// Drag payloads of files and folders: "text/uri-list" for every other program, plus the
// serialised path list for this program's own views.
namespace FileMimeData {

// Own format: FS::PathInfo::listToByteArray of the dragged items.
QString pathListFormat();

// At most this many items are read from a payload; the rest is ignored.
constexpr int MaxItems = 65536;
// Payloads larger than this are not read at all.
constexpr qint64 MaxBytes = 64 * 1024 * 1024;

// Writes the paths into data as local-file URLs and as the own path list.
void pathsToMimeData(const QList<FS::PathInfo>& paths, QMimeData* data);

// The items of a payload that exist on this machine, in payload order: the own path list when
// present and well-formed, else the local-file URLs. Remote URLs, relative paths and items that
// no longer exist are dropped; an oversized payload gives an empty list.
QList<FS::PathInfo> pathInfosFromMimeData(const QMimeData* data);

// The local files of a payload's URLs (plain files only, links to files included), in order.
QStringList localFilesFromMimeData(const QMimeData* data);

} // namespace FileMimeData
