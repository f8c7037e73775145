/*
 * Keeps the dialog open while the waiting widget is waiting, whether the close comes through
 * reject or a close event; until addWaitingWidget has run, m_waiting is null and closing works as
 * usual.
 */
#include "browser/viewer/MetaDataLoadDialog.h"

#include "common/widgets/CoWaitingWidget.h"

#include <QCloseEvent>

MetaDataLoadDialog::MetaDataLoadDialog(QWidget* parent)
    : CoDialog(parent)
{
}

void MetaDataLoadDialog::addWaitingWidget()
{
    m_waiting = new CoWaitingWidget(this);
}

void MetaDataLoadDialog::reject()
{
    if (m_waiting && m_waiting->isWaiting())
        return;
    QDialog::reject();
}

void MetaDataLoadDialog::closeEvent(QCloseEvent* event)
{
    if (m_waiting && m_waiting->isWaiting())
        event->ignore();
    else
        CoDialog::closeEvent(event);
}
