#pragma once

#include <QString>
#include <QStringList>

// The formats the save-image dialogs offer, and the look-ups they need. The image library is
// above this one, so the writable rows of the image format table are kept here: "jpeg", "png",
// "gif", "bmp", "tiff" and "webp", each only when this system can write it (an image writer
// plug-in exists, or the program writes it itself: JPEG and GIF).
namespace SaveImageFormats {

QStringList writableFormats();
bool canWriteFormat(const QString& name);
// First extension of a writable format ("jpg" for "jpeg"); empty for any other name.
QString formatExtension(const QString& name);
// The writable format whose extensions hold the extension (any case); empty when none.
QString formatOfExtension(const QString& extension);
// The format of a path's extension (after the last '.' of its file name); empty when none.
QString formatOfFile(const QString& path);
// "JPEG (*.jpg *.jpeg)", or only the patterns; empty for a format that is not offered.
QString formatFilter(const QString& name, bool patternsOnly = false);
// The filters of the formats joined with ";;", the first format's filter in front.
QString formatFilters(const QStringList& names, const QString& first);

} // namespace SaveImageFormats
