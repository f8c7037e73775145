/*
 * Draws a column of tutorial items inside one widget and routes mouse input to them. The items are
 * built once from the tutorial document, stacked from top to bottom, and they paint and react in
 * their own coordinates, so each point is shifted by the item's top on the way in. m_hovered is
 * the index of the item under the pointer, or -1; the hover code pairs each enter() with a leave()
 * of the item before it. Colours reach the items when the frame is shown.
 */
#include "app/intro/TutorialContentFrame.h"

#include "app/intro/TutorialContentItemLabel.h"
#include "app/intro/TutorialContentItemNormal.h"
#include "app/intro/TutorialResource.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QWheelEvent>

#include <algorithm>

TutorialContentFrame::TutorialContentFrame(QWidget* scrollArea) : QFrame(scrollArea), m_scrollArea(scrollArea)
{
    setFixedWidth(FrameWidth);
    // Without tracking, moves arrive only while a button is held and hovering would not work.
    setMouseTracking(true);
    buildItems();
}

QScrollBar* TutorialContentFrame::scrollBar() const
{
    auto* area = qobject_cast<QAbstractScrollArea*>(m_scrollArea);
    // Null when the widget passed to the constructor is no scroll area; selectItem() then skips
    // the scrolling.
    return area ? area->verticalScrollBar() : nullptr;
}

// "display" gives the order: its groups hold entries whose first field is a key into the "list"
// map, where the tutorial itself is found.
void TutorialContentFrame::buildItems()
{
    const QVariantMap document = TutorialResource::instance()->document();
    const QVariantMap list = document.value(QStringLiteral("list")).toMap();
    const QVariantList display = document.value(QStringLiteral("display")).toList();
    int y = 0;
    for (const QVariant& g : display) {
        const QVariantMap group = g.toMap();
        // A group without a "platform" value is kept; one that names a platform is kept only for
        // "win".
        if (group.contains(QStringLiteral("platform")) &&
            group.value(QStringLiteral("platform")).toString() != QLatin1String("win"))
            continue;
        const QVariantList entries = group.value(QStringLiteral("list")).toList();
        for (const QVariant& e : entries) {
            const QVariantList entry = e.toList();
            if (entry.size() < 2)
                continue;
            // The optional fifth field restricts a single entry in the same way as the group's
            // platform.
            if (entry.size() >= 5 && entry.at(4).toString() != QLatin1String("win"))
                continue;
            const QVariantMap tutorial = list.value(entry.at(0).toString()).toMap();
            // A key that is not in "list" adds no item and leaves y alone, so no gap appears in
            // the column.
            if (!tutorial.isEmpty())
                y = addItem(tutorial, y);
        }
    }
    // Leaves 16 pixels free below the last item.
    setFixedHeight(y + 16);
}

int TutorialContentFrame::addItem(const QVariantMap& tutorial, int y)
{
    TutorialContentItem* item = nullptr;
    if (tutorial.value(QStringLiteral("type")).toString() == QLatin1String("label"))
        item = new TutorialContentItemLabel(this);
    else
        item = new TutorialContentItemNormal(this);
    // load() comes first because it gives the item its data and position. The return value is
    // where the next item starts: one placed at 300 with height 120 returns 420.
    item->load(tutorial, y);
    item->setScrollBar(scrollBar());
    item->createButtons();
    connect(item, &TutorialContentItem::update, this, &TutorialContentFrame::onUpdate);
    m_items.append(item);
    return y + item->height();
}

void TutorialContentFrame::selectItem(int index)
{
    if (index < 0)
        return;
    QScrollBar* bar = scrollBar();
    if (index < m_items.size() && bar) {
        const int viewHeight = m_scrollArea->height();
        const int own = m_items.at(index)->height();
        const int previous = m_items.at(std::max(index - 1, 0))->height();
        // Part of the previous item stays visible above the chosen one. With a view of 600, an
        // item of 400 and a previous one of 300, the margin is min(100, 150) = 100. An item taller
        // than the view gets 0 and starts at the top edge.
        const int margin = std::max(0, std::min((viewHeight - own) / 2, previous / 2));
        int before = 0;
        for (int i = 0; i < index; ++i)
            before += m_items.at(i)->height();
        // With 900 pixels of items before it and a margin of 100, the bar goes to 800. For the
        // first item the value can be negative, which the scroll bar clamps to its minimum.
        bar->setValue(before - margin);
    }
    if (m_hovered >= 0 && m_hovered < m_items.size())
        m_items.at(m_hovered)->leave();
    if (index < m_items.size()) {
        m_hovered = index;
        TutorialContentItem* item = m_items.at(index);
        // Simulates a pointer inside the item, in item coordinates, so it looks hovered without
        // any real mouse event.
        item->enter(QPoint(100, 100));
        item->mouseMove(QPoint(100, 100), Qt::NoButton);
    }
}

