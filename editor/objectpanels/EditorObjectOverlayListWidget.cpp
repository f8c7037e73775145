/*
 * Shows one picture list per overlay category with a checkable button for each, and reports the
 * chosen picture through fileSelected. The constructor makes the lists first and then fills them
 * in addCategory from the category folders, so a button id, a list and its entries share one
 * index. The checked button is the record of the current category, which currentCategory,
 * currentFilePath and updateListVisibility read. A single delegate paints all the lists and picks
 * its way of drawing from the category name that each entry carries as its data.
 */
#include "editor/objectpanels/EditorObjectOverlayListWidget.h"

#include "common/pickers/ResourceCategory.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoImageLoader.h"
#include "editor/pageparts/EditorFilmDirtItemDelegate.h"
#include "editor/pageparts/EditorFilmWidget.h"
#include "editor/objects/ObjectTables.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A resource category of this name is not a list of pictures: addCategory takes its properties as
// thumbnail scales, keyed by picture name.
const QString ThumbnailScale = QStringLiteral("ThumbnailScale");

// Texture thumbnails are a detail of the texture: its picture at this many times the cell.
constexpr int TextureZoom = 8;

// Turns a file's name into a readable title: "paper_a-01" becomes "Paper A01". The marks are
// replaced only in the text after the first letter, so one at the very start of the name stays as
// it is.
QString overlayTitle(const QString& name)
{
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() +
           name.mid(1).replace(QLatin1String("_a-"), QLatin1String(" A")).replace(QLatin1String("_b-"), QLatin1String(" B"));
}

} // namespace

// ---- delegate ----

EditorObjectOverlayListWidget::ListItemDelegate::ListItemDelegate(QObject* parent)
    : CoImageListFileItemDelegate(QStringList(), parent)
    , m_ownLoader(new CoImageLoader(this))
{
    setAspectMode(0);
    setEmptyItemImage(themeImagePath(QStringLiteral("overlay_none.png")));
    // fillWithTile draws nothing while its tile is missing, so a finished load is passed on as the
    // delegate's own imageLoaded signal, which tells listeners that the cell can now be drawn.
    connect(m_ownLoader, &CoImageLoader::loaded, this, [this](QString filePath) { onImageLoaded(filePath); });
}

void EditorObjectOverlayListWidget::ListItemDelegate::onImageLoaded(const QString& filePath)
{
    emit imageLoaded(filePath);
}

// Replaces the whole map held for the category. patternScale reads only the one stored under
// "pattern".
void EditorObjectOverlayListWidget::ListItemDelegate::setThumbnailScales(const QString& category,
                                                                        const QMap<QString, QString>& scales)
{
    m_scales.insert(category, scales);
}

// The key is the file name in lower case without its last suffix, so "Dots.Big.png" is looked up
// as "dots.big" and a key stored with capitals is not found. A text of "2.5" gives 2.5 and "5000"
// is capped at 1000, while "0", "-1", "nan" or "abc" give 1.
double EditorObjectOverlayListWidget::ListItemDelegate::patternScale(const QString& filePath) const
{
    const QString key = QFileInfo(filePath).completeBaseName().toLower();
    const QString text = m_scales.value(QStringLiteral("pattern")).value(key).trimmed();
    if (text.isEmpty())
        return 1.0;
    // A value that is no positive number draws the tile at its own size.
    bool ok = false;
    const double s = text.toDouble(&ok);
    return ok && std::isfinite(s) && s > 0 ? std::min(s, 1000.0) : 1.0;
}

