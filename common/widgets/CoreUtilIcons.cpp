#include "common/widgets/CoreUtilIcons.h"

#include <QtGlobal>
#include <QDir>

// Defined in CoreUtilResources.cpp (written by scripts/gen_coreutil_icons.py).
int qInitResources_coreutil();

void ensureCoreUtilIcons()
{
    static const int registered = qInitResources_coreutil();
    Q_UNUSED(registered);
}
