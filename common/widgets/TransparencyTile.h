#pragma once

class QPixmap;

// The 4 x 4 light grey tile with darker diagonal stripes that picker faces and previews lay
// under translucent content. Made on first use and kept for the process; GUI thread only.
const QPixmap& transparencyTile();
