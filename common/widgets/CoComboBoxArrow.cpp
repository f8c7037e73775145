/*
 * Replaces the widget's whole style sheet, so rules set on it earlier are lost.
 */
#include "common/widgets/CoComboBoxArrow.h"

#include <QWidget>

void hideComboBoxArrow(QWidget* widget)
{
    if (!widget)
        return;
    widget->setStyleSheet(QStringLiteral(
        "::drop-down { width: 0px; border-style: none} ::down-arrow {image: url(noimg); width: 0px;}"));
}
