/*
 * Makes the brush tips as 8-bit coverage images, either from random grains or from picture files,
 * and stamps them singly or in evenly spaced runs. setParameters builds the tips, turns and
 * squeezes them, and keeps them in m_images with premultiplied white copies in m_paintTips. The
 * drawing methods below read those tips together with m_tipSize and m_strength, so setParameters
 * has to come first. Tip shapes draw on a private generator seeded anew each time, while the
 * random choice among tips uses the shared source passed to the constructor.
 */
#include "editor/brush/engines/BrushDrawMask.h"

#include "editor/brush/engines/BrushDrawRandom.h"
#include "editor/brush/engines/BrushTipPictures.h"

#include <QBrush>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// At least one pixel each way, so the image is not null and a painter can open it. The fill is
// needed because a new QImage holds undefined pixels.
QImage transparentCoverage(int w, int h)
{
    QImage img(std::max(1, w), std::max(1, h), QImage::Format_Alpha8);
    img.fill(0);
    return img;
}

void smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Halves go up, so 2.5 gives 3. It serves sizes and counts from zero upwards, as truncation goes
// towards zero.
int nearest(double v)
{
    return int(std::trunc(v + 0.5));
}

// A vector of zero or non-finite length has no direction; it becomes a horizontal one, which also
// avoids a division by zero.
QPointF unit(const QPointF& v)
{
    const double len = std::hypot(v.x(), v.y());
    return len > 0.0 && std::isfinite(len) ? v / len : QPointF(1.0, 0.0);
}

} // namespace

BrushDrawMask::BrushDrawMask(BrushDrawRandom* random, QObject* parent)
    : QObject(parent)
    , m_randomSource(random)
{
}

// The stored radius serves as the side of the tip, plus 2 pixels of room; a negative radius gives
// 2. The engine works out its update margin with the same formula, so the two have to change
// together.
int BrushDrawMask::tipSide() const
{
    return std::max(0, std::min(m_radius, kMaxRadius)) + 2;
}

// Never negative, so the divisions by this value plus 2 cannot meet a zero.
int BrushDrawMask::boundedOrgRadius() const
{
    return std::max(0, std::min(m_orgRadius, kMaxRadius));
}

// Gives 0 to 32767, the range that the divisions by 32767.0 in generateSprinkle turn into 0 to 1.
int BrushDrawMask::nextTipRandom()
{
    return int(m_tipRandom() % 32768u);
}

void BrushDrawMask::setParameters(const QVariantMap& map)
{
    // A fixed seed makes equal parameters give equal grains, so a tip keeps its shape from one
    // build to the next.
    m_tipRandom.seed(10u);
    const double strength = map.value(QStringLiteral("strength")).toDouble();
    m_mode = map.value(QStringLiteral("mode")).toInt();
    m_internalParam = map.value(QStringLiteral("internalParam")).toMap();
    m_strength = std::isfinite(strength) ? strength : 0.0;
    m_angle = map.value(QStringLiteral("angle")).toInt();
    m_aspect = map.value(QStringLiteral("aspect")).toInt();
    m_path = map.value(QStringLiteral("path")).toString();
    m_radius = map.value(QStringLiteral("radius")).toInt();
    m_orgRadius = map.value(QStringLiteral("orgRadius")).toInt();
    m_maskType = map.value(QStringLiteral("maskType")).toInt();
    // Tips are built only while the list is empty. With tips present, a call renews the fields and
    // the seed and leaves the images as they are.
    if (!m_images.isEmpty())
        return;

    const int side = tipSide();
    QImage mainTip = transparentCoverage(side, side);
    m_sequenceIndex = 0;
    m_images.clear();
    QList<QImage> companions;
    if (m_mode == 0) {
        // If neither branch draws anything, as when the picture cannot be read, the main tip stays
        // transparent but still enters the list, so the list is not empty afterwards.
        generateSprinkle(mainTip, m_internalParam);
    } else if (loadTip(m_path, mainTip, m_maskType)) {
        // Drops a four-character ending such as ".png": "leaf.png" leads to "leaf-1.png",
        // "leaf-2.png" and so on. The first number that is absent or unreadable ends the search,
        // so the numbers must have no gaps.
        const QString stem = m_path.left(m_path.size() - 4);
        for (int i = 1;; ++i) {
            const QString name = stem + QString::asprintf("-%d.png", i);
            if (!QFileInfo::exists(name))
                break;
            QImage tip = transparentCoverage(side, side);
            if (!loadTip(name, tip, m_maskType))
                break;
            applyAngleAspect(tip);
            companions.append(tip);
        }
    }
    if (m_angle != 0 || m_aspect != 0)
        applyAngleAspect(mainTip);
    // Taken after the turn, which can enlarge the tip, because the run images are sized from it.
    // The companions start with the same side and get the same turn, so they match it.
    m_tipSize = mainTip.size();
    m_images = companions;
    m_images.prepend(mainTip);
    m_paintTips.clear();
    for (const QImage& tip : m_images) {
        QImage argb(tip.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < tip.height(); ++y) {
            const uchar* s = tip.constScanLine(y);
            QRgb* d = reinterpret_cast<QRgb*>(argb.scanLine(y));
            // Coverage becomes premultiplied white, where the colour channels equal alpha: 128
            // turns into 128 in all four.
            for (int x = 0; x < tip.width(); ++x)
                d[x] = qRgba(s[x], s[x], s[x], s[x]);
        }
        m_paintTips.append(argb);
    }
}

