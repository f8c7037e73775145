#pragma once

#include <QString>

// Copies a file beside itself under the next free numbered name ("a.jpg" -> "a (1).jpg",
// "a (4).jpg" -> "a (5).jpg") and gives the copy the source's modification time. Returns the
// new path, or an empty string when no name among the next 100 is free or the copy fails.
// Never overwrites. Safe on any thread.
QString duplicateFile(const QString& sourcePath);
