/*
 * Wraps the inner list in a scroll area and acts as its public face: settings are written straight
 * into the list's members, and some setters also call layoutItems(). setItems() flattens the
 * categories into one row-ordered list of entries, which lookups by path or category title walk
 * from the start. Current and hovered entries are plain indices into it, so replacing the entries
 * resets both. Two timers and one animation decide when the current tile is brought into view and
 * when scrollChanged is emitted.
 */
#include "common/widgets/CoImageListWidget.h"

#include "common/widgets/CoImageListItemDelegate.h"
#include "common/widgets/CoImageListWidgetPrivate.h"
#include "common/widgets/CoScrollArea.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>

using CoImageListWidgetPrivate::ListEntry;
using CoImageListWidgetPrivate::ListWidget;

CoImageListWidget::CoImageListWidget(QWidget* parent)
    : QWidget(parent)
{
    m_list = new ListWidget;
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setMinimumWidth(1);
    m_scrollArea = new CoScrollArea(Qt::Vertical, this);
    m_scrollArea->setWidget(m_list);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea, 1);
    m_bottomLayout = new QVBoxLayout;
    m_bottomLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bottomLayout);

    // Single-shot, and each start(50) restarts it, so a burst of suspensions ends 50 ms after the
    // last one.
    m_releaseTimer.setSingleShot(true);
    connect(&m_releaseTimer, &QTimer::timeout, this, &CoImageListWidget::onReleaseEnsureVisible);
    m_ensureTimer.setSingleShot(true);
    connect(&m_ensureTimer, &QTimer::timeout, this, &CoImageListWidget::ensureVisible);
    connect(m_list, &ListWidget::fileSelected, this, &CoImageListWidget::fileSelected);
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CoImageListWidget::onScrollChanged);
}

CoImageListWidget::~CoImageListWidget() = default;

QWidget* CoImageListWidget::listWidget() const
{
    return m_list;
}

void CoImageListWidget::setItems(const QList<CoImageListCategory>& categories)
{
    const int c = std::max(1, m_list->m_columns);
    QList<ListEntry> entries;
    int row = 0;
    for (const CoImageListCategory& category : categories) {
        int column = 0;
        bool first = true;
        for (const CoImageListItem& item : category.items) {
            ListEntry e;
            // Only the first entry of a category carries its title, which is how later searches
            // recognise where a section begins. A category without items adds no entry and so
            // leaves no trace.
            if (first)
                e.categoryTitle = category.name;
            first = false;
            e.row = row;
            e.column = column;
            e.title = item.title;
            e.filePath = item.filePath;
            e.color = item.color;
            e.data = item.data;
            entries.append(e);
            if (column + 1 < c) {
                ++column;
            } else {
                column = 0;
                ++row;
            }
        }
        // Closes a part-filled row so that the next category starts on a fresh one: after 4 items
        // in 3 columns, column is 1 and row goes from 1 to 2. After exactly 3 the wrap above has
        // already moved on, and adding again would leave an empty row.
        if (column != 0)
            ++row;
    }
    m_list->m_entries = entries;
    m_list->m_hovered = 0;
    m_list->m_current = 0;
    m_list->layoutItems();
    if (m_visibleRows > 0)
        applyVisibleRows();
}

void CoImageListWidget::setItemDelegate(CoImageListItemDelegate* delegate)
{
    if (m_list->m_delegate) {
        // Cuts only the links to the list; deleteLater() keeps the old delegate alive until
        // control returns to the event loop, in case it is still in a call.
        disconnect(m_list->m_delegate, nullptr, m_list, nullptr);
        m_list->m_delegate->deleteLater();
    }
    m_list->m_delegate = delegate;
    if (delegate) {
        delegate->setParent(m_list);
        // The widget's own copies outlive a delegate swap and overwrite colours the new delegate
        // came with.
        delegate->setItemColor(m_itemColor);
        delegate->setItemSelectedColor(m_itemSelectedColor);
        connect(delegate, &CoImageListItemDelegate::imageLoaded, m_list, &ListWidget::onImageLoaded);
    }
    m_list->update();
}

CoImageListItemDelegate* CoImageListWidget::itemDelegate() const
{
    return m_list->m_delegate;
}

void CoImageListWidget::setColumnCount(int columns)
{
    m_list->m_columns = std::max(1, columns);
    m_list->layoutItems();
}

