#pragma once

#include <QString>

// A byte count as the program shows sizes: "512B", "1KB", "1.5MB", "3.00GB", "1.000TB"
// (units of 1024, numbers in the default locale's format).
QString formatByteSize(quint64 bytes);
