/*
 * Holds the symbol table and draws it as one tall grid with mouse and keyboard picking. addGroup
 * flattens the groups into a single list of rows, and layout, hit testing, key movement and
 * painting all walk that list, so they must agree on the row heights. Two cells are tracked: the
 * focused one follows the pointer and the arrow keys, the selected one is the last pick. Picks by
 * click or Space go through chooseSelected, which records the symbol for the next picker and then
 * emits it. While a mouse button is held, a timer scrolls the surrounding area.
 */
#include "editor/objectpanels/SymbolViewFrame.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutex>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

const QVector<SymbolGroup>& symbolGroups()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const QVector<SymbolGroup> groups = {
        {QStringLiteral("NUMBER"), QStringLiteral("❶ ❷ ❸ ❹ ❺ ❻ ❼ ❽ ❾ ❿ ⓫ ⓬ ⓭ ⓮ ⓯ ⓰ ⓱ ⓲ ⓳ ⓴,① ② ③ ④ ⑤ ⑥ ⑦ ⑧ ⑨ ⑩ ⑪ ⑫ ⑬ ⑭ ⑮ ⑯ ⑰ ⑱ ⑲ ⑳,➊ ➋ ➌ ➍ ➎ ➏ ➐ ➑ ➒ ➓,➀ ➁ ➂ ➃ ➄ ➅ ➆ ➇ ➈ ➉,⓵ ⓶ ⓷ ⓸ ⓹ ⓺ ⓻ ⓼ ⓽ ⓾,⒈ ⒉ ⒊ ⒋ ⒌ ⒍ ⒎ ⒏ ⒐ ⒑ ⒒ ⒓ ⒔ ⒕ ⒖ ⒗ ⒘ ⒙ ⒚ ⒛,⑴ ⑵ ⑶ ⑷ ⑸ ⑹ ⑺ ⑻ ⑼ ⑽ ⑾ ⑿ ⒀ ⒁ ⒂ ⒃ ⒄ ⒅ ⒆ ⒇,♳ ♴ ♵ ♶ ♷ ♸ ♹ ♺ ♲ ♻,⓪ ⓿ 🄀")},
        {QStringLiteral("ALPAHBET"), QStringLiteral("Ⓐ Ⓑ Ⓒ Ⓓ Ⓔ Ⓕ Ⓖ Ⓗ Ⓘ Ⓙ Ⓚ Ⓛ Ⓜ Ⓝ Ⓞ Ⓟ Ⓠ Ⓡ Ⓢ Ⓣ Ⓤ Ⓥ Ⓦ Ⓧ Ⓨ Ⓩ,ⓐ ⓑ ⓒ ⓓ ⓔ ⓕ ⓖ ⓗ ⓘ ⓙ ⓚ ⓛ ⓜ ⓝ ⓞ ⓟ ⓠ ⓡ ⓢ ⓣ ⓤ ⓥ ⓦ ⓧ ⓨ ⓩ,🄰 🄱 🄲 🄳 🄴 🄵 🄶 🄷 🄸 🄹 🄺 🄻 🄼 🄽 🄾 🄿 🅀 🅁 🅂 🅃 🅄 🅅 🅆 🅇 🅈 🅉,🅰 🅱 🅲 🅳 🅴 🅵 🅶 🅷 🅸 🅹 🅺 🅻 🅼 🅽 🅾 🅿 🆀 🆁 🆂 🆃 🆄 🆅 🆆 🆇 🆈 🆉,🄐 🄑 🄒 🄓 🄔 🄕 🄖 🄗 🄘 🄙 🄚 🄛 🄜 🄝 🄞 🄟 🄠 🄡 🄢 🄣 🄤 🄥 🄦 🄧 🄨 🄩,⒜ ⒝ ⒞ ⒟ ⒠ ⒡ ⒢ ⒣ ⒤ ⒥ ⒦ ⒧ ⒨ ⒩ ⒪ ⒫ ⒬ ⒭ ⒮ ⒯ ⒰ ⒱ ⒲ ⒳ ⒴ ⒵")},
        {QStringLiteral("MATH"), QStringLiteral("Α Β Γ Δ Ε Ζ Η Θ Ι Κ Λ Μ Ν Ξ Ο Π Ρ Σ Τ Υ Φ Χ Ψ Ω,α β γ δ ε ζ η θ ι κ λ μ ν ξ ο π ρ ς σ τ υ φ χ ψ ω,ℤ ℕ ℙ ℚ ℝ ℂ ℍ ℭ ℌ ℑ ℜ ℨ ℬ ℰ ℱ ℋ ℐ ℒ ℳ ℛ ℘ % ‰ ‱")},
        {QStringLiteral("CHARACTER"), QStringLiteral("$ ¢ € ¥ ₠ £ ¤ ₵ ₡ ₳ ฿ ₢ ₫ ₯ ₣ ₲ ₴ ₭ ₥ ₦ ₧ ₱ ₰ ₨ ₪ ₮ ₩,@ © ® ℗ ™ ℠")},
        {QStringLiteral("PUNCTUATIONS"), QStringLiteral("· … ⋯ ⋮ ⋰ ⋱ _ ﹏ ~ 〜 ! ¡ ‼ ❢ ！ ՜ ǃ ⁈ ¿ ⁇ ‽ & ＆ ⅋ ﹠ / \\ ⁄ ¦ |,‹ › « » ( ) { } [ ] 〈 〉 《 》 「 」 『 』 ❛ ❜ ❝ ❞ ‘ ’ “ ” ′ ″ ‴ 〃 ' ʻ ˮ ՚ • ◦ ‣ ⦿ ⦾ ⁃ ◘ ❥ ⁌ ⁍ † ‡ § ¶ ❦ ❡ ⊤ ⊥ ◊ ⁀ ∴ ∵ ※ ⁑ * ⁎ ∗ ⁂ ⌗ ^ ° № º ª ")},
        {QStringLiteral("Keyboard"), QStringLiteral("⌘ ❖ ✲ ⎈ ⎇ ⌥ ⇧ ⇪ 🄰 🅰 ↵ ↩ ⏎ ⌤ ⎋ ⌫ ⌦ ⌧ � ⍰ ☾ ⏏ ⌂ ⇞ ⇟ · ␣ ˽ ␠ ␢ ¶ § ␤")},
        {QStringLiteral("ARROWS"), QStringLiteral("← → ↑ ↓ ⇠ ⇢ ⇡ ⇣,↹ ⇄ ⇤ ⇥ ⇤ ⇥ ↤ ↦,⬅ ➡ ⬆ ⬇ ⇦ ⇨ ⇧ ⇩,◀ ▶ ▲ ▼ ◁ ▷ △ ▽,➩ ➪ ➫ ➬ ➭ ➮ ➯ ➱,➜ ➞ ➔ ➝ ➟ ➠ ➧ ➨ ➤ ➛,➲ ➢ ➣ ➾ ↖ ↘ ↗ ↙ ↺ ↻")},
        {QStringLiteral("ETC"), QStringLiteral("♠ ♣ ♥ ♦ ♤ ♧ ♡ ♢ ,✚ ✖ ✙ ✓ ✘ ✗ × ✕ ☒,★ ☆ ✩ ✪ ⋆ ⍟ ✦ ✧,✵ ✷ ∗ ✶ ✱ ✲ ✻ ✽,○ ● □ ■ ∙ ⋅,☎ ☏ ✂ ✄ ♂ ♀,☀ ☁ ☂ ❅ ❆ ☃,☚ ☛ ☜ ☞ ☝ ☟,♩ ♪ ♫ ♬ ♯ ♭")}};
    return groups;
}

