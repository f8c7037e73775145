/*
 * Moves filters between a catalogue list and an ordered favourites list. m_favorites is the
 * result, m_allRows and m_favoriteRows map ids to row widgets, and the check state of the row
 * buttons is the selection. Catalogue rows are built once and merely hidden while their filter is
 * a favourite, whereas favourite rows are created and deleted as needed. An edit changes
 * m_favorites and the rows together, then updateButtons() recomputes labels and enabled states
 * from scratch. Scrolling to a changed row goes through the queued updateScroll signal.
 */
#include "editor/shell/sidemenu/EditorFavoritesDialog.h"

#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Dynamic property holding the filter id on a row button, so that code given only the button can
// find its row.
const char* const SlotId = "_slotId";
// Set on catalogue buttons only; eventFilter() takes a button without it for a favourite row.
const char* const SlotType = "_slotType";

} // namespace

// Creates the labels and buttons of both sides before the first updateButtons(), which uses them
// without null checks. The favourites side has no rows until setFavorites() runs.
EditorFavoritesDialog::EditorFavoritesDialog(const SideMenuEntryList& entries, QWidget* parent)
    : QDialog(parent)
    , m_entries(entries)
{
    setWindowTitle(tr("favorites/editfavorites"));
    auto* layout = new QHBoxLayout(this);

    // Left: every filter that is not a favourite.
    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    auto* leftHeader = new QHBoxLayout;
    m_allCount = new QLabel(this);
    m_allSelection = new QLabel(this);
    leftHeader->addWidget(m_allCount);
    leftHeader->addStretch(1);
    leftHeader->addWidget(m_allSelection, 0, Qt::AlignRight);
    left->addLayout(leftHeader);
    left->addWidget(buildList(&m_allScroll, &m_allLayout), 1);
    auto* leftButtons = new QHBoxLayout;
    m_allAll = new QPushButton(QStringLiteral("All"), this);
    m_allAll->setToolTip(tr("cmd/selectall"));
    m_allNone = new QPushButton(QStringLiteral("None"), this);
    m_allNone->setToolTip(tr("cmd/selectnone"));
    leftButtons->addWidget(m_allAll);
    leftButtons->addWidget(m_allNone);
    leftButtons->addStretch(1);
    left->addLayout(leftButtons);
    auto* hint = new QLabel(tr("msg/dclicktoadd"), this);
    hint->setProperty("_fontSize", QStringLiteral("semi-small"));
    left->addWidget(hint);
    layout->addLayout(left);

    // Middle: Add and Remove.
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    m_add = new QPushButton(QCoreApplication::translate("EditorFavoritesDialog", "add") + QStringLiteral(" >>"), this);
    m_add->setToolTip(tr("favorites/addtofavorites"));
    m_add->setEnabled(false);
    middle->addWidget(m_add);
    middle->addSpacing(14);
    m_remove = new QPushButton(QStringLiteral("<< ") + QCoreApplication::translate("EditorFavoritesDialog", "remove"), this);
    m_remove->setToolTip(tr("favorites/removefromfavorites"));
    m_remove->setEnabled(false);
    middle->addWidget(m_remove);
    middle->addStretch(1);
    layout->addLayout(middle);

    // Right: the favourites in their order.
    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    auto* rightHeader = new QHBoxLayout;
    m_favCount = new QLabel(this);
    m_favSelection = new QLabel(this);
    rightHeader->addWidget(m_favCount);
    rightHeader->addStretch(1);
    rightHeader->addWidget(m_favSelection, 0, Qt::AlignRight);
    right->addLayout(rightHeader);
    right->addWidget(buildList(&m_favScroll, &m_favLayout), 1);
    auto* rightButtons = new QHBoxLayout;
    m_up = new QPushButton(QString::fromUtf8("\u25B2"), this);
    m_up->setEnabled(false);
    m_down = new QPushButton(QString::fromUtf8("\u25BC"), this);
    m_down->setEnabled(false);
    m_sort = new QPushButton(tr("sort/sort"), this);
    m_favAll = new QPushButton(QStringLiteral("All"), this);
    m_favAll->setToolTip(tr("cmd/selectall"));
    m_favNone = new QPushButton(QStringLiteral("None"), this);
    m_favNone->setToolTip(tr("cmd/selectnone"));
    rightButtons->addWidget(m_up);
    rightButtons->addWidget(m_down);
    rightButtons->addWidget(m_sort);
    rightButtons->addStretch(1);
    rightButtons->addWidget(m_favAll);
    rightButtons->addWidget(m_favNone);
    right->addLayout(rightButtons);
    // Keeps the rows level with the hint on the left.
    right->addWidget(new QLabel(this));
    layout->addLayout(right);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(m_buttonBox->button(QDialogButtonBox::Ok), &QAbstractButton::clicked, this,
            &EditorFavoritesDialog::onButtonClicked);
    connect(m_buttonBox->button(QDialogButtonBox::Cancel), &QAbstractButton::clicked, this, &QDialog::reject);
    layout->addWidget(m_buttonBox);

    connect(m_add, &QAbstractButton::clicked, this, &EditorFavoritesDialog::onAdd);
    connect(m_remove, &QAbstractButton::clicked, this, &EditorFavoritesDialog::onRemove);
    connect(m_up, &QAbstractButton::clicked, this, &EditorFavoritesDialog::onUp);
    connect(m_down, &QAbstractButton::clicked, this, &EditorFavoritesDialog::onDown);
    connect(m_sort, &QAbstractButton::clicked, this, &EditorFavoritesDialog::onSort);
    // The four buttons share one slot, which tells them apart by sender().
    for (QPushButton* b : {m_allAll, m_allNone, m_favAll, m_favNone})
        connect(b, &QAbstractButton::clicked, this, &EditorFavoritesDialog::onCheckButtonClicked);

    for (const SideMenuEntry& entry : m_entries) {
        // A header also gets its row in the layout here, but comes back without a button and so
        // never enters m_allRows. Code that walks the map can therefore use row.button unchecked.
        const Row row = createRow(m_allLayout, entry);
        // A repeated catalogue id keeps its first row, as the favourites menu does.
        if (!row.button || m_allRows.contains(entry.id)) {
            continue;
        }
        m_allRows.insert(entry.id, row);
        row.button->setProperty(SlotType, QStringLiteral("original"));
        connect(row.button, &QAbstractButton::clicked, this, &EditorFavoritesDialog::onOrgButtonClicked);
        // Double clicks on the row are handled in eventFilter(); single clicks only toggle the
        // button and refresh the counts.
        row.button->installEventFilter(this);
        WheelEventEater::instance()->attach(row.button);
    }

    updateButtons();
    // Queued, so the slot runs once control is back in the event loop. A row created just before
    // the signal can then be laid out first; a direct call would scroll to geometry that is not
    // set yet.
    connect(this, &EditorFavoritesDialog::updateScroll, this, &EditorFavoritesDialog::onUpdateScroll,
            Qt::QueuedConnection);
}

