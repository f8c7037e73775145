/*
 * Builds one row of a slot list and tags its controls with the slot number, so that one slot
 * function can serve all rows by asking senderIndex() which row was used.
 */
#include "tools/batch/BatchListSlotRow.h"

#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

BatchListSlotRow BatchListSlotRow::create(QFrame* list, QVBoxLayout* layout, int index)
{
    BatchListSlotRow s;
    auto* row = new QFrame(list);
    row->setObjectName(QStringLiteral("row"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    s.leftBox = new QStackedWidget(row);
    s.leftBox->setObjectName(QStringLiteral("leftBox"));
    s.addButton = new CoIconButton(QStringLiteral("editor_plus"), s.leftBox);
    s.addButton->setProperty("_style", QStringLiteral("minIcon"));
    s.checkBox = new QCheckBox(s.leftBox);
    // The page added first is the one shown, so a new row starts with its add button; the check
    // box is page 1.
    s.leftBox->addWidget(s.addButton);
    s.leftBox->addWidget(s.checkBox);
    s.titleButton = new CoIconButton(row);
    s.titleButton->setObjectName(QStringLiteral("titleButton"));
    s.titleButton->setEnabled(false);
    WheelEventEater::instance()->attach(s.titleButton);
    s.deleteButton = new CoIconButton(QStringLiteral("batch_close"), row);
    s.deleteButton->setProperty("_style", QStringLiteral("minIcon"));
    s.deleteButton->setEnabled(false);
    s.deleteButton->hide();
    rowLayout->addWidget(s.leftBox);
    rowLayout->addWidget(s.titleButton, 1, Qt::AlignVCenter);
    rowLayout->addWidget(s.deleteButton);
    // Only these four controls are tagged. The row frame and the left box are not, so
    // senderIndex() gives -1 for them.
    for (QWidget* w : {static_cast<QWidget*>(s.addButton), static_cast<QWidget*>(s.checkBox),
                       static_cast<QWidget*>(s.titleButton), static_cast<QWidget*>(s.deleteButton)})
        w->setProperty("_slotIndex", index);
    layout->addWidget(row);
    return s;
}

// With a count of 5, a tag of 4 is returned and a tag of 5 gives -1. A null sender, a non-widget
// or a missing tag also gives -1.
int BatchListSlotRow::senderIndex(const QObject* sender, int count)
{
    auto* w = qobject_cast<const QWidget*>(sender);
    if (!w)
        return -1;
    bool ok = false;
    const int index = w->property("_slotIndex").toInt(&ok);
    return ok && index >= 0 && index < count ? index : -1;
}
