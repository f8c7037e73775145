/*
 * Builds the categorised thumbnail list in two passes. Scanning first drops each preset into a
 * hash under the first word of its file name; the categories are then walked in their own order,
 * each gathering the items of its prefixes. A preset whose prefix no category names therefore
 * stays out of the list.
 */
#include "editor/render/LightPresetList.h"

#include "common/pickers/ResourceCategory.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

#include <algorithm>

namespace {

const QColor ListColor(165, 172, 178);

} // namespace

QString lightThumbnailOfPreset(const QString& presetPath)
{
    if (presetPath.size() < 5)
        return QString();
    // Cuts the four characters of ".len": "a/glow.len" gives "a/glow-t.jpg" if that file exists,
    // otherwise "a/glow-t.png", which is returned without being looked up.
    const QString stem = presetPath.left(presetPath.size() - 4);
    const QString jpeg = stem + QStringLiteral("-t.jpg");
    if (QFileInfo(jpeg).isFile())
        return jpeg;
    return stem + QStringLiteral("-t.png");
}

QString lightPresetOfThumbnail(const QString& thumbnailPath)
{
    if (thumbnailPath.size() < 6)
        return QString();
    // "-t.jpg" and "-t.png" are both six characters long, so one cut serves either: "glow-t.png"
    // becomes "glow.len".
    return thumbnailPath.left(thumbnailPath.size() - 6) + QStringLiteral(".len");
}

void scanLightPresetFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* hash)
{
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.len")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        // Lower case makes the hash keys lower case too. "Warm-Sun-03.len" gets the prefix "warm"
        // and the title "03"; a name without a dash serves whole as both.
        const QString name = file.completeBaseName().toLower();
        const int first = name.indexOf(QLatin1Char('-'));
        const int last = name.lastIndexOf(QLatin1Char('-'));
        const QString prefix = first < 0 ? name : name.left(first);
        CoImageListItem item;
        item.name = name;
        item.title = last < 0 ? name : name.mid(last + 1);
        // The file's word is a key; the language table gives the caption a user reads.
        const QString caption = CoLanguage::lookup(QStringLiteral("lightpreset/") + item.title);
        if (!caption.isEmpty())
            item.title = caption;
        item.filePath = lightThumbnailOfPreset(file.filePath());
        item.data = QVariantMap{{QStringLiteral("lenpath"), file.filePath()}};
        (*hash)[prefix].append(item);
    }
}

QList<CoImageListCategory> loadLightPresetList(const QString& folder, bool test)
{
    const QString root = toResourceUrl(folder);
    const QList<ResourceCategory> categories = loadResourceCategories(folder);
    QHash<QString, QList<CoImageListItem>> hash;
    if (test) {
        scanLightPresetFolder(root + QStringLiteral("/test"), &hash);
    } else {
        scanLightPresetFolder(root + QStringLiteral("/free"), &hash);
        scanLightPresetFolder(root + QStringLiteral("/zud"), &hash);
    }
    QList<CoImageListCategory> list;
    for (const ResourceCategory& category : categories) {
        if (category.prefixes.isEmpty())
            continue;
        CoImageListCategory group;
        for (const QString& prefix : category.prefixes) {
            QList<CoImageListItem> items = hash.value(prefix);
            // Being stable, the sort leaves items that compare equal in scan order: "free" before
            // "zud", by file name within each.
            std::stable_sort(items.begin(), items.end());
            group.items << items;
        }
        for (CoImageListItem& item : group.items)
            item.color = ListColor;
        list.append(group);
    }
    return list;
}
