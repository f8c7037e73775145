/*
 * Keeps a short list of favourite gradients and previews the selected one in the owner. The list
 * widget parses the stored text into items when it is built. The control buttons send it numbered
 * commands, and a command that changes the list also selects a row and writes the whole list back
 * to the store. A selection travels as an item pointer to the popup, which turns it into a typed
 * colour signal. The owner's own gradient is handed in as the candidate: it decides whether Add is
 * enabled and is what Cancel sends back.
 */
#include "common/pickers/CoGradientFavoritesPopup.h"

#include "common/pickers/CoGradientData.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace CoGradientFavoritesPopupPrivate {

namespace {

// Mode 1 of the list loads and saves under the first key, mode 2 under the second. Favourites
// already stored are found by these exact names.
const char* const DuoKey = "Favorites/GradientDuo";
const char* const PolyKey = "Favorites/GradientPoly";

// Compares the stops alone, position by position and exactly. QGradient's own comparison would
// also look at type, spread and end points, which say nothing about whether two ramps are the same
// favourite.
bool sameStops(const QGradient& a, const QGradient& b)
{
    const QGradientStops sa = a.stops();
    const QGradientStops sb = b.stops();
    if (sa.size() != sb.size())
        return false;
    for (int i = 0; i < sa.size(); ++i) {
        if (sa.at(i).first != sb.at(i).first || sa.at(i).second != sb.at(i).second)
            return false;
    }
    return true;
}

// A stop list "pos,rgba,pos,rgba..."; the number of distinct stops kept, -1 when the field count is odd.
int readStops(const QString& text, QGradient* gradient)
{
    // Splitting an empty text still yields one empty field, so an empty list has an odd count and
    // ends here with -1.
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() % 2 != 0)
        return -1;
    QGradientStops stops;
    for (int i = 0; i + 1 < fields.size(); i += 2) {
        const double position = fields.at(i).toDouble();
        // NaN fails both comparisons and is dropped with the others outside 0..1.
        if (!(position >= 0.0 && position <= 1.0))
            continue;
        // The colour is a decimal 32-bit ARGB number. A field that is no number converts to 0, so
        // the stop stays, as transparent black.
        stops.append({position, QColor::fromRgba(fields.at(i + 1).toUInt())});
    }
    gradient->setStops(stops);
    // Stops at one position replace each other, so count what the gradient kept.
    return gradient->stops().size();
}

// The counterpart of readStops. A ramp from opaque black to opaque white becomes
// "0,4278190080,1,4294967295"; the alpha travels inside the colour number.
QString stopsText(const QGradient& gradient)
{
    QStringList parts;
    const QGradientStops stops = gradient.stops();
    for (const QGradientStop& stop : stops)
        parts << QStringLiteral("%1,%2").arg(stop.first).arg(stop.second.rgba());
    return parts.join(QLatin1Char(','));
}

} // namespace

// Copies just the fields that the type uses; the others keep what the target held before. Check
// type before reading a colour or a ramp. The copy constructor goes through here too, so a new
// field has to be added here or copies lose it.
ListItem& ListItem::operator=(const ListItem& other)
{
    type = other.type;
    if (type == 1) {
        color0 = other.color0;
        color1 = other.color1;
    } else if (type == 2) {
        colorGradient = other.colorGradient;
        opacityGradient = other.opacityGradient;
    }
    return *this;
}

// Looks only at the fields that belong to the type, since the others may hold leftovers from an
// earlier assignment. Two items of type 0 are equal.
bool ListItem::operator==(const ListItem& other) const
{
    if (type != other.type)
        return false;
    if (type == 1)
        return color0 == other.color0 && color1 == other.color1;
    if (type == 2)
        return sameStops(colorGradient, other.colorGradient) && sameStops(opacityGradient, other.opacityGradient);
    return true;
}

