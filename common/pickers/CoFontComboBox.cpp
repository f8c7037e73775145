/*
 * Turns each index change of the combo box into a fontChanged signal for the item's user-role
 * family.
 */
#include "common/pickers/CoFontComboBox.h"

CoFontComboBox::CoFontComboBox(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CoFontComboBox::onCurrentIndexChanged);
}

void CoFontComboBox::onCurrentIndexChanged(int index)
{
    emit fontChanged(QFont(itemData(index, Qt::UserRole).toString(), -1, -1, false));
}
