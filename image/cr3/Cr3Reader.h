#pragma once

#include <QByteArray>
#include <QString>

namespace Exiv2 {
class ExifData;
}

namespace IMG {

class Exif;

// Replaces the value's Exif list with the metadata of a Canon CR3 file; true on success. The
// entries are not rebuilt here (the caller does that). Runs inside the caller's metadata lock.
bool readCr3(Exif& exif, const QString& path);

// The tags of CR3 blocks two (Exif directory) and three ("CMT3" and the maker-note directory)
// added to a list. Every offset and length is checked against the block.
void addCr3ExifBlock(Exiv2::ExifData& exif, const QByteArray& block);
void addCr3MakerNoteBlock(Exiv2::ExifData& exif, const QByteArray& block);

} // namespace IMG
