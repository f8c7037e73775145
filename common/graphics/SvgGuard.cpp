#include "common/graphics/SvgGuard.h"

#include "common/fs/RegularFile.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <zlib.h>

namespace SvgGuard {

namespace {

QString undecodable()
{
    return QCoreApplication::translate("SvgGuard", "image/decodefailed");
}

bool isGzip(const QByteArray& bytes)
{
    return bytes.size() >= 2 && uchar(bytes.at(0)) == 0x1F && uchar(bytes.at(1)) == 0x8B;
}

bool refuse(QSvgRenderer& renderer, const QString& why, QString* error)
{
    renderer.load(QByteArray());
    if (error)
        *error = why;
    return false;
}

} // namespace

QByteArray inflated(const QByteArray& bytes, qint64 maxBytes)
{
    if (!isGzip(bytes))
        return bytes.size() > maxBytes ? QByteArray() : bytes;
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip wrapper.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray out;
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const int produced = int(sizeof(chunk) - stream.avail_out);
        if (out.size() + produced > maxBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        out.append(chunk, produced);
        if (produced == 0 && stream.avail_in == 0 && status == Z_OK) {
            status = Z_DATA_ERROR; // cut off
            break;
        }
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

QString refusal(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    // As Qt's SVG reader: a prefix without its declaration is no error.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > MaxNesting)
                return QCoreApplication::translate("SvgGuard", "image/svgnesting");
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // The readers behind stop at the same error; one that read on past it would go unchecked.
    return reader.hasError() ? undecodable() : QString();
}

bool deviceFits(QIODevice* device)
{
    if (!device)
        return false;
    const qint64 left = device->isSequential() ? MaxBytes + 1 : device->size() - device->pos();
    if (left > MaxBytes)
        return false;
    return refusal(inflated(device->peek(left))).isEmpty();
}

bool load(QSvgRenderer& renderer, const QByteArray& bytes, QString* error)
{
    const QByteArray plain = inflated(bytes);
    if (plain.isNull())
        return refuse(renderer, undecodable(), error);
    const QString why = refusal(plain);
    if (!why.isEmpty())
        return refuse(renderer, why, error);
    if (!renderer.load(plain) || !renderer.isValid())
        return refuse(renderer, undecodable(), error);
    if (error)
        error->clear();
    return true;
}

bool loadFile(QSvgRenderer& renderer, const QString& path, qint64 maxBytes, QString* error)
{
    const QByteArray bytes = path.isEmpty() ? QByteArray() : RegularFile::read(path, maxBytes, false);
    if (bytes.isNull())
        return refuse(renderer, QCoreApplication::translate("SvgGuard", "image/cannotopen"), error);
    return load(renderer, bytes, error);
}

} // namespace SvgGuard
