/*
 * Works out where a frame goes around a photo rectangle and, if asked, paints its picture. A
 * request takes the parsed template from a cache, then branches on the template's kind; each
 * branch derives a scale, checks the scaled geometry, writes the four parameters and only then
 * draws. Pictures come through a cache of one entry, so a repeated request for the same size and
 * files costs no new rendering. One mutex guards both caches: it is held while a template is
 * parsed, but not while a picture is drawn.
 */
#include "editor/scene/decoration/EditorFrameEngine.h"

#include "imageworker/ImageAllocation.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPainter>

#include <cmath>
#include <utility>

namespace {

QRectF scaled(const QRect& r, double a, double b)
{
    return QRectF(r.left() * a, r.top() * b, r.width() * a, r.height() * b);
}

QRect rounded(const QRectF& r)
{
    return QRect(qRound(r.left()), qRound(r.top()), qRound(r.width()), qRound(r.height()));
}

// A frame larger than this, or one whose scale is not a number (a reference size of 0), is no
// frame: its picture could not be allocated and its integer geometry would overflow.
constexpr double MaxFrameSide = 32768.0;

bool sane(const QRectF& r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width()) && std::isfinite(r.height()) &&
           qAbs(r.left()) <= MaxFrameSide && qAbs(r.top()) <= MaxFrameSide && r.width() <= MaxFrameSide &&
           r.height() <= MaxFrameSide;
}

// The map may be null. All four keys are written each time, so a reused map keeps nothing from an
// earlier frame.
void setParameters(QVariantMap* p, const QRectF& frame, const QRectF& crop, int zOrder, const QString& background)
{
    if (!p)
        return;
    p->insert(QStringLiteral("frameRect"), frame);
    p->insert(QStringLiteral("cropRect"), crop);
    p->insert(QStringLiteral("zOrder"), zOrder);
    p->insert(QStringLiteral("backgroundFile"), background);
}

// Copies of one edge piece along its direction, filling its length plus the growth.
void drawEdge(QPainter& painter, const QImage& picture, const QRectF& source, const QPointF& moved, bool horizontal,
              double growth, double limit, int resize)
{
    // An absent piece draws nothing; this also keeps w above 0 for the divisions below.
    if (source.isEmpty())
        return;
    const double w = horizontal ? source.width() : source.height();
    QRectF dest(source.topLeft() + moved, source.size());
    auto place = [&](double start, double length, const QRectF& src) {
        QRectF d = dest;
        if (horizontal) {
            d.moveLeft(start);
            d.setWidth(length);
        } else {
            d.moveTop(start);
            d.setHeight(length);
        }
        painter.drawImage(d, picture, src);
    };
    const double origin = horizontal ? dest.left() : dest.top();
    switch (resize) {
    case FrameTemplate::StretchResize:
        place(origin, w + growth, source);
        break;
    // Whole copies at their own length, with equal gaps before, between and after. With w 100 and
    // growth 250, n is int(3.5) = 3 and the gap is (350 - 300) / 4 = 12.5, so copies start 12.5,
    // 125 and 237.5 past the origin.
    case FrameTemplate::Justify: {
        const int n = int(growth / w + 1);
        const double gap = (w + growth - w * n) / (n + 1);
        double pos = origin;
        for (int i = 0; i < n; ++i) {
            pos += gap;
            place(pos, w, source);
            pos += w;
        }
        break;
    }
    // Same count as Justify, but the copies are lengthened to close the gaps: with w 100 and
    // growth 250, three copies of 100 + 50 / 3, about 116.7, fill 350.
    case FrameTemplate::Stile: {
        const int n = int(growth / w + 1);
        const double length = w + (w + growth - w * n) / n;
        double pos = origin;
        for (int i = 0; i < n; ++i) {
            place(pos, length, source);
            pos += length;
        }
        break;
    }
    // Copies keep their length and the last is cut at the limit: with w 100 and growth 250, three
    // whole copies and one of 50. Source and destination are cut alike, so the cut copy is not
    // squeezed.
    default: {
        const int n = int(std::ceil(growth / w + 1));
        double pos = origin;
        for (int i = 0; i < n; ++i) {
            if (pos >= limit)
                break;
            if (pos + w > limit) {
                const double cut = limit - pos;
                QRectF src = source;
                if (horizontal)
                    src.setWidth(cut);
                else
                    src.setHeight(cut);
                place(pos, cut, src);
                break;
            }
            place(pos, w, source);
            pos += w;
        }
        break;
    }
    }
}

QImage noFrame(QVariantMap* parameters)
{
    setParameters(parameters, QRectF(), QRectF(), 1, QString());
    return QImage();
}

} // namespace

EditorFrameEngine* EditorFrameEngine::instance()
{
    static EditorFrameEngine* engine = new EditorFrameEngine;   // thread-safe static initialisation
    return engine;
}

