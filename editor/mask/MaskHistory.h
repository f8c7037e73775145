#pragma once

#include <QImage>
#include <QList>
#include <QVariantMap>

// The masks pages committed lately, newest first, shared by every page and panel of the process
// and never saved. A mask equal to the newest one is not added again.
struct MaskHistoryEntry {
    QVariantMap mask;
    QImage thumbnail;
};

constexpr int MaskHistoryLimit = 10;

void pushMaskHistory(const QVariantMap& mask, const QImage& thumbnail);
int maskHistoryCount();
QList<QImage> maskHistoryThumbnails();
// The mask of entry index (0 is the newest); an empty map outside the list.
QVariantMap maskHistoryMask(int index);
