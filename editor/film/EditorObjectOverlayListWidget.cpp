/*
 * Builds a column of category buttons beside a stack of image lists and draws all thumbnails with
 * one shared delegate. The constructor makes one list for each row of
 * ObjectTables::overlayCategories() and then fills it through addCategory, so button id, list
 * index and table row are the same number, and the lookups below depend on that. Items read from a
 * folder carry their category key as data, and the delegate's paint uses that key to choose a
 * drawing. A button click swaps the visible list and emits fileSelected with that list's current
 * file, while select sets button and file from code.
 */
#include "editor/film/EditorObjectOverlayListWidget.h"

#include "common/pickers/ResourceCategory.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoImageLoader.h"
#include "editor/film/EditorFilmWidget.h"
#include "editor/objects/ObjectTables.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Makes a display title from a file's base name: "paper_a-01" becomes "Paper A01". The first
// letter is split off before the replacements, and only the title changes, so the name keeps the
// dash that grouping needs.
QString entryTitle(const QString& name)
{
    if (name.isEmpty())
        return name;
    QString rest = name.mid(1);
    rest.replace(QStringLiteral("_a-"), QStringLiteral(" A"));
    rest.replace(QStringLiteral("_b-"), QStringLiteral(" B"));
    return name.left(1).toUpper() + rest;
}

// The lighter picture of a dirt thumbnail: dirt shows light on a mid-grey ground.
QImage dirtThumbnail(const QImage& picture)
{
    // The conversion guarantees 32-bit pixels, which the QRgb cast of each scan line needs.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Squeezes 0..255 into the upper half 128..255: 0 gives 128, 128 gives 192 and 255
            // stays 255. The alpha is then fixed at 255, so the result is opaque whatever the
            // source held.
            const auto lift = [](int c) { return int(std::lround(c * 127.0 / 255.0 + 128.0)); };
            row[x] = qRgba(lift(qRed(row[x])), lift(qGreen(row[x])), lift(qBlue(row[x])), 255);
        }
    }
    return image;
}

} // namespace

EditorObjectOverlayListWidget::ListItemDelegate::ListItemDelegate(QObject* parent)
    : CoImageListFileItemDelegate(QStringList(), parent)
    , m_ownLoader(new CoImageLoader(this))
{
    // The mask and pattern tiles come from this loader and not from loadImage, so its finished
    // loads are passed on as the delegate's imageLoaded. Without the relay a listener to that
    // signal would not hear that those tiles have arrived.
    connect(m_ownLoader, &CoImageLoader::loaded, this, [this](QString path) { onImageLoaded(path); });
}

void EditorObjectOverlayListWidget::ListItemDelegate::onImageLoaded(const QString& filePath)
{
    emit imageLoaded(filePath);
}

// Fills the rectangle with repeats of the tile. The tile is measured against size, the pixel size
// it was requested at: with a size of 200, a rectangle 100 wide and a scale of 1, the factor is
// 0.5 and a 200-pixel tile covers the rectangle once. A null tile draws nothing, and an empty size
// returns before it can become a divisor.
void EditorObjectOverlayListWidget::ListItemDelegate::fillWithTile(QPainter* painter, const QImage& tile,
                                                                   const QSize& size, const QRect& rect,
                                                                   double scale, bool centred)
{
    if (tile.isNull() || size.width() <= 0 || size.height() <= 0)
        return;
    QBrush brush(tile);
    QTransform transform;
    const double sx = scale * rect.width() / size.width();
    const double sy = scale * rect.height() / size.height();
    // QTransform applies the last call first: the tile's middle goes to the origin, is scaled
    // there and then moves to the middle of the rectangle, so a change of scale keeps it centred.
    // Otherwise the tiling starts at the top-left corner.
    if (centred) {
        transform.translate(QRectF(rect).center().x(), QRectF(rect).center().y());
        transform.scale(sx, sy);
        transform.translate(-tile.width() / 2.0, -tile.height() / 2.0);
    } else {
        transform.translate(rect.left(), rect.top());
        transform.scale(sx, sy);
    }
    brush.setTransform(transform);
    // Saving and restoring keeps the smoothing hint from reaching whatever the painter draws next.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->fillRect(rect, brush);
    painter->restore();
}

