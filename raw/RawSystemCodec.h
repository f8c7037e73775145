#pragma once

namespace RAW {

// Installs LibRaw's own development as the system layer's codec (SYS::setCodec): on Linux it
// is the system raw route of the raw engine choice. It names only camera raw files
// ("raw.general"); files with the extension "arw" are kept from it by the system layer.
void installSystemCodec();

} // namespace RAW