// Reads "rgba,rgba|rgba,rgba". A part with fewer than two fields is skipped, and fields after the
// second are ignored.
QList<ListItem> parseDuoFavorites(const QString& text, int maxCount)
{
    QList<ListItem> items;
    if (text.isEmpty())
        return items;
    const QStringList parts = text.split(QLatin1Char('|'));
    for (const QString& part : parts) {
        const QStringList fields = part.split(QLatin1Char(','));
        if (fields.size() < 2)
            continue;
        ListItem item;
        item.type = 1;
        item.color0 = QColor::fromRgba(fields.at(0).toUInt());
        item.color1 = QColor::fromRgba(fields.at(1).toUInt());
        items.append(item);
    }
    // Surplus entries go from the end, so the first maxCount favourites in stored order survive.
    while (items.size() > maxCount)
        items.removeLast();
    return items;
}

// Reads entries of the form "colour stops:opacity stops", parted by "|". An entry needs exactly
// one colon and at least two stops on both sides, otherwise it is skipped as a whole.
QList<ListItem> parsePolyFavorites(const QString& text, int maxCount)
{
    QList<ListItem> items;
    if (text.isEmpty())
        return items;
    const QStringList parts = text.split(QLatin1Char('|'));
    for (const QString& part : parts) {
        const QStringList pieces = part.split(QLatin1Char(':'));
        if (pieces.size() != 2)
            continue;
        ListItem item;
        item.type = 2;
        // The counts, not stops(): a QGradient without stops answers black to white.
        if (readStops(pieces.at(0), &item.colorGradient) < 2 || readStops(pieces.at(1), &item.opacityGradient) < 2)
            continue;
        items.append(item);
    }
    while (items.size() > maxCount)
        items.removeLast();
    return items;
}

QString formatFavorites(const QList<ListItem>& items)
{
    // An empty list is written as "|" and not as an empty text. Both parsers read it back as no
    // favourites: it splits into two empty parts, and neither has enough fields or pieces to count
    // as an entry.
    if (items.isEmpty())
        return QStringLiteral("|");
    QStringList parts;
    for (const ListItem& item : items) {
        if (item.type == 1)
            parts << QStringLiteral("%1,%2").arg(item.color0.rgba()).arg(item.color1.rgba());
        else
            parts << stopsText(item.colorGradient) + QLatin1Char(':') + stopsText(item.opacityGradient);
    }
    return parts.join(QLatin1Char('|'));
}

// ---- ListControlWidget ----

ListControlWidget::ListControlWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Builds one button, puts it in the row and wires it to the shared slot. With stretches of 1,
    // 1, 1 and 3, Add gets three of the six shares of the width.
    const auto make = [this, layout](const char* icon, int stretch) {
        auto* button = new CoIconButton(QString::fromLatin1(icon), this);
        button->useBoxColorSet();
        layout->addWidget(button, stretch);
        connect(button, &CoIconButton::clicked, this, &ListControlWidget::onButtonClicked);
        return button;
    };
    m_up = make("common_itemup", 1);
    m_down = make("common_itemdn", 1);
    m_delete = make("common_delete", 1);
    m_add = make("common_add", 3);
    for (CoIconButton* button : {m_up, m_down, m_delete})
        button->setStyleSheet(QStringLiteral("CoIconButton { qproperty-iconPosition: iconTop; }"));
    m_delete->setToolTip(tr("favorites/removefromfavorites"));
    m_add->setText(tr("add"));
    m_add->setToolTip(tr("favorites/addtofavorites"));
}

// Tells the buttons apart by sender(), so it has an effect only when run by one of their signals.
// The numbers sent are a contract with ListWidget::onControlButtonClicked: 1 up, 2 down, 3 delete,
// 4 add.
void ListControlWidget::onButtonClicked()
{
    const QObject* s = sender();
    if (s == m_up)
        emit buttonClicked(1);
    else if (s == m_down)
        emit buttonClicked(2);
    else if (s == m_delete)
        emit buttonClicked(3);
    else if (s == m_add)
        emit buttonClicked(4);
}

// ---- ListWidget ----

