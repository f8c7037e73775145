/*
 * Builds picture list categories in two passes. First the lister sorts the files of both
 * sub-folders into a map by name prefix, then listAssets walks the category file and draws each
 * category's entries from that map. Pictures whose prefix no category names are therefore left
 * out.
 */
#include "editor/pageparts/FilmAssetListing.h"

#include "common/pickers/ResourceCategory.h"
#include "common/shell/Resources.h"
#include "editor/pageparts/EditorFilmWidget.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace FilmAssetListing {

QString groupKey(const QString& name)
{
    // "dust-01" gives "dust", and "dust" stays whole.
    const int hyphen = name.indexOf(QLatin1Char('-'));
    return hyphen < 0 ? name : name.left(hyphen);
}

void listFolder(const QString& folder, const QStringList& nameFilters, const TitleRule& title,
                const QVariant& data, ItemsByGroup* itemsByGroup)
{
    const QFileInfoList files = QDir(folder).entryInfoList(nameFilters, QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : files) {
        CoImageListItem item;
        // Lower-casing comes before grouping, so the prefixes of the category file must be lower
        // case to match.
        item.name = file.completeBaseName().toLower();
        item.title = title(item.name);
        item.filePath = file.filePath();
        item.data = data;
        (*itemsByGroup)[groupKey(item.name)].append(item);
    }
}

CoImageListItem noneEntry(const QString& title, const QVariant& data)
{
    return CoImageListItem(QString(), title, QString(), EditorFilmWidget::groupColor(0), data);
}

QList<CoImageListCategory> listAssets(const QString& assetFolder, const FolderLister& lister,
                                      const QString& noneTitle, const QVariant& noneData)
{
    const QString root = toResourceUrl(assetFolder);
    const QList<ResourceCategory> categories = loadResourceCategories(root);
    ItemsByGroup itemsByGroup;
    lister(root + QStringLiteral("/free"), &itemsByGroup);
    lister(root + QStringLiteral("/zud"), &itemsByGroup);

    QList<CoImageListCategory> lists;
    // Colour 0 belongs to the none entry, so categories count from 1.
    int k = 1;
    for (const ResourceCategory& category : categories) {
        // Colours follow the category's place in the file, also past categories with no entry.
        const QColor colour = EditorFilmWidget::groupColor(k++);
        CoImageListCategory list;
        for (const QString& prefix : category.prefixes) {
            // value() returns a copy, and an empty list for an unknown prefix, so a prefix named
            // by two categories shows up in both.
            QList<CoImageListItem> group = itemsByGroup.value(prefix);
            // Sorting is per prefix, so the order of the prefixes in the file outranks the names.
            std::stable_sort(group.begin(), group.end());
            for (CoImageListItem& item : group) {
                item.color = colour;
                list.items.append(item);
            }
        }
        lists.append(list);
    }
    // Without any category the list still offers "none", so a page always has an entry to show.
    if (lists.isEmpty())
        lists.append(CoImageListCategory());
    lists.first().items.prepend(noneEntry(noneTitle, noneData));
    return lists;
}

} // namespace FilmAssetListing
