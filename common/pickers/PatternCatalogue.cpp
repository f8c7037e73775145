/*
 * Reads an ini-like catalogue that sorts patterns into categories by name prefix and gives some
 * thumbnails their own scale. loadPatternCatalogue() parses info.ini into one process-wide
 * catalogue, which the scale lookup and the folder scan then consult. Loading has to come before
 * scanning, because each item stores its scale at scan time and gets 1.0 while the table is empty.
 */
#include "common/pickers/PatternCatalogue.h"
#include "common/fs/RegularFile.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Only the construction of the static is guarded by the language; filling it takes no lock, so
// loading must be finished before other threads read.
PatternCatalogue& sharedCatalogue()
{
    static PatternCatalogue catalogue;
    return catalogue;
}

void closeRecord(const PatternCategory& record, QList<PatternCategory>* categories)
{
    // A section lacking a name, title or prefix is dropped here, so category indices count kept
    // sections only. The scale section has no record name and therefore never becomes a category.
    if (!record.name.isEmpty() && !record.title.isEmpty() && !record.prefixes.isEmpty())
        categories->append(record);
}

double scaleValue(const QString& text)
{
    bool ok = false;
    double value = text.toDouble(&ok);
    // "inf" and "nan" read as numbers but would make tiles of impossible sizes.
    if (!ok || !std::isfinite(value))
        value = 0.0;
    // Text that is no number, zero, negatives and tiny values all end at 0.1, so a stored scale is
    // never zero.
    return std::max(value, 0.1);
}

} // namespace

int PatternCatalogue::categoryOf(const QString& itemName) const
{
    // Prefixes are stored in lower case, so lowering the name makes the match ignore case. The
    // list runs from longest to shortest and the first hit wins: with "line" and "line-dot",
    // "Line-Dot-3" belongs to "line-dot".
    const QString name = itemName.toLower();
    for (const QString& prefix : prefixes) {
        if (name.startsWith(prefix))
            return prefixTable.value(prefix, -1);
    }
    return -1;
}

PatternCatalogue parsePatternCatalogue(const QByteArray& text)
{
    PatternCatalogue catalogue;
    PatternCategory record;
    bool scaleSection = false;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            closeRecord(record, &catalogue.categories);
            // The length end - 1 leaves out both brackets: in "[dots]" end is 5 and four
            // characters are taken. Without a closing bracket the rest of the line is the name.
            const int end = line.indexOf(QLatin1Char(']'));
            const QString name = (end < 0 ? line.mid(1) : line.mid(1, end - 1)).trimmed();
            record = PatternCategory();
            scaleSection = name == QLatin1String("ThumbnailScale");
            if (!scaleSection)
                record.name = name;
            continue;
        }
        // A line without an equals sign gives -1 and one with an empty key gives 0; both are
        // skipped.
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 1)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (scaleSection) {
            // Keys are stored the way patternThumbnailScale() looks them up, as a lower-case file
            // name: "Dots" becomes "dots.svg".
            catalogue.thumbnailScales.insert((key + QLatin1String(".svg")).toLower(), scaleValue(value));
        } else if (!record.name.isEmpty()) {
            if (key == QLatin1String("title")) {
                record.title = value;
            } else if (key == QLatin1String("icon")) {
                // The icon is looked up inside the category folder; a name that climbs out of it
                // is not taken.
                const bool inside = !value.contains(QLatin1Char('/')) && !value.contains(QLatin1Char('\\'))
                    && value != QLatin1String("..");
                record.icon = inside ? value : QString();
            } else if (key == QLatin1String("prefix")) {
                // Repeated prefix lines add up, whereas a repeated title or icon replaces the
                // earlier one.
                const QStringList pieces = value.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
                for (const QString& piece : pieces)
                    record.prefixes.append(piece.trimmed());
            }
        }
    }
    // A section is otherwise closed by the next header, so the last one has to be closed here.
    closeRecord(record, &catalogue.categories);

    for (int i = 0; i < catalogue.categories.size(); ++i) {
        for (const QString& prefix : catalogue.categories.at(i).prefixes) {
            catalogue.prefixes.append(prefix);
            // When two categories claim the same prefix, the later one wins the lookup.
            catalogue.prefixTable.insert(prefix, i);
        }
    }
    std::stable_sort(catalogue.prefixes.begin(), catalogue.prefixes.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return catalogue;
}

void loadPatternCatalogue(const QString& folder)
{
    PatternCatalogue& catalogue = sharedCatalogue();
    // A filled catalogue is never reloaded, even for another folder; after a failed read it is
    // still empty, so a later call tries again.
    if (!catalogue.thumbnailScales.isEmpty() || !catalogue.categories.isEmpty())
        return;
    // Without a folder the name would be "/info.ini" at the file system's root.
    if (folder.isEmpty())
        return;
    // A catalogue is a few kilobytes; a larger file is not one.
    const QByteArray bytes = RegularFile::read(folder + QLatin1String("/info.ini"), MaxCatalogueBytes, false);
    if (bytes.isNull())
        return;
    catalogue = parsePatternCatalogue(bytes);
}

const PatternCatalogue& patternCatalogue()
{
    return sharedCatalogue();
}

double patternThumbnailScale(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return 1.0;
    const QHash<QString, double>& table = sharedCatalogue().thumbnailScales;
    // Just the file name counts, in any case: "basic/Dots.SVG" finds "dots.svg". A file without an
    // entry keeps scale 1.0.
    const auto it = table.constFind(path.mid(slash + 1).toLower());
    if (it == table.constEnd())
        return 1.0;
    return std::max(it.value(), 0.1);
}

QStringList patternContentFolders()
{
    return {QStringLiteral("basic"), QStringLiteral("shapes")};
}

void scanPatternFolder(const QString& folder, QList<CoImageListItem>* items)
{
    // Subfolders are not entered, and the order is whatever the iterator delivers, so a caller
    // that needs sorted items must sort them.
    QDirIterator it(folder, {QStringLiteral("*.svg")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        CoImageListItem item;
        item.name = QFileInfo(path).completeBaseName();
        item.title = item.name;
        item.filePath = path;
        item.color = QColor(Qt::gray);
        item.data = patternThumbnailScale(path);
        items->append(item);
    }
}
