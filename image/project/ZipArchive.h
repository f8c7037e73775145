#pragma once

#include <QByteArray>
#include <QString>

struct zip;
typedef struct zip zip_t;

// Opens the zip container at path with libzip flags (0 read-write, 16 read-only); null on
// failure, with libzip's error code in *error.
zip_t* openZipArchive(const QString& path, int flags, int* error = nullptr);

// Reads one entry by its UTF-8 name into out (cleared first). An entry of size 0 counts as
// read, with empty bytes.
bool readZipEntryByName(zip_t* archive, const QString& name, QByteArray& out);
