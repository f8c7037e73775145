/*
 * Lays out and paints one grid cell at a time from the FileItem and image that the model supplies.
 * setScale() derives the base cell size, caption font and text block height; sizeHint() stretches
 * or shrinks that size to the view width, and paint() splits the resulting cell into a thumbnail
 * area and a name block. The name, rating and information-line helpers each hand on the space
 * still free above them. badgeOf() picks the badge for paint() and badgeName(), while menuAt()
 * does its own hit test. The scrolling flag trades quality for speed throughout.
 */
#include "browser/explorer/ImageListItemDelegate.h"

#include "common/graphics/ScaledImageCache.h"
#include "common/math/Geometry.h"
#include "browser/files/ImageFileModel.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "common/text/FormatByteSize.h"
#include "browser/thumbnails/FileItem.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTransform>

#include <cmath>

namespace {

// Pictures indexes m_placeholders and must keep the order of the file list in the constructor.
// Pixmaps, below, indexes m_badges and kPixmapNames in the same way, so a new entry has to go into
// the enum and its table at the same position, and the array sizes have to grow with them.
enum Pictures { ImgBroken, PsdLoading, MovBroken, MovLoading, MovAudio, AudioBroken, AudioUnknown, AudioNone };
enum Pixmaps { AudioNor, AudioHov, GifNor, GifHov, GpsNor, GpsHov, ProjectNor, VideoNor, VideoHov, Star, Picked, Rejected };
const char* const kPixmapNames[12] = {
    "viewer_badge_audio_nor.png",   "viewer_badge_audio_hov.png",     "viewer_badge_gif_nor.png",
    "viewer_badge_gif_hov.png",     "viewer_badge_gps_nor.png",       "viewer_badge_gps_hov.png",
    "viewer_badge_project_nor.png", "viewer_badge_video_nor.png",     "viewer_badge_video_hov.png",
    "common_metadata_rating_sel.png", "viewer_flag_state_picked.png", "viewer_flag_state_rejected.png"};

// Converts device pixels to layout units: a 48 pixel wide pixmap with ratio 2 counts as 24. A null
// pixmap gives 0x0, which later shows up as an empty size.
QSize logicalSize(const QPixmap& p)
{
    const double r = p.devicePixelRatio() > 0 ? p.devicePixelRatio() : 1.0;
    return QSize(qRound(p.width() / r), qRound(p.height() / r));
}

// The point is the left end of the text's baseline, not its top corner. The grey stroke goes down
// first and the white fill covers its inner half, so a pen of width 2 leaves about one unit of
// outline outside the glyphs. The painter is left with no pen and a white brush, so later drawing
// must set its own.
void outlinedText(QPainter* painter, const QPointF& at, const QFont& font, const QString& text, qreal penWidth)
{
    QPainterPath path;
    path.addText(at, font, text);
    painter->setPen(QPen(QColor(96, 96, 96), penWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawPath(path);
}

} // namespace

ImageListItemDelegate::ImageListItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_font(QApplication::font()), m_imageCache(new ScaledImageCache)
{
    // The last two entries share one picture, yet paint() gives them separate cache keys.
    static const char* const pictures[8] = {"viewer_file_img_broken.png", "viewer_file_psd_loading.png",
                                            "viewer_file_mov_broken.png", "viewer_file_mov_loading.png",
                                            "viewer_file_mov_audio.png",  "viewer_file_audio_broken.png",
                                            "viewer_file_audio.png",      "viewer_file_audio.png"};
    for (int i = 0; i < 8; ++i)
        m_placeholders[i] = ResourcePicture::image(themeImagePath(QLatin1String(pictures[i])));
    for (int i = 0; i < 12; ++i) {
        const QString path = themeImagePath(QLatin1String(kPixmapNames[i]));
        m_badges[i] = ResourcePicture::pixmap(path);
        // The ratio has to be set before logicalSize() runs below, or the badges of a @2x theme
        // picture would be laid out at twice their size.
        if (path.contains(QLatin1String("@2x")))
            m_badges[i].setDevicePixelRatio(2.0);
    }
    // Only the normal pictures are measured. The hover picture is drawn into the same size, so a
    // badge doesn't change its extent under the mouse.
    m_badgeSizes[AudioBadge] = logicalSize(m_badges[AudioNor]);
    m_badgeSizes[GifBadge] = logicalSize(m_badges[GifNor]);
    m_badgeSizes[GpsBadge] = logicalSize(m_badges[GpsNor]);
    m_badgeSizes[ProjectBadge] = logicalSize(m_badges[ProjectNor]);
    m_badgeSizes[VideoBadge] = logicalSize(m_badges[VideoNor]);
    m_starSize = QSizeF(logicalSize(m_badges[Star]));
    // Fills in the caption font and text block height, which have no usable values before this
    // call. The signal it emits reaches nobody, as nothing can be connected during construction.
    setScale(100);
}

// Defined here and not in the header because QScopedPointer needs the complete ScaledImageCache
// type to delete it, and the header only declares that class.
ImageListItemDelegate::~ImageListItemDelegate()
{
}

// Recomputes everything that depends on the zoom, always from m_font, so repeated calls don't
// accumulate rounding. At 150 percent the base cell is 384x288. The signal is emitted even when
// the percentage is unchanged.
void ImageListItemDelegate::setScale(int percent)
{
    m_scale = percent / 100.0;
    m_baseCellSize = QSizeF(256 * m_scale, 192 * m_scale);
    m_captionFont = m_font;
    // The caption shrinks only below 50 percent and more slowly than the cell: at 30 percent the
    // factor is 0.8, so a 12 point font becomes 9 points. It never drops below 2.
    const double f = qMin(m_scale + 0.5, 1.0);
    // Qt reports a point size of -1 for a font that was set in pixels, so that case scales the
    // pixel size.
    if (m_font.pointSize() != -1)
        m_captionFont.setPointSize(qMax(2, int(m_font.pointSize() * f)));
    else
        m_captionFont.setPixelSize(qMax(2, int(m_font.pixelSize() * f)));
    const QFontMetrics fm(m_captionFont);
    // Room for two lines of caption plus 4 units; drawNameBlock() and drawRatingAndFlag() both
    // rely on half of it holding one line.
    m_textBlockHeight = 2 * fm.leading() + 2 * fm.height() + 4;
    emit cellSizeChanged(m_baseCellSize.toSize(), m_iconStyle.fill);
}

void ImageListItemDelegate::setIconStyle(const StyleResource::IconStyle& style)
{
    // Compared before the assignment overwrites the old style. The other switches, such as frame,
    // spacing and filename, also change sizeHint() but cause no signal here.
    const bool fillChanged = style.fill != m_iconStyle.fill;
    m_iconStyle = style;
    if (fillChanged)
        emit cellSizeChanged(m_baseCellSize.toSize(), m_iconStyle.fill);
}

void ImageListItemDelegate::setBackgroundStyle(const StyleResource::BackgroundStyle& style)
{
    m_backgroundStyle = style;
}

// Fits whole columns to the view width by taking one more column than fits at base size and
// narrowing all of them. With a base width of 256, a gap of 8, no frame and a view of 1000, three
// columns fit, so n becomes 4 and the width 240: 4 * 240 + 5 * 8 = 1000. The index is ignored, so
// every cell gets the same size.
QSize ImageListItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    const double frame = m_iconStyle.frame ? 4 : 0;
    const double w = m_baseCellSize.width() + frame;
    const double b = m_iconStyle.spacing ? m_spacing : 0;
    const double c = m_viewWidth;
    double n = std::trunc((c - b) / (b + w));
    if (n < 0)
        n = 0;
    n += 1;
    // The bracket is the excess of n base cells and n + 1 gaps over the view width, shared equally
    // among the columns.
    const double w2 = w - ((n + 1) * b + n * w - c) / n;
    // The frame is taken off before scaling and added back, so the area inside it keeps the base
    // proportions. The text block is added unscaled.
    const double h = frame + m_baseCellSize.height() * (w2 - frame) / m_baseCellSize.width()
        + (m_iconStyle.filename ? m_textBlockHeight : 0);
    return QSize(int(std::trunc(w2)), int(std::trunc(h)));
}

// Derives a stable pseudo-random tilt in degrees from the name alone, so a file leans the same way
// on every repaint. The bytes are XORed together and the bits of the result mirrored, which lets
// the low bits, where similar names differ, decide the large steps. For "a", 0x61 mirrors to 134,
// v is about 0.023 and the angle is 2.
int ImageListItemDelegate::tiltAngle(const QString& fileName)
{
    const QByteArray bytes = fileName.toUtf8();
    uchar x = 0;
    for (char c : bytes)
        x ^= uchar(c);
    uchar r = 0;
    for (int i = 0; i < 8; ++i) {
        if (x & (1 << i))
            r |= uchar(1 << (7 - i));
    }
    const double v = (r - 128) / 256.0;
    // The 0.2 pushes both halves away from zero, so the result lies in -7 to -2 or 2 to 6 and no
    // picture stands straight. An empty name gives -7.
    return v >= 0 ? int(std::trunc((v + 0.2) * 10)) : int(std::trunc((v - 0.2) * 10));
}

// Drops the fraction of a second: 65000 ms gives "01:05", 3725000 ms gives "01:02:05", and 999 ms
// gives "00:00". Zero or a negative duration gives an empty string.
QString ImageListItemDelegate::durationText(qint64 durationMs)
{
    if (durationMs <= 0)
        return QString();
    const qint64 secs = durationMs / 1000;
    const qint64 h = secs / 3600, m = (secs / 60) % 60, s = secs % 60;
    if (secs >= 3600)
        return QStringLiteral("%1:%2:%3").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

// Builds duration or pixel size, then byte size, then date, as far as the width allows. Without a
// known duration or pixel size, the line starts with the gap.
QString ImageListItemDelegate::infoLine(const FileItem& item, double width) const
{
    QString first;
    if (item.fileType == 2 || item.fileType == 3)
        first = durationText(item.duration);
    else if (item.width > 0 && item.height > 0)
        first = QStringLiteral("%1x%2").arg(item.width).arg(item.height);
    const QFontMetricsF fm(m_captionFont);
    const QString gap = QStringLiteral("   ");
    // Space is reckoned with fixed sample texts and not the real values, so cells of equal width
    // show the same set of fields whatever their contents.
    double reserved = fm.horizontalAdvance(QStringLiteral("9999x9999"));
    const double limit = qMax(1.0, width - 4);
    QString line = first;
    const QString parts[2] = {formatByteSize(quint64(qMax<qint64>(0, item.size))),
                              QDateTime::fromMSecsSinceEpoch(item.modifyTime).toString(QStringLiteral("yyyy:MM:dd"))};
    const QString samples[2] = {QStringLiteral("9999KB"), QStringLiteral("9999:99:99")};
    for (int i = 0; i < 2; ++i) {
        reserved += fm.horizontalAdvance(gap + samples[i]);
        // Stops instead of skipping, so the date never appears without the byte size before it.
        if (reserved > limit)
            break;
        line += gap + parts[i];
    }
    return line;
}

// Painting runs from back to front: picture, number, badge, frame and selection, then texts.
// Below, R is the whole cell, A the thumbnail area and T the name block. The outer save and
// restore pair bounds the clip and the flash shift; inner pairs confine the tilt and the selection
// pens.
void ImageListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QRect R = option.rect;
    QRectF A(R);
    if (m_iconStyle.frame)
        A.adjust(2, 2, -2, -2);
    QRectF T;
    if (m_iconStyle.filename) {
        A.setBottom(A.bottom() - m_textBlockHeight);
        T = QRectF(A.left(), A.bottom(), A.width(), m_textBlockHeight);
    } else {
        // With names switched off the block overlays the bottom of the picture and is only used
        // under the mouse.
        T = QRectF(A.left(), A.bottom() - m_textBlockHeight, A.width(), m_textBlockHeight);
    }
    m_imageCache->setScale(qMin(A.height(), A.width()) / 512.0);
    const FileItem item = index.data(ImageFileModel::FileItemRole).value<FileItem>();

    // Stays -1 when the item's own thumbnail should be shown. Flag 2 selects a broken picture for
    // file types 0 to 3, while 3 and 4 matter only for types 2 and 3, and 1 only for a PSD of type
    // 0.
    int picture = -1;
    QString key;
    const qint64 state = item.thumbnailFlag;
    switch (item.fileType) {
    case 0:
        if (state == 2) {
            picture = ImgBroken;
            key = QStringLiteral("imageBroken");
        } else if (state == 1 && item.suffix.compare(QLatin1String("PSD"), Qt::CaseInsensitive) == 0) {
            picture = PsdLoading;
            key = QStringLiteral("imageBigPsd");
        }
        break;
    case 1:
        if (state == 2) {
            picture = ImgBroken;
            key = QStringLiteral("imageBroken");
        }
        break;
    case 2:
        if (state == 2) {
            picture = MovBroken;
            key = QStringLiteral("videoBroken");
        } else if (state == 3) {
            picture = MovLoading;
            key = QStringLiteral("videoUnknown");
        } else if (state == 4) {
            picture = MovAudio;
            key = QStringLiteral("videoNone");
        }
        break;
    case 3:
        if (state == 2) {
            picture = AudioBroken;
            key = QStringLiteral("audioBroken");
        } else if (state == 3) {
            picture = AudioUnknown;
            key = QStringLiteral("audioUnknown");
        } else if (state == 4) {
            picture = AudioNone;
            key = QStringLiteral("audioNone");
        }
        break;
    default:
        break;
    }
    QImage image;
    if (picture >= 0)
        image = m_imageCache->image(key, m_placeholders[picture], !m_scrolling);
    // Also reached when a placeholder came back null. During scrolling the cached role is asked
    // instead of the full one, and the image may stay null.
    if (image.isNull())
        image = index.data(m_scrolling ? ImageFileModel::CachedThumbnailRole : ImageFileModel::ThumbnailRole).value<QImage>();

    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, !m_scrolling);
    painter->save();
    // Set before the flash shift, so the clip stays on the cell while the contents move. At flash
    // 0 the contents lie a full cell height lower and are clipped away; at 1 they are in place.
    painter->setClipRect(R, Qt::ReplaceClip);
    if (m_flashRow >= 0 && m_flashRow == index.row())
        painter->translate(0, (1.0 - m_flash) * R.height());
    painter->save();
    if (m_iconStyle.rotate && !hovered) {
        const int angle = tiltAngle(item.fileName);
        const QSizeF S = rotatedBoundingSize(int(A.width()), int(A.height()), angle);
        if (S.width() > 0 && S.height() > 0) {
            // Shrinks the picture so that its tilted bounding box still fits the area. Scaling and
            // turning happen about the centre, hence the translation there and back.
            const double k = qMin(A.height() / S.height(), A.width() / S.width());
            const QPointF c = A.center();
            painter->translate(c);
            painter->scale(k, k);
            painter->rotate(angle);
            painter->translate(-c);
        }
    }
    if (!image.isNull()) {
        const double sx = A.width() / image.width(), sy = A.height() / image.height();
        // Fill covers the area and crops; otherwise the image fits inside and is never enlarged.
        // For a 512x512 image in 256x192, fill uses 0.5 and loses 32 units at top and bottom,
        // while fitting uses 0.375 and leaves 32 units free on each side.
        const double f = m_iconStyle.fill ? qMax(sx, sy) : qMin(qMin(sx, sy), 1.0);
        const QRectF target(A.left() + (A.width() - f * image.width()) / 2, A.top() + (A.height() - f * image.height()) / 2,
                            f * image.width(), f * image.height());
        // Applied after the rotation, so the crop edge tilts with the picture. The restore below
        // removes both, which keeps number and badge upright.
        painter->setClipRect(A, Qt::IntersectClip);
        painter->drawImage(target, image);
    }
    painter->restore();

