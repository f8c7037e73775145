#pragma once

#include "common/fs/PathInfo.h"

namespace FS {

// Shows the item selected in its folder in the desktop's file manager
// (org.freedesktop.FileManager1.ShowItems), else opens its folder. An item with no levels does
// nothing; an item that is gone, or a desktop that can show nothing, gets the "error/execfinder"
// message; when the folder opener fails later (no program opens folders), the same text comes
// as a toast.
void revealInExplorer(const PathInfo& item);

} // namespace FS
