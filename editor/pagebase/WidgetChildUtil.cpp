#include "editor/pagebase/WidgetChildUtil.h"

#include <QAbstractButton>
#include <QWidget>

void blockChildSignals(QWidget* widget, bool block)
{
    if (!widget)
        return;
    const QList<QWidget*> children = widget->findChildren<QWidget*>(QString(), Qt::FindChildrenRecursively);
    for (QWidget* child : children)
        child->blockSignals(block);
}

void disableButtonFocus(QWidget* widget)
{
    if (!widget)
        return;
    const QList<QAbstractButton*> buttons =
            widget->findChildren<QAbstractButton*>(QString(), Qt::FindChildrenRecursively);
    for (QAbstractButton* button : buttons)
        button->setFocusPolicy(Qt::NoFocus);
}
