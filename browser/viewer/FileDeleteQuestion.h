#pragma once

#include <QString>

// Asks whether the one file a viewer shows may go to the trash, unless the user turned the
// question off. True when the delete may go ahead.
bool confirmFileDelete(const QString& path);
