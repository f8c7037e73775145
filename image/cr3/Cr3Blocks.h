#pragma once

#include <QString>
#include <QtGlobal>

// File offsets of the metadata boxes of a Canon CR3 file: the first, second and fourth point at
// the TIFF structure inside their box, the third at the box's "CMT3" type code (the TIFF
// structure follows it); end is where the last of them ends.
struct Cr3Blocks {
    qint32 offsets[4] = {-1, -1, -1, -1};
    qint32 end = -1;
};

// True only for a Canon CR3 ("ftyp" with the brand "crx ") whose Canon box holds the metadata
// boxes; otherwise all five are -1.
bool cr3MetadataBlocks(const QString& path, Cr3Blocks& blocks);
