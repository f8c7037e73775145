#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace RegularFile {

// The bytes of a regular file of at most maxBytes (the first maxBytes with prefixOnly), an
// empty non-null array for an empty file. Folders, FIFOs and devices give a null array and are
// never read: the file is opened without blocking and checked on its descriptor. Paths of the
// resource tree (":/...") are read as they are.
QByteArray read(const QString& path, qint64 maxBytes, bool prefixOnly);

// At most limit bytes from an open file's position, null when none. Sized to what the file
// holds, then read in pieces up to the limit (a file that grows meanwhile is still read that
// far): asking for the whole limit at once allocates and clears it first.
QByteArray readUpTo(QFile& file, qint64 limit);

} // namespace RegularFile
