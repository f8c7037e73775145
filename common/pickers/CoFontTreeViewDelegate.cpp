/*
 * Paints font rows as glyph outlines taken from the process-wide CoFontPathCache. paint() fills
 * the hover or selection background, asks the cache for the row's outline, then shrinks, centres
 * and fills it. The two colour setters share a call counter that paint() reads to choose between
 * the delegate's own hover colours and the palette.
 */
#include "common/pickers/CoFontTreeViewDelegate.h"

#include "common/pickers/CoFontPathCache.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

CoFontTreeViewDelegate::CoFontTreeViewDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void CoFontTreeViewDelegate::setHoverColor(const QColor& color)
{
    m_hoverColor = color;
    // paint() keeps to the palette's highlight colours until this count reaches 2.
    ++m_colorSettings;
}

void CoFontTreeViewDelegate::setHoverTextColor(const QColor& color)
{
    m_hoverTextColor = color;
    ++m_colorSettings;
}

QSize CoFontTreeViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    // A fixed size means rows can be laid out before their samples exist.
    return QSize(160, 24);
}

void CoFontTreeViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRect r = option.rect;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool selected = option.state & QStyle::State_Selected;
    const bool ownColours = m_colorSettings >= 2;
    // Disabled wins over the active state: a disabled row in the active window still takes the
    // Disabled colours.
    const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled)
                                           ? ((option.state & QStyle::State_Active) ? QPalette::Active
                                                                                    : QPalette::Inactive)
                                           : QPalette::Disabled;
    painter->setPen(Qt::NoPen);
    // Hover comes first, so a row both hovered and selected is drawn as hovered.
    if (hovered)
        painter->fillRect(r, ownColours ? QBrush(m_hoverColor) : option.palette.brush(group, QPalette::Highlight));
    else if (selected)
        painter->fillRect(r, option.palette.brush(group, QPalette::Highlight));

    // Scaling looks at height alone, so a long name is cut by this clip, 4 pixels inside each
    // side.
    const QRect inner = r.adjusted(4, 0, -4, 0);
    painter->setClipRect(inner);
    const QString family = index.data(Qt::UserRole).toString();
    const QString display = index.data(Qt::DisplayRole).toString();
    const QPainterPath sample = CoFontPathCache::instance()->path(family, display);
    const QRectF bounds = sample.boundingRect();
    // An empty outline has zero height; skipping it avoids a division by zero and leaves the
    // background alone.
    if (inner.height() > 0 && bounds.height() > 0) {
        // Shrinks but does not enlarge: in a row 24 high, an outline 30 high gets 0.8 and one 12
        // high keeps 1.
        const float s = std::min(1.0f, float(inner.height()) / float(bounds.height()));
        QBrush fill;
        if (hovered && ownColours)
            fill = QBrush(m_hoverTextColor);
        else if (hovered || selected)
            fill = option.palette.brush(group, QPalette::HighlightedText);
        else
            fill = option.palette.brush(group, QPalette::Text);
        // Moved before scaling, so the offset is in row pixels: an outline 12 high in a row of 24
        // starts 6 down. This relies on samples whose bounds start at (0, 0).
        painter->translate(inner.left(), inner.top() + (inner.height() - bounds.height() * s) / 2);
        painter->scale(s, s);
        painter->fillPath(sample, fill);
    }
    painter->restore();
}