// The category key in data selects the branch. An empty path ends in the base class for every
// category, and so does a key without a branch of its own, such as the missing key of the none
// entry.
void EditorObjectOverlayListWidget::ListItemDelegate::paint(QPainter* painter, const QString& filePath,
                                                            const QVariant& data, const QSize& pixelSize,
                                                            const QRect& target, bool selected)
{
    const QString category = data.toString();
    if (category == QLatin1String("dirt")) {
        if (filePath.isEmpty()) {
            CoImageListFileItemDelegate::paint(painter, filePath, data, pixelSize, target, selected);
            return;
        }
        const QImage picture = loadImage(filePath, pixelSize);
        if (!picture.isNull())
            painter->drawImage(QRectF(target), dirtThumbnail(picture));
        return;
    }
    if (category == QLatin1String("texture")) {
        if (filePath.isEmpty()) {
            CoImageListFileItemDelegate::paint(painter, filePath, data, pixelSize, target, selected);
            return;
        }
        // A magnified detail of the texture's top-left corner.
        const QImage picture = loadImage(filePath, QSize(pixelSize.width() * 8, pixelSize.height() * 8));
        if (picture.isNull())
            return;
        // The picture was requested at eight times the thumbnail size, so an eighth of each side
        // gives about one picture pixel per thumbnail pixel: 800 wide yields a part 100 wide. The
        // lower bound of 1 matters for sides under 4 pixels, which would round to 0.
        const QSize part(std::max(1, int(std::lround(picture.width() / 8.0))),
                         std::max(1, int(std::lround(picture.height() / 8.0))));
        painter->drawImage(QRectF(target), picture.copy(QRect(QPoint(0, 0), part)));
        return;
    }
    // A mask item is an .ini file, so its picture is looked up beside it under the same base name:
    // "frame.ini" tries frame.png, then frame.jpg, and falls back to frame.svg as a tile. The
    // lookup touches the disk on each paint.
    if (category == QLatin1String("mask") && !filePath.isEmpty()) {
        const QFileInfo info(filePath);
        const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
        for (const char* suffix : {".png", ".jpg"}) {
            const QString picture = stem + QLatin1String(suffix);
            if (QFileInfo::exists(picture)) {
                CoImageListFileItemDelegate::paint(painter, picture, data, pixelSize, target, selected);
                return;
            }
        }
        const QImage tile = m_ownLoader->load(stem + QStringLiteral(".svg"), pixelSize, 1, true);
        fillWithTile(painter, tile, pixelSize, target, 1.0, false);
        return;
    }
    if (category == QLatin1String("pattern") && !filePath.isEmpty()) {
        // The lookup uses the lower-cased base name, so a scale is found only if its key is stored
        // in lower case. Without an entry the text is empty and the scale stays 1.
        const QString scaleText =
            m_thumbnailScales.value(category).value(QFileInfo(filePath).completeBaseName().toLower()).trimmed();
        bool ok = false;
        double scale = scaleText.isEmpty() ? 1.0 : scaleText.toDouble(&ok);
        // A scale that is no positive number draws at its own size.
        if (!scaleText.isEmpty() && (!ok || !(scale > 0) || !std::isfinite(scale)))
            scale = 1.0;
        // The scale is left to the brush and the tile is loaded at the plain thumbnail size. At a
        // scale of 0.5, a tile of that size shows once in the middle with half a repeat on either
        // side.
        const QImage tile = m_ownLoader->load(filePath, pixelSize, 1, true);
        fillWithTile(painter, tile, pixelSize, target, scale, true);
        return;
    }
    CoImageListFileItemDelegate::paint(painter, filePath, data, pixelSize, target, selected);
}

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

    // All lists share this one delegate, so a colour or thumbnail scale set on it holds for each
    // of them.
    m_delegate = new ListItemDelegate(this);
    m_delegate->setAspectMode(0);
    m_delegate->setEmptyItemImage(themeImagePath(QStringLiteral("overlay_none.png")));

    // The lists must exist before the addCategory calls below, because addCategory fills the list
    // found at its own index.
    const QVector<ObjectTables::OverlayCategory>& rows = ObjectTables::overlayCategories();
    for (int i = 0; i < rows.size(); ++i) {
        auto* list = new CoImageListWidget(this);
        list->setItemSize(QSize(rows.at(i).itemSize, rows.at(i).itemSize));
        list->setImageSize(QSize(0, 0));
        list->setColumnCount(rows.at(i).columns);
        list->setHoverFreezeOnClick(false);
        list->setCategoryHeaders(true);
        list->setHoverPreview(false);
        list->setItemDelegate(m_delegate);
        right->addWidget(list, 1);
        // Lists start hidden and updateListVisibility shows the one that belongs to the checked
        // button. Checking the first button at the end of the constructor does not do this, since
        // setChecked does not emit idClicked.
        list->hide();
        connect(list, &CoImageListWidget::fileSelected, this, &EditorObjectOverlayListWidget::onFileSelected);
        m_lists.append(list);
    }

    m_controlsArea = new QWidget(this);
    right->addWidget(m_controlsArea, 0);

    connect(m_buttons, &QButtonGroup::idClicked, this, &EditorObjectOverlayListWidget::onCategoryButtonClicked);

    for (const ObjectTables::OverlayCategory& row : rows)
        addCategory(toResourceUrl(row.folder), row.key, row.titleKey, row.icon);

    if (QAbstractButton* first = m_buttons->button(0))
        first->setChecked(true);
}

