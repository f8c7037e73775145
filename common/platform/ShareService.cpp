#include "common/platform/ShareService.h"

bool isShareAvailable()
{
    return false;
}

bool shareFiles(const QStringList&)
{
    return false;
}

bool shareImage(const QImage&)
{
    return false;
}
