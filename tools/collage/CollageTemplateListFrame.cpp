/*
 * Shows the collage templates as a grid of thumbnails and lays the chosen one on the canvas item.
 * The constructor sorts and groups the templates into list items that carry a row and column, and
 * relayout turns those into pixel rectangles. Painting, hit testing and the scroll lookups all
 * read these rectangles, so a relayout has to follow whenever the width changes. A press and
 * selectIndex both end in applyTemplate, which passes the template to the canvas item and then
 * emits the signal. The frame owns the list items and their templates, but not the canvas item.
 */
#include "tools/collage/CollageTemplateListFrame.h"

#include "common/shell/AppLog.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateFile.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int kCellSide = 64;
constexpr int kDrawingInset = 8;
constexpr int kDrawingSide = 48;
// Three cells side by side.
constexpr int kRowWidth = 3 * kCellSide;

// A name without a dash is read whole, so "12" gives 12, while "abc-1" fails to parse and gives 0.
int leadingNumber(const QString& name)
{
    bool ok = false;
    const int n = name.section(QLatin1Char('-'), 0, 0).toInt(&ok, 10);
    return ok ? n : 0;
}

} // namespace

// The number goes first so that "2-1" comes before "10-1", which plain text order would reverse.
// Inside one number the order is textual: "2-10" comes before "2-2".
bool templateNameLessThan(const CollageTemplate* a, const CollageTemplate* b)
{
    const int na = leadingNumber(a->name());
    const int nb = leadingNumber(b->name());
    if (na != nb)
        return na < nb;
    return a->name().compare(b->name(), Qt::CaseSensitive) < 0;
}

// The key is text, not the parsed number: "03-1" and "3-1" sort under the same number 3 but form
// two groups.
QString templateGroupKey(const QString& name)
{
    const int dash = name.indexOf(QLatin1Char('-'));
    return dash < 0 ? QStringLiteral("999") : name.left(dash);
}

CollageTemplateListFrame::CollageTemplateListFrame(CollageGraphicsItem* item, QWidget* parent)
    : CollageTemplateListFrame(item, loadCollageTemplates(), parent)
{
}

CollageTemplateListFrame::CollageTemplateListFrame(CollageGraphicsItem* item,
                                                   const QList<CollageTemplate*>& templates, QWidget* parent)
    : QFrame(parent)
    , m_item(item)
{
    // The font must be ready before relayout, which measures the label and name heights with it.
    m_font = font();
    m_font.setPixelSize(10);
    build(templates);
    relayout(contentsRect().size());
    update();
}

CollageTemplateListFrame::~CollageTemplateListFrame()
{
    for (CollageTemplateListItem* listItem : qAsConst(m_items)) {
        delete listItem->collageTemplate;
        delete listItem;
    }
}

void CollageTemplateListFrame::build(QList<CollageTemplate*> templates)
{
    // Null entries have to go before the sort, because the comparison and the grouping below
    // dereference each template.
    templates.removeAll(nullptr);
    std::stable_sort(templates.begin(), templates.end(), templateNameLessThan);

    // Groups in the order their keys first appear; sorted order inside each.
    QStringList keys;
    // Runs parallel to keys: groups[g] holds the templates whose key is keys[g].
    QList<QList<CollageTemplate*>> groups;
    for (CollageTemplate* t : qAsConst(templates)) {
        const QString key = templateGroupKey(t->name());
        int g = keys.indexOf(key);
        if (g < 0) {
            keys.append(key);
            groups.append(QList<CollageTemplate*>());
            g = keys.size() - 1;
        }
        groups[g].append(t);
    }

    // Four templates in a group take columns 0 to 2 of one row and column 0 of the next. With
    // exactly three, the wrap has already advanced the row, so the step after the loop must not
    // add an empty one.
    int row = 0;
    for (int g = 0; g < groups.size(); ++g) {
        int column = 0;
        for (int i = 0; i < groups[g].size(); ++i) {
            auto* listItem = new CollageTemplateListItem;
            listItem->collageTemplate = groups[g][i];
            listItem->row = row;
            listItem->column = column;
            if (i == 0)
                listItem->label = keys[g];
            m_items.append(listItem);
            if (++column == 3) {
                column = 0;
                ++row;
            }
        }
        // Every group starts on a new row.
        if (column != 0)
            ++row;
    }
}

// Uses the width alone; the height follows from the content. The width left beside three cells is
// split into four equal gaps: at 232 the gap is (232 - 192) / 4 = 10 and the columns start at 10,
// 84 and 158. Below 192 the gap is 0 and the cells keep their size.
void CollageTemplateListFrame::relayout(const QSize& size)
{
    const int h = QFontMetrics(m_font).height();
    const bool testing = isTestingMode();
    const int w = size.width();
    const int m = qMax(w - kRowWidth, 0) / 4;
    m_contentRect = QRect(0, 0, w, m);
    int y = m;
    int previousRow = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        CollageTemplateListItem* listItem = m_items[i];
        const int x = m + (m + kCellSide) * listItem->column;
        // Items are stored row by row, so y advances once per row and the other cells of that row
        // reuse it.
        if (listItem->row != previousRow) {
            y += m + kCellSide + (testing ? 2 * h : 0);
            previousRow = listItem->row;
        }
        // The first group gets no label strip and keeps a null rectangle, although its item still
        // carries the label for groupAt.
        if (i > 0 && !listItem->label.isEmpty()) {
            listItem->labelRect = QRect(x, y, w - 2 * m, 2 * h + 1);
            y += 2 * h + 1;
        } else {
            listItem->labelRect = QRect();
        }
        listItem->cellRect = QRect(x, y, kCellSide, kCellSide + (testing ? 2 * h : 0));
        listItem->drawingRect = QRect(x + kDrawingInset, y + kDrawingInset, kDrawingSide, kDrawingSide);
        m_contentRect = m_contentRect.united(listItem->cellRect);
    }
    m_contentRect.setBottom(m_contentRect.bottom() + m);
    // Changing the height can bring another resize event and relayout, but the same width gives
    // the same height, so this settles.
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

