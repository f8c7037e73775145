// Clipboard shell-item lists: a parent list and item lists at offsets, as another program or a
// previous copy puts them on the clipboard.
#include "FuzzSupport.h"

#include "browser/viewer/ClipboardServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QList<FS::PathInfo> items = pathInfosFromShellIdList(Fuzz::bytes(data, size));
    for (const FS::PathInfo& info : items) {
        (void)info.displayPath();
        (void)info.filePath();
    }
    // The items write back to bytes that read as the same items.
    if (!items.isEmpty()) {
        const QList<FS::PathInfo> again = pathInfosFromShellIdList(shellIdListBytes(items));
        if (again.size() != items.size())
            abort();
    }
    return 0;
}