// The key is the path as passed, but the time is checked on the template's filePath, so an edited
// template is parsed again. Invalid results are never reused. Parsing under the lock keeps threads
// that want the same valid template from each parsing it.
FrameTemplate EditorFrameEngine::frameTemplate(const QString& path)
{
    if (path.isEmpty())
        return FrameTemplate();
    QMutexLocker lock(&m_mutex);
    auto it = m_cache.constFind(path);
    if (it != m_cache.constEnd() && it->valid &&
        QFileInfo(it->filePath).lastModified().toMSecsSinceEpoch() == it->modifiedMs)
        return it.value();
    const FrameTemplate parsed = parseFrameTemplate(path);
    m_cache.insert(path, parsed);
    return parsed;
}

namespace {

qint64 fileMs(const QString& path)
{
    return path.isEmpty() ? 0 : QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

} // namespace

QImage EditorFrameEngine::framePicture(const FrameTemplate& t, int w, int h)
{
    // The file times are read before drawing: if a file changes meanwhile, the stored key holds
    // the old time and the next request draws again.
    PictureKey key{t.filePath, t.modifiedMs, fileMs(t.imageFile), fileMs(t.maskFile), QSize(w, h)};
    {
        QMutexLocker lock(&m_mutex);
        if (!m_picture.isNull() && m_pictureKey == key)
            return m_picture;
    }
    // Drawn outside the lock: workers drawing other frames need not wait for this one.
    const QImage picture = t.renderImage(w, h);
    // A null picture is not stored, so it is tried again next time. Key and picture change under
    // one lock and so always match, whichever of several drawing threads finishes last.
    if (!picture.isNull()) {
        QMutexLocker lock(&m_mutex);
        m_pictureKey = std::move(key);
        m_picture = picture;
    }
    return picture;
}

bool EditorFrameEngine::hasBackground(const QString& frameFile)
{
    const FrameTemplate t = frameTemplate(frameFile);
    return t.valid && !t.backgroundFile.isEmpty();
}

QImage EditorFrameEngine::render(const QString& frameFile, const QRectF& target, bool renderImage,
                                 QVariantMap* parameters)
{
    const FrameTemplate t = frameTemplate(frameFile);
    if (!t.valid)
        return noFrame(parameters);
    // Reset before any geometry: an empty target leaves with z-order 0, where an unusable template
    // reports 1.
    setParameters(parameters, QRectF(), QRectF(), 0, QString());
    if (target.isEmpty())
        return QImage();

    switch (t.type) {
    // Width and height scale independently until the crop matches the target. A 200 x 100 crop at
    // (20, 20) on a 400 x 300 target gives scales 2 and 3, so the frame starts 40 left of and 60
    // above the target. A valid template has no empty crop to divide by.
    case FrameTemplate::Stretch: {
        const double a = target.width() / t.cropRect.width();
        const double b = target.height() / t.cropRect.height();
        const QRectF f = scaled(t.imageRect, a, b);
        const QRectF c = scaled(t.cropRect, a, b);
        if (!sane(f))
            return noFrame(parameters);
        setParameters(parameters, f.translated(target.topLeft() - c.topLeft()), QRectF(), t.zOrder, t.backgroundFile);
        return renderImage ? framePicture(t, qRound(f.width()), qRound(f.height())) : QImage();
    }
    // The crop keeps its proportions, is fitted inside the target and centred. A 100 x 100 crop in
    // 400 x 300 becomes 300 x 300, leaving 50 on the left and right; only this kind reports a
    // non-empty cropRect.
    case FrameTemplate::Crop: {
        const QSize s = QSizeF(t.cropRect.size()).scaled(target.size(), Qt::KeepAspectRatio).toSize();
        const double a = double(s.width()) / t.cropRect.width();
        const double b = double(s.height()) / t.cropRect.height();
        if (!sane(scaled(t.imageRect, a, b)))
            return noFrame(parameters);
        const QRect f = rounded(scaled(t.imageRect, a, b));
        const QRect c = rounded(scaled(t.cropRect, a, b));
        const QPointF o = target.center() - QRectF(c).center();
        setParameters(parameters, QRectF(f).translated(o), QRectF(c).translated(o), t.zOrder, t.backgroundFile);
        return renderImage ? framePicture(t, f.width(), f.height()) : QImage();
    }
    case FrameTemplate::Edge: {
        const QSize um = t.pieces[FrameTemplate::UpMid];
        const QSize bm = t.pieces[FrameTemplate::BtMid];
        // Only two opposite sides are drawn: top and bottom if either has a middle piece,
        // otherwise left and right. The scale follows the side they run along: a 1000 x 200 crop
        // on a 500 x 400 target gives r 0.5 and a crop of 500 x 100, so the lower piece moves down
        // by dh = 300.
        const bool horizontal = (um.width() > 0 && um.height() > 0) || (bm.width() > 0 && bm.height() > 0);
        const double r = horizontal ? target.width() / t.cropRect.width() : target.height() / t.cropRect.height();
        if (!sane(scaled(t.imageRect, r, r)) || !sane(target))
            return noFrame(parameters);
        const QRect f = rounded(scaled(t.imageRect, r, r));
        const QRect c = rounded(scaled(t.cropRect, r, r));
        const auto pieces = layoutFramePieces(f.width(), f.height(), t.pieces, float(r));
        const double dw = target.width() - c.width();
        const double dh = target.height() - c.height();
        setParameters(parameters, target, QRectF(), t.zOrder, t.backgroundFile);
        if (!renderImage)
            return QImage();
        const QImage picture = framePicture(t, f.width(), f.height());
        QImage canvas = newClearWorkImage(QSize(int(target.width()), int(target.height())),
                                          QImage::Format_ARGB32_Premultiplied);
        if (canvas.isNull())
            return canvas;
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (!picture.isNull()) {
            auto draw = [&](int piece, const QPointF& by) {
                const QRectF source = pieces[size_t(piece)];
                if (!source.isEmpty())
                    painter.drawImage(source.translated(by), picture, source);
            };
            if (horizontal) {
                draw(FrameTemplate::UpMid, QPointF(0, 0));
                draw(FrameTemplate::BtMid, QPointF(0, dh));
            } else {
                draw(FrameTemplate::CtLeft, QPointF(0, 0));
                draw(FrameTemplate::CtRight, QPointF(dw, 0));
            }
        }
        return canvas;
    }
    default: {
        if (t.referenceSize <= 0)
            return noFrame(parameters);
        // Frame thickness follows the shorter side: 1080 against a reference size of 720 scales
        // the pieces by 1.5.
        const double r = double(qMin(target.width(), target.height())) / t.referenceSize;
        // An upper bound for the canvas, since dw and dh cannot exceed the target's own sides.
        const QRectF grown = scaled(t.imageRect, r, r).adjusted(0, 0, target.width(), target.height());
        if (!sane(grown))
            return noFrame(parameters);
        QRect f = rounded(scaled(t.imageRect, r, r));
        QRect c = rounded(scaled(t.cropRect, r, r));
        const auto pieces = layoutFramePieces(f.width(), f.height(), t.pieces, float(r));
        const double dw = target.width() - c.width();
        const double dh = target.height() - c.height();
        const QSize pictureSize = f.size();
        // Moving only the right and bottom edges gives the opening the target's size while the
        // border keeps its thickness. A 720 x 720 image with a 640 x 640 crop at (40, 40), scale 1
        // and a 1200 x 720 target has dw 560 and dh 80: the frame is 1280 x 800, starting 40 left
        // of and above the target.
        QRectF grownF(f);
        grownF.setRight(grownF.right() + dw);
        grownF.setBottom(grownF.bottom() + dh);
        QRectF grownC(c);
        grownC.setRight(grownC.right() + dw);
        grownC.setBottom(grownC.bottom() + dh);
        setParameters(parameters, grownF.translated(target.topLeft() - grownC.topLeft()), QRectF(), t.zOrder,
                      t.backgroundFile);
        if (!renderImage)
            return QImage();
        // Drawn at the size before growth, because the piece rectangles are coordinates in that
        // picture.
        const QImage picture = framePicture(t, pictureSize.width(), pictureSize.height());
        // Only the frame's band is drawn: the middle stays clear without being touched.
        QImage canvas = newClearWorkImage(QSize(qRound(grownF.width()), qRound(grownF.height())),
                                          QImage::Format_ARGB32_Premultiplied);
        if (canvas.isNull())
            return canvas;
        if (picture.isNull())
            return canvas;
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        auto corner = [&](int piece, const QPointF& by) {
            const QRectF source = pieces[size_t(piece)];
            if (!source.isEmpty())
                painter.drawImage(source.translated(by), picture, source);
        };
        corner(FrameTemplate::UpLeft, QPointF(0, 0));
        corner(FrameTemplate::UpRight, QPointF(dw, 0));
        corner(FrameTemplate::BtLeft, QPointF(0, dh));
        corner(FrameTemplate::BtRight, QPointF(dw, dh));
        drawEdge(painter, picture, pieces[FrameTemplate::UpMid], QPointF(0, 0), true, dw,
                 pieces[FrameTemplate::UpRight].left() + dw, t.resize);
        drawEdge(painter, picture, pieces[FrameTemplate::BtMid], QPointF(0, dh), true, dw,
                 pieces[FrameTemplate::BtRight].left() + dw, t.resize);
        drawEdge(painter, picture, pieces[FrameTemplate::CtLeft], QPointF(0, 0), false, dh,
                 pieces[FrameTemplate::BtLeft].top() + dh, t.resize);
        drawEdge(painter, picture, pieces[FrameTemplate::CtRight], QPointF(dw, 0), false, dh,
                 pieces[FrameTemplate::BtRight].top() + dh, t.resize);
        return canvas;
    }
    }
}