ListWidget::ListWidget(ListControlWidget* controls, int mode, int minimumHeight, QWidget* parent)
    : QWidget(parent)
    , m_controls(controls)
    , m_mode(mode)
    , m_minimumHeight(minimumHeight)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    setPalette(pal);
    setAutoFillBackground(true);
    m_emptyLabel = new QLabel(tr("status/empty"), this);
    m_emptyLabel->setAlignment(Qt::AlignCenter);

    // Any other mode leaves the list empty, and saveFavorites then writes nothing either.
    if (m_mode == 1)
        m_items = parseDuoFavorites(CoConfigStore::stringValue(QString::fromLatin1(DuoKey)), MaxCount);
    else if (m_mode == 2)
        m_items = parsePolyFavorites(CoConfigStore::stringValue(QString::fromLatin1(PolyKey)), MaxCount);

    // Puts the up, down and delete buttons into their disabled state. The signal this emits
    // reaches nobody yet, as the popup connects after construction.
    setCurrentIndex(-1, false);
    // The height follows the number of rows, so it has to be set again wherever an item is added
    // or removed.
    setFixedHeight(sizeHint().height());
    if (m_controls)
        connect(m_controls, &ListControlWidget::buttonClicked, this, &ListWidget::onControlButtonClicked);
    updateEmptyLabel();
}

ListWidget::~ListWidget() = default;

int ListWidget::rowTop(int index) const
{
    return contentsRect().top() + Inset + RowHeight * index;
}

// The 16 is the inset above and below the rows. With a minimum of 168, five rows need 156 and the
// widget stays at 168; six rows need 184 and it outgrows the popup's view, which is 168 high.
QSize ListWidget::sizeHint() const
{
    return QSize(206, std::max(16 + RowHeight * int(m_items.size()), m_minimumHeight));
}

// Selects a row, or clears the selection for an index outside the list. It signals even when the
// index is unchanged, so clicking the selected row previews it again.
void ListWidget::setCurrentIndex(int index, bool doubleClick)
{
    m_currentIndex = index;
    update();
    if (index >= 0 && index < m_items.size()) {
        if (m_controls) {
            m_controls->upButton()->setEnabled(index > 0);
            m_controls->downButton()->setEnabled(index < m_items.size() - 1);
            m_controls->deleteButton()->setEnabled(true);
        }
        if (m_items.at(index).type != 0)
            m_previewed = true;
        // The pointer leads into m_items and holds only until the list changes, so a receiver must
        // use or copy the item at once.
        emit selectionChanged(&m_items[index], doubleClick);
    } else {
        m_currentIndex = -1;
        if (m_controls) {
            m_controls->upButton()->setEnabled(false);
            m_controls->downButton()->setEnabled(false);
            m_controls->deleteButton()->setEnabled(false);
        }
        emit selectionChanged(nullptr, doubleClick);
    }
}

// Remembers the owner's gradient and selects the first favourite equal to it. That selection is
// signalled like a click, so the owner is sent the gradient it has just passed in. Without a match
// the selection stays as it was.
void ListWidget::setCandidate(const ListItem& candidate)
{
    m_candidate = candidate;
    int match = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i) == m_candidate) {
            match = i;
            break;
        }
    }
    // Selecting the favourite in use previews what the owner already shows.
    if (match >= 0) {
        setCurrentIndex(match, false);
        m_previewed = false;
    }
    updateAddButton();
}

// A call for the other kind is ignored, which lets the popup forward both setters without checking
// its kind.
void ListWidget::setDuoColors(const QColor& color0, const QColor& color1)
{
    if (m_mode != 1)
        return;
    ListItem item;
    item.type = 1;
    item.color0 = color0;
    item.color1 = color1;
    setCandidate(item);
}

void ListWidget::setPolyGradients(const QGradient& colorGradient, const QGradient& opacityGradient)
{
    if (m_mode != 2)
        return;
    ListItem item;
    item.type = 2;
    item.colorGradient = colorGradient;
    item.opacityGradient = opacityGradient;
    setCandidate(item);
}

void ListWidget::updateAddButton()
{
    if (!m_controls)
        return;
    bool found = false;
    for (const ListItem& item : qAsConst(m_items))
        found = found || item == m_candidate;
    // Add needs a candidate, one that is not yet in the list, and a free place below MaxCount.
    m_controls->addButton()->setEnabled(m_candidate.type != 0 && !found && m_items.size() < MaxCount);
}

