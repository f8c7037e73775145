#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace CoLanguage {

// Key/value table of the language-file format (language files, "lang.ini", "theme.define").
// Full keys are "section/name"; lookups are case-insensitive.
class LangTable {
public:
    // Replace mode clears first and takes every key; merge mode only overwrites existing keys.
    // Only a regular file of at most MaxFileBytes is read.
    static constexpr qint64 MaxFileBytes = qint64(8) << 20;
    void load(const QString& path, bool merge);

    void stripComments();
    void applyPlatformVariants();
    void resolveReferences();

    QString value(const QString& key) const;
    QList<QPair<QString, QString>> entries() const;
    QString exportText() const;
    bool isEmpty() const;
    void assign(const LangTable& other);

    QStringList keys;              // in replace-load order, as written
    QHash<QString, QString> table; // lower-case full key -> value
};

} // namespace CoLanguage
