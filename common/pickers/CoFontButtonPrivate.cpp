/*
 * Builds the popup that picks a font family from two lists, the installed families and the user's
 * favourites. Both lists feed one name, m_current: a selection in either updates it, reports it
 * through nameChanged and, a moment later, selects the same name in the other list. With tracking
 * on, hovering over a row reports that row's name without changing m_current. Accepting sends
 * m_current as the last word; rejecting sends the name the popup opened with. Changes to the
 * favourites are stored at once and survive a cancel.
 */
#include "common/pickers/CoFontButtonPrivate.h"

#include "common/pickers/CoFontModel.h"
#include "common/pickers/CoFontTreeViewDelegate.h"
#include "common/pickers/PickerPopupParts.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace CoFontButtonPrivate {

namespace {

// The favourites are stored under this key as one string of family names joined by commas.
const char* const FavoritesKey = "System/CoFontButton";
const int RowHeight = 24;

QString tr(const char* key)
{
    return QCoreApplication::translate("CoFontButtonPrivate::Popup", key);
}

} // namespace

FontsTreeView::FontsTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_delegate(new CoFontTreeViewDelegate(this))
{
    setItemDelegate(m_delegate);
}

void FontsTreeView::setHoverColor(const QColor& color)
{
    m_hoverColor = color;
    m_delegate->setHoverColor(color);
}

void FontsTreeView::setHoverTextColor(const QColor& color)
{
    m_hoverTextColor = color;
    m_delegate->setHoverTextColor(color);
}

CoFontModel* FontsTreeView::fontModel() const
{
    return qobject_cast<CoFontModel*>(model());
}

void FontsTreeView::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(indexAt(event->pos()));
}

void FontsTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

Popup::Popup(int visibleRows, QWidget* parent)
    : CoPopup(parent, Qt::Popup)
{
    setCloseButtonVisible(false);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    m_fontList = new FontsTreeView(content);
    setUpList(m_fontList);
    auto* fonts = new CoFontModel(m_fontList);
    fonts->loadSystemFonts();
    m_fontList->setModel(fonts);
    // Connected after setModel(), because the view gets a new selection model with each model it
    // is given.
    connect(m_fontList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &Popup::onSelectionChanged);
    connect(m_fontList, &FontsTreeView::mouseMoved, this, &Popup::onMouseMoved);
    connect(m_fontList, &FontsTreeView::doubleClicked, this, &Popup::accept);
    layout->addWidget(m_fontList, 1);

    layout->addSpacing(12);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_favoritesLabel = new QLabel(tr("favorites/favorites"), content);
    m_addButton = new CoIconButton(content);
    m_addButton->setText(QStringLiteral("\u25BC  ") + tr("add"));
    m_addButton->setToolTip(tr("favorites/addtofavorites"));
    m_removeButton = new CoIconButton(content);
    m_removeButton->setText(QStringLiteral("\u25B2  ") + tr("remove"));
    m_removeButton->setToolTip(tr("favorites/removefromfavorites"));
    for (CoIconButton* button : {m_addButton, m_removeButton}) {
        button->setStyleSheet(QStringLiteral("CoIconButton { min-height: 18px; } "));
        connect(button, &CoIconButton::clicked, this, &Popup::onFavoriteButtonClicked);
    }
    row->addWidget(m_favoritesLabel);
    row->addStretch();
    row->addWidget(m_addButton);
    row->addWidget(m_removeButton);
    layout->addLayout(row);

    m_favoriteList = new FontsTreeView(content);
    setUpList(m_favoriteList);
    m_favoriteList->setModel(new CoFontModel(m_favoriteList));
    connect(m_favoriteList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Popup::onFavoriteSelectionChanged);
    connect(m_favoriteList, &FontsTreeView::mouseMoved, this, &Popup::onMouseMoved);
    connect(m_favoriteList, &FontsTreeView::doubleClicked, this, &Popup::accept);
    layout->addWidget(m_favoriteList);

    layout->addSpacing(4);
    m_buttonBox = PickerPopupParts::addOkCancelButtons(this, content);
    m_buttonBox->setMouseTracking(true);
    m_buttonBox->installEventFilter(this);
    layout->addWidget(m_buttonBox);

    int available = 100000;
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        available = screen->availableGeometry().height();
    // With 22 rows this asks for 24 * 23 + 32 = 584 pixels plus the button box; a screen with 600
    // available caps it at 584. With no screen found, the 100000 above leaves the wanted height
    // alone.
    content->setMinimumHeight(
        std::min(m_buttonBox->sizeHint().height() + RowHeight * (visibleRows + 1) + 32, available - 16));

    // Needs the font list filled first, since a favourite is kept only if that list has a row for
    // it.
    loadFavorites();
    updateFavoriteHeight();
    setMouseTracking(true);
    installEventFilter(this);
    setContentWidget(content);
}

void Popup::setUpList(FontsTreeView* list)
{
    list->setObjectName(QStringLiteral("fontList"));
    list->setUniformRowHeights(true);
    list->setIndentation(0);
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    list->setMinimumHeight(1);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->header()->hide();
    list->setMouseTracking(true);
    list->installEventFilter(this);
}

void Popup::setCurrentName(const QString& name)
{
    // Three copies with separate lives: m_current follows the selection, m_initial is what
    // reject() restores, and m_lastPreviewed keeps a first preview of the same name silent.
    m_current = m_initial = m_lastPreviewed = name;
}

