/*
 * Shows a popup in which the user picks one sticker file, and keeps the choice as a path. The
 * constructor reads the resource folders and hands the category list to the icon column on the
 * left; a click there comes back as a signal that swaps the backdrop, the grid and the name line.
 * Cells, selections and categories share one index, and clicks, painting and name lookup go
 * through the current one. OK and a double click both end in onStickerSelected, which stores the
 * path and closes, while cancel stores nothing.
 */
#include "editor/objectpanels/EditorObjectStickerListPopup.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/shell/AppLog.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageLoader.h"
#include "common/widgets/CoScrollArea.h"
#include "editor/objectpanels/EditorObjectStickerListPopupPrivate.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegExp>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace EditorObjectStickerListPopupPrivate {

namespace {

// Each cell is 80 wide with a gap of 4, which gives the pitch of 84, and one more gap on the left
// makes the width: 5 * 84 + 4 = 424. Change these together with the sizes in updateLayout.
const int kColumns = 5;
const int kPitch = 84;
const int kWidth = 424;
const int kCategoryCell = 72;

// The index of the first prefix the name starts with, ignoring case. A name that matches none gets
// prefixes.size() and so sorts after those that do: with two prefixes the ranks are 0, 1 and 2.
int prefixRank(const QString& name, const QStringList& prefixes)
{
    for (int i = 0; i < prefixes.size(); ++i) {
        if (name.startsWith(prefixes.at(i), Qt::CaseInsensitive))
            return i;
    }
    return prefixes.size();
}

} // namespace

ListWidget::ListWidget(QWidget* parent)
    : QWidget(parent)
    , m_loader(new CoImageLoader(this))
{
    // The wrapper frame's picture shows through the grid.
    QPalette p = palette();
    p.setBrush(QPalette::Window, Qt::transparent);
    setPalette(p);
    setAutoFillBackground(true);
    m_textFont = font();
    m_textFont.setPixelSize(10);
    connect(m_loader, &CoImageLoader::loaded, this, &ListWidget::onImageLoaded);
    updateLayout();
}

// Fills m_categories, m_cells and m_selection in step, one entry per category even when its
// folders hold no stickers, because m_current indexes all three. An earlier selection is lost.
void ListWidget::loadStickers()
{
    m_current = 0;
    m_categories.clear();
    m_cells.clear();
    m_selection.clear();
    m_categories = loadResourceCategories(toResourceUrl(QStringLiteral(":/res/stickers")));
    for (const ResourceCategory& category : qAsConst(m_categories)) {
        QList<QPair<QString, QString>> stickers;
        for (const QString& folder : category.folders) {
            const QFileInfoList files = QDir(folder)
                                            .entryInfoList({QStringLiteral("*.svg"), QStringLiteral("*.webp")},
                                                           QDir::Files, QDir::NoSort);
            QList<QPair<QString, QString>> inFolder;
            for (const QFileInfo& file : files)
                inFolder.append({file.completeBaseName().toLower(), file.filePath()});
            // The folder is listed unsorted, so the order is made here from the lower-case base
            // names. It stays within one folder: the folders themselves follow each other as the
            // category lists them.
            std::stable_sort(inFolder.begin(), inFolder.end(),
                             [](const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
                                 return a.first < b.first;
                             });
            stickers += inFolder;
        }
        if (!category.prefixes.isEmpty()) {
            // Being stable, this second sort moves the preferred prefixes to the front and keeps
            // the order made above among names of equal rank.
            std::stable_sort(stickers.begin(), stickers.end(),
                             [&](const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
                                 return prefixRank(a.first, category.prefixes) <
                                        prefixRank(b.first, category.prefixes);
                             });
        }
        QList<StickerCell> cells;
        // Sticker 7 goes to row 7 / 5 = 1 and column 7 % 5 = 2. Cells are thus stored row by row,
        // which updateLayout relies on.
        for (int j = 0; j < stickers.size(); ++j) {
            StickerCell cell;
            cell.row = j / kColumns;
            cell.column = j % kColumns;
            cell.name = stickers.at(j).first;
            cell.path = stickers.at(j).second;
            cells.append(cell);
        }
        m_cells.append(cells);
        m_selection.append(-1);
    }
    updateLayout();
}

QString ListWidget::displayNamePattern() const
{
    if (m_current < 0 || m_current >= m_categories.size())
        return QString();
    return m_categories.at(m_current).properties.value(QStringLiteral("displayname"));
}

QList<StickerCell> ListWidget::cells() const
{
    return validCategory() ? m_cells.at(m_current) : QList<StickerCell>();
}

int ListWidget::selection() const
{
    return validCategory() ? m_selection.at(m_current) : -1;
}

