/*
 * Turns a template's text file into a FrameTemplate, lays out the eight pieces of its picture and
 * renders that picture. Parsing reads the key lines first, then finds the picture, mask and
 * background files, and last derives piece sizes and the crop, which need the picture's size. A
 * template is valid only if picture and crop both have an area; the frame engine divides by the
 * crop size on that promise. Rendering changes no member, so several threads may draw from their
 * own copies at once.
 */
#include "editor/scene/decoration/FrameTemplate.h"
#include "image/Image.h"

#include "common/graphics/SvgGuard.h"
#include "common/shell/Resources.h"
#include "common/math/Geometry.h"
#include "image/DecodeLimits.h"
#include "image/ReaderSetup.h"
#include "common/fs/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <cmath>

namespace {

// Templates are small text files; anything larger is not one.
constexpr qint64 MaxTemplateBytes = 1024 * 1024;

bool isReadableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

// The view box of a template's drawing: the drawing passes the check it passes when drawn, but
// the pictures it holds are not decoded for it (a large one takes seconds; the frame picture is
// drawn later, off the window's thread).
QRectF drawingViewBox(const QString& path)
{
    const QByteArray bytes = SvgGuard::inflated(RegularFile::read(path, SvgGuard::MaxBytes, false));
    if (bytes.isEmpty() || !SvgGuard::refusal(bytes).isEmpty())
        return QRectF();
    QSvgRenderer renderer;
    if (!SvgGuard::load(renderer, SvgGuard::withoutImages(bytes, SvgGuard::Images::All)))
        return QRectF();
    return renderer.viewBoxF();
}

} // namespace

// Reads count non-negative numbers parted by single spaces. A double space makes an empty part and
// fails the call; numbers past count are ignored, so "1 2 3" is good for two. On failure values is
// left untouched, because results are gathered in parsed first.
bool parseTemplateInts(const QString& text, int* values, int count)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() < count)
        return false;
    int parsed[16];
    if (count > 16)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        const int v = parts.at(i).toInt(&ok);
        if (!ok || v < 0)
            return false;
        parsed[i] = v;
    }
    for (int i = 0; i < count; ++i)
        values[i] = parsed[i];
    return true;
}