void TutorialContentFrame::onUpdate(QRect r)
{
    update(r);
    // Paints at once instead of waiting for the next pass of the event loop.
    repaint(r);
}

TutorialContentItem* TutorialContentFrame::itemAt(const QPoint& p) const
{
    for (TutorialContentItem* item : m_items) {
        if (item->rect().contains(p))
            return item;
    }
    // Reached for points outside the items, such as the strip below the last one; callers must
    // expect null.
    return nullptr;
}

void TutorialContentFrame::hoverAt(const QPoint& p)
{
    int index = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->rect().contains(p)) {
            index = i;
            break;
        }
    }
    // Moving within one item stops here, so enter() and leave() fire only on a change.
    if (index == m_hovered)
        return;
    if (m_hovered >= 0 && m_hovered < m_items.size())
        m_items.at(m_hovered)->leave();
    m_hovered = index;
    // Converted to item coordinates: a pointer at y = 450 over an item whose top is 300 arrives as
    // 150.
    if (index >= 0)
        m_items.at(index)->enter(p - QPoint(0, m_items.at(index)->top()));
}

void TutorialContentFrame::clearHover()
{
    if (m_hovered >= 0 && m_hovered < m_items.size())
        m_items.at(m_hovered)->leave();
    m_hovered = -1;
}

bool TutorialContentFrame::event(QEvent* event)
{
    // The pointer may still be over the frame when the window loses activation, so no leave event
    // can be relied on here.
    if (event->type() == QEvent::WindowDeactivate)
        clearHover();
    return QFrame::event(event);
}

void TutorialContentFrame::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    hoverAt(p);
    if (TutorialContentItem* item = itemAt(p))
        item->mouseMove(p - QPoint(0, item->top()), event->button());
}

void TutorialContentFrame::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    if (TutorialContentItem* item = itemAt(p))
        item->mousePress(p - QPoint(0, item->top()), event->button());
}

void TutorialContentFrame::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    if (TutorialContentItem* item = itemAt(p))
        item->mouseRelease(p - QPoint(0, item->top()), event->button());
}

void TutorialContentFrame::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    hoverAt(p);
    if (TutorialContentItem* item = itemAt(p))
        item->mouseMove(p - QPoint(0, item->top()), Qt::NoButton);
    // Left unaccepted so the scroll area scrolls the column.
    event->ignore();
}

void TutorialContentFrame::leaveEvent(QEvent* event)
{
    clearHover();
    QFrame::leaveEvent(event);
}

void TutorialContentFrame::hideEvent(QHideEvent* event)
{
    // Otherwise the item would still count as hovered when the frame is shown again.
    clearHover();
    QFrame::hideEvent(event);
}

void TutorialContentFrame::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QStyleOption option;
    option.initFrom(this);
    // This override replaces QFrame's painting, so the style has to be asked explicitly to draw a
    // style sheet's background and border.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const QRect dirty = event->rect();
    painter.setClipRect(dirty);
    for (TutorialContentItem* item : qAsConst(m_items)) {
        if (!item->rect().intersects(dirty))
            continue;
        // The saved state undoes the translation, which would otherwise add up from item to item.
        painter.save();
        painter.translate(0, item->top());
        // The dirty area moves into item coordinates as well: a top of 350 becomes 50 for an item
        // at 300.
        item->paint(&painter, dirty.translated(0, -item->top()));
        painter.restore();
    }
}

void TutorialContentFrame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Read at each show rather than in the constructor, so colours set on the frame in between
    // still reach the items.
    const QVariantMap colors = {
        {QStringLiteral("separator"), m_separatorColor},       {QStringLiteral("titleline"), m_titleLineColor},
        {QStringLiteral("title"), m_titleColor},               {QStringLiteral("location"), m_locationColor},
        {QStringLiteral("locationname"), m_locationNameColor}, {QStringLiteral("labeltext"), m_labelTextColor},
        {QStringLiteral("labelseltext"), m_labelSelTextColor}};
    for (TutorialContentItem* item : qAsConst(m_items))
        item->setColors(colors);
}
