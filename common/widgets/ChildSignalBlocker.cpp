#include "common/widgets/ChildSignalBlocker.h"

#include <QWidget>

namespace {
// The same walk as the editor's blockChildSignals, which common cannot reach.
void blockDescendants(QWidget* widget, bool block)
{
    if (!widget)
        return;
    const QList<QWidget*> children = widget->findChildren<QWidget*>(QString(), Qt::FindChildrenRecursively);
    for (QWidget* child : children)
        child->blockSignals(block);
}
} // namespace

ChildSignalBlocker::ChildSignalBlocker(QWidget* widget)
    : m_widget(widget)
{
    blockDescendants(m_widget, true);
}

ChildSignalBlocker::~ChildSignalBlocker()
{
    blockDescendants(m_widget, false);
}