// Pieces are trimmed, and blank ones or families without a row are dropped: "A, ,B" with only A
// installed keeps A. The stored string stays as it is until the next add or remove writes the
// filtered list back.
void Popup::loadFavorites()
{
    const QStringList parts =
        CoConfigStore::stringValue(QLatin1String(FavoritesKey), QString()).trimmed().split(QLatin1Char(','));
    QStringList kept;
    for (const QString& part : parts) {
        const QString name = part.trimmed();
        if (!name.isEmpty() && m_fontList->fontModel()->indexOf(name).isValid())
            kept << name;
    }
    if (!kept.isEmpty()) {
        m_favoriteList->fontModel()->setFamilies(kept);
        m_favorites = kept;
    }
}

void Popup::updateFavoriteHeight()
{
    // The limit never falls below five rows: 3 favourites allow 24 * 5 + 4 = 124 pixels, 8 allow
    // 196.
    m_favoriteList->setMaximumHeight(RowHeight * std::max(5, int(m_favorites.size())) + 4);
}

void Popup::showEvent(QShowEvent* event)
{
    CoPopup::showEvent(event);
    selectName(m_fontList, m_current);
    selectName(m_favoriteList, m_current);
    updateFavoriteButtons();
    m_fontList->setFocus();
}

// Selects from code without any report: blocked signals keep onSelectionChanged() and
// onFavoriteSelectionChanged() from running, so the two lists cannot trigger each other. An
// unknown name leaves the list with no selection and no current row.
void Popup::selectName(FontsTreeView* list, const QString& name)
{
    const QModelIndex index = list->fontModel()->indexOf(name);
    QItemSelectionModel* selection = list->selectionModel();
    const QSignalBlocker blockList(list);
    const QSignalBlocker blockSelection(selection);
    selection->clearSelection();
    if (index.isValid())
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (index.isValid())
        list->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // The view missed the blocked signals too and would not repaint the changed rows by itself.
    list->viewport()->update();
}

// Exactly one button is enabled, and m_addMode records which, because both clicks arrive at the
// same slot.
void Popup::updateFavoriteButtons()
{
    m_addMode = !m_favorites.contains(m_current);
    m_addButton->setEnabled(m_addMode);
    m_removeButton->setEnabled(!m_addMode);
}

void Popup::preview(const QString& name)
{
    // Many moves within one row give the same name; only the first is reported.
    if (name != m_lastPreviewed) {
        m_lastPreviewed = name;
        emit nameChanged(name);
    }
}

void Popup::onSelectionChanged()
{
    const QString name = m_fontList->currentIndex().data(Qt::UserRole).toString();
    if (name == m_current)
        return;
    m_current = name;
    updateFavoriteButtons();
    // The other list is brought into line after this selection change has finished. The slot reads
    // m_current when it runs, so quick changes in a row settle on the last name.
    QTimer::singleShot(5, this, &Popup::onSelectFavorite);
    preview(m_current);
}

void Popup::onFavoriteSelectionChanged()
{
    const QString name = m_favoriteList->currentIndex().data(Qt::UserRole).toString();
    if (name == m_current)
        return;
    m_current = name;
    updateFavoriteButtons();
    QTimer::singleShot(5, this, &Popup::onSelect);
    preview(m_current);
}

void Popup::onSelectFavorite()
{
    selectName(m_favoriteList, m_current);
}

void Popup::onSelect()
{
    selectName(m_fontList, m_current);
    updateFavoriteButtons();
}

void Popup::onMouseMoved(QModelIndex index)
{
    if (!m_tracking)
        return;
    auto* list = qobject_cast<FontsTreeView*>(sender());
    // Empty space in a list counts as pointing at the current name, which undoes the last hover
    // preview.
    const QString name = (index.isValid() && list) ? index.data(Qt::UserRole).toString() : m_current;
    preview(name);
}

bool Popup::eventFilter(QObject* watched, QEvent* event)
{
    // A move seen here is over a watched widget itself rather than a row, for instance the button
    // box, so a hover preview is undone.
    if (event->type() == QEvent::MouseMove) {
        if (m_tracking)
            preview(m_current);
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return accepts; the keypad's Enter does not.
        if (key->key() == Qt::Key_Return && !(key->modifiers() & Qt::KeypadModifier)) {
            accept();
            return true;
        }
    }
    return CoPopup::eventFilter(watched, event);
}

void Popup::accept()
{
    // Emitted even if the name was just previewed, so the accepted name is reported whatever came
    // before.
    emit nameChanged(m_current);
    CoPopup::accept();
}

void Popup::reject()
{
    m_current = m_initial;
    emit nameChanged(m_initial);
    CoPopup::reject();
}

void Popup::onFavoriteButtonClicked()
{
    if (m_addMode) {
        // The font list's row names the family: one that is not installed has no row, adds an
        // empty piece, and the next load drops it.
        const QModelIndex current = m_fontList->currentIndex();
        const bool chosen = current.isValid() && m_fontList->selectionModel()->isSelected(current);
        m_favorites.append(chosen ? current.data(Qt::UserRole).toString() : QString());
    } else {
        m_favorites.removeOne(m_current);
    }
    // The model reset drops the selection in the favourites list, so the name is selected again
    // below if any favourites remain.
    m_favoriteList->fontModel()->setFamilies(m_favorites);
    CoConfigStore::setValue(QLatin1String(FavoritesKey), m_favorites.join(QLatin1Char(',')));
    if (!m_favorites.isEmpty())
        selectName(m_favoriteList, m_current);
    updateFavoriteButtons();
    updateFavoriteHeight();
}

} // namespace CoFontButtonPrivate
