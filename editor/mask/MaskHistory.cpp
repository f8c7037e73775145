/*
 * Keeps masks with their thumbnails in one list for the whole process, newest first. A position in
 * the thumbnail list selects the mask at the same index, until a push adds an entry and shifts
 * them.
 */
#include "editor/mask/MaskHistory.h"

namespace {

QList<MaskHistoryEntry>& entries()
{
    static QList<MaskHistoryEntry> list;
    return list;
}

} // namespace

void pushMaskHistory(const QVariantMap& mask, const QImage& thumbnail)
{
    QList<MaskHistoryEntry>& list = entries();
    // QVariant equality compares images by their pixels and nested maps entry by entry.
    if (!list.isEmpty() && list.first().mask == mask)
        return;
    // Only the newest entry was compared, so pushing A, B, A stores A twice.
    list.prepend({mask, thumbnail});
    while (list.size() > MaskHistoryLimit)
        list.removeLast();
}

int maskHistoryCount()
{
    return entries().size();
}

QList<QImage> maskHistoryThumbnails()
{
    QList<QImage> thumbnails;
    for (const MaskHistoryEntry& entry : qAsConst(entries()))
        thumbnails.append(entry.thumbnail);
    return thumbnails;
}

QVariantMap maskHistoryMask(int index)
{
    const QList<MaskHistoryEntry>& list = entries();
    // An index outside the list yields an empty map.
    return index >= 0 && index < list.size() ? list.at(index).mask : QVariantMap();
}
