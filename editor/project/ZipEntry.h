#pragma once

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
constexpr qint64 MaxEntrySize = qint64(1) << 30;
// No archive whose members add up to more than this is read.
constexpr qint64 MaxTotalSize = (qint64(1) << 31) - 1;

bool isSafeName(const QString& name);

// The member's name and size; false when the archive does not report both.
bool statEntry(zip_t* archive, qint64 index, QString& name, qint64& size);

// False for a name that is not safe or a member that is a link.
bool isAcceptable(zip_t* archive, qint64 index, const QString& name);

} // namespace ZipEntry

// Reads member index into bytes; a member of size 0 gives empty bytes without opening it. A
// read that ends before the stated size counts as a failure and empties the bytes.
bool readZipEntry(zip_t* archive, qint64 index, QString& name, QByteArray& bytes);
