#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// The one check for every reader of a path that comes from a user, a resource folder, a macro
// or a project: only a regular file of bounded size is read. A FIFO would wait for a writer
// for good, a device such as "/dev/zero" never ends and a folder has no bytes, so the path is
// looked at before it is opened, opened without blocking, and the opened descriptor is checked
// again (a link is followed, but only to a regular file; a file swapped in between is refused).
namespace RegularFile {

enum class Refusal { None, Missing, NotRegular, TooLarge, Unreadable };

// Whether path names a regular file of at most maxBytes, without opening it: for libraries
// that open the file by name themselves. Paths of the resource tree (":/...") are regular.
bool check(const QString& path, qint64 maxBytes, Refusal* why = nullptr);

// Opens path read-only into file when it is a regular file of at most maxBytes; file then
// reads the very file that was checked. False, with file closed, otherwise.
bool open(QFile& file, const QString& path, qint64 maxBytes, Refusal* why = nullptr);

// The bytes of a regular file of at most maxBytes (the first maxBytes with prefixOnly), an
// empty non-null array for an empty file; a null array for every refused path, never read.
// Paths of the resource tree (":/...") are read as they are.
QByteArray read(const QString& path, qint64 maxBytes, bool prefixOnly, Refusal* why = nullptr);

// At most limit bytes from an open file's position, null when none. Sized to what the file
// holds, then read in pieces up to the limit (a file that grows meanwhile is still read that
// far): asking for the whole limit at once allocates and clears it first.
QByteArray readUpTo(QFile& file, qint64 limit);

// The error text a reader shows for a refusal (translated).
QString refusalText(Refusal why);

} // namespace RegularFile
