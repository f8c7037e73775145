#pragma once

#include "common/widgets/CoImageListItem.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// One stamping brush as its ".ini" file describes it, with every key read into its value and
// range; a brush whose file could not be read is an image brush with all defaults.
struct BrushDefinition {
    // Engine mode: 0 generated ("internal"), 1 image with the user colour, 2 image ("color").
    int mode = 1;
    QVariantMap internalParam;
    bool hasSpacing = false;
    int spacing = 0;
    int strengthMin = 1;
    int strengthMax = 100;
    double spaceMin = 0.01;
    double spaceMax = 2.0;
    double previewScale = 1.0;
    bool hasBrushSize = false;
    int brushSize = 0;
    int maskType = 0;
    QVariantMap jitterParams;

    static BrushDefinition fromMap(const QVariantMap& keys);
    // "jitter-userhue" is 1: the user's hue range drives the hue.
    bool usesUserHue() const;
    // The magnitude of the first "jitter-hue" value, 0 when none.
    int firstHue() const;
    bool absoluteColour() const;
};

// Reads path's key=value lines into map (later keys win); false, map untouched, when the file
// cannot be read: brush texts are a few lines, so only a regular file of at most
// MaxBrushDefinitionBytes is (never a folder, a FIFO or a device).
constexpr qint64 MaxBrushDefinitionBytes = 1 << 20;
bool readBrushDefinition(const QString& path, QVariantMap& map);

// The list entry of one brush file.
CoImageListItem brushListItem(const QString& filePath);

// The brush folder's categories with their brushes: one category a section, brushes ordered by
// prefix and then by name; brushes of no prefix are left out. testing adds "/test".
QList<CoImageListCategory> brushListCategories(const QString& folder, bool testing);