namespace {
// Guards g_last; both accessors copy the string while holding it.
QMutex g_lastMutex;
QString g_last;
} // namespace

QString lastSymbol()
{
    QMutexLocker lock(&g_lastMutex);
    return g_last;
}

void setLastSymbol(const QString& symbol)
{
    QMutexLocker lock(&g_lastMutex);
    g_last = symbol;
}

SymbolViewFrame::SymbolViewFrame(QScrollArea* area, QWidget* parent)
    : QFrame(parent)
    , m_area(area)
    , m_scrollTimer(new QTimer(this))
{
    // Without tracking, move events would come only while a button is held, and the focus outline
    // would not follow a hovering pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_scrollTimer->setInterval(100);
    connect(m_scrollTimer, &QTimer::timeout, this, &SymbolViewFrame::onScroll);
    // The grid has no key handler of its own: a key press it ignores travels up through its
    // parents to the area, where this filter picks it up.
    if (m_area)
        m_area->installEventFilter(this);
}

SymbolViewFrame::~SymbolViewFrame() = default;

void SymbolViewFrame::addGroup(const QString& symbols)
{
    const QStringList parts = symbols.split(QLatin1Char(','), Qt::KeepEmptyParts);
    // The gap goes in front of every group but the first, and each group adds at least one symbol
    // row, so the list neither starts nor ends with a gap.
    if (!m_rows.isEmpty())
        m_rows.append(SymbolRow{SymbolRow::Gap, {}});
    for (const QString& part : parts) {
        const QStringList cells = part.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        // A part longer than ten cells wraps: 26 letters become rows of 10, 10 and 6. A new part
        // starts a new row even if the last one is short.
        for (int at = 0; at < cells.size(); at += Columns)
            m_rows.append(SymbolRow{SymbolRow::Symbols, cells.mid(at, Columns)});
    }
}

