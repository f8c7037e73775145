#pragma once

#include "common/pickers/ResourceCategory.h"
#include "common/widgets/CoImageListItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The categorised asset folders of the film pages: a root with "category.ini" and the
// sub-folders "/free" and "/zud", whose files are grouped by the part of their name before
// the first "-".
class FilmResourceListing {
public:
    // Reads the categories of the root and lists both sub-folders with the filters.
    FilmResourceListing(const QString& root, const QStringList& filters, bool lowerCaseNames);

    const QList<ResourceCategory>& categories() const { return m_categories; }
    // The files of a prefix sorted by name (name, title and file path set); empty when the
    // prefix has none.
    QList<CoImageListItem> items(const QString& prefix) const;

    // The name's first character in upper case, every "-" a space.
    static QString titleFor(const QString& name);
    // The name up to its first "-", the whole name without one.
    static QString prefixFor(const QString& name);

private:
    QList<ResourceCategory> m_categories;
    QHash<QString, QList<CoImageListItem>> m_byPrefix;
};
