/*
 * Supplies the two horizontal header texts for the display role, leaves other horizontal requests
 * empty and passes vertical headers to the base class.
 */
#include "tools/stack/BatchImageStacksListModel.h"

QVariant BatchImageStacksListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return BatchFilenameListModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("no");
    if (section == 1)
        return tr("file/sourcefiles");
    return QVariant();
}
