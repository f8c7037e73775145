/*
 * Blurs, trims and tests QImages. Alpha8 masks go through a tent blur computed here, rows first
 * and columns second, with an optional table mapping the final values, while blurImage() and
 * drawBlurredImage() hand their work to Qt's blur. The trimming and border tests share one notion
 * of a covered pixel, an alpha other than zero, and treat formats outside three known alpha
 * formats as fully opaque.
 */
#include "editor/filter/ImageUtil.h"

#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cmath>

// Qt's own blur lives in the widgets library, though it touches no widget.
QT_BEGIN_NAMESPACE
extern Q_DECL_IMPORT void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality,
                                       bool alphaOnly, int transposed = 0);
QT_END_NAMESPACE

namespace {

// Prefix sums of a line whose ends repeat without bound: sum over [a, b) = at(b) - at(a).
class ExtendedLine {
public:
    // Needs at least one sample, because first() and last() read the line's ends.
    explicit ExtendedLine(const QVector<int>& samples)
        : m_n(samples.size())
        , m_first(samples.first())
        , m_last(samples.last())
        , m_prefix(samples.size() + 1, 0)
    {
        for (int i = 0; i < m_n; ++i)
            m_prefix[i + 1] = m_prefix[i] + samples.at(i);
    }
    qint64 at(qint64 k) const
    {
        // Left of the line the prefix runs negative, so differences still come out right: with a
        // first sample of 7, sum(-2, 1) = 7 - (-14) = 21, three copies of it.
        if (k <= 0)
            return k * m_first;
        if (k >= m_n)
            return m_prefix[m_n] + (k - m_n) * m_last;
        return m_prefix[int(k)];
    }
    qint64 sum(qint64 a, qint64 b) const { return at(b) - at(a); }

private:
    int m_n;
    qint64 m_first;
    qint64 m_last;
    QVector<qint64> m_prefix;
};

// One line of the tent blur: weights r + 1 - |d| for |d| <= E, by running sums, so each
// output costs the same whatever the radius.
void blurLine(const QVector<int>& in, QVector<int>& out, float radius)
{
    const int n = in.size();
    const qint64 e = qint64(std::ceil(double(radius)));
    const qint64 count = e + 1;
    // x is how far the radius falls short of e, and g is the sum of all weights. Radius 1.5 gives
    // e = 2, x = 0.5 and weights 0.5, 1.5, 2.5, 1.5, 0.5, which add up to g = 9 - 5 * 0.5 = 6.5.
    const double x = double(e) - double(radius);
    const double g = double(count * count) - double(2 * e + 1) * x;
    const ExtendedLine line(in);
    // Weighted sum at 0 with the integral weights count - |d|: sum of the nested windows.
    qint64 weighted = 0;
    // A sample at distance d lies in the windows k = |d| .. e, so it is counted e + 1 - |d| times.
    for (qint64 k = 0; k <= e; ++k)
        weighted += line.sum(-k, k + 1);
    for (int i = 0; i < n; ++i) {
        // Taking x off each of the 2e + 1 integral weights leaves the fractional ones. The running
        // sum itself stays an integer, so sliding it along the line gathers no rounding error.
        const qint64 window = line.sum(i - e, i + e + 1);
        const double v = (double(weighted) - double(window) * x) / g;
        out[i] = std::min(255, int(std::lround(v)));
        // Entering half i+1 .. i+E+1 rises by one, leaving half i-E .. i falls by one.
        weighted += line.sum(i + 1, i + e + 2) - line.sum(i - e, i + 1);
    }
}

bool countsAt(const QImage& image, int x, int y)
{
    // Everything but Alpha8 is read as 32-bit QRgb, so callers must check hasAlphaFormat() first.
    if (image.format() == QImage::Format_Alpha8)
        return image.constScanLine(y)[x] != 0;
    return qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]) != 0;
}

bool hasAlphaFormat(const QImage& image)
{
    const QImage::Format f = image.format();
    return f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_Alpha8;
}

} // namespace

