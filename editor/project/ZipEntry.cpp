/*
 * Looks up one archive member by index and decides from its name, attributes and stated size
 * whether it may be read; only then is it opened and copied out. readZipEntry runs the whole
 * sequence: statEntry supplies the name and size, isAcceptable judges them together with the
 * member's attributes, and the size cap comes last before the open. A failed step ends the read
 * with false. No state is kept between calls beyond the error that libzip stores in the archive.
 */
#include "editor/project/ZipEntry.h"

#include "image/project/ZipArchive.h"

#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <zip.h>

namespace ZipEntry {

bool isSafeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    // A colon in second place marks a drive prefix, so "C:x" is refused although it has no leading
    // slash.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    if (name.contains(QChar(0)))
        return false;
    // Backslashes count as separators too, and empty parts are kept: "a\..\b" splits into "a",
    // "..", "b" and is refused, as are "a//b" and the folder name "a/", whose last part is empty.
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    }
    return true;
}

bool statEntry(zip_t* archive, qint64 index, QString& name, qint64& size, qint64* stored)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0)
        return false;
    if (!(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
        return false;
    name = QString::fromUtf8(st.name);
    // libzip sizes are unsigned 64-bit; a plain cast could turn a huge one negative and let it
    // pass the caller's upper limit, so it is held at the qint64 maximum.
    size = st.size > zip_uint64_t(std::numeric_limits<qint64>::max())
        ? std::numeric_limits<qint64>::max() : qint64(st.size);
    if (stored) {
        if (!(st.valid & ZIP_STAT_COMP_SIZE))
            return false;
        *stored = st.comp_size > zip_uint64_t(std::numeric_limits<qint64>::max())
            ? std::numeric_limits<qint64>::max() : qint64(st.comp_size);
    }
    return true;
}

bool isAcceptable(zip_t* archive, qint64 index, const QString& name)
{
    // Refusals are answers to the caller, who words them; nothing is printed.
    if (!isSafeName(name))
        return false;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, zip_uint64_t(index), 0, &opsys, &attributes) == 0
        && opsys == ZIP_OPSYS_UNIX) {
        // For members made on Unix the upper 16 bits of the attributes hold the file mode.
        // Attributes that can't be read, or that come from another system, leave the decision to
        // the name alone.
        const mode_t mode = mode_t(attributes >> 16);
        if (S_ISLNK(mode) || S_ISDIR(mode))
            return false;
    }
    return true;
}

} // namespace ZipEntry

bool readZipEntry(zip_t* archive, qint64 index, QString& name, QByteArray& bytes)
{
    bytes.clear();
    qint64 size = 0;
    if (!archive || !ZipEntry::statEntry(archive, index, name, size))
        return false;
    if (!ZipEntry::isAcceptable(archive, index, name))
        return false;
    if (size > ZipEntry::MaxEntrySize) {
        // libzip has seen no failure here, so the error is set by hand for callers that take the
        // reason from the archive.
        zip_error_set(zip_get_error(archive), ZIP_ER_INCONS, EFBIG);
        return false;
    }
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file)
        return false;
    const bool ok = readZipFileToEnd(archive, file, size, ZipEntry::MaxEntrySize, bytes);
    zip_fclose(file);
    return ok;
}
