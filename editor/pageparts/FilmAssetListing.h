#pragma once

#include "common/widgets/CoImageListItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// How the film pages turn an asset folder into the categories of their picture list: the
// pictures of its "free" and "zud" sub-folders, grouped by the prefix lists of its
// "category.ini" (a prefix is the part of a picture's name before its first "-").
namespace FilmAssetListing {

using ItemsByGroup = QHash<QString, QList<CoImageListItem>>;
// Collects the entries of one folder into the map under their group keys.
using FolderLister = std::function<void(const QString& folder, ItemsByGroup* itemsByGroup)>;
// Makes an entry's title from its lower-cased name.
using TitleRule = std::function<QString(const QString& name)>;

// The name up to its first "-"; the whole name when it has none.
QString groupKey(const QString& name);

// The files of the folder that match the filters (no sub-folders), one entry each: the
// lower-cased complete base name, its title, the file path and the data.
void listFolder(const QString& folder, const QStringList& nameFilters, const TitleRule& title,
                const QVariant& data, ItemsByGroup* itemsByGroup);

// The none entry that leads the first category of a resource list: no name and no file, the
// list's "none" title, the first group colour and, unless the list's delegate needs one, no data.
CoImageListItem noneEntry(const QString& title, const QVariant& data = QVariant());

// One list category per category of the folder's "category.ini" (the folder passed through
// the external resource redirection first), in file order, each holding the entries of its
// prefixes sorted by name and coloured by its position; the none entry leads the first one.
// A category file without categories still gives the none entry, alone.
QList<CoImageListCategory> listAssets(const QString& assetFolder, const FolderLister& lister,
                                      const QString& noneTitle, const QVariant& noneData);

} // namespace FilmAssetListing