void blurAlpha8Pass(const QImage& source, QImage& destination, float radius, const uchar* table, int pass)
{
    // The form !(radius > 0) turns away NaN as well; destination is then left as it was.
    if (source.isNull() || source.format() != QImage::Format_Alpha8 || !(radius > 0) || (pass != 1 && pass != 2))
        return;
    if (&source != &destination
        && (destination.size() != source.size() || destination.format() != QImage::Format_Alpha8))
        destination = QImage(source.size(), QImage::Format_Alpha8);
    const QImage in = source; // shares the pixels; a write into destination detaches it
    const int w = in.width(), h = in.height();
    const int lines = pass == 1 ? h : w;
    const int length = pass == 1 ? w : h;
    QVector<int> samples(length), result(length);
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            samples[i] = pass == 1 ? in.constScanLine(l)[i] : in.constScanLine(i)[l];
        blurLine(samples, result, radius);
        for (int i = 0; i < length; ++i) {
            int v = result.at(i);
            // blurLine() caps values at 255 and max() stops them at 0, so the index stays within
            // 256 entries.
            if (pass == 2 && table)
                v = table[std::max(0, v)];
            if (pass == 1)
                destination.scanLine(l)[i] = uchar(v);
            else
                destination.scanLine(i)[l] = uchar(v);
        }
    }
}

void blurAlpha8(QImage& mask, float radius, const uchar* table)
{
    if (mask.isNull() || !(radius > 0) || mask.format() != QImage::Format_Alpha8)
        return;
    // The second pass reads what this one wrote. The table must map the finished blur only, so it
    // is held back until then.
    blurAlpha8Pass(mask, mask, radius, nullptr, 1);
    blurAlpha8Pass(mask, mask, radius, table, 2);
}

void blurImage(QImage& image, float radius)
{
    if (image.isNull() || !(radius > 0))
        return;
    // The result keeps the image's size, so blur spreading past the edges is cut off.
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QImage source = image;
    {
        // The inner scope ends the painter before result is assigned to image.
        QPainter painter(&result);
        qt_blurImage(&painter, source, radius, false, false);
    }
    image = result;
}

void drawBlurredImage(QPainter* painter, const QImage& image, float radius)
{
    if (!painter || image.isNull())
        return;
    if (!(radius > 0)) {
        painter->drawImage(0, 0, image);
        return;
    }
    // qt_blurImage takes a non-const reference, so the caller's const image is not passed
    // directly.
    QImage copy = image;
    qt_blurImage(painter, copy, radius, false, true);
}

QImage premultipliedArgb(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRect opaqueBoundingRect(const QImage& image)
{
    if (image.isNull() || !hasAlphaFormat(image))
        return image.rect();
    const int w = image.width(), h = image.height();
    // Each scan stops where an earlier row or column already reached.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        // If row 0 of a 10-pixel-wide image is covered only at 3 and 7, row 1 is tested just at
        // 0..2 and 8..9.
        for (int x = 0; x < left; ++x) {
            if (countsAt(image, x, y)) {
                left = x;
                break;
            }
        }
        for (int x = w - 1; x > right; --x) {
            if (countsAt(image, x, y)) {
                right = x;
                break;
            }
        }
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < top; ++y) {
            if (countsAt(image, x, y)) {
                top = y;
                break;
            }
        }
        for (int y = h - 1; y > bottom; --y) {
            if (countsAt(image, x, y)) {
                bottom = y;
                break;
            }
        }
    }
    if (right >= left && bottom >= top)
        return QRect(QPoint(left, top), QPoint(right, bottom));
    // A fully transparent image leaves right at -1 and gets its whole rect, so trimTransparent()
    // returns it uncropped.
    return image.rect();
}

QImage trimTransparent(const QImage& image)
{
    return image.copy(opaqueBoundingRect(image));
}

bool hasTransparentBorder(const QImage& image)
{
    if (image.isNull() || !hasAlphaFormat(image))
        return false;
    const int w = image.width(), h = image.height();
    auto rowClear = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (countsAt(image, x, y))
                return false;
        return true;
    };
    auto columnClear = [&](int x) {
        for (int y = 0; y < h; ++y)
            if (countsAt(image, x, y))
                return false;
        return true;
    };
    // One wholly transparent edge is enough; a single covered pixel rules its edge out.
    return rowClear(0) || rowClear(h - 1) || columnClear(0) || columnClear(w - 1);
}
