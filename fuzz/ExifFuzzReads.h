#pragma once

#include "image/Exif.h"
#include "image/LensText.h"

#include <QSize>

// Everything the program asks of loaded metadata: the entries with their texts, the position,
// dates, camera and lens, the embedded thumbnail and the colour profile.
namespace Fuzz {

inline void readAllOf(const IMG::Exif& exif)
{
    for (const IMG::ExifEntry& entry : exif.entries())
        (void)entry.text.size();
    // The entries hold every display text already; a few ids are asked for by hand as well.
    for (int id : {3, 4, 22, 44})
        (void)exif.dateTime(id);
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
