#pragma once

#include <QString>

// Whether the metadata writer takes files of the suffix (ignoring case). Mode 1 (metadata
// removal) takes "jpg", "jpeg", "png", "dmxprj" and "webp"; every other mode also "tiff",
// "tif" and "dng".
bool metadataWriteSupported(int mode, const QString& suffix);

// The suffix of a path as the metadata commands see it: after the last "/" (native separators
// turned into "/"), the part after the last "."; empty for a name without ".".
QString metadataSuffixOfPath(const QString& path);
