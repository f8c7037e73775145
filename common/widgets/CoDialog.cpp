/*
 * Registers each dialog with the shared colour-space hook during construction.
 */
#include "common/widgets/CoDialog.h"

#include "common/widgets/CoColorSpaceFix.h"

CoDialog::CoDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    CoColorSpaceFix::instance()->attach(this);
}