QString ListWidget::selectedPath() const
{
    const int selected = selection();
    if (selected < 0 || selected >= m_cells.at(m_current).size())
        return QString();
    return m_cells.at(m_current).at(selected).path;
}

QSize ListWidget::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(kWidth + margins.left() + margins.right(),
                 m_contentRect.height() + margins.top() + margins.bottom());
}

// An unknown id leaves the current category as it is. Each category keeps its own selection, so
// going back to one shows its earlier choice again.
void ListWidget::setCategory(const QString& categoryId)
{
    for (int i = 0; i < m_categories.size(); ++i) {
        if (m_categories.at(i).name == categoryId) {
            m_current = i;
            updateLayout();
            return;
        }
    }
}

// Runs for the OK button and, delayed, for a double click. Without a selection it sends an empty
// path, and the popup still closes.
void ListWidget::accept()
{
    emit stickerSelected(selectedPath());
}

void ListWidget::reject()
{
    if (!validCategory())
        return;
    m_selection[m_current] = -1;
    update();
}

// The image may belong to a category that was left while it was loading; then no cell matches and
// nothing is repainted.
void ListWidget::onImageLoaded(QString path)
{
    if (!validCategory())
        return;
    for (const StickerCell& cell : qAsConst(m_cells.at(m_current))) {
        if (cell.path == path) {
            update(cell.imageRect);
            return;
        }
    }
}

// Places the current category's cells and sets the widget's height to fit them. Outside testing
// mode sticker 7, in row 1 and column 2, gets its cell at x 172, y 88 and its image at 180, 96.
// With two rows the content is 172 high: 88 + 80 plus 4 below.
void ListWidget::updateLayout()
{
    QRect bounds(0, 0, kWidth, 4);
    if (validCategory()) {
        const int lineHeight = QFontMetrics(m_textFont).height();
        const bool testing = isTestingMode();
        int y = 4;
        int previousRow = 0;
        for (StickerCell& cell : m_cells[m_current]) {
            // y moves on once per change of row, so the cells have to come in row order. In
            // testing mode a row is two text lines taller, to hold the file name.
            if (cell.row != previousRow)
                y += kPitch + (testing ? 2 * lineHeight : 0);
            previousRow = cell.row;
            const int x = kPitch * cell.column;
            cell.cellRect = QRect(x + 4, y, 80, 80);
            cell.imageRect = QRect(x + 12, y + 8, 64, 64);
            if (testing)
                cell.cellRect.setBottom(cell.cellRect.bottom() + 2 * lineHeight);
            bounds = bounds.united(cell.cellRect);
        }
    }
    m_contentRect = bounds.adjusted(0, 0, 0, 4);
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

// Positions in the 4 pixel gaps belong to no cell and give -1, as does a missing category; callers
// may therefore index m_selection once the result is 0 or more.
int ListWidget::cellAt(const QPoint& pos) const
{
    if (!validCategory())
        return -1;
    const QList<StickerCell>& cells = m_cells.at(m_current);
    for (int i = 0; i < cells.size(); ++i) {
        if (cells.at(i).cellRect.contains(pos))
            return i;
    }
    return -1;
}

void ListWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const int index = cellAt(event->pos());
    if (index < 0)
        return;
    m_selection[m_current] = index;
    update();
    emit stickerChanged(m_cells.at(m_current).at(index).path);
}

void ListWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    const int index = cellAt(event->pos());
    if (index < 0)
        return;
    m_selection[m_current] = index;
    update();
    // The delay leaves time for the new highlight to be painted before the popup closes. accept
    // reads the selection when the timer fires, and the timer is dropped if the widget is
    // destroyed first.
    QTimer::singleShot(300, this, &ListWidget::accept);
}

void ListWidget::paintEvent(QPaintEvent* event)
{
    if (!validCategory())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // The image is asked for in device pixels to stay sharp: at a ratio of 2 that is 128 by 128
    // for the 64 pixel square.
    const int side = int(64 * ::devicePixelRatio(this));
    const QSize request(side, side);
    const QList<StickerCell>& cells = m_cells.at(m_current);
    const int selected = m_selection.at(m_current);
    for (int i = 0; i < cells.size(); ++i) {
        const StickerCell& cell = cells.at(i);
        // Cells outside the repainted area are skipped before load, so painting does not request
        // stickers that are scrolled out of view.
        if (!cell.cellRect.intersects(event->rect()))
            continue;
        if (i == selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(210, 210, 210));
            painter.drawRoundedRect(cell.cellRect, 4, 4);
        }
        const QImage thumbnail = m_loader->load(cell.path, request, 1, true);
        if (!thumbnail.isNull()) {
            QSizeF size = thumbnail.size();
            size.scale(cell.imageRect.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), size);
            target.moveCenter(QRectF(cell.imageRect).center());
            painter.drawImage(target, thumbnail);
        }
        if (isTestingMode()) {
            painter.setPen(QColor(0, 0, 0, 128));
            painter.setFont(m_textFont);
            const QRect strip(cell.imageRect.left(), cell.imageRect.bottom() + 1, cell.imageRect.width(),
                              cell.cellRect.bottom() - cell.imageRect.bottom());
            painter.drawText(strip, Qt::AlignCenter | Qt::TextWrapAnywhere, cell.name);
        }
    }
}

void ListWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

CategoryWidget::CategoryWidget(QWidget* parent)
    : QFrame(parent)
{
}

// Selects the first category without sending a signal; the caller uses emitCategorySelected for
// that. A category without an icon gets an empty cell that can still be clicked.
void CategoryWidget::setCategories(const QList<ResourceCategory>& categories)
{
    m_entries.clear();
    for (const ResourceCategory& category : categories) {
        Entry entry;
        entry.categoryId = category.name;
        const QString icon = category.properties.value(QStringLiteral("icon"));
        if (!icon.isEmpty())
            entry.icon = ResourcePicture::pixmap(toResourceUrl(category.basePath + QLatin1Char('/') + icon));
        const QString background = category.properties.value(QStringLiteral("background"));
        if (!background.isEmpty())
            entry.categoryBackground = toResourceUrl(category.basePath + QLatin1Char('/') + background);
        m_entries.append(entry);
    }
    m_current = 0;
    setFixedHeight(sizeHint().height());
    update();
}

void CategoryWidget::setCurrentIndex(int index)
{
    m_current = index;
    update();
}

QRect CategoryWidget::cellRect(int index) const
{
    const QMargins margins = contentsMargins();
    return QRect(margins.left() + (index % 2) * kCategoryCell, margins.top() + (index / 2) * kCategoryCell,
                 kCategoryCell, kCategoryCell);
}

void CategoryWidget::emitCategorySelected()
{
    if (m_current >= 0 && m_current < m_entries.size())
        emit categorySelected(m_entries.at(m_current).categoryId, m_entries.at(m_current).categoryBackground);
}

QSize CategoryWidget::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int rows = (m_entries.size() + 1) / 2;
    return QSize(2 * kCategoryCell + margins.left() + margins.right(),
                 rows * kCategoryCell + margins.top() + margins.bottom());
}

void CategoryWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    for (int i = 0; i < m_entries.size(); ++i) {
        if (cellRect(i).contains(event->pos())) {
            // A click on the current category sends nothing, so the grid keeps its scroll
            // position.
            if (i != m_current) {
                m_current = i;
                update();
                emitCategorySelected();
            }
            return;
        }
    }
}

void CategoryWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    for (int i = 0; i < m_entries.size(); ++i) {
        const QRect cell = cellRect(i);
        if (!cell.intersects(event->rect()))
            continue;
        if (i == m_current) {
            painter.setPen(Qt::NoPen);
            painter.fillRect(cell, QColor(0, 204, 255));
        }
        if (!m_entries.at(i).icon.isNull())
            painter.drawPixmap(QRect(cell.topLeft() + QPoint(4, 4), QSize(64, 64)), m_entries.at(i).icon);
    }
}

WrapperFrame::WrapperFrame(QWidget* parent)
    : QFrame(parent)
{
}

// Does not repaint by itself; setPattern does, so the picture is to be set first.
void WrapperFrame::setPicture(const QPixmap& picture)
{
    m_picture = picture;
}

void WrapperFrame::setPattern(const QBrush& brush)
{
    m_pattern = brush;
    update();
}

// The picture is scaled to the frame's width and centred vertically: 800 by 400 in a 424 wide
// frame becomes 212 high. One taller than the frame is cut evenly at top and bottom. Without a
// picture the pattern is left out too.
void WrapperFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF frame = rect();
    const double height = frame.width() * double(m_picture.height()) / double(m_picture.width());
    QRectF target(0, 0, frame.width(), height);
    target.moveCenter(QPointF(target.center().x(), frame.center().y()));
    painter.drawPixmap(target, m_picture, QRectF(m_picture.rect()));
    painter.fillRect(frame, m_pattern);
}

} // namespace EditorObjectStickerListPopupPrivate

using namespace EditorObjectStickerListPopupPrivate;

