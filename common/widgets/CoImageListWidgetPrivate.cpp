/*
 * Lays out entries as a grid, paints them and maps the mouse back to them. layoutItems stores
 * rectangles in the entries, and painting and hit testing read them, so changed entries, columns
 * or sizes need another layoutItems call. m_current is the selected index and m_hovered the
 * outlined one: a move changes just the latter, a press sets both. fileSelected carries hover
 * previews as well as clicks, and when the pointer leaves the tiles the current path is sent again
 * to undo a preview.
 */
#include "common/widgets/CoImageListWidgetPrivate.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/widgets/CoImageListItemDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

namespace CoImageListWidgetPrivate {

ListWidget::ListWidget(QWidget* parent)
    : QWidget(parent)
    , m_font(QApplication::font())
{
    // Without tracking, move events arrive only while a button is held, so hovering would not
    // preview.
    setMouseTracking(true);
    m_font.setPixelSize(10);
    m_font.setWeight(QFont::DemiBold);
    m_bounds = QRect(0, 0, width(), 0);
}

// The width is that of the configured columns at full size (3 columns of 100 give 324 plus
// margins); the height comes from the last layoutItems run.
QSize ListWidget::sizeHint() const
{
    const QMargins m = contentsMargins();
    return QSize(m_columns * (m_itemSize.width() + 8) + m.left() + m.right(),
                 m_bounds.height() + m.top() + m.bottom());
}

void ListWidget::layoutItems(int width)
{
    int W = width;
    // A negative width means the widget's own; with no area yet, even if just the height is 0, the
    // hinted width is used until a resize.
    if (W < 0) {
        W = contentsRect().width();
        if (contentsRect().isEmpty())
            W = sizeHint().width();
    }
    const int c = std::max(1, m_columns);
    const QFontMetrics fm(m_font);
    const int H = 2 * fm.height() + 1;
    const int T = int(1.5 * fm.height());
    const int R = (m_textVisible && !m_textOverImage) ? T : 0;

    int w = m_itemSize.width();
    int h = m_itemSize.height();
    // The column count stays and the tiles shrink: 3 columns of 100 x 100 need 324, so at W 300 w
    // becomes 300 / 3 - 8 = 92 and h follows in proportion.
    if (W < (w + 8) * c && w > 0) {
        const int w2 = std::max(1, W / c - 8);
        h = int(std::max(1.0, double(h) * w2 / w));
        w = w2;
    }
    const int cw = w + 8;
    const int ch = h + 8 + R;
    // s is half a gap, added on both sides of a tile so that neighbouring hit areas touch. With W
    // 400, c 3 and cw 108, the 76 spare pixels over 4 gaps give 19, halved to 9; step is 126 and
    // the tiles start at 18, 144 and 270.
    const int s = (std::max(0, W - c * cw) / (c + 1)) / 2;
    const int step = cw + 2 * s;

    m_bounds = QRect(0, 0, W, 0);
    int x = s;
    int y = 0;
    int previousRow = -1;
    int rowHeight = 0;
    int headerHeight = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        ListEntry& e = m_entries[i];
        const bool hasHeader =
            m_categoryHeaders && !e.categoryTitle.isEmpty() && (e.row != 0 || m_headerTitles);
        // A changed row number starts a new line, so entries must be ordered by row. The first
        // entry of a row decides whether the line gets header room.
        if (e.row != previousRow) {
            x = s;
            if (previousRow >= 0)
                y += rowHeight;
            headerHeight = hasHeader ? H : 0;
            rowHeight = ch + headerHeight;
            previousRow = e.row;
        }
        // This takes in the header strip and the half gaps, so a press there counts for the tile.
        e.hitRect = QRect(x, y, step, rowHeight);
        e.headerRect = hasHeader ? QRect(2 * s, y, W - 4 * s, H) : QRect();
        const int ox = x + s;
        const int oy = y + headerHeight;
        e.tileRect = QRect(ox, oy, cw, ch);
        e.imageRect = QRect(ox + 4, oy + 4, w, h);
        // Over the image the title covers its bottom T pixels; a visible title below it uses the R
        // pixels that ch reserved.
        e.titleRect = m_textOverImage ? QRect(ox + 4, oy + 4 + h - T, w, T) : QRect(ox + 4, oy + 4 + h, w, T);
        m_bounds = m_bounds.united(e.hitRect);
        x += step;
    }
    // This can trigger resizeEvent and a second layout, which settles because the height follows
    // from the width, not from the old height.
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

void ListWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutItems(event->size().width());
}

int ListWidget::entryAt(const QPoint& pos) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).hitRect.contains(pos))
            return i;
    }
    return -1;
}

QString ListWidget::pathAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).filePath : QString();
}

void ListWidget::updateEntry(int index)
{
    if (index == -1) {
        update();
        return;
    }
    // Other bad indexes and entries not laid out yet are ignored. Just the image area is
    // repainted, so a changed selection or hover needs a full update().
    if (index >= 0 && index < m_entries.size() && !m_entries.at(index).imageRect.isEmpty())
        update(m_entries.at(index).imageRect);
}

