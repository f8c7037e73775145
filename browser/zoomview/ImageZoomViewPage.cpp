/*
 * Keeps the scale, the visible part and the drawing of one picture in step. The picture size set
 * by setImage() is the base: setViewSize() derives the limits and fit scales from it,
 * scaleForFitMode() picks among them, and setScale() clamps a value and fits clip to it.
 * setImage() recalculates none of this, so setViewSize() and then setScale() must follow it when
 * the picture size changes. draw() works from the rectangles and factors passed in and reads
 * neither scale nor clip.
 */
#include "browser/zoomview/ImageZoomViewPage.h"

#include "common/desktop/DevicePixelRatio.h"

#include <QPainter>
#include <QtGlobal>

#include <algorithm>

// Fits the picture into the view less the margin on both sides, without enlarging it. A 2000x1000
// picture in a 1040x1040 view with margin 20 gives min(1000/2000, 1000/1000) = 0.5.
double ImageZoomViewPage::smartRatio() const
{
    const double W = std::max(1, pictureWidth);
    const double H = std::max(1, pictureHeight);
    const int m = 2 * margin;
    const double smart = std::min(std::max(1, viewWidth - m) / W, std::max(1, viewHeight - m) / H);
    return std::min(1.0, smart);
}

bool ImageZoomViewPage::setViewSize(int w, int h)
{
    viewWidth = w;
    viewHeight = h;
    const double W = std::max(1, pictureWidth);
    const double H = std::max(1, pictureHeight);
    const double smart = smartRatio();
    const double screen = std::min(w / W, h / H);
    const double fullRatio = std::max(w / W, h / H);
    const int oldMin = minScale, oldMax = maxScale, oldScreen = screenScale, oldSmart = smartScale;
    // A smart ratio of 0.5 gives a lower limit of 2500; the upper one is 20000 unless filling the
    // view needs more.
    minScale = qRound(smart * 0.5 * 10000);
    maxScale = qRound(std::max(2.0, fullRatio) * 10000);
    screenScale = qRound(screen * 10000);
    widthScale = qRound(float(w) * 10000.0f / float(W));
    heightScale = qRound(float(h) * 10000.0f / float(H));
    fullScale = std::max(widthScale, heightScale);
    smartScale = qRound(smart * 10000);
    return minScale != oldMin || maxScale != oldMax || screenScale != oldScreen || smartScale != oldSmart;
}

int ImageZoomViewPage::scaleForFitMode(int mode, bool limit, QWidget* widget) const
{
    const double r = widget ? devicePixelRatio(widget) : 1.0;
    switch (mode) {
    case FitWidth:
        return widthScale;
    case FitHeight:
        return heightScale;
    case FitScreen:
    case FitScreenFull: {
        const int s = mode == FitScreen ? screenScale : fullScale;
        // The limit stops at one picture pixel per device pixel: with a ratio of 2 the result is
        // at most 5000.
        return limit ? std::min(s, qRound(10000 / r)) : s;
    }
    case FitOriginal:
        return widget ? int(10000 / r) : 10000;
    default:
        return qRound(std::min(1.0 / r, smartRatio()) * 10000);
    }
}

QRectF ImageZoomViewPage::clampClip(QRectF c) const
{
    const double W = pictureWidth, H = pictureHeight;
    // The size is cut before the position is corrected, so a move away from one edge cannot cross
    // the opposite one. In a picture 100 wide, a clip at 80 with width 50 moves to 50.
    if (c.width() > W) {
        c.setLeft(0);
        c.setWidth(W);
    }
    if (c.height() > H) {
        c.setTop(0);
        c.setHeight(H);
    }
    if (c.left() < 0)
        c.moveLeft(0);
    if (c.top() < 0)
        c.moveTop(0);
    if (c.right() > W)
        c.moveRight(W);
    if (c.bottom() > H)
        c.moveBottom(H);
    return c;
}

