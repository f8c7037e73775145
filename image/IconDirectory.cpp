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
        if (offset + length > available)
            return false;
    }
    return true;
}

} // namespace IMG
