#pragma once

#include <QTreeView>

// The list of saved entries: one column, no header, no expansion.
class UserSetListView : public QTreeView {
    Q_OBJECT
public:
    explicit UserSetListView(QWidget* parent = nullptr);

signals:
    void menuClicked(QModelIndex index, int menu);
};
