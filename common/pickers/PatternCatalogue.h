#pragma once

#include "common/widgets/CoImageListItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One category of the pattern collection: its section name in info.ini, the text shown for it,
// the icon of its button and the lower-case file-name prefixes that put a pattern into it.
struct PatternCategory {
    QString name;
    QString title;
    QString icon;
    QStringList prefixes;
};

// The pattern catalogue (info.ini of the pattern folder) as read.
struct PatternCatalogue {
    QList<PatternCategory> categories;
    // Prefix to index into categories; a prefix listed twice belongs to the later category.
    QHash<QString, int> prefixTable;
    // Every prefix of every category, longest first, so the first match is the longest.
    QStringList prefixes;
    // Lower-case file name with ".svg" to its thumbnail scale (never below 0.1).
    QHash<QString, double> thumbnailScales;

    // The category index for an item name (compared in lower case), -1 when no prefix matches.
    int categoryOf(const QString& itemName) const;
};

// Reads catalogue text; bad lines are skipped, so any input gives a (maybe empty) catalogue.
PatternCatalogue parsePatternCatalogue(const QByteArray& text);

// Fills the process-wide catalogue from folder + "/info.ini" unless it already holds categories
// or thumbnail scales (a missing or empty file is tried again by the next caller). GUI thread.
// Only a regular file of at most MaxCatalogueBytes is read.
constexpr qint64 MaxCatalogueBytes = qint64(4) << 20;
void loadPatternCatalogue(const QString& folder);
const PatternCatalogue& patternCatalogue();

// The process-wide thumbnail scale of a pattern file, by its file name in any case; 1.0 when
// the path has no "/" or the catalogue has no line for it.
double patternThumbnailScale(const QString& path);

// The content subfolders of the pattern folder, in the order they are listed; the first holds
// the default pattern.
QStringList patternContentFolders();

// Appends one list item per "*.svg" file of the folder (no subfolders), its data the file's
// thumbnail scale.
void scanPatternFolder(const QString& folder, QList<CoImageListItem>* items);
