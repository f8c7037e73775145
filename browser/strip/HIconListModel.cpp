/*
 * Makes valid cells draggable and builds their drag data from the item roles, leaving the rows
 * themselves to a concrete model.
 */
#include "browser/strip/HIconListModel.h"

#include "browser/viewer/ClipboardServices.h"

#include <QImage>
#include <QMimeData>

HIconListModel::HIconListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void HIconListModel::setCellSize(const QSize& size, bool fill)
{
    m_cellSize = size;
    m_cellFill = fill;
}

Qt::ItemFlags HIconListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QMimeData* HIconListModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData;
    // The type of the item's drag data chooses between its file path and an image with a name.
    // With another type the result is empty but not null.
    if (indexes.size() == 1) {
        const QModelIndex& index = indexes.first();
        const QVariant drag = index.data(DragDataRole);
        if (drag.userType() == QMetaType::QString)
            setMimeUrl(data, index.data(FilePathRole).toString());
        else if (drag.userType() == QMetaType::QImage)
            setMimeImageData(data, drag.value<QImage>(), index.data(FileNameRole).toString());
        return data;
    }
    // Several items travel as paths, even those whose drag data is an image.
    QStringList paths;
    for (const QModelIndex& index : indexes)
        paths << index.data(FilePathRole).toString();
    setMimeUrls(data, paths);
    return data;
}
