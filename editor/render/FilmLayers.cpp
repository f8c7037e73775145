/*
 * Paints a film layer picture onto a canvas, and makes a shifted copy of a picture or its
 * difference from that copy. placeLayer builds one transform for the whole canvas, then lets its
 * workers paint separate strips of rows straight into the canvas memory and joins them before it
 * returns. shiftedDifference works on raw 32-bit pixels: a block copy into a black image, then an
 * optional subtraction per channel.
 */
#include "editor/render/FilmLayers.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int StripRows = 256;

} // namespace

QImage placeLayer(const QImage& input, const QSize& target, const QTransform& transform, int scale, int offsetx,
                  int offsety, bool stretch, int threads)
{
    const QImage picture = transform.isIdentity() ? input : input.transformed(transform, Qt::FastTransformation);
    QImage canvas(target, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return canvas;
    // A new QImage has uninitialised pixels, and a picture scaled below 100 percent leaves some of
    // them unpainted.
    canvas.fill(0);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return canvas;
    const double W = target.width();
    const double H = target.height();
    const double w = picture.width();
    const double h = picture.height();
    double sx = W / w;
    double sy = H / h;
    if (!stretch)
        sx = sy = std::max(sx, sy);
    const double f = scale / 100.0;
    // A 200 x 100 picture covering a 100 x 100 canvas at scale 100 overflows by 100 in width, so
    // offsetx 50 gives dx 50 and lines up the two left edges.
    const int dx = qRound(offsetx * (f * sx * w - W) / 100.0);
    const int dy = qRound(offsety * (f * sy * h - H) / 100.0);

    // Qt applies the last call first: the picture's centre goes to the origin, is scaled there,
    // then moves to the canvas centre plus the offset.
    QTransform place;
    place.translate(W * 0.5 + dx, H * 0.5 + dy);
    place.scale(f * sx, f * sy);
    place.translate(-w * 0.5, -h * 0.5);
    // Strips of fixed height, so the canvas is the same whatever the thread count; each strip is
    // painted through its own image over the canvas rows, moved up by the strip's first row.
    const int strips = (target.height() + StripRows - 1) / StripRows;
    // bits() can detach the image, so it is called once, before any thread starts.
    uchar* bits = canvas.bits();
    auto paintStrips = [&, picture](int first, int step) {
        for (int i = first; i < strips; i += step) {
            const int y0 = i * StripRows;
            const int rows = std::min(StripRows, target.height() - y0);
            QImage strip(bits + qsizetype(y0) * canvas.bytesPerLine(), target.width(), rows,
                         canvas.bytesPerLine(), canvas.format());
            QPainter painter(&strip);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            // The strip shift is applied after place: canvas row 300 becomes row 44 of the strip
            // that starts at 256.
            painter.setTransform(place * QTransform::fromTranslate(0, -y0));
            painter.drawImage(0, 0, picture);
        }
    };
    // Worker t paints strips t, t + workers and so on, so no two threads write the same row. A
    // thread count of zero or less still leaves the calling thread as the one worker.
    const int workers = std::max(1, std::min(threads, strips));
    std::vector<std::thread> pool;
    for (int t = 1; t < workers; ++t)
        pool.emplace_back(paintStrips, t, workers);
    paintStrips(0, workers);
    // The workers use this function's locals by reference, so they have to end before it returns.
    for (std::thread& thread : pool)
        thread.join();
    return canvas;
}

QImage shiftedDifference(const QImage& picture, int n, bool flag, bool differenceOn)
{
    QImage result = picture.copy();
    if (n == 0 || n + 2 >= picture.width() || n + 2 >= picture.height())
        return result;
    if (picture.depth() != 32)
        return result;
    QImage shifted(picture.size(), picture.format());
    if (shifted.isNull())
        return result;
    // The copy below leaves gap bytes unwritten. Black there subtracts nothing, and gives 0 where
    // it is the minuend.
    shifted.fill(Qt::black);
    const int m = std::abs(n);
    const qsizetype gap = qsizetype(m) * (4 * m + picture.bytesPerLine());
    const qsizetype total = picture.sizeInBytes();
    if (gap >= total)
        return differenceOn ? result : shifted;
    // Moving the bytes by whole rows plus whole pixels moves the content along the diagonal.
    if (n > 0)
        std::memcpy(shifted.bits() + gap, picture.constBits(), size_t(total - gap));
    else
        std::memcpy(shifted.bits(), picture.constBits() + gap, size_t(total - gap));
    if (!differenceOn)
        return shifted;

    // The sign of n counts as well as flag: with flag set, n = 3 gives picture minus copy and n =
    // -3 gives copy minus picture.
    const bool pictureFirst = (n > 0 && flag) || (n < 0 && !flag);
    const QImage& minuend = pictureFirst ? picture : shifted;
    const QImage& subtrahend = pictureFirst ? shifted : picture;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(minuend.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(subtrahend.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int r = std::max(0, std::min(255, qRed(a[x]) - qRed(b[x])));
            const int g = std::max(0, std::min(255, qGreen(a[x]) - qGreen(b[x])));
            const int bl = std::max(0, std::min(255, qBlue(a[x]) - qBlue(b[x])));
            out[x] = qRgba(r, g, bl, qAlpha(a[x]));
        }
    }
    return result;
}
