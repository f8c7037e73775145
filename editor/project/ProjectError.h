#pragma once

#include <QString>

// The container's technical failure text, appended by callers after their own message.
inline QString projectErrorText(int step, int systemError, int zipError)
{
    return QStringLiteral("(Code: #%1.%2.%3)").arg(step).arg(systemError).arg(zipError);
}
