/*
 * Lays out and paints a layer row from the data the model hands out: the thumbnail comes from
 * Qt::DecorationRole and the object itself, as a void pointer, from Qt::UserRole. The object is
 * asked for its visibility at paint time, so the box shows the current state without a copy in the
 * model. One helper places the box both for painting and for the view's hit test.
 */
#include "editor/objectpanels/EditorObjectLayer_ItemDelegate.h"

#include "common/shell/Themes.h"
#include "editor/objects/EditorObjectItem.h"

#include <QPainter>

EditorObjectLayer_ItemDelegate::EditorObjectLayer_ItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_visibleBox(themeImagePath(QStringLiteral("css_checkbox_sel.png")))
    , m_hiddenBox(themeImagePath(QStringLiteral("css_checkbox_nor.png")))
{
    // The box size is kept in logical pixels, so a 32 pixel image with a ratio of 2 gives 16. A
    // missing image counts as ratio 1 and gives an empty size.
    const double ratio = m_visibleBox.isNull() ? 1.0 : m_visibleBox.devicePixelRatio();
    m_boxSize = QSize(qRound(m_visibleBox.width() / ratio), qRound(m_visibleBox.height() / ratio));
}

QSize EditorObjectLayer_ItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A 28 pixel tile in a 32 pixel row leaves (32 - 28) / 2 = 2 pixels above and below.
    size.setHeight(32);
    return size;
}

QRect EditorObjectLayer_ItemDelegate::boxRectIn(const QRect& r) const
{
    const int w = m_boxSize.width();
    const int h = m_boxSize.height();
    return QRect(r.right() - w - 2, r.top() + (r.height() - h) / 2, w, h);
}

QRect EditorObjectLayer_ItemDelegate::checkBoxRect(const QRect& rowRect) const
{
    return boxRectIn(rowRect);
}

void EditorObjectLayer_ItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    auto* item = static_cast<EditorObjectItem*>(index.data(Qt::UserRole).value<void*>());
    const QImage icon = index.data(Qt::DecorationRole).value<QImage>();

    const QRect r = opt.rect.adjusted(0, 0, -4, 0);
    const QRect box = boxRectIn(r);
    const QRect iconRect(r.left() + 2, r.top() + (r.height() - 28) / 2, 28, 28);

    painter->save();
    if (opt.state & QStyle::State_Selected) {
        painter->setPen(QPen(opt.palette.color(QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        // The half pixel inset keeps the one pixel pen inside the row, and drawing before the
        // opacity changes keeps the frame at full strength on a hidden object's row.
        painter->drawRect(QRectF(opt.rect).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // A row without an object is painted as visible.
    const bool visible = !item || item->isVisible();
    painter->setOpacity(visible ? 1.0 : 0.5);
    painter->drawImage(box, visible ? m_visibleBox : m_hiddenBox);
    if (!icon.isNull())
        painter->drawImage(iconRect, icon);
    painter->restore();
}
