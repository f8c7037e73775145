/*
 * Draws one cell in layers: frame and background, then the picture or the broken mark, then the
 * caption strip over the hovered cell. The scrolling state decides how much work is done: while
 * the strip moves, smoothing and caption are dropped and the picture is read through a role that
 * starts no file request. Once it rests, the other role is read, and that first read is what makes
 * TnListModel ask for the file's facts.
 */
#include "browser/strip/TnListItemDelegate.h"

#include "browser/strip/TnListModel.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

// The mark is loaded once per delegate. It may come out null, and paint() then keeps whatever
// picture the model gave.
TnListItemDelegate::TnListItemDelegate(QObject* parent, int options)
    : HIconListItemDelegate(parent)
    , m_options(options)
    , m_brokenMark(ResourcePicture::image(themeImagePath(QStringLiteral("viewer_file_img_broken.png"))))
{
}

void TnListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view paints its cells with one shared painter, so hints, pen and font set here must be
    // undone by restore(); an early return in between would leak them into the next cell.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, !isScrolling());

    QImage image = index.data(isScrolling() ? Qt::UserRole + 5 : Qt::UserRole + 4).value<QImage>();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled)
        ? ((option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive)
        : QPalette::Disabled;

    const QRect R = option.rect.adjusted(1, 1, -1, -1);
    painter->setPen(QPen(selected ? itemSelectionBorder() : itemBorder(), 1));
    painter->setBrush(option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Window));
    // Half a pixel outwards puts the one-pixel pen exactly on the outermost pixels. A 100 by 100
    // cell at 0,0 gives R from 1 to 99, the outline runs at 0.5 and 99.5, and the line stays sharp
    // under antialiasing.
    painter->drawRect(QRectF(R).adjusted(-0.5, -0.5, 0.5, 0.5));

    // Leaves a pixel of background between frame and picture: 96 by 96 pixels in a 100 by 100
    // cell.
    const QRect I = R.adjusted(1, 1, -1, -1);
    if (index.data(TnListModel::BrokenRole).toBool() && !m_brokenMark.isNull()) {
        // The shorter side decides: 96 pixels give a scale of 0.1875. If the cache returns
        // nothing, the unscaled mark is used and fitted below like a thumbnail.
        m_markCache.setScale(std::min(I.width(), I.height()) / 512.0);
        image = m_markCache.image(QStringLiteral("imageBroken"), m_brokenMark, !isScrolling());
        if (image.isNull())
            image = m_brokenMark;
    }
    if (!image.isNull()) {
        // The 1.0 keeps small pictures at their own size. In a 96 by 96 space a 384 by 192 picture
        // gets 0.25, so 96 by 48, and starts 24 pixels down.
        const double s = std::min({double(I.width()) / image.width(), double(I.height()) / image.height(), 1.0});
        const int tw = int(image.width() * s), th = int(image.height() * s);
        const QRect target(I.left() + (I.width() - tw) / 2, I.top() + (I.height() - th) / 2, tw, th);
        painter->drawImage(target, image);
    }

    if ((m_options & ShowCaption) && !isScrolling() && (option.state & QStyle::State_MouseOver)) {
        QFont font = painter->font();
        font.setPixelSize(10);
        painter->setFont(font);
        const QFontMetrics fm(font);
        const int h = 2 * (fm.height() + fm.leading()) + 4;
        // QRect::bottom() is the last row inside the rectangle, so starting h above R's last row
        // makes the strip end on the last row of I.
        const QRect C(I.left(), R.bottom() - h, I.width(), h);
        painter->fillRect(C, itemMenuSelectionBackground());
        painter->setPen(option.palette.color(group, QPalette::HighlightedText));
        painter->setBrush(Qt::NoBrush);

        const QString text = index.data(Qt::UserRole + 2).toString();
        QTextLayout layout(text, font);
        QTextOption textOption(Qt::AlignHCenter | Qt::AlignVCenter);
        textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(textOption);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        QString rest;
        if (line.isValid()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(C.width());
            // Created just to learn where the first line broke; it is never given a width or
            // drawn. It is invalid when the name fits on one line, and rest then stays empty.
            QTextLine second = layout.createLine();
            if (second.isValid())
                rest = text.mid(second.textStart());
        }
        layout.endLayout();
        if (line.isValid()) {
            if (rest.isEmpty())
                line.draw(painter, QPointF(C.x(), C.bottom() - line.height()));
            else
                line.draw(painter, QPointF(C.x(), float(C.y()) + float(C.height() / 2 - line.height())));
        }
        if (!rest.isEmpty()) {
            // Everything after the first line is squeezed into the second. Eliding in the middle
            // keeps the end of the name, and so its suffix, readable.
            const QString elided = painter->fontMetrics().elidedText(rest, Qt::ElideMiddle, C.width());
            painter->drawText(QRect(C.x(), C.center().y(), C.width(), C.height() / 2), Qt::AlignHCenter | Qt::AlignBottom,
                elided);
        }
    }
    painter->restore();
}