void ListWidget::updateEmptyLabel()
{
    m_emptyLabel->setVisible(m_items.isEmpty());
    // The label takes its final size first, because the centring below uses its width and height.
    m_emptyLabel->adjustSize();
    const QRect r = rect();
    m_emptyLabel->move(r.center().x() - m_emptyLabel->width() / 2, r.center().y() - m_emptyLabel->height() / 2);
}

void ListWidget::saveFavorites()
{
    if (m_mode == 1)
        CoConfigStore::setValue(QString::fromLatin1(DuoKey), formatFavorites(m_items));
    else if (m_mode == 2)
        CoConfigStore::setValue(QString::fromLatin1(PolyKey), formatFavorites(m_items));
}

// Carries out the button numbers sent by ListControlWidget. A change to the list is saved at once,
// so Cancel in the popup restores the owner's gradient but does not undo edits to the favourites.
void ListWidget::onControlButtonClicked(int type)
{
    if (type == 1 || type == 2) {
        const int from = m_currentIndex;
        const int to = type == 1 ? from - 1 : from + 1;
        // Covers a missing selection as well as moves past either end: Up on row 0 gives a target
        // of -1 and nothing happens.
        if (from < 0 || from >= m_items.size() || to < 0 || to >= m_items.size())
            return;
        m_items.swapItemsAt(from, to);
        // The selection follows the moved item, and the up and down buttons are set for its new
        // row. This comes before the scroll request, which reads the current index.
        setCurrentIndex(to, false);
        saveFavorites();
        onScrollRequested();
    } else if (type == 3) {
        if (m_currentIndex >= 0 && m_currentIndex < m_items.size())
            m_items.removeAt(m_currentIndex);
        // After a removal the same index means the next item. Deleting row 0 of three keeps 0;
        // deleting row 2 of three falls back to 1; deleting the sole item gives -1, which clears
        // the selection.
        setCurrentIndex(m_currentIndex < m_items.size() ? m_currentIndex : int(m_items.size()) - 1, false);
        setFixedHeight(sizeHint().height());
        // A deletion can make Add available again, by freeing a place or by removing the copy of
        // the candidate.
        updateAddButton();
        saveFavorites();
        onScrollRequested();
        updateEmptyLabel();
    } else if (type == 4) {
        // Duplicates are not tested here; updateAddButton keeps them out by disabling the button.
        if (m_candidate.type == 0 || m_items.size() >= MaxCount)
            return;
        m_items.append(m_candidate);
        setCurrentIndex(m_items.size() - 1, false);
        if (m_controls)
            m_controls->addButton()->setEnabled(false);
        // The widget grows before the scroll request, since the new row lies in the added height.
        setFixedHeight(sizeHint().height());
        saveFavorites();
        onScrollRequested();
        updateEmptyLabel();
    }
}

void ListWidget::onScrollRequested()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_items.size())
        return;
    // Passes the row's top as the point and one row height as the vertical margin, so that the
    // whole row is brought into view. Row 3 gives y = 28 * 3 + 8 = 92.
    emit scrollRequested(0, RowHeight * m_currentIndex + Inset, 190, RowHeight);
}

