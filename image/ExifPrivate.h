#pragma once

#include "Exif.h"

#include <QHash>

#include <exiv2/exiv2.hpp>

#include <string>

namespace IMG {

// The blocks of one metadata value. Copies are deep (exiv2's lists copy element by element).
class ExifPrivate {
public:
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string comment;
    QByteArray iccProfile;
    QHash<int, ExifEntry> entries;
    QString errorText; // the metadata library's message when the last read or write failed
};

// Row index of an entry id in the tag table, -1 for none.
int exifRowOfId(int id);

// Makes sure exiv2's XMP toolkit is set up before the first use from any thread.
void initExiv2();

// Takes every block of a read exiv2 image into the value.
void copyFromExiv2Image(ExifPrivate* d, Exiv2::Image& image);

// Whether a position lies on the globe: finite, latitude within ±90 and longitude within ±180.
bool gpsInRange(float latitude, float longitude);

// Whether encoded bytes may be handed to the library's readers from memory: JPEG, TIFF, PNG and
// WebP by their signatures, within the size limit of metadata reads.
bool exiv2ReadsBytes(const QByteArray& bytes);

// Whether the file format lets exiv2 write that kind of block.
bool exiv2CanWrite(Exiv2::Image& image, Exiv2::MetadataId id);

// False for encoded bytes the metadata library must not rewrite: a PNG whose chunks claim more
// bytes than there are (the library sizes its buffers from those claims before it checks them).
bool fitsForRewrite(const QByteArray& bytes);

} // namespace IMG