EditorFavoritesDialog::~EditorFavoritesDialog() = default;

// Creates one scrollable list and hands back its scroll area and row layout through the two
// pointers. The layout ends in a stretch that pushes the rows to the top, and createRow() relies
// on that stretch staying the last item.
QWidget* EditorFavoritesDialog::buildList(CoScrollArea** scroll, QVBoxLayout** rows)
{
    *scroll = new CoScrollArea(Qt::Vertical, this);
    (*scroll)->setWidgetResizable(true);
    (*scroll)->setProperty("box", true);
    (*scroll)->setMinimumSize(300, 380);
    auto* inner = new QFrame;
    inner->setStyleSheet(QStringLiteral("QFrame { background: transparent; }"));
    *rows = new QVBoxLayout(inner);
    (*rows)->setContentsMargins(4, 4, 4, 4);
    (*rows)->setSpacing(0);
    (*rows)->addStretch(1);
    (*scroll)->setWidget(inner);
    return *scroll;
}

// Adds a row at the end of the list. A header gets a label and leaves Row::button null; any other
// entry gets a checkable button carrying its id. Signals and the event filter are left to the
// caller, because the two lists connect different slots.
EditorFavoritesDialog::Row EditorFavoritesDialog::createRow(QVBoxLayout* layout, const SideMenuEntry& entry)
{
    Row row;
    row.frame = new QFrame(layout->parentWidget());
    row.frame->setObjectName(QStringLiteral("row"));
    // Taken before the insertion: a count of 1 means that only the stretch is there, so a header
    // in that place gets no separator line above it.
    const bool first = layout->count() <= 1;
    // Inserts just before the trailing stretch. With two rows and the stretch the count is 3, so
    // the new row goes to index 2 and the stretch moves to 3.
    layout->insertWidget(layout->count() - 1, row.frame);
    if (entry.isHeader) {
        auto* v = new QVBoxLayout(row.frame);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        if (!first) {
            auto* line = new QFrame(row.frame);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::HLine);
            v->addWidget(line);
        }
        auto* label = new QLabel(entry.title, row.frame);
        label->setMinimumHeight(30);
        v->addWidget(label);
        return row;
    }
    auto* h = new QHBoxLayout(row.frame);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    row.button = new CoIconButton(entry.iconName, row.frame);
    row.button->setObjectName(QStringLiteral("titleButton"));
    row.button->setProperty(SlotId, entry.id);
    row.button->setText(entry.title);
    row.button->setMinimumHeight(30);
    row.button->setHoverEffect(false);
    row.button->setStyleSheet(QStringLiteral("text-align:left; border: none;"));
    row.button->setCheckable(true);
    h->addWidget(row.button, 1, Qt::AlignVCenter);
    return row;
}

