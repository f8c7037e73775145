/*
 * Builds a categorised picture list from a resource folder. File names are scanned into groups
 * keyed by their prefix, and the categories then pick groups by prefix, which fixes the order
 * shown.
 */
#include "editor/pageparts/DecorationResourceList.h"

#include "common/pickers/ResourceCategory.h"
#include "common/shell/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

using Groups = QHash<QString, QList<CoImageListItem>>;

// Adds the matching files to groups, so several folders can share one map. A null order means the
// caller doesn't need the keys in the order found.
void scanFolder(const QString& folder, const QString& pattern, Groups* groups, QStringList* order)
{
    const QFileInfoList files =
        QDir(folder).entryInfoList(QStringList{pattern}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.completeBaseName().toLower();
        const int dash = name.indexOf(QLatin1Char('-'));
        // "Gold-01.png" gives the name "gold-01" and the key "gold"; a name without a dash is its
        // own key.
        const QString key = dash < 0 ? name : name.left(dash);
        CoImageListItem item;
        item.name = name;
        item.title = name;
        item.filePath = file.filePath();
        // Must come before the append below, because operator[] creates the key.
        if (!groups->contains(key) && order)
            order->append(key);
        (*groups)[key].append(item);
    }
}

void sortByName(QList<CoImageListItem>* items)
{
    // Stable, so items that compare equal keep their scan order, "free" before "zud".
    std::stable_sort(items->begin(), items->end());
}

} // namespace

QList<CoImageListCategory> loadDecorationResourceList(const QString& root, const QString& pattern, bool testing)
{
    const QString folder = toResourceUrl(root);
    const QList<ResourceCategory> categories = loadResourceCategories(root);

    Groups groups;
    scanFolder(folder + QStringLiteral("/free"), pattern, &groups, nullptr);
    scanFolder(folder + QStringLiteral("/zud"), pattern, &groups, nullptr);

    QList<CoImageListCategory> result;
    if (testing) {
        Groups testGroups;
        QStringList keys;
        scanFolder(folder + QStringLiteral("/test"), pattern, &testGroups, &keys);
        // Groups by name, so the test list reads the same on every run.
        std::sort(keys.begin(), keys.end());
        CoImageListCategory test;
        test.name = QStringLiteral("test");
        for (const QString& key : qAsConst(keys)) {
            QList<CoImageListItem> items = testGroups.value(key);
            sortByName(&items);
            test.items << items;
        }
        if (!test.items.isEmpty())
            result << test;
    }
    for (const ResourceCategory& category : categories) {
        CoImageListCategory out;
        out.name = category.title;
        for (const QString& prefix : category.prefixes) {
            // Keys are lower case, so only a lower-case prefix matches. A group that no prefix
            // names is left out, and one named by two categories appears in both.
            auto it = groups.constFind(prefix);
            if (it == groups.constEnd())
                continue;
            QList<CoImageListItem> items = it.value();
            sortByName(&items);
            out.items << items;
        }
        if (!out.items.isEmpty())
            result << out;
    }
    return result;
}