void CoImageListWidget::setTextVisible(bool visible)
{
    m_list->m_textVisible = visible;
    m_list->layoutItems();
}

void CoImageListWidget::setTextOverImage(bool over)
{
    m_list->m_textOverImage = over;
    m_list->layoutItems();
}

void CoImageListWidget::setCategoryHeaders(bool headers, bool titles)
{
    m_list->m_categoryHeaders = headers;
    m_list->m_headerTitles = titles;
    m_list->layoutItems();
}

void CoImageListWidget::setItemSize(const QSize& size)
{
    // Only stored, with no new layout: call it before setItems() or one of the setters that lay
    // out.
    m_list->m_itemSize = size;
}

void CoImageListWidget::setImageSize(const QSize& inset)
{
    m_list->m_imageInset = inset;
}

void CoImageListWidget::setVisibleRows(float rows)
{
    m_visibleRows = rows;
    applyVisibleRows();
}

void CoImageListWidget::applyVisibleRows()
{
    // The whole part n counts full rows and the fraction adds a slice of one more. With item
    // height 100 and 2.5 rows, n is 2; if the second row's first entry ends at 215, the result is
    // max(108 * 2, 215) + 50 = 266. With fewer rows than n, the list's overall bounds are used
    // instead.
    const float v = std::max(1.0f, m_visibleRows);
    const int n = int(v);
    const int h = m_list->m_itemSize.height();
    QRect hit = m_list->m_bounds;
    for (const ListEntry& e : qAsConst(m_list->m_entries)) {
        if (e.row + 1 >= n) {
            hit = e.hitRect;
            break;
        }
    }
    const int b = hit.bottom();
    m_scrollArea->setFixedHeight(std::max((h + 8) * n, b) + int(h * (v - n)));
}

void CoImageListWidget::setHoverPreview(bool on)
{
    m_list->m_hoverPreview = on;
}

void CoImageListWidget::setHoverFreezeOnClick(bool on)
{
    m_list->m_hoverFreezeOnClick = on;
}

void CoImageListWidget::setSelectionCommitted(bool committed)
{
    m_list->m_selectionCommitted = committed;
}

bool CoImageListWidget::isSelectionCommitted() const
{
    return m_list->m_selectionCommitted;
}

void CoImageListWidget::setCurrentFilePath(const QString& path)
{
    const int index = indexOf(path);
    // An unknown path gives -1 and so selects the first entry. Hover follows, so activeFilePath()
    // agrees with the current item in either mode.
    m_list->m_hovered = m_list->m_current = std::max(0, index);
    m_list->update();
    ensureVisible();
}

int CoImageListWidget::currentIndex() const
{
    return m_list->m_current;
}

QString CoImageListWidget::currentFilePath() const
{
    const int i = m_list->m_current;
    return i >= 0 && i < m_list->m_entries.size() ? m_list->m_entries.at(i).filePath : QString();
}

QString CoImageListWidget::activeFilePath() const
{
    // During hover preview the hovered entry counts as active until the selection is committed;
    // otherwise the current one does.
    const int i = (m_list->m_hoverPreview && !m_list->m_selectionCommitted) ? m_list->m_hovered : m_list->m_current;
    return i >= 0 && i < m_list->m_entries.size() ? m_list->m_entries.at(i).filePath : QString();
}

QString CoImageListWidget::activeItemName() const
{
    const int i = (m_list->m_hoverPreview && !m_list->m_selectionCommitted) ? m_list->m_hovered : m_list->m_current;
    return i >= 0 && i < m_list->m_entries.size() ? m_list->m_entries.at(i).title : QString();
}

QStringList CoImageListWidget::captions() const
{
    QStringList list;
    for (const ListEntry& e : qAsConst(m_list->m_entries)) {
        if (!e.categoryTitle.isEmpty())
            list << e.categoryTitle;
        list << e.title;
    }
    return list;
}

int CoImageListWidget::indexOf(const QString& path) const
{
    for (int i = 0; i < m_list->m_entries.size(); ++i) {
        if (m_list->m_entries.at(i).filePath == path)
            return i;
    }
    return -1;
}

void CoImageListWidget::updateItem(int index)
{
    m_list->updateEntry(index);
}

int CoImageListWidget::categoryTop(const QString& name) const
{
    for (const ListEntry& e : qAsConst(m_list->m_entries)) {
        if (!e.categoryTitle.isEmpty() && e.categoryTitle == name)
            return e.headerRect.isNull() ? 0 : e.headerRect.top();
    }
    return 0;
}

