/*
 * Lays preset gradients out as a grid, paints them and turns mouse events into gradientSelected
 * signals carrying stops. The row and column of each item are the source of the layout: relayout
 * turns them into rectangles, and painting and hit-testing use those rectangles. A change to the
 * list must therefore renumber the items and then lay them out again. When the mouse meets the
 * current item, the stops from setCurrentStops are sent in place of the preset's own, so clicking
 * it does not discard edits.
 */
#include "common/pickers/GradientListWidget.h"

#include "common/shell/AppLog.h"
#include "common/shell/Themes.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace CoGradientPolyButtonPrivate {

using CoGradientPolyEngine::GradientItem;
using CoGradientPolyEngine::GradientPresetList;
using CoGradientPolyEngine::vSliderHandle;

namespace {

constexpr int SwatchSize = 47;
// Swatch plus a gap of 6. The eighth column starts at 7 * 53 + 6 = 377 and ends at 424, which with
// the right margin makes the 430 used as the content width.
constexpr int CellStep = 53;
constexpr int Margin = 6;

} // namespace

ListWidget::ListWidget(const QString& source, const GradientPresetList& presets, int editMode, QWidget* parent)
    : QWidget(parent)
    , m_editMode(editMode)
{
    CoGradientPolyEngine::registerMetaTypes();
    if (source.isEmpty()) {
        for (const CoGradientPolyEngine::GradientPreset& preset : presets)
            m_items.append(CoGradientPolyEngine::toGradientItem(preset));
    } else {
        GradientPresetList fromFile;
        CoGradientPolyEngine::loadPresetFile(fromFile, source, 0);
        for (const CoGradientPolyEngine::GradientPreset& preset : fromFile)
            m_items.append(CoGradientPolyEngine::toGradientItem(preset));
        // A list read from a file starts with its first gradient chosen; one built from presets
        // starts with none, at -1.
        m_hover = 0;
        m_current = 0;
    }
    // Must be set before relayout, which measures this font for the name bands.
    m_font = font();
    m_font.setPixelSize(10);
    setStyleSheet(QStringLiteral("background: transparent;"));
    // Without it Qt sends move events only while a button is down, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    relayout();
}

// Moves the highlight without emitting and without checking the range; the methods that move or
// remove the current item test the index themselves.
void ListWidget::setCurrentIndex(int index)
{
    m_current = index;
    update();
}

void ListWidget::setCurrentStops(const vSliderHandle& color, const vSliderHandle& opacity)
{
    m_currentColor = color;
    m_currentOpacity = opacity;
}

int ListWidget::itemAt(const QPoint& point) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).cell.contains(point))
            return i;
    }
    return -1;
}

QSize ListWidget::sizeHint() const
{
    const QMargins m = contentsMargins();
    return m_contentRect.size() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void ListWidget::relayout()
{
    const int h = QFontMetrics(m_font).height();
    const bool testing = isTestingMode();
    int y = Margin;
    // The content is at least 430 wide however few items there are. An empty list gets a height of
    // 6 + 6 = 12, one plain row 6 + 47 + 6 = 59.
    QRect bounds(0, 0, 430, Margin);
    int previousRow = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        GradientItem& item = m_items[i];
        // Only a change of row matters, not its size: each change moves down one step. Row 0 is at
        // y = 6 and row 1 at 59, or at 71 when a separator's 12 pixels come between.
        if (item.row != previousRow)
            y += testing ? 2 * h + CellStep : CellStep;
        previousRow = item.row;
        item.swatch = QRect(item.column * CellStep + Margin, y, SwatchSize, SwatchSize);
        item.cell = item.swatch;
        if (testing)
            item.cell.setHeight(SwatchSize + 2 * h);
        if (item.lastOfFile && i != m_items.size() - 1) {
            item.separator = QRect(Margin, y + item.cell.height() + 3, width() - 2 * Margin, 12);
            y += 12;
        } else {
            item.separator = QRect();
        }
        bounds |= item.cell;
    }
    m_contentRect = bounds.adjusted(0, 0, 0, 6);
    setFixedHeight(sizeHint().height());
    update();
}

// Packs the list by index alone, so index 9 goes to row 1, column 1. Rows that a short file left
// partly empty are filled up.
void ListWidget::renumber()
{
    for (int i = 0; i < m_items.size(); ++i) {
        m_items[i].row = i / CoGradientPolyEngine::PresetColumns;
        m_items[i].column = i % CoGradientPolyEngine::PresetColumns;
    }
}

void ListWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Separators span the widget's width, so they must follow it. The height set by relayout does
    // not depend on the width, so the resize it may cause settles at once.
    relayout();
}

QImage ListWidget::renderSwatch(const GradientItem& item) const
{
    const QSize size = item.swatch.size();
    // This format holds colours not premultiplied by alpha, which is what qRgba writes below.
    QImage image(size, QImage::Format_ARGB32);
    CoGradientPolyEngine::FilterLinearGradient color(item.colorGradient);
    CoGradientPolyEngine::FilterLinearGradient opacity(item.opacityGradient);
    for (CoGradientPolyEngine::FilterLinearGradient* r : {&color, &opacity}) {
        r->setRect(QPointF(0, 0), QPointF(size.width() - 1, size.height() - 1));
        r->setAngle(45);
        r->prepare();
    }
    const QColor grey(Qt::darkGray);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Both ramps were given the same rectangle and angle, so one position serves for
            // colour and opacity.
            const double t = color.position(x, y);
            const QColor c = m_editMode == 2 ? grey : color.colorAt(t);
            line[x] = qRgba(c.red(), c.green(), c.blue(), opacity.alphaAt(t));
        }
    }
    return image;
}

void ListWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    const QBrush tile(transparencyPatternPixmap());
    const bool testing = isTestingMode();
    for (int i = 0; i < m_items.size(); ++i) {
        GradientItem& item = m_items[i];
        if (!item.separator.isEmpty() && item.separator.intersects(area)) {
            QPen pen(Qt::white);
            pen.setCosmetic(true);
            pen.setDashPattern({2, 2});
            // Dash lengths count in pen widths, here one pixel. Qt's default square cap would add
            // half a pixel to both ends of a dash, turning 2 on, 2 off into 3 on, 1 off.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            const double cy = item.separator.top() + item.separator.height() / 2.0;
            painter.drawLine(QPointF(item.separator.left(), cy), QPointF(item.separator.right(), cy));
        }
        if (!item.cell.intersects(area))
            continue;
        painter.fillRect(item.cell, QColor(224, 224, 224));
        painter.fillRect(item.swatch, tile);
        // The image is kept in the item and drawn relative to the swatch's corner, so moving or
        // renumbering items needs no new rendering.
        if (item.swatchImage.isNull())
            item.swatchImage = renderSwatch(item);
        painter.drawImage(item.swatch.topLeft(), item.swatchImage);
        if (i == m_hover || i == m_current) {
            painter.setPen(QPen(QColor(0, 204, 255), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.cell);
        }
        if (testing) {
            painter.setFont(m_font);
            painter.setPen(QColor(0, 0, 0, 128));
            // QRect::bottom() is the last row inside the rectangle, so the band starts one below
            // it and is exactly two text lines high.
            const QRect nameRect(item.swatch.left(), item.swatch.bottom() + 1, item.swatch.width(),
                                 item.cell.bottom() - item.swatch.bottom());
            painter.drawText(nameRect, Qt::AlignCenter | Qt::TextWrapAnywhere, item.name);
        }
    }
}

// Used for hovers: reports the item without making it current. The index must be valid.
void ListWidget::emitItem(int index, QEvent::Type type)
{
    if (index == m_current) {
        emitCurrent(type);
        return;
    }
    const GradientItem& item = m_items.at(index);
    emit gradientSelected(item.colorStops, item.opacityStops, type);
}

void ListWidget::emitCurrent(QEvent::Type type)
{
    emit gradientSelected(m_currentColor, m_currentOpacity, type);
}

void ListWidget::choose(const QPoint& point, QEvent::Type type, QMouseEvent* event)
{
    const int index = itemAt(point);
    if (index < 0) {
        // An ignored mouse event goes on to the parent widget, so a press between cells can still
        // be handled there.
        event->ignore();
        return;
    }
    event->accept();
    m_hover = index;
    // A double-click follows a press that has already made the item current, so it normally comes
    // through here and sends the stops held at that moment.
    if (index == m_current) {
        emitCurrent(type);
    } else {
        // Set before the signal, so a slot that asks for currentIndex() gets the new choice.
        m_current = index;
        const GradientItem& item = m_items.at(index);
        emit gradientSelected(item.colorStops, item.opacityStops, type);
    }
    update();
}

void ListWidget::mousePressEvent(QMouseEvent* event)
{
    choose(event->pos(), QEvent::MouseButtonPress, event);
}

void ListWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    choose(event->pos(), QEvent::MouseButtonDblClick, event);
}

void ListWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int index = itemAt(event->pos());
    if (index < 0) {
        // Between cells the preview goes back to the gradient being edited.
        if (m_tracking)
            emitCurrent(event->type());
        return;
    }
    // Movement inside one cell is dropped, so tracking reports on entering a cell and not for each
    // pixel.
    if (index == m_hover)
        return;
    m_hover = index;
    update();
    if (m_tracking)
        emitItem(index, event->type());
}

void ListWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_hover != m_current) {
        m_hover = m_current;
        update();
    }
    if (m_tracking)
        emitCurrent(QEvent::MouseMove);
}

// The guard also covers no selection and an empty list. The moved preset is reported as a press,
// so it counts as chosen again, with its own stops and not those of setCurrentStops.
void ListWidget::moveNext()
{
    if (m_current < 0 || m_current >= m_items.size() - 1)
        return;
    m_items.swapItemsAt(m_current, m_current + 1);
    ++m_current;
    m_hover = m_current;
    renumber();
    relayout();
    const GradientItem& item = m_items.at(m_current);
    emit gradientSelected(item.colorStops, item.opacityStops, QEvent::MouseButtonPress);
}

void ListWidget::movePrevious()
{
    if (m_current <= 0 || m_current >= m_items.size())
        return;
    m_items.swapItemsAt(m_current, m_current - 1);
    --m_current;
    m_hover = m_current;
    renumber();
    relayout();
    const GradientItem& item = m_items.at(m_current);
    emit gradientSelected(item.colorStops, item.opacityStops, QEvent::MouseButtonPress);
}

void ListWidget::removeCurrent()
{
    if (m_current < 0 || m_current >= m_items.size())
        return;
    m_items.removeAt(m_current);
    // The following item slides into the freed index, so the selection moves only when the last
    // one goes: removing index 4 of five selects 3, and removing the sole item gives -1.
    if (m_current >= m_items.size()) {
        m_current = m_items.size() - 1;
        m_hover = m_current;
    }
    renumber();
    relayout();
    if (!m_items.isEmpty()) {
        const GradientItem& item = m_items.first();
        emit gradientSelected(item.colorStops, item.opacityStops, QEvent::MouseButtonPress);
    }
}

} // namespace CoGradientPolyButtonPrivate