FrameTemplate parseFrameTemplate(const QString& path)
{
    FrameTemplate t;
    // Set before opening, so a file that cannot be opened still gives its path and time, in a
    // template that is not valid.
    t.filePath = toResourceUrl(path);
    const QFileInfo fileInfo(t.filePath);
    t.modifiedMs = fileInfo.lastModified().toMSecsSinceEpoch();
    QFile file;
    if (!RegularFile::open(file, t.filePath, MaxTemplateBytes))
        return t;
    QTextStream in(&file);
    in.setCodec("UTF-8");

    // Kept in the order of the Piece enum, because the index found here is used directly for
    // pieces.
    static const char* const pieceKeys[FrameTemplate::PieceCount] = {
        "corner_upleft", "corner_upmid",   "corner_upright", "corner_ctleft",
        "corner_ctright", "corner_btleft", "corner_btmid",   "corner_btright"};
    bool hasCorner = false;
    bool hasMargin = false;
    int corner[4] = {0, 0, 0, 0};
    int margin[4] = {0, 0, 0, 0};
    QString background;

    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        // The first '=' splits the line, so a value may itself contain one. Lines without '=' or
        // with nothing before it are skipped.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // An unknown word selects the default kind instead of failing the file; format and resize
        // do the same.
        if (key == QLatin1String("type")) {
            t.type = value == QLatin1String("stretch") ? FrameTemplate::Stretch
                     : value == QLatin1String("crop")  ? FrameTemplate::Crop
                     : value == QLatin1String("edge")  ? FrameTemplate::Edge
                                                       : FrameTemplate::Pieces;
        } else if (key == QLatin1String("format")) {
            t.format = value == QLatin1String("png") ? FrameTemplate::Png : FrameTemplate::Svg;
        } else if (key == QLatin1String("reference_size")) {
            bool ok = false;
            const int v = value.toInt(&ok);
            if (ok)
                t.referenceSize = v;
        } else if (key == QLatin1String("corner")) {
            int v[4];
            if (parseTemplateInts(value, v, 4)) {
                std::copy(v, v + 4, corner);
                hasCorner = true;
            }
        } else if (key == QLatin1String("resize")) {
            t.resize = value == QLatin1String("stretch")   ? FrameTemplate::StretchResize
                       : value == QLatin1String("justify") ? FrameTemplate::Justify
                       : value == QLatin1String("stile")   ? FrameTemplate::Stile
                                                           : FrameTemplate::Tile;
        } else if (key == QLatin1String("margin")) {
            int v[4];
            if (parseTemplateInts(value, v, 4)) {
                std::copy(v, v + 4, margin);
                hasMargin = true;
            }
        } else if (key == QLatin1String("zorder")) {
            bool ok = false;
            const int v = value.toInt(&ok);
            if (ok)
                t.zOrder = v;
        } else if (key == QLatin1String("background")) {
            background = value;
        } else {
            for (int i = 0; i < FrameTemplate::PieceCount; ++i) {
                if (key == QLatin1String(pieceKeys[i])) {
                    int v[2];
                    if (parseTemplateInts(value, v, 2))
                        t.pieces[size_t(i)] = QSize(v[0], v[1]);
                    break;
                }
            }
        }
    }

    // Companion files are looked up beside the path as passed, by its name without the last
    // suffix: for a.b.frt the picture is a.b.png or a.b.svg.
    const QFileInfo asPassed(path);
    const QString d = asPassed.absolutePath();
    const QString n = asPassed.completeBaseName();
    if (t.format == FrameTemplate::Png) {
        t.imageFile = d + QLatin1Char('/') + n + QStringLiteral(".png");
        if (background.startsWith(QLatin1String("file:"))) {
            // A template names a file beside itself; a name that leads out of its folder is
            // not followed.
            const QString file = QDir::cleanPath(d + QLatin1Char('/') + background.mid(5));
            if (file.startsWith(d + QLatin1Char('/')))
                t.backgroundFile = QStringLiteral("file://") + file;
        } else
            t.backgroundFile = background;
        const QString mask = d + QLatin1Char('/') + n + QStringLiteral("-m.png");
        if (QFileInfo::exists(mask))
            t.maskFile = mask;
        // If the picture is unreadable or too large, imageRect stays empty and the template ends
        // up invalid.
        if (isReadableFile(t.imageFile)) {
            const QSize size = IMG::imageSize(t.imageFile);
            // A picture no decoder would open makes no frame.
            if (size.isValid() && !IMG::exceedsDecodeLimit(size.width(), size.height()))
                t.imageRect = QRect(QPoint(0, 0), size);
        }
    } else {
        t.imageFile = d + QLatin1Char('/') + n + QStringLiteral(".svg");
        const QString back = d + QLatin1Char('/') + n + QStringLiteral("-b.svg");
        // A -b.svg file beside the template wins over its background key.
        t.backgroundFile = QFileInfo::exists(back) ? QStringLiteral("file://") + back : background;
        const QString mask = d + QLatin1Char('/') + n + QStringLiteral("-m.svg");
        if (QFileInfo::exists(mask))
            t.maskFile = mask;
        const QRectF box = drawingViewBox(t.imageFile);
        if (usableViewBox(box))
            t.imageRect = box.toRect();
    }

    t.cropRect = t.imageRect;
    const int w = t.imageRect.width();
    const int h = t.imageRect.height();
    // What is left of a side after two of the file's lengths, none below 0; the lengths may be
    // as large as an int, so the difference is taken in 64 bits.
    auto rest = [](int side, int a, int b) { return int(qMax<qint64>(0, qint64(side) - a - b)); };
    // The numbers are the left, top, right and bottom thickness. They replace single piece sizes
    // wherever the line stood in the file, because this runs after the loop. On a 720 x 720
    // picture, "100 80 100 80" gives corners of 100 x 80, an upper middle of 520 x 80 and a left
    // side of 100 x 560.
    if (hasCorner) {
        const int l = corner[0], top = corner[1], r = corner[2], b = corner[3];
        const int midW = rest(w, l, r);
        const int midH = rest(h, top, b);
        t.pieces[FrameTemplate::UpLeft] = QSize(l, top);
        t.pieces[FrameTemplate::UpMid] = QSize(midW, top);
        t.pieces[FrameTemplate::UpRight] = QSize(r, top);
        t.pieces[FrameTemplate::CtLeft] = QSize(l, midH);
        t.pieces[FrameTemplate::CtRight] = QSize(r, midH);
        t.pieces[FrameTemplate::BtLeft] = QSize(l, b);
        t.pieces[FrameTemplate::BtMid] = QSize(midW, b);
        t.pieces[FrameTemplate::BtRight] = QSize(r, b);
    }
    // Same order as corner. On a 720 x 720 picture, "40 40 40 40" leaves a crop of 640 x 640 at
    // (40, 40); margins that use up a side give an empty crop and so an invalid template.
    if (hasMargin)
        t.cropRect = QRect(margin[0], margin[1], rest(w, margin[0], margin[2]), rest(h, margin[1], margin[3]));
    t.valid = !t.imageRect.isEmpty() && !t.cropRect.isEmpty();
    return t;
}

