/*
 * Keeps the sharp mask, its blurred copy and the tint at one common size. reset starts a pair with
 * nothing cut, set swaps in finished masks and redraws the whole tint, and updateOverlay redraws
 * just a rectangle.
 */
#include "tools/tabs/CutoutMaskPair.h"

#include <QtGlobal>

namespace {

// What is cut away is darkened in red at half strength.
constexpr int kTintRed = 145;
constexpr int kTintGreen = 16;
constexpr int kTintBlue = 16;

bool isMaskOf(const QImage& image, const QSize& size)
{
    return !image.isNull() && image.format() == QImage::Format_Alpha8 && image.size() == size;
}

} // namespace

void CutoutMaskPair::reset(const QSize& size)
{
    clear();
    if (size.isEmpty())
        return;
    mask = QImage(size, QImage::Format_Alpha8);
    overlay = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull() || overlay.isNull()) {
        clear();
        return;
    }
    mask.fill(255);
    // Blurring a mask without edges changes nothing: the copy starts equal.
    maskBlur = mask.copy();
    overlay.fill(0);
}

bool CutoutMaskPair::set(const QImage& sharp, const QImage& blurred, const QSize& size)
{
    // Checked before anything is assigned, so a refused pair leaves the old masks in place.
    if (!isMaskOf(sharp, size) || (!blurred.isNull() && !isMaskOf(blurred, size)))
        return false;
    if (overlay.size() != size) {
        overlay = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (overlay.isNull())
            return false;
    }
    mask = sharp;
    // A missing blurred mask also drops the old one, and preview then falls back to the sharp
    // mask.
    maskBlur = blurred;
    updateOverlay(preview(), overlay.rect());
    return true;
}

void CutoutMaskPair::clear()
{
    mask = QImage();
    maskBlur = QImage();
    overlay = QImage();
}

void CutoutMaskPair::updateOverlay(const QImage& from, const QRect& rect)
{
    if (overlay.isNull() || from.size() != overlay.size() || from.format() != QImage::Format_Alpha8)
        return;
    const QRect r = rect & overlay.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* in = from.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(overlay.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            // Mask 255 gives alpha 0, 254 gives 1 and 0 gives 128. The colours are scaled by alpha
            // because the format is premultiplied: red is 72 at alpha 128.
            const int a = (255 - in[x] + 1) / 2;
            out[x] = qRgba(kTintRed * a / 255, kTintGreen * a / 255, kTintBlue * a / 255, a);
        }
    }
}