CoIconButton* EditorFavoritesDialog::allRowButton(const QString& id) const
{
    return m_allRows.value(id).button;
}

CoIconButton* EditorFavoritesDialog::favoriteRowButton(const QString& id) const
{
    return m_favoriteRows.value(id).button;
}

// Reads the order back from the layout rather than from m_favorites, so it shows what is on
// screen. The trailing stretch has no widget and is skipped.
QStringList EditorFavoritesDialog::favoriteRowOrder() const
{
    QStringList order;
    for (int i = 0; i < m_favLayout->count(); ++i) {
        QWidget* w = m_favLayout->itemAt(i)->widget();
        if (!w)
            continue;
        for (auto it = m_favoriteRows.constBegin(); it != m_favoriteRows.constEnd(); ++it) {
            if (it->frame == w)
                order << it.key();
        }
    }
    return order;
}

// Only adds rows, so it expects a dialog without favourite rows. Duplicates are dropped for
// catalogue ids only: with "a" known and "x" unknown, the list a, x, a, x becomes a, x, x.
void EditorFavoritesDialog::setFavorites(const QStringList& ids)
{
    // An id repeated in the setting keeps its first place only: one filter, one row.
    m_favorites.clear();
    for (const QString& id : ids) {
        if (m_allRows.contains(id) && m_favorites.contains(id))
            continue;
        m_favorites << id;
    }
    buildFavoriteRows();
    updateButtons();
}

// Copies id, icon and title from the catalogue button, so the id must have an entry in m_allRows;
// both callers check this first. The row goes to the end of the layout, which means that calls
// must come in the order of m_favorites.
EditorFavoritesDialog::Row EditorFavoritesDialog::makeFavoriteRow(const QString& id)
{
    const Row source = m_allRows.value(id);
    SideMenuEntry entry;
    entry.id = source.button->property(SlotId).toString();
    entry.iconName = source.button->iconName();
    entry.title = source.button->text();
    const Row row = createRow(m_favLayout, entry);
    connect(row.button, &QAbstractButton::clicked, this, &EditorFavoritesDialog::onFavoritesButtonClicked);
    row.button->installEventFilter(this);
    WheelEventEater::instance()->attach(row.button);
    m_favoriteRows.insert(id, row);
    return row;
}

