#pragma once

#include "image/Exif.h"

#include <QSize>

// Everything the program asks of loaded metadata: the entries with their texts, the position,
// dates, camera and lens, the embedded thumbnail and the colour profile.
namespace Fuzz {

inline void readAllOf(const IMG::Exif& exif)
{
    for (const IMG::ExifEntry& entry : exif.entries())
        (void)entry.text.size();
    for (int id = 0; id < IMG::Exif::EntryCount; ++id) {
        (void)exif.displayText(id);
        (void)exif.value(id);
        (void)exif.dateTime(id);
    }
    (void)exif.dateTaken();
    (void)exif.dpi();
    (void)exif.gpsTag().toString();
    (void)exif.cameraName();
    (void)IMG::lensModelFromExif(exif);
    (void)exif.iccProfile();
    (void)exif.rating();
    (void)exif.keywords();
    (void)exif.thumbnail(QSize(64, 64));
    (void)exif.errorText();
}

} // namespace Fuzz
