#pragma once

#include <QAbstractItemModel>

// The table behind the batch dialogs' file lists: rows without children and a fixed set of
// columns; the subclass holds the rows.
class BatchFlatListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

protected:
    BatchFlatListModel(int columns, QObject* parent);

    virtual int listSize() const = 0;

private:
    int m_columns = 0;
};
