#pragma once

#include <QString>

// File-name order in which "img2" comes before "img10". Blanks are skipped, runs of digits compare
// as numbers (zero-padded runs digit by digit). caseSensitive nonzero compares letters as they are.
// Returns -1, 0 or 1.
int naturalCompare(const QString& a, const QString& b, int caseSensitive);
