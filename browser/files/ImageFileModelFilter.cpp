/*
 * Decides whether a record passes one numbered criterion and tallies how many records fall under
 * each number, so a view can show totals beside its filters. The model adds a record when it
 * appears and takes it out with the same values before changing or deleting it; otherwise the
 * totals drift.
 */
#include "browser/files/ImageFileModelFilter.h"

#include "browser/thumbnails/FileItem.h"

ImageFileModelFilter::ImageFileModelFilter(QObject* parent) : QObject(parent)
{
}

bool ImageFileModelFilter::accepts(int criterion, const QVariant& value, const FileItem& item) const
{
    switch (criterion) {
    case 1:
        return item.fileType == 0 || item.fileType == 1;
    case 2:
        return item.fileType == 2;
    case 3:
        return item.fileType == 3;
    case 4:
        return item.width > item.height;
    case 5:
        return item.width < item.height;
    case 6:
        return item.width == item.height;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        // Criteria 7 to 13 stand for kinds 1 to 7, so 9 accepts kind 3.
        return item.fileType == 0 && item.kind == criterion - 6;
    case 15:
        return item.fileType == 1;
    case 16:
        return item.gps != 0;
    case 17:
        // The value is a bit mask with one bit for each rating: 40 has bits 3 and 5 set and
        // accepts those two. The range check also keeps the shift valid.
        if (item.rating < 0 || item.rating > 5)
            return false;
        return (value.toInt() >> item.rating) & 1;
    case 18:
        return item.matchesFilter(value.toMap());
    case 19:
        return item.flag == 0;
    case 20:
        return item.flag == 1;
    case 21:
        return item.flag == 2;
    default:
        return true;
    }
}

void ImageFileModelFilter::countItem(const FileItem& item, bool added)
{
    const int d = added ? 1 : -1;
    auto add = [&](int key) { m_counts[key] += d; };
    if (item.height < item.width)
        add(4);
    else if (item.width == item.height)
        add(6);
    else
        add(5);
    switch (item.fileType) {
    case 0:
        add(1);
        add(item.kind >= 1 && item.kind <= 7 ? 6 + item.kind : 14);
        break;
    case 1:
        add(1);
        add(15);
        break;
    case 2:
        add(2);
        break;
    case 3:
        add(3);
        break;
    default:
        break;
    }
    if (item.gps != 0)
        add(16);
    // Ratings have their own keys, 100 to 105, since criterion 17 covers them all with one mask.
    if (item.rating >= 0 && item.rating <= 5)
        add(100 + item.rating);
    if (item.flag >= 0 && item.flag <= 2)
        add(19 + int(item.flag));
}
