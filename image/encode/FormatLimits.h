#pragma once

#include <QList>
#include <QSize>
#include <QString>

class QImage;

namespace IMG {

// What each writable format can hold, in one table: the largest side its writer takes and the
// largest file its offsets can address. A picture past them is refused before anything is
// encoded, with the limit named.
struct FormatLimit {
    const char* format;      // the format table's name
    const char* description; // as users know it
    qint64 maxSide;          // width and height each
    quint64 maxFileBytes;    // 0: no limit of its own
};

const QList<FormatLimit>& formatLimits();

// The most bytes the writer of format can spend on these pixels (rows as stored, plus what its
// coding may add and its headers): only a bound, to choose between a buffer and a file.
quint64 mostEncodedBytes(const QImage& pixels, const QString& format);

// Encodings bound to more than this are never made in a byte array: QByteArray holds less than
// 2 GB, and Qt's writers go on (and report success) after their device refuses a write.
constexpr quint64 MaxEncodedBufferBytes = (quint64(1) << 31) - (quint64(1) << 24);

// Why pixels of this size cannot be written as format, in words (its side limit; a file its
// offsets cannot address); empty when they can. Unknown formats are not refused here.
QString formatLimitRefusal(const QImage& pixels, const QString& format);
QString formatLimitRefusal(const QSize& size, const QString& format);

} // namespace IMG