// Creates the rows for a freshly set list. Ids unknown to the catalogue stay in m_favorites but
// get no row, which is why other methods test a looked-up row for null.
void EditorFavoritesDialog::buildFavoriteRows()
{
    for (const QString& id : qAsConst(m_favorites)) {
        const Row source = m_allRows.value(id);
        if (!source.button || m_favoriteRows.contains(id))
            continue;
        source.frame->hide();
        // A hidden row must not stay checked, or it would come back selected without the user
        // having chosen it.
        source.button->setChecked(false);
        makeFavoriteRow(id);
    }
}

// Appends the id to m_favorites and its row to the layout, so both keep the same order. Does
// nothing for an unknown id or one that already has a row. The caller must call updateButtons()
// afterwards.
void EditorFavoritesDialog::addFavorite(const QString& id)
{
    const Row source = m_allRows.value(id);
    if (!source.frame || !source.button || m_favoriteRows.contains(id))
        return;
    m_favorites << id;
    source.button->setChecked(false);
    source.frame->hide();
    // The new row starts out checked, so filters just added can be moved with Up or Down at once.
    makeFavoriteRow(id).button->setChecked(true);
}

// Undoes addFavorite(): drops the row, shows the catalogue row again and leaves it checked, so
// that Add would take it straight back. Returns false for an id without a row, which then stays in
// m_favorites.
bool EditorFavoritesDialog::removeFavorite(const QString& id)
{
    const Row row = m_favoriteRows.value(id);
    if (!row.button)
        return false;
    m_favLayout->removeWidget(row.frame);
    row.frame->hide();
    // Deletion has to wait: on a double click this runs inside the event filter of the very button
    // that belongs to the frame.
    row.frame->deleteLater();
    const Row source = m_allRows.value(id);
    if (source.frame) {
        source.frame->show();
        source.button->setChecked(true);
    }
    m_favorites.removeOne(id);
    m_favoriteRows.remove(id);
    return true;
}

// setChecked() does not emit clicked, so no slot runs here and the caller must refresh the buttons
// itself.
void EditorFavoritesDialog::unselectAll(bool favoritesList)
{
    const QMap<QString, Row>& rows = favoritesList ? m_favoriteRows : m_allRows;
    for (const Row& row : rows)
        row.button->setChecked(false);
}

// A left double click moves the filter to the other list. Every double click on a watched button
// is swallowed, also with another mouse button, so the button does not take it as one more press.
bool EditorFavoritesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return QDialog::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
        const QString id = watched->property(SlotId).toString();
        if (!id.isEmpty()) {
            // The first click of the pair has already toggled the row. Clearing both lists leaves
            // just the moved filter selected afterwards.
            unselectAll(false);
            unselectAll(true);
            if (watched->property(SlotType).toString() == QLatin1String("original")) {
                addFavorite(id);
                emit updateScroll(m_favorites.size() - 1);
            } else {
                removeFavorite(id);
            }
            updateButtons();
        }
    }
    return true;
}

// m_favorites is kept current by each edit, so there is nothing to collect before accepting. It
// holds the edits after a cancel as well; only the dialog result tells the two apart.
void EditorFavoritesDialog::onButtonClicked()
{
    accept();
}

void EditorFavoritesDialog::onAdd()
{
    // Clears the old selection on the right, so that afterwards just the filters added now are
    // checked there.
    unselectAll(true);
    // Catalogue order, not the order of selection.
    for (const SideMenuEntry& entry : qAsConst(m_entries)) {
        if (entry.isHeader)
            continue;
        const Row row = m_allRows.value(entry.id);
        // isHidden() reports an explicit hide(), unlike isVisible(), which is also false for each
        // row while the dialog itself is not shown.
        if (row.button && !row.frame->isHidden() && row.button->isChecked())
            addFavorite(entry.id);
    }
    emit updateScroll(m_favorites.size() - 1);
    updateButtons();
}