void BrushDrawMask::generateSprinkle(QImage& target, const QVariantMap& internalParam)
{
    const QString name = internalParam.value(QStringLiteral("name")).toString();
    double f0 = internalParam.contains(QStringLiteral("radius"))
                    ? internalParam.value(QStringLiteral("radius")).toDouble()
                    : 1.35;
    if (!std::isfinite(f0))
        f0 = 0.0;
    const double w = target.width(), h = target.height();
    const int org = boundedOrgRadius();
    // Here b is the largest grain radius, limited to a quarter of the tip, and d is how far grain
    // centres may lie from the middle. A tip 110 wide with an original radius of 60 and the
    // default 1.35 gives b = 1.35 and d = 44 - 1.35 = 42.65.
    const double b = std::min(62.0 / (org + 2) * (w / 110.0) * f0, w / 4.0);
    const double d = std::min(h / 2.0, w / 2.0) * 0.8 - b;
    const double k = name == QLatin1String("sprinkle2") ? 15.0 : (name == QLatin1String("sprinkle3") ? 6.0 : 25.0);
    // The spacing between grains. A smaller k packs them closer: in the example above, 25 gives
    // about 17.2 pixels and 6 about 4.1.
    const double s = k * d / (org + 2);
    const double g = 0.6 * s;
    const double m = 0.2 * b;
    const QPointF c(w / 2.0, h / 2.0);
    // Grains too small to see, or a spread with no room, leave the tip empty.
    if (!(b > 0.0) || !(d > 0.0) || !(s > 0.0))
        return;

    QPainterPath path;
    // Each outline goes round three times and grains may overlap. Winding fill keeps those parts
    // solid, where the odd-even rule would cut holes in them.
    path.setFillRule(Qt::WindingFill);
    // Outlines a rough grain with corners between 0.8 b and b from its centre and 36 to 108
    // degrees apart. It takes two random numbers per corner, so a change in the number or order of
    // draws alters the later grains as well.
    auto grain = [&](double x, double y) {
        QPolygonF poly;
        double a = 0.0;
        do {
            const int u1 = nextTipRandom();
            const int u2 = nextTipRandom();
            const double rho = b - (u1 / 32767.0) * m;
            poly.append(QPointF(x + std::cos(a) * rho, y - std::sin(a) * rho));
            a += (u2 / 32767.0 + 0.5) * 0.4 * M_PI;
        } while (a < 6.0 * M_PI);
        path.addPolygon(poly);
        path.closeSubpath();
    };
    // Ordinary brushes place a few hundred grains; the caps only bound odd saved maps.
    constexpr int kMaxGrains = 20000;
    constexpr long kMaxAttempts = 400000;
    long attempts = 0;
    if (m_orgRadius < 30) {
        // Disc area divided by the area of one spacing cell. An original radius of 28 gives 5
        // grains for k = 25, 13 for k = 15 and 79 for k = 6.
        const int n = std::min(kMaxGrains, std::max(1, nearest(d * d * M_PI / (s * s))));
        int placed = 0;
        while (placed < n && attempts++ < kMaxAttempts) {
            const int ux = nextTipRandom();
            const int uy = nextTipRandom();
            const double dx = (ux / 32767.0 - 0.5) * 2.0 * d;
            const double dy = (uy / 32767.0 - 0.5) * 2.0 * d;
            // Points are drawn in a square and those outside the disc are dropped, which spreads
            // the grains evenly. About 79 in 100 are kept, and a dropped one still uses up two
            // random numbers.
            if (std::sqrt(dx * dx + dy * dy) < d) {
                grain(c.x() + dx, c.y() + dy);
                ++placed;
            }
        }
    } else {
        for (double R = 0.0; R <= d && attempts < kMaxAttempts; R += s) {
            for (double T = 0.0; T <= d && attempts < kMaxAttempts; T += s) {
                ++attempts;
                QPointF cands[4];
                int nc = 0;
                // One quadrant of the grid is walked and mirrored into the others. The checks for
                // R and T above 0 keep points on an axis from being placed twice.
                cands[nc++] = QPointF(R, T);
                if (R > 0)
                    cands[nc++] = QPointF(-R, T);
                if (T > 0)
                    cands[nc++] = QPointF(R, -T);
                if (R > 0 && T > 0)
                    cands[nc++] = QPointF(-R, -T);
                for (int i = 0; i < nc; ++i) {
                    const int ux = nextTipRandom();
                    const int uy = nextTipRandom();
                    // Each point shifts by up to 0.3 of the spacing along either axis, which hides
                    // the grid. The numbers are drawn before the disc test, so a dropped point
                    // uses them too.
                    const QPointF o(cands[i].x() + (ux / 32767.0 - 0.5) * g, cands[i].y() + (uy / 32767.0 - 0.5) * g);
                    if (std::hypot(o.x(), o.y()) < d)
                        grain(c.x() + o.x(), c.y() + o.y());
                }
            }
        }
    }
    QPainter p(&target);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(path);
}

