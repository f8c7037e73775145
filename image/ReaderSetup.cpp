#include "ReaderSetup.h"

#include "PngChunks.h"

#include "shell/AppLog.h"

#include <QImageReader>
#include <QString>

#include <tiffio.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

QString tiffMessage(const char* module, const char* format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    const QString text = QString::fromLocal8Bit(buffer);
    return module && *module ? QString::fromLocal8Bit(module) + QStringLiteral(": ") + text : text;
}

// Warnings come by the dozen for the private tags of camera files; nobody can act on them.
void quietWarning(const char*, const char*, va_list) {}

// The program's log is kept whole for the life of the process, and every damaged TIFF a
// browser passes adds lines: only the first errors are kept, so browsing cannot grow it forever.
constexpr int kLoggedTiffErrors = 100;
std::atomic<int> g_tiffErrors{0};

void loggedError(const char* module, const char* format, va_list args)
{
    const int n = g_tiffErrors.fetch_add(1, std::memory_order_relaxed);
    if (n < kLoggedTiffErrors)
        appendLog(QStringLiteral("libtiff"), tiffMessage(module, format, args));
    else if (n == kLoggedTiffErrors)
        appendLog(QStringLiteral("libtiff"), QStringLiteral("further errors are not logged"));
}

} // namespace

namespace IMG {

void setUpReaders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetWarningHandler(quietWarning);
        TIFFSetErrorHandler(loggedError);
    });
}

QSize readerSize(QImageReader& reader)
{
    setUpReaders();
    // Asking libpng for the size of a PNG whose chunk claims more bytes than it has would
    // allocate them first.
    if (reader.device() && reader.format() == "png" && !pngChunksFit(reader.device(), true))
        return QSize();
    QSize size = reader.size();
    if (size.width() > 0 && size.height() < 0 && size.height() != INT_MIN)
        size.setHeight(-size.height());
    return size;
}

bool EndAwareFile::seek(qint64 offset)
{
    m_atEnd = false;
    return QFile::seek(offset);
}

qint64 EndAwareFile::readData(char* data, qint64 maxSize)
{
    if (m_atEnd)
        return 0;
    const qint64 n = QFile::readData(data, maxSize);
    if (n == 0 && maxSize > 0)
        m_atEnd = true;
    return n;
}

} // namespace IMG