// Fills the cell with the repeated picture. size is the cell in pixels and rect the same cell in
// painter units, so the brush is scaled by their ratio: with size 200, rect 100 and scale 1 the
// factor is 0.5, and a tile 80 pixels wide covers 40 units.
void EditorObjectOverlayListWidget::ListItemDelegate::fillWithTile(QPainter* painter, const QString& path,
                                                                   const QSize& size, const QRect& rect,
                                                                   bool centred, double scale)
{
    const QImage tile = m_ownLoader->load(path, size, 1, true);
    // The size check also keeps the two divisions below from dividing by zero.
    if (tile.isNull() || size.isEmpty())
        return;
    const double sx = scale * rect.width() / size.width();
    const double sy = scale * rect.height() / size.height();
    QTransform transform;
    // The transforms apply from left to right: the tile's middle goes to the origin, is scaled
    // there and then moves to the middle of the cell. Scaling first would shift the tile off
    // centre. Without centring, a tile corner sits on the cell's top left corner.
    if (centred) {
        transform = QTransform::fromTranslate(-tile.width() / 2.0, -tile.height() / 2.0) *
                    QTransform::fromScale(sx, sy) * QTransform::fromTranslate(QRectF(rect).center().x(),
                                                                             QRectF(rect).center().y());
    } else {
        transform = QTransform::fromScale(sx, sy) * QTransform::fromTranslate(rect.left(), rect.top());
    }
    QBrush brush(tile);
    brush.setTransform(transform);
    painter->fillRect(rect, brush);
}

// Chooses the drawing by the category name that listCategoryFolder put into the entry's data. A
// name without a branch here, such as "overlay", is left to the base class.
void EditorObjectOverlayListWidget::ListItemDelegate::drawImage(QPainter* painter, const QString& filePath,
                                                                const QVariant& data, const QSize& size,
                                                                const QRect& rect)
{
    const QString category = data.toString();
    if (category == QLatin1String("dirt")) {
        if (filePath.isEmpty()) {
            painter->drawImage(QRectF(rect), m_emptyItemImage);
            return;
        }
        const QImage loaded = loadImage(filePath, size);
        if (!loaded.isNull())
            painter->drawImage(QRectF(rect), EditorFilmDirtItemDelegate::toneThumbnail(loaded, false));
    } else if (category == QLatin1String("texture")) {
        if (filePath.isEmpty()) {
            painter->drawImage(QRectF(rect), m_emptyItemImage);
            return;
        }
        const QImage loaded = loadImage(filePath, QSize(size.width() * TextureZoom, size.height() * TextureZoom));
        if (loaded.isNull())
            return;
        // The source is an eighth of the picture in each direction: a loaded 800 x 600 picture
        // gives its top left 100 x 75. The lower limit of 1 matters for tiny pictures, where a
        // width of 3 would round to 0 and leave nothing to draw.
        const QSize corner(std::max(1, qRound(loaded.width() / double(TextureZoom))),
                           std::max(1, qRound(loaded.height() / double(TextureZoom))));
        painter->drawImage(QRectF(rect), loaded, QRectF(QPointF(0, 0), QSizeF(corner)));
    } else if (category == QLatin1String("mask")) {
        // A mask entry is its ".ini" file, which cannot be drawn itself. The picture is sought
        // beside it under the same base name, first ".png", then ".jpg", and with neither present
        // the ".svg" is used.
        const QFileInfo file(filePath);
        const QString stem = file.path() + QLatin1Char('/') + file.completeBaseName();
        for (const char* suffix : {".png", ".jpg"}) {
            const QString picture = stem + QLatin1String(suffix);
            if (QFileInfo(picture).isFile()) {
                CoImageListFileItemDelegate::paint(painter, picture, data, size, rect, false);
                return;
            }
        }
        // Until the loader delivers the rendered SVG the cell stays empty.
        fillWithTile(painter, stem + QStringLiteral(".svg"), size, rect, false, 1.0);
    } else if (category == QLatin1String("pattern")) {
        fillWithTile(painter, filePath, size, rect, true, patternScale(filePath));
    } else {
        CoImageListFileItemDelegate::paint(painter, filePath, data, size, rect, false);
    }
}

void EditorObjectOverlayListWidget::ListItemDelegate::paint(QPainter* painter, const QString& filePath,
                                                            const QVariant& data, const QSize& pixelSize,
                                                            const QRect& target, bool selected)
{
    // The thumbnail looks the same whether or not its entry is selected.
    Q_UNUSED(selected)
    drawImage(painter, filePath, data, pixelSize, target);
}

// ---- widget ----