// Appends to the hash, so several folders can be gathered in it one after another. Masks are
// listed by their .ini files, for which the delegate finds the picture. A folder that does not
// exist adds nothing.
void EditorObjectOverlayListWidget::listCategoryFolder(const QString& folder,
                                                       QHash<QString, QList<CoImageListItem>>* itemsByGroup,
                                                       const QString& data)
{
    const QStringList filters = data == QLatin1String("mask")
                                    ? QStringList{QStringLiteral("*.ini")}
                                    : QStringList{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.svg")};
    const QFileInfoList files = QDir(folder).entryInfoList(filters, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        CoImageListItem item;
        item.name = file.completeBaseName();
        item.title = entryTitle(item.name);
        item.filePath = file.filePath();
        item.data = data;
        // "paper_a-01" goes to group "paper_a", while a name without a dash is its own group.
        const int dash = item.name.indexOf(QLatin1Char('-'));
        (*itemsByGroup)[dash < 0 ? item.name : item.name.left(dash)].append(item);
    }
}

// Has to be called in table order, since the count of categories added so far becomes the button
// id, the grid row and the list index of the new one.
void EditorObjectOverlayListWidget::addCategory(const QString& folder, const QString& name, const QString& titleKey,
                                                const QString& icon)
{
    const QList<ResourceCategory> categories = loadResourceCategories(folder);
    QHash<QString, QList<CoImageListItem>> itemsByGroup;
    listCategoryFolder(folder + QStringLiteral("/free"), &itemsByGroup, name);
    listCategoryFolder(folder + QStringLiteral("/zud"), &itemsByGroup, name);

    QMap<QString, QString> scaleMap;
    QList<CoImageListCategory> lists;
    int k = 1;
    for (const ResourceCategory& category : categories) {
        // This section carries settings and no pictures. Skipping it before ++k also keeps it from
        // using up a group colour.
        if (category.name == QLatin1String("ThumbnailScale")) {
            scaleMap = category.properties;
            continue;
        }
        CoImageListCategory group;
        group.name = category.title;
        for (const QString& prefix : category.prefixes) {
            // A prefix without files gives an empty list, and files whose group no category names
            // as a prefix do not appear in the chooser.
            QList<CoImageListItem> items = itemsByGroup.value(prefix);
            // Files from "free" stand before those from "zud" here. Sorting mixes them by name,
            // and being stable it keeps the "free" one first where names are equal.
            std::stable_sort(items.begin(), items.end(),
                             [](const CoImageListItem& a, const CoImageListItem& b) { return a.name < b.name; });
            for (CoImageListItem& item : items)
                item.color = EditorFilmWidget::groupColor(k);
            group.items << items;
        }
        lists.append(group);
        ++k;
    }
    // The none entry needs a list category to head; a folder without one gets an untitled one.
    if (lists.isEmpty())
        lists.append(CoImageListCategory());
    CoImageListItem none;
    none.title = tr("none");
    none.color = QColor(0xa5acb2);
    lists.first().items.prepend(none);

    const int index = m_categoryLists.size();
    m_categoryLists.append(lists);
    m_delegate->setThumbnailScales(name, scaleMap);

    auto* button = new CoIconButton(icon, this);
    button->setCheckable(true);
    button->useBoxColorSet();
    button->setToolTip(tr(qPrintable(titleKey)));
    m_buttonGrid->addWidget(button, index, 0);
    m_buttons->addButton(button, index);

    // value() gives null for an index beyond the lists, so a category without a list still gets
    // its button and scales.
    if (CoImageListWidget* list = m_lists.value(index))
        list->setItems(lists);
}

QString EditorObjectOverlayListWidget::currentCategory() const
{
    const QVector<ObjectTables::OverlayCategory>& rows = ObjectTables::overlayCategories();
    // checkedId() is -1 when no button is checked, which gives an empty key.
    const int id = m_buttons->checkedId();
    return id >= 0 && id < rows.size() ? rows.at(id).key : QString();
}

QString EditorObjectOverlayListWidget::currentFilePath() const
{
    // An id of -1 is out of range for value(), so the result is a null list and an empty path.
    CoImageListWidget* list = m_lists.value(m_buttons->checkedId());
    return list ? list->currentFilePath() : QString();
}

// A given category decides the index by itself, even if the file is not in it. Without one, the
// categories are searched in order and the first match wins, so an empty path finds the none entry
// of the first category. If nothing matches, the selection stays and only the visibility is
// refreshed.
void EditorObjectOverlayListWidget::select(const QString& filePath, const QString& category)
{
    if (!m_categoryLists.isEmpty()) {
        int index = -1;
        if (category.isEmpty()) {
            // The break below leaves only the loop over groups; the index < 0 test is what ends
            // the search over categories.
            for (int i = 0; i < m_categoryLists.size() && index < 0; ++i)
                for (const CoImageListCategory& group : m_categoryLists.at(i)) {
                    const auto found = std::find_if(group.items.begin(), group.items.end(),
                                                    [&](const CoImageListItem& item) { return item.filePath == filePath; });
                    if (found != group.items.end()) {
                        index = i;
                        break;
                    }
                }
        } else {
            const QVector<ObjectTables::OverlayCategory>& rows = ObjectTables::overlayCategories();
            for (int i = 0; i < rows.size() && i < m_categoryLists.size(); ++i)
                if (rows.at(i).key == category) {
                    index = i;
                    break;
                }
        }
        if (index >= 0) {
            if (QAbstractButton* button = m_buttons->button(index))
                button->setChecked(true);
            m_lists.at(index)->setCurrentFilePath(filePath);
        }
    }
    // Checking a button from code does not emit idClicked, so the lists have to be swapped here.
    updateListVisibility();
}

void EditorObjectOverlayListWidget::updateListVisibility()
{
    const int id = m_buttons->checkedId();
    for (int i = 0; i < m_lists.size(); ++i) {
        const bool visible = i == id;
        // isVisibleTo asks about the list relative to this widget and so gives the right answer
        // while the popup itself is hidden, when isVisible would be false for every list.
        if (m_lists.at(i)->isVisibleTo(this) != visible)
            m_lists.at(i)->setVisible(visible);
    }
}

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

void EditorObjectOverlayListWidget::onCategoryButtonClicked(int id)
{
    if (id < 0 || id >= m_categoryLists.size())
        return;
    updateListVisibility();
    // A change of category counts as a choice: the file current in the new list is reported, and
    // the path may be empty.
    emit fileSelected(m_lists.at(id)->currentFilePath(), false);
}