// Reads brightness as coverage: white paints fully, black not at all. A picture that cannot be
// read returns false and leaves the target untouched.
bool BrushDrawMask::loadTip(const QString& path, QImage& target, int maskType) const
{
    const QImage file = BrushTipPictures::read(path);
    if (file.isNull())
        return false;
    const int tw = target.width(), th = target.height();
    if (maskType == 1) {
        // The picture is laid as a repeating texture scaled to the edited image, not to the tip: a
        // 1920 by 1080 source gives 1080 / 960 = 1.125. Small sources stop at 0.5.
        const double f = std::max(0.5, std::min(m_sourceSize.width(), m_sourceSize.height()) / 960.0);
        const QImage grey = file.convertToFormat(QImage::Format_Grayscale8);
        QImage texture(grey.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < grey.height(); ++y) {
            const uchar* src = grey.constScanLine(y);
            QRgb* dst = reinterpret_cast<QRgb*>(texture.scanLine(y));
            for (int x = 0; x < grey.width(); ++x)
                dst[x] = qRgba(src[x], src[x], src[x], src[x]);
        }
        QBrush brush(texture);
        QTransform t;
        t.translate(tw / 2.0, th / 2.0);
        t.scale(f, f);
        // The transform puts the middle of the picture on the middle of the tip, so the pattern
        // repeats outwards from there.
        t.translate(-texture.width() / 2.0, -texture.height() / 2.0);
        brush.setTransform(t);
        target.fill(0);
        QPainter p(&target);
        smooth(p);
        p.fillRect(QRect(0, 0, tw, th), brush);
    } else if (maskType == 2) {
        // With an original radius of 60 the picture is exactly as wide as the tip. With 29 the
        // factor is 62 / 31 = 2, so it is twice as wide and its central part shows.
        const double f = 62.0 / (boundedOrgRadius() + 2) * (double(tw) / file.width());
        QTransform t;
        t.translate(tw / 2.0, th / 2.0);
        t.scale(f, f);
        t.translate(-file.width() / 2.0, -file.height() / 2.0);
        QImage work(tw, th, QImage::Format_ARGB32_Premultiplied);
        work.fill(Qt::transparent);
        {
            QPainter p(&work);
            smooth(p);
            p.setTransform(t);
            p.fillRect(QRectF(0, 0, file.width(), file.height()), Qt::white);
            p.resetTransform();
            // DestinationIn keeps what is already there in proportion to the new image's alpha.
            // Coverage thus starts as the picture's rectangle, is cut to the disc and then
            // weighted by the picture's brightness.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QImage disc(tw, th, QImage::Format_ARGB32_Premultiplied);
            disc.fill(Qt::transparent);
            {
                QPainter dp(&disc);
                smooth(dp);
                dp.setPen(Qt::NoPen);
                dp.setBrush(Qt::white);
                dp.drawEllipse(QRectF(0, 0, tw, th));
            }
            p.drawImage(0, 0, disc);
            const QImage grey = file.convertToFormat(QImage::Format_Grayscale8);
            QImage greyAlpha(grey.size(), QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < grey.height(); ++y) {
                const uchar* src = grey.constScanLine(y);
                QRgb* dst = reinterpret_cast<QRgb*>(greyAlpha.scanLine(y));
                for (int x = 0; x < grey.width(); ++x)
                    dst[x] = qRgba(src[x], src[x], src[x], src[x]);
            }
            // Outside the picture the coverage goes: the grey image covers only its own rectangle.
            p.setTransform(t);
            p.drawImage(0, 0, greyAlpha);
        }
        // Shapes that the disc cuts through would show a sharp round edge, so they are removed.
        target = keepWholeShapes(work).convertToFormat(QImage::Format_Alpha8);
    } else {
        // The picture is fitted whole and centred: 200 by 100 in a 42 pixel tip becomes 42 by 21,
        // starting 10 rows down. Coverage comes from the red channel, and the picture's alpha is
        // not used.
        const QImage scaled = file.scaled(tw, th, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        const int ox = (tw - scaled.width()) / 2, oy = (th - scaled.height()) / 2;
        target.fill(0);
        for (int y = 0; y < scaled.height(); ++y) {
            const int ty = y + oy;
            if (ty < 0 || ty >= th)
                continue;
            const QRgb* src = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
            uchar* dst = target.scanLine(ty);
            for (int x = 0; x < scaled.width(); ++x) {
                const int tx = x + ox;
                if (tx >= 0 && tx < tw)
                    dst[tx] = uchar(qRed(src[x]));
            }
        }
    }
    return true;
}

QImage BrushDrawMask::keepWholeShapes(const QImage& image)
{
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const double cx = w / 2.0, cy = h / 2.0;
    // For a height of 42, pixels more than 22 from the centre are dropped at once, and those at 20
    // or more count as touching the rim. Both limits come from the height, so the image is taken
    // to be square.
    const double keep = std::ceil(h / 2.0 + 0.5);
    std::vector<uchar> alpha(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (std::hypot(x - cx, y - cy) <= keep)
                alpha[size_t(y) * w + x] = uchar(qAlpha(s[x]));
        }
    }
    const double rim = std::trunc(h / 2.0 - 0.5);
    std::vector<int> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (alpha[size_t(y) * w + x] == 0 || std::hypot(x - cx, y - cy) < rim)
                continue;
            // A shape that touches the rim goes whole; an explicit stack keeps deep shapes safe.
            stack.push_back(y * w + x);
            alpha[size_t(y) * w + x] = 0;
            while (!stack.empty()) {
                const int i = stack.back();
                stack.pop_back();
                const int px = i % w, py = i / w;
                const int nb[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
                for (const auto& n : nb) {
                    if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h)
                        continue;
                    uchar& a = alpha[size_t(n[1]) * w + n[0]];
                    if (a != 0) {
                        // Cleared when pushed rather than when popped, so a pixel enters the stack
                        // once and the fill ends. Neighbours are the four beside it; shapes that
                        // meet only at a corner count as separate.
                        a = 0;
                        stack.push_back(n[1] * w + n[0]);
                    }
                }
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = alpha[size_t(y) * w + x];
            d[x] = qRgba(a, a, a, a); // white, premultiplied
        }
    }
    return out;
}