// Paints just the rows that touch the exposed area. With the rows starting at y = 8, an exposed
// strip from 64 to 91 gives 56 / 28 = 2 for first and 84 / 28 = 3 for last, so row 2 alone is
// drawn.
void ListWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect inner = contentsRect().adjusted(Inset, Inset, -Inset, -Inset);
    const int exposedTop = event->rect().top() - inner.top();
    // QRect::bottom() is the last pixel inside the rectangle, so one is added to get the end of
    // the strip.
    const int exposedBottom = event->rect().bottom() + 1 - inner.top();
    const int first = std::max(0, int(std::floor(exposedTop / double(RowHeight))));
    const int last = std::min(int(m_items.size()), int(std::ceil(exposedBottom / double(RowHeight))));
    const QPen outline(QColor(128, 128, 128), 1.0);
    const QBrush checker(transparencyPatternPixmap());
    // The checker goes underneath so that translucent colours show as such. The outline is a
    // separate pass without a brush, so it does not paint over the fill.
    const auto fillThenOutline = [&](const QRectF& r, const QBrush& brush) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(checker);
        painter.drawRect(r);
        painter.setBrush(brush);
        painter.drawRect(r);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    };
    const int L = inner.left();
    // Leaves 4 pixels free on both sides. At a width of 206 without margins, W is 182: the duo bar
    // spans L + 4 to L + 134, its swatches start at L + 142 and L + 166, and the last one ends at
    // L + 186, just where a poly bar ends.
    const int W = inner.width() - 8;
    for (int i = first; i < last; ++i) {
        const int T = inner.top() + RowHeight * i;
        if (i == m_currentIndex)
            painter.fillRect(QRect(inner.left(), T, inner.width(), RowHeight), QColor(0, 204, 255));
        const ListItem& item = m_items.at(i);
        if (item.type == 1) {
            const QRectF bar(L + 4, T + 4, W - 52, 20);
            QLinearGradient g(bar.topLeft(), bar.bottomRight());
            // The stops at 0.2 and 0.8 leave both ends of the bar in a plain colour, with the
            // blend in between.
            g.setColorAt(0.2, item.color0);
            g.setColorAt(0.8, item.color1);
            fillThenOutline(bar, QBrush(g));
            fillThenOutline(QRectF(L + W - 40, T + 4, 20, 20), item.color0);
            fillThenOutline(QRectF(L + W - 16, T + 4, 20, 20), item.color1);
        } else if (item.type == 2) {
            const QRectF bar(L + 4, T + 4, W, 20);
            // A favourite stores just its two ramps, so the other settings, apart from type and
            // angle, stay as a new CoGradientData has them.
            CoGradientData data;
            data.setEnabled(true);
            data.setType(2);
            data.setAngle(270);
            data.setPolyGradients(item.colorGradient, item.opacityGradient);
            fillThenOutline(bar, data.toBrush(bar));
        }
    }
}

// With an inset of 8, y = 35 gives row 0 and y = 36 gives row 1. The result can lie past the last
// item, so callers check it against the list.
int ListWidget::rowAt(int y) const
{
    // Truncated toward zero: the inset above the first row still answers row 0.
    return (y - Inset) / RowHeight;
}

void ListWidget::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->pos().y());
    // A click below the last row leaves the selection as it is.
    if (row < 0 || row >= m_items.size())
        return;
    event->accept();
    setCurrentIndex(row, false);
}

// Qt delivers a plain press before the double click, so the row is normally selected already.
// Selecting it again with the flag set is what makes the popup accept.
void ListWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = rowAt(event->pos().y());
    if (row < 0 || row >= m_items.size())
        return;
    event->accept();
    setCurrentIndex(row, true);
}

void ListWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateEmptyLabel();
}

void ListWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Brings a row that was selected before showing into view. With this as the context object,
    // the call is dropped if the widget is destroyed first.
    QTimer::singleShot(100, this, &ListWidget::onScrollRequested);
}

} // namespace CoGradientFavoritesPopupPrivate

using namespace CoGradientFavoritesPopupPrivate;

// Plain pointers to widgets; deleting this struct does not delete them.
struct CoGradientFavoritesPopup::Private {
    CoScrollArea* scrollArea = nullptr;
    ListWidget* list = nullptr;
    ListControlWidget* controls = nullptr;
};

