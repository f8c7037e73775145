/*
 * Reads a resource root once, in the constructor, into a category list and a hash of files keyed
 * by name prefix, from which items() answers without going back to the folders.
 */
#include "editor/film/FilmResourceListing.h"

#include "common/shell/Resources.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

FilmResourceListing::FilmResourceListing(const QString& root, const QStringList& filters, bool lowerCaseNames)
{
    const QString resolved = toResourceUrl(root);
    // Sections that name neither folders nor prefixes (a thumbnail-scale table) list nothing.
    for (const ResourceCategory& category : loadResourceCategories(root)) {
        if (!category.folders.isEmpty() || !category.prefixes.isEmpty())
            m_categories.append(category);
    }
    // A name present in both sub-folders is listed twice, as nothing removes duplicates.
    for (const QString& sub : {QStringLiteral("/free"), QStringLiteral("/zud")}) {
        const QFileInfoList files = QDir(resolved + sub).entryInfoList(filters, QDir::Files, QDir::NoSort);
        for (const QFileInfo& file : files) {
            // Lowered before the prefix is taken, so "Grunge-02.jpg" is found under "grunge" and
            // titled "Grunge 02"; the file path keeps its case.
            const QString name = lowerCaseNames ? file.completeBaseName().toLower() : file.completeBaseName();
            m_byPrefix[prefixFor(name)].append(CoImageListItem(name, titleFor(name), file.filePath(), QColor(), QVariant()));
        }
    }
}

QList<CoImageListItem> FilmResourceListing::items(const QString& prefix) const
{
    QList<CoImageListItem> list = m_byPrefix.value(prefix);
    // Sorts a copy and leaves the hash as it was; entries that compare equal stay in folder order,
    // "/free" first.
    std::stable_sort(list.begin(), list.end());
    return list;
}

QString FilmResourceListing::titleFor(const QString& name)
{
    if (name.isEmpty())
        return name;
    QString rest = name.mid(1);
    rest.replace(QLatin1Char('-'), QLatin1Char(' '));
    return name.left(1).toUpper() + rest;
}

QString FilmResourceListing::prefixFor(const QString& name)
{
    const int dash = name.indexOf(QLatin1Char('-'));
    return dash < 0 ? name : name.left(dash);
}
