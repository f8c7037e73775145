#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

// One tile of a categorised image list. The file path identifies the item and is what the
// list reports; the name is kept for the caller (sorting) and never shown.
struct CoImageListItem {
    QString name;
    QString title;
    QString filePath;
    QColor color;
    QVariant data;
};

// A section of the list; an empty name has no header.
struct CoImageListCategory {
    QString name;
    QList<CoImageListItem> items;
};