// The controls are created before the list, because the list's constructor connects to them and
// sets their enabled state.
CoGradientFavoritesPopup::CoGradientFavoritesPopup(int kind, QWidget* parent)
    : CoPopup(parent, Qt::Popup)
    , d(new Private)
{
    setCloseButtonVisible(false);
    auto* content = new QWidget(this);
    d->controls = new ListControlWidget(content);
    // Kinds and modes are numbered differently: kind 0 is mode 1, kind 2 is mode 2, and other
    // kinds become mode 0.
    const int mode = kind == 0 ? 1 : kind == 2 ? 2 : 0;
    d->list = new ListWidget(d->controls, mode, 168);
    d->scrollArea = new CoScrollArea(Qt::Vertical, content);
    d->scrollArea->setWidget(d->list);
    d->scrollArea->setFixedHeight(168);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->scrollArea);
    auto* bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    layout->addWidget(bottom);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(1);
    // Moves the controls from their first parent, content, into the bottom frame.
    d->controls->setParent(bottom);
    bottomLayout->addWidget(d->controls);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addLayout(buttons);
    auto* ok = new CoIconButton(QStringLiteral("common_apply"), bottom);
    ok->setObjectName(QStringLiteral("ok"));
    ok->useApplyColorSet();
    ok->setText(tr("ok"));
    auto* cancel = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->useBoxColorSet();
    cancel->setText(tr("cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &CoIconButton::clicked, this, &CoPopup::accept);
    connect(cancel, &CoIconButton::clicked, this, &CoPopup::reject);
    setContentWidget(content);

    // OK and Cancel reach these slots by way of CoPopup's accept and reject.
    connect(this, &CoPopup::accepted, this, &CoGradientFavoritesPopup::onAccepted);
    connect(this, &CoPopup::rejected, this, &CoGradientFavoritesPopup::onRejected);
    connect(d->list, &ListWidget::selectionChanged, this, &CoGradientFavoritesPopup::onSelectionChanged);
    connect(d->list, &ListWidget::scrollRequested, this, &CoGradientFavoritesPopup::onScrollRequested);
}

// Defined here, where Private is complete, as unique_ptr needs the full type to delete it.
CoGradientFavoritesPopup::~CoGradientFavoritesPopup() = default;

ListWidget* CoGradientFavoritesPopup::listWidget() const
{
    return d->list;
}

ListControlWidget* CoGradientFavoritesPopup::controls() const
{
    return d->controls;
}

QWidget* CoGradientFavoritesPopup::scrollArea() const
{
    return d->scrollArea;
}

// The colours passed in become what Cancel restores, so a later call replaces that value.
void CoGradientFavoritesPopup::setDuoColors(const QColor& color0, const QColor& color1)
{
    d->list->setDuoColors(color0, color1);
}

void CoGradientFavoritesPopup::setPolyGradients(const QGradient& colorGradient, const QGradient& opacityGradient)
{
    d->list->setPolyGradients(colorGradient, opacityGradient);
}

// Nothing is left to do: the selection has already reached the owner as a preview, and the list is
// saved as it changes.
void CoGradientFavoritesPopup::onAccepted()
{
}

void CoGradientFavoritesPopup::onRejected()
{
    ListWidget* list = d->list;
    const int index = list->currentIndex();
    const bool selected = index >= 0 && index < list->count();
    // With nothing selected the owner may still show a favourite previewed and then deleted,
    // so the candidate goes back whenever something other than it was shown.
    if (selected ? list->item(index) != list->candidate() : list->hasPreviewed()) {
        // The copy gives onSelectionChanged a non-const item, and keeps the value steady if the
        // owner sets a new candidate while handling the signal. A candidate of type 0 sends
        // nothing.
        ListItem candidate = list->candidate();
        onSelectionChanged(&candidate, false);
    }
}

// The item must point to a ListItem or be null. Null, sent when the selection is cleared, emits no
// colour, so the owner keeps showing the last preview.
void CoGradientFavoritesPopup::onSelectionChanged(void* item, bool doubleClick)
{
    const auto* entry = static_cast<const ListItem*>(item);
    if (entry && entry->type == 1)
        emit duoColorChanged(entry->color0, entry->color1);
    else if (entry && entry->type == 2)
        emit polyGradientsChanged(entry->colorGradient, entry->opacityGradient);
    // Accepting comes after the colour signal, so the owner has the gradient before the popup
    // reports acceptance.
    if (doubleClick)
        accept();
}

void CoGradientFavoritesPopup::onScrollRequested(int x, int y, int xmargin, int ymargin)
{
    d->scrollArea->ensureVisible(x, y, xmargin, ymargin);
}
