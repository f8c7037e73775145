#include "CoDialog.h"

#include "CoColorSpaceFix.h"

CoDialog::CoDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    CoColorSpaceFix::instance()->attach(this);
}
