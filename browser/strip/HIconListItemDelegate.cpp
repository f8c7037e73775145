/*
 * Stores the cell size and fill flag, signals both values together when either is set anew, and
 * takes size hints from the virtual cellSize so that an override counts.
 */
#include "browser/strip/HIconListItemDelegate.h"

HIconListItemDelegate::HIconListItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void HIconListItemDelegate::setCellSize(const QSize& size)
{
    m_cellSize = size;
    emit cellSizeChanged(m_cellSize, m_cellFill);
}

void HIconListItemDelegate::setCellFill(bool fill)
{
    if (fill == m_cellFill)
        return;
    m_cellFill = fill;
    emit cellSizeChanged(m_cellSize, m_cellFill);
}

QSize HIconListItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return cellSize();
}