QSize CollageTemplateListFrame::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right() + kRowWidth,
                 margins.top() + margins.bottom() + m_contentRect.height());
}

void CollageTemplateListFrame::setNormalColor(const QColor& color)
{
    m_normalColor = color;
    update();
}

void CollageTemplateListFrame::setSelectedColor(const QColor& color)
{
    m_selectedColor = color;
    update();
}

void CollageTemplateListFrame::setNormalLineColor(const QColor& color)
{
    m_normalLineColor = color;
    update();
}

void CollageTemplateListFrame::setSelectedLineColor(const QColor& color)
{
    m_selectedLineColor = color;
    update();
}

void CollageTemplateListFrame::setGroupColor(const QColor& color)
{
    m_groupColor = color;
    update();
}

int CollageTemplateListFrame::indexOfTemplate(const QString& name) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->collageTemplate->name() == name)
            return i;
    }
    return -1;
}

QString CollageTemplateListFrame::groupAt(int y) const
{
    QString found;
    for (const CollageTemplateListItem* listItem : m_items) {
        if (listItem->label.isEmpty())
            continue;
        // Label tops grow with the index, so the first one below y ends the search. The null
        // rectangle of the first group has top 0, which makes that group the answer from y = 0
        // down to the next label.
        if (listItem->labelRect.top() > y)
            break;
        found = listItem->label;
    }
    return found;
}

int CollageTemplateListFrame::groupTop(const QString& label) const
{
    // The first group and an unknown label both give 0, the top of the list.
    for (const CollageTemplateListItem* listItem : m_items) {
        if (listItem->label == label)
            return listItem->labelRect.top();
    }
    return 0;
}

int CollageTemplateListFrame::cellTop(int index) const
{
    if (index < 0 || index >= m_items.size())
        return 0;
    return m_items[index]->cellRect.top();
}

// Marks the cell and also lays its template on the canvas. An index out of range just clears the
// mark, without a signal.
void CollageTemplateListFrame::selectIndex(int index)
{
    if (index < 0 || index >= m_items.size()) {
        m_selectedIndex = -1;
        update();
        return;
    }
    m_selectedIndex = index;
    update();
    applyTemplate(index);
}

// Moves the mark alone: the canvas is left as it is and no signal is sent.
void CollageTemplateListFrame::setCurrentIndex(int index)
{
    m_selectedIndex = (index < 0 || index >= m_items.size()) ? -1 : index;
    update();
}

// Does no range check of its own; callers pass an index they have already checked.
void CollageTemplateListFrame::applyTemplate(int index)
{
    if (m_item)
        m_item->setTemplate(m_items[index]->collageTemplate, true);
    emit templateSelected(index);
}

void CollageTemplateListFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    relayout(event->size());
}

void CollageTemplateListFrame::mousePressEvent(QMouseEvent* event)
{
    // Labels and gaps belong to no cell, so a press there falls through to the base class.
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]->cellRect.contains(event->pos()))
            continue;
        event->accept();
        m_selectedIndex = i;
        update();
        applyTemplate(i);
        return;
    }
    QFrame::mousePressEvent(event);
}

void CollageTemplateListFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setFont(m_font);
    const QRect area = event->rect();
    const bool testing = isTestingMode();
    for (int i = 0; i < m_items.size(); ++i) {
        const CollageTemplateListItem* listItem = m_items[i];
        const bool selected = i == m_selectedIndex;
        if (!listItem->labelRect.isEmpty() && listItem->labelRect.intersects(area)) {
            // Width 0 makes a cosmetic pen, one pixel wide at any painter scale.
            QPen pen(m_groupColor, 0);
            pen.setCapStyle(Qt::FlatCap);
            pen.setDashPattern({2, 2});
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            const QRect r = listItem->labelRect;
            painter.drawLine(r.left(), r.top(), r.right(), r.top());
            painter.drawText(r.adjusted(0, 1, 0, 0), Qt::AlignRight | Qt::AlignVCenter, listItem->label);
        }
        if (!listItem->cellRect.intersects(area))
            continue;
        painter.setPen(Qt::NoPen);
        painter.fillRect(listItem->cellRect, selected ? m_selectedColor : m_normalColor);
        listItem->collageTemplate->paintThumbnail(&painter, listItem->drawingRect,
                                                  selected ? m_selectedLineColor : m_normalLineColor);
        if (testing) {
            painter.save();
            painter.setPen(QColor(0, 0, 0, 128));
            // The strip fills the cell below the drawing. QRect::bottom() is the last row inside,
            // hence the + 1; with a font height of 12 it is 8 + 24 = 32 pixels high.
            const QRect strip(listItem->drawingRect.left(), listItem->drawingRect.bottom() + 1,
                              listItem->drawingRect.width(), listItem->cellRect.bottom() - listItem->drawingRect.bottom());
            painter.drawText(strip, Qt::AlignCenter, listItem->collageTemplate->name());
            painter.restore();
        }
    }
}
