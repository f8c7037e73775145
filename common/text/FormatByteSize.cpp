#include "common/text/FormatByteSize.h"

#include <QLocale>

QString formatByteSize(quint64 bytes)
{
    const QLocale locale;
    const quint64 kb = Q_UINT64_C(1) << 10;
    const quint64 mb = Q_UINT64_C(1) << 20;
    const quint64 gb = Q_UINT64_C(1) << 30;
    const quint64 tb = Q_UINT64_C(1) << 40;
    if (bytes < kb)
        return QStringLiteral("%1B").arg(locale.toString(bytes));
    if (bytes < mb)
        return QStringLiteral("%1KB").arg(locale.toString(bytes / kb));
    if (bytes < gb)
        return QStringLiteral("%1MB").arg(locale.toString(double(bytes) / double(mb), 'f', 1));
    if (bytes < tb)
        return QStringLiteral("%1GB").arg(locale.toString(double(bytes) / double(gb), 'f', 2));
    return QStringLiteral("%1TB").arg(locale.toString(double(bytes) / double(tb), 'f', 3));
}