QString CoImageListWidget::categoryAt(int y) const
{
    QString found;
    for (const ListEntry& e : qAsConst(m_list->m_entries)) {
        if (e.categoryTitle.isEmpty())
            continue;
        // No early exit: the last header at or above y wins. With headers at 0 and 300, y 250
        // gives the first category and 300 the second; above the first header the result is empty.
        if (e.headerRect.top() <= y)
            found = e.categoryTitle;
    }
    return found;
}

void CoImageListWidget::animateScrollTo(int value)
{
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    if (!m_animation) {
        m_animation = new QPropertyAnimation(bar, "value", this);
        connect(m_animation, &QPropertyAnimation::finished, this, &CoImageListWidget::onAnimationFinished);
    }
    // Stopping first lets a new target take over mid-run from the bar's present value; a run cut
    // short does not emit finished.
    m_animation->stop();
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_animation->setStartValue(bar->value());
    m_animation->setEndValue(value);
    m_animation->start();
}

void CoImageListWidget::suspendEnsureVisible()
{
    m_ensureVisibleSuspended = true;
    m_releaseTimer.start(50);
}

void CoImageListWidget::ensureCurrentVisibleLater()
{
    m_ensureTimer.start(50);
}

void CoImageListWidget::onReleaseEnsureVisible()
{
    m_ensureVisibleSuspended = false;
}

void CoImageListWidget::onScrollChanged(int value)
{
    // The steps of an animated scroll are kept quiet; onAnimationFinished() reports the end value
    // once.
    if (m_animation && m_animation->state() == QAbstractAnimation::Running)
        return;
    emit scrollChanged(value);
}

void CoImageListWidget::onAnimationFinished()
{
    emit scrollChanged(m_scrollArea->verticalScrollBar()->value());
}

void CoImageListWidget::ensureVisible()
{
    if (m_ensureVisibleSuspended)
        return;
    const int i = m_list->m_current;
    const bool valid = i >= 0 && i < m_list->m_entries.size();
    // With no entries the null rectangle's centre is (0, 0), so a scrolled list returns to the
    // top.
    const QRect image = valid ? m_list->m_entries.at(i).imageRect : QRect();
    const QPoint c = image.center();
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    const QWidget* viewport = m_scrollArea->viewport();
    // Entry rectangles are in list coordinates, so the viewport is shifted by the scroll value
    // before the comparison.
    const QRect visible = viewport->rect().translated(0, bar->value());
    if (visible.contains(c))
        return;
    QString category;
    for (int k = std::min(i, m_list->m_entries.size() - 1); k >= 0; --k) {
        if (!m_list->m_entries.at(k).categoryTitle.isEmpty()) {
            category = m_list->m_entries.at(k).categoryTitle;
            break;
        }
    }
    int t = category.isEmpty() ? 0 : categoryTop(category);
    // The category header goes to the top unless the tile would then end below the view. With a
    // 400 high viewport and a header at 1000, a tile ending at 1300 keeps t at 1000; one ending at
    // 1500 with its centre at 1450 is centred, t = 1450 - 200 = 1250.
    if (image.bottom() - t >= viewport->height())
        t = c.y() - viewport->height() / 2;
    bar->setValue(t);
}

QColor CoImageListWidget::itemColor() const
{
    return m_list->m_delegate ? m_list->m_delegate->itemColor() : m_itemColor;
}

void CoImageListWidget::setItemColor(const QColor& color)
{
    m_itemColor = color;
    if (m_list->m_delegate)
        m_list->m_delegate->setItemColor(color);
    update();
    m_list->update();
}

QColor CoImageListWidget::itemSelectedColor() const
{
    return m_list->m_delegate ? m_list->m_delegate->itemSelectedColor() : m_itemSelectedColor;
}

void CoImageListWidget::setItemSelectedColor(const QColor& color)
{
    m_itemSelectedColor = color;
    if (m_list->m_delegate)
        m_list->m_delegate->setItemSelectedColor(color);
    update();
    m_list->update();
}

void CoImageListWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // A QWidget subclass shows style sheet backgrounds and borders only if it draws PE_Widget
    // itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CoImageListWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Delayed until control returns to the event loop, so that the resize is handled first; with
    // this as context the call is dropped if the widget is destroyed before then.
    QTimer::singleShot(0, this, &CoImageListWidget::ensureVisible);
}
