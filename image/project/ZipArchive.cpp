#include "ZipArchive.h"

#include <QtDebug>

#include <zip.h>

namespace {

// No entry larger than this is read into memory; it is well above any picture the decoders
// accept and keeps a forged size field from asking for gigabytes.
constexpr zip_uint64_t MaxEntrySize = zip_uint64_t(1) << 30;

} // namespace

zip_t* openZipArchive(const QString& path, int flags, int* error)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    const QByteArray name = path.toUtf8();
    zip_source_t* source = zip_source_file_create(name.constData(), 0, -1, &zerror);
    if (!source) {
        qDebug() << "can't create source:" << zip_error_strerror(&zerror);
        if (error)
            *error = zip_error_code_zip(&zerror);
        zip_error_fini(&zerror);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, flags, &zerror);
    if (!archive) {
        qDebug() << "can't open zip from source:" << zip_error_strerror(&zerror);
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

bool readZipEntryByName(zip_t* archive, const QString& name, QByteArray& out)
{
    out.clear();
    if (!archive)
        return false;
    const QByteArray entry = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, entry.constData(), 0, &st) != 0) {
        qDebug() << "zip_stat error";
        return false;
    }
    if (!(st.valid & ZIP_STAT_SIZE)) {
        qDebug() << "zip_stat no size";
        return false;
    }
    if (st.size == 0) {
        qDebug() << "size is zero";
        return true;
    }
    if (st.size > MaxEntrySize)
        return false;
    zip_file_t* file = zip_fopen(archive, entry.constData(), 0);
    if (!file) {
        qDebug() << "zip_fopen error";
        return false;
    }
    out.resize(int(st.size));
    zip_int64_t total = 0;
    while (total < zip_int64_t(st.size)) {
        const zip_int64_t n = zip_fread(file, out.data() + total, st.size - zip_uint64_t(total));
        if (n <= 0)
            break;
        total += n;
    }
    zip_fclose(file);
    if (total != zip_int64_t(st.size)) {
        out.clear();
        return false;
    }
    return true;
}
