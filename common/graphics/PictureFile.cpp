/*
 * Forwards picture reads to function pointers set at run time, one slot each for paths, sizes and
 * encoded bytes; an empty slot or empty input gives a null result.
 */
#include "common/graphics/PictureFile.h"

#include <atomic>

namespace PictureFile {

namespace {

std::atomic<Reader> g_reader{nullptr};
std::atomic<SizeReader> g_sizeReader{nullptr};
std::atomic<DataReader> g_dataReader{nullptr};

} // namespace

void setReader(Reader reader)
{
    g_reader.store(reader);
}

void setSizeReader(SizeReader reader)
{
    g_sizeReader.store(reader);
}

void setDataReader(DataReader reader)
{
    g_dataReader.store(reader);
}

QImage readData(const QByteArray& bytes)
{
    // Loaded once, so the pointer tested is the one called even if another thread replaces it
    // meanwhile.
    const DataReader reader = g_dataReader.load();
    return reader && !bytes.isEmpty() ? reader(bytes) : QImage();
}

QImage read(const QString& path)
{
    const Reader reader = g_reader.load();
    return reader && !path.isEmpty() ? reader(path) : QImage();
}

QSize size(const QString& path)
{
    const SizeReader reader = g_sizeReader.load();
    return reader && !path.isEmpty() ? reader(path) : QSize();
}

} // namespace PictureFile
