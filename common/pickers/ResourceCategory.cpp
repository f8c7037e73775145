/*
 * Reads the sections of a category.ini into a list of ResourceCategory records. The public
 * functions supply the text, from a file or from memory, to one line reader, which gathers a
 * section's keys and passes them to a collector when the section ends. The collector turns them
 * into a new record or merges them into an earlier one of the same name. Since the list is only
 * added to, several files can be read into it one after another.
 */
#include "common/pickers/ResourceCategory.h"

#include "common/shell/Resources.h"
#include "common/fs/RegularFile.h"

#include <QFile>
#include <QHash>
#include <QTextCodec>
#include <QTextStream>

namespace {

// A folder item names a sub-folder of the resource folder; anything that could leave it
// (a parent step, an absolute path, an embedded NUL) is dropped rather than joined.
bool isSafeFolderItem(const QString& item)
{
    if (item.isEmpty() || item.startsWith(QLatin1Char('/')) || item.contains(QChar(0)))
        return false;
    // Whole parts are compared: "a..b" passes, while "a/../b" is refused even though it would end
    // inside the folder.
    const QStringList parts = item.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

// Adds sections to a list it does not own, which must outlive it. The index holds positions rather
// than pointers, so it stays valid when the list grows, but nobody else may insert or remove
// records meanwhile.
class CategoryCollector {
public:
    CategoryCollector(const QString& folder, QList<ResourceCategory>* list)
        : m_folder(folder)
        , m_list(list)
    {
        // Records already in the list are indexed too, so sections of a later file merge into
        // them; among equal names the first is used.
        for (int i = 0; i < list->size(); ++i) {
            if (!m_index.contains(list->at(i).name))
                m_index.insert(list->at(i).name, i);
        }
    }

    void add(const QString& name, const QMap<QString, QString>& map)
    {
        const QStringList folderItems = map.value(QStringLiteral("folder")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        const QStringList prefixItems = map.value(QStringLiteral("prefix")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        ResourceCategory record;
        record.name = name;
        record.title = map.value(QStringLiteral("title"));
        record.basePath = m_folder;
        record.properties = map;
        // A section with neither folders nor prefixes is dropped, except ThumbnailScale, which is
        // kept for its properties. Such sections are appended one by one rather than merged, and
        // the index stays on the first.
        if (folderItems.isEmpty() && prefixItems.isEmpty()) {
            if (name == QLatin1String("ThumbnailScale")) {
                if (!m_index.contains(name))
                    m_index.insert(name, m_list->size());
                m_list->append(record);
            }
            return;
        }
        // With the folder "/res", the value "flowers, ../x" adds "/res/flowers" and drops the
        // second item. The test above counted the raw items, so a section whose folders are all
        // refused is still recorded, without folders.
        for (const QString& item : folderItems) {
            const QString trimmed = item.trimmed();
            if (isSafeFolderItem(trimmed))
                record.folders << m_folder + QLatin1Char('/') + trimmed;
        }
        for (const QString& item : prefixItems)
            record.prefixes << item.trimmed();

        // An index by name keeps large files linear.
        const auto found = m_index.constFind(name);
        if (found != m_index.constEnd()) {
            // A later section overrides title and properties key by key, an empty title leaving
            // the old one, while its folders and prefixes are added to those present.
            ResourceCategory& old = (*m_list)[found.value()];
            if (!record.title.isEmpty())
                old.title = record.title;
            for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                old.properties.insert(it.key(), it.value());
            old.folders << record.folders;
            old.prefixes << record.prefixes;
            return;
        }
        // Taken before the append, the size is the position the new record will get.
        m_index.insert(name, m_list->size());
        m_list->append(record);
    }

private:
    QString m_folder;
    QList<ResourceCategory>* m_list;
    QHash<QString, int> m_index;
};

void readCategories(QTextStream& stream, const QString& folder, QList<ResourceCategory>* list)
{
    CategoryCollector collector(folder, list);
    QString section;
    QMap<QString, QString> map;
    QString line;
    while (stream.readLineInto(&line)) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // A section is complete only when the next header arrives, so it is handed over here,
            // before its name and keys are replaced. One without keys is skipped.
            if (!section.isEmpty() && !map.isEmpty())
                collector.add(section, map);
            const int close = line.indexOf(QLatin1Char(']'));
            // "[Flowers] extra" and an unclosed "[Flowers" both give "Flowers".
            section = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            map.clear();
            continue;
        }
        // Splits at the first "=", so "title=a=b" has the value "a=b". Lines without a key, or
        // before the first header, are ignored; a key repeated in a section keeps its last value.
        const int eq = line.indexOf(QLatin1Char('='));
        if (!section.isEmpty() && eq > 0)
            map.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    // The last section has no header after it to hand it over.
    if (!section.isEmpty() && !map.isEmpty())
        collector.add(section, map);
}

} // namespace

void readCategoryFile(const QString& resolvedFolder, QList<ResourceCategory>* list)
{
    const QByteArray bytes = RegularFile::read(resolvedFolder + QStringLiteral("/category.ini"), MaxCategoryFileBytes, false);
    if (bytes.isNull())
        return;
    QTextStream stream(bytes);
    // Set before the first line is read, as the stream would otherwise decode with the system's
    // locale.
    stream.setCodec("UTF-8");
    readCategories(stream, resolvedFolder, list);
}

// The folder is only used to build the paths in the records; no file is opened.
QList<ResourceCategory> parseResourceCategories(const QByteArray& text, const QString& resolvedFolder)
{
    QList<ResourceCategory> list;
    QByteArray copy = text;
    QTextStream stream(&copy, QIODevice::ReadOnly | QIODevice::Text);
    stream.setCodec("UTF-8");
    readCategories(stream, resolvedFolder, &list);
    return list;
}

QList<ResourceCategory> loadResourceCategories(const QString& folder)
{
    QList<ResourceCategory> list;
    // The folder is resolved here and nowhere else in this chain; readCategoryFile expects it
    // already resolved.
    readCategoryFile(toResourceUrl(folder), &list);
    return list;
}
