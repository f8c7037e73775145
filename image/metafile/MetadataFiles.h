#pragma once

#include <QByteArray>
#include <QString>

namespace IMG {

class Exif;

// Metadata read from picture files and encoded bytes and written back into them, prepared
// for new encodings, carried on the clipboard as a tiny JPEG, and stripped from files.
// File writes go through the one road that replaces files (FS::AtomicFile): a temporary beside
// the file (the one a link names), synced and renamed over it, so a failed write or sync leaves
// the file as it was; error, when given, then says why in words (empty when the metadata
// itself could not be read or written).
class MetadataFiles {
public:
    static void load(Exif& exif, const QString& path);
    static void load(Exif& exif, const QByteArray& bytes);
    static bool save(Exif& exif, const QString& path, QString* error = nullptr);
    static bool save(Exif& exif, QByteArray& bytes);

    // Re-targets the metadata to a new encoding of the picture and writes it into the bytes.
    static bool saveForImage(Exif& exif, QByteArray& bytes, int width, int height,
                             bool removeColorTags);
    static void prepareForImage(Exif& exif, int width, int height, bool removeColorTags);

    // A 1 x 1 JPEG that carries the metadata ("application/x-duskmeadow-exif").
    static QByteArray toJpegData(const Exif& exif);

    static bool removeMetadata(const QString& path, bool keepFileTime, QString* error = nullptr);
    static bool removeGps(const QString& path, bool keepFileTime, QString* error = nullptr);

    // The HEIF branch of loading, used when the metadata library cannot read HEIF itself:
    // true when the HEIF reader answered and the value was filled from it.
    static bool loadHeif(Exif& exif, const QString& path);
    static bool loadHeifData(Exif& exif, const QByteArray& bytes);
    // Fills the value from a HEIF Exif block (with its offset field) and profile.
    static bool loadHeifBlocks(Exif& exif, const QByteArray& block, const QByteArray& profile);

    // Colour space entry value (1 sRGB, 65535 uncalibrated) of an ICC profile.
    static int colorSpaceOfProfile(const QByteArray& profile);

    static const char* const MimeType;
};

} // namespace IMG
