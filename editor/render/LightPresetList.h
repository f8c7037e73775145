#pragma once

#include "common/widgets/CoImageListItem.h"

#include <QHash>
#include <QList>
#include <QString>

// The ".len" presets of a light resource folder as a categorised thumbnail list. Each item's
// file path is its thumbnail; its data map holds "lenpath", the preset file.
QList<CoImageListCategory> loadLightPresetList(const QString& folder, bool test);
void scanLightPresetFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* hash);
QString lightThumbnailOfPreset(const QString& presetPath);
QString lightPresetOfThumbnail(const QString& thumbnailPath);