EditorObjectOverlayListWidget::EditorObjectOverlayListWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* left = new QVBoxLayout;
    m_buttonGrid = new QGridLayout;
    m_buttonGrid->setContentsMargins(8, 8, 8, 8);
    m_buttonGrid->setSpacing(6);
    left->addLayout(m_buttonGrid);
    left->addStretch(1);
    layout->addLayout(left, 0);

    m_buttons = new QButtonGroup(this);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    layout->addLayout(right, 1);

    m_delegate = new ListItemDelegate(this);

    // The order of this table sets the index used everywhere: m_lists.at(i), m_categories.at(i)
    // and button id i all belong to row i. Reordering or skipping a row in only one of the two
    // loops would pair a button with the wrong list.
    const QVector<ObjectTables::OverlayCategory>& rows = ObjectTables::overlayCategories();
    for (const ObjectTables::OverlayCategory& row : rows) {
        auto* list = new CoImageListWidget(this);
        list->setItemSize(QSize(row.itemSize, row.itemSize));
        list->setImageSize(QSize(0, 0));
        list->setColumnCount(row.columns);
        list->setHoverFreezeOnClick(false);
        list->setCategoryHeaders(true, false);
        list->setHoverPreview(false);
        list->setItemDelegate(m_delegate);
        right->addWidget(list, 1);
        // Lists start hidden, and updateListVisibility shows the one whose button is checked, on
        // the first select or button click.
        list->hide();
        connect(list, &CoImageListWidget::fileSelected, this, &EditorObjectOverlayListWidget::onFileSelected);
        m_lists.append(list);
    }
    // Every list adopts the delegate it is given; the one delegate they share stays the widget's.
    m_delegate->setParent(this);

    m_controlsArea = new QWidget(this);
    right->addWidget(m_controlsArea, 0);

    // buttonClicked comes from the user's clicks and not from setChecked, so select can check a
    // button without reporting a picture.
    connect(m_buttons, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
            &EditorObjectOverlayListWidget::onCategoryButtonClicked);

    // Runs after the lists exist, because addCategory hands each set of entries to the list
    // already stored at its index.
    for (const ObjectTables::OverlayCategory& row : rows)
        addCategory(toResourceUrl(row.folder), row.key, row.titleKey, row.icon);

    if (QAbstractButton* first = m_buttons->button(0)) {
        const QSignalBlocker blocker(m_buttons);
        first->setChecked(true);
    }
}

EditorObjectOverlayListWidget::~EditorObjectOverlayListWidget()
{
    // The lists draw with the shared delegate: they go first.
    qDeleteAll(m_lists);
    m_lists.clear();
}

