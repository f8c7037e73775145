/*
 * Turns the layer's objects into list rows and keeps them current through three signals of the
 * layer. A change of the layer rebuilds all rows inside a model reset, while a new title text or
 * title image refreshes one row and emits dataChanged for it. Thumbnails are composed here, on
 * copies of a tile prepared once in the constructor. The constructor fills no rows, so the list is
 * empty until onLayerChanged first runs.
 */
#include "editor/objectpanels/EditorObjectLayer_Model.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"

#include <QMimeData>
#include <QPainter>

#include <algorithm>

// The view looks for this same key when a drag enters and when it drops, so the writer in mimeData
// and both readers depend on one value.
const char* const EditorObjectLayer_Model::MimeType = "application/x-duskmeadow-layer-dnd";

EditorObjectLayer_Model::EditorObjectLayer_Model(EditorObjectControlItem* objectLayer, QObject* parent)
    : QAbstractListModel(parent)
    , m_layer(objectLayer)
{
    m_pixelRatio = std::max(1.0, devicePixelRatio(nullptr));
    const double d = m_pixelRatio;
    // Tile pixels are physical: a ratio of 2 gives a side of 56, and 1.25 gives 35.
    const int side = int(28 * d);
    m_tile = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    m_tile.fill(Qt::transparent);
    {
        // The inner block ends the painter before anything else uses the tile.
        QPainter painter(&m_tile);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF whole(0, 0, side, side);
        painter.drawImage(whole, ResourcePicture::image(themeImagePath(QStringLiteral("batch_insert_bgborder_nor.png"))));
        // The background is inset by one logical pixel on each side, which leaves the border image
        // showing around it.
        painter.drawImage(whole.adjusted(d, d, -d, -d),
                          ResourcePicture::image(themeImagePath(QStringLiteral("batch_insert_bg_nor.png"))));
    }
    if (m_layer) {
        connect(m_layer, &EditorObjectControlItem::layerChanged, this, &EditorObjectLayer_Model::onLayerChanged);
        connect(m_layer, &EditorObjectControlItem::itemTitleTextChanged, this,
                &EditorObjectLayer_Model::onItemTitleTextChanged);
        connect(m_layer, &EditorObjectControlItem::itemTitleImageChanged, this,
                &EditorObjectLayer_Model::onItemTitleImageChanged);
    }
}

EditorObjectLayer_Model::~EditorObjectLayer_Model()
{
    // Only the row records are owned here; the objects they point to are not deleted.
    qDeleteAll(m_rows);
}

QModelIndex EditorObjectLayer_Model::index(int row, int column, const QModelIndex& parent) const
{
    // The list has a single column, so whatever column is asked for, the index is made for column
    // 0. A row out of range gives an invalid index, which also covers row numbers read back from a
    // drag payload.
    Q_UNUSED(column)
    if (parent.isValid() || row < 0 || row >= m_rows.size())
        return QModelIndex();
    return createIndex(row, 0);
}

int EditorObjectLayer_Model::rowCount(const QModelIndex& parent) const
{
    // Rows have no children; a tree view asks for the count below each row, and anything but 0
    // there would nest the list in itself.
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant EditorObjectLayer_Model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const Row* row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row->text;
    case Qt::DecorationRole:
        return row->icon;
    case Qt::UserRole:
        // The pointer travels as void*, so each reader has to cast it back to exactly
        // EditorObjectItem*.
        return QVariant::fromValue(static_cast<void*>(row->item));
    default:
        return QVariant();
    }
}

Qt::ItemFlags EditorObjectLayer_Model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList EditorObjectLayer_Model::mimeTypes() const
{
    return {QLatin1String(MimeType)};
}

QMimeData* EditorObjectLayer_Model::mimeData(const QModelIndexList& indexes) const
{
    // The payload is the row numbers as text joined by commas, such as "3" for a single row. They
    // are positions, not identities, and mean something only while the rows keep their order.
    QStringList rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid())
            rows << QString::number(index.row());
    }
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(MimeType), rows.join(QLatin1Char(',')).toUtf8());
    return mime;
}

EditorObjectItem* EditorObjectLayer_Model::itemAt(const QModelIndex& index) const
{
    // An invalid index yields an empty variant, which converts to a null pointer, so callers get
    // null rather than a stale object.
    return static_cast<EditorObjectItem*>(data(index, Qt::UserRole).value<void*>());
}

int EditorObjectLayer_Model::rowOf(EditorObjectItem* item) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i)->item == item)
            return i;
    }
    return -1;
}

QModelIndex EditorObjectLayer_Model::indexOfItem(EditorObjectItem* item) const
{
    const int row = item ? rowOf(item) : -1;
    return row < 0 ? QModelIndex() : index(row, 0);
}

QImage EditorObjectLayer_Model::rowImage(EditorObjectItem* item) const
{
    const double d = m_pixelRatio;
    QImage image = m_tile.copy();
    if (item) {
        // The thumbnail is requested in physical pixels: 24 logical pixels at a ratio of 1.25 make
        // 30.
        const QImage thumbnail =
            item->titleImage(QSize(qRound(m_iconSize.width() * d), qRound(m_iconSize.height() * d)));
        if (!thumbnail.isNull()) {
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            const int inset = int(2 * d);
            // The target is the tile less its inset, and rounding can make it differ from the
            // thumbnail: at 1.25 the side is 35 and the inset int(2.5) = 2, so 30 pixels are
            // smoothly scaled to 31.
            painter.drawImage(QRect(inset, inset, image.width() - 2 * inset, image.height() - 2 * inset), thumbnail);
        }
    }
    // Set only after painting, because a ratio on the image would make the painter scale the
    // physical coordinates used above.
    image.setDevicePixelRatio(d);
    return image;
}

void EditorObjectLayer_Model::onLayerChanged()
{
    // The reset brackets the deletion, so views drop their indexes, selection and current row
    // instead of using freed records.
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    if (m_layer) {
        // Bottom-most first in the layer: each goes to the front, so row 0 is the top-most.
        const QList<EditorObjectItem*> items = m_layer->objectItems(false);
        for (EditorObjectItem* item : items) {
            auto* row = new Row;
            row->item = item;
            row->text = item->titleText();
            row->icon = rowImage(item);
            m_rows.prepend(row);
        }
    }
    endResetModel();
    // Sent after the reset has ended, so a receiver can already look up the new rows, for instance
    // to restore the current one.
    emit layerChanged();
}

void EditorObjectLayer_Model::onItemTitleTextChanged(EditorObjectItem* item)
{
    const int row = rowOf(item);
    // An object that has no row is ignored.
    if (row < 0)
        return;
    m_rows.at(row)->text = item->titleText();
    emit dataChanged(index(row, 0), index(row, 0));
}

void EditorObjectLayer_Model::onItemTitleImageChanged(EditorObjectItem* item)
{
    const int row = rowOf(item);
    if (row < 0)
        return;
    m_rows.at(row)->icon = rowImage(item);
    emit dataChanged(index(row, 0), index(row, 0));
}