int SymbolViewFrame::rowHeight(int row) const
{
    return m_rows.at(row).kind == SymbolRow::Gap ? GapHeight : CellSize;
}

bool SymbolViewFrame::isSymbolRow(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).kind == SymbolRow::Symbols;
}

// Adds up the heights above the row, so row 3 with no gap before it starts at 4 + 3 * 34 = 106. A
// row past the end gives the bottom of the last one.
int SymbolViewFrame::bandTop(int row) const
{
    int top = Top;
    for (int r = 0; r < row && r < m_rows.size(); ++r)
        top += rowHeight(r);
    return top;
}

int SymbolViewFrame::rowTop(int row) const
{
    return row <= 0 ? 0 : bandTop(row);
}

QRect SymbolViewFrame::cellRect(const QPoint& cell) const
{
    // One pixel larger than the cell on each side: cell (2, 1) with no gap above gives x 79, y 37
    // and a size of 36 by 36.
    return QRect(Left - 1 + CellSize * cell.x(), bandTop(cell.y()) - 1, CellSize + 2, CellSize + 2);
}

QPoint SymbolViewFrame::cellAt(const QPoint& pos) const
{
    // Truncated toward zero, so the margin left of the first column still hits it.
    const int column = (pos.x() - Left) / CellSize;
    // An x of 351 gives 339 / 34 = 9, the last column; 352 gives 10 and is a miss.
    if (column < 0 || column >= Columns)
        return QPoint(-1, -1);
    int top = Top;
    for (int r = 0; r < m_rows.size(); ++r) {
        const int height = rowHeight(r);
        // Bands don't overlap, so the first match settles it. Column 7 of a row with six cells is
        // a miss, and a point in a gap matches no row and falls out of the loop.
        if (m_rows.at(r).kind == SymbolRow::Symbols && pos.y() >= top && pos.y() < top + CellSize)
            return column < m_rows.at(r).cells.size() ? QPoint(column, r) : QPoint(-1, -1);
        top += height;
    }
    return QPoint(-1, -1);
}

// A symbol listed in two groups, such as §, is found at its earlier place, so a restored selection
// can sit on a different cell from the one clicked.
QPoint SymbolViewFrame::find(const QString& symbol) const
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).kind != SymbolRow::Symbols)
            continue;
        const int c = m_rows.at(r).cells.indexOf(symbol);
        if (c >= 0)
            return QPoint(c, r);
    }
    return QPoint(-1, -1);
}

// setSelected takes any point unchecked, so both the row and the column are tested here before the
// cell is read.
void SymbolViewFrame::chooseSelected()
{
    if (!isSymbolRow(m_selected.y()))
        return;
    const QStringList& cells = m_rows.at(m_selected.y()).cells;
    if (m_selected.x() < 0 || m_selected.x() >= cells.size())
        return;
    // Stored before the signal, so a slot that calls lastSymbol() already gets the new symbol.
    setLastSymbol(cells.at(m_selected.x()));
    emit selectChar(cells.at(m_selected.x()));
}

