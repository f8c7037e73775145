#pragma once

#include "image/Exif.h"
#include "image/ExifPrivate.h"

#include <QVariantMap>

// Metadata entries as a reader leaves them, by short entry name; "lensmodelraw" holds the
// maker notes, which no setter writes.
inline IMG::Exif exifWithEntries(const QVariantMap& entries)
{
    IMG::Exif exif;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        IMG::ExifEntry e;
        e.valid = true;
        e.id = IMG::Exif::tagId(it.key());
        e.name = it.key();
        e.value = it.value();
        e.text = it.value().toString();
        exif.d_func()->entries.insert(e.id, e);
    }
    return exif;
}
