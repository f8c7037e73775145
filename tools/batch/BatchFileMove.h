#pragma once

#include <QString>

namespace BatchFileMove {

// Renames a file on one file system without ever replacing a file at the target, even one
// that appeared after the caller looked; false when the target is taken or the move failed.
bool moveNoReplace(const QString& from, const QString& to);

} // namespace BatchFileMove
