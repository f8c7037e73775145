#include "image/project/ZipArchive.h"

#include "image/project/ProjectImage.h"
#include "common/fs/RegularFile.h"

#include <zip.h>

#include <algorithm>

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>

#include <unistd.h>

namespace {

// No entry larger than the largest picture member the writer makes is read into memory: a
// forged size field cannot ask for more.
constexpr zip_uint64_t MaxEntrySize = zip_uint64_t(MaxPictureMemberBytes);
constexpr int ChunkSize = 64 * 1024;

} // namespace

zip_t* openZipArchive(const QString& path, int flags, int* error)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    const QByteArray name = path.toUtf8();
    zip_source_t* source = nullptr;
    if (!(flags & ZIP_CREATE)) {
        // An existing project: a FIFO would block libzip's open for good and a device never
        // ends, so only a regular file is opened, and read-only through the checked descriptor.
        QFile checked;
        if (!RegularFile::open(checked, path, MaxArchiveBytes)) {
            if (error)
                *error = ZIP_ER_OPEN;
            zip_error_fini(&zerror);
            return nullptr;
        }
        if (flags & ZIP_RDONLY) {
            const int fd = ::dup(checked.handle());
            FILE* stream = fd < 0 ? nullptr : ::fdopen(fd, "rb");
            if (!stream && fd >= 0)
                ::close(fd);
            source = stream ? zip_source_filep_create(stream, 0, -1, &zerror) : nullptr;
            if (!source && stream)
                ::fclose(stream);
            if (!stream)
                zip_error_set(&zerror, ZIP_ER_OPEN, errno);
        }
    }
    if (!source && (flags & ZIP_CREATE || !(flags & ZIP_RDONLY)))
        source = zip_source_file_create(name.constData(), 0, -1, &zerror);
    // A file that is no archive, or one still being written, is an ordinary answer of the
    // listing and the readers: the caller gets the code and says so where it matters, nothing
    // is printed.
    if (!source) {
        if (error)
            *error = zip_error_code_zip(&zerror);
        zip_error_fini(&zerror);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, flags, &zerror);
    if (!archive) {
        if (error)
            *error = zip_error_code_zip(&zerror);
        zip_source_free(source);
        zip_error_fini(&zerror);
        return nullptr;
    }
    if (error)
        *error = 0;
    zip_error_fini(&zerror);
    return archive;
}

bool readZipFileToEnd(zip_t* archive, zip_file_t* file, qint64 statedSize, qint64 cap, QByteArray& out)
{
    out.clear();
    if (statedSize < 0 || statedSize > cap || statedSize > qint64(INT_MAX) - ChunkSize) {
        zip_error_set(zip_get_error(archive), ZIP_ER_INCONS, EFBIG);
        return false;
    }
    // Grows with the bytes that arrive, not with a stated size that may be forged.
    char chunk[ChunkSize];
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            zip_error_t* e = zip_file_get_error(file);
            zip_error_set(zip_get_error(archive), zip_error_code_zip(e), zip_error_code_system(e));
            out.clear();
            return false;
        }
        if (n == 0)
            break;
        if (qint64(out.size()) + n > statedSize) {
            zip_error_set(zip_get_error(archive), ZIP_ER_INCONS, 0);
            out.clear();
            return false;
        }
        out.append(chunk, int(n));
    }
    if (qint64(out.size()) != statedSize) {
        zip_error_set(zip_get_error(archive), ZIP_ER_INCONS, 0);
        out.clear();
        return false;
    }
    return true;
}

bool readZipHead(zip_t* archive, qint64 index, int length, QByteArray& head)
{
    head.clear();
    if (!archive || index < 0 || length < 0)
        return false;
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file)
        return false;
    head.resize(length);
    int got = 0;
    bool ok = true;
    while (got < length) {
        const zip_int64_t n = zip_fread(file, head.data() + got, zip_uint64_t(length - got));
        if (n < 0) {
            zip_error_t* e = zip_file_get_error(file);
            zip_error_set(zip_get_error(archive), zip_error_code_zip(e), zip_error_code_system(e));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        got += int(n);
    }
    zip_fclose(file);
    head.resize(ok ? got : 0);
    return ok;
}

bool readZipEntryByName(zip_t* archive, const QString& name, QByteArray& out)
{
    out.clear();
    if (!archive)
        return false;
    const QByteArray entry = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, entry.constData(), 0, &st) != 0)
        return false;
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_INDEX))
        return false;
    if (st.size > MaxEntrySize)
        return false;
    if (!(st.valid & ZIP_STAT_COMP_SIZE) || inflatesPastRatio(qint64(st.size), qint64(std::min(st.comp_size, MaxEntrySize))))
        return false;
    QByteArray head;
    if (!readZipHead(archive, qint64(st.index), IMG::EntryHeadBytes, head)
        || qint64(st.size) > IMG::entryByteBound(head))
        return false;
    zip_file_t* file = zip_fopen(archive, entry.constData(), 0);
    if (!file)
        return false;
    // Read to the end even when the size is known: only there does libzip check the CRC.
    const bool ok = readZipFileToEnd(archive, file, qint64(st.size), qint64(MaxEntrySize), out);
    zip_fclose(file);
    return ok;
}
