#pragma once

#include <QByteArray>
#include <QString>

namespace RegularFile {

// The bytes of a regular file of at most maxBytes (the first maxBytes with prefixOnly), an
// empty non-null array for an empty file. Folders, FIFOs and devices give a null array and are
// never read: the file is opened without blocking and checked on its descriptor.
QByteArray read(const QString& path, qint64 maxBytes, bool prefixOnly);

} // namespace RegularFile
