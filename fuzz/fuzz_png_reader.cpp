// The picture road's PNG reader on its own: every colour type, depth and pass, the chunks before
// the image data, data cut short or going on past the last row.
#include "FuzzSupport.h"
#include "ImageFuzzCaps.h"

#include "image/PngReader.h"

#include <QBuffer>
#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    if (!Fuzz::announcedSizeFits(bytes, Fuzz::MaxFullDecodePixels))
        return 0;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    const char* why = nullptr;
    // Cut files give the rows they have: those are read too.
    bool truncated = false;
    const QImage picture = IMG::readPng(&buffer, &why, QSize(), &truncated);
    if (picture.isNull())
        return 0;
    // A picture is the size its header states, and one that was stopped is no picture.
    const QSize stated(int(qFromBigEndian<quint32>(bytes.constData() + 16)),
                       int(qFromBigEndian<quint32>(bytes.constData() + 20)));
    if (why || picture.size() != stated)
        abort();
    (void)picture.pixel(picture.width() - 1, picture.height() - 1);
    // Reduced as its rows come: the size asked, or the whole picture when its rows are
    // interlaced finer than any grid of passes holds.
    const QSize reduced((stated.width() + 2) / 3, (stated.height() + 2) / 3);
    if (!buffer.seek(0))
        return 0;
    const QImage smaller = IMG::readPng(&buffer, &why, reduced);
    const bool interlaced = bytes.at(28) != 0;
    const bool whole = reduced == stated || (interlaced && IMG::pngPassGrid(stated, reduced) == 1);
    if (!smaller.isNull() && smaller.size() != (whole ? stated : reduced))
        abort();
    return 0;
}
