#pragma once

#include <QStringList>
#include <Qt>

class QMimeData;

// The desktop's file clipboard: a "text/uri-list" with the freedesktop cut markers
// ("x-special/gnome-copied-files" and "application/x-kde-cutselection"), so files copied or cut
// here paste in a file manager and the other way round.

// Puts the non-empty paths on the clipboard for copy, or for cut (the paste then moves them).
// False when there is no clipboard or it did not take the list.
bool copyFilesToClipboard(const QStringList& paths, bool cut);

// Called with Qt::CopyAction or Qt::TargetMoveAction and the clipboard's data; returns true when
// the paste was carried out.
using PasteFilesCallback = bool (*)(Qt::DropAction action, const QMimeData* data, void* userData);

// Hands the clipboard's file list to the callback. A cut that the callback carried out is
// cleared from the clipboard, as file managers do, so it cannot be moved twice.
void pasteFilesFromClipboard(PasteFilesCallback callback, void* userData);

// True when the clipboard holds at least one local-file URL.
bool clipboardHasLocalFiles();
