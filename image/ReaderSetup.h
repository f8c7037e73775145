#pragma once

#include <QSize>

class QImageReader;

namespace IMG {

// Prepares the process's image readers, once however often it is called: libtiff, which Qt's
// TIFF plugin drives for every TIFF-shaped file it probes (raw files among them), keeps its
// warnings to itself and writes its errors to the program's log instead of the console.
void setUpReaders();

// The pixel size the reader reports, with both sides positive: a top-down BMP states its height
// as a negative number. An unknown size stays invalid.
QSize readerSize(QImageReader& reader);

} // namespace IMG
