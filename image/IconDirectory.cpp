/*
 * Judges icon, cursor and icns files from their headers alone, decoding no picture. Both public
 * functions answer at once for null and sequential devices, as they need a size and a position,
 * and count offsets from where the device stands at the call. The icon check only peeks, so it has
 * nothing to restore; the icns walk seeks from entry to entry and returns to its start at the end.
 */
#include "image/IconDirectory.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

namespace IMG {

bool iconEntriesFit(QIODevice* device)
{
    if (!device || device->isSequential())
        return true;
    // Reserved 0, type 1 (icon) or 2 (cursor), the entry count; then 16 bytes an entry, the
    // picture's length at 8 and its offset from the file's start at 12.
    const QByteArray header = device->peek(6);
    if (header.size() < 6)
        return true;
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    const quint16 type = qFromLittleEndian<quint16>(h + 2);
    const quint16 count = qFromLittleEndian<quint16>(h + 4);
    if (qFromLittleEndian<quint16>(h) != 0 || (type != 1 && type != 2) || count == 0)
        return true;
    const quint64 available = quint64(qMax<qint64>(0, device->size() - device->pos()));
    // Two entries end at 6 + 16 * 2 = 38.
    const quint64 directoryEnd = 6 + 16 * quint64(count);
    if (directoryEnd > available)
        return false;
    const QByteArray directory = device->peek(qint64(directoryEnd));
    if (quint64(directory.size()) != directoryEnd)
        return false;
    for (quint16 i = 0; i < count; ++i) {
        const auto* entry = reinterpret_cast<const uchar*>(directory.constData()) + 6 + 16 * i;
        const quint64 length = qFromLittleEndian<quint32>(entry + 8);
        const quint64 offset = qFromLittleEndian<quint32>(entry + 12);
        // Both are 32-bit values widened to 64, so the sum cannot wrap to a small one. With 100
        // bytes available, offset 38 and length 62 just fit.
        if (offset + length > available)
            return false;
    }
    return true;
}

namespace {

// The side of an icns entry by its type; 0 for types without a fixed one.
int icnsSide(const QByteArray& type)
{
    static const struct {
        const char* type;
        int side;
    } sides[] = {
        {"ICON", 32}, {"ICN#", 32}, {"icm#", 16}, {"icm4", 16}, {"icm8", 16}, {"ics#", 16}, {"ics4", 16},
        {"ics8", 16}, {"is32", 16}, {"s8mk", 16}, {"icl4", 32}, {"icl8", 32}, {"il32", 32}, {"l8mk", 32},
        {"ich#", 48}, {"ich4", 48}, {"ich8", 48}, {"ih32", 48}, {"h8mk", 48}, {"it32", 128}, {"t8mk", 128},
        {"icp4", 16}, {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256}, {"ic09", 512}, {"ic10", 1024},
        {"ic11", 32}, {"ic12", 64}, {"ic13", 256}, {"ic14", 512}, {"ic04", 16}, {"ic05", 32}, {"icsb", 18},
        {"icsB", 36}, {"sb24", 24}, {"SB24", 48},
    };
    for (const auto& s : sides) {
        if (type == s.type)
            return s.side;
    }
    return 0;
}

} // namespace

QSize icnsLargestSize(QIODevice* device)
{
    if (!device || device->isSequential() || device->peek(4) != "icns")
        return QSize();
    const qint64 start = device->pos();
    const qint64 size = device->size() - start;
    QSize largest;
    auto consider = [&largest](const QSize& s) {
        // The first size is always taken; later an equal area keeps the earlier one. Two clamped
        // sides multiply within 64 bits.
        if (!largest.isValid() || qint64(s.width()) * s.height() > qint64(largest.width()) * largest.height())
            largest = s;
    };
    qint64 pos = 8;
    while (pos + 8 <= size && device->seek(start + pos)) {
        // The entry's 8-byte header, then 24 bytes of a PNG up to its height, which puts width at
        // 24 and height at 28.
        const QByteArray head = device->read(8 + 24);
        if (head.size() < 8)
            break;
        const qint64 length = qFromBigEndian<quint32>(head.constData() + 4);
        // The length includes the 8-byte header; 0 would leave pos unchanged and the loop endless.
        if (length < 8)
            break;
        const int side = icnsSide(head.left(4));
        if (side > 0)
            consider(QSize(side, side));
        // An embedded PNG is decoded at the size its header states, whatever the type says.
        if (head.size() >= 32 && head.mid(8, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8) && head.mid(20, 4) == "IHDR") {
            const quint32 w = qFromBigEndian<quint32>(head.constData() + 24);
            const quint32 h = qFromBigEndian<quint32>(head.constData() + 28);
            // Without the clamp a side above the int range would turn negative.
            consider(QSize(int(qMin<quint32>(w, 0x7fffffff)), int(qMin<quint32>(h, 0x7fffffff))));
        }
        pos += length;
    }
    device->seek(start);
    return largest;
}

} // namespace IMG
