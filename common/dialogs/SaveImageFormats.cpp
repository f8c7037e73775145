/*
 * Answers questions about image formats from one table that is cut down, on first use, to what can
 * be written here. Every look-up goes through rows(), so a format dropped there is unknown to all
 * functions.
 */
#include "common/dialogs/SaveImageFormats.h"

#include <QDir>
#include <QImageWriter>

namespace SaveImageFormats {

namespace {

struct Row {
    const char* name;
    const char* description;
    // The first entry is the one given to new names, so the list must not be empty.
    QStringList extensions;
    bool ownWriter; // written by the program's own encoder, not by a Qt plug-in
};

const QList<Row>& rows()
{
    // Runs once, and the order of the rows here is the order in which the formats are offered.
    static const QList<Row> table = [] {
        const QList<Row> all{
            {"jpeg", "JPEG", {"jpg", "jpeg"}, true},
            {"png", "PNG", {"png"}, false},
            {"gif", "GIF", {"gif"}, true},
            {"bmp", "BMP", {"bmp"}, false},
            {"tiff", "TIFF", {"tiff", "tif"}, false},
            {"webp", "WEBP", {"webp"}, false},
        };
        const QList<QByteArray> qtFormats = QImageWriter::supportedImageFormats();
        QList<Row> kept;
        for (const Row& row : all) {
            // Qt's names are compared exactly, so row names stay in lower case.
            if (row.ownWriter || qtFormats.contains(QByteArray(row.name)))
                kept.append(row);
        }
        return kept;
    }();
    return table;
}

// Ignores case. The pointer leads into the static table, so it stays valid; null means not
// writable here.
const Row* find(const QString& name)
{
    for (const Row& row : rows()) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

} // namespace

QStringList writableFormats()
{
    QStringList names;
    for (const Row& row : rows())
        names.append(QLatin1String(row.name));
    return names;
}

bool canWriteFormat(const QString& name)
{
    return !name.isEmpty() && find(name);
}

QString formatExtension(const QString& name)
{
    const Row* row = find(name);
    return row ? row->extensions.first() : QString();
}

QString formatOfExtension(const QString& extension)
{
    if (extension.isEmpty())
        return QString();
    for (const Row& row : rows()) {
        if (row.extensions.contains(extension, Qt::CaseInsensitive))
            return QLatin1String(row.name);
    }
    return QString();
}

QString formatOfFile(const QString& path)
{
    QString name = QDir::fromNativeSeparators(path);
    // Cutting the folders off first keeps a dot in a folder name from counting: "/a.b/photo" has
    // no format. Without a slash, -1 + 1 keeps the whole name.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return formatOfExtension(name.mid(dot + 1));
}

QString formatFilter(const QString& name, bool patternsOnly)
{
    const Row* row = find(name);
    if (!row)
        return QString();
    QStringList patterns;
    for (const QString& ext : row->extensions)
        patterns.append(QStringLiteral("*.%1").arg(ext));
    const QString joined = patterns.join(QLatin1Char(' '));
    if (patternsOnly)
        return joined;
    return QLatin1String(row->description) + QStringLiteral(" (") + joined + QStringLiteral(")");
}

QString formatFilters(const QStringList& names, const QString& first)
{
    QStringList filters;
    const QString firstFilter = formatFilter(first);
    if (!firstFilter.isEmpty())
        filters.append(firstFilter);
    for (const QString& name : names) {
        const QString filter = formatFilter(name);
        // Skips unknown names and the format already placed in front, so it is not listed twice.
        if (!filter.isEmpty() && filter != firstFilter)
            filters.append(filter);
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace SaveImageFormats
