#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

// One tile of a categorised image list. The file path identifies the item and is what the
// list reports; the name is its sort key and never shown.
struct CoImageListItem {
    CoImageListItem() = default;
    CoImageListItem(const QString& name, const QString& title, const QString& filePath, const QColor& color,
                    const QVariant& data)
        : name(name), title(title), filePath(filePath), color(color), data(data)
    {
    }

    // By name alone, as QString orders it: lists sort their entries with it.
    bool operator<(const CoImageListItem& other) const { return name < other.name; }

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