// The category name travels with each entry as its data, and drawImage depends on it. Masks are
// listed by their settings file, so a mask picture without an ".ini" does not show up.
void EditorObjectOverlayListWidget::listCategoryFolder(const QString& folder,
                                                       FilmAssetListing::ItemsByGroup* itemsByGroup,
                                                       const QString& data)
{
    const QStringList filters = data == QLatin1String("mask")
                                    ? QStringList{QStringLiteral("*.ini")}
                                    : QStringList{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.svg")};
    FilmAssetListing::listFolder(folder, filters, overlayTitle, data, itemsByGroup);
}

// Both subfolders are gathered into one map by prefix, then dealt out to the resource categories
// in their own order. A picture whose prefix no category names is left out of the list.
void EditorObjectOverlayListWidget::addCategory(const QString& folder, const QString& name, const QString& titleKey,
                                                const QString& icon)
{
    const QList<ResourceCategory> categories = loadResourceCategories(folder);
    FilmAssetListing::ItemsByGroup itemsByGroup;
    listCategoryFolder(folder + QStringLiteral("/free"), &itemsByGroup, name);
    listCategoryFolder(folder + QStringLiteral("/zud"), &itemsByGroup, name);

    QMap<QString, QString> scaleMap;
    QList<CoImageListCategory> lists;
    int k = 1;
    for (const ResourceCategory& category : categories) {
        // Skipped before k is counted up, so the scale section uses no colour: of three sections
        // with this one in the middle, the other two get group colours 1 and 2.
        if (category.name == ThumbnailScale) {
            scaleMap = category.properties;
            continue;
        }
        const QColor colour = EditorFilmWidget::groupColor(k++);
        CoImageListCategory list;
        list.name = category.title;
        for (const QString& prefix : category.prefixes) {
            QList<CoImageListItem> group = itemsByGroup.value(prefix);
            // Sorting is done within one prefix, so the order in which the category names its
            // prefixes is kept. Entries that compare equal stay in the order they were listed.
            std::stable_sort(group.begin(), group.end());
            for (CoImageListItem& item : group) {
                item.color = colour;
                list.items.append(item);
            }
        }
        lists.append(list);
    }
    // Without a category of its own the list still offers "none".
    if (lists.isEmpty())
        lists.append(CoImageListCategory());
    lists.first().items.prepend(FilmAssetListing::noneEntry(tr("none")));

    // Taken before the append, so it is the position the new category is about to get.
    const int index = m_categories.size();
    m_categories.append(lists);
    m_delegate->setThumbnailScales(name, scaleMap);

    auto* button = new CoIconButton(icon, this);
    button->setCheckable(true);
    button->useBoxColorSet();
    button->setToolTip(tr(titleKey.toUtf8().constData()));
    m_buttonGrid->addWidget(button, index, 0);
    m_buttons->addButton(button, index);

    if (CoImageListWidget* list = m_lists.value(index))
        list->setItems(lists);
}

// Empty when no button is checked, since checkedId is then -1.
QString EditorObjectOverlayListWidget::currentCategory() const
{
    const QVector<ObjectTables::OverlayCategory>& rows = ObjectTables::overlayCategories();
    const int id = m_buttons->checkedId();
    return id >= 0 && id < rows.size() ? rows.at(id).key : QString();
}

QString EditorObjectOverlayListWidget::currentFilePath() const
{
    CoImageListWidget* list = m_lists.value(m_buttons->checkedId());
    return list ? list->currentFilePath() : QString();
}

// With a category given, its key alone decides and the path is not searched for. Without one, the
// first category in button order that holds the path wins. If nothing matches, the checked button
// and the lists' current entries stay as they were.
void EditorObjectOverlayListWidget::select(const QString& filePath, const QString& category)
{
    if (!m_categories.isEmpty()) {
        int index = -1;
        if (category.isEmpty()) {
            for (int i = 0; i < m_categories.size() && index < 0; ++i) {
                for (const CoImageListCategory& list : m_categories.at(i)) {
                    const bool found = std::any_of(list.items.cbegin(), list.items.cend(),
                                                   [&filePath](const CoImageListItem& item) { return item.filePath == filePath; });
                    if (found) {
                        index = i;
                        break;
                    }
                }
            }
        } else {
            const QVector<ObjectTables::OverlayCategory>& rows = ObjectTables::overlayCategories();
            for (int i = 0; i < rows.size() && i < m_categories.size(); ++i) {
                if (rows.at(i).key == category) {
                    index = i;
                    break;
                }
            }
        }
        if (index >= 0) {
            if (QAbstractButton* button = m_buttons->button(index))
                button->setChecked(true);
            if (CoImageListWidget* list = m_lists.value(index))
                list->setCurrentFilePath(filePath);
        }
    }
    // Runs even without a match, so that the list of the checked button is shown in any case.
    updateListVisibility();
}

void EditorObjectOverlayListWidget::updateListVisibility()
{
    const int chosen = m_buttons->checkedId();
    for (int i = 0; i < m_lists.size(); ++i) {
        // isVisibleTo asks whether the list would show together with this widget, so the
        // comparison also holds while the popup is not yet on screen.
        const bool visible = i == chosen;
        // Hidden lists stay hidden without a relayout.
        if (m_lists.at(i)->isVisibleTo(this) != visible)
            m_lists.at(i)->setVisible(visible);
    }
}

// The colour lives in the shared delegate, which gives all lists the same one.
QColor EditorObjectOverlayListWidget::shapeColor() const
{
    return m_delegate->color();
}

void EditorObjectOverlayListWidget::setShapeColor(const QColor& color)
{
    m_delegate->setColor(color);
    update();
}

void EditorObjectOverlayListWidget::onFileSelected(QString filePath, bool doubleClick)
{
    emit fileSelected(filePath, doubleClick);
}

// Changing the category counts as choosing the picture that is current in its list, reported as a
// single click. The button is already checked by now, so a listener that asks for currentCategory
// gets the new one.
void EditorObjectOverlayListWidget::onCategoryButtonClicked(int id)
{
    if (id < 0 || id >= m_categories.size())
        return;
    updateListVisibility();
    emit fileSelected(m_lists.at(id)->currentFilePath(), false);
}