// The tip is taken to be square, as its width stands for both sides. With no angle and no aspect
// it returns false and leaves the image alone.
bool BrushDrawMask::applyAngleAspect(QImage& image) const
{
    if (m_angle == 0 && m_aspect == 0)
        return false;
    int side = image.width();
    if (m_angle != 0) {
        const double D = std::sqrt(2.0 * image.width() * image.width());
        const double a = (m_angle + 45.0) * M_PI / 180.0;
        // The side of the upright square that holds the turned tip. For 42 pixels the diagonal is
        // 59.4; 30 degrees gives 57 and 90 degrees gives 42 again.
        side = nearest(std::max(std::abs(std::cos(a)) * D, std::abs(std::sin(a)) * D));
    }
    side = std::max(1, side);
    QImage turned(side, side, image.format());
    turned.fill(0);
    QTransform t;
    t.translate(side / 2.0, side / 2.0);
    if (m_angle != 0)
        t.rotate(m_angle);
    // Squeezes along the tip's own axes before the turn, since the last transform added acts
    // first. An aspect of 30 narrows it to 0.7, -30 lowers the height to 0.7, and the factor stops
    // at 0.1.
    if (m_aspect > 0)
        t.scale(std::max(10, 100 - m_aspect) / 100.0, 1.0);
    else if (m_aspect < 0)
        t.scale(1.0, std::max(10, 100 + m_aspect) / 100.0);
    t.translate(-image.width() / 2.0, -image.height() / 2.0);
    {
        QPainter p(&turned);
        smooth(p);
        p.setTransform(t);
        p.drawImage(0, 0, image);
    }
    image = turned;
    return true;
}