std::array<QRectF, FrameTemplate::PieceCount> layoutFramePieces(double a, double b,
                                                                 const std::array<QSize, FrameTemplate::PieceCount>& sizes,
                                                                 float scale)
{
    // Truncated as an int conversion would, but a file's length at a large scale may not fit an int.
    auto p = [scale](int length) { return std::trunc(double(float(length) * scale)); };
    // Corners are pinned to the edges of the a x b picture and the middles fill what is left, so
    // only a middle piece's thickness is read from sizes. Truncation then leaves no seam: with a
    // 360, scale 0.5 and corner widths 101 and 100, the corners take 50 each and the middle 260,
    // where scaling its own 519 would give 259.
    std::array<QRectF, FrameTemplate::PieceCount> r;
    const QSize* s = sizes.data();
    r[FrameTemplate::UpLeft] = QRectF(0, 0, p(s[FrameTemplate::UpLeft].width()), p(s[FrameTemplate::UpLeft].height()));
    const double urW = p(s[FrameTemplate::UpRight].width());
    r[FrameTemplate::UpRight] = QRectF(a - urW, 0, urW, p(s[FrameTemplate::UpRight].height()));
    // Corners wider than the picture make this width negative; the rectangle then counts as empty
    // and the engine skips it. With corners of width 0 the middle spans the whole width.
    r[FrameTemplate::UpMid] = QRectF(r[FrameTemplate::UpLeft].right(), 0,
                                     r[FrameTemplate::UpRight].left() - r[FrameTemplate::UpLeft].right(),
                                     p(s[FrameTemplate::UpMid].height()));
    const double blH = p(s[FrameTemplate::BtLeft].height());
    r[FrameTemplate::BtLeft] = QRectF(0, b - blH, p(s[FrameTemplate::BtLeft].width()), blH);
    const double brW = p(s[FrameTemplate::BtRight].width());
    const double brH = p(s[FrameTemplate::BtRight].height());
    r[FrameTemplate::BtRight] = QRectF(a - brW, b - brH, brW, brH);
    const double bmH = p(s[FrameTemplate::BtMid].height());
    r[FrameTemplate::BtMid] = QRectF(r[FrameTemplate::BtLeft].right(), b - bmH,
                                     r[FrameTemplate::BtRight].left() - r[FrameTemplate::BtLeft].right(), bmH);
    // Each side runs between its own two corners, so left and right may differ in height.
    r[FrameTemplate::CtLeft] = QRectF(0, r[FrameTemplate::UpLeft].bottom(), p(s[FrameTemplate::CtLeft].width()),
                                      r[FrameTemplate::BtLeft].top() - r[FrameTemplate::UpLeft].bottom());
    const double crW = p(s[FrameTemplate::CtRight].width());
    r[FrameTemplate::CtRight] = QRectF(a - crW, r[FrameTemplate::UpRight].bottom(), crW,
                                       r[FrameTemplate::BtRight].top() - r[FrameTemplate::UpRight].bottom());
    return r;
}

QImage FrameTemplate::renderImage(int w, int h) const
{
    if (w <= 0 || h <= 0)
        return QImage();
    if (format == Png) {
        if (!isReadableFile(imageFile))
            return QImage();
        // The requested size is checked before loading, because scaling allocates a picture that
        // large.
        if (IMG::exceedsDecodeLimit(w, h))
            return QImage();
        // The file may have changed since it was parsed: the reader refuses one past the decode
        // limit from its header, before decoding it.
        const QImage picture = IMG::loadImage(imageFile);
        if (picture.isNull())
            return QImage();
        return picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (IMG::exceedsDecodeLimit(w, h))
        return QImage();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QSvgRenderer renderer;
    // A drawing that will not load gives a clear picture of the requested size, not a null one.
    if (!SvgGuard::loadFile(renderer, imageFile))
        return image;
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, w, h));
    if (!maskFile.isEmpty()) {
        QSvgRenderer mask;
        if (SvgGuard::loadFile(mask, maskFile)) {
            // DestinationOut multiplies the picture by one minus the mask's alpha: an opaque mask
            // erases, a half opaque one leaves half, and the mask's colours have no effect. If the
            // mask does not load, the picture stays uncut.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            mask.render(&painter, QRectF(0, 0, w, h));
        }
    }
    return image;
}
