#include "common/graphics/PictureFile.h"

#include <atomic>

namespace PictureFile {

namespace {

std::atomic<Reader> g_reader{nullptr};

} // namespace

void setReader(Reader reader)
{
    g_reader.store(reader);
}

QImage read(const QString& path)
{
    const Reader reader = g_reader.load();
    return reader && !path.isEmpty() ? reader(path) : QImage();
}

} // namespace PictureFile