int BrushDrawMask::nextImageIndex()
{
    const int n = m_images.size();
    if (m_randomOrder != 0) {
        // Without a choice to make, no number is taken from the shared source, so its sequence
        // does not move.
        if (n < 2)
            return 0;
        const int v = m_randomSource->next();
        // With three tips, 16384 gives index 1. Because of the rounding, the first and last tips
        // cover half as many values as each one between them.
        return nearest(double(n - 1) * v / 32767.0);
    }
    const int i = m_sequenceIndex;
    ++m_sequenceIndex;
    if (m_sequenceIndex >= n)
        m_sequenceIndex = 0;
    // The stored index may come from a longer list, so it is held to the last tip; an empty list
    // gives 0.
    return n > 0 ? std::min(i, n - 1) : 0;
}

// Centres the image on the point, to fractions of a pixel. A negative opacity stands for the brush
// strength and a null image for the first tip; without tips nothing is drawn. The opacity stays
// set on the painter.
void BrushDrawMask::stamp(double x, double y, QPainter* painter, double opacity, const QImage& image) const
{
    const QImage& img = image.isNull() ? (m_images.isEmpty() ? image : m_images.first()) : image;
    if (img.isNull())
        return;
    painter->setOpacity(opacity < 0 ? m_strength : opacity);
    painter->drawImage(QPointF(x - img.width() / 2.0, y - img.height() / 2.0), img);
}

QImage BrushDrawMask::renderRun(const QPointF& direction, double interval, int count) const
{
    const QPointF dir = unit(direction);
    const int spanX = nearest(std::abs(dir.x()) * interval * (count - 1));
    const int spanY = nearest(std::abs(dir.y()) * interval * (count - 1));
    // An even size puts the centre on a whole pixel, with one or two pixels to spare: a span of 30
    // and a tip of 43 give 74.
    const int W = (spanX + m_tipSize.width()) / 2 * 2 + 2;
    const int H = (spanY + m_tipSize.height()) / 2 * 2 + 2;
    QImage img = transparentCoverage(W, H);
    QPainter p(&img);
    smooth(p);
    const QPointF c(W / 2.0, H / 2.0);
    // An odd count has a stamp in the middle and pairs at whole intervals. An even one has pairs
    // at half steps: four stamps 10 apart lie at -15, -5, 5 and 15.
    if (count % 2 == 1) {
        stamp(c.x(), c.y(), &p, m_strength);
        for (int i = 0; i < count / 2; ++i) {
            const QPointF o = dir * ((i + 1) * interval);
            stamp(c.x() - o.x(), c.y() - o.y(), &p, m_strength);
            stamp(c.x() + o.x(), c.y() + o.y(), &p, m_strength);
        }
    } else {
        for (int i = 0; i < count / 2; ++i) {
            const QPointF o = dir * (i * interval + interval / 2.0);
            stamp(c.x() - o.x(), c.y() - o.y(), &p, m_strength);
            stamp(c.x() + o.x(), c.y() + o.y(), &p, m_strength);
        }
    }
    return img;
}

// Gives images of 2, 4 and 8 stamps for levels 1 to 3, so a long line can be laid with fewer
// draws. Other level values are moved into that range.
QVariantList BrushDrawMask::buildRunImages(const QPointF& direction, double interval, int levels) const
{
    const QPointF dir = unit(direction);
    levels = std::max(1, std::min(levels, 3));
    QVariantList out;
    QImage prev = renderRun(dir, interval, 2);
    out.append(prev);
    for (int k = 1; k < levels; ++k) {
        // The number of stamps at this level. The size is worked out as renderRun would for that
        // count.
        const int c = 1 << (k + 1);
        const int spanX = nearest(std::abs(dir.x()) * interval * (c - 1));
        const int spanY = nearest(std::abs(dir.y()) * interval * (c - 1));
        const int W = (spanX + m_tipSize.width()) / 2 * 2 + 2;
        const int H = (spanY + m_tipSize.height()) / 2 * 2 + 2;
        QImage img = transparentCoverage(W, H);
        {
            QPainter p(&img);
            smooth(p);
            // Two copies of the previous run lie half its length in stamps to either side: for 4
            // stamps 10 apart the shift is 10, which takes -5 and 5 to -15, -5, 5 and 15.
            const QPointF o = dir * (c * interval / 4.0);
            // Full opacity, because the strength is already in the previous image and would
            // otherwise be applied twice.
            stamp(W / 2.0 - o.x(), H / 2.0 - o.y(), &p, 1.0, prev);
            stamp(W / 2.0 + o.x(), H / 2.0 + o.y(), &p, 1.0, prev);
        }
        out.append(img);
        prev = img;
    }
    return out;
}
