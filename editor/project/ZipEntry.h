#pragma once

#include "editor/project/ProjectLimits.h"

#include <QByteArray>
#include <QString>

struct zip;
typedef struct zip zip_t;

// Reading one member of a project container by index, with the checks that keep a hostile
// archive from reaching outside the reader: the member's name must be a plain relative name
// (no "..", no absolute path, no folder), it must not be a link, and its stated size must be
// below a cap, checked before a byte is read.
namespace ZipEntry {

// No single member larger than this is read.
constexpr qint64 MaxEntrySize = ProjectLimits::MaxEntryBytes;
// No archive whose members add up to more than this is read.
constexpr qint64 MaxTotalSize = ProjectLimits::MaxProjectBytes;

bool isSafeName(const QString& name);

// The member's name and size (and its stored, compressed size when asked); false when the
// archive does not report them.
bool statEntry(zip_t* archive, qint64 index, QString& name, qint64& size, qint64* stored = nullptr);

// False for a name that is not safe or a member that is a link.
bool isAcceptable(zip_t* archive, qint64 index, const QString& name);

} // namespace ZipEntry

// Reads member index into bytes, in chunks and to its end so that libzip checks the CRC. A read
// error, a CRC mismatch or a length other than the stated one counts as a failure, empties the
// bytes and leaves the cause as the archive's error.
bool readZipEntry(zip_t* archive, qint64 index, QString& name, QByteArray& bytes);