void EditorFavoritesDialog::onRemove()
{
    unselectAll(false);
    // Works on a copy, because removeFavorite() takes ids out of m_favorites during the loop.
    const QStringList ids = m_favorites;
    for (const QString& id : ids) {
        const Row row = m_favoriteRows.value(id);
        if (row.button && row.button->isChecked())
            removeFavorite(id);
    }
    updateButtons();
}

// Moves the checked favourites as one block and closes gaps between them. In a, b, c, d, e with b
// and d checked, first is 1 and a, c, e remain: Up inserts at 0 and gives b, d, a, c, e; Down
// inserts at 2 and gives a, c, b, d, e.
void EditorFavoritesDialog::moveSelected(bool up)
{
    QStringList picked;
    int first = -1;
    for (int i = 0; i < m_favorites.size(); ++i) {
        const Row row = m_favoriteRows.value(m_favorites.at(i));
        if (row.button && row.button->isChecked() && !picked.contains(m_favorites.at(i))) {
            if (first < 0)
                first = i;
            picked << m_favorites.at(i);
        }
    }
    if (picked.isEmpty())
        return;
    // Runs backwards so that a removal does not shift the indexes still to be visited.
    for (int i = m_favorites.size() - 1; i >= 0; --i) {
        if (picked.contains(m_favorites.at(i)))
            m_favorites.removeAt(i);
    }
    // Nothing before first was picked, so that index still holds after the removal. The qMin keeps
    // Down within the shortened list: with a and c picked from a, b, c only b remains, and the
    // block goes to index 1.
    const int at = up ? qMax(first - 1, 0) : qMin(first + 1, int(m_favorites.size()));
    for (int k = 0; k < picked.size(); ++k)
        m_favorites.insert(at + k, picked.at(k));
    placeFavoriteRows();
    updateButtons();
    emit updateScroll(at);
}

void EditorFavoritesDialog::onUp()
{
    moveSelected(true);
}

void EditorFavoritesDialog::onDown()
{
    moveSelected(false);
}

// Brings the layout into the order of m_favorites. Taking a widget out of a layout neither hides
// nor deletes it, so the rows keep their check state. Rows already placed fill the indexes below
// position, and the stretch stays last.
void EditorFavoritesDialog::placeFavoriteRows()
{
    // Rows stand in list order; ids without a row take no place in the layout.
    int position = 0;
    for (const QString& id : qAsConst(m_favorites)) {
        const Row row = m_favoriteRows.value(id);
        if (!row.frame)
            continue;
        m_favLayout->removeWidget(row.frame);
        m_favLayout->insertWidget(position++, row.frame);
    }
}

void EditorFavoritesDialog::onSort()
{
    // Only ids with a row are ordered, by their titles in UTF-16 code units; ids without a
    // row keep their places, so the comparison is a strict ordering over what it sorts.
    QStringList rowed;
    // Indexes in m_favorites that hold an id with a row. For Zoom, an unknown id and Blur they are
    // 0 and 2, so sorting gives Blur, the unknown id, Zoom.
    QList<int> places;
    for (int i = 0; i < m_favorites.size(); ++i) {
        if (m_favoriteRows.contains(m_favorites.at(i))) {
            rowed << m_favorites.at(i);
            places << i;
        }
    }
    // Favourites with equal titles keep their present order. Capitals come before small letters,
    // so "Zoom" precedes "blur".
    std::stable_sort(rowed.begin(), rowed.end(), [this](const QString& a, const QString& b) {
        return m_favoriteRows.value(a).button->text() < m_favoriteRows.value(b).button->text();
    });
    for (int k = 0; k < places.size(); ++k)
        m_favorites[places.at(k)] = rowed.at(k);
    placeFavoriteRows();
    updateButtons();
}

