#pragma once

#include "common/shell/UserSetDatabase.h"

#include <QAbstractListModel>
#include <QList>

// The saved entries of one type, in list order: the name as display text, the JSON value as
// the user role. Changes go to the store first and the list is read again from it.
class UserSetListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit UserSetListModel(int type, UserSetDatabase* store = nullptr, QObject* parent = nullptr);

    int type() const { return m_type; }
    UserSetDatabase* store() const { return m_store; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    UserSetItem item(int row) const { return m_items.value(row); }
    // Reorders through the store: moving down lands after the target, moving up before it.
    bool moveItem(int from, int to);
    // Renames through the store and keeps the row as the store now has it.
    bool renameItem(int row, const QString& name);
    // Deletes the entry's row from the store, then from the list.
    bool removeItem(int row);
    void reload();

private:
    int m_type;
    UserSetDatabase* m_store;
    QList<UserSetItem> m_items;
};
