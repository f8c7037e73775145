/*
 * Reduces a picture by exact area averaging in whole numbers while its rows stream through. The
 * constructor works out how each source column divides between result columns; addRow sums a row
 * across by those weights, then adds it down into the result row being filled and, where it
 * straddles the edge, the next one. finishRow turns completed sums into pixels. Rows must come top
 * to bottom, since a row's place is the count of rows added so far, and result is called last.
 */
#include "image/RowScaler.h"

#include <algorithm>

namespace IMG {

// An indexed picture has alpha only if its colour table does, so the sample needs its table set.
QImage::Format RowScaler::reducedFormat(const QImage& sample)
{
    switch (sample.format()) {
    case QImage::Format_RGBX64:
        return QImage::Format_RGBX64;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return QImage::Format_RGBA64_Premultiplied;
    default:
        return sample.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    }
}

RowScaler::RowScaler(const QSize& source, const QSize& target, const QImage& sample)
    : m_source(source), m_target(target)
{
    // Returning early leaves m_result null, which isNull reports. The weights below rely on
    // neither target side exceeding the source's.
    if (source.isEmpty() || target.isEmpty() || target.width() > source.width()
        || target.height() > source.height() || target == source || sample.isNull())
        return;
    // Alpha formats are premultiplied, so plain sums already weight colours by alpha.
    m_format = reducedFormat(sample);
    m_wide = m_format == QImage::Format_RGBX64 || m_format == QImage::Format_RGBA64_Premultiplied;
    m_opaque = m_format == QImage::Format_RGBX64 || m_format == QImage::Format_RGB32;
    m_result = QImage(target, m_format);
    if (m_result.isNull())
        return;
    const quint64 sw = quint64(source.width()), tw = quint64(target.width());
    m_column.resize(size_t(sw));
    m_columnWeight.resize(size_t(sw));
    // Source column x spans [x * tw, (x + 1) * tw), result column j spans [j * sw, (j + 1) * sw):
    // a source column is never wider than a result column, so it falls in one or two.
    for (quint64 x = 0; x < sw; ++x) {
        const quint64 start = x * tw;
        const quint64 j = start / sw;
        m_column[size_t(x)] = quint32(j);
        // With 5 columns reduced to 2, column 2 starts at 4 in result column 0, which ends at 5:
        // weight 1 there, and the other 1 goes to column 1.
        m_columnWeight[size_t(x)] = quint32(qMin(tw, (j + 1) * sw - start));
    }
    m_rowSums.assign(size_t(tw) * 4, 0);
    m_sums.assign(size_t(tw) * 4, 0);
    m_nextSums.assign(size_t(tw) * 4, 0);
}

void RowScaler::addRow(const QImage& picture, int y)
{
    // y only picks the row inside picture; a call refused here does not advance the position in
    // the source.
    if (isNull() || m_rowsAdded >= m_source.height() || y < 0 || y >= picture.height()
        || picture.width() != m_source.width())
        return;
    // Declared outside the branch because line points into its pixels until the sums are done.
    QImage converted;
    const uchar* line = nullptr;
    if (picture.format() == m_format) {
        line = picture.constScanLine(y);
    } else {
        converted = (picture.height() == 1 ? picture : picture.copy(0, y, picture.width(), 1)).convertToFormat(m_format);
        if (converted.isNull())
            return;
        line = converted.constScanLine(0);
    }
    const int sw = m_source.width();
    const quint64 tw = quint64(m_target.width());
    std::fill(m_rowSums.begin(), m_rowSums.end(), 0);
    quint64* sums = m_rowSums.data();
    const auto add = [&](int x, quint64 a, quint64 r, quint64 g, quint64 b) {
        quint64* at = sums + size_t(m_column[size_t(x)]) * 4;
        const quint64 w = m_columnWeight[size_t(x)];
        at[0] += a * w;
        at[1] += r * w;
        at[2] += g * w;
        at[3] += b * w;
        // The last source column has its full weight in the last result column, so this never
        // writes past the sums.
        if (w < tw) {
            const quint64 rest = tw - w;
            at[4] += a * rest;
            at[5] += r * rest;
            at[6] += g * rest;
            at[7] += b * rest;
        }
    };
    if (m_wide) {
        const auto* p = reinterpret_cast<const QRgba64*>(line);
        for (int x = 0; x < sw; ++x)
            add(x, m_opaque ? 65535 : p[x].alpha(), p[x].red(), p[x].green(), p[x].blue());
    } else {
        const auto* p = reinterpret_cast<const QRgb*>(line);
        for (int x = 0; x < sw; ++x)
            add(x, m_opaque ? 255 : qAlpha(p[x]), qRed(p[x]), qGreen(p[x]), qBlue(p[x]));
    }
    // Source row y spans [y * th, (y + 1) * th), result row i spans [i * sh, (i + 1) * sh).
    const quint64 th = quint64(m_target.height()), sh = quint64(m_source.height());
    const quint64 start = quint64(m_rowsAdded) * th, end = start + th;
    const quint64 boundary = quint64(m_resultRow + 1) * sh;
    // The start lies before the boundary, so the unsigned subtraction cannot wrap. As th is at
    // most sh, a row completes at most one result row.
    const quint64 here = qMin(th, boundary - start);
    for (size_t i = 0; i < m_rowSums.size(); ++i)
        m_sums[i] += m_rowSums[i] * here;
    if (here < th) {
        for (size_t i = 0; i < m_rowSums.size(); ++i)
            m_nextSums[i] += m_rowSums[i] * (th - here);
    }
    ++m_rowsAdded;
    if (end >= boundary)
        finishRow();
}

void RowScaler::finishRow()
{
    if (m_resultRow >= m_target.height())
        return;
    // The weights of a fully covered result pixel add up to this; adding half of it before
    // dividing rounds to nearest: 2540 / 25 gives 102.
    const quint64 total = quint64(m_source.width()) * quint64(m_source.height());
    const auto mean = [total](quint64 sum) { return (sum + total / 2) / total; };
    const int tw = m_target.width();
    uchar* line = m_result.scanLine(m_resultRow);
    for (int j = 0; j < tw; ++j) {
        const quint64* s = m_sums.data() + size_t(j) * 4;
        if (m_wide) {
            const quint64 a = m_opaque ? 65535 : mean(s[0]);
            reinterpret_cast<QRgba64*>(line)[j] =
                QRgba64::fromRgba64(quint16(mean(s[1])), quint16(mean(s[2])), quint16(mean(s[3])), quint16(a));
        } else {
            const quint64 a = m_opaque ? 255 : mean(s[0]);
            reinterpret_cast<QRgb*>(line)[j] = qRgba(int(mean(s[1])), int(mean(s[2])), int(mean(s[3])), int(a));
        }
    }
    // The share already gathered for the next result row becomes the current sums.
    m_sums.swap(m_nextSums);
    std::fill(m_nextSums.begin(), m_nextSums.end(), 0);
    ++m_resultRow;
}

QImage RowScaler::result()
{
    // Rows still unfinished are written from what they have gathered.
    while (!isNull() && m_resultRow < m_target.height())
        finishRow();
    return m_result;
}

quint64 RowScaler::heldBytes(quint64 sourceWidth, const QSize& target, bool wide)
{
    const quint64 pixel = wide ? 8 : 4;
    // An invalid size has sides of -1, counted as 0 here.
    const quint64 tw = quint64(qMax(0, target.width())), th = quint64(qMax(0, target.height()));
    // The converted row, the column tables, three rows of sums and the result.
    return sourceWidth * (pixel + 8) + tw * 4 * 8 * 3 + tw * th * pixel;
}

} // namespace IMG