EditorObjectStickerListPopup::EditorObjectStickerListPopup(QWidget* parent)
    : CoPopup(parent, Qt::Popup)
{
    setCloseButtonVisible(false);
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    layout->addLayout(row);

    auto* categoryArea = new CoScrollArea(Qt::Vertical, content);
    m_categories = new CategoryWidget;
    // A namespaced class is matched by its name with "::" written as "--".
    m_categories->setStyleSheet(
        QStringLiteral("EditorObjectStickerListPopupPrivate--CategoryWidget { background-color: #d2d2d2; }"));
    m_categories->setFixedWidth(144);
    categoryArea->setWidget(m_categories);
    categoryArea->setFixedWidth(144);
    row->addWidget(categoryArea);

    m_wrapper = new WrapperFrame(content);
    auto* wrapperLayout = new QVBoxLayout(m_wrapper);
    wrapperLayout->setContentsMargins(0, 0, 0, 0);
    m_listArea = new CoScrollArea(Qt::Vertical, m_wrapper);
    m_listArea->setFixedHeight(508);
    m_list = new ListWidget;
    m_list->imageLoader()->setLimit(120);
    m_listArea->setWidget(m_list);
    wrapperLayout->addWidget(m_listArea);
    row->addWidget(m_wrapper, 1);

    auto* bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    m_name = new QLabel(bottom);
    m_name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    bottomLayout->addWidget(m_name, 1);
    auto* ok = new CoIconButton(QStringLiteral("common_apply"), bottom);
    ok->setObjectName(QStringLiteral("ok"));
    ok->useApplyColorSet();
    ok->setText(tr("ok"));
    bottomLayout->addWidget(ok);
    auto* cancel = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->useBoxColorSet();
    cancel->setText(tr("cancel"));
    bottomLayout->addWidget(cancel);
    layout->addWidget(bottom);
    setContentWidget(content);

    // OK goes through the list, which knows the selected path; cancel goes straight to the popup
    // and leaves m_sticker alone.
    connect(ok, &CoIconButton::clicked, m_list, &ListWidget::accept);
    connect(cancel, &CoIconButton::clicked, this, &EditorObjectStickerListPopup::reject);
    connect(m_categories, &CategoryWidget::categorySelected, this, &EditorObjectStickerListPopup::onCategoryChanged);
    connect(m_list, &ListWidget::stickerSelected, this, &EditorObjectStickerListPopup::onStickerSelected);
    connect(m_list, &ListWidget::stickerChanged, this, &EditorObjectStickerListPopup::onStickerChanged);
    // Needs the connections above: load announces the first category by signal, and
    // onCategoryChanged fills the view from it.
    load();
}

// A popup that is shown again still holds the last choice, and cancelling does not remove it, so
// clear it before showing.
void EditorObjectStickerListPopup::clearSticker()
{
    m_sticker.clear();
}

// The stickers are read once, so the call from showEvent after the constructor's returns at once.
// The list has to load first, since the icon column is filled from its categories.
void EditorObjectStickerListPopup::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_list->loadStickers();
    m_categories->setCategories(m_list->categories());
    m_categories->setCurrentIndex(0);
    m_categories->emitCategorySelected();
}

void EditorObjectStickerListPopup::showEvent(QShowEvent* event)
{
    CoPopup::showEvent(event);
    load();
}

void EditorObjectStickerListPopup::onCategoryChanged(QString category, QString background)
{
    m_wrapper->setPicture(background.isEmpty() ? QPixmap() : ResourcePicture::pixmap(background));
    QBrush pattern(ResourcePicture::pixmap(themeImagePath(QStringLiteral("store_bg_pattern.png"))));
    const double ratio = ::devicePixelRatio(this);
    // Scaled down so that one pixel of the pattern covers one device pixel: at a ratio of 2 the
    // factor is 0.5.
    pattern.setTransform(QTransform::fromScale(1.0 / ratio, 1.0 / ratio));
    m_wrapper->setPattern(pattern);
    m_list->setCategory(category);
    m_listArea->ensureVisible(0, 0, 50, 50);
    updateStickerName(m_list->selectedPath());
}

void EditorObjectStickerListPopup::onStickerChanged(QString sticker)
{
    updateStickerName(sticker);
}

void EditorObjectStickerListPopup::onStickerSelected(QString sticker)
{
    // Stored before close, because the caller reads it once the popup has closed.
    m_sticker = sticker;
    close();
}

// Applies the category's pattern to the file name, extension included, and shows its first group
// with a capital and with dots and hyphens as spaces. With the pattern [0-9]+_(.+)\.svg the file
// 01_happy-cat.svg is shown as Happy cat. No pattern, no match or no group leaves the line blank.
void EditorObjectStickerListPopup::updateStickerName(const QString& sticker)
{
    QString text;
    const QString pattern = m_list->displayNamePattern();
    if (!sticker.isEmpty() && !pattern.isEmpty()) {
        QRegExp expression(pattern, Qt::CaseSensitive, QRegExp::RegExp);
        if (expression.indexIn(QFileInfo(sticker).fileName()) >= 0 && expression.matchedLength() > 0 &&
            expression.captureCount() >= 1) {
            text = expression.cap(1);
            if (!text.isEmpty())
                text[0] = text.at(0).toUpper();
            text.replace(QLatin1Char('.'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
        }
    }
    m_name->setText(text);
}