QSize SymbolViewFrame::sizeHint() const
{
    int height = 2 * Top;
    for (int r = 0; r < m_rows.size(); ++r)
        height += rowHeight(r);
    // The width is ten cells and a margin on both sides: 12 + 10 * 34 + 12 = 364.
    return QSize(364, height);
}

void SymbolViewFrame::onScroll()
{
    // The timer runs for as long as the button is held; a step of 0 means the pointer is level
    // with the area and nothing should move.
    if (m_scrollStep == 0 || !m_area)
        return;
    QScrollBar* bar = m_area->verticalScrollBar();
    bar->setValue(std::clamp(bar->value() + m_scrollStep, 0, bar->maximum()));
}

void SymbolViewFrame::repaintCell(const QPoint& cell)
{
    // Gap rows and rows outside the list are ignored, so callers may pass any cell.
    if (isSymbolRow(cell.y()))
        update(cellRect(cell));
}

// Scrolls no further than needed. With the bar at 0 and an area 430 high, a row at 480 ends at
// 514, so the bar moves to 84.
void SymbolViewFrame::keepRowVisible(int row)
{
    if (!m_area)
        return;
    QScrollBar* bar = m_area->verticalScrollBar();
    const int top = rowTop(row);
    const int value = bar->value();
    if (top < value)
        bar->setValue(top);
    else if (top + CellSize > value + m_area->height())
        bar->setValue(top + CellSize - m_area->height());
}

// Returns true when the key was consumed, even if the focus had nowhere to go; the filter then
// keeps the key from the area, which would otherwise scroll by itself.
bool SymbolViewFrame::handleKey(int key)
{
    if (m_rows.isEmpty())
        return false;
    // The row must exist. An empty row counts as having its last cell at column 0, so the column
    // never turns negative.
    const auto lastCell = [this](int row) { return std::max(0, int(m_rows.at(row).cells.size()) - 1); };
    const auto previousRow = [this](int row) {
        for (int r = row - 1; r >= 0; --r)
            if (isSymbolRow(r))
                return r;
        return -1;
    };
    const auto nextRow = [this](int row) {
        for (int r = row + 1; r < m_rows.size(); ++r)
            if (isSymbolRow(r))
                return r;
        return -1;
    };
    // The move is worked out on a copy, so the old cell is still known when it has to be
    // repainted.
    QPoint to = m_focused;
    switch (key) {
    case Qt::Key_Left:
        // At the left edge the focus wraps to the last cell of the symbol row above, skipping
        // gaps; in the very first cell it stays put.
        if (to.x() > 0) {
            to.rx() -= 1;
        } else {
            const int r = previousRow(to.y());
            if (r >= 0)
                to = QPoint(lastCell(r), r);
        }
        break;
    case Qt::Key_Right:
        if (to.x() < lastCell(to.y())) {
            to.rx() += 1;
        } else {
            const int r = nextRow(to.y());
            if (r >= 0)
                to = QPoint(0, r);
        }
        break;
    case Qt::Key_Up: {
        const int r = previousRow(to.y());
        // The column is cut to the length of the new row: from column 8 into a row of six cells it
        // becomes 5.
        if (r >= 0)
            to = QPoint(std::min(to.x(), lastCell(r)), r);
        break;
    }
    case Qt::Key_Down: {
        const int r = nextRow(to.y());
        if (r >= 0)
            to = QPoint(std::min(to.x(), lastCell(r)), r);
        break;
    }
    case Qt::Key_Space:
        // Both the old and the new selection need a repaint, so the first call must come before
        // m_selected changes.
        repaintCell(m_selected);
        m_selected = m_focused;
        repaintCell(m_selected);
        chooseSelected();
        return true;
    default:
        return false;
    }
    if (to != m_focused) {
        repaintCell(m_focused);
        m_focused = to;
        repaintCell(m_focused);
        keepRowVisible(m_focused.y());
    }
    return true;
}

bool SymbolViewFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Keys that handleKey turns down go on to the area as usual.
    if (watched == m_area && event->type() == QEvent::KeyPress
        && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QFrame::eventFilter(watched, event);
}