void ListWidget::onImageLoaded(QString path)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).filePath == path) {
            updateEntry(i);
            return;
        }
    }
    // A companion file (suffix variant) belongs to no entry by its own name.
    update();
}

void ListWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const QRect exposed = event->rect();
    const double ratio = std::max(1.0, ::devicePixelRatio(this));
    const QFontMetrics fm(m_font);
    for (int i = 0; i < m_entries.size(); ++i) {
        const ListEntry& e = m_entries.at(i);
        // Tested before the hitRect check because the header spans the whole line and can be
        // exposed when this entry's own column is not.
        if (!e.headerRect.isNull() && e.headerRect.intersects(exposed)) {
            QPen pen(m_groupColor, 0);
            pen.setCosmetic(true);
            pen.setCapStyle(Qt::FlatCap);
            pen.setDashPattern({2, 2});
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            if (m_headerTitles) {
                const QRect text = fm.boundingRect(e.headerRect, Qt::AlignCenter, e.categoryTitle);
                painter.drawText(e.headerRect, Qt::AlignCenter, e.categoryTitle);
                const int ly = text.top() + text.height() / 2 + 1;
                painter.drawLine(e.headerRect.left(), ly, text.left() - 4, ly);
                painter.drawLine(text.right() + 4, ly, e.headerRect.right(), ly);
            } else if (e.row > 0) {
                const QRect text = fm.boundingRect(e.headerRect, Qt::AlignCenter, QStringLiteral(" "));
                const int ly = text.top() + text.height() / 2 + 1;
                painter.drawLine(e.headerRect.left(), ly, e.headerRect.right(), ly);
            }
        }
        if (!e.hitRect.intersects(exposed))
            continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(i == m_current ? m_selectedColor : m_normalColor);
        painter.drawRect(e.tileRect);
        if (i == m_hovered) {
            painter.setPen(m_hoverColor);
            painter.setBrush(Qt::NoBrush);
            // The half pixel puts the one-pixel outline on pixel centres, so antialiasing does not
            // blur it over two pixels.
            painter.drawRect(QRectF(e.tileRect).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (m_delegate) {
            if (m_imageBackgroundColor.alpha() != 0)
                painter.fillRect(e.imageRect, m_imageBackgroundColor);
            // Saved so that the clip and any painter changes by the delegate do not reach the
            // title, which can lie outside target.
            painter.save();
            const QRect target = e.imageRect.adjusted(m_imageInset.width(), m_imageInset.height(),
                                                      -m_imageInset.width(), -m_imageInset.height());
            painter.setClipRect(target);
            // In device pixels, unlike target: 100 wide at ratio 1.5 asks for 150.
            const QSize pixelSize(int(target.width() * ratio), int(target.height() * ratio));
            m_delegate->paint(&painter, e.filePath, e.data, pixelSize, target, i == m_current);
            painter.restore();
        }
        if (m_textVisible) {
            QString text = e.title;
            if (fm.horizontalAdvance(text) > e.titleRect.width())
                text = fm.elidedText(text, Qt::ElideRight, e.titleRect.width());
            painter.fillRect(e.titleRect, e.color);
            painter.setPen(m_nameColor);
            painter.drawText(e.titleRect, Qt::AlignCenter, text);
        }
    }
}

void ListWidget::mousePressEvent(QMouseEvent* event)
{
    const int index = entryAt(event->pos());
    if (index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_hovered = m_current = index;
    // With m_hoverFreezeOnClick set, this stops later moves from changing the hover.
    m_selectionCommitted = true;
    update();
    emit fileSelected(pathAt(index), false);
}

void ListWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class forwards to mousePressEvent, so on a tile fileSelected goes out with false
    // before it goes out with true.
    QWidget::mouseDoubleClickEvent(event);
    const int index = entryAt(event->pos());
    if (index < 0)
        return;
    event->accept();
    m_hovered = m_current = index;
    update();
    const int active = (m_hoverPreview && !m_selectionCommitted) ? m_hovered : m_current;
    emit fileSelected(pathAt(active), true);
}

void ListWidget::returnHoverToCurrent()
{
    if (m_hovered == m_current)
        return;
    m_hovered = m_current;
    update();
    if (m_hoverPreview)
        emit fileSelected(pathAt(m_current), false);
}

void ListWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int index = entryAt(event->pos());
    if (index >= 0) {
        event->accept();
        if (m_hoverFreezeOnClick && m_selectionCommitted)
            return;
        // Moves within one tile emit nothing, so a preview is sent once per tile entered.
        if (index != m_hovered) {
            m_hovered = index;
            update();
            if (m_hoverPreview)
                emit fileSelected(pathAt(index), false);
        }
        return;
    }
    returnHoverToCurrent();
    QWidget::mouseMoveEvent(event);
}

void ListWidget::leaveEvent(QEvent* event)
{
    returnHoverToCurrent();
    QWidget::leaveEvent(event);
}

} // namespace CoImageListWidgetPrivate
