#pragma once

#include <QImage>
#include <QSize>

#include <vector>

namespace IMG {

// Reduces a picture to a smaller size as its rows arrive, top to bottom: each pixel of the
// result is the average of the source area it covers, its colours weighted by their alpha, as
// Qt's smooth scaling reduces. Only a row's sums and the result are held, never the picture.
class RowScaler {
public:
    // The format Qt's smooth scaling gives for a picture of this one's format and colours:
    // 8-bit pictures as RGB32 or, with alpha, ARGB32_Premultiplied; RGBX64 as it is; 16-bit
    // pictures with alpha as RGBA64_Premultiplied.
    static QImage::Format reducedFormat(const QImage& sample);

    // A reduction of a source of this size, whose rows are like sample (format and colour
    // table), to target; null (isNull) unless target is smaller than source on neither side
    // larger.
    RowScaler(const QSize& source, const QSize& target, const QImage& sample);

    bool isNull() const { return m_result.isNull(); }
    // Adds the next row of the source: row y of picture, in any format (converted as Qt's
    // scaling converts the whole picture first). Rows past the source's last are ignored.
    void addRow(const QImage& picture, int y = 0);
    int rowsAdded() const { return m_rowsAdded; }
    // The result; rows of the source never added count as transparent black.
    QImage result();

    // Bytes held at once while a source this wide is reduced to target: the row converted, the
    // sums of the result's rows and the result.
    static quint64 heldBytes(quint64 sourceWidth, const QSize& target, bool wide);

private:
    void finishRow();

    QSize m_source;
    QSize m_target;
    QImage::Format m_format = QImage::Format_Invalid;
    bool m_wide = false;
    bool m_opaque = false;
    QImage m_result;
    // Per source column: the result column it starts in and its weight there (the rest goes
    // to the next column), in units of source width times target width.
    std::vector<quint32> m_column;
    std::vector<quint32> m_columnWeight;
    // Four sums a result pixel: one row's, then the result row being filled and the next.
    std::vector<quint64> m_rowSums;
    std::vector<quint64> m_sums;
    std::vector<quint64> m_nextSums;
    int m_rowsAdded = 0;
    int m_resultRow = 0;
};

} // namespace IMG
