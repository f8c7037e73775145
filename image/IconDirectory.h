#pragma once

#include <QSize>

class QIODevice;

namespace IMG {

// Whether every entry of an icon or cursor file's directory lies inside the bytes there are.
// Qt's reader allocates an entry's stated length before it reads the entry, so a damaged
// length can ask for gigabytes. Anything that is not an icon or cursor directory fits. Read
// from the device's position, which is kept.
bool iconEntriesFit(QIODevice* device);

// The largest picture an Apple icon file ("icns") holds, from its entry types and the headers
// of its embedded PNG pictures, which may state any size; invalid for anything else. Qt's icns
// reader tells no size before it decodes. Read from the device's position, which is kept.
QSize icnsLargestSize(QIODevice* device);

} // namespace IMG
