#include "strip/HIconListModel.h"

#include <QMimeData>
#include <QUrl>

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
    QList<QUrl> urls;
    if (indexes.size() == 1) {
        const QString path = indexes.first().data(Qt::UserRole + 6).toString();
        if (!path.isEmpty())
            urls.append(QUrl::fromLocalFile(path));
    } else {
        for (const QModelIndex& index : indexes) {
            const QString path = index.data(Qt::UserRole + 3).toString();
            if (!path.isEmpty())
                urls.append(QUrl::fromLocalFile(path));
        }
    }
    data->setUrls(urls);
    return data;
}
