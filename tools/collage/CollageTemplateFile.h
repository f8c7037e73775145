#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class CollageTemplate;

// ".cgt" collage template files: UTF-8 lines of "size", "node", "line" and "region" keys.
// Template folders may come from an external resource folder, so the reader caps what it accepts.
namespace CollageTemplateLimits {
constexpr qint64 MaxFileBytes = 1 << 20;
constexpr int MaxSide = 100000;
constexpr double MaxCoordinate = 1e6;
constexpr int MaxNodes = 4096;
constexpr int MaxLines = 4096;
constexpr int MaxRegions = 1024;
constexpr int MaxRegionNodes = 1024;
} // namespace CollageTemplateLimits

// Fills the template from the file; false when it does not open, is refused or has no region.
bool readCollageTemplate(CollageTemplate* collageTemplate, const QString& path);
// Every valid template of the collage resource folders, in folder order; the caller owns them.
QList<CollageTemplate*> loadCollageTemplates();
void scanTemplateFolder(const QString& folder, QList<CollageTemplate*>* list);
QHash<QString, QVariant> parseTemplateOptions(const QString& text);
// The "template" map of a collage project: "name", "rect", "node", "line", "region" and
// "regionData" (kept unread with each region). False when no region remains.
bool readCollageTemplateMap(CollageTemplate* collageTemplate, const QVariantMap& map);
// The "template" map of a collage project as readCollageTemplateMap reads it back: node positions,
// lines and regions by node index, and each region's photo and framing by position.
QVariantMap writeCollageTemplateMap(const CollageTemplate* collageTemplate);
