/*
 * Sets up a flat, read-only list view in which one row at a time can be selected.
 */
#include "editor/objectpanels/UserSetListView.h"

#include <QHeaderView>

UserSetListView::UserSetListView(QWidget* parent)
    : QTreeView(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}
