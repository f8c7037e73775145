#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One category of a resource folder's "category.ini": the items of its sub-folders or with its
// name prefixes belong to it. Keys beyond title, folder and prefix stay in properties.
struct ResourceCategory {
    QString name;
    QString title;
    QString basePath;
    QMap<QString, QString> properties;
    QStringList folders;
    QStringList prefixes;
};

// The categories of the folder's "category.ini" in file order (sections of one name merged);
// empty when the file is missing or unreadable. The folder goes through toResourceUrl first.
QList<ResourceCategory> loadResourceCategories(const QString& folder);

// Reads resolvedFolder + "/category.ini" into list, appending; only a regular file of at most
// MaxCategoryFileBytes is read.
constexpr qint64 MaxCategoryFileBytes = qint64(64) << 20;
void readCategoryFile(const QString& resolvedFolder, QList<ResourceCategory>* list);

// Parses the text of a "category.ini" as if it were read from resolvedFolder.
QList<ResourceCategory> parseResourceCategories(const QByteArray& text, const QString& resolvedFolder);