// Depends on sender(), so it has to be reached through a signal; a plain call changes no row.
// Hidden catalogue rows are left alone, as those filters are already favourites.
void EditorFavoritesDialog::onCheckButtonClicked()
{
    QObject* s = sender();
    if (s == m_allAll || s == m_allNone) {
        for (const Row& row : qAsConst(m_allRows)) {
            if (!row.frame->isHidden())
                row.button->setChecked(s == m_allAll);
        }
    } else if (s == m_favAll || s == m_favNone) {
        for (const Row& row : qAsConst(m_favoriteRows))
            row.button->setChecked(s == m_favAll);
    }
    updateButtons();
}

// pos is an index into m_favorites. It is clamped because the list may have changed between the
// emit and this queued call, and an id without a row causes no scrolling.
void EditorFavoritesDialog::onUpdateScroll(int pos)
{
    if (m_favorites.isEmpty())
        return;
    pos = qBound(0, pos, int(m_favorites.size()) - 1);
    const Row row = m_favoriteRows.value(m_favorites.at(pos));
    if (row.frame)
        m_favScroll->ensureWidgetVisible(row.frame, 50, 50);
}

// The button has already toggled itself when clicked arrives, so only the counts need refreshing.
void EditorFavoritesDialog::onOrgButtonClicked()
{
    updateButtons();
}

void EditorFavoritesDialog::onFavoritesButtonClicked()
{
    updateButtons();
}

// Must run after every change to the lists or to a check state made in code. Catalogue filters
// count as available while they have no favourite row: 10 filters with 3 of them as favourites
// give 7.
void EditorFavoritesDialog::updateButtons()
{
    int available = 0;
    int availableSelected = 0;
    for (const Row& row : qAsConst(m_allRows)) {
        const QString id = row.button->property(SlotId).toString();
        if (m_favoriteRows.contains(id))
            continue;
        ++available;
        if (!row.frame->isHidden() && row.button->isChecked())
            ++availableSelected;
    }
    const int favorites = m_favorites.size();
    int selected = 0;
    int first = -1;
    int last = -1;
    for (int i = 0; i < favorites; ++i) {
        const Row row = m_favoriteRows.value(m_favorites.at(i));
        if (row.button && row.button->isChecked()) {
            ++selected;
            if (first < 0)
                first = i;
            last = i;
        }
    }
    m_add->setEnabled(availableSelected > 0);
    m_remove->setEnabled(selected > 0);
    // Up is off when the selection is already one block at the top. With rows 0 and 1 checked,
    // last is 1 and equals selected - 1; with rows 0 and 2 it stays on, since moving closes the
    // gap.
    m_up->setEnabled(selected > 0 && !(first == 0 && last == selected - 1));
    // The same test at the bottom: of 5 favourites with rows 3 and 4 checked, last is 4 and first
    // is 5 - 2, so Down is off.
    m_down->setEnabled(selected > 0 && !(last == favorites - 1 && first == favorites - selected));
    m_sort->setEnabled(favorites > 1);
    m_allCount->setText(tr("filter/filters") + QStringLiteral(" (%1)").arg(available));
    m_favCount->setText(tr("favorites/favorites") + QStringLiteral(" (%1)").arg(favorites));
    m_allSelection->setText(tr("label/selected.multi") + QStringLiteral(" (%1)").arg(availableSelected));
    m_allSelection->setVisible(availableSelected > 0);
    m_favSelection->setText(tr("label/selected.multi") + QStringLiteral(" (%1)").arg(selected));
    m_favSelection->setVisible(selected > 0);
    m_allAll->setEnabled(available > 0 && availableSelected < available);
    m_allNone->setEnabled(available > 0 && availableSelected > 0);
    m_favAll->setEnabled(favorites > 0 && selected < favorites);
    m_favNone->setEnabled(favorites > 0 && selected > 0);
}