void SymbolViewFrame::mousePressEvent(QMouseEvent* event)
{
    // A press alone scrolls nothing; a later move outside the area sets the step that the ticks
    // use.
    m_scrollStep = 0;
    m_scrollTimer->start();
    QFrame::mousePressEvent(event);
}

void SymbolViewFrame::mouseReleaseEvent(QMouseEvent* event)
{
    m_scrollTimer->stop();
    m_scrollStep = 0;
    if (event->button() == Qt::LeftButton) {
        // The pick is made on release, from the cell under the pointer at that moment and not the
        // one pressed. A release in a gap or margin leaves the selection as it was.
        const QPoint cell = cellAt(event->pos());
        if (cell.x() >= 0) {
            repaintCell(m_selected);
            m_selected = cell;
            chooseSelected();
            repaintCell(m_selected);
        }
    }
    QFrame::mouseReleaseEvent(event);
}

void SymbolViewFrame::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The release of the first click has already chosen the cell by now.
    emit accepted();
    QFrame::mouseDoubleClickEvent(event);
}

void SymbolViewFrame::mouseMoveEvent(QMouseEvent* event)
{
    repaintCell(m_focused);
    const QPoint cell = cellAt(event->pos());
    // Over a gap or margin the focus stays on the last cell, so the arrow keys go on from there.
    if (cell.x() >= 0 && cell != m_focused) {
        m_focused = cell;
        repaintCell(m_focused);
    }
    // Held above or below the area, the pointer scrolls it by its distance from the edge.
    m_scrollStep = 0;
    if (m_area) {
        // Compared in screen coordinates because the grid itself moves as it scrolls. A pointer 25
        // pixels above the area gives a step of -25 for each 100 ms tick, so pulling further away
        // scrolls faster.
        const QRect area(m_area->mapToGlobal(QPoint(0, 0)), m_area->size());
        const int y = event->globalPos().y();
        if (y < area.top())
            m_scrollStep = y - area.top();
        else if (y > area.bottom())
            m_scrollStep = y - area.bottom();
    }
    QFrame::mouseMoveEvent(event);
}

void SymbolViewFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const QPalette& pal = palette();
    const QRect exposed = event->rect();
    const QRect contents = contentsRect();
    // Running total of the row heights; it must advance for rows outside the exposed area too, or
    // the rows below would be drawn out of line with cellAt.
    int top = Top;
    for (int r = 0; r < m_rows.size(); ++r) {
        const SymbolRow& row = m_rows.at(r);
        if (row.kind == SymbolRow::Gap) {
            const int y = top + GapHeight / 2;
            if (y >= exposed.top() && y <= exposed.bottom()) {
                // A one-pixel line stays on its row of pixels.
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(QPen(pal.color(QPalette::Shadow), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
                painter.drawLine(contents.left() + 15, y, contents.right() - 15, y);
                painter.setRenderHint(QPainter::Antialiasing, true);
            }
            top += GapHeight;
            continue;
        }
        for (int c = 0; c < row.cells.size(); ++c) {
            // Inset by 2 on each side, the 34 pixel cell leaves a 30 pixel box, whose corner
            // radius comes to 30 / 2 * 0.25 = 3.75.
            const QRect box = QRect(Left + CellSize * c, top, CellSize, CellSize).adjusted(2, 2, -2, -2);
            if (!box.intersects(exposed))
                continue;
            const QPoint cell(c, r);
            // Corner radii: a quarter of half the box.
            const qreal rx = box.width() / 2.0 * 0.25;
            const qreal ry = box.height() / 2.0 * 0.25;
            QColor text = pal.color(QPalette::Text);
            // Tested before the focus, so a cell that is both selected and focused shows the fill
            // without the outline.
            if (cell == m_selected) {
                painter.setPen(pal.color(QPalette::Highlight));
                painter.setBrush(pal.color(QPalette::Highlight));
                painter.drawRoundedRect(box, rx, ry);
                text = pal.color(QPalette::HighlightedText);
            } else if (cell == m_focused) {
                painter.setPen(QPen(pal.color(QPalette::Highlight), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(box, rx, ry);
            }
            painter.setBrush(Qt::NoBrush);
            painter.setPen(text);
            painter.drawText(box, Qt::AlignCenter, row.cells.at(c));
        }
        top += CellSize;
    }
}