    if (m_iconStyle.numbering) {
        QFont numberFont = painter->font();
        numberFont.setPixelSize(14);
        const QFontMetrics fm(numberFont);
        outlinedText(painter, QPointF(int(A.x() + 2), int(A.y() + 2 + fm.ascent())), numberFont,
                     QString::number(index.row() + 1), 2);
    }

    if (m_badgesVisible) {
        QSize size;
        const int badge = badgeOf(item, hovered, &size);
        if (badge >= 0 && !m_badges[badge].isNull()) {
            const double right = A.left() + A.width();
            painter->drawPixmap(QRect(int(right + 1 - size.width() - 2), int(A.top() + 2), size.width(), size.height()),
                                m_badges[badge]);
        }
    }

    painter->save();
    // An empty cell during scrolling gets a frame at half opacity even when frames are off, so
    // that its place stays visible.
    if (m_iconStyle.frame || (m_scrolling && image.isNull())) {
        QColor c = m_backgroundStyle.frameColor;
        if (m_scrolling && image.isNull())
            c.setAlphaF(c.alphaF() / 2);
        painter->setPen(QPen(c, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(R).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (selected) {
        const QRect r2 = R.adjusted(1, 1, -1, -1);
        painter->setPen(QPen(QBrush(m_backgroundStyle.selectionFrameColor), 4));
        // A light dot pattern is drawn first and a dark one shifted by one unit after it, so the
        // selection shows on bright and dark pictures alike.
        painter->setBrush(QBrush(QColor(255, 255, 255, 64), Qt::Dense6Pattern));
        painter->drawRect(r2);
        painter->translate(1, 1);
        painter->setBrush(QBrush(QColor(0, 0, 0, 64), Qt::Dense6Pattern));
        painter->drawRect(r2);
    }
    painter->restore();

    painter->setFont(m_captionFont);
    // B is the space left for the information line. Its bottom moves up to the top of the stars,
    // flag or overlaid name block; with names on, A already ends above the block.
    QRectF B = A;
    if (m_iconStyle.filename) {
        drawNameBlock(painter, T, item, selected, false);
    } else if (m_scrolling || !hovered) {
        int top = 0;
        if (drawRatingAndFlag(painter, A, item, &top))
            B.setBottom(top);
    } else {
        drawNameBlock(painter, T, item, selected, true);
        B.setBottom(T.top());
    }
    if (!m_scrolling && hovered)
        drawInfoLine(painter, B, item);
    painter->restore();
}

// Draws stars at the bottom left and the flag at the bottom right. It returns whether anything was
// drawn and always sets top, which is the bottom of the rectangle when nothing was. A missing star
// picture suppresses the flag too, since both use its size.
bool ImageListItemDelegate::drawRatingAndFlag(QPainter* painter, const QRectF& Q, const FileItem& item, int* top) const
{
    *top = int(Q.bottom());
    if (!m_ratingAndFlagShown || m_starSize.isEmpty())
        return false;
    QSizeF icon = m_starSize;
    // A seventh of the width leaves room for five stars and the flag side by side; the height is
    // held to 80 percent of one caption line. Icons are only ever shrunk.
    const double k = qMin(Q.width() / 7 / m_starSize.width(), (m_textBlockHeight / 2) * 0.8 / m_starSize.height());
    if (k < 1)
        icon *= k;
    bool drawn = false;
    double highest = Q.bottom();
    if (item.rating >= 1 && item.rating <= 5) {
        const double y = Q.bottom() - icon.height() - 2;
        for (int i = 0; i < item.rating; ++i)
            painter->drawPixmap(QRectF(QPointF(Q.left() + 2 + i * icon.width(), y), icon), m_badges[Star],
                                QRectF(m_badges[Star].rect()));
        highest = qMin(highest, y);
        drawn = true;
    }
    if (item.flag == 1 || item.flag == 2) {
        const QPixmap& p = m_badges[item.flag == 1 ? Picked : Rejected];
        const QRectF r(QPointF(Q.right() - icon.width() - 2, Q.bottom() - icon.height() - 2), icon);
        painter->drawPixmap(r, p, QRectF(p.rect()));
        highest = qMin(highest, r.top());
        drawn = true;
    }
    *top = int(highest);
    return drawn;
}

// Draws the name on one line above the stars or flag if there are any, else on up to two lines.
// Selection colours take precedence over hover colours. It measures with the painter's current
// font, so paint() sets the caption font first.
void ImageListItemDelegate::drawNameBlock(QPainter* painter, const QRectF& T, const FileItem& item, bool selected,
                                          bool hovered) const
{
    QColor text = m_backgroundStyle.color;
    if (selected) {
        painter->fillRect(T, m_backgroundStyle.selectionBackgroundColor);
        text = m_backgroundStyle.selectionColor;
    } else if (hovered) {
        painter->fillRect(T, m_backgroundStyle.hoverBackgroundColor);
        text = m_backgroundStyle.hoverColor;
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(text);
    const QRectF I = T.adjusted(4, 4, -4, -4);
    int top = 0;
    const QFontMetrics fm(painter->font());
    if (drawRatingAndFlag(painter, T, item, &top)) {
        painter->setPen(text);
        painter->drawText(QRectF(I.x(), I.y(), I.width(), int(I.height() * 0.5)), Qt::AlignHCenter | Qt::AlignBottom,
                          fm.elidedText(item.fileName, Qt::ElideMiddle, int(I.width())));
        return;
    }
    QTextLayout layout(item.fileName, painter->font());
    QTextOption opt(Qt::AlignCenter);
    // Manual wrapping never breaks a line, so a long name would run out of its cell in one line;
    // the first line breaks at the cell's width instead and the rest is elided below.
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    // An empty name yields no line at all; the layout still has to be closed.
    if (!first.isValid()) {
        layout.endLayout();
        return;
    }
    first.setLeadingIncluded(true);
    first.setLineWidth(I.width());
    QTextLine second = layout.createLine();
    QString rest;
    if (second.isValid()) {
        second.setLineWidth(I.width());
        // Everything from the second line's start is kept, not just that line, so eliding in the
        // middle preserves the end of the name and its extension.
        rest = item.fileName.mid(second.textStart());
    }
    layout.endLayout();
    // The first line normally ends at the middle of the block, leaving the lower half for the
    // rest. A short name in the hover overlay sits at the bottom instead.
    const double y = hovered && rest.isEmpty() ? I.bottom() - first.height() : I.y() + I.height() * 0.5 - first.height();
    painter->setPen(text);
    first.draw(painter, QPointF(I.x(), y));
    if (!rest.isEmpty())
        painter->drawText(QRectF(I.x(), int(I.center().y()), I.width(), int(I.height() * 0.5)),
                          Qt::AlignHCenter | Qt::AlignBottom, fm.elidedText(rest, Qt::ElideMiddle, int(I.width())));
}

// The origin moves to the bottom left corner and text wider than the area is scaled down: 250
// units of text in 200 gives a factor of 0.8. If even the scaled height doesn't fit, nothing is
// drawn.
void ImageListItemDelegate::drawInfoLine(QPainter* painter, const QRectF& B, const FileItem& item) const
{
    if (item.thumbnailFlag == 2)
        return;
    const QString text = infoLine(item, B.width());
    if (text.isEmpty())
        return;
    const QFontMetricsF fm(m_captionFont);
    const double w = fm.horizontalAdvance(text), h = fm.height();
    painter->save();
    painter->translate(B.left(), B.bottom());
    double f = 1.0;
    if (B.width() < w)
        f = B.width() / w;
    painter->scale(f, f);
    if (B.height() >= (h + 2) * f)
        outlinedText(painter, QPointF(qMax(0.0, B.width() - w) * 0.5, -fm.descent() - 2), m_captionFont, text, 3);
    painter->restore();
}

// Returns "play" or "gps" when the point is on the badge, else an empty string. The cell rectangle
// and the point must share one coordinate system. menuRect may be null and is written only on a
// hit.
QString ImageListItemDelegate::menuAt(const QModelIndex& index, const QRect& cellRect, const QPoint& point,
                                      QRect* menuRect) const
{
    if (!m_badgesVisible)
        return QString();
    QRect r = cellRect;
    if (m_iconStyle.frame)
        r.adjust(2, 2, -2, -2);
    if (m_iconStyle.filename)
        r.setBottom(r.bottom() - m_textBlockHeight);
    const FileItem item = index.data(ImageFileModel::FileItemRole).value<FileItem>();
    QSize size;
    QString id;
    if (item.fileType == 2) {
        size = m_badgeSizes[VideoBadge];
        id = QStringLiteral("play");
    } else if (item.fileType == 3) {
        size = m_badgeSizes[AudioBadge];
        id = QStringLiteral("play");
    } else if (item.fileType == 0 && item.kind == 3 && item.imageCount >= 2) {
        // An image needs at least two frames to count as playable; a single frame falls through to
        // the location test.
        size = m_badgeSizes[GifBadge];
        id = QStringLiteral("play");
    } else if (item.gps) {
        size = m_badgeSizes[GpsBadge];
        id = QStringLiteral("gps");
    }
    if (id.isEmpty())
        return QString();
    const QRect badge(r.right() - size.width() - 1, r.top() + 2, size.width(), size.height());
    if (!badge.contains(point))
        return QString();
    if (menuRect)
        *menuRect = badge;
    return id;
}

// The first match wins, so a video with a location shows only the video badge. Size may be null
// and becomes an invalid QSize when there is no badge.
int ImageListItemDelegate::badgeOf(const FileItem& item, bool hovered, QSize* size) const
{
    int badge = -1;
    Badge kind = VideoBadge;
    if (item.fileType == 2) {
        badge = hovered ? VideoHov : VideoNor;
        kind = VideoBadge;
    } else if (item.fileType == 3) {
        badge = hovered ? AudioHov : AudioNor;
        kind = AudioBadge;
    } else if (item.fileType == 0 && item.kind == 3 && item.imageCount >= 2) {
        badge = hovered ? GifHov : GifNor;
        kind = GifBadge;
    } else if (item.fileType == 0 && item.kind == 7) {
        // The project badge gives way to the location badge only under the mouse.
        if (item.gps && hovered) {
            badge = GpsHov;
            kind = GpsBadge;
        } else {
            badge = ProjectNor;
            kind = ProjectBadge;
        }
    } else if (item.gps) {
        // Under the mouse the location badge appears even if the style switches it off, which
        // keeps its menu reachable.
        if (hovered) {
            badge = GpsHov;
            kind = GpsBadge;
        } else if (m_iconStyle.gpsbadge) {
            badge = GpsNor;
            kind = GpsBadge;
        }
    }
    if (size)
        *size = badge >= 0 ? m_badgeSizes[kind] : QSize();
    return badge;
}

QString ImageListItemDelegate::badgeName(const FileItem& item, bool hovered) const
{
    if (!m_badgesVisible)
        return QString();
    const int badge = badgeOf(item, hovered, nullptr);
    return badge >= 0 ? QLatin1String(kPixmapNames[badge]) : QString();
}
