#pragma once

#include <QByteArray>

// The file name suffix a whole input file would carry, told from its first bytes, so a kept
// input is the very file that failed and any file found elsewhere can be added as it is.
namespace Fuzz {

inline const char* suffixOf(const QByteArray& bytes, const char* otherwise)
{
    auto at = [&bytes](int offset, const char* text) {
        return bytes.mid(offset, int(qstrlen(text))) == text;
    };
    if (at(0, "\xff\xd8"))
        return "jpg";
    if (at(0, "\x89PNG"))
        return "png";
    if (at(0, "GIF8"))
        return "gif";
    if (at(0, "BM"))
        return "bmp";
    if (at(0, "II*") || at(0, "MM\0*"))
        return "tif";
    if (at(0, "RIFF") && at(8, "WEBP"))
        return "webp";
    if (at(4, "ftypcrx "))
        return "cr3";
    if (at(4, "ftypavif"))
        return "avif";
    if (at(4, "ftyp"))
        return "heic";
    if (at(0, "PK"))
        return "dmxprj";
    if (at(0, "<"))
        return "svg";
    return otherwise;
}

// The project stream form starts with its magic number; anything else is read as the zip file.
inline bool isProjectStream(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray("DMX\0", 4));
}

} // namespace Fuzz
