// FS::PathId blobs: stored item-id lists and the serialised path values that hold them.
#include "FuzzSupport.h"

#include "common/fs/PathId.h"
#include "common/fs/PathInfo.h"

namespace {

void touch(const FS::PathInfo& info)
{
    (void)info.displayPath();
    (void)info.filePath();
    (void)info.fileName();
    (void)info.parent();
    (void)info.upToLevel(info.levelCount() / 2);
    (void)info.idList();
    if (info.levelCount() != info.ids().size() && info.levelCount() != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    // The input is one blob, read by each reader in turn.
    const QByteArray bytes = Fuzz::bytes(data, size);
    {
        const FS::PathId id = FS::storedPathId(bytes);
        const QList<FS::PathId> levels = FS::splitPathId(id);
        QList<QByteArray> items;
        const bool wellFormed = FS::pathIdItems(id, &items);
        // A stored list that reads at all splits into its root plus one level per item.
        if (wellFormed && !id.isEmpty() && levels.size() != items.size() + 1)
            abort();
        for (const QByteArray& item : qAsConst(items))
            (void)FS::levelIdOf(item);
        (void)FS::joinPathIds(id, bytes);
        touch(FS::PathInfo::fromIdList(id));
    }
    {
        FS::PathInfo info;
        QString error;
        info.fromByteArray(bytes, &error);
        touch(info);
        // What was read writes back to the same value.
        FS::PathInfo again;
        again.fromByteArray(info.toByteArray());
        if (info.levelCount() > 0 && again != info)
            abort();
    }
    {
        QString error;
        for (const FS::PathInfo& info : FS::PathInfo::listFromByteArray(bytes, &error))
            touch(info);
    }
    return 0;
}
