#pragma once

#include <QSize>
#include <QtGlobal>

#include <cmath>

namespace IMG {

// The sizes pictures are reduced to. No side goes below one pixel, so pictures of extreme
// shape (4000 x 1) still fit a thumbnail box or a pixel budget.

// The full size fitted inside the box with its aspect ratio kept; the full size when it fits.
inline QSize fitInBox(const QSize& full, const QSize& box)
{
    if (full.width() <= box.width() && full.height() <= box.height())
        return full;
    const QSize scaled = full.scaled(box, Qt::KeepAspectRatio);
    return QSize(qMax(1, scaled.width()), qMax(1, scaled.height()));
}

// The full size reduced to at most about maxPixels pixels (0: no budget); the full size when
// it has no more.
inline QSize fitInPixels(const QSize& full, quint64 maxPixels)
{
    const qint64 w = full.width(), h = full.height();
    if (maxPixels == 0 || w <= 0 || h <= 0 || quint64(w) * quint64(h) <= maxPixels)
        return full;
    const double f = std::sqrt(double(maxPixels) / (double(w) * double(h)));
    qint64 nw = qMax<qint64>(1, qint64(double(w) * f));
    qint64 nh = qMax<qint64>(1, qint64(double(h) * f));
    // A side held at one pixel leaves the whole budget to the other.
    if (nh == 1)
        nw = qMin<qint64>(w, qMax<qint64>(1, qint64(qMin<quint64>(maxPixels, quint64(w)))));
    else if (nw == 1)
        nh = qMin<qint64>(h, qMax<qint64>(1, qint64(qMin<quint64>(maxPixels, quint64(h)))));
    return QSize(int(nw), int(nh));
}

} // namespace IMG