bool ImageZoomViewPage::setScale(int value, int w, int h, int ax, int ay, bool& scaleChanged, bool& clipChanged)
{
    const int s = std::clamp(value, std::min(minScale, maxScale), maxScale);
    scaleChanged = s != scale;
    scale = s;
    viewWidth = w;
    viewHeight = h;
    const double nw = w * 10000.0 / s;
    const double nh = h * 10000.0 / s;
    QRectF c;
    // The anchor is in picture pixels and keeps its relative place in the view. With clip at 0,
    // width 200, anchor 50 and new width 100, left becomes 50 - 50 * 100 / 200 = 25, so the anchor
    // stays a quarter of the way in. A negative anchor, or one outside clip, zooms about the
    // centre.
    if (!clip.isNull() && ax >= 0 && ay >= 0 && clip.contains(QPointF(ax, ay)) && clip.width() > 0 && clip.height() > 0) {
        const double left = ax - (ax - clip.left()) * nw / clip.width();
        const double top = ay - (ay - clip.top()) * nh / clip.height();
        c = QRectF(left, top, nw, nh);
    } else {
        const QPointF centre = clip.isNull() ? QPointF(pictureWidth / 2.0, pictureHeight / 2.0) : clip.center();
        c = QRectF(0, 0, nw, nh);
        c.moveCenter(QPointF(int(centre.x()), int(centre.y())));
    }
    c = clampClip(c);
    // qFuzzyCompare() is relative and unsuited to zero, a common clip position, hence the 1 added
    // to both sides.
    const bool same = qFuzzyCompare(c.x() + 1, clip.x() + 1) && qFuzzyCompare(c.y() + 1, clip.y() + 1)
        && qFuzzyCompare(c.width() + 1, clip.width() + 1) && qFuzzyCompare(c.height() + 1, clip.height() + 1);
    clipChanged = !same || clip.isNull();
    if (clipChanged)
        clip = c;
    return clipChanged;
}

void ImageZoomViewPage::setImage(const QString& newPath, const QImage& newImage, bool isLoading, bool isFailed,
                                 const QSize& shownSize)
{
    // Setting the same picture again, as when only the loading state changes, keeps the reduced
    // copy.
    if (newPath != path || newImage.cacheKey() != image.cacheKey()) {
        path = newPath;
        image = newImage;
        reducedFactor = 0;
        reducedCopy = QImage();
    }
    loading = isLoading;
    failed = isFailed;
    const bool stands = !image.isNull() && shownSize.width() > 0 && shownSize.height() > 0;
    pictureWidth = stands ? shownSize.width() : image.width();
    pictureHeight = stands ? shownSize.height() : image.height();
}

void ImageZoomViewPage::clear()
{
    path.clear();
    image = QImage();
    reducedFactor = 0;
    reducedCopy = QImage();
    loading = false;
    failed = false;
    failureText.clear();
    pictureWidth = 0;
    pictureHeight = 0;
    clip = QRectF();
}

void ImageZoomViewPage::draw(QPainter* painter, double f, double r, QRect S, QRect T)
{
    if (image.isNull())
        return;
    // S is in picture pixels; a poster smaller than the picture it stands for is read at its own.
    const double k = pictureWidth > 0 ? double(image.width()) / pictureWidth : 1.0;
    if (k != 1.0) {
        const QRectF source(S.left() * k, S.top() * k, S.width() * k, S.height() * k);
        painter->drawImage(QRectF(T), image, source);
        return;
    }
    const double a = f * r;
    if (a < 0.5) {
        const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
        if (smooth) {
            // The copy is rebuilt only for smooth drawing. Without the hint, a copy made for
            // another factor is passed over and the full image drawn, which avoids a costly
            // rescale at each zoom step.
            if (reducedFactor != a) {
                reducedCopy = image.scaled(std::max(1, int(image.width() * a)), std::max(1, int(image.height() * a)),
                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                reducedFactor = a;
            }
        } else if (reducedFactor != a || reducedCopy.isNull()) {
            painter->drawImage(T, image, S);
            return;
        }
        const QRect rs(int(S.left() * reducedFactor), int(S.top() * reducedFactor), int(S.width() * reducedFactor),
            int(S.height() * reducedFactor));
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawImage(T, reducedCopy, rs);
        painter->restore();
        return;
    }
    painter->drawImage(T, image, S);
}
